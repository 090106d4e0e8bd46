/*
 * Shows a search's results while the search still runs. RunMultiFileSearchInteractively opens the
 * window and StartSearch makes a task, whose RunSearch starts the engine chain, sends it the
 * parameters and waits on the completion queue. The stages post entries and names to the progress
 * queue, which a repeating timer empties on the main thread. Once the task has set the finished
 * mark, a tick takes what is left and announces the outcome. Closing during a search only asks it
 * to stop; a second timer closes the window afterwards. The task holds the window until it ends.
 */
#include "pipeline/InteractiveSearchResultsWindow.h"

#include "AppleEvents/AESend.h"
#include "CoreFoundation/NSLog.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/StandardControls.h"
#include "find/CFindManager.h"
#include "find/CResultsList.h"
#include "find/CResultsPanelView.h"
#include "find/XQResultEntry.h"
#include "find/XTResultsList.h"
#include "foundation/CFUtilities.h"
#include "foundation/Exception.h"
#include "pipeline/CMFSTaskStatusWindow.h"
#include "pipeline/MPTransformTask.h"
#include "pipeline/TaskStatusStrings.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "windows/AlertSheets.h"
#include "windows/CButton.h"
#include "windows/CViewManager.h"

#include <chrono>

namespace {

constexpr double kTickInterval = 0.15;
constexpr double kTickBudgetMilliseconds = 100;
constexpr UInt32 kShortcutModifiers = cmdKey | shiftKey | optionKey | controlKey;
constexpr UniChar kEscapeCharacter = 27;
constexpr UInt32 kNoResultsSheet = 'NRst';

// The strip: the panel's header (33 high) from 300 after its left edge to
// 100 before its right edge; the indicator 310 from the panel's left, the
// Stop button's right edge 105 before the panel's right edge.
constexpr float kStripHeight = 33, kStripLeft = 300, kStripRightInset = 100;
constexpr float kIndicatorLeft = 310, kIndicatorWidth = 40, kIndicatorHeight = 12;
constexpr float kStopRightInset = 105, kStopWidth = 60, kStopHeight = 18;
constexpr float kNameLeft = kIndicatorLeft + kIndicatorWidth + 8;

bool IsStopKey(UniChar character, UInt32 modifiers) {
    // Bits other than these four, Caps Lock for one, are ignored: Escape stops the search with
    // Caps Lock on but not with Shift held, and the full stop needs Command alone.
    const UInt32 held = modifiers & kShortcutModifiers;
    return (character == kEscapeCharacter && held == 0) || (character == '.' && held == cmdKey);
}

// A queue carries bare pointers, so each of these two messages brings a reference that whoever
// takes it off the queue must release once. Values of other codes are left alone, as they need not
// be objects.
void ReleaseProgressValue(void* code, void* value) {
    const auto message = UInt32(uintptr_t(code));
    if (value && (message == kPipelineStatusCurrentName || message == kPipelineStatusResults))
        CFRelease(static_cast<CFTypeRef>(value));
}

}  // namespace

// --- The strip.

InteractiveSearchResultsProgressView::InteractiveSearchResultsProgressView(InteractiveSearchResultsWindow* window,
                                                                           MPQueueID progressQueue)
    : CView(window), fResultsWindow(window), fProgressQueue(progressQueue) {}

InteractiveSearchResultsProgressView::~InteractiveSearchResultsProgressView() { StopTimer(); }

void InteractiveSearchResultsProgressView::MakeControls() {
    fIndicator = new CButton(kHIProgressBarClassID, this, nullptr, 0, nullptr);
    ControlRef bar = fIndicator->GetControl();
    if (!bar)
        RaiseOSErr(CODE_LOCATION, errUnknownControl);
    const Boolean indeterminate = true;
    SetControlData(bar, 0, kControlProgressBarIndeterminateTag, sizeof indeterminate, &indeterminate);
    fStopButton = new CButton(kButtonKindPush, 0, 0, 0, nullptr, this, &StopClicked, 0, this);
    if (!fStopButton->GetControl())
        RaiseOSErr(CODE_LOCATION, errUnknownControl);
    auto title = Adopt(CopyTaskStatusString(kTaskStatusStopButton));
    fStopButton->SetTitle(title.Get());
}

