// Sending events to the own process: direct and queued dispatch, suspension,
// time-outs, sends from other threads.

#include "AEEventTestSupport.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEEventDispatch.h"
#include "Dispatch/Dispatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <unistd.h>

using namespace aetest;
using testsupport::RunMainLoopUntil;

namespace {

constexpr AEEventClass kClass = FourCharCodeFromText("tSnd");
constexpr AEEventID kID = FourCharCodeFromText("evt1");
constexpr AEKeyword keyOrder = FourCharCodeFromText("ordr");

OSErr SendSelf(AESendMode mode, AppleEvent* reply, SInt32 timeout = kAEDefaultTimeout,
               AESendPriority priority = kAENormalPriority, const char* params = nullptr) {
    Desc event;
    if (OSErr err = MakeSelfEvent(kClass, kID, event.get()))
        return err;
    if (params)
        if (OSErr err = AEBuildParameters(event.get(), nullptr, params))
            return err;
    return AESend(event.get(), reply, mode, priority, timeout, nullptr, nullptr);
}

bool NothingPending() { return AECountPendingSelfEvents() == 0; }

}  // namespace

TEST(AEEventSendToSelf, NoReplyIsQueuedAndHighPriorityGoesFirst) {
    std::vector<SInt32> order;
    StHandler handler(kClass, kID, [&](const AppleEvent* event, AppleEvent* reply) {
        EXPECT_EQ(reply->descriptorType, typeNull);  // nobody waits for it
        order.push_back(LongParam(event, keyOrder));
        return noErr;
    });
    Desc reply;
    ASSERT_EQ(SendSelf(kAENoReply, reply.get(), kAEDefaultTimeout, kAENormalPriority, "ordr:1"), noErr);
    ASSERT_EQ(SendSelf(kAENoReply, reply.get(), kAEDefaultTimeout, kAENormalPriority, "ordr:2"), noErr);
    ASSERT_EQ(SendSelf(kAENoReply, reply.get(), kAEDefaultTimeout, kAEHighPriority, "ordr:3"), noErr);
    ASSERT_EQ(SendSelf(kAENoReply, reply.get(), kAEDefaultTimeout, kAEHighPriority, "ordr:4"), noErr);
    EXPECT_TRUE(order.empty());  // nothing runs before the main loop turns
    EXPECT_EQ(reply.type(), typeNull);
    ASSERT_TRUE(RunMainLoopUntil(NothingPending));
    EXPECT_EQ(order, (std::vector<SInt32>{3, 4, 1, 2}));
}

TEST(AEEventSendToSelf, DontExecuteIsNeverHandled) {
    int calls = 0;
    StHandler handler(kClass, kID, [&](const AppleEvent*, AppleEvent*) {
        ++calls;
        return noErr;
    });
    Desc reply;
    EXPECT_EQ(SendSelf(kAEWaitReply | kAEDontExecute, reply.get()), noErr);
    EXPECT_EQ(SendSelf(kAENoReply | kAEDontExecute, reply.get()), noErr);
    EXPECT_TRUE(RunMainLoopUntil(NothingPending));
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(reply.type(), typeNull);
}

TEST(AEEventSendToSelf, QueuedReplyComesBackAsAnAnswerEvent) {
    StHandler handler(kClass, kID, [](const AppleEvent*, AppleEvent* reply) {
        return PutText(reply, keyDirectObject, "answer");
    });
    std::string answered;
    AEReturnID answeredID = 0;
    StHandler answers(kCoreEventClass, kAEAnswer, [&](const AppleEvent* event, AppleEvent*) {
        answered = TextParam(event, keyDirectObject);
        AEGetAttributePtr(event, keyReturnIDAttr, typeSInt16, nullptr, &answeredID, sizeof answeredID, nullptr);
        return noErr;
    });
    Desc event, reply;
    ASSERT_EQ(MakeSelfEvent(kClass, kID, event.get()), noErr);
    AEReturnID sentID = 0;
    AEGetAttributePtr(event.get(), keyReturnIDAttr, typeSInt16, nullptr, &sentID, sizeof sentID, nullptr);
    ASSERT_EQ(AESend(event.get(), reply.get(), kAEQueueReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
              noErr);
    EXPECT_EQ(reply.type(), typeNull);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !answered.empty(); }));
    EXPECT_EQ(answered, "answer");
    EXPECT_EQ(answeredID, sentID);
}

