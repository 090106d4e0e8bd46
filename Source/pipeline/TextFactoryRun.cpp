#include "pipeline/TextFactoryRun.h"

#include "AppleEvents/AESend.h"
#include "CoreFoundation/CFNull.h"
#include "foundation/CFUtilities.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/UUIDBytes.h"
#include "pipeline/CTextFactoryStatusWindow.h"
#include "pipeline/FSRefFolderScanner.h"
#include "pipeline/FileFilterEngine.h"
#include "pipeline/MPTextFileReader.h"
#include "pipeline/MPTextFileSaver.h"
#include "pipeline/MPTransformTask.h"
#include "pipeline/TextFactoryEngines.h"

#include <memory>

namespace {

constexpr OSStatus kCannotMakeErr = -4960;

ObjectRef<CFMutableDictionaryRef> NewDictionary() {
    return Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}
ObjectRef<CFMutableArrayRef> NewArray() { return Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)); }

void Append(CFMutableArrayRef entries, StageFactory factory, CFDictionaryRef arguments, MPQueueID termination,
            SInt32 flags) {
    auto entry = Adopt(MakeEngineMapEntry(factory, arguments, nullptr, termination, flags));
    if (entry)
        CFArrayAppendValue(entries, entry.Get());
}

// The termination queue until the status window takes it over.
struct PendingQueue {
    MPQueueID queue = nullptr;
    PendingQueue() {
        if (OSStatus err = MPCreateQueue(&queue))
            RaiseOSErr(CODE_LOCATION, err);
    }
    ~PendingQueue() {
        if (queue)
            MPDeleteQueue(queue);
    }
    PendingQueue(const PendingQueue&) = delete;
    PendingQueue& operator=(const PendingQueue&) = delete;
};

// One stage run on this thread over one record; the record it passed on (+1).
CFDictionaryRef RunStageOnRecord(StageFactory factory, CFStringRef uniqueID, CFDictionaryRef parameters,
                                 CFDictionaryRef record, volatile UInt8* cancel, MPQueueID out) {
    std::unique_ptr<MPTransformTask> stage(factory(nullptr, uniqueID, nullptr, nullptr, 0, cancel));
    if (!stage)
        return nullptr;
    stage->SetOutputQueue(out);
    auto stageParameters = static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(parameters, uniqueID, CFDictionaryGetTypeID()));
    stage->ProcessRecord(parameters, stageParameters, record);
    stage->InputEnded();
    void *passedParameters = nullptr, *passed = nullptr, *unused = nullptr;
    if (MPWaitOnQueue(out, &passedParameters, &passed, &unused, kDurationImmediate) != noErr)
        return nullptr;
    auto dropped = Adopt(static_cast<CFDictionaryRef>(passedParameters));
    return static_cast<CFDictionaryRef>(passed);
}

}  // namespace

CFArrayRef CreateActionsWithStageParameters(CFArrayRef actions, CFMutableDictionaryRef parameters) {
    auto result = NewArray();
    for (CFIndex index = 0; actions && index < CFArrayGetCount(actions); ++index) {
        CFTypeRef item = CFArrayGetValueAtIndex(actions, index);
        if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID()) {
            CFArrayAppendValue(result, item ? item : kCFNull);
            continue;
        }
        auto component = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(item)));
        ObjectRef<CFStringRef> uniqueID(CFDictionaryGetString(component, kComponentUniqueIDKey));
        if (!uniqueID) {
            uniqueID = Adopt(CreateUUIDString());
            CFDictionarySetValue(component, kComponentUniqueIDKey, uniqueID.Get());
        }
        if (CFTypeRef arguments = CFDictionaryGetValue(component, kComponentArgumentsKey))
            CFDictionarySetValue(parameters, uniqueID.Get(), arguments);
        CFArrayAppendValue(result, component.Get());
    }
    return result.Detach();
}

CFArrayRef CreateTextFactoryChain(CFArrayRef actions, CFMutableDictionaryRef parameters, MPQueueID terminationQueue,
                                  OSErr* err) {
    auto components = Adopt(CreateActionsWithStageParameters(actions, parameters));
    auto leading = NewArray();
    Append(leading, FSRefFolderScanner::Create, parameters, nullptr, kTaskFlagOneShot);
    Append(leading, FileFilterEngine::Create, parameters, nullptr, 0);
    Append(leading, MPTextFileReader::Create, parameters, nullptr, 0);
    auto trailing = NewArray();
    Append(trailing, MPTextFileSaver::Create, parameters, nullptr, 0);
    Append(trailing, MPTerminalTask::Create, parameters, terminationQueue, 0);
    if (CFArrayGetCount(leading) != 3 || CFArrayGetCount(trailing) != 2) {
        *err = kCannotMakeErr;
        return nullptr;
    }
    return BuildEngineChain(actions ? components.Get() : nullptr, leading, trailing, err);
}

