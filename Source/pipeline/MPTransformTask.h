#pragma once
// MPTransformTask: one stage of a batch chain (a multi-file find or replace,
// a text factory run). Each stage runs on a task of its own and reads its
// input queue; stage N posts what it makes into stage N+1's input queue.
// A message is the three words of an MP queue notification:
//   (parameters, record or null, 0)  a data message; the receiver owns and
//                                    releases both dictionaries
//   (0, 0, -1)                       the end of the stream
// The parameters dictionary is the run's (the same for every message); the
// record describes one source (a file, an open document, an archive entry)
// and, once read, carries its text. The keys of both are below.
//
// Status messages go to the shared status queue as (code, value, 0): 'CurN'
// with a new string, 'Rslt' with a retained array of result entries, 'Cmpl'
// with a count; the receiver releases what it is given.
//
// Life: a stage is made by its factory, belongs to its task from then on and
// deletes itself when its stream has ended. ProcessRecord of one stage runs
// on one thread at a time, unless the stage asks for several workers
// (WorkerCount): then each message is worked on by one of them while the
// others take the next ones, and what the stage does in order (PassOn, and
// the work it hands to InOrder) happens one message at a time, in the order
// the messages came. So a stage's output keeps its input's order either way.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "Multiprocessing/Multiprocessing.h"
#include "foundation/ObjectBridge.h"

#include <functional>
#include <memory>
#include <vector>

class XQResultEntry;

// The record's and parameters' keys.
extern const CFStringRef kPipelineResultsKey;          // "ResultsVArray"
extern const CFStringRef kPipelineSourceDataKey;       // "SourceData"
extern const CFStringRef kPipelineTextContentsKey;     // "TextFileContents"
extern const CFStringRef kPipelineTextContainerKey;    // "TextContainer"
extern const CFStringRef kPipelineTextEncodingKey;     // "TextFileEncoding"
extern const CFStringRef kPipelineTextLineEndsKey;     // "TextFileLineEnds"
extern const CFStringRef kPipelineTextKindKey;         // "TextFileKind"
extern const CFStringRef kPipelineTextWasOpenKey;      // "TextFileWasOpen"
extern const CFStringRef kPipelineContentsChangedKey;  // "ContentsChanged"
extern const CFStringRef kPipelineMemoryUsageKey;      // "MemoryUsage"
extern const CFStringRef kPipelineErrorDataKey;        // "ErrorData"

// "SourceData" keys and source types.
extern const CFStringRef kSourceDataTypeKey;        // "SourceDataType"
extern const CFStringRef kSourceDataRefKey;         // "SourceDataRef"
extern const CFStringRef kSourceDataNameKey;        // "SourceDataName"
extern const CFStringRef kSourceDataLocationKey;    // "SourceDataLocation"
extern const CFStringRef kSourceDataPropertiesKey;  // "SourceDataProperties"
extern const CFStringRef kSourceDataArchiveMapKey;  // "ArchiveMap"
extern const CFStringRef kSourceDataGitFilterKey;   // "SourceDataGitFilter"
extern const CFStringRef kSourceTypeFSRef;          // "FSRef"
extern const CFStringRef kSourceTypeURL;            // "URL"
extern const CFStringRef kSourceTypeDocument;       // "DocumentObjectRef"
extern const CFStringRef kSourceTypeWindow;         // "WindowObjectRef"
extern const CFStringRef kSourceTypeAEText;         // "AETextObjectRef"
extern const CFStringRef kSourceTypeString;         // "String"
extern const CFStringRef kSourceTypeMDQuery;        // "MDQuery"

// "ErrorData" keys.
extern const CFStringRef kErrorSourceKey;   // "ErrorSource"
extern const CFStringRef kErrorCodeKey;     // "ErrorCode"
extern const CFStringRef kErrorMessageKey;  // "ErrorMessage"

// Status message codes.
constexpr UInt32 kPipelineStatusCurrentName = 'CurN';
constexpr UInt32 kPipelineStatusResults = 'Rslt';
constexpr UInt32 kPipelineStatusCompleted = 'Cmpl';

// TaskFlags: a one-shot stage ends its stream after its first message (this bit set).
constexpr SInt32 kTaskFlagOneShot = 2;

// Bytes of text in flight above which readers wait (512 MiB).
constexpr SInt64 kPipelineMemoryLimit = 0x20000000;

class MPTransformTask {
public:
    MPTransformTask(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                    MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag);
    virtual ~MPTransformTask();
    MPTransformTask(const MPTransformTask&) = delete;
    MPTransformTask& operator=(const MPTransformTask&) = delete;

