// The stage base of the batch pipeline: its task body, the chain start-up,
// the status and result messages, the record helpers, the process-wide
// memory accounting and the terminal stage.

#include "pipeline/MPTransformTask.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFUUID.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSValue.h"
#include "documents/CAEText.h"
#include "documents/CDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/WindowAndDocumentURLs.h"
#include "find/XQResultEntry.h"
#include "foundation/CFUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectBridge.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "windows/CWindow.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

const CFStringRef kPipelineResultsKey = CFSTR("ResultsVArray");
const CFStringRef kPipelineSourceDataKey = CFSTR("SourceData");
const CFStringRef kPipelineTextContentsKey = CFSTR("TextFileContents");
const CFStringRef kPipelineTextContainerKey = CFSTR("TextContainer");
const CFStringRef kPipelineTextEncodingKey = CFSTR("TextFileEncoding");
const CFStringRef kPipelineTextLineEndsKey = CFSTR("TextFileLineEnds");
const CFStringRef kPipelineTextKindKey = CFSTR("TextFileKind");
const CFStringRef kPipelineTextWasOpenKey = CFSTR("TextFileWasOpen");
const CFStringRef kPipelineContentsChangedKey = CFSTR("ContentsChanged");
const CFStringRef kPipelineMemoryUsageKey = CFSTR("MemoryUsage");
const CFStringRef kPipelineErrorDataKey = CFSTR("ErrorData");

const CFStringRef kSourceDataTypeKey = CFSTR("SourceDataType");
const CFStringRef kSourceDataRefKey = CFSTR("SourceDataRef");
const CFStringRef kSourceDataNameKey = CFSTR("SourceDataName");
const CFStringRef kSourceDataLocationKey = CFSTR("SourceDataLocation");
const CFStringRef kSourceDataPropertiesKey = CFSTR("SourceDataProperties");
const CFStringRef kSourceDataArchiveMapKey = CFSTR("ArchiveMap");
const CFStringRef kSourceDataGitFilterKey = CFSTR("SourceDataGitFilter");
const CFStringRef kSourceTypeFSRef = CFSTR("FSRef");
const CFStringRef kSourceTypeURL = CFSTR("URL");
const CFStringRef kSourceTypeDocument = CFSTR("DocumentObjectRef");
const CFStringRef kSourceTypeWindow = CFSTR("WindowObjectRef");
const CFStringRef kSourceTypeAEText = CFSTR("AETextObjectRef");
const CFStringRef kSourceTypeString = CFSTR("String");
const CFStringRef kSourceTypeMDQuery = CFSTR("MDQuery");

const CFStringRef kErrorSourceKey = CFSTR("ErrorSource");
const CFStringRef kErrorCodeKey = CFSTR("ErrorCode");
const CFStringRef kErrorMessageKey = CFSTR("ErrorMessage");

