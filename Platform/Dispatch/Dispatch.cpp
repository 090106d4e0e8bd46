/*
 * Runs blocks on queues carried by the main thread's loop, by a shared pool of detached workers
 * or, for synchronous calls to other queues than the main one, by the caller itself. A serial
 * queue keeps its own list and sends a drain job to the pool; global and concurrent queues put
 * each block straight into it. Calls that block a worker tell the pool, which may then start
 * another thread. A thread-local records the queue whose block is running, so that a nested
 * synchronous call to it runs in place. Groups, semaphores, once and delayed blocks build on these
 * pieces.
 */
#include "Dispatch/Dispatch.h"

#include "CoreFoundation/ThreadLoop.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using platform::RunReportingUncaught;
using platform::ThreadLoop;

namespace {

// ---------------------------------------------------------------------------
// Time

using Clock = std::chrono::steady_clock;

// Dispatch times count nanoseconds on the steady clock, so changing the system's wall clock does
// not move a deadline.
uint64_t NowNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// Turns a dispatch time back into a point on the clock that NowNanoseconds reads. The "now" value
// is a marker rather than a count, so it is resolved here.
Clock::time_point TimePointOf(dispatch_time_t when) {
    if (when == DISPATCH_TIME_NOW)
        return Clock::now();
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(when)));
}

// Waits on `condition` until `ready` answers true or the dispatch time passes.
template <class Ready>
bool WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, dispatch_time_t timeout,
               Ready ready) {
    // "Forever" is a marker too and must not reach TimePointOf, which would take it for a number
    // of nanoseconds.
    if (timeout == DISPATCH_TIME_FOREVER) {
        condition.wait(lock, ready);
        return true;
    }
    // "Now" only polls: the condition is asked once, without giving up the lock.
    if (timeout == DISPATCH_TIME_NOW)
        return ready();
    return condition.wait_until(lock, TimePointOf(timeout), ready);
}

// ---------------------------------------------------------------------------
// The worker pool: as many running workers as there are cores; a worker that
// waits inside a dispatch call does not count, so that the blocks it waits for
// find a thread. Workers beyond the base number end after a while without work.

constexpr int kPriorityCount = 4;  // high, default, low, background

// Set for the whole life of a worker thread. StWaitingWorker reads it so that waits on other
// threads do not change the pool's counts.
thread_local bool tIsPoolWorker = false;

class WorkerPool {
public:
    static WorkerPool& shared() {
        static auto* pool = new WorkerPool;  // never destroyed: detached workers use it until the process ends
        return *pool;
    }

    size_t width() const { return fWidth; }

    void submit(int priority, std::function<void()> job) {
        std::lock_guard lock(fMutex);
        // Priorities out of range are clamped: -1 goes to list 0 and 9 to list 3.
        fJobs[std::clamp(priority, 0, kPriorityCount - 1)].push_back(std::move(job));
        ++fPending;
        spawnIfNeeded();
        fWork.notify_one();
    }

    // Waits until no job is queued or running, at most until the deadline.
    bool waitUntilIdle(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(fMutex);
        // A worker that is blocked inside its job still counts as running, so a stuck block makes
        // this wait last until the deadline and answer false.
        return fQuiet.wait_until(lock, deadline, [this] { return fPending == 0 && fRunning == 0; });
    }

    // A worker that is about to sleep may leave queued jobs without a thread, so starting a wait
    // is also a moment to spawn. Ending one only lowers the count, so for a while more than fWidth
    // workers can be active.
    void noteWaiting(bool waiting) {
        std::lock_guard lock(fMutex);
        if (waiting) {
            ++fWaiting;
            spawnIfNeeded();
        } else {
            --fWaiting;
        }
    }

private:
    // hardware_concurrency may answer 0 when the number is unknown; the floor of two covers that
    // and the single-core case.
    WorkerPool() : fWidth(std::max(2U, std::thread::hardware_concurrency())) {}

    // Needs fMutex held. Starts at most one thread, and only if more jobs are queued than workers
    // are idle, fewer than fWidth workers are not waiting, and the total is under a hard limit.
    // With a width of 8 the limit is 8 * 4 + 64 = 96; if 3 of 8 workers wait, 8 - 3 = 5 is below 8
    // and a ninth may start.
    void spawnIfNeeded() {
        if (fPending > fIdle && fThreads - fWaiting < fWidth && fThreads < fWidth * 4 + 64) {
            // Counted here and not in the new thread, so that a call made before that thread gets
            // going already sees it.
            ++fThreads;
            std::thread([this] { workerMain(); }).detach();
        }
    }

