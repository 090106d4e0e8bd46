#pragma once
// InteractiveSearchResultsWindow: a search results window that opens before
// its multi-file search has run and fills while it runs. The search is a
// chain of pipeline stages on tasks of their own; they post new result
// entries ('Rslt') and the file being searched ('CurN') to the window's
// progress queue. The progress strip at the top of the panel drains that
// queue every 0.15 seconds, spending at most 100 milliseconds a tick adding
// entries (the rest waits for the next tick, and all that is left is taken
// when the search has ended), shows the file being searched with a busy
// indicator and a Stop button, and announces the end: a desktop notice with
// the count, or, when nothing was found, a note sheet whose answer closes
// the window.
//
// Stop, Escape and Command-period stop the search; the entries found so far
// stay. Closing the window during the search stops it and closes the window
// once the search has ended.
//
// Opened by a multi-file find whose options ask for it ('Opts' {'Intr':
// true}), see RunMultiFileSearchInteractively.
//
// InteractiveSearchResultsProgressView: the strip (the current file, the
// indicator, the Stop button) and its timer.
//
// Life: Create answers a counted reference; the open window holds itself,
// and the search task holds it until the chain has ended, so the window never
// goes before its search. Main thread, except the search task.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "Multiprocessing/Multiprocessing.h"
#include "find/CSearchResultsWindow.h"
#include "foundation/CTimer.h"

#include <atomic>
#include <memory>

class CButton;
class InteractiveSearchResultsWindow;
class TAEServerEvent;

class InteractiveSearchResultsProgressView : public CView, public CTimerTarget {
public:
    InteractiveSearchResultsProgressView(InteractiveSearchResultsWindow* window, MPQueueID progressQueue);
    ~InteractiveSearchResultsProgressView() override;

    // The indicator and the Stop button; their creation failure raises.
    void MakeControls();
    void StartTimer();
    void StopTimer();
    // Takes queued messages until the queue is empty or, with a budget (in
    // milliseconds, 0 for none), until the budget is used up.
    void ProcessMessages(double budgetMilliseconds);

    void Draw(CGContextRef context) override;
    void Layout() override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

    CFStringRef GetCurrentName() const { return fCurrentName.Get(); }
    CButton* GetStopButton() const { return fStopButton; }
    bool ShowsSearchRunning() const { return fRunningLook; }

private:
    static void StopClicked(CButton* button, UInt32 modifiers, SInt32 value, void* refcon);
    void SearchEnded();

    InteractiveSearchResultsWindow* fResultsWindow;
    MPQueueID fProgressQueue;
    ObjectRef<CFStringRef> fCurrentName;
    CButton* fIndicator = nullptr;   // owned by the view's button manager
    CButton* fStopButton = nullptr;  // owned by the view's button manager
    std::unique_ptr<CTimer> fTimer;
    bool fRunningLook = true;
};

class InteractiveSearchResultsWindow : public CSearchResultsWindow {
public:
    // stages: the chain's engine entries; parameters: the search's dictionary
    // (the multi-file search request's shared parameters, with its
    // "ResultsVArray"), sent to the first stage; completionQueue: the
    // terminal stage's, which the search task waits on (the window owns it
    // from now on); settings: the find settings record the summary reads.
    static SmartPtr<InteractiveSearchResultsWindow> Create(CFArrayRef stages, CFDictionaryRef parameters,
                                                           MPQueueID completionQueue, const AEDesc& settings,
                                                           CFStringRef title, bool filesOnly);

    // Call when the window is open: starts the strip's timer and the search task.
    OSStatus StartSearch();
    void AddResults(CFArrayRef entries);
    CFDictionaryRef GetParameters() const { return fParameters.Get(); }
    // Keeps what the parameters point into (a filter instance) until the window goes.
    void KeepUntilDisposed(std::shared_ptr<void> resource) { fKept = std::move(resource); }

    bool IsSearchFinished() const { return fFinished.load() != 0; }
    bool IsStopRequested() const { return __atomic_load_n(&fStop, __ATOMIC_ACQUIRE) != 0; }
    void RequestStop() { __atomic_store_n(&fStop, UInt8(1), __ATOMIC_RELEASE); }
    OSErr GetSearchError() const { return fError; }
    bool IsClosePending() const { return fCloseTimer != nullptr; }
    InteractiveSearchResultsProgressView* GetProgressView() const { return fProgressView; }

    // The strip saw the end: announce it (unless a close waits).
    void AnnounceEnd();

    void FinishCreate() override;
    bool HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) override;
    int ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event) override;
    OSStatus ConfirmCloseAsync(int savingOption, AECloseCompletion completion, MAEOpenableObject* context) override;
    void SheetFinished(OSType button, UInt32 sheetKind, void* data) override;

protected:
    InteractiveSearchResultsWindow(CFArrayRef stages, CFDictionaryRef parameters, MPQueueID completionQueue,
                                   const AEDesc& settings, CFStringRef title, bool filesOnly);
    ~InteractiveSearchResultsWindow() override;

private:
    class CloseTimer : public CTimerTarget {
    public:
        explicit CloseTimer(InteractiveSearchResultsWindow* window);
        void TimerFired(CTimer* timer, UInt32 message, void* data) override;

    private:
        InteractiveSearchResultsWindow* fWindow;
        std::unique_ptr<CTimer> fTimer;
    };

    static OSStatus SearchTask(void* window);
    void RunSearch();
    void CloseWhenFinished();

    ObjectRef<CFArrayRef> fStages;
    ObjectRef<CFDictionaryRef> fParameters;
    MPQueueID fCompletionQueue = nullptr;
    MPQueueID fProgressQueue = nullptr;
    volatile UInt8 fStop = 0;
    std::atomic<UInt8> fFinished{0};
    OSErr fError = noErr;
    bool fStarted = false;
    bool fAnnounced = false;
    InteractiveSearchResultsProgressView* fProgressView = nullptr;  // owned by the view manager
    std::unique_ptr<CloseTimer> fCloseTimer;
    std::shared_ptr<void> fKept;
};

// The whole of an interactive multi-file find: the window over the chain,
// keeping `resources` until it goes, opened, and its search started; the
// request is answered at once with the window ('MWnd'). Raises when the
// window cannot be made or opened. Main thread.
void RunMultiFileSearchInteractively(CFArrayRef stages, CFDictionaryRef parameters, MPQueueID completionQueue,
                                     TAEServerEvent* requestEvent, std::shared_ptr<void> resources);

// Whether the request's options ask for interactive results ('Opts' {'Intr': true}).
bool WantsInteractiveResults(TAEServerEvent* requestEvent);