void InteractiveSearchResultsProgressView::StopClicked(CButton*, UInt32, SInt32, void* refcon) {
    static_cast<InteractiveSearchResultsProgressView*>(refcon)->fResultsWindow->RequestStop();
}

void InteractiveSearchResultsProgressView::StartTimer() {
    if (!fTimer)
        fTimer.reset(CTimer::NewTimer(this, 0, nullptr, kTickInterval, true));
}

void InteractiveSearchResultsProgressView::StopTimer() { fTimer.reset(); }

// Runs on the main thread, since it changes the list and the view. A budget of 0 empties the
// queue; any other stops once that many milliseconds have gone by, leaving the rest for the next
// call.
void InteractiveSearchResultsProgressView::ProcessMessages(double budgetMilliseconds) {
    const auto start = std::chrono::steady_clock::now();
    bool nameChanged = false;
    void* code = nullptr;
    void* value = nullptr;
    while (MPWaitOnQueue(fProgressQueue, &code, &value, nullptr, kDurationImmediate) == noErr) {
        const auto message = UInt32(uintptr_t(code));
        if (message == kPipelineStatusResults && value) {
            fResultsWindow->AddResults(static_cast<CFArrayRef>(value));
        } else if (message == kPipelineStatusCurrentName && value) {
            auto name = static_cast<CFStringRef>(value);
            if (!fCurrentName || !CFEqual(name, fCurrentName.Get())) {
                fCurrentName = name;
                nameChanged = true;
            }
        }
        ReleaseProgressValue(code, value);
        // The time is looked at after a message, so a call that finds one makes progress: with a
        // budget of 100 and 30 ms a message, the sums 30, 60, 90 and 120 stop it after the fourth.
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        if (budgetMilliseconds != 0 && spent.count() >= budgetMilliseconds)
            break;
    }
    if (nameChanged)
        Invalidate();
}

void InteractiveSearchResultsProgressView::SearchEnded() {
    // The finished mark may be seen while a tick's budget has left messages waiting, so the queue
    // is emptied before the outcome is announced.
    ProcessMessages(0);
    StopTimer();
    fRunningLook = false;
    if (fIndicator)
        fIndicator->SetVisible(false);
    if (fStopButton)
        fStopButton->SetVisible(false);
    fCurrentName = nullptr;
    fResultsWindow->AnnounceEnd();
    Invalidate();
}

void InteractiveSearchResultsProgressView::TimerFired(CTimer*, UInt32, void*) {
    // Keeps the window, and with it this view, alive until the tick is over, whatever the calls
    // below set off.
    SmartPtr<CWindow> keepAlive(fResultsWindow);
    if (fResultsWindow->List() && fResultsWindow->List()->IsHandlingClick())
        return;  // the entries wait for the next tick
    try {
        ProcessMessages(kTickBudgetMilliseconds);
        if (fResultsWindow->IsSearchFinished())
            SearchEnded();
    } catch (Exception& e) {
        // The timer repeats, so without this the same error could be shown again at each tick.
        StopTimer();
        e.Display();
    }
}

void InteractiveSearchResultsProgressView::Layout() {
    CView* panel = fResultsWindow->Panel();
    if (!panel)
        return;
    const Rect area = panel->GetFrame();
    // In a panel from 0 to 1000 the strip runs from 300 to 900. In one only 350 wide the right
    // edge would be 250, left of the left edge; the maximum makes it 300, an empty strip.
    const Rect frame(area.top, area.left + kStripLeft, area.top + kStripHeight,
                     std::max(area.left + kStripLeft, area.right - kStripRightInset));
    if (!(frame == GetFrame()))
        SetFrame(frame);
    const float middle = area.top + kStripHeight / 2;
    if (fIndicator)
        fIndicator->SetFrame(Rect(middle - kIndicatorHeight / 2, area.left + kIndicatorLeft,
                                  middle + kIndicatorHeight / 2, area.left + kIndicatorLeft + kIndicatorWidth));
    if (fStopButton)
        fStopButton->SetFrame(Rect(middle - kStopHeight / 2, area.right - kStopRightInset - kStopWidth,
                                   middle + kStopHeight / 2, area.right - kStopRightInset));
}