TEST(AEEventSendToSelf, SuspendedEventAnswersWhenResumed) {
    AppleEvent keptEvent{typeNull, nullptr}, keptReply{typeNull, nullptr};
    StHandler handler(kClass, kID, [&](const AppleEvent* event, AppleEvent* reply) {
        EXPECT_EQ(AESuspendTheCurrentEvent(event), noErr);
        keptEvent = *event;
        keptReply = *reply;
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 30 * NSEC_PER_MSEC), dispatch_get_main_queue(), [&] {
            // Work on the event from a timer, as its handler would.
            EXPECT_EQ(AESetTheCurrentEvent(&keptEvent), noErr);
            AppleEvent current;
            AEGetTheCurrentEvent(&current);
            EXPECT_EQ(current.dataHandle, keptEvent.dataHandle);
            PutText(&keptReply, keyDirectObject, "later");
            EXPECT_EQ(AEResumeTheCurrentEvent(&keptEvent, &keptReply, kAENoDispatch, nullptr), noErr);
            AESetTheCurrentEvent(&current);
        });
        return noErr;
    });
    Desc reply;
    ASSERT_EQ(SendSelf(kAEWaitReply, reply.get(), kNoTimeOut), noErr);
    EXPECT_EQ(TextParam(reply.get(), keyDirectObject), "later");
    EXPECT_EQ(ae::CountSuspendedEvents(), 0u);
    EXPECT_EQ(AEResumeTheCurrentEvent(&keptEvent, &keptReply, kAENoDispatch, nullptr), errAENotAppleEvent);
    AppleEvent none{typeNull, nullptr};
    AESetTheCurrentEvent(&none);
}

TEST(AEEventSendToSelf, ResumeCanDispatchAgain) {
    struct Case {
        bool standard;
        std::string expected;
    };
    auto custom = [](const AppleEvent*, AppleEvent* reply, SRefCon refcon) -> OSErr {
        PutText(reply, keyDirectObject, static_cast<const char*>(refcon));
        return paramErr;
    };
    for (const Case& testCase : {Case{true, "second"}, Case{false, "custom"}}) {
        int calls = 0;
        AppleEvent keptEvent{typeNull, nullptr}, keptReply{typeNull, nullptr};
        StHandler handler(kClass, kID, [&](const AppleEvent* event, AppleEvent* reply) -> OSErr {
            if (++calls == 1) {
                AESuspendTheCurrentEvent(event);
                keptEvent = *event;
                keptReply = *reply;
                dispatch_async(dispatch_get_main_queue(), [&] {
                    if (testCase.standard)
                        AEResumeTheCurrentEvent(&keptEvent, &keptReply, kAEUseStandardDispatch, nullptr);
                    else
                        AEResumeTheCurrentEvent(&keptEvent, &keptReply, custom, const_cast<char*>("custom"));
                });
                return noErr;
            }
            return PutText(reply, keyDirectObject, "second");
        });
        Desc reply;
        OSErr err = SendSelf(kAEWaitReply, reply.get(), 600);
        EXPECT_EQ(TextParam(reply.get(), keyDirectObject), testCase.expected);
        EXPECT_EQ(err, testCase.standard ? noErr : paramErr);
        EXPECT_EQ(calls, testCase.standard ? 2 : 1);
    }
}

TEST(AEEventSendToSelf, SuspendedEventTimesOutAndIsAnsweredLaterHarmlessly) {
    AppleEvent keptEvent{typeNull, nullptr}, keptReply{typeNull, nullptr};
    StHandler handler(kClass, kID, [&](const AppleEvent* event, AppleEvent* reply) {
        AESuspendTheCurrentEvent(event);
        keptEvent = *event;
        keptReply = *reply;
        return noErr;
    });
    Desc reply;
    EXPECT_EQ(SendSelf(kAEWaitReply, reply.get(), 6), errAETimeout);  // a tenth of a second
    EXPECT_EQ(reply.type(), typeNull);
    ASSERT_EQ(ae::CountSuspendedEvents(), 1u);
    PutText(&keptReply, keyDirectObject, "too late");
    EXPECT_EQ(AEResumeTheCurrentEvent(&keptEvent, &keptReply, kAENoDispatch, nullptr), noErr);
    EXPECT_EQ(ae::CountSuspendedEvents(), 0u);
}

