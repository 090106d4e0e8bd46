// CTextView: how the engine's highlight lists of a pane draw themselves
// (instances of the selected text, differences and the selected difference),
// follow their changes, and mark their places in the vertical scroll bars.

#include "textview/CTextView.h"

#include "Graphics/NSColor.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/StandardControls.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/NSColor-XQColorUtilities.h"
#include "foundation/ScrollerTickMarks.h"
#include "textview/NSColor-TextViewTransforms.h"

#include <algorithm>
#include <cmath>

namespace {

// Colours and paints a pane's highlight lists and mirrors them as tick marks in the scroll bars.
// InstallHighlightBlocks gives the lists closures that hold the view, so drawing reads the
// selected and isolated ranges as they stand at that moment. A changed list marks the scroll bars
// for redraw; their draw event reaches ScrollBarDrawHandler, which adds the ticks of the active
// pane's group over the finished control. Setting a selected or isolated difference stores the
// range, hands it to the engine and redraws the active pane. The static flags are shared between
// views and stay false until ReadHighlightSettings runs.
constexpr CGFloat kInstanceOpacity = 0.25;

}  // namespace

bool CTextView::sLineHeightInstanceHighlighting = false;
bool CTextView::sTickMarksForInstances = false;
bool CTextView::sTickMarksForSpellingErrors = false;

// The flags are a cached copy of the preferences: a later change has no effect on drawing until
// this runs again, and the panes are not redrawn from here. Without a preference manager the flags
// become false.
void CTextView::ReadHighlightSettings() {
    CPrefManager* prefs = CPrefManager::Shared();
    sLineHeightInstanceHighlighting =
        prefs && prefs->GetBoolean(CFSTR("UseLineHeightHighlightingForInstancesOfSelectedText"));
    sTickMarksForInstances = prefs && prefs->GetBoolean(CFSTR("ShowTickMarksForInstancesOfSelectedText"));
    sTickMarksForSpellingErrors = prefs && prefs->GetBoolean(CFSTR("ShowTickMarksForSpellingErrors"));
}

