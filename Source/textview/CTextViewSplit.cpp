// CTextView: the second pane that comes and goes with the split, the split
// position with its normalisation, and the bands the panes take.

#include "textview/CTextView.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "HIToolbox/HIView.h"
#include "documents/CTextDocument.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/TextHookBroadcaster.h"
#include "scripting/AEUtilities.h"
#include "textview/TextEditAnnouncement.h"

#include <algorithm>
#include <cmath>

namespace {

// Measured against SplitHeight: a pane under 30 is given up and the split with it, and one from 30
// up to 60 is enlarged to 60.
constexpr float kSmallestPane = 30;
constexpr float kPaneGrownTo = 60;
constexpr SInt32 kWideLineBarLines = 100000;

}  // namespace

// The percentage is the upper pane's share, and 0 means no split. At a height of 400, 5% (20)
// becomes 0, 10% (40) becomes 15%, 90% (lower pane 40) becomes 85% and 95% (lower pane 20) becomes
// 0.
double CTextView::NormalizeSplitPosition(double percent) {
    const float h = SplitHeight();
    if (h <= 0 || percent <= 0)
        return 0;
    double upper = h * percent / 100.0;
    if (upper < kSmallestPane)
        return 0;
    if (upper < kPaneGrownTo)
        percent = kPaneGrownTo * 100.0 / h;
    // Measured again because the upper pane may just have grown at the lower one's cost. At a
    // height of 80, 40% is 32 and grows to 60, which leaves 20 below, so there is no split.
    upper = h * percent / 100.0;
    const double lower = h - upper;
    if (lower < kSmallestPane)
        return 0;
    if (lower < kPaneGrownTo)
        percent = 100.0 - kPaneGrownTo * 100.0 / h;
    return std::clamp(percent, 0.0, 100.0);
}

// Returns true only when the position really changed. A value outside 0 to 100, a view that can't
// be split and an unchanged position all give false.
bool CTextView::SetSplitPosition(double percent, bool record, bool keepView) {
    if (!fSplittable || percent < 0 || percent > 100)
        return false;
    percent = NormalizeSplitPosition(percent);
    // Compared after normalising, so different requests that end at the same position cause no
    // layout and don't mark the document dirty.
    if (percent == fSplitPosition)
        return false;
    fPreviousSplitPosition = fSplitPosition;
    fSplitPosition = percent;
    if (percent < 0.5) {
        // The lower pane is about to go. If it was the active one, its scroll position passes to
        // the upper pane first, so the view stays at the place in use.
        if (fActivePEView == 1)
            fPEViewInfo[0].topLine = fPEViewInfo[1].topLine;
        DisposeSecondPane();
    } else if (!fPEView[1]) {
        // DisposeSecondPane only hides the scroll bar, so a later split finds it here and makes no
        // second one.
        if (!fPEViewInfo[1].scrollBar)
            fPEViewInfo[1].scrollBar = NewScrollBar();
        if (CreateSecondPane())
            keepView = true;
    }
    Layout();
    if (keepView && fPEView[1]) {
        const float offset = (GetFrame().bottom - GetFrame().top) * float(percent) / 100.0f;
        const SInt16 height = std::max<SInt16>(GetLineHeight(), 1);
        ScrollToLine(fPEViewInfo[0].topLine + SInt32(offset / height) - 2, 1);
    }
    SyncPanesToStoredTopLines();
    if (GetViewManager())
        Invalidate();
    // The split is kept with the document's state.
    MarkDirty();
    if (record)
        RecordSplitPosition();
    return true;
}

// kAEDontExecute sends the event for recording only; the split is already set and isn't set again.
// The fraction is cut off, so 33.7 is recorded as 33.
void CTextView::RecordSplitPosition() {
    const SInt16 position = SInt16(fSplitPosition);
    AESendToSelf('core', 'setd', kAEDontExecute, nullptr,
                 "'----':obj {form:prop, want:type(prop), seld:type(SplP), from:obj {form:indx, want:type(cwin), "
                 "seld:1, from:'null'()}}, data:'short'(@)",
                 Size(sizeof position), &position);
}