    // stageParameters is parameters[uniqueID] (null when absent); record is
    // null for the owner's first message.
    virtual void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                               CFDictionaryRef record) = 0;
    // The input has ended (on the stage's task, before the end goes on): a
    // stage that holds records back passes them on here.
    virtual void InputEnded() {}

    OSStatus StartTask();
    static OSStatus TaskEntry(void* stage);

    // Immutable copies of both to the output queue: paramErr without one,
    // memFullErr-like -4960 when a copy cannot be made; nothing is left
    // allocated on failure, and a record that could not be passed on gives
    // its "MemoryUsage" back (it has left the chain).
    OSErr PassOn(CFDictionaryRef parameters, CFDictionaryRef record);
    void PostStatus(UInt32 code, void* value);
    void PostStatusString(UInt32 code, CFStringRef string);
    // Appends a new entry (kind 0 note, 1 warning, 2 error; message "" for
    // null) under the results lock and posts 'Rslt' with it; nothing at all
    // for a null results array. Any task may call it.
    void PostResultEntry(CFMutableArrayRef results, CFURLRef locator, long kind, CFStringRef message);
    void PostNote(CFMutableArrayRef results, CFURLRef locator, CFStringRef message);
    void PostWarning(CFMutableArrayRef results, CFURLRef locator, CFStringRef message);
    // Nothing for noErr and userCanceledErr; an empty message is made from the code.
    void PostError(CFMutableArrayRef results, CFURLRef locator, OSStatus code, CFStringRef message);

    // The byte is shared by the tasks of the chain and its owner: read and
    // written atomically here.
    bool IsCancelled() const { return cancelFlag != nullptr && __atomic_load_n(cancelFlag, __ATOMIC_ACQUIRE) != 0; }
    void Cancel() {
        if (cancelFlag != nullptr) __atomic_store_n(cancelFlag, UInt8(1), __ATOMIC_RELEASE);
    }

    MPQueueID InputQueue() const { return inputQueue; }
    void SetOutputQueue(MPQueueID queue) { outputQueue = queue; }

    // How many workers take the stage's messages at once; 1 unless the stage
    // answers more (a one-shot stage always has one). Asked once, when the
    // stage's task starts.
    virtual int WorkerCount() const { return 1; }
    // Runs the work in the order of the messages: at once in a stage of one
    // worker (or when already running in order); in a stage of several,
    // called inside ProcessRecord, once the work that the messages before
    // this one handed over has run, maybe on another worker's thread (so the
    // work holds what it needs). PassOn hands its sending over this way.
    void InOrder(std::function<void()> work);
    // Whether no message that came before this thread's one is still being
    // worked on (always true with one worker).
    bool IsOldestMessage() const;

protected:
    CFDictionaryRef arguments = nullptr;
    CFStringRef uniqueID = nullptr;
    SInt32 taskFlags = 0;
    volatile UInt8* cancelFlag = nullptr;
    MPQueueID inputQueue = nullptr;
    MPQueueID outputQueue = nullptr;
    MPQueueID statusQueue = nullptr;
    MPQueueID terminationQueue = nullptr;

private:
    struct Turns;

    void RunMessageLoop();
    void RunWorkers(int count);
    void RunWorker();
    static OSStatus WorkerEntry(void* stage);
    bool TakeMessage(void** parameters, void** record, void** mark, UInt64* ticket);
    void EndTurn(UInt64 ticket, std::vector<std::function<void()>> work);
    OSErr SendOn(CFDictionaryRef parameters, CFDictionaryRef record);
    void HandleDataMessage(void* parameters, void* record);
    void DropLeftoverMessages();

    std::unique_ptr<Turns> turns;  // while several workers run
};

// The workers a stage that reads or searches texts runs: half the
// processors, at least 2 and at most 8.
int TextStageWorkerCount();

// The text of an error entry for a code without a message (+1): the code's
// message followed by ".", or "error <code>." when the tables have none.
CFStringRef CreateErrorMessageForCode(OSStatus code);

// Every stage class has one: allocates and constructs the stage, or answers null.
using StageFactory = MPTransformTask* (*)(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                          MPQueueID terminationQueue, SInt32 taskFlags,
                                          volatile UInt8* cancelFlag);

// A new immutable engine entry; a null uniqueID becomes a new UUID string.
CFDictionaryRef MakeEngineMapEntry(StageFactory factory, CFDictionaryRef arguments, CFStringRef uniqueID,
                                   MPQueueID terminationQueue, SInt32 taskFlags);
