/*
 * Places, drags, draws and hit-tests a splitter bar between two groups of views. Mouse drags and
 * toggles build a proposed frame, let the strategy adjust it for the trailing edge and the second
 * group's minimum, and hand it to SetFrameAndLayout, which stores the frame, records the position,
 * hides or shows the second group and broadcasts the change. A window layout runs the other way:
 * the strategy rebuilds the frame from the recorded fraction or size. Direction is read from the
 * splitter's present frame, so a sensible frame must be set before the limits or spans are asked
 * for.
 */
#include "windows/CViewResizer.h"

#include "AppKit/NSCursor.h"
#include "foundation/BroadcastMessages.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "windows/CViewManager.h"
#include "windows/MouseTracking.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGlueDistance = 20;
constexpr float kDoubleClickSlop = 4;
// The largest short; stands for "no maximum" and is the starting value of the limit searches.
constexpr short kNoLimit = 32767;

// Rounds up to a whole point; a NaN or infinite coordinate becomes 0, so it cannot spread into the
// frame arithmetic.
float Outward(float value) { return std::isfinite(value) ? std::ceil(value) : 0; }

// A recorded placement has no flag and gives 0, so a collapse test made for it fails whatever
// flags the splitter has.
UInt32 CollapseFlagOfTrigger(int trigger) {
    switch (trigger) {
    case CViewResizerHelper::kTriggerDrag:
        return CViewResizer::kCollapseOnDrag;
    case CViewResizerHelper::kTriggerDoubleClick:
        return CViewResizer::kCollapseOnDoubleClick;
    case CViewResizerHelper::kTriggerToggle:
        return CViewResizer::kCollapseOnToggle;
    default:
        return 0;
    }
}

// The limits of a group of views along the direction: the largest minimum
// and the smallest maximum.
void GroupLimits(const std::vector<CView*>& views, bool vertical, float* largestMinimum, float* smallestMaximum) {
    *largestMinimum = 0;
    *smallestMaximum = kNoLimit;
    for (CView* view : views) {
        // Reset for each view, so one view's limits are not carried over to the next. An empty
        // group leaves 0 and 32767.
        short minimum = 0, maximum = kNoLimit;
        vertical ? view->GetWidthLimits(&minimum, &maximum) : view->GetHeightLimits(&minimum, &maximum);
        *largestMinimum = std::max(*largestMinimum, float(minimum));
        *smallestMaximum = std::min(*smallestMaximum, float(maximum));
    }
}

// The splitter's broadcasts about itself: the splitter as transient data, no object.
void BroadcastAbout(CViewResizer* splitter, CFStringRef message) {
    // The message carries the address of this local pointer, so a listener gets a pointer to a
    // pointer that is valid just during the call. The bounds message in SetFrameAndLayout passes
    // the splitter itself instead.
    CViewResizer* self = splitter;
    splitter->BroadcastMessage(message, nullptr, &self, kBroadcastParamTransientData, {});
}

// Parents are laid out before their children, because a child's place may depend on the size its
// parent has just taken.
void LayOutWithDescendants(CView* view) {
    view->Layout();
    for (CView* child = view->GetFirstChild(); child; child = child->GetNextSibling())
        LayOutWithDescendants(child);
}

}  // namespace

// ---------------------------------------------------------------------------
// The strategy

void CViewResizerHelper::ComputeFrameForContainer(CViewResizer* splitter, int trigger, Rect* frame) {
    // Works on the splitter's trailing edge. For content ending at 800, a 9 point bar, no margin
    // and a second group minimum of 200, the thresholds are 200 and 100: a trailing edge at 590
    // stays, one at 650 is held at 591 to 600, and one at 750 is glued at 792 to 801.
    const float t = splitter->GetThickness();
    const float T = Outward(splitter->ContentTrailing());
    const float margin = splitter->GetEdgeMargin();
    const bool vertical = splitter->IsVertical();
    auto glue = [&](bool withMargin) {
        // Glued means one point past the edge, or past the margin line. SetFrameAndLayout then
        // sees the trailing edge beyond its limit and hides the second group.
        const float trailing = withMargin ? T - margin + 1 : T + 1;
        splitter->SetSpan(frame, trailing - t, trailing);
    };
    const float trailing = splitter->Trailing(*frame);
    // A collapsed splitter stays at the edge when the window grows, however far its recorded place
    // now is from it. The edge margin is applied here for vertical splitters alone.
    if ((trigger == kTriggerRecorded && splitter->IsCollapsed()) || std::fabs(trailing - T) < kGlueDistance)
        glue(vertical);
    // Without the trigger's flag the glue above is the sole adjustment. This is also where a
    // recorded placement ends.
    if (!(splitter->GetCollapseFlags() & CollapseFlagOfTrigger(trigger)))
        return;
    short full = 0, half = 0;
    splitter->GetCollapseThresholds(trigger, &full, &half);
    // Read again, since the glue step may have moved the frame.
    const float now = splitter->Trailing(*frame);
    if (now <= T - full)
        return;
    // Past half of the minimum the second group collapses; before that it is held at its full
    // minimum.
    if (now > T - half)
        glue(true);
    else
        splitter->SetSpan(frame, T - full - t, T - full);
}

