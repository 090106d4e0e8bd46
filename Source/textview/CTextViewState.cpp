// CTextView: the small state operations: the modifiable flag, live resizing
// with deferred soft wrap, removal from the window, visibility, synchronised
// scrolling and spelling as the user types.

#include "textview/CTextView.h"

#include "AppKit/NSSpellChecker.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/CPrefManager.h"
#include "textengine/CSpellChecker.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <cwctype>
#include <utility>

namespace {

bool sSynchronizedScrolling = false;
constexpr UInt32 kSpellingFollowUpMessage = 'Spel';

bool IsWordUnit(UniChar c) { return c == '_' || std::iswalnum(wint_t(c)); }

}  // namespace

void CTextView::SetModifiable(bool modifiable) {
    if (modifiable == fModifiable)
        return;
    fModifiable = modifiable;
    // A locked text keeps no undo steps; unlocking it later does not bring them back.
    if (!modifiable)
        fTextStorage->ClearUndo();
}

// Whether rewrapping during a live resize is put off to its end. That needs soft wrap at the
// window's edge and a text longer than the cutover preference: with 100000, a text of 100001 waits
// and one of 100000 does not. A cutover of 0 or a missing preference manager turns the delay off.
bool CTextView::DefersLiveSoftWrap() {
    CPrefManager* prefs = CPrefManager::Shared();
    const UInt32 cutover = prefs ? prefs->GetUInt32(CFSTR("LiveSoftWrapRecalCutover")) : 0;
    const WrapInfo& wrap = fWrapInfo[0];
    return wrap.softWrap && wrap.style == kWrapAtWindow && cutover != 0 && cutover < UInt32(TextLength());
}

void CTextView::LiveResizeStarted() {
    CView::LiveResizeStarted();
    if (DefersLiveSoftWrap())
        fDeferLayoutAfterLiveResize = true;
}

void CTextView::LiveResizeCompleted() {
    CView::LiveResizeCompleted();
    if (!fDeferLayoutAfterLiveResize)
        return;
    fDeferLayoutAfterLiveResize = false;
    Layout();  // rewraps once
}

void CTextView::RemovingFromViewManager() {
    CView::RemovingFromViewManager();
    // Commits text still being composed by an input method before listeners hear that the view is
    // going.
    fTextStorage->ConfirmInlineInput();
    BroadcastMessage(CFSTR("TextViewGoingAway"), nullptr, this, kBroadcastParamPointer, nullptr);
}

bool CTextView::GetSynchronizedScrolling() { return sSynchronizedScrolling; }

bool CTextView::SynchronizesScrolling() { return sSynchronizedScrolling; }

// Gives back the former state, so a caller can restore it.
bool CTextView::SetSynchronizedScrolling(bool on) { return std::exchange(sSynchronizedScrolling, on); }

void CTextView::ToggleSynchronizedScrolling() { sSynchronizedScrolling = !sSynchronizedScrolling; }

// Stores how many lines the partner's first pane is ahead of this one: 120 against 100 gives 20,
// which ScrollSyncPartner adds back later. The result tells whether synchronising is on, not
// whether an offset was taken; without a partner the offset is 0.
bool CTextView::RecordSyncScrollOffset(CTextView* partner) {
    fSyncScrollOffset = 0;
    const bool syncing = SynchronizesScrolling();
    if (partner && syncing && partner->fPEView[0] && fPEView[0])
        fSyncScrollOffset = partner->fPEView[0]->topLine - fPEView[0]->topLine;
    return syncing;
}

// Looks through the windows behind this one, nearest first, and takes the first whose focused view
// is a text view. Windows without a CWindow or a view manager are passed over; null means there is
// none.
CTextView* CTextView::GetSyncScrollPartner() {
    for (WindowRef behind = GetNextWindow(GetWindowRef()); behind; behind = GetNextWindow(behind)) {
        CWindow* window = GetCWindowFromWindowRef(behind);
        CViewManager* views = window ? window->GetViewManager() : nullptr;
        if (auto* view = views ? dynamic_cast<CTextView*>(views->GetCurrentFocus()) : nullptr)
            return view;
    }
    return nullptr;
}

