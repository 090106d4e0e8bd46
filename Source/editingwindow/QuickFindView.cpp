// QuickFindView: building and laying out the bar, the background search and
// its completion, stepping through the matches, commands and broadcasts.

#include "editingwindow/QuickFindView.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFUUID.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSOperation.h"
#include "Foundation/NSThread.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/HIViewExtras.h"
#include "editingwindow/FindAllInTextStorage.h"
#include "editingwindow/MQuickFindViewHost.h"
#include "editingwindow/XTRoundRectButton.h"
#include "find/CFindManager.h"
#include "find/SearchParameters.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "scripting/CAERecord.h"
#include "textengine/PEView.h"
#include "textview/CTextView.h"
#include "windows/CButton.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"
#include "windows/XQAquaStatusWindowController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr UInt32 kRefreshMessage = 'qfRf';
const CFStringRef kStringTable = CFSTR("SearchWindow");

// The key doubles as the default value, so a string missing from the table shows up as its own
// key. The caller owns the result, which is why callers wrap it in Adopt.
CFStringRef CopyLocalized(CFStringRef key) {
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, kStringTable);
}

// The text of a caption format with its one integer in place of "%d".
CFStringRef CopyCountText(CFStringRef format, SInt32 count) {
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, format);
    if (!text)
        return nullptr;
    ObjectRef<CFStringRef> number = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d"), int(count)));
    // Plain find and replace keeps the translated text out of a format function, so a stray
    // percent sign in it stays literal. A format without "%d" comes back unchanged, and every
    // occurrence is replaced if there are several. The caller owns the returned copy.
    CFStringFindAndReplace(text, CFSTR("%d"), number.Get(), CFRangeMake(0, CFStringGetLength(text)), 0);
    return text;
}

