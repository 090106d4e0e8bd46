#pragma once
// XQTextFieldCell: a text cell for table columns that centres one line of
// unwrapped text vertically, can draw its text with a one-point drop shadow,
// can switch to the bold face while highlighted, and lets a view that draws
// its own selection suppress the highlight colour. XQImageAndTextCell adds an
// icon before the text.
//
// A cell knows its line height (textCellHeight) from setFont; a cell made
// from an archive gets it in initWithCoder, so a clipping cell never draws
// with a zero-height title rectangle. Main thread only.

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSCell.h"
#include "foundation/ObjectRef.h"

// What a view that draws its own selection answers (tables answer NO
// unless their class says otherwise).
class XQCustomSelectionHighlighting {
public:
    virtual bool drawsCustomSelectionHighlighting() const = 0;

protected:
    ~XQCustomSelectionHighlighting() = default;
};


class XQTextFieldCell : public NSTextFieldCell {
public:
    static const NSCellClass* Class();
    const NSCellClass* cellClass() const override { return Class(); }

    CGFloat textCellHeight() const { return _textCellHeight; }
    void setTextCellHeight(CGFloat height) { _textCellHeight = height; }
    bool drawsTextWithShadow() const { return _drawsTextWithShadow; }
    void setDrawsTextWithShadow(bool flag) { _drawsTextWithShadow = flag; }
    bool drawsHighlightedTextWithShadow() const { return _drawsHighlightedTextWithShadow; }
    void setDrawsHighlightedTextWithShadow(bool flag) { _drawsHighlightedTextWithShadow = flag; }
    bool usesBoldFontWhenHighlighted() const { return _usesBoldFontWhenHighlighted; }
    void setUsesBoldFontWhenHighlighted(bool flag) { _usesBoldFontWhenHighlighted = flag; }

    // The font, then its line height (the font's cellHeight).
    void setFontAndHeight(NSFont* font);
    void initWithCoder(const NSDictionary* coder) override;
    NSObject* copy() const override;

    NSRect titleRectForBounds(NSRect bounds) const override;
    // The base's expansion size at the title rectangle's origin, so a tool
    // tip lines up with the centred line.
    NSRect expansionFrameWithFrame(NSRect cellFrame, NSView* controlView) override;
    // Hits and the field editor use the title rectangle of the frame, the
    // same centred line the text is drawn on.
    NSUInteger hitTestForEvent(NSEvent* event, NSRect cellFrame, NSView* controlView) override;
    void editWithFrame(NSRect rect, NSView* controlView, NSText* editor, id delegate, NSEvent* event) override;
    void selectWithFrame(NSRect rect, NSView* controlView, NSText* editor, id delegate, NSInteger start,
                         NSInteger length) override;
    // Editing always shows black text on white, whatever the cell's colours.
    NSText* setUpFieldEditorAttributes(NSText* editor) override;
    // The shadow and bold face while drawing, the text in the title rectangle.
    void drawWithFrame(NSRect frame, NSView* controlView) override;
    NSColor* highlightColorWithFrame(NSRect frame, NSView* controlView) const override;
    // The cell's font in its bold face; nil without a font.
    NSFont* boldFont() const;

    static NSShadow* textShadow();
    static NSShadow* highlightedTextShadow();

protected:
    void copySettingsInto(XQTextFieldCell* cell) const;

private:
    CGFloat _textCellHeight = 0;
    bool _drawsHighlightedTextWithShadow = false;
    bool _drawsTextWithShadow = false;
    bool _usesBoldFontWhenHighlighted = false;
};

class XQImageAndTextCell : public XQTextFieldCell {
public:
    static const NSCellClass* Class();
    const NSCellClass* cellClass() const override { return Class(); }

    static CGFloat minimumTextFrameWidth() { return 20; }
    static CGFloat imagePadding() { return 3; }
    static CGFloat imageLeftMargin() { return 0; }

    NSImage* cellImage() const { return _image.Get(); }
    void setCellImage(NSImage* image) { _image = image; }
    NSObject* copy() const override;

    NSRect imageRectForBounds(NSRect bounds) const override;
    NSRect titleRectForBounds(NSRect bounds) const override;
    // The content area for a point on the image (honouring the view's
    // flippedness), else the base's answer for the text.
    NSUInteger hitTestForEvent(NSEvent* event, NSRect cellFrame, NSView* controlView) override;
    NSSize cellSize() const override;
    void drawWithFrame(NSRect frame, NSView* controlView) override;

private:
    ObjectRef<NSImage*> _image;
};

namespace NSCellXQExtensions {

enum NSBackgroundStyle : NSInteger {
    NSBackgroundStyleLight = 0,
    NSBackgroundStyleDark = 1,
};

// Dark for colours of a brightness up to 0.6 (light text on them), else light.
NSBackgroundStyle backgroundStyleForBackgroundColor(const NSColor* color);

}  // namespace NSCellXQExtensions
