#pragma once
// Grand Central Dispatch: queues, groups, semaphores, once-only blocks.
//
// Blocks are std::function. The main queue is the application's main loop:
// its blocks run there one after another in the order they were queued (also
// when the loop runs nested, e.g. in StPlatformRuntime::runOnce), and what they
// autorelease is drained after each batch. The global queues and the queues
// made with dispatch_queue_create run on one pool of worker threads, as many as
// there are cores (more while workers wait inside dispatch_sync, group and
// semaphore waits or dispatch_apply, so that waiting never starves the pool);
// each block runs in an autorelease pool of its own.
//
// An exception escaping a block ends the process, reporting it on stderr.
//
// Dispatch objects are objects of the CF family: dispatch_retain/dispatch_release
// (or CFRetain/CFRelease) count them; the main and global queues are immortal.

#include "CoreFoundation/CFBase.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

using dispatch_block_t = std::function<void()>;
using dispatch_function_t = void (*)(void* context);

// ---------------------------------------------------------------------------
// Time: nanoseconds of the monotonic clock.

using dispatch_time_t = uint64_t;
constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~0ULL;

constexpr uint64_t NSEC_PER_SEC = 1000000000ULL;
constexpr uint64_t NSEC_PER_MSEC = 1000000ULL;
constexpr uint64_t USEC_PER_SEC = 1000000ULL;
constexpr uint64_t NSEC_PER_USEC = 1000ULL;

// `when` (DISPATCH_TIME_NOW: now) plus `delta` nanoseconds; FOREVER stays FOREVER.
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta);

// ---------------------------------------------------------------------------
// Objects

class dispatch_object_s : public NSObject {
protected:
    dispatch_object_s() = default;
};
class dispatch_queue_s;
class dispatch_group_s;
class dispatch_semaphore_s;
using dispatch_object_t = dispatch_object_s*;
using dispatch_queue_t = dispatch_queue_s*;
using dispatch_group_t = dispatch_group_s*;
using dispatch_semaphore_t = dispatch_semaphore_s*;

void dispatch_retain(dispatch_object_t object);
void dispatch_release(dispatch_object_t object);

// ---------------------------------------------------------------------------
// Queues

struct dispatch_queue_attr_s;
using dispatch_queue_attr_t = const dispatch_queue_attr_s*;
extern const dispatch_queue_attr_t DISPATCH_QUEUE_CONCURRENT;
constexpr dispatch_queue_attr_t DISPATCH_QUEUE_SERIAL = nullptr;

// Priorities of the global queues (the quality-of-service classes are taken too).
constexpr long DISPATCH_QUEUE_PRIORITY_HIGH = 2;
constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;
constexpr long DISPATCH_QUEUE_PRIORITY_LOW = -2;
constexpr long DISPATCH_QUEUE_PRIORITY_BACKGROUND = INT16_MIN;
constexpr long QOS_CLASS_USER_INTERACTIVE = 0x21;
constexpr long QOS_CLASS_USER_INITIATED = 0x19;
constexpr long QOS_CLASS_DEFAULT = 0x15;
constexpr long QOS_CLASS_UTILITY = 0x11;
constexpr long QOS_CLASS_BACKGROUND = 0x09;

class dispatch_queue_s : public dispatch_object_s {
public:
    enum class Kind { Main, Global, Serial, Concurrent };
    struct Impl;
    dispatch_queue_s(Kind kind, int priority, const char* label);
    Kind kind() const { return fKind; }
    int priority() const { return fPriority; }
    const char* label() const;
    Impl& impl() { return *fImpl; }

protected:
    ~dispatch_queue_s() override;

private:
    const Kind fKind;
    const int fPriority;  // 0 high .. 3 background
    std::unique_ptr<Impl> fImpl;
};

dispatch_queue_t dispatch_get_main_queue();
// A global concurrent queue; null for an unknown identifier. The flags must be 0.
dispatch_queue_t dispatch_get_global_queue(long identifier, unsigned long flags);
// The program's end (the platform runtime calls it as it goes): waits at most
// limitMs until no block is queued on or running in the worker threads, so that
// none is cut off by the exit handlers that destroy the statics it may use.
// False when work was still going at the limit.
bool DispatchWaitForWorkersToFinish(long limitMs);
// A new (+1) queue: serial (DISPATCH_QUEUE_SERIAL, i.e. null) or concurrent.
dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attributes);
constexpr dispatch_queue_t DISPATCH_CURRENT_QUEUE_LABEL = nullptr;
// The queue's label ("" when none); for DISPATCH_CURRENT_QUEUE_LABEL, the label
// of the queue whose block is running on this thread.
const char* dispatch_queue_get_label(dispatch_queue_t queue);