namespace {

const CFStringRef kEngineFactoryKey = CFSTR("FactoryFunctionPointer");
const CFStringRef kEngineUniqueIDKey = CFSTR("EngineUniqueID");
const CFStringRef kEngineArgumentsKey = CFSTR("EngineArguments");
const CFStringRef kEngineTerminationQueueKey = CFSTR("TerminationQueueID");
const CFStringRef kEngineTaskFlagsKey = CFSTR("TaskFlags");

// Sent as a message's third word to say that no more records follow. SendOn leaves that word null
// for records, so the two kinds of message cannot be confused.
void* const kEndOfStreamMark = reinterpret_cast<void*>(intptr_t(-1));

bool IsDictionary(CFTypeRef object) { return object && CFGetTypeID(object) == CFDictionaryGetTypeID(); }

CFDictionaryRef AsDictionary(CFTypeRef object) {
    return IsDictionary(object) ? static_cast<CFDictionaryRef>(object) : nullptr;
}

// Balances the two copies SendOn detached for the receiver; a null word, such as a missing record,
// is skipped.
void ReleaseMessageWords(void* parameters, void* record) {
    CFReleaseIfNotNull(parameters);
    CFReleaseIfNotNull(record);
}

void PostEndOfStream(MPQueueID queue) {
    if (queue)
        MPNotifyQueue(queue, nullptr, nullptr, kEndOfStreamMark);
}

void* PointerInValue(CFDictionaryRef dictionary, CFStringRef key) {
    NSValue* value = NSDynamicCast<NSValue>(CFDictionaryGetValue(dictionary, key));
    return value ? value->pointerValue() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The stage.

MPTransformTask::MPTransformTask(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                 MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag)
    : arguments(static_cast<CFDictionaryRef>(CFRetainIfNotNull(arguments))),
      uniqueID(static_cast<CFStringRef>(CFRetainIfNotNull(uniqueID))),
      taskFlags(taskFlags),
      cancelFlag(cancelFlag),
      statusQueue(statusQueue),
      terminationQueue(terminationQueue) {
    // A constructor cannot report the failure; the null queue does, and MakeStageFromEntry deletes
    // such a stage before it is wired up.
    if (MPCreateQueue(&inputQueue) != noErr)
        inputQueue = nullptr;
}

// Only the input queue is the stage's own. The output queue is the next stage's input queue, and
// the status and termination queues come from the caller, so none of them is deleted here.
MPTransformTask::~MPTransformTask() {
    if (inputQueue)
        MPDeleteQueue(inputQueue);
    CFReleaseIfNotNull(arguments);
    CFReleaseIfNotNull(uniqueID);
}

// Once this succeeds the stage belongs to its task, which deletes it when the input ends; the
// caller may delete it only when this fails. The termination queue hears of the task's end through
// MPCreateTask.
OSStatus MPTransformTask::StartTask() {
    MPTaskID task = nullptr;
    return MPCreateTask(TaskEntry, this, 0, terminationQueue, nullptr, nullptr, 0, &task);
}

OSStatus MPTransformTask::TaskEntry(void* stage) {
    auto* self = static_cast<MPTransformTask*>(stage);
    if (!self)
        return noErr;
    // RunWorkers takes messages until the end mark and knows nothing of the one-shot flag, so such
    // a stage gets the plain loop.
    const int workers = (self->taskFlags & kTaskFlagOneShot) ? 1 : self->WorkerCount();
    if (workers > 1)
        self->RunWorkers(workers);
    else
        self->RunMessageLoop();
    // Must come before the delete, since the destructor takes away the input queue these messages
    // are still held in.
    self->DropLeftoverMessages();
    delete self;
    return noErr;
}

// ---------------------------------------------------------------------------
// Several workers on one input queue. Each message gets a ticket as it is
// taken (taking and numbering happen under one lock, so the tickets follow
// the queue's order). Workers never wait for one another: what a message
// hands to InOrder (its PassOn among it) is kept with its ticket when the
// message is done with, and whoever finishes the message whose ticket is
// `nextTurn` runs the kept work of it and of the messages after it that are
// done, in ticket order. The worker that takes the end mark hands over the
// mark's sending the same way, so the mark follows every record, and ends
// the taking: the other workers leave once their messages are done. The
// stage's own task runs one worker and waits for the others' tasks to end
// before the stage goes.

struct MPTransformTask::Turns {
    // Held while waiting on the queue as well, so one worker waits for the next message and the
    // others wait for the lock.
    std::mutex takeLock;
    UInt64 nextTicket = 0;  // under takeLock
    bool ended = false;     // under takeLock: nothing more is taken
    std::mutex orderLock;
    // Gets an entry even for a message that kept no work; a missing ticket at nextTurn means that
    // message is still being worked on or not yet taken.
    std::map<UInt64, std::vector<std::function<void()>>> done;  // under orderLock: kept work of done messages
    bool running = false;                                       // under orderLock: someone runs kept work
    std::atomic<UInt64> nextTurn{0};  // the oldest message not yet done with; changed under orderLock
};

namespace {

// What the calling thread does for a stage of several workers: the message
// it works on, and the work handed to InOrder for it.
struct WorkerTurn {
    // Null outside a message. InOrder and PassOn compare it with their own stage, so a call from a
    // thread that is not working for that stage acts at once.
    const MPTransformTask* stage = nullptr;
    UInt64 ticket = 0;
    bool inOrder = false;  // running kept work: InOrder and PassOn act at once
    std::vector<std::function<void()>> kept;
};
thread_local WorkerTurn tWorkerTurn;

void NotifyMemoryWaiters();

// Each piece has its own handlers, so one that throws does not keep the later pieces of the same
// message from running, nor the turn from moving on to the next ticket.
void RunKeptWork(std::vector<std::function<void()>>& work) {
    for (auto& each : work) {
        try {
            each();
        } catch (const Exception& e) {
            NSLog(NSSTR("A pipeline stage failed on a record (error %ld)."), long(e.GetError()));
        } catch (const std::exception& e) {
            NSLog(NSSTR("A pipeline stage failed on a record: %s"), e.what());
        }
    }
}

}  // namespace

// Half the processors, kept between 2 and 8: 1 processor gives 0 and so 2 workers, 12 give 6, and
// 32 give 16 and so 8.
int TextStageWorkerCount() { return std::clamp(int(MPProcessors() / 2), 2, 8); }

OSStatus MPTransformTask::WorkerEntry(void* stage) {
    static_cast<MPTransformTask*>(stage)->RunWorker();
    return noErr;
}

void MPTransformTask::RunWorkers(int count) {
    // Made before any helper starts and reset only after the last has ended, because the workers
    // reach it without a lock and its presence is what switches InOrder to keeping work.
    turns = std::make_unique<Turns>();
    MPQueueID helpersEnded = nullptr;
    int helpers = 0;
    if (MPCreateQueue(&helpersEnded) == noErr) {
        // One fewer than count, as this thread works too. Without the queue no helper is started,
        // because there would be no way to wait for its end.
        for (; helpers < count - 1; ++helpers) {
            MPTaskID task = nullptr;
            if (MPCreateTask(WorkerEntry, this, 0, helpersEnded, nullptr, nullptr, 0, &task) != noErr)
                break;  // fewer workers do the same work
        }
    }
    RunWorker();
    // Failed waits are not counted, so the stage is not torn down while a helper may still be
    // using it.
    for (int ended = 0; ended < helpers;) {
        if (MPWaitOnQueue(helpersEnded, nullptr, nullptr, nullptr, kDurationForever) == noErr)
            ++ended;
    }
    if (helpersEnded)
        MPDeleteQueue(helpersEnded);
    turns.reset();
}

// Answers false when the stream is over. Otherwise the caller owns the message words and must end
// the ticket through EndTurn, even when there is no work for it.
bool MPTransformTask::TakeMessage(void** parameters, void** record, void** mark, UInt64* ticket) {
    std::lock_guard<std::mutex> hold(turns->takeLock);
    if (turns->ended)
        return false;
    for (;;) {
        OSStatus waited = MPWaitOnQueue(inputQueue, parameters, record, mark, kDurationForever);
        if (waited == noErr)
            break;
        if (waited == kMPInvalidIDErr || waited == kMPDeletedErr) {
            turns->ended = true;  // no queue to read: nothing can ever arrive
            return false;
        }
    }
    *ticket = turns->nextTicket++;
    // The mark has a ticket of its own, the last one given. Setting ended under the lock makes the
    // next call of the other workers answer false instead of waiting for a message that will not
    // come.
    if (*mark == kEndOfStreamMark)
        turns->ended = true;
    return true;
}

void MPTransformTask::RunWorker() {
    for (;;) {
        NSAutoreleasePool pool;
        void* parameters = nullptr;
        void* record = nullptr;
        void* mark = nullptr;
        UInt64 ticket = 0;
        if (!TakeMessage(&parameters, &record, &mark, &ticket))
            return;
        tWorkerTurn.stage = this;
        tWorkerTurn.ticket = ticket;
        tWorkerTurn.kept.clear();
        if (mark == kEndOfStreamMark) {
            MPQueueID queue = outputQueue;
            // InputEnded may still send records, so it runs in the mark's turn, after the work of
            // the earlier records and before the mark goes downstream.
            InOrder([this, queue] {
                InputEnded();
                PostEndOfStream(queue);
            });
        } else {
            HandleDataMessage(parameters, record);
            ReleaseMessageWords(parameters, record);
        }
        // Taken out, and the thread's state cleared, before EndTurn, which may run other messages'
        // work on this thread and sets that state for itself.
        std::vector<std::function<void()>> kept = std::move(tWorkerTurn.kept);
        tWorkerTurn = WorkerTurn{};
        // Called for each message taken, with or without kept work; a ticket that never ended
        // would hold back all later ones.
        EndTurn(ticket, std::move(kept));
        if (mark == kEndOfStreamMark)
            return;
    }
}

void MPTransformTask::InOrder(std::function<void()> work) {
    if (!work)
        return;
    // Acts at once with a single worker, on a thread not working for this stage, or when kept work
    // itself calls in; in the last case the turn is already held.
    if (!turns || tWorkerTurn.stage != this || tWorkerTurn.inOrder) {
        work();
        return;
    }
    tWorkerTurn.kept.push_back(std::move(work));
}

// True as well when there is no order to wait for. The answer can turn from false to true while
// the message is in progress, but not back, since nextTurn moves past a ticket only after its
// EndTurn.
bool MPTransformTask::IsOldestMessage() const {
    return !turns || tWorkerTurn.stage != this || turns->nextTurn.load() == tWorkerTurn.ticket;
}

// Stores the message's work, then runs whatever is due. If tickets 1 and 2 end first, nothing is
// found for nextTurn 0 and both only leave their work; when 0 ends, its worker runs 0, 1 and 2 in
// that order. A worker that finds `running` set just leaves its work, because the one running
// looks in the map again after each turn.
void MPTransformTask::EndTurn(UInt64 ticket, std::vector<std::function<void()>> work) {
    std::unique_lock<std::mutex> hold(turns->orderLock);
    turns->done.emplace(ticket, std::move(work));
    if (turns->running)
        return;  // the worker running kept work takes this one on when its turn comes
    turns->running = true;
    for (auto next = turns->done.find(turns->nextTurn.load()); next != turns->done.end();
         next = turns->done.find(turns->nextTurn.load())) {
        std::vector<std::function<void()>> due = std::move(next->second);
        turns->done.erase(next);
        // Released so that other workers can file their finished messages while this work runs;
        // `running` keeps a second worker from starting on the next ticket meanwhile.
        hold.unlock();
        tWorkerTurn.stage = this;
        tWorkerTurn.inOrder = true;
        RunKeptWork(due);
        due.clear();  // what the work held goes before the next message's turn
        tWorkerTurn = WorkerTurn{};
        hold.lock();
        // Moves on only after the work has run, with the lock held again, so a worker storing the
        // next ticket either finds `running` set or has its entry found by the lookup.
        turns->nextTurn.fetch_add(1);
    }
    turns->running = false;
    hold.unlock();
    NotifyMemoryWaiters();  // a reader waiting for memory may now hold the oldest message
}

void MPTransformTask::RunMessageLoop() {
    for (;;) {
        NSAutoreleasePool pool;
        void* parameters = nullptr;
        void* record = nullptr;
        void* mark = nullptr;
        OSStatus waited = MPWaitOnQueue(inputQueue, &parameters, &record, &mark, kDurationForever);
        if (waited == kMPInvalidIDErr || waited == kMPDeletedErr)
            return;  // no queue to read: nothing can ever arrive
        if (waited != noErr)
            continue;
        if (mark == kEndOfStreamMark) {
            InputEnded();
            PostEndOfStream(outputQueue);
            return;
        }
        HandleDataMessage(parameters, record);
        ReleaseMessageWords(parameters, record);
        if (taskFlags & kTaskFlagOneShot) {
            PostEndOfStream(outputQueue);
            return;
        }
    }
}

void MPTransformTask::HandleDataMessage(void* parameters, void* record) {
    // After a cancel the queue is still emptied, record by record, so that the end mark is reached
    // and the stage can end; the dropped record's text comes off the memory count here because it
    // goes no further.
    if (IsCancelled()) {
        SubtractMemoryUsage(RecordMemoryUsage(record));
        return;
    }
    CFDictionaryRef runParameters = AsDictionary(parameters);
    if (!runParameters || (record && !IsDictionary(record)))
        return;  // a malformed message is dropped
    // The run's parameters hold a stage's own settings under its unique ID; null when the stage
    // has no ID or no entry there.
    CFDictionaryRef stageParameters = uniqueID ? AsDictionary(CFDictionaryGetValue(runParameters, uniqueID)) : nullptr;
    try {
        ProcessRecord(runParameters, stageParameters, static_cast<CFDictionaryRef>(record));
    } catch (const Exception& e) {
        NSLog(NSSTR("A pipeline stage failed on a record (error %ld)."), long(e.GetError()));
    } catch (const std::exception& e) {
        NSLog(NSSTR("A pipeline stage failed on a record: %s"), e.what());
    }
}

// Messages still queued once the stream has ended (nothing should follow the
// end mark) are released, so that no record and no memory count is lost.
void MPTransformTask::DropLeftoverMessages() {
    void* parameters = nullptr;
    void* record = nullptr;
    void* mark = nullptr;
    // With no waiting time the call fails on an empty queue, which ends the loop; waiting forever
    // would hang here, as no more messages are expected.
    while (inputQueue && MPWaitOnQueue(inputQueue, &parameters, &record, &mark, kDurationImmediate) == noErr) {
        if (mark == kEndOfStreamMark)
            continue;
        SubtractMemoryUsage(RecordMemoryUsage(record));
        ReleaseMessageWords(parameters, record);
    }
}

// When the send is put off, the answer is noErr before anything has been sent; a later failure
// shows only in SendOn, which settles the memory count.
OSErr MPTransformTask::PassOn(CFDictionaryRef parameters, CFDictionaryRef record) {
    if (!turns || tWorkerTurn.stage != this || tWorkerTurn.inOrder)
        return SendOn(parameters, record);
    // Sent once the messages before this one have sent theirs.
    ObjectRef<CFDictionaryRef> keptParameters(parameters), keptRecord(record);
    InOrder([this, keptParameters, keptRecord] { SendOn(keptParameters, keptRecord); });
    return noErr;
}

OSErr MPTransformTask::SendOn(CFDictionaryRef parameters, CFDictionaryRef record) {
    OSErr err = noErr;
    if (!outputQueue) {
        err = paramErr;
    } else {
        // Copies give the receiver dictionaries this stage cannot change later. They are shallow:
        // the results array inside the parameters stays the one shared array.
        auto parametersCopy = Adopt(parameters ? CFDictionaryCreateCopy(nullptr, parameters) : nullptr);
        auto recordCopy = Adopt(record ? CFDictionaryCreateCopy(nullptr, record) : nullptr);
        if (!parametersCopy || (record && !recordCopy)) {
            err = coreFoundationUnknownErr;
        } else {
            err = MPNotifyQueue(outputQueue, const_cast<NSDictionary*>(parametersCopy.Get()),
                                const_cast<NSDictionary*>(recordCopy.Get()), nullptr);
            if (err == noErr) {
                (void)parametersCopy.Detach();  // the receiver owns them now
                (void)recordCopy.Detach();
            }
        }
    }
    // A record that cannot go on leaves the chain here: its text no longer counts.
    if (err != noErr)
        SubtractMemoryUsage(RecordMemoryUsage(record));
    return err;
}

// The value goes out as it is: a number cast to a pointer, or an object whose reference the
// receiver takes over.
void MPTransformTask::PostStatus(UInt32 code, void* value) {
    if (statusQueue)
        MPNotifyQueue(statusQueue, reinterpret_cast<void*>(uintptr_t(code)), value, nullptr);
}

void MPTransformTask::PostStatusString(UInt32 code, CFStringRef string) {
    if (!string || !statusQueue)
        return;
    CFStringRef copy = CFStringCreateCopy(nullptr, string);
    if (!copy)
        return;
    // The copy's reference goes to the receiver with the message, or is released here when the
    // notification fails.
    if (MPNotifyQueue(statusQueue, reinterpret_cast<void*>(uintptr_t(code)), const_cast<NSString*>(copy), nullptr))
        CFRelease(copy);
}

// Reports one entry twice over: into the run's shared array, which lasts, and as an array of one
// on the status queue. Without a results array nothing is posted either.
void MPTransformTask::PostResultEntry(CFMutableArrayRef results, CFURLRef locator, long kind, CFStringRef message) {
    if (!results)
        return;
    NSAutoreleasePool pool;
    XQResultEntry* entry = XQResultEntry::resultEntryWithKind(kind);
    if (!entry)
        return;
    entry->setLocator(locator);
    entry->setMessageString(message ? message : CFSTR(""));
    AppendResultEntry(results, entry);
    if (!statusQueue)
        return;
    const void* entries[] = {entry};
    CFArrayRef posted = CFArrayCreate(nullptr, entries, 1, &kCFTypeArrayCallBacks);
    if (posted && MPNotifyQueue(statusQueue, reinterpret_cast<void*>(uintptr_t(kPipelineStatusResults)),
                                const_cast<NSArray*>(posted), nullptr))
        CFRelease(posted);
}

void MPTransformTask::PostNote(CFMutableArrayRef results, CFURLRef locator, CFStringRef message) {
    PostResultEntry(results, locator, kResultNote, message);
}

void MPTransformTask::PostWarning(CFMutableArrayRef results, CFURLRef locator, CFStringRef message) {
    PostResultEntry(results, locator, kResultWarning, message);
}

void MPTransformTask::PostError(CFMutableArrayRef results, CFURLRef locator, OSStatus code, CFStringRef message) {
    // Success has nothing to report, and a cancelled run would otherwise list an error for each
    // record it stopped.
    if (code == noErr || code == userCanceledErr)
        return;
    ObjectRef<CFStringRef> text(message);
    // An empty message is what CreateErrorData stores when it was given none, so it is replaced by
    // a text made from the code.
    if (!message || CFStringGetLength(message) == 0)
        text = Adopt(CreateErrorMessageForCode(code));
    PostResultEntry(results, locator, kResultError, text);
}

// The caller owns the string. A code with a known message gives that message with a full stop
// added; one without, say 99999, gives "error 99999."
CFStringRef CreateErrorMessageForCode(OSStatus code) {
    if (CFStringRef known = GetErrorMessageForCode(code))
        return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@."), known);
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("error %ld."), long(code));
}

// ---------------------------------------------------------------------------
// The shared results array.

namespace {
// Recursive so that a thread already holding StResultsArrayLock can call AppendResultEntry or
// CopyResultEntries, which lock again, without blocking itself.
std::recursive_mutex& ResultsArrayMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
}  // namespace

StResultsArrayLock::StResultsArrayLock() { ResultsArrayMutex().lock(); }
StResultsArrayLock::~StResultsArrayLock() { ResultsArrayMutex().unlock(); }

void AppendResultEntry(CFMutableArrayRef results, XQResultEntry* entry) {
    if (!results || !entry)
        return;
    StResultsArrayLock hold;
    CFArrayAppendValue(results, entry);
}

CFArrayRef CopyResultEntries(CFArrayRef results) {
    if (!results)
        return nullptr;
    StResultsArrayLock hold;
    // A snapshot the caller owns: it can be walked without the lock while stages go on appending,
    // though the entries themselves are shared.
    return CFArrayCreateCopy(nullptr, results);
}

// ---------------------------------------------------------------------------
// Engine entries and the chain.

CFDictionaryRef MakeEngineMapEntry(StageFactory factory, CFDictionaryRef arguments, CFStringRef uniqueID,
                                   MPQueueID terminationQueue, SInt32 taskFlags) {
    NSAutoreleasePool pool;
    ObjectRef<CFStringRef> identifier(uniqueID);
    // A stage given no ID gets a fresh UUID, so its key cannot collide with another stage's
    // settings in the run's parameters.
    if (!identifier) {
        auto uuid = Adopt(CFUUIDCreate(nullptr));
        identifier = Adopt(uuid ? CFUUIDCreateString(nullptr, uuid) : nullptr);
    }
    NSValue* factoryValue = NSValue::valueWithPointer(reinterpret_cast<const void*>(factory));
    NSValue* queueValue = NSValue::valueWithPointer(terminationQueue);
    auto flags = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &taskFlags));
    if (!identifier || !factoryValue || !queueValue || !flags)
        return nullptr;
    auto entry = Adopt(CFDictionaryCreateMutable(nullptr, 5, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
    if (!entry)
        return nullptr;
    CFDictionarySetValue(entry, kEngineFactoryKey, factoryValue);
    CFDictionarySetValue(entry, kEngineUniqueIDKey, identifier.Get());
    if (arguments)
        CFDictionarySetValue(entry, kEngineArgumentsKey, arguments);
    CFDictionarySetValue(entry, kEngineTerminationQueueKey, queueValue);
    CFDictionarySetValue(entry, kEngineTaskFlagsKey, flags.Get());
    return CFDictionaryCreateCopy(nullptr, entry);
}

namespace {

// Answers a stage that is created but not started, still the caller's to delete, or null when the
// entry has no usable factory or the stage has no input queue.
MPTransformTask* MakeStageFromEntry(CFTypeRef item, MPQueueID statusQueue, volatile UInt8* cancelFlag) {
    CFDictionaryRef entry = AsDictionary(item);
    if (!entry)
        return nullptr;
    auto factory = reinterpret_cast<StageFactory>(PointerInValue(entry, kEngineFactoryKey));
    if (!factory)
        return nullptr;
    CFStringRef uniqueID = CFDictionaryGetString(entry, kEngineUniqueIDKey);
    CFDictionaryRef arguments = AsDictionary(CFDictionaryGetValue(entry, kEngineArgumentsKey));
    auto terminationQueue = static_cast<MPQueueID>(PointerInValue(entry, kEngineTerminationQueueKey));
    SInt32 flags = CFDictionaryGetSInt32(entry, kEngineTaskFlagsKey, 0);
    MPTransformTask* stage = factory(arguments, uniqueID, statusQueue, terminationQueue, flags, cancelFlag);
    if (stage && !stage->InputQueue()) {
        delete stage;  // a stage without an input queue can never be reached
        return nullptr;
    }
    return stage;
}

// A chain that could not be completed: the stages not started are deleted,
// and the started ones (always the tail of the chain) get the end mark, so
// that they end and delete themselves instead of waiting forever.
void AbandonChain(const std::vector<MPTransformTask*>& unstarted, MPQueueID firstStartedQueue) {
    for (MPTransformTask* stage : unstarted)
        delete stage;
    PostEndOfStream(firstStartedQueue);
}

}  // namespace

// Builds the chain from the last entry back to the first, so that a stage has its receiver before
// it runs. For A, B, C: C is made; B is made, pointed at C, and C is started; A is made, pointed
// at B, and B is started; A is started last. Answers A's input queue, or null for fewer than two
// entries or after a failure, when the stages already started have been told to end.
MPQueueID StartEngineChain(CFArrayRef entries, MPQueueID statusQueue, volatile UInt8* cancelFlag) {
    const CFIndex count = entries ? CFArrayGetCount(entries) : 0;
    if (count < 2)
        return nullptr;
    std::vector<MPTransformTask*> unstarted;  // created, not yet started (at most two)
    MPQueueID firstStartedQueue = nullptr;
    MPTransformTask* downstream = nullptr;
    for (CFIndex index = count - 1; index >= 0; --index) {
        MPTransformTask* stage = MakeStageFromEntry(CFArrayGetValueAtIndex(entries, index), statusQueue, cancelFlag);
        if (!stage) {
            AbandonChain(unstarted, firstStartedQueue);
            return nullptr;
        }
        unstarted.push_back(stage);
        if (downstream) {
            // Set before this stage is started, as its task reads the output queue without a lock.
            stage->SetOutputQueue(downstream->InputQueue());
            if (downstream->StartTask() != noErr) {
                stage->SetOutputQueue(nullptr);
                // The stage that failed to start passes the end on itself: it is gone.
                unstarted.erase(std::find(unstarted.begin(), unstarted.end(), downstream));
                // The failed stage never ran, so the end mark has to go to the first stage that
                // did start behind it; null when there is none.
                MPQueueID beyond = firstStartedQueue;
                delete downstream;
                AbandonChain(unstarted, beyond);
                return nullptr;
            }
            unstarted.erase(std::find(unstarted.begin(), unstarted.end(), downstream));
            firstStartedQueue = downstream->InputQueue();
        }
        downstream = stage;
    }
    MPQueueID head = downstream->InputQueue();
    if (downstream->StartTask() != noErr) {
        delete downstream;
        PostEndOfStream(firstStartedQueue);
        return nullptr;
    }
    return head;
}

// ---------------------------------------------------------------------------
// Records.

void GetFSRefFromData(CFDataRef data, FSRef* out) {
    if (!out)
        return;
    // Anything but a data object of exactly the right size leaves the result all zero rather than
    // partly filled.
    std::memset(out, 0, sizeof *out);
    if (data && CFGetTypeID(data) == CFDataGetTypeID() && CFDataGetLength(data) == CFIndex(sizeof(FSRef)))
        std::memcpy(out, CFDataGetBytePtr(data), sizeof *out);
}

CFDataRef CreateDataFromFSRef(const FSRef* ref) {
    return ref ? CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(ref), sizeof(FSRef)) : nullptr;
}