void InteractiveSearchResultsProgressView::Draw(CGContextRef context) {
    if (!fCurrentName)
        return;
    auto format = Adopt(CopyTaskStatusString(kTaskStatusCurrentNameFormat));
    auto line = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format.Get(), fCurrentName.Get()));
    if (!line)
        return;
    const Rect frame = GetFrame();
    CView* panel = fResultsWindow->Panel();
    const float left = panel ? panel->GetFrame().left + kNameLeft : frame.left;
    // While the Stop button shows, the text ends 8 before it: in a panel 1000 wide the strip ends
    // at 900, the text at 900 - 5 - 60 - 8 = 827, and the button begins at 835.
    const float right = fRunningLook ? frame.right - (kStopRightInset - kStripRightInset) - kStopWidth - 8
                                     : frame.right;
    // In a panel 500 wide the strip ends at 400 and the text would end at 327, before its start at
    // 358, so none is drawn.
    if (right <= left)
        return;
    HIThemeTextInfo info;
    info.version = 1;
    info.fontID = kThemeSmallSystemFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushLeft;
    info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
    info.truncationPosition = kHIThemeTextTruncationMiddle;
    info.truncationMaxLines = 1;
    const HIRect box = CGRectMake(left, frame.top, right - left, frame.bottom - frame.top);
    HIThemeSetTextFill(kThemeTextColorPlacardActive, nullptr, context, kHIThemeOrientationNormal);
    HIThemeDrawTextBox(line.Get(), &box, &info, context, kHIThemeOrientationNormal);
}

// --- The window.

InteractiveSearchResultsWindow::InteractiveSearchResultsWindow(CFArrayRef stages, CFDictionaryRef parameters,
                                                               MPQueueID completionQueue, const AEDesc& settings,
                                                               CFStringRef title, bool filesOnly)
    : CSearchResultsWindow(title, nullptr, kResultsSummaryLine, settings, filesOnly),
      fStages(stages),
      fParameters(parameters),
      fCompletionQueue(completionQueue) {}

// Runs only after the task's hold is gone, so the task no longer waits on these queues. Deleting a
// queue does not release the objects still in it, so they are taken out first.
InteractiveSearchResultsWindow::~InteractiveSearchResultsWindow() {
    fCloseTimer.reset();
    if (fProgressQueue) {
        void* code = nullptr;
        void* value = nullptr;
        while (MPWaitOnQueue(fProgressQueue, &code, &value, nullptr, kDurationImmediate) == noErr)
            ReleaseProgressValue(code, value);
        MPDeleteQueue(fProgressQueue);
    }
    if (fCompletionQueue)
        MPDeleteQueue(fCompletionQueue);
}

SmartPtr<InteractiveSearchResultsWindow> InteractiveSearchResultsWindow::Create(
    CFArrayRef stages, CFDictionaryRef parameters, MPQueueID completionQueue, const AEDesc& settings,
    CFStringRef title, bool filesOnly) {
    auto* window = new (std::nothrow)
        InteractiveSearchResultsWindow(stages, parameters, completionQueue, settings, title, filesOnly);
    // The queue belongs to the window once there is one; with none it is deleted here, so the
    // caller hands it over in either case.
    if (!window) {
        MPDeleteQueue(completionQueue);
        RaiseOSErr(CODE_LOCATION, memFullErr);
    }
    return SmartPtr<InteractiveSearchResultsWindow>(window);
}

