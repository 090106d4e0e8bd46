#include "controls/NSTimer-Blocks.h"

namespace {

// The copy of the block a timer carries as its user info.
class TimerBlock : public NSObject {
public:
    explicit TimerBlock(NSTimerBlocks::Block block) : fBlock(std::move(block)) {}
    const char* className() const override { return "NSTimerBlock"; }
    void run() const {
        if (fBlock)
            fBlock();
    }

protected:
    ~TimerBlock() override = default;

private:
    NSTimerBlocks::Block fBlock;
};

// The timer's action: runs the block the timer still has, then invalidates
// the timer, which releases the block.
void RunBlockTimer(NSTimer* timer) {
    if (auto* block = NSDynamicCast<TimerBlock>(timer->userInfo())) {
        block->retain();
        block->run();
        block->release();
    }
    timer->invalidate();
}

// Hands the new block copy over to the timer (which retains it).
template <class Make> NSTimer* WithBlockCopy(NSTimerBlocks::Block block, Make make) {
    auto* copy = new TimerBlock(std::move(block));
    NSTimer* timer = make(copy);
    copy->release();
    return timer;
}

}  // namespace

namespace NSTimerBlocks {

NSTimer* scheduledTimerWithTimeInterval(NSTimeInterval interval, Block block) {
    return WithBlockCopy(std::move(block), [&](TimerBlock* copy) {
        return NSTimer::scheduledTimerWithTimeInterval(interval, RunBlockTimer, copy, false);
    });
}

NSTimer* timerWithTimeInterval(NSTimeInterval interval, Block block) {
    return WithBlockCopy(std::move(block), [&](TimerBlock* copy) {
        return NSTimer::timerWithTimeInterval(interval, RunBlockTimer, copy, false);
    });
}

}  // namespace NSTimerBlocks