// Both messages are sent even when the flag is clear and nothing moves; the result tells the two
// cases apart, and MouseDown starts a drag on false.
bool CViewResizerHelper::ToggleSecondSide(CViewResizer* splitter) {
    BroadcastAbout(splitter, kMsgViewResizerWillHandleDoubleClick);
    const bool toggled = MoveToEdge(splitter, kTriggerDoubleClick);
    BroadcastAbout(splitter, kMsgViewResizerDidHandleDoubleClick);
    return toggled;
}

bool CViewResizerHelper::ToggleThirdMode(CViewResizer* splitter) { return MoveToEdge(splitter, kTriggerToggle); }

bool CViewResizerHelper::MoveToEdge(CViewResizer* splitter, int trigger) {
    if (!(splitter->GetCollapseFlags() & CollapseFlagOfTrigger(trigger)))
        return false;
    short full = 0, half = 0;
    splitter->GetCollapseThresholds(trigger, &full, &half);
    const float t = splitter->GetThickness();
    const float leading = splitter->ContentLeading();
    const float trailing = splitter->ContentTrailing();
    Rect frame = splitter->GetFrame();
    // Position decides, not IsCollapsed: a second group at or below its minimum width or height
    // takes the restoring branch.
    if (splitter->Trailing(frame) >= trailing - full) {
        // The saved fraction times the content length gives the trailing edge: 0.75 of 800 puts it
        // at 600.
        const float restored = std::trunc((trailing - leading) * restoreFraction);
        splitter->SetSpan(&frame, restored - t, restored);
    } else {
        short unused = 0;
        // The open place goes into restoreFraction, because SetFrameAndLayout below overwrites the
        // ordinary fraction with the collapsed position. The fixed size is not needed for
        // restoring.
        RecordPosition(splitter, &restoreFraction, &unused);
        splitter->SetSpan(&frame, trailing + 1 - t, trailing + 1);
    }
    BroadcastAbout(splitter, kMsgViewResizerWillToggleCollapseState);
    // The target still passes through the trigger's rules, so a restored splitter also respects
    // the second group's minimum.
    ComputeFrameForContainer(splitter, trigger, &frame);
    splitter->SetFrameAndLayout(frame, true);
    BroadcastAbout(splitter, kMsgViewResizerDidToggleCollapseState);
    return true;
}

