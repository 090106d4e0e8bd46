/*
 * Builds preemptive tasks, message queues, counting semaphores and recursive critical regions on
 * POSIX threads, mutexes and condition variables. Each kind has a registry in which an object's
 * address is its ID. A queue, semaphore or region call looks up the ID, holds a shared pointer and
 * works under the object's own mutex, so an object deleted meanwhile survives until its waiters
 * have left. A task runs on a detached thread; when it ends, it drops its record and posts its
 * status to its notify queue.
 */
#include "Multiprocessing/Multiprocessing.h"

#include "CoreFoundation/ThreadLoop.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

// Waits on `condition` until `ready` answers true or the duration passes.
template <class Ready>
bool WaitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Duration timeout,
             Ready ready) {
    if (timeout == kDurationForever) {
        condition.wait(lock, ready);
        return true;
    }
    // Polls once, without releasing the lock.
    if (timeout == kDurationImmediate)
        return ready();
    // Positive durations are milliseconds, negative ones microseconds: 5 becomes 5000 µs and -250
    // becomes 250 µs. Widening to int64_t first keeps the multiplication and the negation from
    // overflowing.
    auto span = timeout > 0 ? std::chrono::microseconds(int64_t(timeout) * 1000)
                            : std::chrono::microseconds(-int64_t(timeout));
    return condition.wait_for(lock, span, ready);
}

// The live objects of one kind, by ID. Holding a shared pointer keeps an object
// usable while another thread deletes it.
template <class Object> class Registry {
public:
    template <class ID> ID add(std::shared_ptr<Object> object) {
        std::lock_guard lock(fMutex);
        // Taken before the move below, which leaves object null.
        auto* key = object.get();
        fObjects.emplace(key, std::move(object));
        return reinterpret_cast<ID>(key);
    }
    std::shared_ptr<Object> find(const void* id) {
        std::lock_guard lock(fMutex);
        // The ID is only compared, not dereferenced, so a null or stale one simply finds nothing.
        auto it = fObjects.find(id);
        return it == fObjects.end() ? nullptr : it->second;
    }
    std::shared_ptr<Object> remove(const void* id) {
        std::lock_guard lock(fMutex);
        auto it = fObjects.find(id);
        if (it == fObjects.end())
            return nullptr;
        // The reference passes to the caller, so if it is the last one the object is destroyed
        // after fMutex is unlocked.
        auto object = std::move(it->second);
        fObjects.erase(it);
        return object;
    }

private:
    std::mutex fMutex;
    std::unordered_map<const void*, std::shared_ptr<Object>> fObjects;
};

template <class Object> Registry<Object>& RegistryOf() {
    static auto* registry = new Registry<Object>;  // never destroyed: tasks may outlive static destruction
    return *registry;
}

// ---------------------------------------------------------------------------
// Objects

struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::array<void*, 3>> messages;
    // Set under the mutex and never cleared; a woken waiter tests it before looking at the
    // messages.
    bool deleted = false;
};

struct Semaphore {
    std::mutex mutex;
    std::condition_variable changed;
    MPSemaphoreCount maximum = 1;
    // Stays between 0 and maximum, both when created and when signalled.
    MPSemaphoreCount value = 0;
    bool deleted = false;
};

struct CriticalRegion {
    std::mutex mutex;
    std::condition_variable changed;
    // A default-constructed id means the region is free, since no running thread has that id;
    // depth counts the owner's nested entries.
    std::thread::id owner;
    long depth = 0;
    bool deleted = false;
};

// Takes a queue, semaphore or critical region out of its registry and wakes
// every thread waiting on it, which then answers kMPDeletedErr.
template <class Waitable> OSStatus DeleteWaitable(const void* id) {
    // Leaving the registry first turns new calls away; calls that already hold the object see
    // deleted instead. The lock is declared after object, so the mutex is unlocked before the last
    // reference can destroy it.
    auto object = RegistryOf<Waitable>().remove(id);
    if (!object)
        return kMPInvalidIDErr;
    std::lock_guard lock(object->mutex);
    object->deleted = true;
    object->changed.notify_all();
    return noErr;
}

