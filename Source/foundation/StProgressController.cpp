/*
 * Passes an operation's progress calls on to one display, and does nothing when there is none. The
 * constructors that make a display keep the reference MakeProgressDisplay hands them, while the
 * wrapping one retains its argument, so the destructor's single release balances either case. The
 * ownership flag decides just whether the display is also ended.
 */
#include "foundation/StProgressController.h"

#include "foundation/NSString-XQExtensions.h"

StProgressController::StProgressController(SInt16 listID, SInt16 index, SInt32 count)
    : fController(MakeProgressDisplay(nullptr, count)), fOwnsProgress(true) {
    SetTitle(listID, index);
}

StProgressController::StProgressController(const ProgressNib& nib, SInt32 count)
    : fController(MakeProgressDisplay(nib.name, count)), fOwnsProgress(true) {}

// A null title leaves the window's own title alone, whereas the NSString constructor passes null
// on to the display.
StProgressController::StProgressController(CFStringRef title, SInt32 count)
    : fController(MakeProgressDisplay(nullptr, count)), fOwnsProgress(true) {
    if (title)
        SetTitle(const_cast<NSString*>(title));
}

StProgressController::StProgressController(NSString* title, SInt32 count)
    : fController(MakeProgressDisplay(nullptr, count)), fOwnsProgress(true) {
    SetTitle(title);
}

// The retain keeps the display alive for this scope even if its maker lets go earlier.
StProgressController::StProgressController(ProgressDisplay* controller)
    : fController(controller), fOwnsProgress(false) {
    if (fController)
        fController->retain();
}

StProgressController::~StProgressController() {
    if (!fController)
        return;
    // Ending comes before the release, which may give up the last reference.
    if (fOwnsProgress)
        fController->endProgress();
    fController->release();
}

void StProgressController::SetTitle(NSString* title) {
    if (fController)
        fController->setProgressTitle(title);
}

void StProgressController::SetTitle(SInt16 listID, SInt16 index) {
    SetTitle(XQExtensions::stringFromStringListResource(listID, index));
}

void StProgressController::SetSubtitle(CFStringRef subtitle) {
    if (fController)
        fController->setProgressSubtitle(const_cast<NSString*>(subtitle));
}

void StProgressController::SetSubtitleIfNotNull(CFStringRef subtitle) {
    if (subtitle)
        SetSubtitle(subtitle);
}

void StProgressController::SetSubtitle(SInt16 listID, SInt16 index) {
    SetSubtitle(XQExtensions::stringFromStringListResource(listID, index));
}

// Without a display the answer is false, so the operation runs to its end as if not cancelled.
bool StProgressController::DoProgress(SInt32 position) { return fController && fController->doProgress(position); }

void StProgressController::Reset(SInt32 count, SInt32 initialPosition) {
    if (fController)
        fController->resetProgress(count, initialPosition);
}

void StProgressController::AllowCancellation(bool allow) {
    if (fController)
        fController->allowCancellation(allow);
}

void StProgressController::SetCancelButtonToStop() {
    if (fController)
        fController->setCancelButtonToStopString();
}