void InteractiveSearchResultsWindow::FinishCreate() {
    // Made before the view, which takes the queue's ID in its constructor. Without a panel there
    // is no progress view, and StartSearch then answers paramErr.
    if (OSStatus status = MPCreateQueue(&fProgressQueue))
        RaiseOSErr(CODE_LOCATION, status);
    CSearchResultsWindow::FinishCreate();
    if (!Panel())
        return;
    fProgressView = new InteractiveSearchResultsProgressView(this, fProgressQueue);
    GetViewManager()->AddView(fProgressView, nullptr, nullptr, false);
    fProgressView->MakeControls();
    fProgressView->Layout();
}

OSStatus InteractiveSearchResultsWindow::StartSearch() {
    if (fStarted)
        return noErr;
    if (!fProgressView)
        return paramErr;
    fStarted = true;
    fProgressView->StartTimer();
    // Taken before the task is made, because the task may end, and queue its release, before
    // MPCreateTask has returned.
    TObjectRetain(static_cast<TObject*>(this));  // the task's hold, let go on the main thread
    MPTaskID task = nullptr;
    if (OSStatus status = MPCreateTask(&SearchTask, this, 0, nullptr, nullptr, nullptr, 0, &task)) {
        // Counts as finished, so that the window can be closed normally and the running timer's
        // next tick ends the display.
        fFinished.store(1);
        TObjectRelease(static_cast<TObject*>(this));
        return status;
    }
    return noErr;
}

OSStatus InteractiveSearchResultsWindow::SearchTask(void* parameter) {
    auto* window = static_cast<InteractiveSearchResultsWindow*>(parameter);
    {
        NSAutoreleasePool pool;
        window->RunSearch();
        window->fFinished.store(1);
    }
    // If this is the last hold, the release destroys the window with its controls and timers,
    // which is main-thread work. The finished mark is set before it, while the window surely
    // exists.
    dispatch_async(dispatch_get_main_queue(), [window] { TObjectRelease(static_cast<TObject*>(window)); });
    return noErr;
}

// A chain that cannot start ends the search at once (-128); parameters that
// cannot be handed over (-4960) give the started chain its end mark, so that
// its stages end rather than wait for ever.
void InteractiveSearchResultsWindow::RunSearch() {
    // The stages get the address of fStop, a member of this window; the task's hold keeps it valid
    // while they run.
    MPQueueID first = StartEngineChain(fStages.Get(), fProgressQueue, &fStop);
    if (!first) {
        fError = userCanceledErr;
        return;
    }
    CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, fParameters.Get());
    // The copy's reference is given up with the message, and released here only when the message
    // could not be sent.
    if (!copy || MPNotifyQueue(first, const_cast<void*>(static_cast<const void*>(copy)), nullptr, nullptr) != noErr) {
        if (copy)
            CFRelease(copy);
        fError = -4960;
        // If not even the end mark gets through, the completion queue may never hear from the
        // chain, so waiting is left out. Otherwise the wait below still takes place, and the chain
        // is over before the task ends.
        if (MPNotifyQueue(first, nullptr, nullptr, reinterpret_cast<void*>(intptr_t(-1))) != noErr)
            return;
    }
    OSStatus waited = noErr;
    do
        waited = MPWaitOnQueue(fCompletionQueue, nullptr, nullptr, nullptr, kDurationForever);
    while (waited == kMPTimeoutErr);
    if (waited != noErr && fError == noErr)
        fError = OSErr(waited);
}

void InteractiveSearchResultsWindow::AddResults(CFArrayRef entries) {
    if (!List() || !entries)
        return;
    std::vector<ObjectRef<XQResultEntry*>> added;
    for (CFIndex i = 0; i < CFArrayGetCount(entries); ++i) {
        auto* object = static_cast<NSObject*>(const_cast<void*>(CFArrayGetValueAtIndex(entries, i)));
        if (auto* entry = dynamic_cast<XQResultEntry*>(object))
            added.emplace_back(entry);
    }
    if (!added.empty())
        List()->AddEntries(added);
}

