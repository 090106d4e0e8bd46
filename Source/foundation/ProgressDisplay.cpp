#include "foundation/ProgressDisplay.h"

#include <atomic>

namespace {
std::atomic<ProgressDisplayMaker> gMaker{nullptr};
}

ProgressDisplayMaker SetProgressDisplayMaker(ProgressDisplayMaker maker) { return gMaker.exchange(maker); }

ProgressDisplay* MakeProgressDisplay(NSString* nibName, long count) {
    ProgressDisplayMaker maker = gMaker.load();
    return maker ? maker(nibName, count) : nullptr;
}
