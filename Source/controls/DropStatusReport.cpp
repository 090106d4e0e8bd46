/*
 * Holds the status of a failed drop until a timer without delay shows the alert for it. The single
 * reporter owns both the status and the timer, and the presence of the timer is what tells whether
 * a report is under way.
 */
#include "controls/DropStatusReport.h"

#include "foundation/CTimer.h"
#include "foundation/ErrorAlerts.h"

#include <memory>

namespace {

// The pending status and its timer, kept for the life of the process.
class DropStatusReporter : public CTimerTarget {
public:
    void Report(OSStatus status) {
        fPendingStatus = status;
        if (!fTimer)
            fTimer.reset(CTimer::NewTimer(this, kDropStatusTimerMessage, nullptr, 0, false));
    }

    OSStatus PendingStatus() const { return fPendingStatus; }
    bool TimerRunning() const { return fTimer != nullptr; }

    void TimerFired(CTimer* timer, UInt32 message, void*) override {
        if (message != kDropStatusTimerMessage || timer != fTimer.get())
            return;
        // Status and timer are cleared before the alert, so a drop reported while ShowErrorAlert
        // runs starts a timer of its own instead of being lost.
        const OSStatus status = fPendingStatus;
        fPendingStatus = noErr;
        fTimer.reset();
        ShowErrorAlert(status);
    }

private:
    OSStatus fPendingStatus = noErr;
    std::unique_ptr<CTimer> fTimer;
};

DropStatusReporter& Reporter() {
    static auto* reporter = new DropStatusReporter;  // never destroyed: timers may outlive static teardown
    return *reporter;
}

}  // namespace

void ReportDropStatus(OSStatus status) {
    if (status == dragNotAcceptedErr || status == userCanceledErr)
        return;
    Reporter().Report(status);
}

OSStatus GetPendingDropStatus() { return Reporter().PendingStatus(); }

bool IsDropStatusTimerRunning() { return Reporter().TimerRunning(); }
