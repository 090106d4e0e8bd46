#pragma once
// The category Blocks on NSTimer: a timer that runs a block once after a
// delay. The timer keeps a copy of the block as its user info; when it fires
// the block runs once, the copy is released and the timer invalidated. A timer
// invalidated before it fires never runs its block and releases it at once.
// The block runs on the thread of the run loop the timer was added to.

#include "CoreFoundation/CFRunLoop.h"

#include <functional>

namespace NSTimerBlocks {
using Block = std::function<void()>;

// Scheduled on the current run loop in its default mode (autoreleased; the
// run loop keeps it until it fired).
NSTimer* scheduledTimerWithTimeInterval(NSTimeInterval interval, Block block);
// The same timer, not scheduled: it runs only once added to a run loop.
NSTimer* timerWithTimeInterval(NSTimeInterval interval, Block block);
}  // namespace NSTimerBlocks
