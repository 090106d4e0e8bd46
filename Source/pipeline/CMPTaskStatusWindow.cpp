#include "pipeline/CMPTaskStatusWindow.h"

#include "Dispatch/Dispatch.h"
#include "HIToolbox/ApplicationActivation.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/StandardControls.h"
#include "Memory/MacMemory.h"
#include "find/XQResultEntry.h"
#include "foundation/CFUtilities.h"
#include "foundation/Exception.h"
#include "pipeline/MPTransformTask.h"
#include "pipeline/TaskStatusStrings.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CButton.h"
#include "windows/CViewManager.h"

#include <system_error>
#include <thread>

namespace {

constexpr double kPollInterval = 0.15;
constexpr short kWindowWidth = 300, kWindowHeight = 79;
constexpr UInt32 kWindowUpdateEventKind = 1;
constexpr UInt32 kShortcutModifiers = cmdKey | shiftKey | optionKey | controlKey;
constexpr UniChar kEscapeCharacter = 27;
constexpr DescType kWindowElementClass = 'cwin';

// Where the view puts its parts: the lines' baselines and side margins, the
// bar and the button (from the view's top and its edges).
constexpr float kNameBaseline = 24, kCountBaseline = kNameBaseline + 45, kTextInset = 15;
constexpr float kBarTop = 39, kBarBottom = 55, kBarLeft = 15, kBarRightInset = 100;
constexpr float kButtonTop = 36, kButtonBottom = 54, kButtonLeftInset = 85, kButtonRightInset = 15;

int gStatusWindowCount = 0;  // main thread

// Escape alone, or Command-period alone (Command is the Ctrl key here).
bool IsCancelKey(UniChar character, UInt32 modifiers) {
    const UInt32 held = modifiers & kShortcutModifiers;
    return (character == kEscapeCharacter && held == 0) || (character == '.' && held == cmdKey);
}

// A release of every status message still queued: names and result arrays are the receiver's.
void ReleaseStatusValue(UInt32 code, void* value) {
    if (value && (code == kPipelineStatusCurrentName || code == kPipelineStatusResults))
        CFRelease(static_cast<CFTypeRef>(value));
}

void DrawStatusLine(CFStringRef text, const Rect& frame, float baseline, CGContextRef context) {
    HIThemeTextInfo info;
    info.version = 1;
    info.fontID = kThemeSmallSystemFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushLeft;
    info.verticalFlushness = kHIThemeTextVerticalFlushTop;
    info.truncationPosition = kHIThemeTextTruncationMiddle;
    info.truncationMaxLines = 1;
    CGFloat width = 0, height = 0, ascent = 0;
    HIThemeGetTextDimensions(text, 0, &info, &width, &height, &ascent);
    const float top = frame.top + baseline - float(ascent > 0 ? ascent : height * 0.8);
    const HIRect box = CGRectMake(frame.left + kTextInset, top, frame.right - frame.left - 2 * kTextInset, height);
    HIThemeSetTextFill(kThemeTextColorPlacardActive, nullptr, context, kHIThemeOrientationNormal);
    HIThemeDrawTextBox(text, &box, &info, context, kHIThemeOrientationNormal);
}

}  // namespace

// ---------------------------------------------------------------------------
// The view.

CMPTaskStatusView::CMPTaskStatusView(CMPTaskStatusWindow* window, volatile UInt8* cancelFlag,
                                     const std::atomic<UInt8>* doneFlag, MPQueueID statusQueue)
    : CView(window), fStatusWindow(window), fCancelFlag(cancelFlag), fDoneFlag(doneFlag), fStatusQueue(statusQueue) {}

CMPTaskStatusView::~CMPTaskStatusView() { StopTimer(); }

void CMPTaskStatusView::MakeControls() {
    fProgressBar = new CButton(kHIProgressBarClassID, this, nullptr, 0, nullptr);
    ControlRef bar = fProgressBar->GetControl();
    if (!bar)
        RaiseOSErr(CODE_LOCATION, errUnknownControl);
    const Boolean indeterminate = true;
    if (OSStatus status = SetControlData(bar, 0, kControlProgressBarIndeterminateTag, sizeof indeterminate,
                                         &indeterminate))
        RaiseOSErr(CODE_LOCATION, status);
    SetControl32BitMinimum(bar, 1);
    SetControl32BitMaximum(bar, 0x7FFFFFFF);
    SetControl32BitValue(bar, 1);

    fStopButton = new CButton(kButtonKindPush, 0, 0, 0, nullptr, this, &StopClicked, 0, this);
    ControlRef stop = fStopButton->GetControl();
    if (!stop)
        RaiseOSErr(CODE_LOCATION, errUnknownControl);
    auto title = Adopt(CopyTaskStatusString(kTaskStatusStopButton));
    fStopButton->SetTitle(title.Get());
    if (OSStatus status = SetWindowCancelButton(GetWindowRef(), stop))
        RaiseOSErr(CODE_LOCATION, status);
}