    // Needs fMutex held. The lists are scanned from the highest priority, so a lower one is served
    // only while those above it are empty; within a list the oldest job goes first. An empty
    // function means there is no work.
    std::function<void()> takeJob() {
        for (auto& jobs : fJobs) {
            if (!jobs.empty()) {
                auto job = std::move(jobs.front());
                jobs.pop_front();
                --fPending;
                return job;
            }
        }
        return nullptr;
    }

    void workerMain() {
        tIsPoolWorker = true;
        std::unique_lock lock(fMutex);
        // The lock is held through the whole loop except while a job runs and during the timed
        // wait, so the counters change only under it.
        for (;;) {
            if (auto job = takeJob()) {
                ++fRunning;
                lock.unlock();
                {
                    NSAutoreleasePool pool;
                    RunReportingUncaught("a dispatch block", job);
                    // Destroys the job's captures while the mutex is free and the autorelease pool
                    // still exists. A destructor among them may submit new work, which needs
                    // fMutex.
                    job = nullptr;
                }
                lock.lock();
                // A finished job may have queued another, so fRunning at zero is not enough to
                // report the pool as quiet.
                if (--fRunning == 0 && fPending == 0)
                    fQuiet.notify_all();
                continue;
            }
            ++fIdle;
            // False only when five seconds went by with nothing queued. Workers above the base
            // width then end one by one under the lock, so fThreads does not fall below fWidth
            // here; the others wait again.
            bool gotWork = fWork.wait_for(lock, std::chrono::seconds(5), [this] { return fPending > 0; });
            --fIdle;
            if (!gotWork && fThreads > fWidth) {
                --fThreads;
                return;
            }
        }
    }

    const size_t fWidth;
    std::mutex fMutex;
    std::condition_variable fWork;
    std::condition_variable fQuiet;  // no job queued or running
    std::deque<std::function<void()>> fJobs[kPriorityCount];
    // All the counters are guarded by fMutex. fPending is the number of jobs in the four lists
    // together, fRunning includes jobs whose worker is waiting, and fIdle counts the workers
    // inside the timed wait.
    size_t fPending = 0;
    size_t fRunning = 0;
    size_t fThreads = 0;
    size_t fIdle = 0;
    size_t fWaiting = 0;
};

// Marks a pool worker as waiting for the scope (nothing on other threads).
class StWaitingWorker {
public:
    // This takes the pool's mutex while the thread may already hold a semaphore's mutex or that of
    // a dispatch_sync turn. The pool must therefore not take those while holding its own, or two
    // threads could block each other.
    StWaitingWorker() : fActive(tIsPoolWorker) {
        if (fActive)
            WorkerPool::shared().noteWaiting(true);
    }
    ~StWaitingWorker() {
        if (fActive)
            WorkerPool::shared().noteWaiting(false);
    }
    StWaitingWorker(const StWaitingWorker&) = delete;
    StWaitingWorker& operator=(const StWaitingWorker&) = delete;

private:
    bool fActive;
};

// The queue whose block runs on this thread.
thread_local dispatch_queue_t tCurrentQueue = nullptr;

class StCurrentQueue {
public:
    // The previous queue is saved, so when a block on one queue synchronously enters another,
    // leaving the inner block brings back the outer queue, also after an exception.
    explicit StCurrentQueue(dispatch_queue_t queue) : fSaved(tCurrentQueue) { tCurrentQueue = queue; }
    ~StCurrentQueue() { tCurrentQueue = fSaved; }
    StCurrentQueue(const StCurrentQueue&) = delete;
    StCurrentQueue& operator=(const StCurrentQueue&) = delete;

private:
    dispatch_queue_t fSaved;
};

}  // namespace

// ---------------------------------------------------------------------------
// Queues

struct dispatch_queue_attr_s {
    bool concurrent;
};
namespace {
const dispatch_queue_attr_s gConcurrentAttribute{true};
}
const dispatch_queue_attr_t DISPATCH_QUEUE_CONCURRENT = &gConcurrentAttribute;