// A missing view, a view with no panes, a null active pane and an exception while asking for the
// pane all end as null. The two highlight getters below pass that null on, so their callers must
// test for it.
PEViewGroup* ActiveGroup(CTextView* view) {
    if (!view || view->CountPanes() == 0)
        return nullptr;
    try {
        PEView* pane = view->GetActivePEView();
        return pane ? pane->group : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// The match highlight and the current-match highlight of the view's active pane.
CustomHiliteRange* MatchHighlight(CTextView* view) {
    PEViewGroup* group = ActiveGroup(view);
    return group ? &group->liveMatches : nullptr;
}

CustomHiliteRange* CurrentMatchHighlight(CTextView* view) {
    PEViewGroup* group = ActiveGroup(view);
    return group ? &group->quickFindMatches : nullptr;
}

// Only a list without a color gets one, so a color that is already set survives later searches.
void GiveColorOnce(CustomHiliteRange* list, CGFloat red, CGFloat green, CGFloat blue) {
    if (list && !list->GetColor())
        list->SetColor(NSColor::colorWithCalibratedRed(red, green, blue, 1));
}

// Layout sends each frame through this check. An infinite top or left turns the whole frame into
// an empty one at the origin.
Rect EmptyUnlessFinite(const Rect& rect) {
    return std::isinf(rect.top) || std::isinf(rect.left) ? Rect(0, 0, 0, 0) : rect;
}

}  // namespace

// One background search: what it searches (taken on the main thread) and
// what it found. Deleted on the main thread, which holds the storage.
struct QuickFindView::SearchJob {
    // Compared with the bar's fSearchToken on completion. A job whose token no longer matches was
    // cancelled or replaced, and its results are dropped.
    ObjectRef<NSUUID*> token;
    ObjectRef<CFStringRef> pattern;
    // Kept only to check on completion that the bar still targets the same view. The background
    // block never follows this pointer.
    CTextView* view = nullptr;
    // Holds the access to the storage's characters that the text pointer below was obtained from,
    // so it has to live as long as the search reads that text.
    std::unique_ptr<StTextCharacters> characters;
    const UniChar* text = nullptr;
    SInt32 length = 0;
    CRangeList results;
    CAETempRecord options;

    static std::shared_ptr<SearchJob> Make() {
        return std::shared_ptr<SearchJob>(new SearchJob, [](SearchJob* job) {
            // The last reference may be dropped on the search queue when the operation releases
            // its block. The deleter then posts the deletion to the main queue, because destroying
            // the characters member touches the text storage.
            if (NSThread::isMainThread())
                delete job;
            else
                dispatch_async(dispatch_get_main_queue(), [job] { delete job; });
        });
    }
};

// The match count, drawn flush right in the small system font.
class QuickFindView::Caption : public CView {
public:
    explicit Caption(CWindow* window) : CView(window) {}
    void SetText(CFStringRef text) {
        // The caption keeps its own reference to the string and draws it later, so the caller may
        // release its reference at once.
        fText = text;
        Invalidate();
    }
    void Draw(CGContextRef context) override {
        if (!fText || CFStringGetLength(fText.Get()) == 0)
            return;
        const Rect frame = GetFrame();
        HIThemeTextInfo info;
        info.fontID = kThemeSmallSystemFont;
        info.horizontalFlushness = kHIThemeTextHorizontalFlushRight;
        info.truncationPosition = kHIThemeTextTruncationEnd;
        info.truncationMaxLines = 1;
        const HIRect box = CGRectMake(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
        CGContextSetGrayFillColor(context, 0.25, 1);
        HIThemeDrawTextBox(fText.Get(), &box, &info, context, kHIThemeOrientationNormal);
    }

private:
    ObjectRef<CFStringRef> fText;
};

// fSelf is a shared cell holding the bar's address. Blocks sent to other queues capture only a
// weak reference to the cell, so work that arrives after the bar is gone finds it expired or null
// and does nothing.
QuickFindView::QuickFindView(MQuickFindViewHost* host, CWindow* window)
    : CView(window), fHost(host), fSearchQueue(Adopt(NSOperationQueue::create())),
      fSelf(std::make_shared<QuickFindView*>(this)) {
    SetBorderFlags(GetBorderFlags() & ~kRectSideLeft);
    fSearchQueue->setQualityOfService(kUserInteractiveQuality);
}

QuickFindView::~QuickFindView() {
    *fSelf = nullptr;
    // The cell is nulled first so that no late completion can reach the bar, then the destructor
    // waits for the running search to end. Waiting cannot deadlock, since the search block posts
    // to the main queue asynchronously and never waits for it.
    CancelSearches(true);
    delete fRefreshTimer;
    // Leaves the listener lists of the view and its storage, which would otherwise keep a pointer
    // to the destroyed bar.
    WatchTextView(nullptr);
}

// --- Building ---------------------------------------------------------------------------

CButton* QuickFindView::MakeButton(SInt32 value, bool step) {
    // The value comes back to the action as its third argument: StepAction reads 0 as backward and
    // anything else as forward, while DoneAction ignores it. The bar passes itself as the refcon,
    // and the new button takes over the bar's own visibility.
    RegisterXTRoundRectButtonClass();
    auto* button = new CButton(kXTRoundRectButtonClassID, this, step ? &StepAction : &DoneAction, value, this);
    button->SetVisible(IsOwnVisible());
    return button;
}

void QuickFindView::BuildSubviews() {
    // The search field doubles as the "already built" mark, so a repeated call does nothing. Until
    // the first call the subview pointers are null, which is why the other methods test them.
    if (fSearchField)
        return;
    CViewManager* manager = GetViewManager();
    fFoundCaption = new Caption(GetWindow());
    if (manager)
        manager->AddView(fFoundCaption, this, nullptr, false);
    fSearchField = new HISearchFieldWrapperView(this, this);
    if (manager)
        manager->AddView(fSearchField, this, nullptr, true);

    fDoneButton = MakeButton(0, false);
    fDoneButton->SetTitle(Adopt(CopyLocalized(CFSTR("QUICK_SEARCH_DONE_BUTTON_TITLE"))).Get());
    fPreviousButton = MakeButton(0, true);
    fNextButton = MakeButton(1, true);
    if (XTRoundRectButton* left = XTRoundRectButton::FromView(fPreviousButton->GetControl())) {
        left->SetImage(XTRoundRectButton::Image::kGoLeft);
        left->SetFlatRightEdge(true);
    }
    if (XTRoundRectButton* right = XTRoundRectButton::FromView(fNextButton->GetControl())) {
        right->SetImage(XTRoundRectButton::Image::kGoRight);
        right->SetFlatLeftEdge(true);
    }
    // The count in the caption and the stepping both rely on one list entry per match, so touching
    // matches must not be joined. Searching "ab" in "abab" has to give two entries, 0 to 2 and 2
    // to 4, rather than one from 0 to 4.
    fMatches.SetMerge(false);
    UpdateFoundCaption();
    UpdateArrowButtons();
    if (GetWindow())
        GetWindow()->AddListener(this);
}

void QuickFindView::SetVisible(bool visible) {
    CView::SetVisible(visible);
    // The buttons do not rely on the bar's own visibility; each one is switched explicitly here.
    // Null entries are skipped because this can run before the subviews are built.
    for (CButton* button : {fDoneButton, fPreviousButton, fNextButton})
        if (button)
            button->SetVisible(visible);
}

void QuickFindView::Layout() {
    CWindow* window = GetWindow();
    if (!window)
        return;
    const Rect area = window->GetDocumentAreaBounds();
    const float T = area.top, L = area.left, R = area.right;
    SetFrame(EmptyUnlessFinite(Rect(T, L, T + kBarHeight, R)));
    const UInt32 borders = GetBorderFlags();
    // The bar draws its bottom edge only when no navigation bar is visible.
    SetBorderFlags(IsNavigationBarVisible() ? borders & ~kRectSideBottom : borders | kRectSideBottom);
    const float c = std::round(T + kBarHeight / 2);
    // X is the line the arrows and the caption are measured back from. It stays 345 left of the
    // right edge until the window gets narrow, then stops at 242 from the left. With L = 0, R =
    // 1000 gives 655, while R = 500 gives 242 instead of 155. At that minimum the caption still
    // runs from 6 to 186.
    const float X = std::max(L + 242, R - 345);
    if (fDoneButton)
        fDoneButton->SetFrame(EmptyUnlessFinite(Rect(c - 9, R - 60, c + 9, R - 10)));
    if (fSearchField) {
        fSearchField->SetLayoutEnabled(true);
        fSearchField->Layout();
    }
    if (fNextButton)
        fNextButton->SetFrame(EmptyUnlessFinite(Rect(c - 9, X - 26, c + 9, X - 5)));
    // The previous button ends at X - 25 and the next button starts at X - 26, so the two frames
    // share one unit and their flat edges meet as a single control.
    if (fPreviousButton)
        fPreviousButton->SetFrame(EmptyUnlessFinite(Rect(c - 9, X - 46, c + 9, X - 25)));
    if (fFoundCaption)
        fFoundCaption->SetFrame(EmptyUnlessFinite(Rect(T + 9, L + 6, T + 23, X - 56)));
}

bool QuickFindView::IsNavigationBarVisible() { return fHost && fHost->IsNavigationBarVisible(); }

// --- The target text view -------------------------------------------------------------

CTextView* QuickFindView::GetTargetTextView() {
    // Besides answering the view, this moves the bar's listening to it whenever the host's answer
    // has changed. Code that needs the view should call this rather than read fWatchedTextView,
    // which may be out of date until then.
    CTextView* view = fHost ? fHost->GetSearchTextView() : nullptr;
    if (view != fWatchedTextView)
        WatchTextView(view);
    return view;
}

void QuickFindView::WatchTextView(CTextView* view) {
    // The old view and its storage are left before the new pair is joined, so the bar listens to
    // one pair at a time. Passing null just stops the watching.
    if (fWatchedTextView) {
        fWatchedTextView->RemoveListener(this);
        if (CTextStorage* storage = fWatchedTextView->GetTextStorage())
            storage->RemoveListener(this);
    }
    fWatchedTextView = view;
    if (view) {
        view->AddListener(this);
        if (CTextStorage* storage = view->GetTextStorage())
            storage->AddListener(this);
    }
}

// --- The field --------------------------------------------------------------------------

CFStringRef QuickFindView::CopySearchText() { return fSearchField ? fSearchField->CopyText(nullptr) : nullptr; }

OSStatus QuickFindView::SetSearchText(CFStringRef text) {
    // Fails with paramErr until the field and its control exist. A null text empties the field.
    if (!fSearchField || !fSearchField->GetSearchFieldView())
        return paramErr;
    const OSStatus status = fSearchField->SetText(text ? text : CFSTR(""));
    UpdateCancelButton();
    return status;
}

void QuickFindView::UpdateCancelButton() {
    if (fSearchField)
        fSearchField->SetCancelButtonVisible(fSearchField->GetTextLength() > 0);
    Invalidate();
}

void QuickFindView::FocusSearchField(bool notify) {
    if (!fSearchField || !GetViewManager())
        return;
    GetViewManager()->SetFocus(fSearchField, notify);
    // Selects from the start up to 32767, the largest SInt16, as a way of saying "to the end", so
    // that typing replaces the old search text.
    fSearchField->SetSelection(0, std::numeric_limits<SInt16>::max());
}

// With no remembered string, the next StartSearch(false) searches even if the field's text is the
// same as before.
void QuickFindView::ForgetLastSearch() { fLastSearchString = nullptr; }

void QuickFindView::ClearLiveMatches() {
    CTextView* view = GetTargetTextView();
    if (!view)
        return;
    // Clears only the highlights in the view. The match list in fMatches stays, so a caller that
    // also wants the count gone must clear it separately, as CancelClicked does.
    if (CustomHiliteRange* matches = MatchHighlight(view))
        matches->Clear();
    if (CustomHiliteRange* current = CurrentMatchHighlight(view))
        current->Clear();
}

void QuickFindView::HideQuickFind() {
    if (fHost)
        fHost->ShowQuickFind(false);
}

CView* QuickFindView::GetFoundCaption() const { return fFoundCaption; }

bool QuickFindView::HasMatches() { return GetTargetTextView() && fMatches.GetCount() > 0; }

void QuickFindView::SearchAndGo(bool forward) {
    // If the text is new, StartSearch empties fMatches and returns before the results arrive.
    // GoToMatch then finds no matches and neither moves nor records anything; SearchFinished
    // selects a match later. If the text is unchanged, the existing matches are stepped through at
    // once.
    StartSearch(false);
    GoToMatch(forward, true, true, true);
}

// --- Caption and arrows ---------------------------------------------------------------

void QuickFindView::UpdateFoundCaption() {
    // One match, several matches, and none for a nonempty remembered search each have their own
    // text. Without a remembered search the caption is empty, so callers that want it blank must
    // call ForgetLastSearch before this.
    const SInt32 count = GetTargetTextView() ? fMatches.GetCount() : 0;
    CFStringRef key = count == 1 ? CFSTR("QUICK_SEARCH_ONE_FOUND")
                      : count > 1 ? CFSTR("QUICK_SEARCH_MORE_FOUND")
                      : fLastSearchString && CFStringGetLength(fLastSearchString.Get()) > 0
                          ? CFSTR("QUICK_SEARCH_NOT_FOUND")
                          : nullptr;
    ObjectRef<CFStringRef> text;
    if (!key) {
        text = CFSTR("");
    } else if (ObjectRef<CFStringRef> format = Adopt(CopyLocalized(key))) {
        text = Adopt(CopyCountText(format.Get(), count));
    }
    // When the localized text cannot be made, the previous caption stays.
    if (!text)
        return;
    fFoundCaptionText = text;
    if (fFoundCaption)
        fFoundCaption->SetText(text.Get());
}

void QuickFindView::UpdateArrowButtons() {
    if (!fPreviousButton || !fNextButton)
        return;
    const bool enabled = HasMatches();
    fPreviousButton->SetEnabled(enabled);
    fNextButton->SetEnabled(enabled);
}

// --- Searching --------------------------------------------------------------------------

void QuickFindView::SetMatchHighlight(CTextView* view, const CRangeList& matches) {
    CustomHiliteRange* list = MatchHighlight(view);
    if (!list) {
        PlayAlertSound();
        return;
    }
    GiveColorOnce(list, 1.0, 0.93, 0.45);
    list->SetRanges(matches);
}

void QuickFindView::CancelSearches(bool wait) {
    // Dropping the token disowns completions that are already waiting on the main queue, which
    // cancelling the operations cannot reach. Cancelling is only a request to a running search, so
    // callers that need the text to be no longer read must pass wait.
    fSearchToken = nullptr;
    if (!fSearchQueue)
        return;
    fSearchQueue->cancelAllOperations();
    if (wait)
        fSearchQueue->waitUntilAllOperationsAreFinished();
}

// Counts operations on the queue only. A finished search whose completion still waits on the main
// queue no longer counts.
bool QuickFindView::IsSearching() const { return fSearchQueue && fSearchQueue->operationCount() > 0; }

void QuickFindView::StartSearch(bool force) {
    if (CTextView* view = GetTargetTextView()) {
        // Unless forced, a search starts only when the text differs from the last one, ignoring
        // case. Changing "foo" to "Foo" keeps the current matches, which fits the search itself,
        // as LaunchSearch turns the 'Case' option off.
        ObjectRef<CFStringRef> text = Adopt(CopySearchText());
        if (!text) {
            PlayAlertSound();
        } else if (force || !fLastSearchString ||
                   CFStringCompare(fLastSearchString.Get(), text.Get(), kCFCompareCaseInsensitive) !=
                       kCFCompareEqualTo) {
                    fLastSearchString = Adopt(CFStringCreateCopy(nullptr, text.Get()));
            // The old matches go before the new search starts, so stepping in the meantime cannot
            // select matches of the previous text.
            fMatches.Clear();
            if (CFStringGetLength(text.Get()) == 0) {
                CancelSearches(false);
                SetMatchHighlight(view, fMatches);
            } else {
                LaunchSearch(view, text.Get());
            }
        }
    }
    UpdateFoundCaption();
    UpdateArrowButtons();
}

// A new search cancels the ones before it, takes the text here on the main
// thread and runs on the bar's queue; its completion comes back through the
// main queue.
void QuickFindView::LaunchSearch(CTextView* view, CFStringRef text) {
    CancelSearches(false);
    std::shared_ptr<SearchJob> job = SearchJob::Make();
    // The job owns a copy of the pattern, so the worker never depends on the field or the caller's
    // string.
    job->pattern = Adopt(CFStringCreateCopy(nullptr, text));
    job->view = view;
    job->options.PutBoolean('Case', false, 0);
    job->characters = std::make_unique<StTextCharacters>(view->GetTextStorage());
    OSErr err = noErr;
    job->text = job->characters->GetCharacters(&err);  // may move the gap: before the token is made
    job->length = job->characters->GetLength();
    // With no text to read there is no operation to run. The token was already cleared by
    // CancelSearches, so no earlier completion can be accepted either.
    if (!job->text)
        return;
    // Has to follow CancelSearches, which clears the token. From here on only this job's
    // completion counts as current.
    fSearchToken = NSUUID::UUID();
    job->token = fSearchToken;
    std::weak_ptr<QuickFindView*> bar = fSelf;
    ObjectRef<NSBlockOperation*> operation = Adopt(NSBlockOperation::blockOperationWithBlock(
        [job, bar](NSOperation* running) {
            // The worker touches nothing but the job, which the block keeps alive. The running
            // operation is passed along with it, and the bar itself is reached only from the main
            // queue.
            FindAllInCharacters(job->text, job->length, job->pattern.Get(), job->options.Ptr(), running, &job->results);
            const bool cancelled = running->isCancelled();
            dispatch_async(dispatch_get_main_queue(), [job, bar, cancelled] {
                if (std::shared_ptr<QuickFindView*> alive = bar.lock(); alive && *alive)
                    (*alive)->SearchFinished(job, cancelled);
            });
        }));
    fSearchQueue->addOperation(operation.Get());
}

void QuickFindView::SearchFinished(const std::shared_ptr<SearchJob>& job, bool cancelled) {
    CTextView* view = GetTargetTextView();
    // Being uncancelled on the worker is not enough: the main thread may have started or cancelled
    // a search while this completion was waiting. The token check catches that.
    const bool current = !cancelled && fSearchToken && job->token && job->token->isEqual(fSearchToken.Get());
    // The text the matches were found in must still be the view's text.
    const bool fits = view && view == job->view && view->GetTextStorage() &&
                      view->GetTextStorage()->GetTextLength() == job->length;
    if (current && fits) {
        fMatches.Assign(job->results);
        SetMatchHighlight(view, fMatches);
        // The step is queued rather than made here, so it runs after this method has updated the
        // caption and arrows. It measures from the selection's start, so a match already selected
        // stays selected while the user types, and it does not record the search.
        std::weak_ptr<QuickFindView*> bar = fSelf;
        dispatch_async(dispatch_get_main_queue(), [bar] {
            if (std::shared_ptr<QuickFindView*> alive = bar.lock(); alive && *alive)
                (*alive)->GoToMatch(true, false, true, false);
        });
    }
    UpdateFoundCaption();
    UpdateArrowButtons();
}

// --- Stepping ---------------------------------------------------------------------------

void QuickFindView::GoToMatch(bool forward, bool fromSelectionEnd, bool markCurrent, bool recordSearch) {
    CTextView* view = GetTargetTextView();
    if (!view)
        return;
    CustomHiliteRange* current = CurrentMatchHighlight(view);
    if (!current) {
        PlayAlertSound();
        return;
    }
    SInt32 selStart = 0, selEnd = 0;
    view->GetSelection(&selStart, &selEnd);
    // Explicit steps measure from the selection's end, automatic ones after a search from its
    // start.
    const SInt32 p = fromSelectionEnd ? selEnd : selStart;
    const SInt32 count = fMatches.GetCount();
    const auto match = [this](SInt32 i) {
        Range range = {0, 0};
        fMatches.GetRange(i, &range.start, &range.end);
        return range;
    };
    // The matches are sorted and never overlap, so their ends rise with their starts.
    const auto firstWhere = [count](const auto& test) {
        // Binary search for the first index that passes the test, or count if none does. The test
        // must be false up to some index and true from there on.
        SInt32 low = 0, high = count;
        while (low < high) {
            const SInt32 middle = low + (high - low) / 2;
            if (test(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    // Take matches 2 to 5, 10 to 13 and 20 to 23 with the second selected. Measuring from the end
    // gives p = 13; the first match ending at or after 13 is index 1, and it starts at or before
    // 13, so it is the holding one. Forward then goes to index 2 and backward to index 0.
    const SInt32 endingAtOrAfter = firstWhere([&](SInt32 i) { return match(i).end >= p; });
    const SInt32 holding = endingAtOrAfter < count && match(endingAtOrAfter).start <= p ? endingAtOrAfter : -1;
    SInt32 index = 0;
    if (holding >= 0) {
        if (fromSelectionEnd)
            index = forward ? holding + 1 : holding - 1;
        else
            index = match(holding).start == selStart ? holding : forward ? holding + 1 : holding - 1;
    } else if (forward) {
        // With p = 7 in the same example no match holds p. Forward takes index 1, the first match
        // starting after 7, and backward takes index 0.
        index = firstWhere([&](SInt32 i) { return match(i).start > p; });
    } else {
        index = endingAtOrAfter - 1;  // the last match ending before p
    }
    bool wrapped = false;
    // Stepping past either end continues at the other. With no matches the index becomes 0 forward
    // or -1 backward, both fail the range test below, and neither the bezel nor the selection is
    // touched.
    if (forward && index >= count) {
        index = 0;
        wrapped = true;
    } else if (!forward && index < 0) {
        index = count - 1;
        wrapped = true;
    }
    if (index >= 0 && index < count) {
        const Range chosen = match(index);
        if (wrapped)
            ShowStatusBezelForImage(CFSTR("WrapAround"), GetWindow());
        GiveColorOnce(current, 1.0, 0.6, 0.1);
        if (markCurrent)
            current->SetSingleRange(chosen.start, chosen.end);
        else
            current->Clear();
        view->SetSelection(chosen.start, chosen.end, -1, true, false);
    }
    if (recordSearch && count > 0)
        RecordSearch();
}

void QuickFindView::RecordSearch() {
    ObjectRef<CFStringRef> text = Adopt(CopySearchText());
    CFindManager* find = CFindManager::Shared();
    if (!text || !find)
        return;
    // The bar's searches are literal, ignore case and are not limited to whole words. These
    // options are set on the shared find manager before it gets the search string, so they replace
    // whatever was chosen there.
    find->SetBooleanOption('Wrds', false);
    find->SetBooleanOption('Case', false);
    find->AddToSearchHistory(text.Get(), nullptr, kSearchModeLiteral);
    find->SetSearchStrings(text.Get(), nullptr, kSearchModeLiteral, true);
}

// --- Buttons and the field's reports -----------------------------------------------------

void QuickFindView::DoneAction(CButton*, UInt32, SInt32, void* refcon) {
    static_cast<QuickFindView*>(refcon)->HideQuickFind();
}

void QuickFindView::StepAction(CButton*, UInt32, SInt32 value, void* refcon) {
    auto* bar = static_cast<QuickFindView*>(refcon);
    bar->StartSearch(false);
    bar->GoToMatch(value != 0, true, true, true);
}

void QuickFindView::CancelClicked(HISearchFieldWrapperView*) {
    // The remembered string is dropped before the caption is updated, so the caption goes blank
    // instead of reporting that nothing was found.
    SetSearchText(nullptr);
    ForgetLastSearch();
    ClearLiveMatches();
    fMatches.Clear();
    UpdateFoundCaption();
    UpdateArrowButtons();
}

void QuickFindView::SearchClicked(HISearchFieldWrapperView*) {
    StartSearch(false);
    GoToMatch(!(GetCurrentKeyModifiers() & shiftKey), true, true, true);
}

void QuickFindView::ReturnPressed(HISearchFieldWrapperView* field) {
    // Shift is read once, before the flash, so the button that flashes and the direction of the
    // step agree even if the key is released meanwhile.
    const bool backward = GetCurrentKeyModifiers() & shiftKey;
    if (field && field->GetTextLength() > 0)
        field->SetSelection(0, field->GetTextLength());
    if (CButton* button = backward ? fPreviousButton : fNextButton)
        button->Flash(kButtonFlashSeconds);
    StartSearch(false);
    GoToMatch(!backward, true, true, true);
}

void QuickFindView::EscapePressed(HISearchFieldWrapperView*) { HideQuickFind(); }

void QuickFindView::TextChanged(HISearchFieldWrapperView*) {
    UpdateCancelButton();
    StartSearch(false);
}

void QuickFindView::FocusLost(HISearchFieldWrapperView*) {
    // The highlights go but fMatches stays, so the count and the arrows remain as they were.
    // Forgetting the string makes the next StartSearch(false) run again.
    ClearLiveMatches();
    if (CTextView* view = GetTargetTextView())
        view->Invalidate();
    ForgetLastSearch();
}

// --- Activation, commands, broadcasts, timer ----------------------------------------------

void QuickFindView::ActiveStateChanged(bool active) {
    for (CButton* button : {fDoneButton, fPreviousButton, fNextButton})
        if (button)
            button->SetActive(active);
    if (!active)
        ForgetLastSearch();
}

OSStatus QuickFindView::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers,
                                         bool windowIsUserFocus) {
    if (!command)
        return CView::GetCommandStatus(command, modifiers, windowIsUserFocus);
    bool enabled = false;
    switch (command->commandID) {
    case kCommandFindNext:
    case kCommandFindPrevious:
        // Stepping needs both text in the field and at least one match.
        enabled = fSearchField && fSearchField->GetTextLength() > 0 && fMatches.GetCount() > 0;
        break;
    case kCommandQuickFind:
        enabled = true;
        break;
    default:
        return CView::GetCommandStatus(command, modifiers, windowIsUserFocus);
    }
    // The state is applied directly to the menu item when the command carries a menu; otherwise
    // only noErr is returned.
    if (MenuRef menu = command->source.menu.menuRef) {
        const MenuItemIndex item = command->source.menu.menuItemIndex;
        enabled ? EnableMenuItem(menu, item) : DisableMenuItem(menu, item);
    }
    return noErr;
}

bool QuickFindView::ObeyCommand(UInt32 command, int* result) {
    switch (command) {
    case kCommandFindNext:
    case kCommandFindNextAlternate:
        SearchAndGo(true);
        break;
    case kCommandFindPrevious:
    case kCommandFindPreviousAlternate:
        SearchAndGo(false);
        break;
    case kCommandQuickFind:
        FocusSearchField(true);
        break;
    default:
        return CView::ObeyCommand(command, result);
    }
    if (result)
        *result = 0;
    return true;
}

void QuickFindView::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (CFEqual(message, kMsgTolvarEditingWindowDidChangeDocumentList) ||
        CFEqual(message, kMsgTolvarEditingWindowWillRemoveDocument) ||
        CFEqual(message, kMsgTolvarEditingWindowDidSelectDocument)) {
        // A burst of document changes in this window arms one timer, so the refresh runs once,
        // after kRefreshDelay. Changes in other windows are ignored.
        if (object == static_cast<TObject*>(GetWindow()) && !fRefreshTimer)
            fRefreshTimer = CTimer::NewTimer(this, kRefreshMessage, nullptr, kRefreshDelay, false);
    } else if (CFEqual(message, kMsgBroadcasterDied)) {
        // The watched view going without its notice: forget it, it leaves its listeners itself.
        const auto* dying = static_cast<CBroadcaster* const*>(param);
        // The pointer is converted to its broadcaster base before comparing, since a base part may
        // lie at a different address than the whole object.
        if (dying && fWatchedTextView && *dying == static_cast<CBroadcaster*>(fWatchedTextView))
            fWatchedTextView = nullptr;
    } else if (CFEqual(message, kMsgTextViewGoingAway)) {
        if (param && param == static_cast<void*>(fWatchedTextView))
            WatchTextView(nullptr);
    } else if (CFEqual(message, kMsgTextStorageContentsChanged)) {
        // Matches found in the text before the edit would no longer fit it.
        CancelSearches(false);
        fMatches.Clear();
        UpdateFoundCaption();
        UpdateArrowButtons();
    } else if (CFEqual(message, kMsgTextStorageContentsWillRealloc)) {
        // The worker reads the characters through a raw pointer, so it has to be finished before
        // the buffer moves. That is why this case waits, unlike the contents change above.
        CancelSearches(true);
    }
}

void QuickFindView::TimerFired(CTimer* timer, UInt32, void*) {
    if (timer != fRefreshTimer)
        return;
    if (fSearchField && fSearchField->IsFocus()) {
        // Forced, because the document may have changed while the search text stayed the same.
        StartSearch(true);
        GoToMatch(true, false, true, false);
    } else {
        UpdateFoundCaption();
    }
    // Cleared so that the next document change can arm a new timer.
    fRefreshTimer = nullptr;
    delete timer;
}
