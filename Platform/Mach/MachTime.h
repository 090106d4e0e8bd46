#pragma once
// The machine clock: ticks of a monotonic clock and their length.
// Ticks are nanoseconds here, so the time base is 1/1.

#include <cstdint>

using kern_return_t = int;
constexpr kern_return_t KERN_SUCCESS = 0;

struct mach_timebase_info_data_t {
    uint32_t numer;
    uint32_t denom;
};
using mach_timebase_info_t = mach_timebase_info_data_t*;

// Ticks since an arbitrary moment; never goes back.
uint64_t mach_absolute_time();
// Nanoseconds per tick = numer / denom.
kern_return_t mach_timebase_info(mach_timebase_info_t info);
