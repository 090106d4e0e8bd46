#pragma once
// CMPTaskStatusWindow ('MPTW'): the small window that owns a batch run (a
// multi-file find or replace, a text factory over files). Opening it starts
// the chain of stages on a task of its own; while the chain runs the window
// shows the item being worked on and a count, read from the chain's status
// queue every 0.15 seconds, and a Stop button. Stop, Escape, Command-period
// and a close request cancel the run: the chain drains without work and ends
// as usual. When it has ended the subclass reports the results once
// (ReportResults) and the window closes itself, unless a sheet is up then.
//
// The request event, when a script asked for the run: an event of this
// process asking to be waited for ('repq' true) is answered by the requester
// after RunUntilDone; any other is suspended and finished when the window
// goes away, with what the report put into it.
//
// CMPTaskStatusView: the one view of the window: the two status lines, the
// progress bar and the Stop button, and the timer that polls.
//
// Life: a subclass's factory makes the window and answers a counted
// reference; an open window holds itself, and the run task holds it until
// the chain has ended, so a window closed early never goes before its run.
// The window owns the termination queue from construction on. Main thread,
// except the run task.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "Multiprocessing/Multiprocessing.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "windows/CView.h"
#include "windows/CWindow.h"

#include <atomic>
#include <memory>
#include <vector>

class CButton;
class CMPTaskStatusWindow;
class TAEServerEvent;

class CMPTaskStatusView : public CView, public CTimerTarget {
public:
    CMPTaskStatusView(CMPTaskStatusWindow* window, volatile UInt8* cancelFlag, const std::atomic<UInt8>* doneFlag,
                      MPQueueID statusQueue);
    ~CMPTaskStatusView() override;

    // The progress bar and the Stop button; their creation failure raises.
    void MakeControls();
    // Polls every 0.15 seconds from now until the run has ended.
    void StartTimer();
    void StopTimer();
    // The next poll comes at once (the run has just ended), when the timer runs.
    void PollNow();

    void Draw(CGContextRef context) override;
    void Layout() override;
    void ActiveStateChanged(bool active) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

    // Reads every waiting status message: the last name and count are kept;
    // true when a count came (the view then redraws).
    bool ReadStatusMessages();

    CButton* GetStopButton() const { return fStopButton; }
    CButton* GetProgressBar() const { return fProgressBar; }
    CFStringRef GetCurrentName() const { return fCurrentName.Get(); }
    long GetCompletedCount() const { return fCompletedCount; }

private:
    static void StopClicked(CButton* button, UInt32 modifiers, SInt32 value, void* refcon);

    CMPTaskStatusWindow* fStatusWindow;
    volatile UInt8* fCancelFlag;
    const std::atomic<UInt8>* fDoneFlag;
    MPQueueID fStatusQueue;
    long fCompletedCount = 0;
    ObjectRef<CFStringRef> fCurrentName;
    CButton* fProgressBar = nullptr;  // owned by the view's button manager
    CButton* fStopButton = nullptr;   // owned by the view's button manager
    std::unique_ptr<CTimer> fTimer;
};

class CMPTaskStatusWindow : public CWindow {
public:
    // entries: the chain's engine entries (MakeEngineMapEntry); parameters:
    // the run's dictionary, sent to the first stage; terminationQueue: the
    // terminal stage's, which the window waits on and deletes; positionKey:
    // where the status windows keep their place (null: nowhere); event: the
    // request, or null. The window retains the entries, the parameters, the
    // key and the event.
    CMPTaskStatusWindow(CFArrayRef entries, CFDictionaryRef parameters, MPQueueID terminationQueue,
                        CFStringRef positionKey, TAEServerEvent* requestEvent);
    ~CMPTaskStatusWindow() override;

    // For a requester of this process that must not return before the run is
    // over: waits in a loop that serves only activation and update events
    // (timers, posted work and Apple events go on), then reports and closes
    // the window. Does nothing unless the request asked to be waited for.
    void RunUntilDone();

    // Keeps what the run's parameters point into (an extraction buffer, a
    // filter instance) until the window goes away.
    void KeepUntilDisposed(std::shared_ptr<void> resource);

