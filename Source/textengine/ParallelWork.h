#pragma once
// Work over a large text split into independent parts: each part on
// whichever processor is free, the caller among them, returning once all
// are done. The text must not change meanwhile, and each part's work may
// write only what is its own.

#include "Dispatch/Dispatch.h"

#include <cstddef>

// work(i) for every i in [0, count); in this thread alone when there is
// only one part.
template <class Work> void ForEachPartInParallel(size_t count, Work work) {
    if (count < 2) {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    dispatch_apply(count, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), work);
}
