// CTextView: how the engine's highlight lists of a pane draw themselves
// (instances of the selected text, differences and the selected difference)
// and follow their changes.

#include "textview/CTextView.h"

#include "AppKit/NSColor.h"
#include "foundation/CPrefManager.h"
#include "textview/NSColor-TextViewTransforms.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kInstanceOpacity = 0.25;

}  // namespace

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
        return NSColorTextViewTransforms::colorByTransformingForNonSelectedDifference(list->GetColor());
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
    ShowHighlightedRanges();
}

void CTextView::SetIsolatedDifference(SInt32 start, SInt32 end) {
    fIsolatedDifferenceRange = {start, end};
    ShowHighlightedRanges();
}

void CTextView::ShowHighlightedRanges() {
    // The text drawn over them keeps the plain text colour.
    auto engineRange = [](const DifferenceRange& range) {
        return range.start == kNoDifference || range.end <= range.start
                   ? PEHighlightedRange{}
                   : PEHighlightedRange{range.start, range.end - range.start};
    };
    PEView* pane = fActivePEView != kNoViewIndex ? fPEView[fActivePEView] : nullptr;
    if (!pane)
        return;
    if (PEViewGroup* group = pane->group) {
        group->highlightedRanges[0] = engineRange(fSelectedDifferenceRange);
        group->highlightedRanges[1] = engineRange(fIsolatedDifferenceRange);
    }
    PEInvalidateAll(pane);
}

CustomHiliteRange* CTextView::GetInstanceHighlights() { return &ActiveGroup()->selectedTextInstances; }

CustomHiliteRange* CTextView::GetDifferenceHighlights() { return &ActiveGroup()->differences; }

CustomHiliteRange* CTextView::GetSelectedDifferenceHighlight() { return &ActiveGroup()->selectedDifference; }