// Computes the leading edge p as the inverse of RecordPosition. With content from 0 to 800 and a 9
// point bar at 591 to 600, the recorded fraction 0.75 gives 600 - 9 = 591, and a recorded second
// size of 200 gives 800 - 200 - 9 = 591.
void CViewResizerHelper::RestorePosition(CViewResizer* splitter) {
    const float t = splitter->GetThickness();
    const float leading = splitter->ContentLeading();
    const float trailing = splitter->ContentTrailing();
    float p = 0;
    switch (mode) {
    case kFixedSecond:
        p = trailing - fixedSize - t;
        break;
    case kFixedFirst:
        p = leading + fixedSize;
        break;
    default:
        p = float(short(std::trunc((trailing - leading) * fraction - t)));
        break;
    }
    float lowest = 0, highest = 0;
    splitter->GetFirstSideLimits(&lowest, &highest);
    // std::clamp needs an upper limit that is not below the lower one; the max guarantees that.
    p = std::clamp(p, lowest, std::max(lowest, highest));
    // When dragging may not collapse the second group, its minimum is applied after the first
    // group's limits, so it wins if both do not fit. Layout sets the drag flag for a collapsed
    // splitter to skip this step.
    if (!(splitter->GetCollapseFlags() & CViewResizer::kCollapseOnDrag)) {
        float bound = 0, secondHighest = 0;
        splitter->GetSecondSideLimits(&bound, &secondHighest);
        if (splitter->IsVertical())
            p = std::min(p, splitter->GetWindowContentBounds().right - t);
        p = std::min(p, secondHighest - t);
    }
    // Across the moving direction the bar keeps its near end and is stretched to the content's far
    // end, so it follows the window's size.
    const Rect content = splitter->GetWindowContentBounds();
    Rect frame = splitter->GetFrame();
    if (splitter->IsVertical())
        frame = Rect(frame.top, p, content.bottom, p + t);
    else
        frame = Rect(p, frame.left, p + t, content.right);
    ComputeFrameForContainer(splitter, kTriggerRecorded, &frame);
    splitter->SetFrameAndLayout(frame, false);
}

// The outputs are parameters so that MoveToEdge can save into restoreFraction while
// SetFrameAndLayout saves into the regular fields. The mode selects which size is measured; the
// fraction is written in each mode.
void CViewResizerHelper::RecordPosition(CViewResizer* splitter, float* outFraction, short* outFixedSize) {
    const float trailing = splitter->ContentTrailing();
    // Written as a negated comparison so that NaN is refused too. The outputs keep their earlier
    // values, and a window without size does not wipe the recorded place.
    if (!(trailing > 0) || !std::isfinite(trailing))
        return;  // no content yet: nothing to record against
    const Rect& frame = splitter->GetFrame();
    *outFraction = splitter->Trailing(frame) / trailing;
    switch (mode) {
    case kFixedSecond:
        *outFixedSize = short(trailing - splitter->Trailing(frame));
        break;
    case kFixedFirst:
        *outFixedSize = short(splitter->Leading(frame) - splitter->ContentLeading());
        break;
    default:
        *outFixedSize = 0;
        break;
    }
}

// ---------------------------------------------------------------------------
// The splitter

CViewResizer::CViewResizer(CWindow* window) : CView(window), fStrategy(new CViewResizerHelper) {}

// The views of both groups are left alone; the strategy goes only if it is owned.
CViewResizer::~CViewResizer() {
    if (fOwnsStrategy)
        delete fStrategy;
}

float CViewResizer::ThicknessForStyle(int style, UInt32 flags) {
    switch (style) {
    case 0:
        return (flags & kThickKnobBar) ? 14 : 9;
    case 1:
        return 1;
    default:
        return 0;
    }
}

// Equal sides, and so an empty frame, count as horizontal. A bar 9 wide and 400 tall is vertical.
bool CViewResizer::IsVertical() const {
    const Rect& f = GetFrame();
    return f.bottom - f.top > f.right - f.left;
}

// An owned strategy is deleted before the new one is stored, so the caller must hand over a
// different object. Null is accepted: the splitter then moves without adjustment and Layout does
// nothing.
void CViewResizer::SetStrategy(CViewResizerHelper* strategy, bool owned) {
    if (fOwnsStrategy)
        delete fStrategy;
    fStrategy = strategy;
    fOwnsStrategy = owned;
}

void CViewResizer::SetResizeMode(int mode) {
    if (!fStrategy)
        return;
    // Set before recording, since RecordPosition reads the mode to choose what it measures. The
    // splitter's present place becomes the reference for the new mode.
    fStrategy->mode = mode;
    fStrategy->RecordPosition(this, &fStrategy->fraction, &fStrategy->fixedSize);
}

// Null and repeated views are ignored, so a view is laid out once per pass for its place in this
// group.
void CViewResizer::AddFirstSideView(CView* view) {
    if (view && std::find(fFirstSide.begin(), fFirstSide.end(), view) == fFirstSide.end())
        fFirstSide.push_back(view);
}

void CViewResizer::AddSecondSideView(CView* view) {
    if (view && std::find(fSecondSide.begin(), fSecondSide.end(), view) == fSecondSide.end())
        fSecondSide.push_back(view);
}

