// The handler tables and how an event finds its handler.

#include "AEEventTestSupport.h"

#include "AppleEvents/AEBuild.h"

#include <gtest/gtest.h>

using namespace aetest;

namespace {

constexpr AEEventClass kClass = FourCharCodeFromText("tHnd");
constexpr AEEventID kID = FourCharCodeFromText("evt1");
constexpr AEKeyword keyWho = FourCharCodeFromText("who ");

OSErr AnswerRefcon(const AppleEvent*, AppleEvent* reply, SRefCon refcon) {
    return PutLong(reply, keyWho, SInt32(reinterpret_cast<intptr_t>(refcon)));
}

OSErr OtherHandler(const AppleEvent*, AppleEvent*, SRefCon) { return noErr; }

OSErr SendToSelfWaiting(AEEventClass eventClass, AEEventID eventID, AppleEvent* reply) {
    Desc event;
    if (OSErr err = MakeSelfEvent(eventClass, eventID, event.get()))
        return err;
    return AESend(event.get(), reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
}

void* Refcon(intptr_t value) { return reinterpret_cast<void*>(value); }

}  // namespace

TEST(AEEventHandlerTable, InstallGetReplaceAndRemoveExactEntries) {
    AEEventHandlerUPP handler = nullptr;
    SRefCon refcon = nullptr;
    EXPECT_EQ(AEGetEventHandler(kClass, kID, &handler, &refcon, false), errAEHandlerNotFound);

    ASSERT_EQ(AEInstallEventHandler(kClass, kID, AnswerRefcon, Refcon(7), false), noErr);
    ASSERT_EQ(AEGetEventHandler(kClass, kID, &handler, &refcon, false), noErr);
    EXPECT_EQ(handler, AnswerRefcon);
    EXPECT_EQ(refcon, Refcon(7));
    // The tables are apart, and a wildcard entry is not an exact one.
    EXPECT_EQ(AEGetEventHandler(kClass, kID, &handler, &refcon, true), errAEHandlerNotFound);
    EXPECT_EQ(AEGetEventHandler(kClass, typeWildCard, &handler, &refcon, false), errAEHandlerNotFound);

    // Installing again replaces handler and refcon.
    ASSERT_EQ(AEInstallEventHandler(kClass, kID, OtherHandler, Refcon(8), false), noErr);
    ASSERT_EQ(AEGetEventHandler(kClass, kID, &handler, &refcon, false), noErr);
    EXPECT_EQ(handler, OtherHandler);
    EXPECT_EQ(refcon, Refcon(8));

    // Removal names the installed handler (or none at all).
    EXPECT_EQ(AERemoveEventHandler(kClass, kID, AnswerRefcon, false), errAEHandlerNotFound);
    EXPECT_EQ(AERemoveEventHandler(kClass, kID, OtherHandler, false), noErr);
    EXPECT_EQ(AERemoveEventHandler(kClass, kID, OtherHandler, false), errAEHandlerNotFound);
    ASSERT_EQ(AEInstallEventHandler(kClass, kID, OtherHandler, nullptr, true), noErr);
    EXPECT_EQ(AERemoveEventHandler(kClass, kID, nullptr, true), noErr);
    EXPECT_EQ(AEGetEventHandler(kClass, kID, nullptr, nullptr, true), errAEHandlerNotFound);

    EXPECT_EQ(AEInstallEventHandler(kClass, kID, nullptr, nullptr, false), paramErr);
}

TEST(AEEventHandlerTable, ExactEntriesBeatWildcards) {
    struct Case {
        std::vector<std::pair<AEEventClass, AEEventID>> installed;
        SInt32 expected;  // 1 + index of the entry that must answer, 0 for none
    };
    const std::pair<AEEventClass, AEEventID> exact{kClass, kID}, anyID{kClass, typeWildCard},
        anyClass{typeWildCard, kID}, any{typeWildCard, typeWildCard},
        otherID{kClass, FourCharCodeFromText("evt2")};
    const Case cases[] = {
        {{any, anyClass, anyID, exact}, 4},
        {{any, anyClass, anyID}, 3},
        {{any, anyClass}, 2},
        {{any}, 1},
        {{otherID}, 0},
    };
    for (const auto& testCase : cases) {
        for (size_t i = 0; i < testCase.installed.size(); ++i)
            AEInstallEventHandler(testCase.installed[i].first, testCase.installed[i].second, AnswerRefcon,
                                  Refcon(intptr_t(i + 1)), false);
        Desc reply;
        OSErr err = SendToSelfWaiting(kClass, kID, reply.get());
        if (testCase.expected) {
            EXPECT_EQ(err, noErr);
            EXPECT_EQ(LongParam(reply.get(), keyWho), testCase.expected);
        } else {
            EXPECT_EQ(err, errAEEventNotHandled);
            EXPECT_EQ(LongParam(reply.get(), keyErrorNumber), errAEEventNotHandled);
        }
        for (const auto& key : testCase.installed)
            AERemoveEventHandler(key.first, key.second, AnswerRefcon, false);
    }
}

TEST(AEEventHandlerDispatch, NotHandledPassesToTheSystemTable) {
    int applicationCalls = 0;
    StHandler application(kClass, kID, [&](const AppleEvent*, AppleEvent*) {
        ++applicationCalls;
        return OSErr(errAEEventNotHandled);
    });
    {
        Desc reply;
        EXPECT_EQ(SendToSelfWaiting(kClass, kID, reply.get()), errAEEventNotHandled);
        EXPECT_EQ(LongParam(reply.get(), keyErrorNumber), errAEEventNotHandled);
    }
    StHandler system(kClass, typeWildCard, [](const AppleEvent*, AppleEvent* reply) {
        return PutText(reply, keyDirectObject, "system");
    }, true);
    Desc reply;
    EXPECT_EQ(SendToSelfWaiting(kClass, kID, reply.get()), noErr);
    EXPECT_EQ(TextParam(reply.get(), keyDirectObject), "system");
    EXPECT_EQ(LongParam(reply.get(), keyErrorNumber), -999999);  // no 'errn' at all
    EXPECT_EQ(applicationCalls, 2);
}

TEST(AEEventHandlerDispatch, FailuresGoIntoTheReplyUnlessItHasAnErrorNumber) {
    struct Case {
        OSErr answer;
        SInt32 ownErrorNumber;  // 0: the handler puts none
        SInt32 expected;
    };
    const Case cases[] = {
        {paramErr, 0, paramErr},
        {paramErr, 5, 5},  // the handler's own number stands
        {noErr, 0, 0},
        {noErr, -43, -43},  // a reply that reports a failure by itself
    };
    for (const auto& testCase : cases) {
        StHandler handler(kClass, kID, [&](const AppleEvent*, AppleEvent* reply) {
            PutText(reply, keyErrorString, "why");
            if (testCase.ownErrorNumber)
                PutLong(reply, keyErrorNumber, testCase.ownErrorNumber);
            return testCase.answer;
        });
        Desc reply;
        EXPECT_EQ(SendToSelfWaiting(kClass, kID, reply.get()), testCase.expected);
        EXPECT_EQ(LongParam(reply.get(), keyErrorNumber, 0), testCase.expected);
        EXPECT_EQ(TextParam(reply.get(), keyErrorString), "why");
    }
}

TEST(AEEventHandlerDispatch, HandlerSeesItsEventAndReply) {
    Desc event;
    ASSERT_EQ(MakeSelfEvent(kClass, kID, event.get()), noErr);
    ASSERT_EQ(AEBuildParameters(event.get(), nullptr, "'----':“text”, 'xtra':42"), noErr);
    AEReturnID sentID = 0;
    AEGetAttributePtr(event.get(), keyReturnIDAttr, typeSInt16, nullptr, &sentID, sizeof sentID, nullptr);

    struct Seen {
        SInt16 source = 0;
        Boolean wantsReply = false;
        AEReturnID replyID = 0;
        FourCharCode replyClass = 0, replyEventID = 0;
        FourCharCode missed = 0;
        bool currentIsEvent = false;
        bool onMainThread = false;
    } seen;
    StHandler handler(kClass, kID, [&](const AppleEvent* theEvent, AppleEvent* reply) {
        AEGetAttributePtr(theEvent, keyEventSourceAttr, typeSInt16, nullptr, &seen.source, sizeof seen.source,
                          nullptr);
        AEGetAttributePtr(theEvent, keyReplyRequestedAttr, typeBoolean, nullptr, &seen.wantsReply, 1, nullptr);
        AEGetAttributePtr(reply, keyReturnIDAttr, typeSInt16, nullptr, &seen.replyID, sizeof seen.replyID, nullptr);
        AEGetAttributePtr(reply, keyEventClassAttr, typeType, nullptr, &seen.replyClass, 4, nullptr);
        AEGetAttributePtr(reply, keyEventIDAttr, typeType, nullptr, &seen.replyEventID, 4, nullptr);
        Desc direct;
        AEGetParamDesc(theEvent, keyDirectObject, typeWildCard, direct.get());
        AEGetAttributePtr(theEvent, keyMissedKeywordAttr, typeType, nullptr, &seen.missed, 4, nullptr);
        AppleEvent current;
        AEGetTheCurrentEvent(&current);
        seen.currentIsEvent = current.dataHandle == theEvent->dataHandle;
        seen.onMainThread = PlatformIsMainThread();
        return noErr;
    });
    Desc reply;
    ASSERT_EQ(AESend(event.get(), reply.get(), kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
              noErr);
    EXPECT_EQ(seen.source, kAESameProcess);
    EXPECT_TRUE(seen.wantsReply);
    EXPECT_EQ(seen.replyID, sentID);
    EXPECT_EQ(seen.replyClass, kCoreEventClass);
    EXPECT_EQ(seen.replyEventID, kAEAnswer);
    EXPECT_EQ(seen.missed, FourCharCodeFromText("xtra"));  // read '----' only
    EXPECT_TRUE(seen.currentIsEvent);
    EXPECT_TRUE(seen.onMainThread);

    // The sender's event learns where it went; outside a handler there is no current event.
    SInt16 source = 0;
    AEGetAttributePtr(event.get(), keyEventSourceAttr, typeSInt16, nullptr, &source, sizeof source, nullptr);
    EXPECT_EQ(source, kAESameProcess);
    AppleEvent current;
    AEGetTheCurrentEvent(&current);
    EXPECT_EQ(current.descriptorType, typeNull);
}

TEST(AEEventHandlerDispatch, InteractionFollowsTheSendersMode) {
    OSErr answered = 1;
    StHandler handler(kClass, kID, [&](const AppleEvent*, AppleEvent*) {
        answered = AEInteractWithUser(kAEDefaultTimeout, nullptr, nullptr);
        return noErr;
    });
    struct Case {
        AESendMode mode;
        OSErr expected;
    };
    for (const Case& testCase : {Case{kAEWaitReply | kAENeverInteract, errAENoUserInteraction},
                                 Case{kAEWaitReply | kAECanInteract, noErr}, Case{kAEWaitReply, noErr}}) {
        Desc event, reply;
        ASSERT_EQ(MakeSelfEvent(kClass, kID, event.get()), noErr);
        ASSERT_EQ(AESend(event.get(), reply.get(), testCase.mode, kAENormalPriority, kAEDefaultTimeout, nullptr,
                         nullptr),
                  noErr);
        EXPECT_EQ(answered, testCase.expected) << testCase.mode;
    }
    EXPECT_EQ(AEInteractWithUser(kAEDefaultTimeout, nullptr, nullptr), noErr);  // no current event
}
