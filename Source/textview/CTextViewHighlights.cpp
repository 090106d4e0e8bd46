// CTextView: how the engine's highlight lists of a pane draw themselves
// (instances of the selected text, differences and the selected difference)
// and follow their changes, and the colour transforms of the differences.

#include "textview/CTextView.h"

#include "AppKit/NSColor.h"
#include "foundation/CPrefManager.h"
#include "controls/NSColor-XQExtensions.h"
#include "foundation/NSColor-XQColorUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kInstanceOpacity = 0.25;
constexpr CGFloat kNonSelectedDifferenceOpacity = 0.25;

CGFloat RoundedToHundredths(CGFloat value) { return std::floor(value * 100 + 0.5) / 100; }

}  // namespace

NSColor* ColorByAdjustingForInactiveState(const NSColor* color) {
    if (!color)
        return nullptr;
    CGFloat r = 0, g = 0, b = 0, a = 1, hue = 0, saturation = 0, brightness = 0;
    color->getRed(&r, &g, &b, &a);
    CGFloat alpha = 1;
    color->getHue(&hue, &saturation, &brightness, &alpha);
    const CGFloat lift = brightness > 0.5 ? 0.5 : 0;
    return NSColor::colorWithCalibratedRed(r / 2 + lift, g / 2 + lift, b / 2 + lift, a);
}

NSColor* ColorByTransformingForSelectedDifference(const NSColor* color) {
    if (!color)
        return nullptr;
    CGFloat hue = 0, saturation = 0, brightness = 0, alpha = 1;
    color->getHue(&hue, &saturation, &brightness, &alpha);
    hue = RoundedToHundredths(hue);
    saturation = RoundedToHundredths(saturation);
    brightness = RoundedToHundredths(brightness);
    if (NSColorXQColorUtilities::relativeLuminance(color) >= 0.65f) {
        if (saturation != 0 && saturation + 0.08 < 1)
            saturation += 0.08;
        brightness = std::max<CGFloat>(0, brightness - 0.12);
    } else {
        if (saturation != 0 && saturation - 0.12 > 0)
            saturation -= 0.12;
        if (brightness + 0.12 < 1)
            brightness += 0.12;
    }
    return NSColor::colorWithCalibratedHue(hue, saturation, brightness, alpha);
}

NSColor* ColorByTransformingForNonSelectedDifference(const NSColor* color) {
    if (!color)
        return nullptr;
    CGFloat hue = 0, saturation = 0, brightness = 0, alpha = 1;
    color->getHue(&hue, &saturation, &brightness, &alpha);
    NSColor* grey = NSColor::colorWithCalibratedHue(hue, 0, brightness, alpha);
    return ColorByTransformingForSelectedDifference(grey)->colorWithAlphaComponent(kNonSelectedDifferenceOpacity);
}

bool CTextView::sLineHeightInstanceHighlighting = false;

void CTextView::ReadHighlightSettings() {
    CPrefManager* prefs = CPrefManager::Shared();
    sLineHeightInstanceHighlighting =
        prefs && prefs->GetBoolean(CFSTR("UseLineHeightHighlightingForInstancesOfSelectedText"));
}

void CTextView::InstallHighlightBlocks(PEView* pane) {
    PEViewGroup* group = pane->group;
    // The scroll bars' tick marks follow the lists.
    const auto changed = [this](CustomHiliteRange*) { InvalidateScrollBars(); };
    for (CustomHiliteRange* list :
         {&group->misspellings, &group->selectedTextInstances, &group->differences, &group->liveMatches})
        list->changedBlock = changed;

    group->selectedTextInstances.colorForRangeBlock = [](CustomHiliteRange* list, SInt32, SInt32) -> NSColor* {
        NSColor* color = list->GetColor();
        return color && sLineHeightInstanceHighlighting ? color->colorWithAlphaComponent(kInstanceOpacity) : color;
    };
    group->selectedTextInstances.drawRectBlock = [](CustomHiliteRange* list, CGRect rect, CGContextRef context) {
        NSColor* color = list->GetColor();
        if (!color)
            return;
        if (sLineHeightInstanceHighlighting && list->GetPane() && list->GetPane()->group) {
            const CGFloat height = list->GetPane()->group->lineHeight;
            rect = CGRectMake(rect.origin.x, CGRectGetMaxY(rect) - height, rect.size.width, height);
            color = color->colorWithAlphaComponent(kInstanceOpacity);
        }
        CGFloat r = 0, g = 0, b = 0, a = 1;
        color->getRed(&r, &g, &b, &a);
        CGContextSetRGBFillColor(context, r, g, b, a);
        CGContextFillRect(context, rect);
    };

    group->differences.colorForRangeBlock = [this](CustomHiliteRange* list, SInt32 start, SInt32 end) -> NSColor* {
        const bool selected = start == fSelectedDifferenceRange.start && end == fSelectedDifferenceRange.end;
        if (selected && !HasIsolatedDifference())
            return list->GetColor();
        return ColorByTransformingForNonSelectedDifference(list->GetColor());
    };
    group->selectedDifference.colorForRangeBlock = [this](CustomHiliteRange* list, SInt32 start,
                                                          SInt32 end) -> NSColor* {
        const bool isolated = start == fIsolatedDifferenceRange.start && end == fIsolatedDifferenceRange.end;
        return isolated || !HasIsolatedDifference() ? list->GetColor() : NSColor::clearColor();
    };
}