void CMPTaskStatusView::StopClicked(CButton*, UInt32, SInt32, void* refcon) {
    auto* view = static_cast<CMPTaskStatusView*>(refcon);
    __atomic_store_n(view->fCancelFlag, UInt8(1), __ATOMIC_RELEASE);
}

void CMPTaskStatusView::StartTimer() {
    if (!fTimer)
        fTimer.reset(CTimer::NewTimer(this, 0, nullptr, kPollInterval, true));
}

void CMPTaskStatusView::StopTimer() {
    if (fTimer)
        fTimer->Stop();
}

void CMPTaskStatusView::PollNow() {
    if (fTimer && fTimer->IsInstalled())
        fTimer->SetNextFireTime(0);
}

bool CMPTaskStatusView::ReadStatusMessages() {
    bool counted = false;
    void* code = nullptr;
    void* value = nullptr;
    while (MPWaitOnQueue(fStatusQueue, &code, &value, nullptr, kDurationImmediate) == noErr) {
        const auto message = UInt32(reinterpret_cast<uintptr_t>(code));
        if (message == kPipelineStatusCurrentName) {
            auto name = Adopt(static_cast<CFStringRef>(value));
            const bool isString = name && CFGetTypeID(name.Get()) == CFStringGetTypeID();
            if (isString && !(fCurrentName && CFEqual(fCurrentName.Get(), name.Get())))
                fCurrentName = Adopt(CFStringCreateCopy(nullptr, name.Get()));
        } else if (message == kPipelineStatusCompleted) {
            fCompletedCount = long(reinterpret_cast<intptr_t>(value));
            counted = true;
        } else {
            ReleaseStatusValue(message, value);
        }
    }
    if (counted)
        Invalidate();
    return counted;
}

void CMPTaskStatusView::TimerFired(CTimer*, UInt32, void*) {
    if (fDoneFlag->load() == 0) {
        ReadStatusMessages();
        return;
    }
    StopTimer();
    fStatusWindow->RunEnded();
}

void CMPTaskStatusView::Draw(CGContextRef context) {
    FillBackground(context);
    if (!fCurrentName)
        return;
    const Rect frame = GetFrame();
    auto name = Adopt(CopyTaskStatusString(kTaskStatusCurrentNameFormat));
    auto nameLine = Adopt(CFStringCreateWithFormat(nullptr, nullptr, name.Get(), fCurrentName.Get()));
    auto count = Adopt(CopyTaskStatusString(kTaskStatusCompletedFormat));
    auto countLine = Adopt(CFStringCreateWithFormat(nullptr, nullptr, count.Get(), fCompletedCount));
    if (nameLine)
        DrawStatusLine(nameLine.Get(), frame, kNameBaseline, context);
    if (countLine)
        DrawStatusLine(countLine.Get(), frame, kCountBaseline, context);
}

void CMPTaskStatusView::Layout() {
    const Rect content = GetWindowContentBounds();
    const Rect frame(0, 0, content.bottom - content.top, content.right - content.left);
    if (!(frame == GetFrame()))
        SetFrame(frame);
    if (fProgressBar)
        fProgressBar->SetFrame(Rect(frame.top + kBarTop, frame.left + kBarLeft, frame.top + kBarBottom,
                                    frame.right - kBarRightInset));
    if (fStopButton)
        fStopButton->SetFrame(Rect(frame.top + kButtonTop, frame.right - kButtonLeftInset, frame.top + kButtonBottom,
                                   frame.right - kButtonRightInset));
}

void CMPTaskStatusView::ActiveStateChanged(bool active) {
    if (fProgressBar)
        fProgressBar->SetActive(active);
}

// ---------------------------------------------------------------------------
// The window.

CMPTaskStatusWindow::CMPTaskStatusWindow(CFArrayRef entries, CFDictionaryRef parameters, MPQueueID terminationQueue,
                                         CFStringRef positionKey, TAEServerEvent* requestEvent)
    : CWindow(CFSTR("BasicWindows"), CFSTR("TaskStatus"), false, nullptr),
      fEntries(entries),
      fPositionKey(positionKey),
      fRequestEvent(requestEvent),
      fTerminationQueue(terminationQueue),
      fParameters(parameters) {}