TEST(AEEventSendToSelf, IdleProcedureRunsWhileWaitingAndCanCancel) {
    static int gIdleCalls;
    gIdleCalls = 0;
    auto idle = [](EventRecord* event, SInt32* sleepTime, RgnHandle*) -> Boolean {
        EXPECT_EQ(event->what, nullEvent);
        *sleepTime = 1;
        return ++gIdleCalls >= 3;
    };
    AppleEvent keptEvent{typeNull, nullptr}, keptReply{typeNull, nullptr};
    StHandler handler(kClass, kID, [&](const AppleEvent* event, AppleEvent* reply) {
        AESuspendTheCurrentEvent(event);
        keptEvent = *event;
        keptReply = *reply;
        return noErr;
    });
    Desc event, reply;
    ASSERT_EQ(MakeSelfEvent(kClass, kID, event.get()), noErr);
    EXPECT_EQ(AESend(event.get(), reply.get(), kAEWaitReply, kAENormalPriority, kNoTimeOut, idle, nullptr),
              errAEWaitCanceled);
    EXPECT_EQ(gIdleCalls, 3);
    AEResumeTheCurrentEvent(&keptEvent, &keptReply, kAENoDispatch, nullptr);
}

TEST(AEEventSendToSelf, OtherThreadsSendThroughTheMainThread) {
    std::atomic<bool> handledOnMain{false};
    StHandler handler(kClass, kID, [&](const AppleEvent* event, AppleEvent* reply) {
        handledOnMain = PlatformIsMainThread();
        return PutLong(reply, keyOrder, LongParam(event, keyOrder) * 2);
    });
    std::atomic<bool> done{false};
    OSStatus status = 1;
    SInt32 answer = 0;
    std::thread sender([&] {
        Desc event, reply;
        MakeSelfEvent(kClass, kID, event.get());
        AEBuildParameters(event.get(), nullptr, "ordr:21");
        status = AESendMessage(event.get(), reply.get(), kAEWaitReply, 600);
        answer = LongParam(reply.get(), keyOrder);
        done = true;
    });
    bool finished = RunMainLoopUntil([&] { return done.load(); });
    sender.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(handledOnMain);
}

TEST(AEEventSendToSelf, HandlersSendingToThemselvesStopAtADepth) {
    int depth = 0, deepest = 0;
    OSErr innermost = noErr;
    StHandler handler(kClass, kID, [&](const AppleEvent*, AppleEvent*) {
        deepest = std::max(deepest, ++depth);
        Desc reply;
        OSErr err = SendSelf(kAEWaitReply, reply.get());
        if (err == errAEEventFailed && innermost == noErr)
            innermost = err;
        --depth;
        return err;
    });
    Desc reply;
    EXPECT_EQ(SendSelf(kAEWaitReply, reply.get()), errAEEventFailed);
    EXPECT_EQ(innermost, errAEEventFailed);
    EXPECT_GT(deepest, 8);
    EXPECT_LT(deepest, 1000);
}

TEST(AEEventSendToSelf, AddressesAndModes) {
    StHandler handler(kClass, kID, [](const AppleEvent*, AppleEvent* reply) {
        return PutText(reply, keyDirectObject, "here");
    });
    struct Case {
        DescType addressType;
        std::string addressData;
        AESendMode mode;
        OSErr expected;
    };
    ProcessSerialNumber self{0, kCurrentProcess}, other{0, 4711};
    SInt32 ownPid = getpid();
    const Case cases[] = {
        {typeProcessSerialNumber, Raw(self), kAEWaitReply, noErr},
        {typeKernelProcessID, Raw(ownPid), kAEWaitReply, noErr},
        {typeProcessSerialNumber, Raw(other), kAEWaitReply, procNotFound},
        {typeApplicationBundleID, "org.quillet.test.nobody-serves-this", kAEWaitReply, procNotFound},
        {typeApplSignature, "Qlt!", kAEWaitReply, errAEUnknownAddressType},
        {typeProcessSerialNumber, Raw(self), 0, errAEUnknownSendMode},
    };
    for (const auto& testCase : cases) {
        Desc event, reply;
        ASSERT_EQ(AEBuildAppleEvent(kClass, kID, testCase.addressType, testCase.addressData.data(),
                                    Size(testCase.addressData.size()), kAutoGenerateReturnID, kAnyTransactionID,
                                    event.get(), nullptr, nullptr),
                  noErr);
        EXPECT_EQ(AESend(event.get(), reply.get(), testCase.mode, kAENormalPriority, 30, nullptr, nullptr),
                  testCase.expected)
            << Code(testCase.addressType);
        if (testCase.expected == noErr) {
            EXPECT_EQ(TextParam(reply.get(), keyDirectObject), "here");
        } else {
            EXPECT_EQ(reply.type(), typeNull);
        }
    }
    Desc notAnEvent, reply;
    MakeSInt32(1, notAnEvent.get());
    EXPECT_EQ(AESend(notAnEvent.get(), reply.get(), kAEWaitReply, 0, 30, nullptr, nullptr), errAENotAppleEvent);
}
