#pragma once
// A run's owner for the pipeline tests: the parameters with a results array,
// a status queue, a termination queue and a cancel byte; it starts a chain,
// posts the one owner's message and waits for the last stage to end. Test
// stages that record what reaches them, emit records or hold them back.

#include "CoreFoundation/CFNumber.h"
#include "find/XQResultEntry.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"
#include "pipeline/MPTransformTask.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pipelinetest {

inline std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("<null>"); }

inline ObjectRef<CFNumberRef> Number64(SInt64 value) {
    return Adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
}

inline ObjectRef<CFMutableDictionaryRef> MutableDictionary() {
    return Adopt(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

// A record {"SourceData": {"SourceDataType": "String", "SourceDataName": name}}.
inline ObjectRef<CFMutableDictionaryRef> NamedRecord(const std::string& name) {
    auto source = MutableDictionary();
    CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeString);
    auto text = Adopt(CFStringCreateWithUTF8(name));
    CFDictionarySetValue(source, kSourceDataNameKey, text.Get());
    auto record = MutableDictionary();
    CFDictionarySetValue(record, kPipelineSourceDataKey, source.Get());
    return record;
}

inline std::string RecordName(CFDictionaryRef record) {
    auto source = static_cast<CFDictionaryRef>(CFDictionaryGetValue(record, kPipelineSourceDataKey));
    return UTF8(CFDictionaryGetString(source, kSourceDataNameKey));
}

// What the recording stages saw, in order, shared across their threads.
struct Sink {
    std::mutex lock;
    std::vector<std::string> names;
    void Add(const std::string& name) {
        std::lock_guard<std::mutex> hold(lock);
        names.push_back(name);
    }
    std::vector<std::string> Names() {
        std::lock_guard<std::mutex> hold(lock);
        return names;
    }
};

// A stage whose work is a function of the test's (it may pass records on).
class FunctionStage : public MPTransformTask {
public:
    using Work = std::function<void(FunctionStage*, CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                                    CFDictionaryRef record)>;
    FunctionStage(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue, MPQueueID terminationQueue,
                  SInt32 taskFlags, volatile UInt8* cancelFlag)
        : MPTransformTask(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag) {
        ++sLiving;
    }
    ~FunctionStage() override { --sLiving; }
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters, CFDictionaryRef record) override {
        Work work = WorkFor(uniqueID);
        if (work)
            work(this, parameters, stageParameters, record);
    }
    using MPTransformTask::PostError;

    // The work of the stages made under the unique ID (set before the chain starts).
    static void SetWork(const std::string& id, Work work) {
        std::lock_guard<std::mutex> hold(Table().lock);
        Table().work.emplace_back(id, std::move(work));
    }
    static void ClearWork() {
        std::lock_guard<std::mutex> hold(Table().lock);
        Table().work.clear();
    }
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
        ++sMade;
        return new FunctionStage(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
    }
    static MPTransformTask* Fail(CFDictionaryRef, CFStringRef, MPQueueID, MPQueueID, SInt32, volatile UInt8*) {
        return nullptr;
    }
    static inline std::atomic<int> sLiving{0};
    static inline std::atomic<int> sMade{0};

private:
    struct WorkTable {
        std::mutex lock;
        std::vector<std::pair<std::string, Work>> work;
    };
    static WorkTable& Table() {
        static WorkTable table;
        return table;
    }
    static Work WorkFor(CFStringRef id) {
        std::lock_guard<std::mutex> hold(Table().lock);
        for (auto& [name, work] : Table().work)
            if (name == UTF8(id))
                return work;
        return nullptr;
    }
};

// The owner of one run.
class ChainRun {
public:
    ChainRun() {
        MPCreateQueue(&statusQueue);
        MPCreateQueue(&terminationQueue);
        results = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        parameters = MutableDictionary();
        CFDictionarySetValue(parameters, kPipelineResultsKey, results.Get());
        entries = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    }
    ~ChainRun() {
        DrainStatus();
        MPDeleteQueue(statusQueue);
        MPDeleteQueue(terminationQueue);
        FunctionStage::ClearWork();
    }

    void AddStage(StageFactory factory, const std::string& id, SInt32 flags = 0, bool terminates = false) {
        auto name = Adopt(CFStringCreateWithUTF8(id));
        auto entry = Adopt(MakeEngineMapEntry(factory, nullptr, name, terminates ? terminationQueue : nullptr, flags));
        CFArrayAppendValue(entries, entry.Get());
    }
    void AddFunctionStage(const std::string& id, FunctionStage::Work work, SInt32 flags = 0) {
        FunctionStage::SetWork(id, std::move(work));
        AddStage(FunctionStage::Create, id, flags);
    }
    void AddTerminal() { AddStage(MPTerminalTask::Create, "terminal", 0, true); }

    MPQueueID Start() { return StartEngineChain(entries, statusQueue, &cancel); }
    // The owner's message: a copy of the parameters, no record.
    void PostOwnerMessage(MPQueueID head) {
        MPNotifyQueue(head, const_cast<NSDictionary*>(CFDictionaryCreateCopy(nullptr, parameters)), nullptr, nullptr);
    }
    // True when the last stage's task ended (within a generous bound, so that
    // a fault fails the test instead of hanging it).
    bool WaitForEnd() {
        return MPWaitOnQueue(terminationQueue, nullptr, nullptr, nullptr, 20000) == noErr;
    }
    bool StartAndWait() {
        MPQueueID head = Start();
        if (!head)
            return false;
        PostOwnerMessage(head);
        return WaitForEnd();
    }

    // The messages on the status queue so far: (code, value); strings and
    // arrays are taken over (released by the holder).
    struct Status {
        UInt32 code;
        ObjectRef<CFTypeRef> value;
    };
    std::vector<Status> DrainStatus() {
        std::vector<Status> out;
        void *code, *value, *unused;
        while (MPWaitOnQueue(statusQueue, &code, &value, &unused, kDurationImmediate) == noErr) {
            const auto kind = UInt32(reinterpret_cast<uintptr_t>(code));
            Status status{kind, nullptr};
            if (kind == kPipelineStatusCurrentName || kind == kPipelineStatusResults)
                status.value = Adopt(static_cast<CFTypeRef>(value));
            out.push_back(std::move(status));
        }
        return out;
    }
    std::vector<std::string> CurrentNames() {
        std::vector<std::string> names;
        for (const Status& status : DrainStatus())
            if (status.code == kPipelineStatusCurrentName)
                names.push_back(UTF8(static_cast<CFStringRef>(status.value.Get())));
        return names;
    }
    // "kind path-or-<none>: message" of each result entry.
    std::vector<std::string> ResultLines() {
        std::vector<std::string> lines;
        auto copy = Adopt(CopyResultEntries(results));
        for (CFIndex i = 0; i < CFArrayGetCount(copy); ++i) {
            auto* entry = static_cast<XQResultEntry*>(const_cast<void*>(CFArrayGetValueAtIndex(copy, i)));
            CFURLRef url = entry->locatorAsCFURL();
            std::string where = "<none>";
            if (url) {
                auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
                where = UTF8(path);
            }
            lines.push_back(std::to_string(entry->resultKind()) + " " + where + ": " + UTF8(entry->messageString()));
        }
        return lines;
    }

    MPQueueID statusQueue = nullptr;
    MPQueueID terminationQueue = nullptr;
    volatile UInt8 cancel = 0;
    ObjectRef<CFMutableArrayRef> results;
    ObjectRef<CFMutableDictionaryRef> parameters;
    ObjectRef<CFMutableArrayRef> entries;
};

}  // namespace pipelinetest
