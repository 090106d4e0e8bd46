#pragma once
// A long text command's core on a Multiprocessing task while the main thread
// keeps a cancellable progress sheet up and polls.
//
// The core reports on its progress queue: (0, maximum) sets the sheet's
// range, (1, position) moves it. It reads the cancel flag before each step
// and answers userCanceledErr when it finds it set. When the user cancels,
// the flag is set, cancelling is switched off and the sheet turns
// indeterminate until the core has stopped. RunTextCommandTask returns only
// after the task has ended, so the core may use everything its caller owns.

#include "Multiprocessing/Multiprocessing.h"

#include <atomic>
#include <functional>

enum : intptr_t {
    kTextCommandProgressMaximum = 0,
    kTextCommandProgressPosition = 1,
};

using TextCommandCore = std::function<OSStatus(MPQueueID progress, const std::atomic<bool>& cancel)>;

// Runs core on its own task under a sheet titled title over count steps;
// answers the core's status, or the status of making the queues or the task.
OSStatus RunTextCommandTask(CFStringRef title, SInt32 count, const TextCommandCore& core);

class StProgressController;

// Whether a line command stops after done lines: the cancel flag when given,
// else the user on the progress sheet (main thread only) when given.
bool LineCommandShouldStop(StProgressController* progress, const std::atomic<bool>* cancel, size_t done);

// Posts (kind, value) to a progress queue; nothing for kInvalidID.
void PostTextCommandProgress(MPQueueID progress, intptr_t kind, intptr_t value);
