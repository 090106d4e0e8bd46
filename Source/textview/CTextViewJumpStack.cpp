// CTextView: the jump stack. A selection change that moves farther than half
// the pane's visible lines remembers the place left on the back stack; Jump
// Back and Jump Forward walk the two stacks. "JumpStackChanged" (object: an
// NSValue holding the view) tells the navigation palette.

#include "textview/CTextView.h"

#include "foundation/BroadcastMessages.h"

#include "Foundation/NSNotification.h"
#include "Foundation/NSValue.h"
#include "foundation/CRangeList.h"
#include "foundation/StFlag.h"
#include "textengine/PEEditing.h"

#include <cstdlib>

namespace {

// Remembers places left behind as pairs of selected ranges and the text offset of the pane's top
// line, on a back and a forward stack. The engine's hook reports a selection before it changes,
// and RecordFarMove pushes it when the move is long enough. JumpAlongStack pops an entry from one
// stack and puts the current place on the other, with fJumping set so that the jump is not
// recorded as a new move.
void PostJumpStackChanged(CTextView* view) {
    NSNotificationCenter::defaultCenter()->postNotificationName(NSSTR("JumpStackChanged"),
                                                                NSValue::valueWithPointer(view));
}

// On false the two outputs must not be used; a null or empty list counts as having no bounds.
bool Bounds(const CRangeList* ranges, SInt32* first, SInt32* last) {
    return ranges && ranges->GetCount() > 0 && ranges->GetBounds(first, last);
}

}  // namespace

void CTextView::SelectionWillChangeHook(PEView* pane, const CRangeList* oldRanges, const Range* newRange) {
    if (CTextView* view = ViewOfPane(pane); view && oldRanges && newRange)
        view->SelectionWillChange(pane, oldRanges, *newRange);
}

// While fFlashingBalance is set the message is held back, so its receivers do not see those
// passing changes.
void CTextView::SelectionDidChangeHook(PEView* pane) {
    if (CTextView* view = ViewOfPane(pane); view && !view->fFlashingBalance)
        view->BroadcastMessageWithPointer(kMsgTextViewSelChange, view);
}

// Only the outer bounds are compared: a list of 5 to 9 and 20 to 30 matches a single range of 5 to
// 30.
bool CTextView::IsTopOfJumpStack(const CRangeList* ranges, const JumpStack& stack) {
    SInt32 first = 0, last = 0, topFirst = 0, topLast = 0;
    return !stack.empty() && Bounds(ranges, &first, &last) && Bounds(stack.back().ranges.get(), &topFirst, &topLast) &&
           first == topFirst && last == topLast;
}

void CTextView::SelectionWillChange(PEView* pane, const CRangeList* oldRanges, const Range& newRange) {
    RecordFarMove(pane, oldRanges, newRange);
    ScheduleSpellingFollowUp(oldRanges);
    ScheduleInstanceHighlight();
}

void CTextView::RecordFarMove(PEView* pane, const CRangeList* oldRanges, const Range& newRange) {
    if (fJumping)
        return;
    SInt32 s1 = 0, e1 = 0;
    if (!Bounds(oldRanges, &s1, &e1))
        return;
    const SInt32 s2 = newRange.start, e2 = newRange.end;
    // For 10 to 20 moving to 50 to 60 the gap is 20 to 50; in the other direction it is 50 to 20.
    // Ranges that touch or overlap compare their starts, and equal starts count as no move.
    SInt32 from = s1, to = s2;  // the gap between the nearer ends
    if (e1 < s2)
        from = e1, to = s2;
    else if (e2 < s1)
        from = s1, to = e2;
    if (from == to)
        return;
    const SInt16 paneIndex = pane == fPEView[1] ? 1 : 0;
    const SInt32 lines = std::abs(PEGetLineIndex(pane, from, false) - PEGetLineIndex(pane, to, false));
    // With 40 visible lines, a move of 20 lines is not remembered and one of 21 is.
    if (lines <= GetVisibleLineCount(paneIndex) / 2)
        return;
    CRangeList newRanges;
    newRanges.AddRange(s2, e2);
    // Skips a place that is already on top, and also a move to the place on top, which would
    // otherwise stack up entries when going to and fro.
    if (IsTopOfJumpStack(oldRanges, fJumpBackStack) || IsTopOfJumpStack(&newRanges, fJumpBackStack))
        return;
    OSErr err = noErr;
    auto copy = std::make_unique<CRangeList>(*oldRanges, &err);
    if (err != noErr)
        return;  // nothing remembered: the move itself goes on
    fJumpBackStack.push_back({std::move(copy), PEGetLineOffset(pane, pane->topLine)});
    // A new far move starts another path, so the places ahead on the old one are dropped.
    fJumpForwardStack.clear();
    PostJumpStackChanged(this);
}

void CTextView::JumpToRange(SInt32 start, SInt32 end) {
    // The flag makes RecordFarMove return at once, so a caller that wants a way back has to store
    // the place itself, as SetJumpMark does.
    StFlag jumping(fJumping);
    SetSelection(start, end, -1, true, false);
}

OSErr CTextView::JumpAlongStack(JumpStack& from, JumpStack& to) {
    if (from.empty())
        return paramErr;
    StFlag jumping(fJumping);
    // Taken out before the pop, which destroys the element on the stack.
    JumpBackState entry = std::move(from.back());
    from.pop_back();
    OSErr err = noErr;
    // The current place must be saved before the selection changes below. If it cannot be copied,
    // the jump still goes on, but without an entry for the way back.
    if (std::unique_ptr<CRangeList> current(CopySelectionRanges(&err)); current) {
        PEView* pane = ActivePane();
        to.push_back({std::move(current), PEGetLineOffset(pane, pane->topLine)});
    }
    // A single range is selected directly; several need the list call and a separate scroll. An
    // entry without any range ends the jump with userCanceledErr.
    if (entry.ranges->GetCount() <= 1) {
        SInt32 start = 0, end = 0;
        if (!entry.ranges->GetRange(0, &start, &end))
            return userCanceledErr;
        SetSelection(start, end, -1, true, false);
    } else {
        SetSelectionRanges(entry.ranges.get());
        ScrollSelectionIntoView(false, false);
    }
    PostJumpStackChanged(this);
    return noErr;
}

OSErr CTextView::SetJumpMark() {
    OSErr err = noErr;
    std::unique_ptr<CRangeList> ranges(CopySelectionRanges(&err));
    if (!ranges)
        return err != noErr ? err : OSErr(memFullErr);
    // Marking the same place twice in a row adds no second entry. Unlike a far move, a mark leaves
    // the forward stack as it is.
    if (IsTopOfJumpStack(ranges.get(), fJumpBackStack))
        return noErr;
    SInt32 top = 0;
    GetSelection(nullptr, nullptr, &top);
    fJumpBackStack.push_back(JumpBackState{std::move(ranges), top});
    PostJumpStackChanged(this);
    return noErr;
}