struct dispatch_queue_s::Impl {
    std::string label;
    // Serial queues: the blocks waiting, and whether a worker (or a
    // dispatch_sync caller) has the queue.
    std::mutex mutex;
    std::deque<std::function<void()>> items;
    // True while somebody owns the queue. Ownership passes from one drain to the next, or from an
    // inline caller to a drain, without the flag being cleared in between, which is what keeps two
    // blocks from running at once.
    bool draining = false;
};

dispatch_queue_s::dispatch_queue_s(Kind kind, int priority, const char* label)
    : fKind(kind), fPriority(priority), fImpl(std::make_unique<Impl>()) {
    fImpl->label = label ? label : "";
}

dispatch_queue_s::~dispatch_queue_s() = default;

const char* dispatch_queue_s::label() const { return fImpl->label.c_str(); }

namespace {

dispatch_queue_t MakeImmortalQueue(dispatch_queue_s::Kind kind, int priority, const char* label) {
    auto* queue = new dispatch_queue_s(kind, priority, label);
    queue->makeImmortal();
    return queue;
}

void SerialDrain(dispatch_queue_t queue);

void SubmitDrain(dispatch_queue_t queue) {
    // The job captures a bare pointer. The queue stays alive through the reference taken when the
    // drain was started, which is handed on from batch to batch.
    WorkerPool::shared().submit(queue->priority(), [queue] { SerialDrain(queue); });
}

// Runs the serial queue's blocks one after another; after a batch the worker
// goes back to the pool, so that one busy queue does not hold a worker for ever.
// The drain holds one reference to the queue.
void SerialDrain(dispatch_queue_t queue) {
    auto& impl = queue->impl();
    // A batch is up to 32 blocks. With 40 waiting, the first drain runs 32 and submits another,
    // which runs 8 and finds the list empty on its ninth step.
    for (int step = 0; step < 32; ++step) {
        std::function<void()> work;
        {
            std::lock_guard lock(impl.mutex);
            // The test for an empty list and the clearing of the flag share one lock. A block
            // enqueued before it is found here, and one enqueued after it sees the flag cleared
            // and starts a new drain; split apart, a block could be left behind.
            if (impl.items.empty()) {
                impl.draining = false;
                work = nullptr;
            } else {
                work = std::move(impl.items.front());
                impl.items.pop_front();
            }
        }
        if (!work) {
            // This may be the last reference, so neither the queue nor impl may be used after it.
            // The queue's mutex has already been unlocked.
            queue->release();
            return;
        }
        NSAutoreleasePool pool;
        StCurrentQueue current(queue);
        RunReportingUncaught("a block on a serial dispatch queue", work);
    }
    // The flag stays set and the reference goes along, so blocks arriving before the next batch
    // are only appended.
    SubmitDrain(queue);
}

void SerialEnqueue(dispatch_queue_t queue, std::function<void()> work) {
    auto& impl = queue->impl();
    bool startDrain = false;
    {
        std::lock_guard lock(impl.mutex);
        impl.items.push_back(std::move(work));
        // Only the call that switches the flag on starts a drain; the others rely on the one
        // already under way.
        if (!impl.draining)
            startDrain = impl.draining = true;
    }
    if (startDrain) {
        // The drain needs a reference of its own, because the caller may release the queue as soon
        // as dispatch_async returns.
        queue->retain();
        SubmitDrain(queue);
    }
}

// Gives a serial queue back after a dispatch_sync caller had it.
void SerialFinishInline(dispatch_queue_t queue) {
    auto& impl = queue->impl();
    bool startDrain;
    {
        std::lock_guard lock(impl.mutex);
        // Blocks that arrived during the inline call found the flag set and were only appended, so
        // a drain has to be started for them now. The flag then stays set on behalf of that drain.
        startDrain = !impl.items.empty();
        if (!startDrain)
            impl.draining = false;
    }
    if (startDrain) {
        queue->retain();
        SubmitDrain(queue);
    }
}

// On the main thread the main queue counts as current even outside a dispatched block, when
// tCurrentQueue is null.
bool RunsOnCurrentThread(dispatch_queue_t queue) {
    return tCurrentQueue == queue || (queue->kind() == dispatch_queue_s::Kind::Main && PlatformIsMainThread());
}

// The main queue keeps no list here: its blocks go to the main thread's loop, and the current
// queue is set around each one when it runs there.
void AsyncOnMain(dispatch_block_t block) {
    dispatch_queue_t main = dispatch_get_main_queue();
    ThreadLoop::main()->post([main, block = std::move(block)] {
        StCurrentQueue current(main);
        block();
    });
}

// Runs the block on the calling thread while that thread owns the queue. An idle queue is taken at
// once by setting its flag. A busy one gets a placeholder item, so the caller waits behind the
// blocks already queued and those queued later wait behind the caller.
void SyncSerial(dispatch_queue_t queue, const dispatch_block_t& block) {
    auto& impl = queue->impl();
    bool inlineNow = false;
    {
        std::lock_guard lock(impl.mutex);
        if (!impl.draining && impl.items.empty())
            inlineNow = impl.draining = true;
    }
    struct Turn {
        std::mutex mutex;
        std::condition_variable changed;
        int state = 0;  // 0 waiting for the queue, 1 the caller's turn, 2 done
    };
    // Shared by both sides, because the worker may still be leaving its wait after the caller has
    // returned.
    std::shared_ptr<Turn> turn;
    if (!inlineNow) {
        // The queue's own worker hands its turn over and waits until the caller
        // has run the block on its own thread.
        turn = std::make_shared<Turn>();
        SerialEnqueue(queue, [turn] {
            std::unique_lock lock(turn->mutex);
            turn->state = 1;
            turn->changed.notify_all();
            StWaitingWorker waiting;
            turn->changed.wait(lock, [&] { return turn->state == 2; });
        });
        // The caller may be a pool worker itself. Counting it as waiting lets the pool start the
        // thread that will reach the placeholder. The scope ends before the block runs, when the
        // thread counts as active again.
        StWaitingWorker waiting;
        std::unique_lock lock(turn->mutex);
        turn->changed.wait(lock, [&] { return turn->state == 1; });
    }
    // Works from a destructor so that the queue is given back even when the block throws;
    // otherwise it would stay owned for good. It is declared before the current-queue marker, so
    // that marker is restored first.
    struct StGiveBack {
        dispatch_queue_t queue;
        std::shared_ptr<Turn> turn;
        ~StGiveBack() {
            if (!turn) {
                SerialFinishInline(queue);
                return;
            }
            std::lock_guard lock(turn->mutex);
            turn->state = 2;
            turn->changed.notify_all();
        }
    } giveBack{queue, turn};
    StCurrentQueue current(queue);
    block();
}

void SyncMain(const dispatch_block_t& block) {
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    dispatch_queue_t main = dispatch_get_main_queue();
    // The block is captured by reference, which holds because this function does not return before
    // the block has run, unless the post was refused. The shared state lets the main thread finish
    // unlocking after the caller has gone on.
    bool posted = ThreadLoop::main()->post([main, done, &block] {
        {
            StCurrentQueue current(main);
            block();
        }
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->changed.notify_all();
    });
    // After a refused post nobody would set the done flag, so waiting for it would never end.
    if (!posted) {
        std::fprintf(stderr, "dispatch_sync: the main queue has stopped; the block was not run\n");
        return;
    }
    StWaitingWorker waiting;
    std::unique_lock lock(done->mutex);
    done->changed.wait(lock, [&] { return done->done; });
}

}  // namespace

