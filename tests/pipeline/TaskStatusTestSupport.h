#pragma once
// What the status window tests share: small stages made with the stage base
// (a one-shot source of named records, a matcher that reports a note and a
// count per record, a gate that holds every record until it is opened or the
// run is cancelled), the chain they make with the terminal stage, the run's
// parameters, and the object model around windows with an application that
// hands the multi-file requests ('Q*lt'/'Find', 'Repl', 'Extr') to the test.

#include "../scripting/InertApplication.h"
#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AESend.h"
#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/HIViewExtras.h"
#include "documents/CTextDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileReader.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "pipeline/MPTransformTask.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/CAEList.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CButton.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace statustest {

inline std::string UTF8(CFStringRef text) {
    if (!text)
        return "(null)";
    std::string out(size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8)) + 1, 0);
    CFStringGetCString(text, out.data(), CFIndex(out.size()), kCFStringEncodingUTF8);
    out.resize(std::strlen(out.c_str()));
    return out;
}

inline ObjectRef<CFStringRef> String(const std::string& text) {
    return Adopt(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
}

// Whether the gate stages let records through.
inline std::atomic<bool>& GateOpen() {
    static std::atomic<bool> open{true};
    return open;
}

// "Count" records named "file1.txt" ... for the owner's one message.
class NameSource : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) override {
        if (record)
            return;
        SInt32 count = 0;
        if (auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(arguments, CFSTR("Count"))))
            CFNumberGetValue(number, kCFNumberSInt32Type, &count);
        for (SInt32 index = 1; index <= count && !IsCancelled(); ++index) {
            auto name = String("file" + std::to_string(index) + ".txt");
            const void* sourceKeys[] = {kSourceDataNameKey};
            const void* sourceValues[] = {name.Get()};
            auto source = Adopt(CFDictionaryCreate(nullptr, sourceKeys, sourceValues, 1, &kCFTypeDictionaryKeyCallBacks,
                                                   &kCFTypeDictionaryValueCallBacks));
            const void* keys[] = {kPipelineSourceDataKey};
            const void* values[] = {source.Get()};
            auto made = Adopt(CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
            PostStatusString(kPipelineStatusCurrentName, name.Get());
            PassOn(parameters, made.Get());
        }
    }
};

// A note on /tmp/<name> for every record, and the count so far.
class Matcher : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) override {
        if (!record)
            return;
        auto source = static_cast<CFDictionaryRef>(CFDictionaryGetValue(record, kPipelineSourceDataKey));
        auto name = static_cast<CFStringRef>(CFDictionaryGetValue(source, kSourceDataNameKey));
        auto path = String("/tmp/" + UTF8(name));
        auto url = Adopt(CFURLCreateWithFileSystemPath(nullptr, path.Get(), kCFURLPOSIXPathStyle, false));
        const void* shared = CFDictionaryGetValue(parameters, kPipelineResultsKey);
        auto results = static_cast<CFMutableArrayRef>(const_cast<void*>(shared));
        PostNote(results, url.Get(), CFSTR("alpha"));
        PostStatus(kPipelineStatusCompleted, reinterpret_cast<void*>(intptr_t(++fCount)));
        PassOn(parameters, record);
    }

private:
    long fCount = 0;
};

// Holds each record until the gate opens or the run is cancelled.
class Gate : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) override {
        while (!GateOpen().load() && !IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (record)
            PassOn(parameters, record);
    }
};

template <class Stage>
MPTransformTask* MakeStage(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                           MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
    return new Stage(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
}

// A run: the chain source -> matcher -> gate -> terminal (or with the gate
// before the matcher), its parameters with an empty results array, and the
// terminal stage's termination queue, which the window takes over.
struct ChainRun {
    ObjectRef<CFArrayRef> entries;
    ObjectRef<CFMutableDictionaryRef> parameters;
    ObjectRef<CFMutableArrayRef> results;
    MPQueueID terminationQueue = nullptr;
};

inline ChainRun MakeRun(SInt32 count, bool gateBeforeMatcher = false) {
    ChainRun run;
    EXPECT_EQ(noErr, MPCreateQueue(&run.terminationQueue));
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &count));
    const void* keys[] = {CFSTR("Count")};
    const void* values[] = {number.Get()};
    auto sourceArguments = Adopt(CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
    auto chain = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    auto add = [&](StageFactory factory, CFDictionaryRef arguments, MPQueueID termination, SInt32 flags) {
        auto entry = Adopt(MakeEngineMapEntry(factory, arguments, nullptr, termination, flags));
        CFArrayAppendValue(chain.Get(), entry.Get());
    };
    add(&MakeStage<NameSource>, sourceArguments.Get(), nullptr, kTaskFlagOneShot);
    if (gateBeforeMatcher)
        add(&MakeStage<Gate>, nullptr, nullptr, 0);
    add(&MakeStage<Matcher>, nullptr, nullptr, 0);
    if (!gateBeforeMatcher)
        add(&MakeStage<Gate>, nullptr, nullptr, 0);
    add(&MPTerminalTask::Create, nullptr, run.terminationQueue, 0);
    run.entries = ObjectRef<CFArrayRef>(chain.Get());
    run.results = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    run.parameters = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                     &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(run.parameters.Get(), kPipelineResultsKey, run.results.Get());
    return run;
}