bool CTextView::CanModifyWithSingleSelection() { return CanModifyText() && !HasMultipleSelection(); }

// The caller must release the title. Null stands for no window or a failed call.
CFStringRef CTextView::CopyWindowTitle() {
    CFStringRef title = nullptr;
    WindowRef window = GetWindowRef();
    if (!window || CopyWindowTitleAsCFString(window, &title) != noErr)
        return nullptr;
    return title;
}

void CTextView::VisibilityChanged() {
    CView::VisibilityChanged();
    UpdateScrollBarVisibility();
}

void CTextView::AncestorVisibilityChanged() {
    CView::AncestorVisibilityChanged();
    UpdateScrollBarVisibility();
}

void CTextView::UpdateScrollBarVisibility() {
    const bool visible = IsVisible();
    if (visible)
        AdjustScrollBars(false);
    else if (fHorizontalScrollBar)
        HIViewSetVisible(fHorizontalScrollBar, false);
    for (SInt16 index = 0; index < kMaxPanes; ++index)
        if (ControlRef bar = fPEViewInfo[index].scrollBar; bar && (index == 0 || CountPanes() > 1))
            HIViewSetVisible(bar, visible && fPEView[index] != nullptr);
}

// ---------------------------------------------------------------------------
// Synchronised scrolling

void CTextView::ScrollSyncPartner() {
    // Only the front window drives its partner. The partner's window lies behind, so if its
    // scrolling comes back to this method, it stops here and the two do not chase each other.
    if (!SynchronizesScrolling() || !fPEView[0] || GetWindowRef() != FrontNonFloatingWindow())
        return;
    CTextView* partner = GetSyncScrollPartner();
    if (!partner || partner == this || !partner->fPEView[0])
        return;
    const SInt32 line = std::max<SInt32>(fPEViewInfo[0].topLine + fSyncScrollOffset, 0);
    if (partner->fPEViewInfo[0].topLine != line)
        partner->ScrollToLine(line, 0);
}

// ---------------------------------------------------------------------------
// Spelling as the user types

NSInteger CTextView::GetSpellDocumentTag() {
    // Asked for once, at first need, and then kept, as the spell checker ties per-document state
    // such as ignored words to the tag.
    if (!fSpellDocumentTag)
        fSpellDocumentTag = NSSpellChecker::sharedSpellChecker()->uniqueSpellDocumentTag();
    return fSpellDocumentTag;
}

void CTextView::SetCheckSpellingAsYouType(bool on) {
    if (!on && ActivePane())
        ActiveGroup()->misspellings.Clear();
    fCheckSpellingAsYouType = on;
}

void CTextView::CheckSpellingOfWordAt(SInt32 offset) {
    SInt32 start = 0, end = 0;
    if (!ActivePane() || !fTextStorage->FindWordRange(offset, &start, &end) || start >= end ||
        !fTextStorage->MaySpellCheckRange(start, end))
        return;
    OSStatus err = noErr;
    ObjectRef<CFStringRef> word = Adopt(fTextStorage->CopyTextRange(start, end - start, &err));
    if (!word)
        return;
    const NSRange found = NSSpellChecker::sharedSpellChecker()->checkSpellingOfString(
        static_cast<const NSString*>(word.Get()), 0, nullptr, false, GetSpellDocumentTag(), nullptr);
    CustomHiliteRange& marks = ActiveGroup()->misspellings;
    // The found range counts from the start of the word, so start is added: a word at 40 with
    // location 0 and length 5 is marked from 40 to 45. A correct word loses the marks it had.
    if (found.location == NSNotFound || found.length == 0)
        marks.RemoveMisspellingRangesIn(start, end);
    else
        marks.AddMisspellingRange(start + SInt32(found.location), start + SInt32(found.location + found.length));
}