CMPTaskStatusWindow::~CMPTaskStatusWindow() {
    if (fStatusQueue) {
        void* code = nullptr;
        void* value = nullptr;
        while (MPWaitOnQueue(fStatusQueue, &code, &value, nullptr, kDurationImmediate) == noErr)
            ReleaseStatusValue(UInt32(reinterpret_cast<uintptr_t>(code)), value);
        MPDeleteQueue(fStatusQueue);
    }
    // The first stage's input queue is the stage's own: it deletes it when its stream has ended.
    if (fTerminationQueue)
        MPDeleteQueue(fTerminationQueue);
    ReleaseParametersAside();
}

// The results of a large run (hundreds of thousands of entries, each with
// its strings) are let go on a thread of their own, so that the main loop
// goes on sending the reply meanwhile.
void CMPTaskStatusWindow::ReleaseParametersAside() {
    constexpr CFIndex kManyResults = 10000;
    CFArrayRef results = fParameters ? CFDictionaryGetArray(fParameters.Get(), kPipelineResultsKey) : nullptr;
    if (!results || CFArrayGetCount(results) < kManyResults)
        return;
    // Only plain entries: what else an entry may hold is let go here.
    for (CFIndex index = 0; index < CFArrayGetCount(results); ++index) {
        auto* object = static_cast<NSObject*>(const_cast<void*>(CFArrayGetValueAtIndex(results, index)));
        auto* entry = dynamic_cast<XQResultEntry*>(object);
        if (!entry || entry->userData())
            return;
    }
    try {
        std::thread([parameters = std::move(fParameters)]() mutable { parameters = nullptr; }).detach();
    } catch (const std::system_error&) {
        // no thread to be had: released here, with the window
    }
}

int CMPTaskStatusWindow::CountStatusWindows() { return gStatusWindowCount; }

void CMPTaskStatusWindow::KeepUntilDisposed(std::shared_ptr<void> resource) {
    if (resource)
        fKeptResources.push_back(std::move(resource));
}

void CMPTaskStatusWindow::ReportResults(CFDictionaryRef, TAEServerEvent*, long*) {}

void CMPTaskStatusWindow::FinishCreate() {
    if (OSStatus status = MPCreateQueue(&fStatusQueue))
        RaiseOSErr(CODE_LOCATION, status);
    fStatusView = new CMPTaskStatusView(this, &fCancel, &fDone, fStatusQueue);
    GetViewManager()->AddView(fStatusView, nullptr, nullptr, false);
    fStatusView->MakeControls();
    CWindow::FinishCreate();
    if (WindowRef window = GetWindowRef())
        ChangeWindowAttributes(window, 0, kWindowCloseBoxAttribute);
    auto title = Adopt(CopySuggestedTitle());
    if (!title)
        title = Adopt(CopyTaskStatusTitle());
    if (title)
        SetName(title.Get());
    fMovesToSavedPosition = gStatusWindowCount == 0 && fPositionKey;
    ++gStatusWindowCount;
    fCounted = true;
    fStatusView->Layout();
    if (!fRequestEvent)
        return;
    if (AEEventIsFromOwnProcess(*fRequestEvent) && AEEventIsReplyRequested(*fRequestEvent)) {
        fWaitSynchronously = true;
        return;
    }
    fRequestEvent->Suspend();
    fEventSuspended = true;
}

bool CMPTaskStatusWindow::MakeUniqueIDSpecifier(CAEObjectSpecifier& inout) {
    inout.SetKeyLong(kWindowElementClass, formUniqueID, long(GetUniqueID()));
    return true;
}

// Placed where the last status window was, when it is the only one.
bool CMPTaskStatusWindow::RestoreCustomPosition() {
    if (!fMovesToSavedPosition)
        return false;
    RestoreWindowPosition(fPositionKey.Get());
    return true;
}

bool CMPTaskStatusWindow::Open(TAEServerEvent* event) {
    // One run per window: opening it again (after a close) only shows it.
    if (!fRunStarted && fStatusView) {
        fRunStarted = true;
        fStatusView->StartTimer();
        // The run holds the window until the chain has ended.
        TObjectRetain(static_cast<TObject*>(this));
        MPTaskID task = nullptr;
        if (OSStatus status = MPCreateTask(&RunTaskEntry, this, 0, nullptr, nullptr, nullptr, 0, &task)) {
            TObjectRelease(static_cast<TObject*>(this));
            fStatusView->StopTimer();
            RaiseOSErr(CODE_LOCATION, status);
        }
    }
    return CWindow::Open(event);
}

