// Server events: the mapping of resolution outcomes to errors, the reply's
// result and error parameters, existence tests that never fail, missed
// parameters, finishing once and answering later.

#include "scripting/TAEServerEvent.h"

#include "AppleEvents/AETransport.h"
#include "AppleEvents/AETransportIO.h"
#include "Dispatch/Dispatch.h"
#include "CoreFoundation/ModalAnswers.h"
#include "scripting/TAEResultStream.h"

#include "ServerTestObjects.h"

#include <sys/socket.h>
#include <sys/un.h>

using namespace servertest;

namespace {

// The array size of 5 is four characters plus the terminator, so a literal of another length does
// not compile.
constexpr DescType C(const char (&text)[5]) { return FourCharCodeFromText(text); }
constexpr AEEventID kAEDoObjectsExist = FourCharCodeFromText("doex");

class ServerEventTest : public ServerTest {};

// Sets a long as the event's result and returns the done status, so a handler can end with a call
// to it.
int AnswerLong(TAEServerEvent& event, SInt32 value) {
    CAETempDesc result;
    result.SetSInt32(value);
    event.SetResultDesc(result, true);
    event.SetReplyType(typeWildCard, 0);
    return kAEValueStatusDone;
}

// Returns one status at a time from the handler and checks that the sender sees the matching error
// twice: as the result of the send and as the error number in the reply. Cancelled and
// user-cancelled both become -128.
TEST_F(ServerEventTest, FinalStatusesBecomeErrors) {
    struct Case {
        int status;
        OSStatus error;
    };
    const Case cases[] = {
        {kAEValueStatusNoSuchObject, -1728}, {kAEValueStatusCancelled, -128},      {kAEValueStatusUserCanceled, -128},
        {kAEValueStatusNoInteraction, -610}, {kAEValueStatusNotHandled, -1708},    {kAEValueStatusFinal, noErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        app->onEvent = [&](TAEServerEvent& event, AEResolveState&) {
            event.CheckForMissedParams();
            return c.status;
        };
        CAETempDesc event, reply;
        MakeEvent(event, kTestEventClass, C("stat"), "");
        EXPECT_EQ(c.error, SendAndWait(event, reply));
        // For noErr the reply should carry no error number, and the expected value is then
        // -999999, which no case uses as an error.
        EXPECT_EQ(c.error == noErr ? -999999 : c.error, ReplyLong(reply, keyErrorNumber));
    }
}

TEST_F(ServerEventTest, ExistenceOfAMissingObjectIsFalseWithoutError) {
    app->Add("here")->onEvent = [](TAEServerEvent& event, AEResolveState&) {
        Boolean yes = true;
        CAETempDesc result;
        result.SetData(&yes, sizeof yes, typeBoolean);
        event.SetResultDesc(result, true);
        event.SetReplyType(typeBoolean, 0);
        return int(kAEValueStatusDone);
    };
    // Only "here" is added to the application, so the event for "nowhere" has no object to answer
    // it. The no-such-object status, which the test above sees as -1728, must turn into a plain
    // false here.
    app->onEvent = [](TAEServerEvent&, AEResolveState&) { return int(kAEValueStatusNoSuchObject); };
    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case& c : {Case{"nowhere", false}, Case{"here", true}}) {
        SCOPED_TRACE(c.name);
        CAETempDesc specifier, event, reply;
        NamedSpecifier(specifier, c.name);
        MakeEvent(event, kAECoreSuite, kAEDoObjectsExist, "'----':@", specifier.Ptr());
        EXPECT_EQ(noErr, SendAndWait(event, reply));
        // Starts as the opposite of the expected answer, so a value that AEGetParamPtr left
        // unwritten would fail the comparison below.
        Boolean exists = !c.exists;
        EXPECT_EQ(noErr, AEGetParamPtr(reply.Ptr(), keyDirectObject, typeBoolean, nullptr, &exists, sizeof exists,
                                       nullptr));
        EXPECT_EQ(c.exists, bool(exists));
        EXPECT_FALSE(ReplyHas(reply, keyErrorNumber));
        EXPECT_FALSE(ReplyHas(reply, keyErrorString));
    }
}

// A required parameter nobody read makes the event unhandled, with nothing of ours in the reply.
TEST_F(ServerEventTest, UnreadRequiredParameterIsNotHandled) {
    bool readIt = false;
    // Installed once for both rounds; it sees the current choice because readIt is captured by
    // reference. The read has to come before CheckForMissedParams, and its value is dropped
    // because the act of reading is what counts.
    app->onEvent = [&](TAEServerEvent& event, AEResolveState&) {
        if (readIt) {
            SInt32 value = 0;
            CAERecord::Over(event.GetEvent()).GetParamPtr(C("xtra"), &value, sizeof value, typeSInt32, nullptr, 0);
        }
        event.CheckForMissedParams();
        return AnswerLong(event, 5);
    };
    for (bool read : {false, true}) {
        SCOPED_TRACE(read);
        readIt = read;
        CAETempDesc event, reply;
        MakeEvent(event, kTestEventClass, C("miss"), "xtra:42");
        EXPECT_EQ(read ? OSStatus(noErr) : OSStatus(errAEEventNotHandled), SendAndWait(event, reply));
        // The handler's answer is 5 in both rounds, but it may show up in the reply only when
        // "xtra" was read.
        EXPECT_EQ(read ? 5 : -999999, ReplyLong(reply, keyDirectObject));
        EXPECT_FALSE(ReplyHas(reply, keyErrorString));
    }
}

TEST_F(ServerEventTest, ErrorsReachTheReplyWithAndWithoutText) {
    struct Case {
        OSStatus error;
        CFStringRef message;
    };
    for (const Case& c : {Case{12999, nullptr}, Case{12998, CFSTR("the thing is stuck")}}) {
        SCOPED_TRACE(c.error);
        // The return type is spelled out because the body has no return statement: the lambda
        // would otherwise be deduced as void, not the int that the other handlers give back.
        app->onEvent = [&](TAEServerEvent& event, AEResolveState&) -> int {
            event.CheckForMissedParams();
            if (c.message)
                RaiseOSErrWithMessage(CODE_LOCATION, c.error, c.message);
            RaiseOSErr(CODE_LOCATION, c.error);
        };
        CAETempDesc event, reply;
        MakeEvent(event, kTestEventClass, C("errs"), "");
        EXPECT_EQ(c.error, SendAndWait(event, reply));
        EXPECT_EQ(c.error, ReplyLong(reply, keyErrorNumber));
        // The text is compared only where one was raised; for the bare 12999 the test checks the
        // number alone.
        if (c.message) {
            EXPECT_EQ("the thing is stuck", ReplyText(reply, keyErrorString));
        }
    }
}

// The handler answers 1, finishes, then answers 2. The reply must keep the 1, so whatever is set
// after Finish, and the done status returned after it, may not write the reply again.
TEST_F(ServerEventTest, FinishWritesTheReplyOnce) {
    app->onEvent = [](TAEServerEvent& event, AEResolveState&) {
        event.CheckForMissedParams();
        AnswerLong(event, 1);
        event.Finish();
        EXPECT_TRUE(event.IsFinished());
        return AnswerLong(event, 2);  // too late: Done finds the event finished
    };
    CAETempDesc event, reply;
    MakeEvent(event, kTestEventClass, C("twic"), "");
    EXPECT_EQ(noErr, SendAndWait(event, reply));
    EXPECT_EQ(1, ReplyLong(reply, keyDirectObject));
}

// A suspended event answers when its handler finishes it later, not when the dispatcher is done.
TEST_F(ServerEventTest, SuspendedEventRepliesOnFinish) {
    bool finishedLater = false;
    bool replyEmptyAfterDone = false;
    app->onEvent = [&](TAEServerEvent& event, AEResolveState&) {
        event.CheckForMissedParams();
        // Suspend comes before the return, since the done status returned below would otherwise
        // complete the reply before the queued block has run.
        event.Suspend();
        // The block holds its own copy of this pointer, which carries the event beyond the
        // handler's return.
        SmartPtr<TAEServerEvent> waiting(&event);
        dispatch_async(dispatch_get_main_queue(), [&, waiting] {
            // Sampled before AnswerLong: it shows that returning the done status left the reply
            // without a result, so the 77 can only come from the block.
            replyEmptyAfterDone = !ReplyHas(CAEDesc::Over(waiting->GetReply()), keyDirectObject);
            AnswerLong(*waiting, 77);
            waiting->Finish();
            finishedLater = true;
        });
        return int(kAEValueStatusDone);
    };
    CAETempDesc event, reply;
    MakeEvent(event, kTestEventClass, C("wait"), "");
    EXPECT_EQ(noErr, SendAndWait(event, reply));
    EXPECT_TRUE(finishedLater);
    EXPECT_TRUE(replyEmptyAfterDone);
    EXPECT_EQ(77, ReplyLong(reply, keyDirectObject));
}

TEST_F(ServerEventTest, SuspendedEventThatFailsLaterRepliesWithTheError) {
    app->onEvent = [&](TAEServerEvent& event, AEResolveState&) {
        event.CheckForMissedParams();
        event.Suspend();
        SmartPtr<TAEServerEvent> waiting(&event);
        dispatch_async(dispatch_get_main_queue(), [waiting] {
            // The exception is handed over rather than thrown, because the block runs from the
            // main queue after the handler has returned. Fail alone completes the reply with
            // 13000, and the Finish that follows must not change it.
            waiting->Fail(StdException(CODE_LOCATION, 13000));
            waiting->Finish();  // nothing more
        });
        return int(kAEValueStatusDone);
    };
    CAETempDesc event, reply;
    MakeEvent(event, kTestEventClass, C("wait"), "");
    EXPECT_EQ(13000, SendAndWait(event, reply));
    EXPECT_EQ(13000, ReplyLong(reply, keyErrorNumber));
}

// The handler returns the done status in both cases. With kAENeverInteract the sender must still
// get errAENoUserInteraction, so InteractWithUser has to stop the handler or override its status.
TEST_F(ServerEventTest, InteractionRefusedBySenderIsAnError) {
    app->onEvent = [](TAEServerEvent& event, AEResolveState&) {
        event.CheckForMissedParams();
        event.InteractWithUser(kAEDefaultTimeout);
        return int(kAEValueStatusDone);
    };
    struct Case {
        AESendMode interaction;
        OSStatus expected;
    };
    for (const Case& c : {Case{kAENeverInteract, errAENoUserInteraction}, Case{kAECanInteract, noErr}}) {
        SCOPED_TRACE(c.interaction);
        CAETempDesc event, reply;
        MakeEvent(event, kTestEventClass, C("intr"), "");
        // Sent with AESend directly because the interaction level is part of the send mode,
        // combined here with waiting for the reply.
        EXPECT_EQ(c.expected, AESend(event.Ptr(), reply.Ptr(), kAEWaitReply | c.interaction, kAENormalPriority,
                                     kAEDefaultTimeout, nullptr, nullptr));
    }
}

// A multi-target result comes from the installed result stream.
TEST_F(ServerEventTest, ResultStreamGivesTheReply) {
    app->onEvent = [](TAEServerEvent& event, AEResolveState&) {
        event.CheckForMissedParams();
        // No result descriptor is set in this handler, so the 2 expected in the reply is the count
        // that the stream produced.
        event.SetResultStream(TAECountElementsStream::New(kTestObjectClass));
        event.SetReplyType(typeWildCard, 0);
        return int(kAEValueStatusDone);
    };
    CAETempDesc event, reply;
    MakeEvent(event, kTestEventClass, C("cnte"), "");
    EXPECT_EQ(noErr, SendAndWait(event, reply));
    EXPECT_EQ(2, ReplyLong(reply, keyDirectObject));
}

TEST_F(ServerEventTest, ReadsRequestedTypesAndTransaction) {
    // Both start at -1, so a handler that did not run cannot pass for one that read the values.
    SInt32 transaction = -1;
    long requested = -1;
    app->onEvent = [&](TAEServerEvent& event, AEResolveState&) {
        event.CheckForMissedParams();
        transaction = event.GetTransactionID();
        requested = event.GetRequestedTypes().Count();
        return int(kAEValueStatusDone);
    };
    CAETempDesc event, reply;
    // Two types are listed under "rtyp", hence the count of 2 expected below. The transaction ID
    // is an attribute, not a parameter, and so is put on the finished event separately.
    MakeEvent(event, kTestEventClass, C("rtyp"), "rtyp:[type(TEXT),type(utxt)]");
    SInt32 id = 31;
    ASSERT_EQ(noErr, AEPutAttributePtr(event.Ptr(), keyTransactionIDAttr, typeSInt32, &id, sizeof id));
    EXPECT_EQ(noErr, SendAndWait(event, reply));
    EXPECT_EQ(31, transaction);
    EXPECT_EQ(2, requested);
}

// The test process sends the event to itself and waits for the answer, so both queries must be
// true.
TEST_F(ServerEventTest, OwnProcessAndReplyRequested) {
    bool own = false;
    bool replyRequested = false;
    app->onEvent = [&](TAEServerEvent& event, AEResolveState&) {
        event.CheckForMissedParams();
        own = AEEventIsFromOwnProcess(event);
        replyRequested = AEEventIsReplyRequested(event);
        return int(kAEValueStatusDone);
    };
    CAETempDesc event, reply;
    MakeEvent(event, kTestEventClass, C("srce"), "");
    EXPECT_EQ(noErr, SendAndWait(event, reply));
    EXPECT_TRUE(own);
    EXPECT_TRUE(replyRequested);
}

// Five failing events must lead to two alerts. The first failure opens alert one; the other four
// arrive while it is up and are gathered into alert two, which names one error and adds "(and 3
// more)": 1 + 1 + 3 = 5.
TEST_F(ServerEventTest, FailuresOfReplyLessEventsFromAnotherProcessShareOneAlert) {
    int handled = 0;
    app->onEvent = [&](TAEServerEvent& event, AEResolveState&) {
        event.CheckForMissedParams();
        ++handled;
        return int(kAEValueStatusNoSuchObject);
    };
    std::vector<ModalQuestion> questions;
    StModalResponder responder([&](const ModalQuestion& question) {
        // Recorded before the nested loop runs, so the size is 1 during the first alert alone. A
        // later alert finds a larger size and returns at once instead of waiting again.
        questions.push_back(question);
        if (questions.size() == 1)  // the other events come while the first alert is up
            testsupport::RunMainLoopUntil([&] { return handled == 5; });
        return 0;
    });
    // The process ID keeps the server name distinct between test runs that go on at the same time.
    const std::string identifier = "org.quillet.test.alerts." + std::to_string(getpid());
    CFStringRef name = CFStringCreateWithUTF8(identifier);
    ASSERT_EQ(noErr, AEStartEventServer(name));
    CFRelease(name);

    // Another process's view: a plain socket to our server, five events that want no reply.
    int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf bounds the copy to sun_path and terminates it. A path that did not fit would be cut
    // short, and the connect below would not reach this server.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", AEEventSocketPath(identifier).c_str());
    ASSERT_EQ(0, connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    for (int i = 0; i < 5; ++i) {
        CAETempDesc event;
        MakeEvent(event, kTestEventClass, C("fail"), "");
        const Boolean no = false;
        // Without a wanted reply the sender has no way to learn of the failure, which is why it is
        // shown in an alert.
        ASSERT_EQ(noErr, AEPutAttributePtr(event.Ptr(), keyReplyRequestedAttr, typeBoolean, &no, sizeof no));
        std::vector<UInt8> frame;
        ASSERT_EQ(noErr, ae::transport::EncodeFrame(*event.Ptr(), kAEMaximumFrameSize, &frame));
        // MSG_NOSIGNAL turns a closed connection into a failed send instead of a SIGPIPE that
        // would end the test process. A partial send also fails the comparison.
        ASSERT_EQ(ssize_t(frame.size()), send(peer, frame.data(), frame.size(), MSG_NOSIGNAL));
    }
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return handled == 5 && questions.size() >= 2; }));
    // Keeps the loop going a little after the second alert, so that a surplus third one would be
    // recorded and break the count of exactly two.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    ASSERT_EQ(2u, questions.size());
    const std::string& last = questions[1].informativeText;
    EXPECT_NE(std::string::npos, last.find("(-1728) (and 3 more)")) << last;
    close(peer);
    AEStopEventServer();
}

}  // namespace