dispatch_queue_t dispatch_get_main_queue() {
    static dispatch_queue_t const main = MakeImmortalQueue(dispatch_queue_s::Kind::Main, 0, "com.apple.main-thread");
    return main;
}

bool DispatchWaitForWorkersToFinish(long limitMs) {
    // Sees only the pool: delayed blocks that are not yet due and blocks posted to the main thread
    // are not counted.
    return WorkerPool::shared().waitUntilIdle(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs));
}

dispatch_queue_t dispatch_get_global_queue(long identifier, unsigned long flags) {
    static dispatch_queue_t const queues[kPriorityCount] = {
        MakeImmortalQueue(dispatch_queue_s::Kind::Global, 0, "com.apple.root.high-priority"),
        MakeImmortalQueue(dispatch_queue_s::Kind::Global, 1, "com.apple.root.default-priority"),
        MakeImmortalQueue(dispatch_queue_s::Kind::Global, 2, "com.apple.root.low-priority"),
        MakeImmortalQueue(dispatch_queue_s::Kind::Global, 3, "com.apple.root.background-priority"),
    };
    if (flags != 0)
        return nullptr;
    // Priority constants and quality-of-service classes are both accepted and folded into the same
    // four queues, whose index is also the pool's priority.
    switch (identifier) {
    case DISPATCH_QUEUE_PRIORITY_HIGH:
    case QOS_CLASS_USER_INTERACTIVE:
    case QOS_CLASS_USER_INITIATED:
        return queues[0];
    case DISPATCH_QUEUE_PRIORITY_DEFAULT:
    case QOS_CLASS_DEFAULT:
        return queues[1];
    case DISPATCH_QUEUE_PRIORITY_LOW:
    case QOS_CLASS_UTILITY:
        return queues[2];
    case DISPATCH_QUEUE_PRIORITY_BACKGROUND:
    case QOS_CLASS_BACKGROUND:
        return queues[3];
    default:
        return nullptr;
    }
}

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attributes) {
    // Without an attribute the queue is serial. Queues made here submit at priority 1, the pool's
    // default list.
    auto kind = attributes && attributes->concurrent ? dispatch_queue_s::Kind::Concurrent
                                                     : dispatch_queue_s::Kind::Serial;
    return new dispatch_queue_s(kind, 1, label);
}

