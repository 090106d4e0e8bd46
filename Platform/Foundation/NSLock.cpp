/*
 * Implements the timed wait of NSCondition, taking the limit in fractional seconds.
 */
#include "Foundation/NSLock.h"

#include <chrono>

bool NSCondition::waitForInterval(NSTimeInterval seconds) {
    // With no time to wait this returns without releasing the mutex.
    if (seconds <= 0)
        return false;
    return fCondition.wait_for(fMutex, std::chrono::duration<double>(seconds)) == std::cv_status::no_timeout;
}