void CTextView::InvalidateScrollBars() {
    for (const PEViewInfoRec& info : fPEViewInfo)
        if (info.scrollBar)
            HIViewSetNeedsDisplay(info.scrollBar, true);
}

void CTextView::SetSelectedDifference(SInt32 start, SInt32 end) {
    fSelectedDifferenceRange = {start, end};
    if (fActivePEView != kNoViewIndex && fPEView[fActivePEView])
        PEInvalidateAll(fPEView[fActivePEView]);
}

void CTextView::SetIsolatedDifference(SInt32 start, SInt32 end) {
    fIsolatedDifferenceRange = {start, end};
    if (fActivePEView != kNoViewIndex && fPEView[fActivePEView])
        PEInvalidateAll(fPEView[fActivePEView]);
}

CustomHiliteRange* CTextView::GetInstanceHighlights() { return &ActiveGroup()->selectedTextInstances; }

CustomHiliteRange* CTextView::GetDifferenceHighlights() { return &ActiveGroup()->differences; }

CustomHiliteRange* CTextView::GetSelectedDifferenceHighlight() { return &ActiveGroup()->selectedDifference; }

// ---------------------------------------------------------------------------
// The insertion point's line

SInt32 CTextView::HighlightedLine() {
    if (!fHighlightInsertionPoint || !fInsertionPointLineColor || fActivePEView == kNoViewIndex ||
        !fPEView[fActivePEView])
        return -1;
    SInt32 start = 0, end = 0;
    bool caretFlag = true;
    GetSelection(&start, &end, nullptr, &caretFlag);
    return start == end ? PEGetLineIndex(fPEView[fActivePEView], start, caretFlag) : -1;
}

Rect CTextView::LineRect(PEView* pane, SInt32 line) {
    const float height = pane->group->lineHeight;
    const float top = pane->frame.top + float(line - pane->topLine) * height;
    return Rect(top, pane->frame.left, top + height, pane->frame.right);
}

void CTextView::SelectionChangedHook(PEView* pane) {
    if (CTextView* view = ViewOfPane(pane))
        view->FollowHighlightedLine();
}

// The line that lost the insertion point and the one that took it are drawn
// again (where they stand now: scrolling moved them with the text).
void CTextView::FollowHighlightedLine() {
    const SInt32 line = HighlightedLine();
    if (line == fHighlightedLine)
        return;
    if (GetViewManager() && fActivePEView != kNoViewIndex && fPEView[fActivePEView]) {
        PEView* pane = fPEView[fActivePEView];
        for (SInt32 changed : {fHighlightedLine, line})
            if (changed >= 0)
                CView::InvalidateRect(LineRect(pane, changed));
    }
    fHighlightedLine = line;
}

void CTextView::DrawCurrentLineHighlightHook(const CGRect* rect, PEView* pane, CGContextRef context) {
    if (CTextView* view = ViewOfPane(pane); view && rect && context)
        view->DrawCurrentLineHighlight(pane, Rect(*rect), context);
}

// The engine asks for the caret's line of the active pane.
void CTextView::DrawCurrentLineHighlight(PEView* pane, const Rect& band, CGContextRef context) {
    if (!IsVisible() || !fHighlightInsertionPoint || !fInsertionPointLineColor || fActivePEView == kNoViewIndex ||
        pane != fPEView[fActivePEView])
        return;
    fHighlightedLine = HighlightedLine();
    NSColor* color = fInsertionPointLineColor.Get();
    if (!IsActive())
        color = ColorByAdjustingForInactiveState(color);
    CGFloat r = 0, g = 0, b = 0, a = 1;
    color->getRed(&r, &g, &b, &a);
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, r, g, b, a);
    CGContextFillRect(context, band.ToCGRect());
    NSColor* edge = NSColorXQExtensions::colorByAdjustingLightnessByFactor(color, 0.1f);
    edge->getRed(&r, &g, &b, &a);
    CGContextSetRGBStrokeColor(context, r, g, b, a);
    CGContextSetLineWidth(context, 1);
    CGContextMoveToPoint(context, band.left + 1, band.top + 1.5);
    CGContextAddLineToPoint(context, band.right - 1, band.top + 1.5);
    CGContextMoveToPoint(context, band.left + 1, band.bottom - 1.5);
    CGContextAddLineToPoint(context, band.right - 1, band.bottom - 1.5);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}
