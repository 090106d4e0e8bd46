#pragma once
// Multiprocessing Services: preemptive tasks (threads), message queues of three
// pointer-sized words, counting semaphores and recursive critical regions.
//
// IDs are checked on every call: an ID that was never made, or was deleted,
// answers kMPInvalidIDErr. Waiting on a queue, semaphore or region that another
// thread deletes answers kMPDeletedErr.
//
// Durations: a positive value counts milliseconds, a negative one microseconds;
// kDurationImmediate (0) does not wait, kDurationForever waits without limit.

#include "CoreFoundation/CFBase.h"

struct OpaqueMPTaskID;
struct OpaqueMPQueueID;
struct OpaqueMPSemaphoreID;
struct OpaqueMPCriticalRegionID;
using MPTaskID = OpaqueMPTaskID*;
using MPQueueID = OpaqueMPQueueID*;
using MPSemaphoreID = OpaqueMPSemaphoreID*;
using MPCriticalRegionID = OpaqueMPCriticalRegionID*;
constexpr std::nullptr_t kInvalidID = nullptr;

using Duration = SInt32;
using ItemCount = unsigned long;
using ByteCount = unsigned long;
using MPSemaphoreCount = ItemCount;
using MPTaskOptions = UInt32;
using TaskProc = OSStatus (*)(void* parameter);

enum : Duration {
    kDurationImmediate = 0,
    kDurationForever = 0x7FFFFFFF,
    kDurationMillisecond = 1,
    kDurationMicrosecond = -1,
};

enum : OSStatus {
    kMPIterationEndErr = -29275,
    kMPTaskStoppedErr = -29292,
    kMPDeletedErr = -29295,
    kMPTimeoutErr = -29296,
    kMPTaskAbortedErr = -29297,
    kMPInsufficientResourcesErr = -29298,
    kMPInvalidIDErr = -29299,
};

Boolean MPLibraryIsLoaded();
// The number of processors (cores) of the machine.
ItemCount MPProcessors();
ItemCount MPProcessorsScheduled();

// ---------------------------------------------------------------------------
// Tasks

// Starts `entryPoint(parameter)` on a new thread (with at least `stackSize`
// bytes of stack; 0 for the default). When the task ends, `notifyQueue` (when
// not kInvalidID) receives (terminationParameter1, terminationParameter2, the
// task's status as a pointer-sized integer): the entry point's result, or the
// status given to MPTerminateTask/MPExit. kMPInsufficientResourcesErr when no
// thread can be made.
OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount stackSize, MPQueueID notifyQueue,
                      void* terminationParameter1, void* terminationParameter2, MPTaskOptions options,
                      MPTaskID* task);
// Ends the calling task with the status: its stack unwinds up to the task's
// entry (destructors run). Another task cannot be stopped safely from outside:
// for one that is not the caller the answer is unimpErr (tasks of this program
// watch a cancel flag instead); kMPInvalidIDErr for an unknown task.
OSStatus MPTerminateTask(MPTaskID task, OSStatus terminationStatus);
// Ends the calling task (only valid inside a task made by MPCreateTask).
[[noreturn]] void MPExit(OSStatus status);
// True unless the task (kInvalidID: the calling one) is the main thread.
Boolean MPTaskIsPreemptive(MPTaskID task);
// The calling thread's task ID (every thread has one; the main thread's too).
MPTaskID MPCurrentTaskID();
void MPYield();

// ---------------------------------------------------------------------------
// Queues: first in, first out.

OSStatus MPCreateQueue(MPQueueID* queue);
OSStatus MPDeleteQueue(MPQueueID queue);
OSStatus MPNotifyQueue(MPQueueID queue, void* param1, void* param2, void* param3);
// Takes the oldest message (any out pointer may be null); kMPTimeoutErr when
// none arrived in time.
OSStatus MPWaitOnQueue(MPQueueID queue, void** param1, void** param2, void** param3, Duration timeout);

// ---------------------------------------------------------------------------
// Semaphores

OSStatus MPCreateSemaphore(MPSemaphoreCount maximumValue, MPSemaphoreCount initialValue, MPSemaphoreID* semaphore);
inline OSStatus MPCreateBinarySemaphore(MPSemaphoreID* semaphore) { return MPCreateSemaphore(1, 1, semaphore); }
OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore);
// kMPInsufficientResourcesErr when the count is already at its maximum.
OSStatus MPSignalSemaphore(MPSemaphoreID semaphore);
OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout);

// ---------------------------------------------------------------------------
// Critical regions: recursive for the thread that holds them.

OSStatus MPCreateCriticalRegion(MPCriticalRegionID* region);
OSStatus MPDeleteCriticalRegion(MPCriticalRegionID region);
// kMPTimeoutErr when another thread holds the region past the time-out
// (at once with kDurationImmediate).
OSStatus MPEnterCriticalRegion(MPCriticalRegionID region, Duration timeout);
// kMPInsufficientResourcesErr when the calling thread does not hold the region.
OSStatus MPExitCriticalRegion(MPCriticalRegionID region);