const char* dispatch_queue_get_label(dispatch_queue_t queue) {
    // Null asks for the current queue: the one whose block runs on this thread, else the main
    // queue on the main thread, else an empty label.
    if (!queue)
        queue = tCurrentQueue ? tCurrentQueue : (PlatformIsMainThread() ? dispatch_get_main_queue() : nullptr);
    return queue ? queue->label() : "";
}

void dispatch_retain(dispatch_object_t object) {
    if (object)
        object->retain();
}

void dispatch_release(dispatch_object_t object) {
    if (object)
        object->release();
}

void dispatch_async(dispatch_queue_t queue, dispatch_block_t block) {
    if (!queue || !block)
        return;
    switch (queue->kind()) {
    case dispatch_queue_s::Kind::Main:
        AsyncOnMain(std::move(block));
        break;
    case dispatch_queue_s::Kind::Serial:
        SerialEnqueue(queue, std::move(block));
        break;
    case dispatch_queue_s::Kind::Global:
    case dispatch_queue_s::Kind::Concurrent:
        // The job holds its own reference until the block has run, so the caller may release the
        // queue at once. The inner scope restores the current-queue marker before that reference
        // is dropped.
        queue->retain();
        WorkerPool::shared().submit(queue->priority(), [queue, block = std::move(block)] {
            {
                StCurrentQueue current(queue);
                block();
            }
            queue->release();
        });
        break;
    }
}

void dispatch_async_f(dispatch_queue_t queue, void* context, dispatch_function_t function) {
    // The null test has to come first: a lambda around a null function is not an empty block and
    // would pass the check in dispatch_async.
    if (function)
        dispatch_async(queue, [context, function] { function(context); });
}

void dispatch_sync(dispatch_queue_t queue, dispatch_block_t block) {
    if (!queue || !block)
        return;
    // Waiting for a queue that this very thread is serving would never end, so the block runs in
    // place.
    if (RunsOnCurrentThread(queue)) {
        StCurrentQueue current(queue);
        block();
        return;
    }
    switch (queue->kind()) {
    case dispatch_queue_s::Kind::Main:
        SyncMain(block);
        break;
    case dispatch_queue_s::Kind::Serial:
        SyncSerial(queue, block);
        break;
    case dispatch_queue_s::Kind::Global:
    case dispatch_queue_s::Kind::Concurrent: {
        // These queues promise no order between blocks, so the caller can run the block itself
        // without going through the pool.
        StCurrentQueue current(queue);
        block();
        break;
    }
    }
}

void dispatch_sync_f(dispatch_queue_t queue, void* context, dispatch_function_t function) {
    if (function)
        dispatch_sync(queue, [context, function] { function(context); });
}

