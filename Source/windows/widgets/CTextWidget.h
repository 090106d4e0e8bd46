#pragma once
// CTextWidget: a widget that keeps a text (its own copy) and a text frame
// that follows its frame. CStaticTextWidget draws the text on one line in a
// theme font, in its colour while enabled and active (light grey
// otherwise), vertically centred in the frame rounded outward to whole
// points, truncated and flushed as set. It takes no clicks. Main thread only.

#include "HIToolbox/HITheme.h"
#include "HIToolbox/QuickDrawColor.h"
#include "foundation/ObjectRef.h"
#include "windows/widgets/CWidget.h"

class CTextWidget : public CWidget {
public:
    using CWidget::CWidget;

    // The frame outset by 2 on every side (all zero when not finite).
    Rect GetBounds() override;
    void MoveTo(float h, float v) override;
    void SetSize(float width, float height) override;

    // Keeps a copy (null clears); the frame is invalidated when visible.
    void SetText(CFStringRef text);
    CFStringRef GetText() const { return text.Get(); }
    const Rect& GetTextFrame() const { return textFrame; }

protected:
    Rect textFrame;
    ObjectRef<CFStringRef> text;
};

class CStaticTextWidget : public CTextWidget {
public:
    CStaticTextWidget(CWidgetPane* pane, CFStringRef text, const Rect& frame, ThemeFontID font);

    bool IsClickable() override { return false; }
    // The text frame is invalidated in the window's view manager first.
    void Hide() override;
    void Draw(HIShapeRef update, CGContextRef context) override;

    // Colour black, truncation at the end (2), flush left (0).
    void ResetStyle();
    void SetColour(const RGBColor& newColour) { colour = newColour; }
    void SetTruncation(SInt16 position) { truncation = position; }
    void SetFlush(SInt16 flushness) { flush = flushness; }

protected:
    void DrawTextInRect(const Rect& rect, CGContextRef context);

    RGBColor colour = {0, 0, 0};
    SInt16 truncation = 2;
    SInt16 flush = 0;
    ThemeFontID font;
};
