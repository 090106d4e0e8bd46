// CTextView: the highlight of the line that holds the insertion point, drawn
// by the engine through the view's hook in the active pane while the
// preference HighlightInsertionPoint is on and a colour is set.

#include "textview/CTextView.h"

#include "Graphics/NSColor.h"
#include "controls/NSColor-XQExtensions.h"
#include "textview/NSColor-TextViewTransforms.h"

#include <cmath>

void CTextView::DrawCurrentLineHighlightHook(const CGRect* rect, PEView* pane, CGContextRef context) {
    if (CTextView* view = ViewOfPane(pane); view && rect && context)
        view->DrawCurrentLineHighlight(*rect, pane, context);
}

void CTextView::DrawCurrentLineHighlight(const CGRect& rect, PEView* pane, CGContextRef context) {
    if (!fHighlightInsertionPoint || !fInsertionPointLineColor || !IsVisible() ||
        fActivePEView == kNoViewIndex || pane != fPEView[fActivePEView])
        return;
    NSColor* color = fInsertionPointLineColor.Get();
    if (!IsActive())
        color = NSColorTextViewTransforms::colorByAdjustingForInactiveState(color);
    CGFloat r = 0, g = 0, b = 0, a = 1;
    color->getRed(&r, &g, &b, &a);
    CGContextSetRGBFillColor(context, r, g, b, a);
    CGContextFillRect(context, rect);
    // Its top and bottom edges, one point in, a little lighter.
    CGRect inner = CGRectInset(rect, 1, 1);
    if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y))
        inner = CGRectMake(0, 0, 0, 0);
    NSColor* edge = NSColorXQExtensions::colorByAdjustingLightnessByFactor(color, 0.1f);
    if (!edge)
        return;
    edge->getRed(&r, &g, &b, &a);
    CGContextSetRGBStrokeColor(context, r, g, b, a);
    CGContextSetLineWidth(context, 1);
    const CGPoint top[] = {{inner.origin.x, inner.origin.y}, {inner.origin.x + inner.size.width, inner.origin.y}};
    const CGFloat bottomY = inner.origin.y + inner.size.height;
    const CGPoint bottom[] = {{inner.origin.x, bottomY}, {inner.origin.x + inner.size.width, bottomY}};
    CGContextStrokeLineSegments(context, top, 2);
    CGContextStrokeLineSegments(context, bottom, 2);
}