// A key holds one rectangle: setting it again replaces the old one, and an empty rectangle
// switches the area off in HitTest.
void CViewResizer::SetHotRect(const std::string& key, Rect rect) { fHotRects[key] = rect; }

bool CViewResizer::ToggleThirdMode() { return fStrategy && fStrategy->ToggleThirdMode(this); }

float CViewResizer::ContentLeading() const { return Leading(GetWindowContentBounds()); }
float CViewResizer::ContentTrailing() const { return Trailing(GetWindowContentBounds()); }

// The direction comes from the splitter's own frame, not from the frame passed in, and the two
// sides across it stay untouched.
void CViewResizer::SetSpan(Rect* frame, float leading, float trailing) const {
    if (IsVertical()) {
        frame->left = leading;
        frame->right = trailing;
    } else {
        frame->top = leading;
        frame->bottom = trailing;
    }
}

void CViewResizer::GetFirstSideLimits(float* lowest, float* highest) const {
    float largestMinimum = 0, smallestMaximum = 0;
    // Where the group's maximum is below its minimum, the minimum wins: 150 and 100 give 150 as
    // the upper limit, before the content's start is added.
    GroupLimits(fFirstSide, IsVertical(), &largestMinimum, &smallestMaximum);
    *lowest = largestMinimum;
    *highest = std::max(smallestMaximum, largestMinimum) + ContentLeading();
}

// The highest value is the furthest trailing edge that leaves the group its minimum. The bound
// differs by direction: an upper limit at the content's right edge for a vertical splitter, a
// lower limit from the group's maximum for a horizontal one. Content from 0 to 600 with limits 120
// and 400 gives highest 480 and bound 200.
void CViewResizer::GetSecondSideLimits(float* bound, float* highest) const {
    float largestMinimum = 0, smallestMaximum = 0;
    GroupLimits(fSecondSide, IsVertical(), &largestMinimum, &smallestMaximum);
    const Rect content = GetWindowContentBounds();
    *highest = ContentTrailing() - largestMinimum;
    *bound = IsVertical() ? content.right : std::max(content.top, content.bottom - smallestMaximum);
}

// The full threshold comes out as the second group's largest minimum, and half is cut to whole
// points: 175 gives 87. Both are -1 when the trigger may not collapse.
void CViewResizer::GetCollapseThresholds(int trigger, short* full, short* half) const {
    if (!(fCollapseFlags & CollapseFlagOfTrigger(trigger))) {
        *full = *half = -1;
        return;
    }
    float bound = 0, highest = 0;
    GetSecondSideLimits(&bound, &highest);
    *full = short(std::trunc(ContentTrailing() - highest));
    *half = short(std::trunc(*full * 0.5));
}

void CViewResizer::SetFrame(const Rect& frame) { SetFrameAndLayout(frame, false); }

void CViewResizer::SetFrameAndLayout(Rect frame, bool relayout) {
    // The frame is stored first, because RecordPosition and the tests below read it back through
    // GetFrame.
    CView::SetFrame(frame);
    if (fStrategy)
        fStrategy->RecordPosition(this, &fStrategy->fraction, &fStrategy->fixedSize);
    const float trailing = Trailing(GetFrame());
    const float contentTrailing = ContentTrailing();
    if (trailing < contentTrailing - fEdgeMargin) {
        // Only views that this splitter hid are shown again; one hidden by other code stays
        // hidden.
        for (CView* view : fSecondSide)
            if (fHiddenViews.erase(view))
                view->SetVisible(true);
    } else {
        // Views already invisible are not entered in the set, which is what keeps them hidden when
        // the group opens again.
        for (CView* view : fSecondSide)
            if (view->IsVisible() && fHiddenViews.insert(view).second)
                view->SetVisible(false);
    }
    fCollapsed = Outward(trailing) >= Outward(contentTrailing) - fEdgeMargin;
    // Visibility is settled before the layout, and the broadcast comes last, so listeners find the
    // finished state.
    if (relayout) {
        for (CView* view : fFirstSide)
            LayOutWithDescendants(view);
        for (CView* view : fSecondSide)
            LayOutWithDescendants(view);
    }
    CViewResizer* self = this;
    BroadcastMessage(kMsgViewResizerDidChangeBounds, nullptr, self, kBroadcastParamPointer, {});
}

