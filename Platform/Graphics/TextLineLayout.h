#pragma once
// Line layout: one run of UTF-16 text shaped in one font, measured, hit
// tested and drawn. The text engine lays out each visible piece of a line
// with one of these; the text it is given holds no line breaks, and a tab in
// it is one tab-stop width wide measured from the run's start.
//
// A TextLineFont is the font of a layout as the shaper keeps it (made once per
// font change, shared by the layouts made with it).

#include "CoreFoundation/CFBase.h"
#include "Graphics/CGContext.h"

#include <memory>

class NSFont;

class TextLineFont {
public:
    // A null font stands for the system's fixed-pitch font at 12 points.
    // Without antialias the glyphs are drawn aliased.
    TextLineFont(const NSFont* font, bool antialias, bool ligatures);
    ~TextLineFont();
    TextLineFont(const TextLineFont&) = delete;
    TextLineFont& operator=(const TextLineFont&) = delete;

    // Metrics in points (descent positive, below the baseline).
    CGFloat Ascent() const;
    CGFloat Descent() const;
    CGFloat Leading() const;
    CGFloat MaximumAdvance() const;
    // The advance of the characters without shaping across them (a quick
    // width for plain runs); negative when the font cannot be used.
    CGFloat AdvanceOf(const UniChar* chars, SInt32 length) const;
    // The sum of the characters' own advances, for text that needs no
    // shaping (no combining marks, joining scripts, controls or surrogates);
    // negative for any other text.
    CGFloat PlainAdvanceOf(const UniChar* chars, SInt32 length) const;
    // The advance every printable ASCII character has (a fixed-pitch font's
    // column); negative when they differ.
    CGFloat UniformASCIIAdvance() const;
    bool Antialias() const { return fAntialias; }

    struct Impl;
    Impl* GetImpl() const { return fImpl.get(); }

private:
    std::unique_ptr<Impl> fImpl;
    bool fAntialias;
};

struct TextLineColor {
    CGFloat red, green, blue, alpha;
};

class TextLineLayout {
public:
    TextLineLayout(const TextLineFont& font, const UniChar* chars, SInt32 length, CGFloat tabWidth);
    ~TextLineLayout();
    TextLineLayout(const TextLineLayout&) = delete;
    TextLineLayout& operator=(const TextLineLayout&) = delete;

    // Colours and underlines of parts of the run, given before the first
    // measurement or drawing (later ones redo the shaping).
    void SetColor(SInt32 start, SInt32 length, TextLineColor color);
    void SetUnderline(SInt32 start, SInt32 length, bool thick);

    SInt32 GetLength() const;
    // The advance of the whole run.
    CGFloat GetWidth();
    // The x of the caret before character index (0 <= index <= length).
    CGFloat GetOffsetForIndex(SInt32 index);
    // The caret position nearest x; leadingEdge (when given) is true when x
    // lies at or right of that position.
    SInt32 GetIndexForPosition(CGFloat x, bool* leadingEdge);
    // Draws the run with its left edge at x and its baseline at y in the
    // default colour (and the colours set).
    void Draw(CGContextRef context, CGFloat x, CGFloat y, TextLineColor defaultColor);

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};