namespace {

CFURLRef CopyAETextURL(CAEText* text) {
    SmartPtr<AEValue> container;
    try {
        container = text->GetContainer(errAENoSuchObject);
    } catch (const Exception&) {
        return nullptr;
    }
    if (auto* document = dynamic_cast<CDocument*>(container.Get()))
        return CopyDocumentURL(document);
    if (auto* window = dynamic_cast<CWindow*>(container.Get()))
        return CopyWindowURL(window);
    return nullptr;
}

}  // namespace

// The caller owns the URL. The type string decides how the reference is read; types not handled
// here, such as String and MDQuery, give null, and the terminal stage then lists no error for the
// record.
CFURLRef CopySourceDataURL(CFDictionaryRef sourceData) {
    if (!IsDictionary(sourceData))
        return nullptr;
    CFStringRef type = CFDictionaryGetString(sourceData, kSourceDataTypeKey);
    if (!type)
        return nullptr;
    if (CFEqual(type, kSourceTypeFSRef)) {
        FSRef ref;
        GetFSRefFromData(CFDictionaryGetData(sourceData, kSourceDataRefKey), &ref);
        return CFURLCreateFromFSRef(nullptr, &ref);
    }
    if (CFEqual(type, kSourceTypeDocument)) {
        CDocument* document = SourceDataObject<CDocument>(sourceData);
        return document ? CopyDocumentURL(document) : nullptr;
    }
    if (CFEqual(type, kSourceTypeWindow)) {
        CWindow* window = SourceDataObject<CWindow>(sourceData);
        return window ? CopyWindowURL(window) : nullptr;
    }
    if (CFEqual(type, kSourceTypeAEText)) {
        CAEText* text = SourceDataObject<CAEText>(sourceData);
        return text ? CopyAETextURL(text) : nullptr;
    }
    if (CFEqual(type, kSourceTypeURL)) {
        CFTypeRef url = CFDictionaryGetValue(sourceData, kSourceDataRefKey);
        return url && CFGetTypeID(url) == CFURLGetTypeID() ? CFURLCopyAbsoluteURL(static_cast<CFURLRef>(url))
                                                             : nullptr;
    }
    return nullptr;
}

