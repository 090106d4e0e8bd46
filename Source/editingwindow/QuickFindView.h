#pragma once
// QuickFindView: the quick-find bar, a 30-point strip across the top of a
// text window's document area: a search field, a caption with the number of
// matches, previous and next arrow buttons and a Done button.
//
// Typing in the field searches the host's text view at once (literal text,
// letter case ignored) on a background queue; every match is highlighted in
// the view (its pane's match highlight) and the first match at or after the
// selection becomes the selection. Return, the arrows, the magnifier and the
// find-next/previous commands (402/403, 436/437) step from match to match
// with wrap-around, showing the "WrapAround" bezel when they wrap; Escape and
// Done hide the bar; 509 puts the focus into the field.
//
// Threads: a search runs on the bar's own operation queue over the text
// taken on the main thread; a newer search cancels the older ones, and only
// the completion whose token is the current one applies its matches. Before
// the storage moves its text ("TextStorageContentsWillRealloc") the bar
// cancels and waits for the running search; an edit ("TextStorage-
// ContentsChanged") cancels it and clears the matches; matches that no
// longer fit the text are never applied. Completions that arrive after the
// bar is gone are dropped.
//
// Life: made by its host window, owned by the window's view tree (the
// buttons by the bar's button list, the field and caption by the tree); the
// destructor cancels and waits for the searches. Main thread only.

#include "editingwindow/HISearchFieldWrapperView.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/CRangeList.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "windows/CView.h"

#include <memory>

class CButton;
class CTextView;
class CWindow;
class MQuickFindViewHost;
class NSOperationQueue;
class NSUUID;

// The commands the bar answers.
enum : UInt32 {
    kCommandFindNext = 402,
    kCommandFindPrevious = 403,
    kCommandFindNextAlternate = 436,
    kCommandFindPreviousAlternate = 437,
    kCommandQuickFind = 509,
};

class QuickFindView : public CView,
                      public CBroadcaster,
                      public CListener,
                      public CTimerTarget,
                      public HISearchFieldDelegate {
public:
    static constexpr float kBarHeight = 30;
    static constexpr double kRefreshDelay = 0.1;
    static constexpr double kButtonFlashSeconds = 0.1;
    static constexpr NSInteger kUserInteractiveQuality = 33;

    QuickFindView(MQuickFindViewHost* host, CWindow* window);
    ~QuickFindView() override;

    // --- CView.
    void Draw(CGContextRef) override {}
    void Layout() override;
    void ActiveStateChanged(bool active) override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) override;
    bool ObeyCommand(UInt32 command, int* result) override;

    // --- Broadcasts and timers.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

    // --- The field's reports.
    void CancelClicked(HISearchFieldWrapperView* field) override;
    void SearchClicked(HISearchFieldWrapperView* field) override;
    void ReturnPressed(HISearchFieldWrapperView* field) override;
    void EscapePressed(HISearchFieldWrapperView* field) override;
    void TextChanged(HISearchFieldWrapperView* field) override;
    void FocusLost(HISearchFieldWrapperView* field) override;

    // Makes the field, caption and buttons (once).
    void BuildSubviews();
    void SetVisible(bool visible);

    // The live search of the field's text; without force a text equal to
    // the last one searched (letter case ignored) is not searched again.
    void StartSearch(bool force);
    // Selects the next or previous match from the selection's end (or start),
    // marking it as the current match, and with recordSearch puts the text
    // into the shared find settings.
    void GoToMatch(bool forward, bool fromSelectionEnd, bool markCurrent, bool recordSearch);

    CTextView* GetTargetTextView();
    void WatchTextView(CTextView* view);
    CFStringRef CopySearchText();  // +1 or null
    // Null: empty. paramErr... errMessageNotSupported without a field control.
    OSStatus SetSearchText(CFStringRef text);
    void UpdateCancelButton();
    void UpdateFoundCaption();
    void UpdateArrowButtons();
    void ClearLiveMatches();
    void ForgetLastSearch();
    bool IsNavigationBarVisible();
    // The field becomes the focus and its text is selected.
    void FocusSearchField(bool notify);
    bool HasMatches();
    void SearchAndGo(bool forward);
    void HideQuickFind();
    float GetBarHeight() const { return kBarHeight; }

    // What the bar shows, for its window and its tests.
    const CRangeList& GetMatches() const { return fMatches; }
    CFStringRef GetFoundCaptionText() const { return fFoundCaptionText.Get(); }
    HISearchFieldWrapperView* GetSearchField() const { return fSearchField; }
    CButton* GetDoneButton() const { return fDoneButton; }
    CButton* GetPreviousButton() const { return fPreviousButton; }
    CButton* GetNextButton() const { return fNextButton; }
    CView* GetFoundCaption() const;
    bool IsSearching() const;

private:
    struct SearchJob;
    class Caption;

    static void DoneAction(CButton* button, UInt32 modifiers, SInt32 value, void* refcon);
    static void StepAction(CButton* button, UInt32 modifiers, SInt32 value, void* refcon);
    CButton* MakeButton(SInt32 value, bool step);
    void LaunchSearch(CTextView* view, CFStringRef text);
    void SearchFinished(const std::shared_ptr<SearchJob>& job, bool cancelled);
    void CancelSearches(bool wait);
    void SetMatchHighlight(CTextView* view, const CRangeList& matches);
    void RecordSearch();

    MQuickFindViewHost* fHost;
    HISearchFieldWrapperView* fSearchField = nullptr;  // owned by the view tree
    Caption* fFoundCaption = nullptr;                  // owned by the view tree
    CButton* fDoneButton = nullptr;                    // owned by the button list
    CButton* fPreviousButton = nullptr;
    CButton* fNextButton = nullptr;
    ObjectRef<CFStringRef> fLastSearchString;
    CRangeList fMatches;
    ObjectRef<NSOperationQueue*> fSearchQueue;
    ObjectRef<NSUUID*> fSearchToken;
    CTimer* fRefreshTimer = nullptr;
    CTextView* fWatchedTextView = nullptr;
    ObjectRef<CFStringRef> fFoundCaptionText;
    // Cleared by the destructor: late completions find no bar.
    std::shared_ptr<QuickFindView*> fSelf;
};