void InteractiveSearchResultsWindow::AnnounceEnd() {
    if (fAnnounced || IsClosePending())
        return;
    fAnnounced = true;
    CFArrayRef results = CFDictionaryGetArray(fParameters.Get(), kPipelineResultsKey);
    if (!results) {
        NSLog(NSSTR("An interactive search ended without its results array (%d)."), -4960);
        return;
    }
    CFIndex count = 0;
    {
        // The results array is shared with the stages, so it is counted under the lock; the lock
        // ends with this block, before any sheet or notification.
        StResultsArrayLock lock;
        count = CFArrayGetCount(results);
    }
    auto search = Adopt(CopyDisplayedSearchString(fParameters.Get()));
    CFStringRef shown = search ? search.Get() : CFSTR("");
    if (count > 0) {
        // The two formats take different arguments: for 1 result just the search string, for 12
        // the number 12 as a long and then the string.
        auto text = Adopt(count == 1 ? CopyFormatted(kMFSFoundOneFormat, shown)
                                     : CopyFormatted(kMFSFoundManyFormat, long(count), shown));
        PostFindNotification(CFSTR("Multi-File Search Completed"), text.Get());
        return;
    }
    if (IsStopRequested())
        return;  // stopped before anything was found: nothing to announce
    const bool grep = CFDictionaryGetBoolean(fParameters.Get(), CFSTR("UseGrep"), false);
    auto text = Adopt(CopyFormatted(grep ? kMFSNoResultsGrepFormat : kMFSNoResultsLiteralFormat, shown));
    auto message = Adopt(CopyTaskStatusString(kMFSNoResultsMessage));
    // The sheet kind comes back in SheetFinished, which closes the empty window once the sheet is
    // dismissed.
    BeginAlertSheet(kAlertNoteAlert, message.Get(), kAlertDefaultTitle, nullptr, nullptr, this, this, kNoResultsSheet,
                    nullptr, text.Get());
    PostFindNotification(CFSTR("Multi-File Search Completed"), text.Get());
}

void InteractiveSearchResultsWindow::SheetFinished(OSType button, UInt32 sheetKind, void* data) {
    if (sheetKind != kNoResultsSheet) {
        CSearchResultsWindow::SheetFinished(button, sheetKind, data);
        return;
    }
    SmartPtr<CWindow> keepAlive(this);
    try {
        SendCloseEvent(0);
    } catch (Exception& e) {
        e.Display();
    }
}

bool InteractiveSearchResultsWindow::HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers,
                                                   double when) {
    if (!IsSearchFinished() && IsStopKey(character, modifiers)) {
        RequestStop();
        if (fProgressView && fProgressView->GetStopButton())
            fProgressView->GetStopButton()->Flash(0);
        return true;
    }
    return CSearchResultsWindow::HandleKeyDown(character, keyCode, modifiers, when);
}

int InteractiveSearchResultsWindow::ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event) {
    if (fStarted && !IsSearchFinished()) {
        RequestStop();
        if (!fCloseTimer)
            fCloseTimer = std::make_unique<CloseTimer>(this);
        return kAEAnswerCancel;  // closed later, once the search has ended
    }
    if (IsDocumentModalTarget())
        return kAEAnswerDontSave;
    return CSearchResultsWindow::ConfirmClose(savingOption, file, event);
}

OSStatus InteractiveSearchResultsWindow::ConfirmCloseAsync(int savingOption, AECloseCompletion completion,
                                                           MAEOpenableObject* context) {
    if (fStarted && !IsSearchFinished()) {
        // Called for what it does, the stop request and the close timer; its answer is not needed,
        // as the caller is told userCanceledErr.
        ConfirmClose(savingOption, nullptr, nullptr);
        return userCanceledErr;
    }
    return CSearchResultsWindow::ConfirmCloseAsync(savingOption, completion, context);
}