CFURLRef CopySourceFileURL(CFDictionaryRef sourceData) {
    // A stored location wins over the file reference and is returned retained, so both ways out
    // give the caller a reference to release.
    if (auto* location = static_cast<CFURLRef>(
            CFDictionaryGetValueOfType(sourceData, kSourceDataLocationKey, CFURLGetTypeID())))
        return static_cast<CFURLRef>(CFRetain(location));
    CFDataRef data = CFDictionaryGetData(sourceData, kSourceDataRefKey);
    if (!data || CFDataGetLength(data) < static_cast<CFIndex>(sizeof(FSRef)))
        return nullptr;
    FSRef file;
    CFDataGetBytes(data, CFRangeMake(0, sizeof file), reinterpret_cast<UInt8*>(&file));
    return CFURLCreateFromFSRef(nullptr, &file);
}

bool RecordHasError(CFDictionaryRef record) {
    return record && IsDictionary(CFDictionaryGetValue(record, kPipelineErrorDataKey));
}

CFDictionaryRef CreateErrorData(CFDictionaryRef sourceData, OSStatus code, CFStringRef message) {
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &code));
    auto data = Adopt(CFDictionaryCreateMutable(nullptr, 3, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks));
    if (!number || !data)
        return nullptr;
    if (sourceData)
        CFDictionarySetValue(data, kErrorSourceKey, sourceData);
    CFDictionarySetValue(data, kErrorCodeKey, number.Get());
    CFDictionarySetValue(data, kErrorMessageKey, message ? message : CFSTR(""));
    return CFDictionaryCreateCopy(nullptr, data);
}

