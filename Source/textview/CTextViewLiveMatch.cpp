// CTextView: live match highlighting. When the selection settles on a word
// or a short phrase, its other occurrences are searched for off the main
// thread and highlighted when the search ends; the string is kept for the
// Next and Previous Occurrence commands. A result arrives with the token of
// its search and is dropped unless that is still the view's token: a newer
// selection or an edit of the text replaces the token. The searches copy the
// text out a piece at a time under the record's lock, so typing waits at
// most for one piece's copy.

#include "textview/CTextView.h"
#include "windows/XQAquaStatusWindowController.h"

#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "textengine/CustomHiliteRange.h"
#include "textview/CLiveMatchSearcher.h"
#include "textview/TextViewFindSettings.h"

#include <cwctype>

namespace {

constexpr SInt16 kLeastLiveMatchLength = 2;
constexpr CFIndex kMenuStringLength = 40;
constexpr UInt32 kInstanceHighlightMessage = 'IHlt';
constexpr bool kLiveMatchIsCaseSensitive = false;  // the searcher ignores case

bool IsWordChar(UniChar c) { return c == '_' || std::iswalnum(wint_t(c)); }
bool IsBlank(UniChar c) { return std::iswspace(wint_t(c)) != 0; }
bool IsBlankOrPunctuation(UniChar c) { return IsBlank(c) || std::iswpunct(wint_t(c)) != 0; }

}  // namespace

// The owner handle the searches' completions hold: cleared when the view goes.
struct CTextView::LiveMatchOwner {
    CTextView* view;
};

void CTextView::StartInstanceHighlight(const CRangeList* selection) {
    ClearLiveMatchRanges();
    if (!selection || selection->GetCount() != 1)
        return;
    SInt32 i = 0, b = 0;
    selection->GetRange(0, &i, &b);
    const SInt32 length = TextLength();
    if (i == b) {
        if (i > 0 && i < length && IsWordChar(CharAt(i - 1)) && IsWordChar(CharAt(i))) {
            while (i > 0 && IsWordChar(CharAt(i - 1)))
                --i;
            while (b < length && IsWordChar(CharAt(b)))
                ++b;
        } else if (i < length - 1 && IsWordChar(CharAt(i)) && (i == 0 || !IsWordChar(CharAt(i - 1)))) {
            while (b < length && IsWordChar(CharAt(b)))
                ++b;
        }
    }
    CPrefManager* prefs = CPrefManager::Shared();
    const SInt16 minimum = std::max<SInt16>(
        prefs ? prefs->GetShort(CFSTR("LiveMatchHighlightMinimumSearchLength")) : 0, kLeastLiveMatchLength);
    if (b - i < minimum || i == b) {
        fLiveMatchString.Reset();
        return;
    }
    bool meaningful = false;
    for (SInt32 k = i; k < b; ++k) {
        const UniChar c = CharAt(k);
        if (c == '\n') {
            if (k != b - 1)
                return;
            break;
        }
        meaningful = meaningful || !IsBlankOrPunctuation(c);
    }
    if (!meaningful) {
        fLiveMatchString.Reset();
        return;
    }
    while (i < b && IsBlank(CharAt(i)))
        ++i;
    while (b > i && IsBlank(CharAt(b - 1)))
        --b;
    OSStatus err = noErr;
    auto text = Adopt(fTextStorage->CopyTextRange(i, b - i, &err));
    if (!text) {
        fLiveMatchString.Reset();
        return;
    }
    const bool wholeWords = (i == 0 || !IsWordChar(CharAt(i - 1)) || !IsWordChar(CharAt(i))) &&
                            (b == length || !IsWordChar(CharAt(b)) || !IsWordChar(CharAt(b - 1)));
    fLiveMatchWholeWords = wholeWords;
    const UInt64 token = ++fLiveMatchToken;
    if (!fLiveMatchSearcher)
        fLiveMatchSearcher = std::make_unique<CLiveMatchSearcher>();
    if (!fLiveMatchOwner)
        fLiveMatchOwner = std::make_shared<LiveMatchOwner>(LiveMatchOwner{this});
    std::weak_ptr<LiveMatchOwner> owner = fLiveMatchOwner;
    fLiveMatchSearcher->Start(fTextStorage->GetRecord(), text.Get(), wholeWords, token,
                              [owner](std::unique_ptr<CRangeList> ranges, UInt64 found) {
                                  if (auto alive = owner.lock(); alive && alive->view)
                                      alive->view->LiveMatchFound(std::move(ranges), found);
                              });
    CFIndex shown = CFStringGetLength(text.Get());
    if (shown > kMenuStringLength) {
        auto cut = Adopt(CFStringCreateWithSubstring(nullptr, text.Get(), CFRangeMake(0, kMenuStringLength)));
        fLiveMatchString = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@\u2026"), cut.Get()));
    } else {
        fLiveMatchString = text;
    }
}