CFMutableDictionaryRef CreateTextFactoryParameters(const CTextFactory& factory, const std::vector<std::string>& items,
                                                   OSStatus* err) {
    *err = noErr;
    auto parameters = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, factory.Options()));
    auto sources = NewArray();
    auto results = NewArray();
    if (!parameters || !sources || !results) {
        *err = memFullErr;
        return nullptr;
    }
    for (const std::string& path : items) {
        FSRef ref{};
        if (OSStatus found = _FSPathMakeRef(path, 0, &ref, nullptr)) {
            *err = found;
            return nullptr;
        }
        auto data = Adopt(CreateDataFromFSRef(&ref));
        auto source = NewDictionary();
        CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeFSRef);
        CFDictionarySetValue(source, kSourceDataRefKey, data.Get());
        CFArrayAppendValue(sources, source.Get());
    }
    CFDictionarySetValue(parameters, kScannerSourcesKey, sources.Get());
    CFDictionarySetValue(parameters, kPipelineResultsKey, results.Get());
    return parameters.Detach();
}

SmartPtr<CTextFactoryStatusWindow> RunTextFactoryOverItems(const CTextFactory& factory,
                                                           const std::vector<std::string>& items,
                                                           TAEServerEvent* event) {
    OSStatus status = noErr;
    auto parameters = Adopt(CreateTextFactoryParameters(factory, items, &status));
    if (!parameters)
        RaiseOSErr(CODE_LOCATION, status);
    PendingQueue termination;
    OSErr err = noErr;
    auto entries = Adopt(CreateTextFactoryChain(factory.Actions(), parameters, termination.queue, &err));
    if (!entries)
        RaiseOSErr(CODE_LOCATION, err);
    SmartPtr<CTextFactoryStatusWindow> window =
        CTextFactoryStatusWindow::Create(entries, parameters, termination.queue, event);
    termination.queue = nullptr;  // the window owns it from its construction on
    if (!window->Open(nullptr))
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    window->RunUntilDone();
    return window;
}

CFStringRef CreateTextByApplyingTextFactory(CFArrayRef actions, CFStringRef text, CFMutableArrayRef results,
                                            OSStatus* err) {
    *err = noErr;
    auto parameters = NewDictionary();
    CFDictionarySetValue(parameters, kPipelineResultsKey, results ? static_cast<CFTypeRef>(results)
                                                                  : static_cast<CFTypeRef>(NewArray().Get()));
    auto components = Adopt(CreateActionsWithStageParameters(actions, parameters));
    OSErr built = noErr;
    auto entries = Adopt(BuildEngineChain(actions ? components.Get() : nullptr, nullptr, nullptr, &built));
    if (!entries) {
        *err = built;
        return nullptr;
    }
    auto source = NewDictionary();
    CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeString);
    auto record = NewDictionary();
    CFDictionarySetValue(record, kPipelineSourceDataKey, source.Get());
    CFDictionarySetValue(record, kPipelineTextContentsKey, text);
    MPQueueID out = nullptr;
    if (OSStatus made = MPCreateQueue(&out)) {
        *err = made;
        return nullptr;
    }
    volatile UInt8 cancel = 0;
    ObjectRef<CFDictionaryRef> current(record.Get());
    for (CFIndex index = 0; index < CFArrayGetCount(components) && !RecordHasError(current.Get()); ++index) {
        auto component = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(components, index));
        StageFactory factory = FindEngine(CFDictionaryGetString(component, kComponentNameKey));
        current = Adopt(RunStageOnRecord(factory, CFDictionaryGetString(component, kComponentUniqueIDKey),
                                         parameters, current.Get(), &cancel, out));
        if (!current) {
            *err = kCannotMakeErr;
            break;
        }
    }
    MPDeleteQueue(out);
    if (*err)
        return nullptr;
    if (auto error = static_cast<CFDictionaryRef>(
            CFDictionaryGetValueOfType(current.Get(), kPipelineErrorDataKey, CFDictionaryGetTypeID()))) {
        *err = CFDictionaryGetSInt32(error, kErrorCodeKey, kCannotMakeErr);
        return nullptr;
    }
    OSErr textErr = noErr;
    CFStringRef result = CopyRecordText(current.Get(), &textErr);
    if (!result)
        *err = textErr ? textErr : OSStatus(kCannotMakeErr);
    return result;
}