namespace {

CFStringRef CopyStorageText(CTextStorage* storage, OSErr* err) {
    if (!storage) {
        *err = paramErr;
        return nullptr;
    }
    OSStatus status = noErr;
    CFStringRef text = storage->CreateTextStringNoCopy(&status);
    *err = text ? noErr : (status ? status : coreFoundationUnknownErr);
    return text;
}

CFStringRef CopyAETextContents(CAEText* text, OSErr* err) {
    try {
        CFStringRef contents = text->CopyStringProperty('pcnt');
        *err = contents ? noErr : coreFoundationUnknownErr;
        return contents;
    } catch (const Exception& e) {
        *err = e.GetError();
        return nullptr;
    }
}

}  // namespace

// The caller owns the text. Text stored in the record wins over the live container, so a stage
// sees what the stages before it changed; the document, window or scriptable text is read only
// when no string is stored.
CFStringRef CopyRecordText(CFDictionaryRef record, OSErr* err) {
    OSErr ignored = noErr;
    if (!err)
        err = &ignored;
    *err = noErr;
    if (!record) {
        *err = paramErr;
        return nullptr;
    }
    CFTypeRef contents = CFDictionaryGetValue(record, kPipelineTextContentsKey);
    if (contents && CFGetTypeID(contents) == CFStringGetTypeID())
        return static_cast<CFStringRef>(CFRetain(contents));
    ObjectBridge* container = NSDynamicCast<ObjectBridge>(CFDictionaryGetValue(record, kPipelineTextContainerKey));
    if (!container || !container->object()) {
        *err = paramErr;
        return nullptr;
    }
    TObject* object = container->object();
    if (auto* document = dynamic_cast<CDocument*>(object))
        return CopyStorageText(document->GetTextStorage(), err);
    if (auto* window = dynamic_cast<CWindow*>(object)) {
        DocumentTextView* view = window->GetFocusTextView();
        if (!view) {
            *err = paramErr;
            return nullptr;
        }
        return CopyStorageText(view->GetTextStorage(), err);
    }
    if (auto* text = dynamic_cast<CAEText*>(object))
        return CopyAETextContents(text, err);
    return nullptr;
}

