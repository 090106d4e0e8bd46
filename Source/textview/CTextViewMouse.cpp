// CTextView: clicks in the text (the engine's click tracker, fed by the
// window's mouse tracking), the cursor over the view, and activation and the
// keyboard focus with the caret's blinking.

#include "textview/CTextView.h"

#include "AppKit/NSCursor.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "CoreServices/Events.h"
#include "HIToolbox/HIViewExtras.h"
#include "foundation/Exception.h"
#include "textengine/PEClickTracking.h"
#include "textview/TextViewFontPanel.h"
#include "textview/TextViewStatusBarItems.h"
#include "controls/DropStatusReport.h"
#include "windows/CViewManager.h"
#include "windows/MouseTracking.h"

#include <cmath>

namespace {

// Routes mouse presses and picks the cursor for the view, and keeps the engine's panes in step
// with activation and focus. MouseDown tries the split bar, the gutter, the text and the status
// bar items in that order, and the first taker ends the click. HandleTextClick decides between
// contextual click, drag and selection tracking; while the engine tracks, it calls back through
// TrackMouse into NextMouseStep. Rectangles are tested half-open here, so a point on the right or
// bottom edge is outside, and adjoining areas don't both claim it.
bool PointInRect(FloatPoint point, const Rect& rect) {
    return point.v >= rect.top && point.v < rect.bottom && point.h >= rect.left && point.h < rect.right;
}

constexpr UInt32 kCaretTimerMessage = 'Crt ';
constexpr double kDefaultBlinkPeriod = 0.52;
// The longest single wait, in seconds, before NextMouseStep looks at the button itself.
constexpr double kTrackingSlice = 0.05;

// The engine's view of the mouse while a click is tracked.
bool TrackMouse(PEGraphicsDelegate*, Point* where, void*) {
    // The engine works with whole QuickDraw points and the window's tracking with floating ones,
    // so the position is converted on the way in and back again on the way out.
    FloatPoint point = FloatPoint::FromQDPoint(*where);
    const bool goesOn = CTextView::NextMouseStep(&point);
    *where = point.ToQDPoint();
    return goesOn;
}

}  // namespace

// The preference is in milliseconds and the result in seconds: 500 gives 0.5. A missing,
// non-numeric, zero or negative value gives 0.52.
double CTextView::InsertionPointBlinkPeriod() {
    double period = 0;
    if (CFTypeRef value = CFPreferencesCopyAppValue(CFSTR("NSTextInsertionPointBlinkPeriod"),
                                                    kCFPreferencesCurrentApplication)) {
        // A preference can hold another type, and CFNumberGetValue accepts only a CFNumber.
        if (CFGetTypeID(value) == CFNumberGetTypeID())
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &period);
        CFRelease(value);
    }
    return period > 0 ? period / 1000.0 : kDefaultBlinkPeriod;
}

// Returns true for a step that continues the drag and false once the mouse is up or tracking
// stops. A timeout alone is not reported: the loop waits again for as long as a button is down.
bool CTextView::NextMouseStep(FloatPoint* point) {
    for (;;) {
        UInt32 modifiers = 0;
        MouseTrackingResult result = 0;
        const bool goesOn = TrackMouseLocationEx(0, kTrackingSlice, point, &modifiers, &result);
        if (result != kMouseTrackingTimedOut)
            return goesOn && result != kMouseTrackingMouseUp;
        // Ends the tracking even if the mouse-up event never arrived; without this test the loop
        // could go on forever.
        if (GetCurrentButtonState() == 0)
            return false;
    }
}

// The result tells whether the click was used.
bool CTextView::MouseDown(const FloatPoint* where, UInt32 modifiers, double when) {
    if (!where)
        return false;
    try {
        UInt32 margin = 0;
        const SInt16 index = FindPaneAndMarginAt(where->ToCGPoint(), modifiers, &margin);
        // A click in the gutter leaves the active pane as it is; one elsewhere in a pane activates
        // that pane first.
        if (index != kNoViewIndex && index != fActivePEView && margin != kMarginGutter)
            SetActivePane(index);
        // ComputeSplitBarRects has to run before the test, as fSplitBarTrackRect is read straight
        // after it.
        if (ComputeSplitBarRects() && PointInRect(*where, fSplitBarTrackRect)) {
            HandleSplitBarClick(*where, modifiers, when);
            return true;
        }
        if (index != kNoViewIndex && margin == kMarginGutter) {
            ClickGutter(*where, modifiers, when);
            return true;
        }
        if (IsInContextualClick() && ContextualClickInSelection(*where))
            return true;  // the menu is for the selection: it stays
        if (HandleTextClick(*where, modifiers, when, margin == kMarginLineSelection))
            return true;
        return fStatusBarItems && fStatusBarItems->ClickItems(where->v, where->h, modifiers);
    } catch (const Exception& exception) {
        LogErrorAtLocation(CODE_LOCATION, exception.GetError());
        // A click that failed halfway counts as used, so it isn't offered to anything else.
        return true;
    }
}


