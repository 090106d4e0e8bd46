/*
 * Reads the system's monotonic clock as one 64-bit count of nanoseconds.
 */
#include "Mach/MachTime.h"

#include <ctime>

uint64_t mach_absolute_time() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying; 2 s and 5 ns give 2000000005.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

kern_return_t mach_timebase_info(mach_timebase_info_t info) {
    if (!info)
        return 4;  // KERN_INVALID_ARGUMENT
    info->numer = 1;
    info->denom = 1;
    return KERN_SUCCESS;
}