void CTextView::CheckSpellingOfRange(SInt32 start, SInt32 end) {
    if (!ActivePane())
        return;
    if (!fSpellChecker) {
        OSStatus status = noErr;
        auto checker = std::make_unique<CSpellChecker>(&status, ActivePane(), GetSpellDocumentTag());
        if (status != noErr)
            return;
        CTextStorage* storage = fTextStorage.Get();
        checker->mayCheckRange = [storage](SInt32 s, SInt32 e) { return storage->MaySpellCheckRange(s, e); };
        fSpellChecker = std::move(checker);
    }
    const SInt32 stop = end < 0 ? TextLength() : std::min(end, TextLength());
    CRangeList found;
    fSpellChecker->Restart();
    for (SInt32 from = std::max<SInt32>(start, 0); from < stop;) {
        bool reachedEnd = false;
        if (!fSpellChecker->FindNextMisspelledWord(from, &reachedEnd) || reachedEnd)
            break;
        SInt32 s = 0, e = 0;
        fSpellChecker->GetLastRange(&s, &e);
        // Without the test of e, a range that does not move forward would loop for ever. A range
        // across the end is cut below: with stop at 100, 95 to 104 is kept as 95 to 100.
        if (s >= stop || e <= from)
            break;
        found.AddRange(s, std::min(e, stop));
        from = e;
    }
    fSpellChecker->Restart();
    ActiveGroup()->misspellings.SetRanges(found);
}

// Remembers where a lone insertion point stood, to check that word once it has been left. Ranges
// and multiple selections are passed over, and a follow-up already waiting keeps its own offset.
void CTextView::ScheduleSpellingFollowUp(const CRangeList* oldRanges) {
    SInt32 start = 0, end = 0;
    if (!fCheckSpellingAsYouType || fSpellingTimer || !oldRanges || oldRanges->GetCount() != 1 ||
        !oldRanges->GetRange(0, &start, &end) || start != end)
        return;
    fSpellingOffset = start;
    fSpellingTimer = CTimer::NewTimer(this, kSpellingFollowUpMessage, nullptr, 0, false);
}

// True means the timer was this one, even if no word was checked, so TimerFired looks no further.
bool CTextView::SpellingFollowUpFired(CTimer* timer) {
    if (timer != fSpellingTimer)
        return false;
    fSpellingTimer = nullptr;
    delete timer;
    // The word the insertion point was in, or the one it stood at the end of.
    SInt32 wordStart = 0, wordEnd = 0;
    SInt32 at = fSpellingOffset;
    // In "cat " the offset 3 is just past the word; if no word is found there, 2 is tried, which
    // lies in it.
    if (at > 0 && !fTextStorage->FindWordRange(at, &wordStart, &wordEnd))
        --at;
    if (!fCheckSpellingAsYouType || at < 0 || !fTextStorage->FindWordRange(at, &wordStart, &wordEnd))
        return true;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    if (start < wordStart || start > wordEnd)  // left it, not still typing in it
        CheckSpellingOfWordAt(at);
    return true;
}

void CTextView::CheckSpellingAfterTyping(const TextStorageChange& change) {
    if (!fCheckSpellingAsYouType || change.insertedCount != 1 || change.offset <= 0)
        return;
    const TextUndoStep* step = fTextStorage->GetNewestUndoStep();
    if (!step || !step->kind || CFStringCompare(step->kind.Get(), CFSTR("Typing"), 0) != kCFCompareEqualTo)
        return;
    // The typed character ends a word when it is not part of one itself. A space typed at offset 3
    // after "teh" checks the word at offset 2.
    if (!IsWordUnit(CharAt(change.offset)))
        CheckSpellingOfWordAt(change.offset - 1);
}