// Filled in before the thread starts and only read afterwards, so it needs no lock.
struct Task {
    TaskProc entry = nullptr;
    void* parameter = nullptr;
    MPQueueID notifyQueue = nullptr;
    void* terminationParameter1 = nullptr;
    void* terminationParameter2 = nullptr;
};

// Thrown by MPTerminateTask/MPExit to unwind the calling task to its entry.
struct TaskTermination {
    OSStatus status;
};

// The calling thread's task ID: its Task for tasks made here, else a per-thread token.
struct ThreadToken {
    char unused = 0;
};
thread_local const void* tTaskID = nullptr;
thread_local bool tIsMPTask = false;

const void* MainTaskID() {
    // Only its address matters: it is distinct from every Task and every thread token.
    static ThreadToken mainToken;
    return &mainToken;
}

const void* CurrentTaskID() {
    if (PlatformIsMainThread())
        return MainTaskID();
    if (!tTaskID) {
        // Lives as long as the thread, so repeated calls answer the same ID.
        thread_local ThreadToken token;
        tTaskID = &token;
    }
    return tTaskID;
}

void* TaskEntry(void* raw) {
    auto* task = static_cast<Task*>(raw);
    // Set before the entry runs, so that MPCurrentTaskID inside the task answers the ID
    // MPCreateTask gave out.
    tTaskID = task;
    tIsMPTask = true;
    OSStatus status = noErr;
    platform::RunReportingUncaught("a Multiprocessing Services task", [&] {
        try {
            // Destroyed on leaving the try block, by return or by unwinding, and so before the
            // notification is posted.
            NSAutoreleasePool pool;
            status = task->entry(task->parameter);
        } catch (const TaskTermination& termination) {
            status = termination.status;
        }
    });
    // Copied because removing the record frees it while the notification still needs its fields.
    // Removing comes before notifying, so whoever receives the message finds the task's ID already
    // invalid.
    const Task ended = *task;
    RegistryOf<Task>().remove(task);  // frees the task's record
    // The status travels as the third message value. The result is ignored: if the queue has been
    // deleted, nobody is told.
    if (ended.notifyQueue)
        MPNotifyQueue(ended.notifyQueue, ended.terminationParameter1, ended.terminationParameter2,
                      reinterpret_cast<void*>(static_cast<intptr_t>(status)));
    return nullptr;
}

size_t StackSizeFor(ByteCount requested) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t size = std::max<size_t>(requested, PTHREAD_STACK_MIN);
    // Rounds up to whole pages: with 4096-byte pages and a minimum of 16384, a request for 100000
    // becomes 25 * 4096 = 102400.
    return (size + page - 1) / page * page;
}

}  // namespace

// ---------------------------------------------------------------------------
// General

Boolean MPLibraryIsLoaded() { return true; }

// hardware_concurrency may answer 0 when the count is unknown.
ItemCount MPProcessors() { return std::max(1U, std::thread::hardware_concurrency()); }

ItemCount MPProcessorsScheduled() { return MPProcessors(); }

// ---------------------------------------------------------------------------
// Tasks

OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount stackSize, MPQueueID notifyQueue,
                      void* terminationParameter1, void* terminationParameter2, MPTaskOptions, MPTaskID* taskID) {
    if (!entryPoint)
        return paramErr;
    auto task = std::make_shared<Task>();
    task->entry = entryPoint;
    task->parameter = parameter;
    task->notifyQueue = notifyQueue;
    task->terminationParameter1 = terminationParameter1;
    task->terminationParameter2 = terminationParameter2;
    Task* raw = task.get();
    // Registered before the thread exists, because the task may end and remove its record before
    // pthread_create returns. From here the registry's reference keeps raw valid.
    MPTaskID id = RegistryOf<Task>().add<MPTaskID>(std::move(task));

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nothing joins the thread; its end is announced through the notify queue alone.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // A size of 0 keeps the system's default stack.
    if (stackSize > 0)
        pthread_attr_setstacksize(&attributes, StackSizeFor(stackSize));
    if (taskID)
        *taskID = id;  // before the task can run and end
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, TaskEntry, raw);
    pthread_attr_destroy(&attributes);
    // The task never ran, so its record is removed here and no notification is posted.
    if (error != 0) {
        RegistryOf<Task>().remove(raw);
        if (taskID)
            *taskID = nullptr;
        return kMPInsufficientResourcesErr;
    }
    return noErr;
}

OSStatus MPTerminateTask(MPTaskID task, OSStatus terminationStatus) {
    if (!RegistryOf<Task>().find(task))
        return kMPInvalidIDErr;
    // A task can end only itself. Null and the main thread's ID are not in the registry, so they
    // have already been refused above.
    if (task != CurrentTaskID())
        return unimpErr;
    // Unwinds to TaskEntry, running destructors on the way. A catch-all in the task's own code
    // that does not rethrow would stop the termination.
    throw TaskTermination{terminationStatus};
}

void MPExit(OSStatus status) {
    // TaskEntry holds the handler for TaskTermination; on a thread it did not start there is
    // nothing to unwind to.
    if (!tIsMPTask) {
        std::fprintf(stderr, "*** Terminating: MPExit called outside a Multiprocessing Services task\n");
        std::abort();
    }
    throw TaskTermination{status};
}

Boolean MPTaskIsPreemptive(MPTaskID task) {
    // Null stands for the calling task. The ID is not looked up, so anything but the main thread's
    // counts as preemptive.
    const void* id = task ? static_cast<const void*>(task) : CurrentTaskID();
    return id != MainTaskID();
}

MPTaskID MPCurrentTaskID() { return reinterpret_cast<MPTaskID>(const_cast<void*>(CurrentTaskID())); }

void MPYield() { std::this_thread::yield(); }

// ---------------------------------------------------------------------------
// Queues

OSStatus MPCreateQueue(MPQueueID* queue) {
    if (!queue)
        return paramErr;
    *queue = RegistryOf<Queue>().add<MPQueueID>(std::make_shared<Queue>());
    return noErr;
}

OSStatus MPDeleteQueue(MPQueueID queueID) { return DeleteWaitable<Queue>(queueID); }

OSStatus MPNotifyQueue(MPQueueID queueID, void* param1, void* param2, void* param3) {
    auto queue = RegistryOf<Queue>().find(queueID);
    if (!queue)
        return kMPInvalidIDErr;
    std::lock_guard lock(queue->mutex);
    queue->messages.push_back({param1, param2, param3});
    // One message can satisfy only one waiter.
    queue->changed.notify_one();
    return noErr;
}

OSStatus MPWaitOnQueue(MPQueueID queueID, void** param1, void** param2, void** param3, Duration timeout) {
    auto queue = RegistryOf<Queue>().find(queueID);
    if (!queue)
        return kMPInvalidIDErr;
    std::unique_lock lock(queue->mutex);
    // The wait's result is ignored because the state under the lock decides: deletion comes first,
    // then an empty queue means the time ran out.
    WaitFor(queue->changed, lock, timeout, [&] { return queue->deleted || !queue->messages.empty(); });
    if (queue->deleted)
        return kMPDeletedErr;
    if (queue->messages.empty())
        return kMPTimeoutErr;
    // Taken off the queue even if all three outputs are null, so a caller can wait just to discard
    // a message.
    auto message = queue->messages.front();
    queue->messages.pop_front();
    if (param1)
        *param1 = message[0];
    if (param2)
        *param2 = message[1];
    if (param3)
        *param3 = message[2];
    return noErr;
}

// ---------------------------------------------------------------------------
// Semaphores