// The pane shares the text record with the first pane. On failure null is returned and no field
// has changed.
PEView* CTextView::CreateSecondPane() {
    PERec* record = fTextStorage->GetRecord();
    const Rect area = GetTextAreaRect(1);
    PEView* pane = PENewView(this, &area, record, this, fPEView[0]);
    if (!pane)
        return nullptr;
    fPEView[1] = pane;
    fPEViewInfo[1].topLine = 0;
    fPEViewInfo[1].extraLines = 0;
    return pane;
}

// Activity and focus must move to the first pane before PEDisposeView, or the record would still
// point to a disposed pane. Without a second pane this does nothing.
void CTextView::DisposeSecondPane() {
    if (!fPEView[1])
        return;
    if (fActivePEView == 1) {
        fActivePEView = 0;
        PESetActivePane(fPEView[0], fTextStorage->GetRecord());
        if (IsFocus())
            PESetFocusPane(fPEView[0], fTextStorage->GetRecord());
    }
    // The record can name the lower pane as its focus even when it wasn't the active one, so this
    // is checked separately.
    PERec* record = fTextStorage->GetRecord();
    if (record->views.focusPane == fPEView[1])
        PESetFocusPane(fPEView[0], record);
    PEDisposeView(fPEView[1], record);
    fPEView[1] = nullptr;
    if (fPEViewInfo[1].scrollBar)
        HIViewSetVisible(fPEViewInfo[1].scrollBar, false);
}

// Narrows a band the caller has already filled in and never widens it. Each pane reaches 1 into
// the split bar: with a bar from 200 to 208, the upper pane ends at 201 at most and the lower
// starts at 207 at least.
void CTextView::GetPaneBand(SInt16 paneIndex, float* top, float* bottom) {
    if (!fPEView[1])
        return;
    const Rect split = GetSplitBarRect();
    if (paneIndex == 0)
        *bottom = std::min(*bottom, split.top + 1);
    else
        *top = std::max(*top, split.bottom - 1);
}

// The line-number bars follow a change of the line count; crossing 100000
// lines widens or narrows them, which lays the view out again.
void CTextView::FollowLineCount(SInt32 before, SInt32 after) {
    if (!fShowLineNumbers || before == after)
        return;
    // Only a change of side counts: 99999 to 100000 lays out again, 100000 to 100001 just redraws
    // the bars.
    if ((before < kWideLineBarLines) != (after < kWideLineBarLines)) {
        Layout();
        if (GetViewManager())
            Invalidate();
        BroadcastSimpleMessage(kMsgTextStatusBarTextViewLineBarChanged);
    } else {
        InvalidateLineNumberBars();
    }
    InvalidateGutters();
}

// Called while the storage reports the edit, before the panes are laid out
// again: the storage's line count is new, the panes' display lines are not
// (AdjustScrollBars follows those after the edit).
void CTextView::FollowTextChange(const TextStorageChange& change) {
    CheckSpellingAfterTyping(change);
    if (change.hardLineDelta != 0) {
        const SInt32 lines = fTextStorage->GetLineBreakCount();
        // The storage already has the new count, so the old one is found by subtracting the
        // change: 50 now with a delta of 3 was 47.
        FollowLineCount(lines - change.hardLineDelta, lines);
        const SInt32 changedLine = PEGetHardLineOfOffset(fTextStorage->GetRecord(), change.offset);
        ForEachPane([&](SInt16 index, PEView*, bool*) {
            if (index != fActivePEView && fPEViewInfo[index].topLine > changedLine)
                ScrollToLine(std::max<SInt32>(fPEViewInfo[index].topLine + change.hardLineDelta, 0), index);
        });
    }
    AnnounceTextEdit(change);
}

