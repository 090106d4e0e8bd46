/*
 * Keeps a text and the frame it is drawn in, and paints it as a single themed line. The text frame
 * is a second copy of the widget frame, refreshed after a move or resize, and both hiding and
 * drawing a static text work from that copy. Drawing reads the style fields and the enabled and
 * active flags afresh, so a style change by itself requests no redraw.
 */
#include "windows/widgets/CTextWidget.h"

#include "Graphics/NSColor.h"
#include "foundation/StCGContextGStateSaver.h"
#include "foundation/ThemeText.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"
#include "windows/ViewGeometry.h"
#include "windows/widgets/CWidgetPane.h"

Rect CTextWidget::GetBounds() { return OutsetRect(frame, 2); }

void CTextWidget::MoveTo(float h, float v) {
    CWidget::MoveTo(h, v);
    // Copied only after the base call, which hides a visible widget on the way: a Hide that
    // invalidates textFrame then still marks the place being left.
    textFrame = frame;
}

void CTextWidget::SetSize(float width, float height) {
    CWidget::SetSize(width, height);
    textFrame = frame;
}

void CTextWidget::SetText(CFStringRef newText) {
    text = newText ? Adopt(CFStringCreateCopy(nullptr, newText)) : nullptr;
    Invalidate();
}

// ---------------------------------------------------------------------------

CStaticTextWidget::CStaticTextWidget(CWidgetPane* owner, CFStringRef initialText, const Rect& rect, ThemeFontID themeFont)
    : CTextWidget(owner, rect), font(themeFont) {
    textFrame = rect;
    if (initialText)
        SetText(initialText);
}

void CStaticTextWidget::ResetStyle() {
    colour = {0, 0, 0};
    truncation = 2;
    flush = 0;
}

void CStaticTextWidget::Hide() {
    if (!visible)
        return;
    CWindow* window = pane ? GetCWindowFromWindowRef(pane->GetCWindow() ? pane->GetCWindow()->GetWindowRef() : nullptr)
                           : nullptr;
    if (window)
        window->GetViewManager()->InvalidateRect(textFrame, false);
    visible = false;
}

void CStaticTextWidget::Draw(HIShapeRef, CGContextRef context) {
    if (!context || !visible)
        return;
    DrawTextInRect(RoundRectOutward(textFrame), context);
}

void CStaticTextWidget::DrawTextInRect(const Rect& rect, CGContextRef context) {
    if (!text)
        return;
    StCGContextGStateSaver saver(context);
    ThemeTextSpec spec = MakeThemeTextSpec(active);
    spec.context = context;
    spec.fontID = font;
    spec.left = rect.left;
    spec.right = rect.right;
    spec.truncationPosition = UInt32(truncation);
    spec.horizontalFlushness = UInt32(flush);
    float offset = 0;
    if (GetThemeTextBaseline(text.Get(), &offset, &spec) != noErr)
        offset = 0;
    // The middle is taken in whole points, then shifted by half the baseline offset: top 10,
    // bottom 31 and offset 9 give 20 + 4.5 = 24.5. Without an offset the baseline sits at the
    // middle itself.
    spec.baseline = float((int(rect.top) + int(rect.bottom)) / 2) + 0.5f * offset;
    NSColor* ink = enabled && active ? NSColor::colorWithDeviceRed(colour.red / 65535.0, colour.green / 65535.0,
                                                                     colour.blue / 65535.0, 1.0)
                                     : NSColor::colorWithCalibratedWhite(2.0 / 3.0, 1.0);  // light grey
    spec.color = ink;
    DrawThemeText(text.Get(), &spec);
}
