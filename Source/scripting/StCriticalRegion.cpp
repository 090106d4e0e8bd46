#include "scripting/StCriticalRegion.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <thread>

StCriticalRegion::StCriticalRegion(int count, MPCriticalRegionID first, ...) {
    va_list arguments;
    va_start(arguments, first);
    MPCriticalRegionID region = first;
    for (int taken = 0; taken < count && taken < kMaxRegions && region; ++taken) {
        fRegions[fCount++] = region;
        if (taken + 1 < count && taken + 1 < kMaxRegions)
            region = va_arg(arguments, MPCriticalRegionID);
    }
    va_end(arguments);
    if (count >= 2)
        std::sort(fRegions, fRegions + fCount, [](MPCriticalRegionID a, MPCriticalRegionID b) {
            return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
        });
    EnterAll();
}

StCriticalRegion::~StCriticalRegion() {
    for (int index = 0; index < fCount; ++index) {
        OSStatus err = MPExitCriticalRegion(fRegions[index]);
        if (err)
            std::printf("StCriticalRegion dtor: error %ld exiting critical region %p\n", long(err),
                        static_cast<void*>(fRegions[index]));
    }
}

void StCriticalRegion::EnterAll() {
    // Back off between attempts: yield a few times, then sleep with a growing
    // pause (bounded), so a holder busy for long is not polled hot.
    for (unsigned attempt = 0; !TryEnterAll(); ++attempt) {
        if (attempt < 8)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(std::min(50u << std::min(attempt - 8, 6u), 2000u)));
    }
}

bool StCriticalRegion::TryEnterAll() {
    for (int index = 0; index < fCount; ++index) {
        if (MPEnterCriticalRegion(fRegions[index], kDurationImmediate) == kMPTimeoutErr) {
            LeaveFirst(index);
            return false;
        }
    }
    return true;
}

void StCriticalRegion::LeaveFirst(int entered) {
    for (int index = entered - 1; index >= 0; --index)
        MPExitCriticalRegion(fRegions[index]);
}
