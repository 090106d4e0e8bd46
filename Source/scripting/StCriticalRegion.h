#pragma once
// StCriticalRegion: holds one to four critical regions for the time of a
// scope. Every holder enters its regions in one order (ascending address), and
// a holder that meets a busy region leaves everything it holds and starts
// over, so two threads taking overlapping sets cannot wait on each other.
// Between attempts the holder yields, then sleeps a little longer each time,
// so contention does not burn a processor.

#include "Multiprocessing/Multiprocessing.h"

class StCriticalRegion {
public:
    // Takes up to `count` regions from the arguments, stopping at the first
    // null; callers end the list with a null.
    StCriticalRegion(int count, MPCriticalRegionID first, ...);
    ~StCriticalRegion();
    StCriticalRegion(const StCriticalRegion&) = delete;
    StCriticalRegion& operator=(const StCriticalRegion&) = delete;

    int GetCount() const { return fCount; }
    MPCriticalRegionID GetRegion(int index) const { return fRegions[index]; }

private:
    void EnterAll();
    // Enters every region or none: true when all are held.
    bool TryEnterAll();
    void LeaveFirst(int entered);

    static constexpr int kMaxRegions = 4;
    MPCriticalRegionID fRegions[kMaxRegions] = {};
    int fCount = 0;
};