void CTextView::InstallHighlightBlocks(PEView* pane) {
    // The pane must already have its group. The closures below keep a bare pointer to this view,
    // so the lists may call them only while the view exists.
    PEViewGroup* group = pane->group;
    // The scroll bars' tick marks follow the lists.
    const auto changed = [this](CustomHiliteRange*) { InvalidateScrollBars(); };
    // selectedDifference is left out because it has no tick marks of its own.
    for (CustomHiliteRange* list :
         {&group->misspellings, &group->selectedTextInstances, &group->differences, &group->liveMatches})
        list->changedBlock = changed;

    // Used where the engine asks for a colour. The drawRectBlock below does not go through it and
    // applies the same opacity itself, so the two must be changed together.
    group->selectedTextInstances.colorForRangeBlock = [](CustomHiliteRange* list, SInt32, SInt32) -> NSColor* {
        NSColor* color = list->GetColor();
        return color && sLineHeightInstanceHighlighting ? color->colorWithAlphaComponent(kInstanceOpacity) : color;
    };
    group->selectedTextInstances.drawRectBlock = [](CustomHiliteRange* list, CGRect rect, CGContextRef context) {
        NSColor* color = list->GetColor();
        if (!color)
            return;
        if (sLineHeightInstanceHighlighting && list->GetPane() && list->GetPane()->group) {
            // In line-height mode the fill is exactly one line high, measured up from the bottom
            // edge of the rectangle. With y 100, height 20 and a line height of 14, the bottom is
            // 120 and the fill runs from 106 to 120.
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
        // Both ends must match exactly: with 10 to 20 selected, a difference from 10 to 21 still
        // counts as not selected. While an isolated difference exists, even the selected one gets
        // the subdued colour, so that the isolated part stands out.
        const bool selected = start == fSelectedDifferenceRange.start && end == fSelectedDifferenceRange.end;
        if (selected && !HasIsolatedDifference())
            return list->GetColor();
        return NSColorTextViewTransforms::colorByTransformingForNonSelectedDifference(list->GetColor());
    };
    group->differences.drawRangeRectBlock = [this](CustomHiliteRange* list, SInt32 start, SInt32 end, CGRect rect,
                                                   CGContextRef context) {
        DrawDifference(list, start, end, rect, context);
    };
    group->selectedDifference.colorForRangeBlock = [this](CustomHiliteRange* list, SInt32 start,
                                                          SInt32 end) -> NSColor* {
        // With an isolated difference set, the other ranges of this list turn fully transparent
        // instead of being removed; once it is cleared they show in the list's colour again.
        const bool isolated = start == fIsolatedDifferenceRange.start && end == fIsolatedDifferenceRange.end;
        return isolated || !HasIsolatedDifference() ? list->GetColor() : NSColor::clearColor();
    };
}

namespace {

void SetFill(CGContextRef context, NSColor* color) {
    // These starting values make a null colour come out as opaque black.
    CGFloat r = 0, g = 0, b = 0, a = 1;
    if (color)
        color->getRed(&r, &g, &b, &a);
    CGContextSetRGBFillColor(context, r, g, b, a);
}

}  // namespace

// An empty difference (text missing there) is a bar across the pane with a
// tick at each end; a filled one, when selected, is ruled along the top and
// bottom of the selected difference as a whole.
void CTextView::DrawDifference(CustomHiliteRange* list, SInt32 start, SInt32 end, CGRect rect, CGContextRef context) {
    // Asks the block set in InstallHighlightBlocks, so the choice between full and subdued colour
    // is made in one place; the list's own colour serves when no block is set.
    NSColor* color = list->colorForRangeBlock ? list->colorForRangeBlock(list, start, end) : list->GetColor();
    PEView* pane = list->GetPane();
    SetFill(context, color);
    if (start == end) {
        // With x 50, y 200 and a pane ending at 400, the bar covers 50 to 399 and is 2 high. The
        // ticks start at 50 and 397 and run from 197 to 205, 3 units past the bar on both sides.
        // Without a pane the rectangle's own right edge is used.
        const CGFloat paneRight = pane ? CGFloat(pane->frame.right) : CGRectGetMaxX(rect);
        const CGFloat barTop = rect.origin.y;
        // The lower limit of 0 keeps the width from going negative when the rectangle starts
        // beyond the pane's right edge.
        CGContextFillRect(context, CGRectMake(rect.origin.x, barTop, std::max<CGFloat>(paneRight - 1 - rect.origin.x, 0), 2));
        CGContextFillRect(context, CGRectMake(rect.origin.x, barTop - 3, 2, 8));
        CGContextFillRect(context, CGRectMake(paneRight - 3, barTop - 3, 2, 8));
        return;
    }
    CGContextFillRect(context, rect);
    const bool selected = start == fSelectedDifferenceRange.start && end == fSelectedDifferenceRange.end;
    if (!selected || !pane)
        return;
    // The rectangle may be only one piece of the difference, so its true top and bottom come from
    // the shape of the whole range. When no shape can be had, the plain fill above is all that is
    // drawn.
    ObjectRef<HIShapeRef> shape = Adopt(PECopyRangeShape(pane, start, end, false));
    if (shape.IsNull())
        return;
    CGRect bounds;
    HIShapeGetBounds(shape, &bounds);
    SetFill(context, NSColorTextViewTransforms::colorByTransformingForSelectedDifference(list->GetColor()));
    constexpr CGFloat kRule = 0.5;
    // A rule is drawn only by the piece that touches the outer edge. For a shape from 100 to 160
    // painted in pieces 20 high, the first draws a rule at 100 to 100.5, the last one at 159.5 to
    // 160, and the middle one none. The tolerance of half a unit absorbs fractional positions.
    if (std::fabs(rect.origin.y - bounds.origin.y) < 0.5)
        CGContextFillRect(context, CGRectMake(rect.origin.x, rect.origin.y, rect.size.width, kRule));
    if (std::fabs(CGRectGetMaxY(rect) - CGRectGetMaxY(bounds)) < 0.5)
        CGContextFillRect(context, CGRectMake(rect.origin.x, CGRectGetMaxY(rect) - kRule, rect.size.width, kRule));
}

OSStatus CTextView::ScrollBarDrawHandler(EventHandlerCallRef call, EventRef event, void*) {
    ControlRef bar = nullptr;
    CGContextRef context = nullptr;
    CTextView* view = nullptr;
    // Without a bar or a drawing context nothing has been drawn yet, so the event is passed on as
    // not handled and the control still paints itself.
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof bar, nullptr, &bar) != noErr ||
        !bar ||
        GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr,
                          &context) != noErr ||
        !context)
        return eventNotHandledErr;
    // The control has to paint first, or it would cover the tick marks. From here on the result is
    // noErr, since reporting the event as not handled would have the bar drawn a second time.
    CallNextEventHandler(call, event);
    if (GetControlProperty(bar, '!Qlt', 'TVwI', sizeof view, nullptr, &view) != noErr || !view)
        return noErr;
    // Exceptions end here, because they must not travel through the toolbox's event dispatch; the
    // bar then merely lacks some ticks.
    try {
        view->DrawScrollBarTickMarks(bar, context);
    } catch (const Exception& exception) {
        LogErrorAtLocation(CODE_LOCATION, exception.GetError());
    }
    return noErr;
}