    // Called once after the run with the parameters, the request event (or
    // null) and the count to fill; the subclasses answer the event and show
    // the results. Nothing here.
    virtual void ReportResults(CFDictionaryRef parameters, TAEServerEvent* requestEvent, long* count);

    // --- What the view and tests read.
    bool IsRunDone() const { return fDone.load() != 0; }
    // The cancel byte is the chain's too: read and set atomically.
    bool IsCancelled() const { return __atomic_load_n(&fCancel, __ATOMIC_ACQUIRE) != 0; }
    void Cancel() { __atomic_store_n(&fCancel, UInt8(1), __ATOMIC_RELEASE); }
    bool WaitsSynchronously() const { return fWaitSynchronously; }
    bool IsEventSuspended() const { return fEventSuspended; }
    bool HaveResultsBeenReported() const { return fResultsReported; }
    CMPTaskStatusView* GetStatusView() const { return fStatusView; }
    CFDictionaryRef GetParameters() const { return fParameters.Get(); }
    TAEServerEvent* GetRequestEvent() const { return fRequestEvent.Get(); }
    // The number of status windows that exist.
    static int CountStatusWindows();

    // --- Window and openable-object behaviour.
    DescType GetClass() override { return 'MPTW'; }
    bool IsKindOfClass(DescType cls) override { return cls == 'MPTW' || CWindow::IsKindOfClass(cls); }
    // Closing itself, the window names itself as a window ('cwin') by its ID:
    // its own class is not one the window elements are resolved by.
    bool MakeUniqueIDSpecifier(CAEObjectSpecifier& inout) override;
    void FinishCreate() override;
    void Finalize() override;
    bool Open(TAEServerEvent* event) override;
    int HandleCloseEvent(TAEServerEvent& event, AEResolveState& target, bool quitting) override;
    int ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event) override;
    OSStatus ConfirmCloseAsync(int savingOption, AECloseCompletion completion, MAEOpenableObject* context) override;
    bool HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) override;
    void GetMinimumSize(short* width, short* height) override;
    void GetMaximumSize(short* width, short* height) override;
    using CWindow::GetMinimumSize;
    using CWindow::GetMaximumSize;
    bool IsNotFloating() override { return false; }
    bool RestoreCustomPosition() override;

    // The view's timer saw the end of the run: report and close (not while
    // RunUntilDone waits, which does that itself).
    void RunEnded();

protected:
    CFStringRef GetPositionKeyName() const { return fPositionKey.Get(); }
    // A sheet of the report is up (or its answer is still on its way): the
    // window stays until it has been answered.
    void SetReportSheetPending(bool pending);
    bool IsReportSheetPending() const { return fReportSheetHold.Get() != nullptr; }

private:
    static OSStatus RunTaskEntry(void* window);
    void RunChain();
    void ReportOnce();
    void FinishDeferredCloseEvent();
    void CancelFromKey();
    bool UserCancelIsQueued();

    ObjectRef<CFArrayRef> fEntries;
    ObjectRef<CFStringRef> fPositionKey;
    SmartPtr<TAEServerEvent> fRequestEvent;
    bool fEventSuspended = false;
    bool fWaitSynchronously = false;
    bool fInSynchronousWait = false;
    SmartPtr<TAEServerEvent> fDeferredCloseEvent;
    bool fResultsReported = false;
    std::atomic<UInt8> fDone{0};
    // Set on the main thread when the run has let go of the window: until
    // then a closed window is still listed among the windows.
    bool fRunReleased = false;
    MPQueueID fTerminationQueue = nullptr;
    MPQueueID fStatusQueue = nullptr;
    CMPTaskStatusView* fStatusView = nullptr;  // owned by the view manager
    volatile UInt8 fCancel = 0;
    ObjectRef<CFDictionaryRef> fParameters;
    void ReleaseParametersAside();
    bool fMovesToSavedPosition = false;
    bool fRunStarted = false;
    bool fCounted = false;
    SmartPtr<CWindow> fReportSheetHold;
    std::vector<std::shared_ptr<void>> fKeptResources;
};