// Zero for anything without a usable number, so callers can add or subtract the answer unchecked,
// even for a null record.
SInt64 RecordMemoryUsage(CFTypeRef record) {
    CFDictionaryRef dictionary = AsDictionary(record);
    if (!dictionary)
        return 0;
    CFTypeRef value = CFDictionaryGetValue(dictionary, kPipelineMemoryUsageKey);
    SInt64 bytes = 0;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID() &&
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &bytes))
        return bytes;
    return 0;
}

// ---------------------------------------------------------------------------
// Memory usage: one atomic count, adjusted at once by the stage that makes
// the change (so it never blocks it); the lock and condition are touched only
// when a reader waits, which it does only at or above the limit.

namespace {

struct MemoryUsage {
    std::atomic<SInt64> bytes{0};
    std::atomic<int> waiters{0};
    std::mutex changedLock;
    std::condition_variable changed;
};

MemoryUsage& Usage() {
    static MemoryUsage usage;
    return usage;
}

void AdjustMemoryUsage(SInt64 delta) {
    if (delta == 0)
        return;
    MemoryUsage& usage = Usage();
    // The count changes before waiters is read, while a waiter registers before it reads the
    // count. So either this thread sees the waiter or the waiter sees the new count; the other
    // order could lose a wake-up.
    usage.bytes.fetch_add(delta);
    if (usage.waiters.load() == 0)
        return;
    // Taking the lock orders this change before a waiter's next look at the count.
    std::lock_guard<std::mutex> hold(usage.changedLock);
    usage.changed.notify_all();
}

}  // namespace