// ---------------------------------------------------------------------------
// Time and delayed blocks

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta) {
    // The arithmetic saturates instead of wrapping, so a finite time does not turn into "forever"
    // or drop below 1. From 100, a delta of -30 gives 70 and a delta of -250 gives 1.
    if (when == DISPATCH_TIME_FOREVER)
        return DISPATCH_TIME_FOREVER;
    const uint64_t base = when == DISPATCH_TIME_NOW ? NowNanoseconds() : when;
    if (delta >= 0) {
        const uint64_t add = static_cast<uint64_t>(delta);
        return add >= DISPATCH_TIME_FOREVER - base ? DISPATCH_TIME_FOREVER - 1 : base + add;
    }
    // Negating INT64_MIN directly would overflow. Adding one first gives 2^63 - 1, and the
    // unsigned addition then makes 2^63.
    const uint64_t subtract = static_cast<uint64_t>(-(delta + 1)) + 1;
    return subtract >= base ? 1 : base - subtract;
}

namespace {

// One thread that hands delayed blocks to their queues when they fall due.
class DelayedBlocks {
public:
    static DelayedBlocks& shared() {
        static auto* delayed = new DelayedBlocks;  // never destroyed, like its thread
        return *delayed;
    }

    void add(Clock::time_point due, dispatch_queue_t queue, dispatch_block_t block) {
        // This reference keeps the queue alive while the block waits; the timer thread drops it
        // after handing the block over.
        queue->retain();
        std::lock_guard lock(fMutex);
        // The sequence number keeps keys distinct, so blocks due at the same instant are all kept
        // and go out in the order they were added.
        fBlocks.emplace(std::make_pair(due, ++fSequence), Entry{queue, std::move(block)});
        if (!fStarted) {
            fStarted = true;
            std::thread([this] { run(); }).detach();
        }
        // The thread may be sleeping until a later deadline, so it has to wake and look at the
        // first entry again.
        fChanged.notify_one();
    }

private:
    struct Entry {
        dispatch_queue_t queue;
        dispatch_block_t block;
    };

    void run() {
        std::unique_lock lock(fMutex);
        // The waits carry no condition of their own. After each wake the loop starts over, which
        // handles spurious wakes as well as a new block that is due sooner.
        for (;;) {
            if (fBlocks.empty()) {
                fChanged.wait(lock);
                continue;
            }
            auto first = fBlocks.begin();
            if (first->first.first > Clock::now()) {
                // The deadline is passed as a reference to the map's key. Only this thread erases
                // entries, so it stays valid while the lock is released.
                fChanged.wait_until(lock, first->first.first);
                continue;
            }
            // The entry is taken out under the lock and dispatched without it, so other threads
            // can add blocks meanwhile and no queue lock is taken under this one.
            Entry entry = std::move(first->second);
            fBlocks.erase(first);
            lock.unlock();
            dispatch_async(entry.queue, std::move(entry.block));
            entry.queue->release();
            lock.lock();
        }
    }

    std::mutex fMutex;
    std::condition_variable fChanged;
    std::map<std::pair<Clock::time_point, uint64_t>, Entry> fBlocks;
    uint64_t fSequence = 0;
    bool fStarted = false;
};

}  // namespace

void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block) {
    // A block for "forever" would never fall due and is dropped instead of being kept. A time
    // already past is due at once.
    if (!queue || !block || when == DISPATCH_TIME_FOREVER)
        return;
    DelayedBlocks::shared().add(TimePointOf(when), queue, std::move(block));
}

void dispatch_after_f(dispatch_time_t when, dispatch_queue_t queue, void* context, dispatch_function_t function) {
    if (function)
        dispatch_after(when, queue, [context, function] { function(context); });
}

// ---------------------------------------------------------------------------
// Apply