// Without listeners nothing is gathered, which keeps ordinary typing cheap.
void CTextView::AnnounceTextEdit(const TextStorageChange& change) {
    if (!TextHookHasListeners())
        return;
    CTextDocument* document = fTextStorage->GetDocument();
    NSURL* file = document ? document->GetFileURL() : nullptr;
    // The announcement is a local, so its address is good only until this method returns. The file
    // is null when there is no document.
    TextEditAnnouncement announcement{change.stamp,
                                      file,
                                      change.offset,
                                      change.removedCount,
                                      change.insertedCount,
                                      change.hardLineDelta,
                                      PEGetHardLineOfOffset(fTextStorage->GetRecord(), change.offset),
                                      fTextStorage.Get()};
    BroadcastTextHookChange(&announcement);
}

// Maps a pane back to its view and index, then lets ScrollPane adjust the rectangle. A pane that
// isn't found gets its rectangle back unchanged, and a null rectangle gives CGRectNull.
CGRect CTextView::ScrollPaneHook(const CGRect* rect, CGFloat dx, CGFloat dy, PEView* pane) {
    CTextView* view = ViewOfPane(pane);
    if (!view || !rect)
        return rect ? *rect : CGRectNull;
    for (SInt16 index = 0; index < kMaxPanes; ++index)
        if (view->fPEView[index] == pane)
            return view->ScrollPane(Rect(*rect), dx, dy, index).ToCGRect();
    return *rect;
}

// Returns the area to scroll, extended left over the line-number bar, or over the gutter when
// there is no bar, so that these move with the text. A purely horizontal scroll leaves them out.
Rect CTextView::ScrollPane(const Rect& rect, CGFloat, CGFloat dy, SInt16 paneIndex) {
    Rect scrolled = rect;
    if (!IsVisible() || dy == 0)
        return scrolled;
    // The compute call has to come first: the rectangle read after it is a field shared by the
    // panes.
    if (ComputeLineNumberBarRect(paneIndex))
        scrolled.left = std::min(scrolled.left, fLineNumberBarRect.left);
    else if (ComputeGutterRect(paneIndex))
        scrolled.left = std::min(scrolled.left, fGutterRect.left);
    // Only the first pane drives the sync partner; scrolling the lower one leaves the partner
    // alone.
    if (paneIndex == 0)
        ScrollSyncPartner();
    return scrolled;
}

SInt32 CTextView::sExtraSpaceMode = 0;

// The setting may be a four-character string or a number. An unknown four-character code gives 1,
// a string of another length leaves 0, and a number is taken as it is. ExtraLinesPastEnd adds
// lines only for 2 and 3.
void CTextView::ReadExtraSpaceMode() {
    sExtraSpaceMode = 0;
    CFTypeRef value = CFPreferencesCopyAppValue(CFSTR("ExtraSpaceInTextViews"), kCFPreferencesCurrentApplication);
    if (!value)
        return;
    if (CFGetTypeID(value) == CFStringGetTypeID() && CFStringGetLength(static_cast<CFStringRef>(value)) == 4) {
        const std::string code = CFStringGetUTF8(static_cast<CFStringRef>(value));
        sExtraSpaceMode = code == "EShp" ? 2 : code == "ESfp" ? 3 : 1;
    } else if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &sExtraSpaceMode);
    }
    CFRelease(value);
}

// With 40 visible lines, mode 2 gives 21 extra lines. Mode 3 gives 39, or 38 when the text ends
// with a break, since the empty line after the break takes a place too. A pane too small for that
// gets 0.
SInt32 CTextView::ExtraLinesPastEnd(SInt16 paneIndex) {
    const SInt32 v = GetVisibleLineCount(paneIndex);
    if (sExtraSpaceMode == 2)
        return v / 2 + 1;
    if (sExtraSpaceMode == 3) {
        const SInt32 length = TextLength();
        // The length is tested first, so an empty text is never read at offset -1.
        const bool endsWithBreak = length > 0 && (CharAt(length - 1) == '\r' || CharAt(length - 1) == '\n');
        const SInt32 adjustment = endsWithBreak ? 2 : 1;
        return v > adjustment ? v - adjustment : 0;
    }
    return 0;
}