// Answers for a single, non-empty selection only; a caret or a multiple selection gives false. The
// end is exclusive: with 10 to 15 selected, offset 14 is inside and 15 is not.
bool CTextView::ContextualClickInSelection(FloatPoint where) {
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    if (start == end || HasMultipleSelection())
        return false;
    const SInt16 index = FindPaneAt(where.ToCGPoint());
    PEView* pane = index == kNoViewIndex ? nullptr : fPEView[index];
    if (!pane)
        return false;
    SInt32 offset = -1;
    bool leadingEdge = true;
    PEOffsetFromPoint(pane, where.v, where.h, &offset, &leadingEdge);
    return offset >= start && offset < end;
}

// A contextual click keeps a selection it falls on; elsewhere (or left of
// the text) it puts the caret at the click, or selects the folded range
// whose placeholder it hit, for the menu to act on.
void CTextView::PlaceCaretForContextualClick(SInt16 paneIndex, HIPoint point) {
    PEView* pane = fPEView[paneIndex];
    // Noted before the next line moves the point to the text's edge. Otherwise a click in the
    // margin could seem to fall on a selected first character and keep the selection.
    const bool leftOfText = point.x < pane->frame.left;
    point.x = std::max<CGFloat>(point.x, pane->frame.left);
    SInt32 offset = -1;
    bool leadingEdge = true;
    PEOffsetFromPoint(pane, float(point.y), float(point.x), &offset, &leadingEdge);
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    if (!leftOfText && offset >= start && offset < end)
        return;
    SInt32 foldStart = 0, foldEnd = 0;
    if (PEGetCollapsedFoldAt(pane, offset, &foldStart, &foldEnd))
        SetSelection(foldStart, foldEnd, -1, false, leadingEdge);
    else
        SetSelection(offset, offset, -1, false, leadingEdge);
}

bool CTextView::CanStartDragAt(FloatPoint where) {
    // Margin 0 means the text itself, so a drag can't begin in the gutter or the line-selection
    // margin.
    UInt32 margin = 0;
    return FindPaneAndMarginAt(where.ToCGPoint(), 0, &margin) != kNoViewIndex && margin == 0;
}

bool CTextView::HandleTextClick(FloatPoint where, UInt32 modifiers, double when, bool lineMargin) {
    HIPoint point = where.ToCGPoint();
    const SInt16 index = FindPaneAt(point);
    if (index == kNoViewIndex || !fPEView[index])
        return false;
    // A further click cancels a pending URL check, which is how a second click in time keeps the
    // URL from opening.
    delete fURLCheckTimer;
    fURLCheckTimer = nullptr;
    const Rect area = GetTextAreaRect(index);
    // A click in the line margin lies left of the text area. It is moved to the edge so that it
    // passes the bounds test below and hits a line.
    if (lineMargin)
        point.x = std::max<CGFloat>(point.x, area.left);
    if (point.x < area.left || point.y < area.top || point.x >= area.right || point.y >= area.bottom)
        return false;
    if (index != fActivePEView)
        SetActivePane(index);
    // Returns before the drag and the tracking, and leaves the last click's time and place
    // untouched.
    if (IsInContextualClick()) {
        PlaceCaretForContextualClick(index, point);
        return true;
    }
    // Both distances must be under 5 and the time under the double-click interval. After a click
    // at 100, 50 one at 104, 46 can still be a repeat, but one at 105, 50 can't.
    const bool nearLastClick = std::fabs(where.h - fLastClickPoint.h) < 5 && std::fabs(where.v - fLastClickPoint.v) < 5 &&
                               when - fLastClickTime < PlatformDoubleClickInterval();
    // A repeated click skips the drag, so that a double click on selected text reaches the
    // engine's tracker.
    if (!nearLastClick && !lineMargin) {
        // A press on the selection drags it once the mouse moves far enough.
        OSStatus status = noErr;
        if (StartDrag(where, EventModifiers(modifiers), &status)) {
            // A refused or cancelled drag is an ordinary outcome and isn't reported.
            if (status != noErr && status != dragNotAcceptedErr && status != userCanceledErr)
                ReportDropStatus(status);
            return true;
        }
    }
    fLastClickTime = when;
    fLastClickPoint = where;
    // Drops the anchor and desired column kept for the arrow keys, which belonged to the selection
    // before the click.
    fArrowInfo = ArrowInfo();
    if (!fBriefInSequence)
        EndBriefSequence();
    // The initialiser of a static local runs once, so the tracker is installed at the first click
    // that gets this far and shared by the later ones.
    static const bool trackerInstalled = [] {
        PESetMouseTracker(TrackMouse, nullptr);
        return true;
    }();
    (void)trackerInstalled;
    // A QuickDraw Point holds the vertical coordinate first. The adjusted point is used here, not
    // the original one.
    const Point quick = {SInt16(std::lround(point.y)), SInt16(std::lround(point.x))};
    PERec* record = fTextStorage->GetRecord();
    SInt32 startBefore = 0, endBefore = 0;
    GetSelection(&startBefore, &endBefore);
    // Option may be combined with Shift, but Command or Control leads to ordinary tracking.
    if ((modifiers & (cmdKey | optionKey | controlKey)) == optionKey && !lineMargin)
        PETrackRectangularClick(this, quick, (modifiers & shiftKey) != 0, record);
    else
        PETrackClick(this, quick, (modifiers & shiftKey) != 0, lineMargin, record);
    // A command-click on a URL opens it, unless a second click comes within
    // the double-click interval.
    SInt32 startAfter = 0, endAfter = 0;
    GetSelection(&startAfter, &endAfter);
    const bool unchanged = startAfter == startBefore && endAfter == endBefore;
    // Command must be the only one of the four modifiers, and the click must have left the
    // selection unchanged or be a plain caret. A command-drag that selects text therefore starts
    // no timer.
    if ((modifiers & (cmdKey | shiftKey | optionKey | controlKey)) == cmdKey && record->views.click.clickLevel == 0 &&
        (unchanged || startAfter == endAfter))
        fURLCheckTimer = CTimer::NewTimer(this, kTextViewURLCheckMessage, nullptr, PlatformDoubleClickInterval(), false);
    AdjustScrollBars(false);
    return true;
}