void dispatch_apply(size_t iterations, dispatch_queue_t queue, const std::function<void(size_t)>& block) {
    if (iterations == 0 || !block)
        return;
    if (!queue)
        queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    const bool concurrent =
        queue->kind() == dispatch_queue_s::Kind::Global || queue->kind() == dispatch_queue_s::Kind::Concurrent;
    if (!concurrent || iterations == 1) {
        StCurrentQueue current(queue);
        for (size_t i = 0; i < iterations; ++i)
            block(i);
        return;
    }
    // Kept in a shared pointer because a helper may get its thread only after the call has
    // returned. It then finds no index left and leaves. By that time the queue may have been
    // released, so work() may store the queue pointer but must not follow it.
    struct Shared {
        std::function<void(size_t)> block;
        size_t iterations;
        dispatch_queue_t queue;
        std::atomic<size_t> next{0};
        std::mutex mutex;
        std::condition_variable finished;
        size_t done = 0;
        void work() {
            StCurrentQueue current(queue);
            // Each fetch_add gives one index to one thread. With 10 iterations and 4 threads, the
            // last four claims return 10 to 13 and end the loops.
            for (size_t i; (i = next.fetch_add(1)) < iterations;) {
                RunReportingUncaught("a dispatch_apply block", [&] { block(i); });
                std::lock_guard lock(mutex);
                // Counted after the block has run and not when its index is claimed, so reaching
                // the total means that no iteration is still running.
                if (++done == iterations)
                    finished.notify_all();
            }
        }
    };
    auto shared = std::make_shared<Shared>();
    shared->block = block;
    shared->iterations = iterations;
    shared->queue = queue;
    // The caller is one of the threads, hence the minus one. At a width of 8, 100 iterations
    // submit 7 helpers and 3 iterations submit 2.
    const size_t helpers = std::min(iterations, WorkerPool::shared().width()) - 1;
    queue->retain();
    for (size_t h = 0; h < helpers; ++h)
        WorkerPool::shared().submit(queue->priority(), [shared] { shared->work(); });
    // Because the caller takes indexes too, the loop gets done even if no worker is free to help.
    shared->work();
    {
        StWaitingWorker waiting;
        std::unique_lock lock(shared->mutex);
        shared->finished.wait(lock, [&] { return shared->done == shared->iterations; });
    }
    queue->release();
}

void dispatch_apply_f(size_t iterations, dispatch_queue_t queue, void* context, void (*work)(void*, size_t)) {
    if (work)
        dispatch_apply(iterations, queue, [context, work](size_t i) { work(context, i); });
}

// ---------------------------------------------------------------------------
// Once

void dispatch_once(dispatch_once_t* predicate, const dispatch_block_t& block) {
    // The predicate goes from 0 to running and then to done. The release store paired with the
    // acquire load lets a thread that sees "done" also see what the block wrote.
    constexpr long kDone = ~0L;
    constexpr long kRunning = 1;
    std::atomic_ref<long> state(*predicate);
    for (;;) {
        long seen = state.load(std::memory_order_acquire);
        if (seen == kDone)
            return;
        if (seen == 0) {
            // One thread wins the exchange. A loser goes round again and either waits or finds the
            // block done.
            if (!state.compare_exchange_strong(seen, kRunning, std::memory_order_acq_rel))
                continue;
            try {
                block();
            } catch (...) {
                // A block that throws puts the predicate back to 0, so one of the waiters, or a
                // later call, runs it again.
                state.store(0, std::memory_order_release);
                state.notify_all();
                throw;
            }
            state.store(kDone, std::memory_order_release);
            state.notify_all();
            return;
        }
        StWaitingWorker waiting;
        // Sleeps only while the value is still "running"; the next pass tells completion from a
        // reset.
        state.wait(seen, std::memory_order_acquire);
    }
}

void dispatch_once_f(dispatch_once_t* predicate, void* context, dispatch_function_t function) {
    dispatch_once(predicate, [context, function] { function(context); });
}

// ---------------------------------------------------------------------------
// Groups

struct dispatch_group_s::Impl {
    std::mutex mutex;
    std::condition_variable empty;
    long count = 0;
    // Each entry stands for one reference to its queue and one to the group, both dropped once
    // dispatch_group_leave has dispatched the block.
    std::vector<std::pair<dispatch_queue_t, dispatch_block_t>> notifications;
};

dispatch_group_s::dispatch_group_s() : fImpl(std::make_unique<Impl>()) {}

dispatch_group_s::~dispatch_group_s() = default;

dispatch_group_t dispatch_group_create() { return new dispatch_group_s; }

void dispatch_group_enter(dispatch_group_t group) {
    if (!group)
        return;
    std::lock_guard lock(group->impl().mutex);
    ++group->impl().count;
}