// Queues the block and returns at once.
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
void dispatch_async_f(dispatch_queue_t queue, void* context, dispatch_function_t function);

// Runs the block on the queue's terms and waits for it: on a serial queue after
// the blocks queued before it, on the calling thread; on a concurrent queue at
// once on the calling thread; on the main queue from another thread, on the main
// thread. Where the platform would deadlock - dispatch_sync onto the main queue
// from the main thread, or onto a serial queue from a block running on that
// queue - the block runs at once on the calling thread (it already has the
// queue to itself).
void dispatch_sync(dispatch_queue_t queue, dispatch_block_t block);
void dispatch_sync_f(dispatch_queue_t queue, void* context, dispatch_function_t function);

// Queues the block at `when` (nothing for DISPATCH_TIME_FOREVER).
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block);
void dispatch_after_f(dispatch_time_t when, dispatch_queue_t queue, void* context, dispatch_function_t function);

// Runs block(0) ... block(iterations - 1) and returns when all have run: on a
// concurrent queue spread over the worker pool (the calling thread takes part),
// on a serial queue or the main queue one after another on the calling thread.
constexpr dispatch_queue_t DISPATCH_APPLY_AUTO = nullptr;
void dispatch_apply(size_t iterations, dispatch_queue_t queue, const std::function<void(size_t)>& block);
void dispatch_apply_f(size_t iterations, dispatch_queue_t queue, void* context, void (*work)(void*, size_t));

// ---------------------------------------------------------------------------
// Once

using dispatch_once_t = long;
// Runs the block exactly once per predicate (which starts as 0); callers that
// come meanwhile wait until it has run. A block that throws leaves the
// predicate untouched, so a later call tries again.
void dispatch_once(dispatch_once_t* predicate, const dispatch_block_t& block);
void dispatch_once_f(dispatch_once_t* predicate, void* context, dispatch_function_t function);

// ---------------------------------------------------------------------------
// Groups

class dispatch_group_s : public dispatch_object_s {
public:
    struct Impl;
    dispatch_group_s();
    Impl& impl() { return *fImpl; }

protected:
    ~dispatch_group_s() override;

private:
    std::unique_ptr<Impl> fImpl;
};

dispatch_group_t dispatch_group_create();  // +1
void dispatch_group_enter(dispatch_group_t group);
// Ends the process (with a message) when it leaves more often than it entered.
void dispatch_group_leave(dispatch_group_t group);
void dispatch_group_async(dispatch_group_t group, dispatch_queue_t queue, dispatch_block_t block);
void dispatch_group_async_f(dispatch_group_t group, dispatch_queue_t queue, void* context,
                            dispatch_function_t function);
// Waits until every block of the group has run: 0, or non-zero when the
// time-out came first (DISPATCH_TIME_NOW only tests).
long dispatch_group_wait(dispatch_group_t group, dispatch_time_t timeout);
// Queues the block on the queue once the group is empty (at once when it is).
void dispatch_group_notify(dispatch_group_t group, dispatch_queue_t queue, dispatch_block_t block);
void dispatch_group_notify_f(dispatch_group_t group, dispatch_queue_t queue, void* context,
                             dispatch_function_t function);

// ---------------------------------------------------------------------------
// Semaphores

class dispatch_semaphore_s : public dispatch_object_s {
public:
    struct Impl;
    explicit dispatch_semaphore_s(long value);
    Impl& impl() { return *fImpl; }

protected:
    ~dispatch_semaphore_s() override;

private:
    std::unique_ptr<Impl> fImpl;
};

// A new (+1) counting semaphore; null for a negative value.
dispatch_semaphore_t dispatch_semaphore_create(long value);
// Answers non-zero when it woke a waiting thread.
long dispatch_semaphore_signal(dispatch_semaphore_t semaphore);
// 0 once the count could be taken; non-zero when the time-out came first.
long dispatch_semaphore_wait(dispatch_semaphore_t semaphore, dispatch_time_t timeout);