// The caller owns the returned cursor, hence the retain on the shared ones. The draggable shape is
// tested before the panes because it can lie over text, where the I-beam would win.
NSCursor* CTextView::CopyCursorAt(FloatPoint where, UInt32 modifiers) {
    if (fDragStuff.dragging)
        return nullptr;  // the drag shows its own
    const HIPoint point = where.ToCGPoint();
    if (ObjectRef<HIShapeRef> draggable = CopyDragSourceShape(); draggable.IsValid() &&
                                                                 HIShapeContainsPoint(draggable.Get(), &point))
        return static_cast<NSCursor*>(NSCursor::arrowCursor()->retain());
    if (ComputeSplitBarRects()) {
        Rect bar = fSplitBarTrackRect;
        // Extends the half-open rectangle, so the resize cursor shows one row below the area
        // MouseDown takes as the split bar.
        bar.bottom += 1;
        if (PointInRect(where, bar))
            return static_cast<NSCursor*>(NSCursor::resizeUpDownCursor()->retain());
    }
    for (SInt16 index = 0; index < kMaxPanes; ++index) {
        if (!fPEView[index])
            continue;
        const Rect area = GetTextAreaRect(index);
        if (point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom)
            return static_cast<NSCursor*>(NSCursor::IBeamCursor()->retain());
    }
    return CView::CopyCursorAt(where, modifiers);
}

void CTextView::ActiveStateChanged(bool active) {
    if (fActivePEView == kNoViewIndex || !fPEView[fActivePEView])
        return;
    PEView* pane = fPEView[fActivePEView];
    if (fStatusBarItems)
        fStatusBarItems->ActiveStateChanged(active);
    if (active) {
        // The pane is made the engine's focus pane before it is activated.
        PESetFocusPane(pane, fTextStorage->GetRecord());
        PEActivate(pane);
    } else {
        PEDeactivate(pane);
    }
    for (ControlRef bar : {fHorizontalScrollBar, fPEViewInfo[0].scrollBar, fPEViewInfo[1].scrollBar})
        if (bar)
            HIViewSetActivated(bar, active);
    fArrowInfo = ArrowInfo();
    // The caret timer exists only while the view is active and visible. An existing one is kept,
    // so repeated activation doesn't start a second.
    if (active && IsVisible()) {
        if (!fCaretTimer)
            fCaretTimer = CTimer::NewTimer(this, kCaretTimerMessage, nullptr, InsertionPointBlinkPeriod(), true);
    } else {
        delete fCaretTimer;
        fCaretTimer = nullptr;
    }
    if (active)
        TellTextViewActivated(this);
    if (!fBriefInSequence)
        EndBriefSequence();
    if (GetViewManager())
        Invalidate();
}

void CTextView::TakeFocus() {
    CView::TakeFocus();
    if (CountPanes() == 2 && GetViewManager()) {
        // A move forwards enters the upper pane, backwards the lower one.
        switch (GetViewManager()->GetFocusDirection()) {
            // Without a direction the switch is left and the pane that was active before is
            // activated again below. An unknown direction changes no pane.
            case 0:
                break;
            case 1:
                SetActivePane(0);
                return;
            case 2:
                SetActivePane(1);
                return;
            default:
                return;
        }
    }
    if (fActivePEView != kNoViewIndex && fPEView[fActivePEView])
        SetActivePane(fActivePEView);
}

void CTextView::LoseFocus() {
    CView::LoseFocus();
    // fActivePEView keeps its value, which lets TakeFocus return to the same pane.
    if (fActivePEView != kNoViewIndex && fPEView[fActivePEView])
        PEDeactivate(fPEView[fActivePEView]);
}

// Either pointer may be null. The maximum is the largest value a 16-bit short can hold.
void CTextView::GetHeightLimits(short* outMin, short* outMax) {
    if (outMin)
        *outMin = 170;
    if (outMax)
        *outMax = 32767;
}