void dispatch_group_leave(dispatch_group_t group) {
    if (!group)
        return;
    auto& impl = group->impl();
    std::vector<std::pair<dispatch_queue_t, dispatch_block_t>> notifications;
    {
        std::lock_guard lock(impl.mutex);
        if (impl.count <= 0) {
            std::fprintf(stderr, "*** Terminating: unbalanced call to dispatch_group_leave()\n");
            std::abort();
        }
        // Swapping the list out under the lock gives each notification to one leave only.
        // Dispatching waits until the lock is free, so that no queue lock is taken under the
        // group's.
        if (--impl.count == 0) {
            impl.empty.notify_all();
            notifications.swap(impl.notifications);
        }
    }
    for (auto& [queue, block] : notifications) {
        dispatch_async(queue, std::move(block));
        queue->release();
        group->release();  // the notification's reference
    }
}

void dispatch_group_async(dispatch_group_t group, dispatch_queue_t queue, dispatch_block_t block) {
    if (!group || !queue || !block)
        return;
    // Entered on the calling thread before the dispatch, so that a wait or notify straight after
    // this call already counts the block.
    dispatch_group_enter(group);
    group->retain();
    dispatch_async(queue, [group, block = std::move(block)] {
        block();
        // The leave still uses the group, so it must come before the release.
        dispatch_group_leave(group);
        group->release();
    });
}

void dispatch_group_async_f(dispatch_group_t group, dispatch_queue_t queue, void* context,
                            dispatch_function_t function) {
    if (function)
        dispatch_group_async(group, queue, [context, function] { function(context); });
}

long dispatch_group_wait(dispatch_group_t group, dispatch_time_t timeout) {
    if (!group)
        return 0;
    auto& impl = group->impl();
    StWaitingWorker waiting;
    std::unique_lock lock(impl.mutex);
    return WaitUntil(impl.empty, lock, timeout, [&] { return impl.count == 0; }) ? 0 : ETIMEDOUT;
}

void dispatch_group_notify(dispatch_group_t group, dispatch_queue_t queue, dispatch_block_t block) {
    if (!group || !queue || !block)
        return;
    auto& impl = group->impl();
    {
        std::lock_guard lock(impl.mutex);
        // Tested under the lock that the last leave takes. The block is either stored before that
        // leave collects the list, or the count is seen as zero and the block is dispatched below.
        if (impl.count > 0) {
            queue->retain();
            group->retain();
            impl.notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    dispatch_async(queue, std::move(block));
}

void dispatch_group_notify_f(dispatch_group_t group, dispatch_queue_t queue, void* context,
                             dispatch_function_t function) {
    if (function)
        dispatch_group_notify(group, queue, [context, function] { function(context); });
}

// ---------------------------------------------------------------------------
// Semaphores

struct dispatch_semaphore_s::Impl {
    std::mutex mutex;
    std::condition_variable available;
    long value;
    // The threads asleep in dispatch_semaphore_wait. Signal uses it to skip a needless wake and to
    // tell its caller whether anyone was waiting.
    long waiters = 0;
};

dispatch_semaphore_s::dispatch_semaphore_s(long value) : fImpl(std::make_unique<Impl>()) { fImpl->value = value; }

dispatch_semaphore_s::~dispatch_semaphore_s() = default;

dispatch_semaphore_t dispatch_semaphore_create(long value) {
    return value < 0 ? nullptr : new dispatch_semaphore_s(value);
}

long dispatch_semaphore_signal(dispatch_semaphore_t semaphore) {
    if (!semaphore)
        return 0;
    auto& impl = semaphore->impl();
    std::lock_guard lock(impl.mutex);
    // The value goes up even when a thread waits, and the woken thread takes it down itself. If
    // another caller takes it first, the waiter finds 0 and sleeps on.
    ++impl.value;
    if (impl.waiters == 0)
        return 0;
    impl.available.notify_one();
    return 1;
}

long dispatch_semaphore_wait(dispatch_semaphore_t semaphore, dispatch_time_t timeout) {
    if (!semaphore)
        return ETIMEDOUT;
    auto& impl = semaphore->impl();
    std::unique_lock lock(impl.mutex);
    if (impl.value <= 0 && timeout != DISPATCH_TIME_NOW) {
        // Made only when the thread is about to sleep, so taking an available semaphore does not
        // touch the pool's lock.
        StWaitingWorker waiting;
        ++impl.waiters;
        WaitUntil(impl.available, lock, timeout, [&] { return impl.value > 0; });
        --impl.waiters;
    }
    // Testing the value again covers both a wait that timed out and a "now" call that never
    // waited.
    if (impl.value <= 0)
        return ETIMEDOUT;
    --impl.value;
    return 0;
}
