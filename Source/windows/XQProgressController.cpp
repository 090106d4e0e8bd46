/*
 * A progress panel is driven from inside the operation that occupies the main thread: each
 * doProgress runs the run loop for one pass, which lets due timers and main-queue blocks run. The
 * ready timer only sets a flag, on which doProgress later shows the panel; the value timer moves
 * the bar; the event timer notices a closed panel. Title, subtitle and reset are queued, so they
 * take effect in a later pass. The button, endProgress, a closed panel and the destructor all end
 * in cancelProgress, after which the panel is not shown again.
 */
#include "windows/XQProgressController.h"

#include "AppKit/ProgressPanel.h"
#include "Runtime/PlatformRuntime.h"
#include "CoreFoundation/CFBundle.h"
#include "Dispatch/Dispatch.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/AppIdentity.h"
#include "foundation/ObjectRef.h"
#include "windows/ModalSessionHooks.h"

#include <atomic>

namespace {

constexpr CFTimeInterval kEventCheckInterval = 0.5;
constexpr CFTimeInterval kValueUpdateInterval = 0.1;

// Read when a controller makes its ready timer, so a change affects only controllers created
// afterwards.
std::atomic<CFTimeInterval> gDisplayDelay{2.0};

ObjectRef<NSTimer*> Schedule(CFTimeInterval interval, bool repeats, std::function<void()> action) {
    return NSTimer::scheduledTimerWithTimeInterval(interval, repeats,
                                                   [action = std::move(action)](NSTimer*) { action(); });
}

void Invalidate(ObjectRef<NSTimer*>& timer) {
    // An empty reference is passed over, which lets cancelProgress run twice, as when endProgress
    // is followed by the destructor.
    if (timer)
        timer->invalidate();
    timer.Reset();
}

}  // namespace

bool XQProgressController::IsKnownProgressNib(NSString* nibName) {
    // Null is tested first because CFEqual must not be given null; it counts as a known name.
    if (!nibName || CFEqual(nibName, CFSTR("ProgressDialog")) || CFEqual(nibName, CFSTR("ProgressDialogWithResults")))
        return true;
    NSLog(NSSTR("No progress window named %@"), nibName);
    return false;
}

XQProgressController* XQProgressController::createProgressControllerFromNib(NSString* nibName, long count) {
    if (!IsKnownProgressNib(nibName))
        return nullptr;
    return new XQProgressController(nibName, count);
}

void XQProgressController::installAsProgressDisplayMaker() {
    SetProgressDisplayMaker([](NSString* nibName, long count) -> ProgressDisplay* {
        return createProgressControllerFromNib(nibName, count);
    });
}

void XQProgressController::setDisplayDelay(CFTimeInterval seconds) { gDisplayDelay = seconds; }
CFTimeInterval XQProgressController::displayDelay() { return gDisplayDelay; }

XQProgressController::XQProgressController(NSString*, long count) : fPanel(std::make_unique<ProgressPanel>()) {
    fPanel->SetCancelAction([this] { cancelButtonWasClicked(); });
    windowDidLoad();
    fCanCancel = true;
    // This only queues the reset. The count reaches the fields and the bar when the main queue is
    // next served, and the queued block holds a reference until then.
    resetProgress(count, 0);
    // The timers capture the bare controller without retaining it, so they must be invalidated
    // before it goes; the destructor sees to that through cancelProgress.
    fReadyTimer = Schedule(displayDelay(), false, [this] { fReadyToStartProgress = true; });
    fEventCheckTimer = Schedule(kEventCheckInterval, true, [this] { eventCheckTimerDidFire(); });
    fValueUpdateTimer = Schedule(kValueUpdateInterval, true, [this] { valueUpdateTimerDidFire(); });
}

XQProgressController::~XQProgressController() { cancelProgress(false); }

void XQProgressController::windowDidLoad() {
    ObjectRef<CFStringRef> name = Adopt(CopyApplicationName());
    ObjectRef<CFStringRef> title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ Progress"), name.Get()));
    fPanel->SetWindowTitle(title);
}

void XQProgressController::performOnMainQueue(std::function<void(XQProgressController*)> block) {
    // Taken on the calling thread, before the block is queued, so the controller cannot go in
    // between. The matching release runs on the main queue after the block.
    retain();
    dispatch_async(dispatch_get_main_queue(), [this, block = std::move(block)] {
        block(this);
        release();
    });
}