void CViewResizer::Layout() {
    if (!fStrategy)
        return;
    const UInt32 saved = fCollapseFlags;
    if (fCollapsed)
        fCollapseFlags |= kCollapseOnDrag;  // placed without the second group's limits
    fStrategy->RestorePosition(this);
    // The added flag is for this one placement; left in place it would let later drags collapse
    // the group.
    fCollapseFlags = saved;
}

void CViewResizer::MoveBy(float dh, float dv) {
    // A drag step without movement ends here, with no layout and no broadcast.
    if (dh == 0 && dv == 0)
        return;
    Rect frame = GetFrame();
    frame = Rect(frame.top + dv, frame.left + dh, frame.bottom + dv, frame.right + dh);
    // A step that yields a NaN or infinite origin falls back to an empty frame before the strategy
    // computes with it.
    if (!std::isfinite(frame.top) || !std::isfinite(frame.left))
        frame = Rect();
    if (fStrategy)
        fStrategy->ComputeFrameForContainer(this, CViewResizerHelper::kTriggerDrag, &frame);
    SetFrameAndLayout(frame, true);
}

bool CViewResizer::MouseDown(const FloatPoint* where, UInt32, double when) {
    // Both clicks must fall within the system's double-click interval and 4 points of each other
    // in each direction. The starting values of the last click lie so far away that a first click
    // does not qualify.
    const bool isDouble = when - fLastClickTime <= PlatformDoubleClickInterval() &&
                          std::fabs(where->h - fLastClickPoint.h) <= kDoubleClickSlop &&
                          std::fabs(where->v - fLastClickPoint.v) <= kDoubleClickSlop;
    fLastClickTime = when;
    fLastClickPoint = *where;
    // A double-click that the strategy refuses, for want of the collapse flag, goes on as an
    // ordinary drag.
    if (isDouble && fStrategy && fStrategy->ToggleSecondSide(this))
        return true;
    TrackDrag(*where);
    return true;
}

// The range that the bar may cover. Content from 0 to 800, a first minimum of 150 and a second
// minimum of 200 without the drag flag give 150 to 600; with the flag the trailing end is 800, so
// the bar can reach the edge.
Rect CViewResizer::DragLimits() const {
    const Rect content = GetWindowContentBounds();
    Rect limits(std::floor(content.top), std::floor(content.left), std::ceil(content.bottom), std::ceil(content.right));
    float lowest = 0, highest = 0;
    GetFirstSideLimits(&lowest, &highest);
    float leading = std::max(Leading(limits), lowest);
    float trailing = std::min(Trailing(limits), highest);
    if (!(fCollapseFlags & kCollapseOnDrag)) {
        float bound = 0, secondHighest = 0;
        GetSecondSideLimits(&bound, &secondHighest);
        // The bound is an upper limit for a vertical splitter and a lower one for a horizontal
        // splitter, see GetSecondSideLimits.
        if (IsVertical()) {
            trailing = std::min({trailing, bound, secondHighest});
        } else {
            leading = std::max(leading, bound);
            trailing = std::min(trailing, secondHighest);
        }
    }
    SetSpan(&limits, leading, trailing);
    return limits;
}

void CViewResizer::TrackDrag(FloatPoint where) {
    const bool vertical = IsVertical();
    // The distance from the bar's leading edge to the grabbed point, kept through the drag so the
    // bar does not jump to the mouse.
    const float offset = (vertical ? where.h : where.v) - std::floor(Leading(GetFrame()));
    Rect limits = DragLimits();
    // Shifted by the offset because the clamp below works on mouse positions, not on bar
    // positions.
    SetSpan(&limits, Leading(limits) + offset, Trailing(limits) + offset);
    auto follow = [&](FloatPoint point) {
        const float along = std::clamp(vertical ? point.h : point.v, Leading(limits),
                                       std::max(Leading(limits), Trailing(limits)));
        const Rect before = GetFrame();
        // Measured from the present frame at each step, so a jump made by gluing or holding does
        // not add up. Bar at 300, pressed at 304, mouse now at 350: 350 - 300 - 4 = 46.
        const float delta = along - Leading(before) - offset;
        vertical ? MoveBy(delta, 0) : MoveBy(0, delta);
        // The strategy may have held the bar in place; it is redrawn at once only if the frame
        // changed.
        const Rect after = GetFrame();
        if (after.left != before.left || after.top != before.top || after.right != before.right ||
            after.bottom != before.bottom)
            DrawImmediately();
    };
    FloatPoint point = where;
    UInt32 modifiers = 0;
    MouseTrackingResult result = 0;
    while (TrackMouseLocationEx(0, kEventDurationForever, &point, &modifiers, &result))
        follow(point);
    // The release point is followed too; if tracking ends in another way the bar stays at its last
    // place.
    if (result == kMouseTrackingMouseUp)
        follow(point);
}