void CTextView::LiveMatchFound(std::unique_ptr<CRangeList> ranges, UInt64 token) {
    if (token != fLiveMatchToken || !ranges)
        return;
    if (ranges->GetCount() < 2) {
        fLiveMatchString.Reset();
        ClearLiveMatchRanges();
        return;
    }
    SetLiveMatchRanges(ranges.get());
}

void CTextView::SetLiveMatchRanges(const CRangeList* ranges) {
    ForEachPane([&](SInt16, PEView* pane, bool*) {
        pane->group->liveMatches.SetRanges(*ranges);
    });
    if (GetViewManager())
        Invalidate();
}

void CTextView::ClearLiveMatchRanges() {
    bool had = false;
    ForEachPane([&](SInt16, PEView* pane, bool*) {
        had = had || pane->group->liveMatches.GetCount() > 0;
        pane->group->liveMatches.Clear();
    });
    if (had && GetViewManager())
        Invalidate();
}

const CRangeList* CTextView::GetLiveMatchRanges() { return &ActiveGroup()->liveMatches; }

void CTextView::SelectNextOccurrence(bool forward) {
    const CRangeList& ranges = ActiveGroup()->liveMatches;
    const SInt32 count = ranges.GetCount();
    if (count == 0) {
        PlayAlertSound();
        return;
    }
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    // The match holding the selection end steps to its neighbour; without
    // one, the first match after (the last before) the selection end.
    SInt32 chosen = forward ? count : -1;
    for (SInt32 k = 0; k < count; ++k) {
        const SInt32 index = forward ? k : count - 1 - k;
        SInt32 s = 0, e = 0;
        ranges.GetRange(index, &s, &e);
        if (s <= end && end <= e) {
            chosen = forward ? index + 1 : index - 1;
            break;
        }
        if (forward ? s > end : e < end) {
            chosen = index;
            break;
        }
    }
    if (chosen < 0 || chosen >= count) {
        chosen = forward ? 0 : count - 1;
        ShowStatusBezelForImage(CFSTR("WrapAround"), CView::GetWindow());
    }
    SInt32 s = 0, e = 0;
    ranges.GetRange(chosen, &s, &e);
    SetSelection(s, e, -1, true, false);
    // Find Again goes on from here with the same string and options.
    if (const TextViewFindSettings& find = GetTextViewFindSettings(); find.useLiteralSearch && fLiveMatchString)
        find.useLiteralSearch(fLiveMatchString.Get(), fLiveMatchWholeWords, kLiveMatchIsCaseSensitive);
}

void CTextView::LiveMatchTextChanged() {
    if (fLiveMatchSearcher) {
        ++fLiveMatchToken;
        fLiveMatchSearcher->CancelAll();
    }
}

void CTextView::ScheduleInstanceHighlight() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!fInstanceHighlightAllowed || !prefs || !prefs->GetBoolean(CFSTR("HighlightInstancesOfSelectedText")))
        return;
    delete fInstanceHighlightTimer;
    const double delay = std::max(0.0, double(prefs->GetFloat(CFSTR("DelayBeforeHighlightingInstancesOfSelectedText"))));
    fInstanceHighlightTimer = CTimer::NewTimer(this, kInstanceHighlightMessage, nullptr, delay, false);
}

void CTextView::HighlightInstancesOfSelection() {
    OSErr err = noErr;
    std::unique_ptr<CRangeList> ranges(CopySelectionRanges(&err));
    if (ranges)
        StartInstanceHighlight(ranges.get());
}

void CTextView::EndLiveMatch() {
    delete fInstanceHighlightTimer;
    fInstanceHighlightTimer = nullptr;
    if (fLiveMatchOwner)
        fLiveMatchOwner->view = nullptr;
    if (fLiveMatchSearcher)
        fLiveMatchSearcher->WaitForSearches();
    fLiveMatchSearcher.reset();
}
