#pragma once
// The report of a failed drop. A drop handler must not put up an alert
// inside the drag, so it leaves the status here: a one-shot timer with the
// message 'DrgE' (delay 0) then takes the status, forgets its timer and shows
// the standard error alert for it. A second drop before that overwrites the
// status. userCanceledErr and dragNotAcceptedErr are not reported. Main thread only.

#include "HIToolbox/Drag.h"

// Stores the status and starts the timer unless it is running.
void ReportDropStatus(OSStatus status);
// The status waiting for the timer (0 when none), and whether it runs.
OSStatus GetPendingDropStatus();
bool IsDropStatusTimerRunning();

constexpr UInt32 kDropStatusTimerMessage = 'DrgE';