void InitMemoryUsageManagement() { Usage(); }

// The count stays for the process's life: a stage still running (or a later
// run) may adjust it at any time.
void DisposeMemoryUsageManagement() {}

void AddMemoryUsage(SInt64 bytes) { AdjustMemoryUsage(bytes); }

void SubtractMemoryUsage(SInt64 bytes) { AdjustMemoryUsage(-bytes); }

namespace {

// Returns once the count is below the limit or proceed answers true. Both are looked at again on
// each wake-up and about every 750 ms without one, which covers a change in proceed's answer that
// nobody announced. A reader let through by proceed may push the count further over the limit.
template <class Proceed> void WaitForMemoryBelowLimitUnless(Proceed proceed) {
    MemoryUsage& usage = Usage();
    if (usage.bytes.load() < kPipelineMemoryLimit)
        return;
    std::unique_lock<std::mutex> hold(usage.changedLock);
    usage.waiters.fetch_add(1);
    while (usage.bytes.load() >= kPipelineMemoryLimit && !proceed())
        usage.changed.wait_for(hold, std::chrono::milliseconds(750));
    usage.waiters.fetch_sub(1);
}

// For changes that leave the count alone but may alter what proceed answers, such as nextTurn
// moving on in EndTurn.
void NotifyMemoryWaiters() {
    MemoryUsage& usage = Usage();
    if (usage.waiters.load() == 0)
        return;
    std::lock_guard<std::mutex> hold(usage.changedLock);
    usage.changed.notify_all();
}

}  // namespace