OSStatus CMPTaskStatusWindow::RunTaskEntry(void* parameter) {
    auto* window = static_cast<CMPTaskStatusWindow*>(parameter);
    {
        NSAutoreleasePool pool;
        window->RunChain();
        window->fDone.store(1);
    }
    // The end is reported at once rather than at the next poll.
    dispatch_async(dispatch_get_main_queue(), [window] {
        if (window->fStatusView)
            window->fStatusView->PollNow();
        window->fRunReleased = true;
        TObjectRelease(static_cast<TObject*>(window));
    });
    return noErr;
}

// A chain that cannot start (-128) ends the run at once; nothing reports it
// but the empty results. When the parameters cannot be handed to the first
// stage (-4960), the started chain is given its end mark instead, so that
// its stages end rather than wait for ever.
void CMPTaskStatusWindow::RunChain() {
    MPQueueID first = StartEngineChain(fEntries.Get(), fStatusQueue, &fCancel);
    if (!first)
        return;
    CFDictionaryRef copy = fParameters ? CFDictionaryCreateCopy(nullptr, fParameters.Get()) : nullptr;
    if (!copy || MPNotifyQueue(first, const_cast<void*>(static_cast<const void*>(copy)), nullptr, nullptr) != noErr) {
        if (copy)
            CFRelease(copy);
        if (MPNotifyQueue(first, nullptr, nullptr, reinterpret_cast<void*>(intptr_t(-1))) != noErr)
            return;
    }
    OSStatus waited = noErr;
    do
        waited = MPWaitOnQueue(fTerminationQueue, nullptr, nullptr, nullptr, kDurationForever);
    while (waited == kMPTimeoutErr);
}

void CMPTaskStatusWindow::RunEnded() {
    if (fInSynchronousWait)
        return;
    try {
        if (ConfirmClose(kAESaveOptionDontSave, nullptr, nullptr) == kAEAnswerSave)
            SendCloseEvent(0);
    } catch (Exception& e) {
        e.Display();
    }
}

void CMPTaskStatusWindow::ReportOnce() {
    if (fResultsReported)
        return;
    fResultsReported = true;
    try {
        long count = 0;
        ReportResults(fParameters.Get(), fRequestEvent.Get(), &count);
    } catch (Exception& e) {
        e.Display();
    }
}

void CMPTaskStatusWindow::FinishDeferredCloseEvent() {
    SmartPtr<TAEServerEvent> kept = std::move(fDeferredCloseEvent);
    if (!kept)
        return;
    try {
        kept->Finish();
    } catch (const Exception& e) {
        e.Log(false);
    }
}

int CMPTaskStatusWindow::ConfirmClose(int, AEFileRecord*, TAEServerEvent* event) {
    if (!IsRunDone()) {
        Cancel();
        if (event && event != fDeferredCloseEvent.Get()) {
            // An earlier close request still waiting gets its answer now: only the latest is kept.
            FinishDeferredCloseEvent();
            event->Suspend();
            fDeferredCloseEvent = SmartPtr<TAEServerEvent>(event);
        }
        return kAEAnswerCancel;
    }
    ReportOnce();
    FinishDeferredCloseEvent();
    return IsDocumentModalTarget() || IsReportSheetPending() ? kAEAnswerDontSave : kAEAnswerSave;
}

// A close request during the run waits (suspended) for the run to end; the
// window then closes on its own and the request gets its reply.
int CMPTaskStatusWindow::HandleCloseEvent(TAEServerEvent& event, AEResolveState& target, bool quitting) {
    if (!target.IsSelfTarget(this))
        return kAEValueStatusNotHandled;
    if (IsRunDone())
        return MAEOpenableObject::HandleCloseEvent(event, target, quitting);
    event.CheckForMissedParams();
    ConfirmClose(kAESaveOptionDontSave, nullptr, &event);
    return kAEValueStatusDone;
}

OSStatus CMPTaskStatusWindow::ConfirmCloseAsync(int savingOption, AECloseCompletion completion,
                                                MAEOpenableObject* context) {
    if (ConfirmClose(savingOption, nullptr, nullptr) != kAEAnswerSave)
        return userCanceledErr;
    return MAEOpenableObject::ConfirmCloseAsync(kAESaveOptionDontSave, completion, context);
}