bool CViewResizer::HitTest(FloatPoint where) {
    if (!IsVisible())
        return false;
    // Hot rectangles are tested before the edge check below, so they can catch the mouse even when
    // the bar itself lies beyond the content.
    for (const auto& [key, rect] : fHotRects)
        if (rect.left < rect.right && rect.top < rect.bottom && where.h >= rect.left && where.h < rect.right &&
            where.v >= rect.top && where.v < rect.bottom)
            return true;
    // The one point line is widened by 2 points on each side: a line at 300 to 301 is hit from 298
    // up to, but not including, 303.
    const float margin = fStyle == 1 ? 2 : 0;
    const Rect& frame = GetFrame();
    const Rect content = GetWindowContentBounds();
    if (IsVertical()) {
        if (frame.left >= Outward(content.right))
            return false;
        // A bar without thickness gets one point before its edge, otherwise its range would be
        // empty.
        const float left = frame.left - margin - (frame.right <= frame.left ? 1 : 0);
        return where.h >= left && where.h < frame.right + margin && where.v >= frame.top && where.v < frame.bottom;
    }
    if (frame.top >= Outward(content.bottom))
        return false;
    const float top = frame.top - margin - (frame.bottom <= frame.top ? 1 : 0);
    return where.v >= top && where.v < frame.bottom + margin && where.h >= frame.left && where.h < frame.right;
}

// The cursor is returned retained, so the caller must release it; null means the point is not on
// the splitter.
NSCursor* CViewResizer::CopyCursorAt(FloatPoint where, UInt32) {
    if (!HitTest(where))
        return nullptr;
    NSCursor* cursor = IsVertical() ? NSCursor::resizeLeftRightCursor() : NSCursor::resizeUpDownCursor();
    return static_cast<NSCursor*>(cursor->retain());
}

void CViewResizer::Draw(CGContextRef context) {
    const Rect& frame = GetFrame();
    if (fStyle == 0) {
        DrawBackground(frame, 0, context);
        // The knob: three dots across the middle of the bar.
        const float ch = (frame.left + frame.right) / 2, cv = (frame.top + frame.bottom) / 2;
        CGContextSetGrayFillColor(context, 0.55, 1);
        for (int i = -1; i <= 1; ++i) {
            // The dots lie 4 points apart along the bar's length: stacked on a vertical bar, side
            // by side on a horizontal one.
            const CGFloat dh = IsVertical() ? 0 : i * 4, dv = IsVertical() ? i * 4 : 0;
            CGContextFillEllipseInRect(context, CGRectMake(ch + dh - 1.25, cv + dv - 1.25, 2.5, 2.5));
        }
        return;
    }
    if (fStyle != 1)
        return;
    CGContextSaveGState(context);
    CGContextSetShouldAntialias(context, false);
    CGContextSetRGBStrokeColor(context, 0.8, 0.8, 0.8, 1);
    CGContextBeginPath(context);
    if (IsVertical()) {
        CGContextMoveToPoint(context, frame.left, frame.top);
        CGContextAddLineToPoint(context, frame.left, frame.bottom);
    } else {
        // The half points put both ends on the middle of a one point bar: at 500 to 501 both come
        // to 500.5, a level line.
        CGContextMoveToPoint(context, frame.left, frame.top + 0.5);
        CGContextAddLineToPoint(context, frame.right, frame.bottom - 0.5);
    }
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}

void CViewResizer::FrameChanged(const Rect* oldFrame, const Rect* newFrame) {
    // The other styles do not ask for redrawing here when their frame changes.
    if (fStyle != 0)
        return;
    if (oldFrame)
        InvalidateRect(*oldFrame);
    if (newFrame)
        InvalidateRect(*newFrame);
}