void WaitForMemoryBelowLimit() {
    WaitForMemoryBelowLimitUnless([] { return false; });
}

// The oldest message must not wait: records finished after it are kept until its turn ends, so
// their memory cannot be freed, and if it waited for that memory too, nothing would move. Say
// tickets 5 to 8 reach the limit and 5 is the oldest: only 5 goes on, and its EndTurn lets the
// finished ones follow.
void WaitForMemoryBelowLimitOrOldest(const MPTransformTask& stage) {
    WaitForMemoryBelowLimitUnless([&stage] { return stage.IsOldestMessage(); });
}

SInt64 CurrentMemoryUsage() { return Usage().bytes.load(); }

// ---------------------------------------------------------------------------
// The terminal stage.

MPTransformTask* MPTerminalTask::Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                        MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
    return new MPTerminalTask(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
}

void MPTerminalTask::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) {
    if (!record)
        return;
    CFDictionaryRef errorData = AsDictionary(CFDictionaryGetValue(record, kPipelineErrorDataKey));
    const SInt32 code = CFDictionaryGetSInt32(errorData, kErrorCodeKey, 0);
    if (errorData && code != noErr) {
        // Out of memory would be likely to hit the records after this one too, so the whole run is
        // cancelled, at once and not in the record's turn.
        if (code == memFullErr)
            Cancel();
        // Held by reference, because with several workers the ordered work may run after the
        // message has been released.
        ObjectRef<CFDictionaryRef> keptParameters(parameters), keptError(errorData);
        InOrder([this, keptParameters, keptError, code] {
            auto* results = NSDynamicCast<NSMutableArray>(CFDictionaryGetValue(keptParameters, kPipelineResultsKey));
            if (!results)
                return;
            auto url = Adopt(CopySourceDataURL(AsDictionary(CFDictionaryGetValue(keptError, kErrorSourceKey))));
            if (url)
                PostError(results, url, code, CFDictionaryGetString(keptError, kErrorMessageKey));
        });
    }
    // The record's way ends here, so the memory counted for its text is given back, whether it
    // succeeded or failed.
    SubtractMemoryUsage(RecordMemoryUsage(record));
}