OSStatus MPCreateSemaphore(MPSemaphoreCount maximumValue, MPSemaphoreCount initialValue, MPSemaphoreID* semaphoreID) {
    // A maximum of 0 could never be signalled.
    if (!semaphoreID || maximumValue == 0 || initialValue > maximumValue)
        return paramErr;
    auto semaphore = std::make_shared<Semaphore>();
    semaphore->maximum = maximumValue;
    semaphore->value = initialValue;
    *semaphoreID = RegistryOf<Semaphore>().add<MPSemaphoreID>(std::move(semaphore));
    return noErr;
}

OSStatus MPDeleteSemaphore(MPSemaphoreID semaphoreID) { return DeleteWaitable<Semaphore>(semaphoreID); }

OSStatus MPSignalSemaphore(MPSemaphoreID semaphoreID) {
    auto semaphore = RegistryOf<Semaphore>().find(semaphoreID);
    if (!semaphore)
        return kMPInvalidIDErr;
    std::lock_guard lock(semaphore->mutex);
    // Refused rather than capped silently: with a maximum of 1, a second signal without a wait
    // between gets this error and the value stays 1.
    if (semaphore->value >= semaphore->maximum)
        return kMPInsufficientResourcesErr;
    ++semaphore->value;
    semaphore->changed.notify_one();
    return noErr;
}

OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphoreID, Duration timeout) {
    auto semaphore = RegistryOf<Semaphore>().find(semaphoreID);
    if (!semaphore)
        return kMPInvalidIDErr;
    std::unique_lock lock(semaphore->mutex);
    WaitFor(semaphore->changed, lock, timeout, [&] { return semaphore->deleted || semaphore->value > 0; });
    if (semaphore->deleted)
        return kMPDeletedErr;
    // Deletion is ruled out above, so 0 here means the wait ran out.
    if (semaphore->value == 0)
        return kMPTimeoutErr;
    --semaphore->value;
    return noErr;
}

// ---------------------------------------------------------------------------
// Critical regions

OSStatus MPCreateCriticalRegion(MPCriticalRegionID* region) {
    if (!region)
        return paramErr;
    *region = RegistryOf<CriticalRegion>().add<MPCriticalRegionID>(std::make_shared<CriticalRegion>());
    return noErr;
}

// Afterwards even the owner's exit gets kMPInvalidIDErr, as the region is no longer registered.
OSStatus MPDeleteCriticalRegion(MPCriticalRegionID regionID) { return DeleteWaitable<CriticalRegion>(regionID); }

OSStatus MPEnterCriticalRegion(MPCriticalRegionID regionID, Duration timeout) {
    auto region = RegistryOf<CriticalRegion>().find(regionID);
    if (!region)
        return kMPInvalidIDErr;
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(region->mutex);
    // The owner enters again without waiting, where it would otherwise block on itself; each entry
    // needs its own exit.
    if (region->owner == self) {
        ++region->depth;
        return noErr;
    }
    WaitFor(region->changed, lock, timeout,
            [&] { return region->deleted || region->owner == std::thread::id(); });
    if (region->deleted)
        return kMPDeletedErr;
    if (region->owner != std::thread::id())
        return kMPTimeoutErr;
    region->owner = self;
    region->depth = 1;
    return noErr;
}

OSStatus MPExitCriticalRegion(MPCriticalRegionID regionID) {
    auto region = RegistryOf<CriticalRegion>().find(regionID);
    if (!region)
        return kMPInvalidIDErr;
    std::lock_guard lock(region->mutex);
    // Also refuses an exit from a free region, whose owner equals no thread's id.
    if (region->owner != std::this_thread::get_id())
        return kMPInsufficientResourcesErr;
    // After two entries the first exit leaves depth 1 and the region held; the second frees it and
    // wakes one waiter.
    if (--region->depth == 0) {
        region->owner = std::thread::id();
        region->changed.notify_one();
    }
    return noErr;
}