void InteractiveSearchResultsWindow::CloseWhenFinished() {
    if (!IsSearchFinished())
        return;
    SmartPtr<CWindow> keepAlive(this);
    // Taken out of the member before closing: were it still there, a window that goes away with
    // this method's hold would delete the timer whose callback is running. With the member empty,
    // a later close can also make a new one.
    std::unique_ptr<CloseTimer> timer = std::move(fCloseTimer);
    if (fProgressView)
        fProgressView->ProcessMessages(0);  // the entries found so far stay with the window until it goes
    try {
        SendCloseEvent(0);
    } catch (Exception& e) {
        e.Display();
    }
    // The timer goes only now: it is the one calling.
    dispatch_async(dispatch_get_main_queue(), [released = timer.release()] { delete released; });
}

InteractiveSearchResultsWindow::CloseTimer::CloseTimer(InteractiveSearchResultsWindow* window) : fWindow(window) {
    fTimer.reset(CTimer::NewTimer(this, 0, nullptr, kTickInterval, true));
}

void InteractiveSearchResultsWindow::CloseTimer::TimerFired(CTimer*, UInt32, void*) { fWindow->CloseWhenFinished(); }

// --- Starting one.

bool WantsInteractiveResults(TAEServerEvent* requestEvent) {
    // Interactive results have to be asked for: no event, no 'Opts' record in it or no 'Intr' in
    // that record all mean false, and the quiet flags keep absence from being an error.
    if (!requestEvent)
        return false;
    CAETempDesc record;
    const CAERecord& parameters = CAERecord::Over(requestEvent->GetEvent());
    if (!parameters.GetParamDesc('Opts', record, typeAERecord, kAEFlagQuiet | kAEFlagCoercionQuiet) ||
        record.IsNull())
        return false;
    const CAERecord& options = CAERecord::Over(static_cast<const AEDesc&>(*record.Ptr()));
    return options.GetBoolean('Intr', false, kAEFlagQuiet | kAEFlagCoercionQuiet);
}

void RunMultiFileSearchInteractively(CFArrayRef stages, CFDictionaryRef parameters, MPQueueID completionQueue,
                                     TAEServerEvent* requestEvent, std::shared_ptr<void> resources) {
    CAETempRecord settings;
    MakeFindSettings(parameters, settings);
    auto search = Adopt(CopyDisplayedSearchString(parameters));
    auto title = Adopt(CopyFormatted(kMFSResultsTitleFormat, search ? search.Get() : CFSTR("")));
    const bool filesOnly =
        requestEvent &&
        CAERecord::Over(requestEvent->GetEvent()).GetBoolean('Excl', false, kAEFlagQuiet | kAEFlagCoercionQuiet);
    SmartPtr<InteractiveSearchResultsWindow> window = InteractiveSearchResultsWindow::Create(
        stages, parameters, completionQueue, *settings.Ptr(), title.Get(), filesOnly);
    // The search goes on after this function returns, so what it uses is tied to the window rather
    // than to this call.
    window->KeepUntilDisposed(std::move(resources));
    if (!window->Open(nullptr))
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    window->Show();
    SelectWindow(window->GetWindowRef());
    // Last, because StartSearch needs the progress view that FinishCreate makes.
    if (OSStatus status = window->StartSearch())
        RaiseOSErr(CODE_LOCATION, status);
    if (!requestEvent)
        return;
    // The reply names the window and holds no results, as the search has only begun; without a
    // specifier the record is empty.
    CAETempRecord reply;
    reply.InitList(CAEList::kInitRecord);
    CAEObjectSpecifier specifier;
    if (window->MakeSpecifier(specifier, 0, nullptr, nullptr))
        reply.PutParamDesc('MWnd', *specifier.Ptr(), 0);
    requestEvent->SetResultDesc(*reply.Ptr(), true);
    requestEvent->SetReplyType(typeAERecord, 0);
}