// Makes and starts every stage, last first; answers the first stage's input
// queue, or null with fewer than two entries or when a factory fails. When it
// fails part-way, the stages made so far are not left waiting: those not yet
// started are deleted and the started ones get the end mark, so they end
// (the last stage's termination queue is then notified as usual).
MPQueueID StartEngineChain(CFArrayRef entries, MPQueueID statusQueue, volatile UInt8* cancelFlag);

// The results array of a run is shared by the stages' tasks and the run's
// owner: every append to it and every read of it while the run lasts holds
// this one process-wide lock (appends are few and short, so one lock for all
// runs costs nothing). PostResultEntry and AppendResultEntry take it; an
// owner reading the array during the run holds a StResultsArrayLock.
class StResultsArrayLock {
public:
    StResultsArrayLock();
    ~StResultsArrayLock();
    StResultsArrayLock(const StResultsArrayLock&) = delete;
    StResultsArrayLock& operator=(const StResultsArrayLock&) = delete;
};
// Appends the entry (retained by the array) under the lock; nothing for a null array or entry.
void AppendResultEntry(CFMutableArrayRef results, XQResultEntry* entry);
// A copy of the array's entries taken under the lock (+1), or null for a null array.
CFArrayRef CopyResultEntries(CFArrayRef results);

// The FSRef held in 80-byte data; any other data (or none) gives a zeroed FSRef.
void GetFSRefFromData(CFDataRef data, FSRef* out);
// New 80-byte data holding the reference.
CFDataRef CreateDataFromFSRef(const FSRef* ref);

// The source's URL (file, document, window, text object's document or
// window, absolute URL), or null.
CFURLRef CopySourceDataURL(CFDictionaryRef sourceData);
// The file a source names: the scanner's "SourceDataLocation", else the
// URL of its "SourceDataRef" FSRef data; null when it names none.
CFURLRef CopySourceFileURL(CFDictionaryRef sourceData);
// The object the bridge in the source's "SourceDataRef" holds, as T, or null.
template <class T> T* SourceDataObject(CFDictionaryRef sourceData) {
    ObjectBridge* bridge = sourceData ? NSDynamicCast<ObjectBridge>(CFDictionaryGetValue(sourceData, kSourceDataRefKey))
                                      : nullptr;
    return bridge ? dynamic_cast<T*>(bridge->object()) : nullptr;
}
bool RecordHasError(CFDictionaryRef record);
CFDictionaryRef CreateErrorData(CFDictionaryRef sourceData, OSStatus code, CFStringRef message);
// A record's text: its contents, or the live text of its open container
// (valid only while that text is unchanged). Null with *err on failure.
CFStringRef CopyRecordText(CFDictionaryRef record, OSErr* err);

// The process-wide count of bytes of text in flight.
void InitMemoryUsageManagement();
void DisposeMemoryUsageManagement();
void AddMemoryUsage(SInt64 bytes);
void SubtractMemoryUsage(SInt64 bytes);
// Every adjustment counts at once. Waits for as long as the count stays at
// or above kPipelineMemoryLimit (woken by every change while it waits).
void WaitForMemoryBelowLimit();
// The same, but also ends when `stage`'s worker holds the oldest message
// of its stage (a stage of several workers: the later messages its other
// workers hold cannot leave before it, so it must not wait for them).
void WaitForMemoryBelowLimitOrOldest(const MPTransformTask& stage);

// Bytes a stage's working buffers hold, counted while it lives (after
// waiting for the count to be below the limit).
class StCountedMemory {
public:
    explicit StCountedMemory(SInt64 bytes) : fBytes(bytes) {
        WaitForMemoryBelowLimit();
        AddMemoryUsage(fBytes);
    }
    ~StCountedMemory() { SubtractMemoryUsage(fBytes); }
    StCountedMemory(const StCountedMemory&) = delete;
    StCountedMemory& operator=(const StCountedMemory&) = delete;

private:
    SInt64 fBytes;
};
SInt64 CurrentMemoryUsage();
// A record's "MemoryUsage" (0 when absent or not a record).
SInt64 RecordMemoryUsage(CFTypeRef record);

// The last stage: reports error records and releases their memory. Several
// workers release records at once; the errors are reported in the records'
// order.
class MPTerminalTask : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    int WorkerCount() const override { return TextStageWorkerCount(); }
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag);
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                       CFDictionaryRef record) override;
};