void XQProgressController::setProgressTitle(NSString* title) {
    // Copied before queueing, so a mutable string that the caller changes afterwards does not
    // alter the title. Null stays null.
    ObjectRef<CFStringRef> copy = Adopt(title ? CFStringCreateCopy(nullptr, title) : nullptr);
    performOnMainQueue([copy](XQProgressController* self) {
        self->fTaskTitle = const_cast<NSString*>(copy.Get());
        self->fPanel->SetTaskTitle(copy);
    });
}

void XQProgressController::setProgressSubtitle(NSString* subtitle) {
    ObjectRef<CFStringRef> copy = Adopt(subtitle ? CFStringCreateCopy(nullptr, subtitle) : nullptr);
    performOnMainQueue([copy](XQProgressController* self) {
        self->fSubTitle = const_cast<NSString*>(copy.Get());
        self->fPanel->SetSubtitle(copy);
    });
}

void XQProgressController::resetProgress(long count, long initialPosition) {
    performOnMainQueue([count, initialPosition](XQProgressController* self) { self->applyReset(count, initialPosition); });
}

void XQProgressController::applyReset(long count, long position) {
    // An indeterminate bar has no range: the maximum and current value keep whatever they held
    // before.
    if (count < 1) {
        fIsIndeterminate = true;
        fPanel->SetIndeterminate(true);
        return;
    }
    fIsIndeterminate = false;
    fMaxValue = count;
    fCurrentValue = position;
    fPanel->SetIndeterminate(false);
    fPanel->SetMaximum(static_cast<double>(count));
    fPanel->SetValue(static_cast<double>(position));
    // Drops a position reported before the reset but not yet drawn. Otherwise a waiting 80 would
    // be written over the new start at the next tick of the value timer.
    fNextControlValue = -1;
}

bool XQProgressController::doProgress(long position) {
    // Only noted here; the value timer draws it. Since -1 means that nothing is waiting, a
    // negative position never reaches the bar.
    fNextControlValue = position;
    retain();  // a timer or block run below may end the display
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    // Tested after the run-loop pass, which may itself have set the ready flag or ended the
    // display. While the application is not active the panel stays hidden, and the next call tries
    // again.
    if (!fDidCancel && !fEnded && fReadyToStartProgress && !fModalSession && PlatformApplicationIsActive()) {
        fPanel->Show();
        fModalSession = true;
        ModalSessionBegan(false);
        fIsVisible = true;
    }
    // Read before the release, which may destroy the controller.
    const bool cancelled = fDidCancel;
    release();
    return cancelled;
}

void XQProgressController::allowCancellation(bool allow) {
    fCanCancel = allow;
    fPanel->SetCancelEnabled(allow);
}

void XQProgressController::setCancelButtonToStopString() {
    ObjectRef<CFStringRef> stop =
        Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("Stop"), CFSTR(""), nullptr));
    fPanel->SetCancelTitle(stop ? stop.Get() : CFSTR("Stop"));
}

void XQProgressController::cancelButtonWasClicked() { cancelProgress(true); }

void XQProgressController::endProgress() { cancelProgress(false); }

void XQProgressController::eventCheckTimerDidFire() {
    // Events of other kinds are served by the main loop itself; what is left
    // is a window closed from outside, which counts as the user stopping.
    if (fModalSession && !fPanel->IsVisible())
        cancelProgress(true);
}

void XQProgressController::valueUpdateTimerDidFire() {
    if (fNextControlValue < 0)
        return;
    // Only the latest position counts: 5, 6 and 7 reported between two ticks give a single update
    // to 7.
    fCurrentValue = fNextControlValue;
    fPanel->SetValue(static_cast<double>(fCurrentValue));
    fNextControlValue = -1;
}

void XQProgressController::cancelProgress(bool userStopped) {
    // The flag is set here but never cleared, so an endProgress after the user's stop still leaves
    // the operation reported as cancelled.
    if (userStopped)
        fDidCancel = true;
    fEnded = true;
    if (fModalSession) {
        // Cleared before the panel closes, so each ModalSessionBegan is matched by one
        // ModalSessionEnded even if closing leads back here.
        fModalSession = false;
        fPanel->Close();
        ModalSessionEnded();
    }
    invalidateTimers();
}

void XQProgressController::invalidateTimers() {
    Invalidate(fReadyTimer);
    Invalidate(fEventCheckTimer);
    Invalidate(fValueUpdateTimer);
}