bool CMPTaskStatusWindow::HandleKeyDown(UniChar character, UInt32, UInt32 modifiers, double) {
    if (!IsCancelKey(character, modifiers))
        return false;
    CancelFromKey();
    return true;
}

void CMPTaskStatusWindow::CancelFromKey() {
    Cancel();
    if (fStatusView && fStatusView->GetStopButton())
        fStatusView->GetStopButton()->Flash(0);
}

void CMPTaskStatusWindow::GetMinimumSize(short* width, short* height) {
    *width = kWindowWidth;
    *height = kWindowHeight;
}

void CMPTaskStatusWindow::GetMaximumSize(short* width, short* height) {
    *width = kWindowWidth;
    *height = kWindowHeight;
}

void CMPTaskStatusWindow::SetReportSheetPending(bool pending) {
    fReportSheetHold = pending ? SmartPtr<CWindow>(this) : SmartPtr<CWindow>();
}

// The user's cancel in the queue: a key press of Escape or Command-period
// (taken out of the queue when found).
bool CMPTaskStatusWindow::UserCancelIsQueued() {
    auto isCancelKey = [](EventRef event, void*) -> Boolean {
        if (GetEventClass(event) != kEventClassKeyboard || GetEventKind(event) != kEventRawKeyDown)
            return false;
        bool cancel = false;
        ReadKeyEvent(event, [&](UniChar character, UInt32, UInt32 modifiers, double) -> OSStatus {
            cancel = IsCancelKey(character, modifiers);
            return noErr;
        });
        return cancel;
    };
    EventQueueRef queue = GetMainEventQueue();
    EventRef found = FindSpecificEventInQueue(queue, isCancelKey, nullptr);
    if (!found)
        return false;
    RemoveEventFromQueue(queue, found);
    return true;
}

void CMPTaskStatusWindow::RunUntilDone() {
    if (!fWaitSynchronously)
        return;
    SmartPtr<CWindow> keepAlive(this);
    const bool wasWaiting = fInSynchronousWait;
    fInSynchronousWait = true;
    try {
        if (WindowRef window = GetWindowRef())
            ChangeWindowAttributes(window, 0, kWindowCloseBoxAttribute);
        if (fStatusView && fStatusView->GetStopButton())
            fStatusView->GetStopButton()->SetEnabled(false);
        static const EventTypeSpec kServed[] = {
            {kEventClassApplication, kEventAppActivated}, {kEventClassApplication, kEventAppDeactivated},
            {kEventClassWindow, kWindowUpdateEventKind},  {kEventClassWindow, kEventWindowActivated},
            {kEventClassWindow, kEventWindowDeactivated},
        };
        // A waited-for run answers only once the run has let go of the
        // window, so that its script never sees the closed window listed.
        while (!IsRunDone() || !fRunReleased) {
            EventRef event = nullptr;
            if (ReceiveNextEvent(GetEventTypeCount(kServed), kServed, kPollInterval, true, &event) == noErr && event) {
                SendEventToEventTarget(event, GetEventDispatcherTarget());
                ReleaseEvent(event);
            }
            if (!IsRunDone() && UserCancelIsQueued())
                Cancel();
        }
        if (IsOpened() && ConfirmClose(kAESaveOptionDontSave, nullptr, nullptr) != kAEAnswerDontSave)
            Close(kAESaveOptionSave, nullptr);
    } catch (Exception& e) {
        e.Display();
    }
    fInSynchronousWait = wasWaiting;
}

void CMPTaskStatusWindow::Finalize() {
    if (fCounted) {
        fCounted = false;
        if (--gStatusWindowCount == 0 && fPositionKey && GetWindowRef())
            SaveWindowPosition(fPositionKey.Get());
    }
    if (fEventSuspended && fRequestEvent) {
        fEventSuspended = false;
        try {
            fRequestEvent->Finish();
        } catch (const Exception& e) {
            e.Log(false);
        }
    }
    FinishDeferredCloseEvent();
    if (fStatusView)
        fStatusView->StopTimer();
    CWindow::Finalize();
    fStatusView = nullptr;  // gone with the window's views
    // The run's texts, results and reply are freed once the request is done
    // with them; then the memory they took goes back to the system, so that
    // the program does not stay at its largest size after a large search.
    // (Off the main thread: giving back a large run's memory takes a while.)
    dispatch_async(dispatch_get_global_queue(0, 0), [] { ReturnFreeMemoryToSystem(); });
}