void CTextView::DrawScrollBarTickMarks(ControlRef bar, CGContextRef context) {
    // The lists describe places down the text, so the horizontal bar gets no ticks. Both vertical
    // bars show the lists of the active pane's group.
    if (bar == fHorizontalScrollBar || fActivePEView == kNoViewIndex || !fPEView[fActivePEView])
        return;
    PEViewGroup* group = fPEView[fActivePEView]->group;
    HIRect bounds = CGRectZero, track = CGRectZero;
    if (!group || HIViewGetBounds(bar, &bounds) != noErr || GetScrollBarTrackBounds(bar, &track) != noErr)
        return;
    const float trackTop = float(track.origin.y);
    DrawScrollerTickMarks(&group->differences, bounds, trackTop, nullptr, context);
    DrawScrollerTickMarks(&group->liveMatches, bounds, trackTop, nullptr, context);
    if (sTickMarksForSpellingErrors)
        DrawScrollerTickMarks(&group->misspellings, bounds, trackTop, nullptr, context);
    if (sTickMarksForInstances) {
        // Where the text colour's luminance is above 0.65, the instance ticks are given the
        // background colour; otherwise they get null like the other lists.
        const bool lightText = fTextColor && NSColorXQColorUtilities::relativeLuminance(fTextColor.Get()) > 0.65f;
        DrawScrollerTickMarks(&group->selectedTextInstances, bounds, trackTop,
                              lightText ? fBackgroundColor.Get() : nullptr, context);
    }
}

// Only marks the bars for redraw; the ticks are drawn later, when the draw event arrives. Panes
// without a scroll bar are skipped.
void CTextView::InvalidateScrollBars() {
    for (const PEViewInfoRec& info : fPEViewInfo)
        if (info.scrollBar)
            HIViewSetNeedsDisplay(info.scrollBar, true);
}

void CTextView::SetSelectedDifference(SInt32 start, SInt32 end) {
    // The range must be stored before the redraw is asked for, since both ShowHighlightedRanges
    // and the drawing blocks read it from the view.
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
        // The engine takes a start and a length, so 10 to 25 becomes {10, 15}. A missing, empty or
        // reversed range becomes a default record, which also replaces what an earlier difference
        // left in the slot.
        return range.start == kNoDifference || range.end <= range.start
                   ? PEHighlightedRange{}
                   : PEHighlightedRange{range.start, range.end - range.start};
    };
    PEView* pane = fActivePEView != kNoViewIndex ? fPEView[fActivePEView] : nullptr;
    // Without an active pane the ranges stay stored in the view, but the engine is not told of
    // them.
    if (!pane)
        return;
    if (PEViewGroup* group = pane->group) {
        group->highlightedRanges[0] = engineRange(fSelectedDifferenceRange);
        group->highlightedRanges[1] = engineRange(fIsolatedDifferenceRange);
    }
    // The whole pane is redrawn because a new choice recolours the difference chosen before as
    // well as the new one, and an isolated range changes the look of the others too.
    PEInvalidateAll(pane);
}

// Points into the group that ActiveGroup returns at the time of the call. The caller does not own
// it and should ask again once another group may be active.
CustomHiliteRange* CTextView::GetInstanceHighlights() { return &ActiveGroup()->selectedTextInstances; }

CustomHiliteRange* CTextView::GetDifferenceHighlights() { return &ActiveGroup()->differences; }

CustomHiliteRange* CTextView::GetSelectedDifferenceHighlight() { return &ActiveGroup()->selectedDifference; }