// The application: every event served through the dispatcher; the
// multi-file requests go to onRequest.
class RequestApplication : public InertApplication, public AEDispatcher {
public:
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override {
        if (event.GetEventClass() == 'Q*lt' && onRequest)
            return onRequest(event);
        return InertApplication::HandleEvent(event, target, flags, location);
    }
    std::function<int(TAEServerEvent&)> onRequest;
};

class ObjectModel {
public:
    ObjectModel() {
        static AEAccessor* accessor = new AEAccessor(typeWildCard, typeWildCard);  // for the process's life
        (void)accessor;
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        fPrevious = AEValue::GetApplication();
        application = SmartPtr<RequestApplication>(new RequestApplication);
        AEValue::SetApplication(application.Get());
        application->InstallHandler(typeWildCard, typeWildCard, 0);
        fWindows = std::make_unique<MAEWindowManager>();
        fDocuments = std::make_unique<MAEDocManager>();
        InstallTextStorageFileReader();
    }
    ~ObjectModel() {
        AERemoveEventHandler(typeWildCard, typeWildCard, AEValue::GetEventHandlerProc(), false);
        fDocuments.reset();
        fWindows.reset();
        AEValue::SetApplication(fPrevious.Get());
    }
    ObjectModel(const ObjectModel&) = delete;
    ObjectModel& operator=(const ObjectModel&) = delete;

    SmartPtr<RequestApplication> application;

private:
    SmartPtr<AEValue> fPrevious;
    std::unique_ptr<MAEWindowManager> fWindows;
    std::unique_ptr<MAEDocManager> fDocuments;
};

// A request to this process: '----' the search string, the options record
// 'Opts' when given (booleans by key).
inline void MakeRequest(CAEDesc& event, AEEventID eventID, const std::string& search,
                        const std::vector<std::pair<AEKeyword, bool>>& options) {
    event.Dispose();
    ProcessSerialNumber self{0, kCurrentProcess};
    ASSERT_EQ(noErr, AEBuildAppleEvent('Q*lt', eventID, typeProcessSerialNumber, &self, sizeof self,
                                       kAutoGenerateReturnID, kAnyTransactionID, event.Ptr(), nullptr, ""));
    CAERecord& parameters = CAERecord::Over(*event.Ptr());
    parameters.PutCFString(keyDirectObject, String(search).Get(), 0);
    if (!options.empty()) {
        CAETempRecord record;
        for (const auto& [key, value] : options)
            record.PutBoolean(key, value, 0);
        parameters.PutParamDesc('Opts', *record.Ptr(), 0);
    }
}

// Sent waiting for the reply: the handler runs at once and the event asks to be waited for.
inline OSErr SendAndWait(const CAEDesc& event, CAEDesc& reply) {
    reply.Dispose();
    return AESend(event.Ptr(), reply.Ptr(), kAEWaitReply, kAENormalPriority, 600, nullptr, nullptr);
}

// Sent with the reply to come later as an 'aevt'/'ansr' event, which is caught here.
inline OSErr CatchQueuedReply(const AppleEvent* answer, AppleEvent*, SRefCon refcon) {
    return AEDuplicateDesc(answer, static_cast<CAEDesc*>(reinterpret_cast<void*>(refcon))->Ptr());
}
inline OSErr SendAndCatchTheLaterReply(const CAEDesc& event, CAEDesc& reply) {
    reply.Dispose();
    OSErr err = AEInstallEventHandler('aevt', 'ansr', &CatchQueuedReply, SRefCon(&reply), false);
    CAETempDesc none;
    if (err == noErr)
        err = AESend(event.Ptr(), none.Ptr(), kAEQueueReply, kAENormalPriority, 600, nullptr, nullptr);
    if (err == noErr && !testsupport::RunMainLoopUntil([&] { return reply.Ptr()->descriptorType != typeNull; }))
        err = errAETimeout;
    AERemoveEventHandler('aevt', 'ansr', &CatchQueuedReply, false);
    SInt32 number = 0;
    if (err == noErr && AEGetParamPtr(reply.Ptr(), keyErrorNumber, typeSInt32, nullptr, &number, sizeof number,
                                      nullptr) == noErr)
        err = OSErr(number);
    return err;
}

// A press and, while it is tracked, the release, at the middle of the button.
inline void ClickButton(WindowRef window, CButton* button) {
    HIRect frame = {};
    HIViewGetFrame(button->GetControl(), &frame);
    const HIPoint where = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    testsupport::Later(0.02, [window, where] { PlatformDeliverMouse(window, kPlatformMouseRelease, where, 1, 0); });
    PlatformDeliverMouse(window, kPlatformMousePress, where, 1, 0);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(60));
}

}  // namespace statustest
