// Apple events between processes: the private socket, peers, frames, and
// events and replies exchanged with a second process.

#include "AEEventTestSupport.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEClient.h"
#include "AppleEvents/AETransport.h"
#include "AppleEvents/AETransportIO.h"
#include "AppleEvents/AETransportLog.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/FileErrors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace aetest;
using testsupport::RunMainLoopUntil;

namespace {

// The peer program and these tests must agree on these codes: the tests send it 'test'/'echo'
// events and read 'srce' and 'pid ' out of its replies just as they do out of Echo's. The blank in
// 'pid ' fills the code up to four characters.
constexpr AEEventClass kTestClass = FourCharCodeFromText("test");
constexpr AEEventID kEcho = FourCharCodeFromText("echo");
constexpr AEKeyword keySource = FourCharCodeFromText("srce");
constexpr AEKeyword keySender = FourCharCodeFromText("pid ");

// The echo handler of the peer program, on our side.
OSErr Echo(const AppleEvent* event, AppleEvent* reply) {
    // The wildcard type takes the direct object in whatever type it came, so the reply carries it
    // back unconverted. An event without one still gets a reply, just with no direct object.
    Desc direct;
    if (AEGetParamDesc(event, keyDirectObject, typeWildCard, direct.get()) == noErr)
        AEPutParamDesc(reply, keyDirectObject, direct.get());
    // Set before the read because the result of the read is not checked: 0 is what goes into the
    // reply when the attribute is absent.
    SInt16 source = 0;
    AEGetAttributePtr(event, keyEventSourceAttr, typeSInt16, nullptr, &source, sizeof source, nullptr);
    AEPutParamPtr(reply, keySource, typeSInt16, &source, sizeof source);
    SInt32 sender = 0;
    // The sender's address is asked for as a process ID, which lets a test compare it with the pid
    // of the process that really sent the event.
    AEGetAttributePtr(event, keyAddressAttr, typeKernelProcessID, nullptr, &sender, sizeof sender, nullptr);
    return PutLong(reply, keySender, sender);
}

SInt32 SourceParam(const AppleEvent* reply) {
    // Starts at -1 so that a reply without the parameter is not mistaken for one that reports
    // source 0.
    SInt16 source = -1;
    AEGetParamPtr(reply, keySource, typeSInt16, nullptr, &source, sizeof source, nullptr);
    return source;
}

CFStringRef MakeCFString(const std::string& text) { return CFStringCreateWithUTF8(text); }

OSStatus StartServer(const std::string& identifier) {
    // The string comes from a create function, so this function owns it and releases it whether or
    // not the server started.
    CFStringRef name = MakeCFString(identifier);
    OSStatus err = AEStartEventServer(name);
    CFRelease(name);
    return err;
}

// An event for a bundle identifier, with parameters.
OSErr MakeEventFor(const std::string& identifier, AEEventID eventID, AppleEvent* event,
                   const char* params = "'----':utf8(@)", const std::string& text = "hi there") {
    // In "utf8(@)" the @ takes two arguments, a length and a pointer. Variadic arguments are not
    // converted to the expected type, so the length is cast to Size here. A caller that passes
    // other params must still use exactly these two.
    return AEBuildAppleEvent(kTestClass, eventID, typeApplicationBundleID, identifier.data(), Size(identifier.size()),
                             kAutoGenerateReturnID, kAnyTransactionID, event, nullptr, params, Size(text.size()),
                             text.data());
}

// "status 0 errn 0 srce 3 pid 12 text hello" as numbers and text.
struct PeerReport {
    // 99 marks a number the line did not give, so a missing field cannot pass for the 0 of
    // success.
    int status = 99, errn = 99, source = 99, pid = 0;
    std::string text;
};

PeerReport ParseReport(const std::string& line) {
    PeerReport report;
    std::istringstream in(line);
    std::string word;
    // Words come in pairs of key and value, and unknown words are skipped. A line such as "error
    // -47" holds no known key, so the report keeps its 99s and the comparisons in the test fail.
    // The text is one word: of "text hi there" it keeps "hi".
    while (in >> word) {
        if (word == "status")
            in >> report.status;
        else if (word == "errn")
            in >> report.errn;
        else if (word == "srce")
            in >> report.source;
        else if (word == "pid")
            in >> report.pid;
        else if (word == "text")
            in >> report.text;
    }
    return report;
}

// A plain socket to a server, for frames the senders would never make.
class RawConnection {
public:
    explicit RawConnection(const std::string& path) {
        // Close-on-exec keeps the socket out of child programs started later; a copy held there
        // would keep the connection open after this object closed its own.
        fSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and the copy stops one byte short of the end, so the path stays
        // null-terminated whatever its length.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // Connecting is done while the socket still blocks, so success or failure is known at
        // once. The kernel completes it from the listener's queue, without the server having to
        // run.
        fConnected = connect(fSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        // Non-blocking from here on: the server runs on this same process's main loop, so a
        // blocking send or receive would stop the very code it waits for.
        fcntl(fSocket, F_SETFL, fcntl(fSocket, F_GETFL) | O_NONBLOCK);
    }
    ~RawConnection() { close(fSocket); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fConnected; }
    int socket() const { return fSocket; }

    // Sends what the socket takes and gives the main loop a turn in between, so the server can
    // drain it. An error is not reported here; a test sees it in what the next read returns.
    void write(const std::vector<UInt8>& bytes) {
        size_t done = 0;
        RunMainLoopUntil([&] {
            // A server may have closed the connection already. With MSG_NOSIGNAL that comes back
            // as an error instead of a SIGPIPE that would end the test program.
            ssize_t sent = send(fSocket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent > 0)
                done += size_t(sent);
            // A full socket gives EAGAIN and is tried again on the next turn; any other error ends
            // the wait, since sending again would not help.
            return done == bytes.size() || (sent < 0 && errno != EAGAIN);
        });
    }
    void writeEvent(const AppleEvent& event) {
        std::vector<UInt8> frame;
        // An ASSERT leaves the function it stands in, so a frame that cannot be encoded is not
        // written, but the calling test goes on.
        ASSERT_EQ(ae::transport::EncodeFrame(event, kAEMaximumFrameSize, &frame), noErr);
        write(frame);
    }

    // Frame means a whole frame was taken, Closed that the server ended the connection, and
    // Nothing that neither happened within the five seconds read waits.
    enum class Result { Frame, Closed, Nothing };
    // Serves the main loop until a whole frame (or the end) came.
    Result read(AppleEvent* frame) {
        Result result = Result::Nothing;
        RunMainLoopUntil([&] {
            UInt8 chunk[4096];
            // One receive of at most 4096 bytes is made per turn, so a 60 KB reply is gathered
            // over many turns in fInput, which also lives on between calls.
            ssize_t got = recv(fSocket, chunk, sizeof chunk, 0);
            if (got > 0)
                fInput.insert(fInput.end(), chunk, chunk + got);
            // Buffered input is looked at before the end of the stream. When the server answers
            // and closes at once, the answer is thus returned as Frame and the next call returns
            // Closed, an order the tests for refused peers rely on.
            if (fInput.size() >= 4) {
                size_t length = ae::transport::FrameLength(fInput.data());
                // The length does not count its own four bytes: for a payload of 11 bytes, 15 must
                // be here. With fewer, the bytes stay buffered for the next turn.
                if (fInput.size() >= 4 + length) {
                    AEUnflattenDesc(fInput.data() + 4, Size(length), frame);
                    // Just this frame is removed; bytes of a following one that came in the same
                    // chunk are kept for the next call.
                    fInput.erase(fInput.begin(), fInput.begin() + std::ptrdiff_t(4 + length));
                    result = Result::Frame;
                    return true;
                }
            }
            // Zero is the end of the stream. A negative result, which an empty non-blocking socket
            // gives, falls through and is tried again on the next turn.
            if (got == 0) {
                result = Result::Closed;
                return true;
            }
            return false;
        }, std::chrono::seconds(5));
        return result;
    }

private:
    int fSocket = -1;
    bool fConnected = false;
    std::vector<UInt8> fInput;
};

// The length is passed apart from the payload so that a test can announce more than it sends. It
// is written highest byte first: 300 becomes 0, 0, 1, 44.
std::vector<UInt8> FrameOf(const std::string& payload, UInt32 length) {
    std::vector<UInt8> frame(4 + payload.size());
    for (size_t i = 0; i < 4; ++i)
        frame[i] = UInt8(length >> (24 - 8 * i));
    if (!payload.empty())
        std::memcpy(frame.data() + 4, payload.data(), payload.size());
    return frame;
}

std::vector<UInt8> FrameOf(const std::string& payload) { return FrameOf(payload, UInt32(payload.size())); }

std::string Flattened(const AEDesc& desc) {
    // The buffer is made exactly as large as the flattened form, so the string's size is also the
    // length a frame header has to give.
    std::string bytes(size_t(AESizeOfFlattenedDesc(&desc)), '\0');
    AEFlattenDesc(&desc, bytes.data(), Size(bytes.size()), nullptr);
    return bytes;
}

class AEEventTransport : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh identifier for each test keeps tests that run at the same time from finding the
        // name already served.
        fIdentifier = UniqueIdentifier("server");
        ASSERT_EQ(StartServer(fIdentifier), noErr);
    }
    void TearDown() override {
        AEStopEventServer();
        // The predicate is shared by the whole process, and a test may install one that refers to
        // its own local variables. It has to go before the next test's server meets a peer.
        AESetPeerPredicate(nullptr);
    }

    std::string fIdentifier;
};

// The server's limits for the scope.
class StServerLimits {
public:
    // Setting limits returns the earlier ones, which the destructor puts back. Limits changed
    // again within the scope are undone by that too.
    explicit StServerLimits(const AEServerLimits& limits) : fPrevious(AESetServerLimits(limits)) {}
    ~StServerLimits() { AESetServerLimits(fPrevious); }
    StServerLimits(const StServerLimits&) = delete;
    StServerLimits& operator=(const StServerLimits&) = delete;

private:
    AEServerLimits fPrevious;
};

// The error number of the next frame, after which the server closes; a
// failure when it does not come.
void ExpectAnsweredAndClosed(RawConnection& raw, SInt32 errn, const std::string& what) {
    // The frame must come first and the end of the stream second. A failed ASSERT ends this
    // helper, not the calling test, so `what` is printed to tell which peer it was.
    Desc reply;
    ASSERT_EQ(raw.read(reply.get()), RawConnection::Result::Frame) << what;
    EXPECT_EQ(LongParam(reply.get(), keyErrorNumber), errn) << what;
    Desc nothing;
    EXPECT_EQ(raw.read(nothing.get()), RawConnection::Result::Closed) << what;
}

// The echo event with a text of the size, asking for no reply when told.
void MakeEcho(const std::string& identifier, size_t size, bool wantsReply, AppleEvent* event) {
    // Returns nothing because ASSERT can only be used in void functions; the event is handed back
    // through the pointer.
    ASSERT_EQ(MakeEventFor(identifier, kEcho, event, "'----':utf8(@)", std::string(size, 'x')), noErr);
    Boolean replyRequested = wantsReply;
    // The attribute is set on the finished event, and its size is the one byte of a Boolean.
    ASSERT_EQ(AEPutAttributePtr(event, keyReplyRequestedAttr, typeBoolean, &replyRequested, 1), noErr);
}

// The server answers an echo on a new connection.
void ExpectServed(const std::string& identifier) {
    // The handler has to be in place before the event is written, since the server may handle it
    // during any turn of the main loop that writing or reading takes.
    StHandler echo(kTestClass, kEcho, Echo);
    RawConnection raw(AEEventSocketPath(identifier));
    Desc event, reply;
    ASSERT_EQ(MakeEventFor(identifier, kEcho, event.get()), noErr);
    raw.writeEvent(event.d);
    ASSERT_EQ(raw.read(reply.get()), RawConnection::Result::Frame);
    EXPECT_EQ(TextParam(reply.get(), keyDirectObject), "hi there");
}

// A peer program serving its own identifier (announcing the signature).
class PeerServer {
public:
    explicit PeerServer(const std::string& signature = "")
        : fIdentifier(UniqueIdentifier("peer")), fChild(Arguments(fIdentifier, signature)) {
        // Waits for the child's first line, since an event sent earlier might find no socket.
        // Anything other than "ready ...", including an error or no line at all, leaves ready()
        // false, which tests check before going on.
        std::string line = fChild.waitForLine();
        fReady = line.rfind("ready ", 0) == 0;
    }
    ~PeerServer() {
        // Asks a peer that still runs to quit and gives it five seconds to end by itself;
        // ChildProcess then kills one that did not. A test that already ended the peer skips this.
        if (!fChild.exited()) {
            Desc event;
            MakeEventFor(fIdentifier, FourCharCodeFromText("quit"), event.get());
            AESend(event.get(), nullptr, kAENoReply, kAENormalPriority, 60, nullptr, nullptr);
            fChild.waitForExit(5000);
        }
    }
    bool ready() const { return fReady; }
    const std::string& identifier() const { return fIdentifier; }
    ChildProcess& child() { return fChild; }

private:
    static std::vector<std::string> Arguments(const std::string& identifier, const std::string& signature) {
        std::vector<std::string> arguments = {TestPeerPath(), "serve", identifier};
        // An empty signature is left out, so the peer gets two arguments instead of an empty
        // third.
        if (!signature.empty())
            arguments.push_back(signature);
        return arguments;
    }

    // Must stay declared before fChild: members are initialized in this order, and the child's
    // arguments are built from the identifier.
    std::string fIdentifier;
    ChildProcess fChild;
    bool fReady = false;
};

}  // namespace

TEST_F(AEEventTransport, SocketIsPrivateToTheUser) {
    std::string path = AEEventSocketPath(fIdentifier);
    // XDG_RUNTIME_DIR must be set for this test, as a string cannot be made from the null pointer
    // an unset variable gives.
    std::string folder = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/quillet";
    EXPECT_EQ(path, folder + "/" + fIdentifier + ".aesocket");
    EXPECT_EQ(AEEventSocketFolder(), folder);
    EXPECT_EQ(AEServedBundleIdentifier(), fIdentifier);
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // lstat looks at the entry itself, so a symbolic link that leads to a socket would not pass
    // for one.
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, geteuid());

    AEStopEventServer();
    EXPECT_NE(lstat(path.c_str(), &info), 0);  // removed when serving stops
    EXPECT_EQ(AEServedBundleIdentifier(), "");
}

TEST_F(AEEventTransport, IdentifiersMustBePlainNames) {
    // The identifier becomes part of a file path, where a slash could name a place outside the
    // socket folder. A refused name gives an empty path and also paramErr when a server is started
    // under it.
    const std::string refused[] = {"", ".hidden", "a/b", "..", "with space", "semi;colon", std::string(101, 'a')};
    for (const auto& identifier : refused) {
        EXPECT_EQ(AEEventSocketPath(identifier), "") << identifier;
        EXPECT_EQ(StartServer(identifier), paramErr) << identifier;
    }
    EXPECT_EQ(AEServedBundleIdentifier(), fIdentifier);  // still serving
    EXPECT_NE(AEEventSocketPath("org.example.App-2_x"), "");
}

TEST_F(AEEventTransport, OneServerPerIdentifierAndStaleSocketsAreReplaced) {
    ChildProcess second({TestPeerPath(), "serve", fIdentifier});
    // The second process gets as far as finding the name in use and prints the error number, which
    // shows that the check works across processes and not just within one.
    EXPECT_EQ(second.waitForLine(), "error " + std::to_string(fBsyErr));

    // A socket left by a process that died is taken over.
    std::string stale = UniqueIdentifier("stale");
    std::string path = AEEventSocketPath(stale);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing a bound socket does not remove its file. What stays looks like the socket of a dead
    // server: the path is there, but nobody listens.
    close(fd);
    // Starting under another name while already serving succeeds, and from then on the served
    // identifier is the new one.
    EXPECT_EQ(StartServer(stale), noErr);
    EXPECT_EQ(AEServedBundleIdentifier(), stale);

    // Something else under the name is left alone.
    std::string occupied = UniqueIdentifier("file");
    std::string filePath = AEEventSocketPath(occupied);
    FILE* file = std::fopen(filePath.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(StartServer(occupied), permErr);
    struct stat info;
    EXPECT_EQ(lstat(filePath.c_str(), &info), 0);
    // The test removes the file itself, because the refused start left it in place.
    unlink(filePath.c_str());
}

TEST_F(AEEventTransport, AnotherProcessSendsToUs) {
    StHandler echo(kTestClass, kEcho, Echo);
    StHandler fail(kTestClass, FourCharCodeFromText("fail"), [](const AppleEvent*, AppleEvent* reply) {
        PutText(reply, keyErrorString, "no");
        return OSErr(paramErr);
    });
    // `extra` follows the identifier on the sender's command line. The other members are what the
    // sender must print: the result of its send, the error number in the reply, and the values
    // echoed back.
    struct Case {
        std::vector<std::string> extra;
        int status, errn, source;
        std::string text;
    };
    const Case cases[] = {
        {{"echo"}, 0, 0, kAELocalProcess, "hello"},
        {{"echo", "forge"}, 0, 0, kAELocalProcess, "hello"},  // the claimed direct call is overwritten
        {{"fail"}, paramErr, paramErr, 0, ""},
        {{"none"}, errAEEventNotHandled, errAEEventNotHandled, 0, ""},
    };
    for (const auto& testCase : cases) {
        std::vector<std::string> arguments = {TestPeerPath(), "send", fIdentifier};
        arguments.insert(arguments.end(), testCase.extra.begin(), testCase.extra.end());
        ChildProcess sender(arguments);
        ASSERT_TRUE(sender.started());
        // waitForLine runs the main loop here, and has to: the child prints its line after this
        // process has handled its event, so plain blocking on the pipe would leave both sides
        // waiting.
        PeerReport report = ParseReport(sender.waitForLine());
        EXPECT_EQ(report.status, testCase.status) << testCase.extra[0];
        EXPECT_EQ(report.errn, testCase.errn);
        EXPECT_EQ(report.source, testCase.source);
        EXPECT_EQ(report.text, testCase.text);
        // Just the successful echoes carry a pid; in the other cases no handler put one into the
        // reply.
        if (testCase.text == "hello") {
            EXPECT_EQ(report.pid, sender.pid());  // from the socket, not from the sender's say
        }
        EXPECT_EQ(sender.waitForExit(), 0);
    }
}

TEST_F(AEEventTransport, PeersOfOtherUsersAreRefusedBeforeReading) {
    int calls = 0;
    StHandler echo(kTestClass, kEcho, [&](const AppleEvent* event, AppleEvent* reply) {
        ++calls;
        return Echo(event, reply);
    });
    std::vector<std::pair<uid_t, pid_t>> asked;
    AESetPeerPredicate([&](uid_t uid, pid_t pid) {
        // What the predicate was asked is kept, to check below that it was asked once for the
        // connection and with the child's real user and process.
        asked.push_back({uid, pid});
        return false;  // as if every peer were someone else
    });
    ChildProcess sender({TestPeerPath(), "send", fIdentifier, "echo"});
    PeerReport report = ParseReport(sender.waitForLine());
    // The sender gets a definite error for its refused connection, while the count of 0 below
    // shows that its event did not reach the handler.
    EXPECT_EQ(report.status, connectionInvalid);
    EXPECT_EQ(sender.waitForExit(), 0);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, geteuid());
    EXPECT_EQ(asked[0].second, sender.pid());
}

TEST_F(AEEventTransport, WeSendToAnotherProcess) {
    PeerServer peer;
    ASSERT_TRUE(peer.ready());
    // byPid chooses how the peer is addressed: by process ID instead of by the identifier it
    // serves. Both ways must reach the same handler.
    struct Case {
        const char* eventID;
        bool byPid;
        OSErr status;
        std::string text;
    };
    const Case cases[] = {
        {"echo", false, noErr, "hi there"},
        {"echo", true, noErr, "hi there"},
        {"fail", false, paramErr, "(none)"},
        {"susp", false, noErr, "resumed"},          // answered when resumed
        {"objr", false, errAECoercionFail, "(none)"},  // an in-process token never leaves
    };
    for (const auto& testCase : cases) {
        Desc event, reply;
        if (testCase.byPid) {
            SInt32 pid = peer.child().pid();
            // Size(8) is the length of "hi there" without its terminating null, which is not part
            // of the text.
            ASSERT_EQ(AEBuildAppleEvent(kTestClass, CodeOf(testCase.eventID), typeKernelProcessID, &pid,
                                        sizeof pid, kAutoGenerateReturnID, kAnyTransactionID, event.get(), nullptr,
                                        "'----':utf8(@)", Size(8), "hi there"),
                      noErr);
        } else {
            ASSERT_EQ(MakeEventFor(peer.identifier(), CodeOf(testCase.eventID), event.get()), noErr);
        }
        // Timeouts are in ticks of a sixtieth of a second, so 10 * 60 gives the peer ten seconds.
        OSErr err = AESend(event.get(), reply.get(), kAEWaitReply, kAENormalPriority, 10 * 60, nullptr, nullptr);
        EXPECT_EQ(err, testCase.status) << testCase.eventID;
        EXPECT_EQ(TextParam(reply.get(), keyDirectObject), testCase.text) << testCase.eventID;
        if (std::strcmp(testCase.eventID, "echo") == 0) {
            // The peer's echo tells how it saw this process: as a local process, and with our own
            // pid as the sender.
            EXPECT_EQ(SourceParam(reply.get()), kAELocalProcess);
            EXPECT_EQ(LongParam(reply.get(), keySender), getpid());
        }
        if (testCase.status == paramErr) {
            EXPECT_EQ(TextParam(reply.get(), keyErrorString), "it failed");
        }
        // The sender's own event is not marked as sent within the process.
        SInt16 source = 0;
        EXPECT_NE(AEGetAttributePtr(event.get(), keyEventSourceAttr, typeSInt16, nullptr, &source, 2, nullptr),
                  noErr);
    }

    // A queued reply comes back as an answer event.
    std::string answered;
    StHandler answers(kCoreEventClass, kAEAnswer, [&](const AppleEvent* event, AppleEvent*) {
        answered = TextParam(event, keyDirectObject);
        return noErr;
    });
    Desc event, reply;
    ASSERT_EQ(MakeEventFor(peer.identifier(), kEcho, event.get(), "'----':utf8(@)", "queued"), noErr);
    ASSERT_EQ(AESend(event.get(), reply.get(), kAEQueueReply, kAENormalPriority, 600, nullptr, nullptr), noErr);
    // With a queued reply the send returns before the answer exists, so the reply stays null. The
    // answer reaches the handler installed above while the main loop runs in the next line.
    EXPECT_EQ(reply.type(), typeNull);
    EXPECT_TRUE(RunMainLoopUntil([&] { return !answered.empty(); }));
    EXPECT_EQ(answered, "queued");

    // No reply: 'quit' ends the peer.
    Desc quit;
    ASSERT_EQ(MakeEventFor(peer.identifier(), FourCharCodeFromText("quit"), quit.get()), noErr);
    EXPECT_EQ(AESend(quit.get(), nullptr, kAENoReply, kAENormalPriority, 600, nullptr, nullptr), noErr);
    EXPECT_EQ(peer.child().waitForExit(), 0);
}

TEST_F(AEEventTransport, ClientConnectionSendsSeveralEvents) {
    PeerServer peer;
    ASSERT_TRUE(peer.ready());
    std::unique_ptr<AEClientConnection> connection;
    ASSERT_EQ(AEClientConnection::Open(peer.identifier(), &connection), noErr);
    EXPECT_EQ(connection->serverPid(), peer.child().pid());
    // Each round sends a different text over the same connection, so a reply left over from the
    // round before would show up as a wrong result.
    for (int i = 0; i < 3; ++i) {
        Desc event, reply;
        std::string text = "round " + std::to_string(i);
        ASSERT_EQ(MakeEventFor(peer.identifier(), kEcho, event.get(), "'----':utf8(@)", text), noErr);
        ASSERT_EQ(connection->Send(event.get(), reply.get(), kAEWaitReply, 600), noErr);
        AEReplyContents contents;
        ASSERT_EQ(AEReadReply(reply.get(), &contents), noErr);
        EXPECT_EQ(contents.errorNumber, 0);
        EXPECT_EQ(Bytes(&contents.result), text);
    }
    Desc reply;
    // The handler's error comes back twice: as the result of the call, and with its text inside
    // the reply, which is still filled in and readable.
    EXPECT_EQ(AESendEventToApplication(peer.identifier().c_str(), kTestClass, FourCharCodeFromText("fail"),
                                       reply.get(), kAEWaitReply, 600, nullptr),
              paramErr);
    AEReplyContents contents;
    ASSERT_EQ(AEReadReply(reply.get(), &contents), noErr);
    EXPECT_EQ(contents.errorNumber, paramErr);
    EXPECT_EQ(contents.errorString, "it failed");
    // An identifier nobody serves fails when the connection is opened, before any event is built
    // or sent.
    EXPECT_EQ(AEClientConnection::Open("org.quillet.test.nobody", &connection), procNotFound);
}

// Narrow frame limits for this process and for the peers started meanwhile.
class StNarrowFrameLimits {
public:
    // The limits are set twice because they live in each process: by the call for this one, by the
    // environment for peers. A child gets its environment when it starts, so this object must
    // exist before the PeerServer.
    StNarrowFrameLimits(Size eventBytes, Size replyBytes) : fPrevious(AESetFrameLimits({eventBytes, replyBytes})) {
        setenv("QUILLET_AE_EVENT_FRAME_LIMIT", std::to_string(eventBytes).c_str(), 1);
        setenv("QUILLET_AE_REPLY_FRAME_LIMIT", std::to_string(replyBytes).c_str(), 1);
    }
    ~StNarrowFrameLimits() {
        unsetenv("QUILLET_AE_EVENT_FRAME_LIMIT");
        unsetenv("QUILLET_AE_REPLY_FRAME_LIMIT");
        AESetFrameLimits(fPrevious);
    }

private:
    AEFrameLimits fPrevious;
};

// A reply may be longer than an event may be, and comes whole; one too long
// even for a reply is answered in words, and an error a reply carries,
// whichever it is, leaves the connection as usable as before.
TEST_F(AEEventTransport, AReplyTooLongForAMessageIsAnsweredInWordsAndTheConnectionGoesOn) {
    // The event limit is 262,144 bytes and the reply limit 1,048,576, small enough to go beyond
    // both without large transfers.
    constexpr Size kEventBytes = 256 * 1024, kReplyBytes = 1024 * 1024;
    StNarrowFrameLimits narrow(kEventBytes, kReplyBytes);
    PeerServer peer;
    ASSERT_TRUE(peer.ready());
    std::unique_ptr<AEClientConnection> connection;
    ASSERT_EQ(AEClientConnection::Open(peer.identifier(), &connection), noErr);
    // Sends one more echo over the same connection and tells whether the text came back, which
    // proves the connection usable after each failure. It uses EXPECT because ASSERT cannot stand
    // in a lambda that returns a value.
    auto echoes = [&](const std::string& text) {
        Desc event, reply;
        EXPECT_EQ(MakeEventFor(peer.identifier(), kEcho, event.get(), "'----':utf8(@)", text), noErr);
        EXPECT_EQ(connection->Send(event.get(), reply.get(), kAEWaitReply, 600), noErr);
        AEReplyContents contents;
        EXPECT_EQ(AEReadReply(reply.get(), &contents), noErr);
        return Bytes(&contents.result) == text;
    };
    // 1,049,600 bytes are too many even for a reply. 786,432 and 983,040 are more than an event
    // may have but fit a reply; the last leaves 64 KB for the rest of the frame. The failing size
    // comes first, so the good replies also show that the connection recovered.
    const SInt32 sizes[] = {SInt32(kReplyBytes) + 1024, SInt32(3 * kEventBytes), SInt32(kReplyBytes) - 64 * 1024};
    for (SInt32 size : sizes) {
        SCOPED_TRACE(size);
        Desc event, reply;
        ASSERT_EQ(MakeEventFor(peer.identifier(), FourCharCodeFromText("huge"), event.get()), noErr);
        ASSERT_EQ(AEPutParamPtr(event.get(), FourCharCodeFromText("Size"), typeSInt32, &size, sizeof size), noErr);
        const OSStatus status = connection->Send(event.get(), reply.get(), kAEWaitReply, 6000);
        AEReplyContents contents;
        ASSERT_EQ(AEReadReply(reply.get(), &contents), noErr);
        if (size > kReplyBytes) {
            // The failure reaches the caller as a normal error reply with a text, in place of a
            // frame that this side would have to reject.
            EXPECT_EQ(status, errAEEventFailed);
            EXPECT_EQ(contents.errorNumber, errAEEventFailed);
            EXPECT_NE(contents.errorString.find("larger than one message may carry"), std::string::npos)
                << contents.errorString;
        } else {
            EXPECT_EQ(status, noErr);
            EXPECT_EQ(Bytes(&contents.result).size(), size_t(size));
        }
        EXPECT_TRUE(connection->isOpen());
        EXPECT_TRUE(echoes("after " + std::to_string(size)));
    }
    // The transport reports some of these same codes for troubles of its own, such as broken
    // frames or a silent server. Here they are just what a handler answered, so the connection
    // must not be given up over them.
    for (SInt32 failure : {SInt32(errAECorruptData), SInt32(errAEWrongDataType), SInt32(errAETimeout)}) {
        SCOPED_TRACE(failure);
        Desc event, reply;
        ASSERT_EQ(MakeEventFor(peer.identifier(), FourCharCodeFromText("stat"), event.get()), noErr);
        ASSERT_EQ(AEPutParamPtr(event.get(), FourCharCodeFromText("Stat"), typeSInt32, &failure, sizeof failure),
                  noErr);
        EXPECT_EQ(connection->Send(event.get(), reply.get(), kAEWaitReply, 600), failure);
        EXPECT_TRUE(connection->isOpen());
        EXPECT_TRUE(echoes("after " + std::to_string(failure)));
    }
}

TEST_F(AEEventTransport, MalformedFramesAreAnsweredAndTheConnectionClosed) {
    int calls = 0;
    StHandler echo(kTestClass, kEcho, [&](const AppleEvent* event, AppleEvent* reply) {
        ++calls;
        return Echo(event, reply);
    });
    Desc number;
    // One valid descriptor serves two cases: cut short it is corrupt data, and whole it is
    // readable but no Apple event.
    MakeSInt32(7, number.get());
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        SInt32 errn;
    };
    // The oversize frame announces one byte more than the maximum but sends four, so its refusal
    // has to come from the header alone. The truncated one has a correct length of 11: the frame
    // is complete and its content is not.
    const Case cases[] = {
        {"garbage", FrameOf("this is not a flattened descriptor"), errAECorruptData},
        {"empty frame", FrameOf("", 0), errAECorruptData},
        {"oversize frame", FrameOf("AEFL", UInt32(kAEMaximumFrameSize) + 1), errAECorruptData},
        {"truncated descriptor", FrameOf(Flattened(number.d).substr(0, 11)), errAECorruptData},
        {"not an event", FrameOf(Flattened(number.d)), errAENotAppleEvent},
    };
    std::string path = AEEventSocketPath(fIdentifier);
    for (const auto& testCase : cases) {
        // Every case needs a new connection, since the server closes the one a malformed frame
        // came on.
        RawConnection raw(path);
        ASSERT_TRUE(raw.connected());
        raw.write(testCase.bytes);
        Desc reply;
        ASSERT_EQ(raw.read(reply.get()), RawConnection::Result::Frame) << testCase.what;
        EXPECT_EQ(LongParam(reply.get(), keyErrorNumber), testCase.errn) << testCase.what;
        // Starts at -1 so that the 0 expected below must really have been read from the answer. A
        // frame that gave no event has no return ID to repeat.
        AEReturnID returnID = -1;
        AEGetAttributePtr(reply.get(), keyReturnIDAttr, typeSInt16, nullptr, &returnID, 2, nullptr);
        EXPECT_EQ(returnID, 0);
        Desc nothing;
        EXPECT_EQ(raw.read(nothing.get()), RawConnection::Result::Closed) << testCase.what;
    }
    EXPECT_EQ(calls, 0);

    // The server goes on serving.
    RawConnection raw(path);
    Desc event, reply;
    ASSERT_EQ(MakeEventFor(fIdentifier, kEcho, event.get()), noErr);
    raw.writeEvent(event.d);
    ASSERT_EQ(raw.read(reply.get()), RawConnection::Result::Frame);
    EXPECT_EQ(TextParam(reply.get(), keyDirectObject), "hi there");
}

TEST_F(AEEventTransport, InProcessTypesAreRefusedAndTheSendersSayIsOverwritten) {
    int calls = 0;
    StHandler echo(kTestClass, kEcho, [&](const AppleEvent* event, AppleEvent* reply) {
        ++calls;
        return Echo(event, reply);
    });
    RawConnection raw(AEEventSocketPath(fIdentifier));
    ASSERT_TRUE(raw.connected());

    // A token (here deep inside a list of records) that only means something in one process.
    const DescType refusedTypes[] = {FourCharCodeFromText("objR"), typeFSRef, typeFSS, FourCharCodeFromText("ErrT")};
    // The refusals share one connection: unlike a malformed frame, an event with a forbidden type
    // is answered and the connection stays open.
    for (DescType type : refusedTypes) {
        Desc token, event, reply;
        std::string bytes(80, '\x01');
        ASSERT_EQ(AECreateDesc(type, bytes.data(), Size(bytes.size()), token.get()), noErr);
        ASSERT_EQ(MakeEventFor(fIdentifier, kEcho, event.get()), noErr);
        Desc list;
        // Here @ takes a pointer to a descriptor. The token ends up within a record within a list,
        // so looking at the type of the direct object alone would not find it.
        ASSERT_EQ(AEBuildDesc(list.get(), nullptr, "[{kobj:@}]", token.get()), noErr);
        ASSERT_EQ(AEPutParamDesc(event.get(), keyDirectObject, list.get()), noErr);
        AEReturnID sentID = 0;
        AEGetAttributePtr(event.get(), keyReturnIDAttr, typeSInt16, nullptr, &sentID, 2, nullptr);
        raw.writeEvent(event.d);
        ASSERT_EQ(raw.read(reply.get()), RawConnection::Result::Frame);
        EXPECT_EQ(LongParam(reply.get(), keyErrorNumber), errAEWrongDataType) << Code(type);
        AEReturnID returnID = 0;
        AEGetAttributePtr(reply.get(), keyReturnIDAttr, typeSInt16, nullptr, &returnID, 2, nullptr);
        // The event itself was readable, so its refusal carries the event's own return ID, by
        // which a sender can match the answer to what it sent.
        EXPECT_EQ(returnID, sentID);
    }
    EXPECT_EQ(calls, 0);

    // The connection stays usable; 'esrc' and 'addr' are the transport's.
    Desc event, reply;
    ASSERT_EQ(MakeEventFor(fIdentifier, kEcho, event.get()), noErr);
    // The event claims to be a direct call from process 1. The echo must report a local process
    // and this process's pid instead, as the raw connection was made from here.
    SInt16 direct = kAEDirectCall;
    SInt32 fakePid = 1;
    AEPutAttributePtr(event.get(), keyEventSourceAttr, typeSInt16, &direct, sizeof direct);
    Desc fakeAddress;
    AECreateDesc(typeKernelProcessID, &fakePid, sizeof fakePid, fakeAddress.get());
    AEPutAttributeDesc(event.get(), keyAddressAttr, fakeAddress.get());
    raw.writeEvent(event.d);
    ASSERT_EQ(raw.read(reply.get()), RawConnection::Result::Frame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(SourceParam(reply.get()), kAELocalProcess);
    EXPECT_EQ(LongParam(reply.get(), keySender), getpid());

    // Nor do our own sends let such a type out.
    Desc token, outgoing, nothing;
    AECreateDesc(typeFSRef, "x", 1, token.get());
    ASSERT_EQ(MakeEventFor(UniqueIdentifier("elsewhere"), kEcho, outgoing.get()), noErr);
    AEPutParamDesc(outgoing.get(), keyDirectObject, token.get());
    // Nothing can be sent on socket -1, so getting the type error shows that the event is checked
    // before anything is written.
    EXPECT_EQ(ae::transport::SendOnSocket(-1, outgoing.d, nothing.get(), kAEWaitReply, 60, nullptr),
              errAEWrongDataType);
}

TEST_F(AEEventTransport, ServerThatNeverAnswersTimesOut) {
    std::string silent = UniqueIdentifier("silent");
    std::string path = AEEventSocketPath(silent);
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The kernel accepts connections into the queue by itself, so the client connects and sends,
    // and then waits for a reply that does not come.
    ASSERT_EQ(listen(listener, 4), 0);  // and never accepts

    Desc event, reply;
    ASSERT_EQ(MakeEventFor(silent, kEcho, event.get()), noErr);
    // 12 ticks are a fifth of a second, which keeps the test short.
    EXPECT_EQ(AESend(event.get(), reply.get(), kAEWaitReply, kAENormalPriority, 12, nullptr, nullptr), errAETimeout);
    EXPECT_EQ(reply.type(), typeNull);

    // The idle procedure runs while the send waits, and may give up.
    static int gIdleCalls;
    // The counter is static because the idle procedure is passed as a plain function pointer, and
    // a lambda with captures does not convert to one. A static keeps its value when the test is
    // run again, hence the reset.
    gIdleCalls = 0;
    // Asks for the shortest sleep, one tick, and returns true to cancel. As the send has no
    // timeout, this is what ends the wait: calls 1 to 3 return false and the fourth returns true.
    auto idle = [](EventRecord*, SInt32* sleepTime, RgnHandle*) -> Boolean {
        *sleepTime = 1;
        return ++gIdleCalls == 4;
    };
    EXPECT_EQ(AESend(event.get(), reply.get(), kAEWaitReply, kAENormalPriority, kNoTimeOut, idle, nullptr),
              errAEWaitCanceled);
    EXPECT_EQ(gIdleCalls, 4);
    close(listener);
    unlink(path.c_str());
}

TEST_F(AEEventTransport, StalledPeersAreTimedOutAndConnectionsBeyondTheMostAreAnswered) {
    AEServerLimits limits;
    limits.connections = 3;
    // Long enough that none of the stalled peers times out and frees its place before the refused
    // connection below has been tried.
    limits.stalledFrameTimeout = std::chrono::seconds(60);
    StServerLimits scoped(limits);
    Desc event;
    ASSERT_EQ(MakeEventFor(fIdentifier, kEcho, event.get()), noErr);
    std::string flat = Flattened(event.d);
    std::string path = AEEventSocketPath(fIdentifier);
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < limits.connections; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(path));
        // The header gives the full length but half of the bytes follow, so the server has to wait
        // for the rest. Being in the middle of a frame is what keeps these peers from being closed
        // as idle ones would be.
        stalled.back()->write(FrameOf(flat.substr(0, flat.size() / 2), UInt32(flat.size())));
    }
    // They hold every place: one more is answered, not left in silence.
    RawConnection refused(path);
    ASSERT_TRUE(refused.connected());
    ExpectAnsweredAndClosed(refused, connectionInvalid, "a connection beyond the most");

    // Each sends one more byte and stops for longer than the server waits.
    limits.stalledFrameTimeout = std::chrono::milliseconds(200);
    // The shorter limit is set before the extra bytes go out, so they arrive when it is already in
    // force. `scoped` still restores the limits from before the test.
    AESetServerLimits(limits);
    for (auto& raw : stalled)
        raw->write({UInt8(flat[flat.size() / 2])});
    for (auto& raw : stalled)
        ExpectAnsweredAndClosed(*raw, errAETimeout, "a stalled peer");
    // The unfinished frames were given up together with their connections, so they no longer count
    // against the server's room.
    EXPECT_EQ(AEServerBufferedBytes(), 0u);

    // The places are free again.
    ExpectServed(fIdentifier);
}

// Peers that connect and never send hold no place a new peer needs: when
// every place is taken, the one idle the longest is answered and closed.
TEST_F(AEEventTransport, IdlePeersMakeRoomForANewOneWhenEveryPlaceIsTaken) {
    // Read from a default-made object, so the test follows the default if it changes.
    const int most = AEServerLimits().connections;
    const std::string path = AEEventSocketPath(fIdentifier);
    std::vector<std::unique_ptr<RawConnection>> idle;
    // Six more than there are places, so six must give way. If the most were 10, 16 would connect
    // and the first six, numbers 0 to 5, would be closed.
    for (int i = 0; i < most + 6; ++i) {
        idle.push_back(std::make_unique<RawConnection>(path));
        ASSERT_TRUE(idle.back()->connected());
        testsupport::RunMainLoopFor(std::chrono::milliseconds(2));  // accepted one after another
    }
    // A busy peer, in the middle of a frame, keeps its place.
    Desc event;
    ASSERT_EQ(MakeEventFor(fIdentifier, kEcho, event.get()), noErr);
    const std::string flat = Flattened(event.d);
    RawConnection busy(path);
    busy.write(FrameOf(flat.substr(0, flat.size() / 2), UInt32(flat.size())));
    // With every place taken, these two new peers need room as well. They must get it from idle
    // peers and not from the busy one.
    ExpectServed(fIdentifier);
    ExpectServed(fIdentifier);
    // Just the first six are checked: they had to go for the other idle peers. The busy and the
    // served peers may have pushed out further ones.
    for (int i = 0; i < 6; ++i)
        ExpectAnsweredAndClosed(*idle[size_t(i)], connectionInvalid, "the longest idle peer");
    // Plain bytes without a header, because the header sent with the first half already gave the
    // length of the whole.
    busy.write(std::vector<UInt8>(flat.begin() + std::ptrdiff_t(flat.size() / 2), flat.end()));
    StHandler echo(kTestClass, kEcho, Echo);
    Desc reply;
    ASSERT_EQ(busy.read(reply.get()), RawConnection::Result::Frame);
    EXPECT_EQ(TextParam(reply.get(), keyDirectObject), "hi there");
}

TEST_F(AEEventTransport, AFloodingPeerIsHeldToItsRoomWhileAHandlerRunsTheMainLoop) {
    AEServerLimits limits;
    limits.bufferedBytesPerPeer = 64 * 1024;
    StServerLimits scoped(limits);
    RawConnection flooder(AEEventSocketPath(fIdentifier));
    Desc event;
    // The event asks for no reply, so answers do not pile up on a connection whose other end does
    // not read them.
    MakeEcho(fIdentifier, 4000, false, event.get());
    std::vector<UInt8> frame;
    ASSERT_EQ(ae::transport::EncodeFrame(event.d, kAEMaximumFrameSize, &frame), noErr);
    // Each frame holds more than 4,000 bytes, so the stream is above 2,000,000 against a room of
    // 65,536.
    constexpr int kFrames = 500;  // far more than the room and the socket's buffers
    std::vector<UInt8> stream;
    for (int i = 0; i < kFrames; ++i)
        stream.insert(stream.end(), frame.begin(), frame.end());

    int calls = 0;
    size_t written = 0, most = 0;
    // The first call does the flooding, and later ones just count. Without that split, each event
    // handled would start a flood of its own.
    StHandler echo(kTestClass, kEcho, [&](const AppleEvent*, AppleEvent*) {
        if (++calls > 1)
            return OSErr(noErr);
        // The first event's handler runs the main loop while its peer floods:
        // write until the server has taken nothing for 30 turns.
        for (int idleTurns = 0; idleTurns < 30 && written < stream.size();) {
            ssize_t sent = send(flooder.socket(), stream.data() + written, stream.size() - written, MSG_NOSIGNAL);
            if (sent > 0) {
                written += size_t(sent);
                idleTurns = 0;
            } else {
                ++idleTurns;
            }
            // One turn of the main loop inside the handler lets the server read on while its first
            // event is still being handled. The buffered amount is sampled after each turn to find
            // its peak.
            StPlatformRuntime::runOnce(10);
            most = std::max(most, AEServerBufferedBytes());
        }
        // Both returns are cast to OSErr because a lambda without a stated return type must return
        // the same type everywhere.
        return OSErr(noErr);
    });
    flooder.write(frame);
    ASSERT_TRUE(RunMainLoopUntil([&] { return calls > 0; }));
    ASSERT_TRUE(RunMainLoopUntil([&] { return calls > 1 || written > 0; }));
    // Both bounds matter: the buffer kept within the peer's room, and the flooder was really held
    // up instead of having run out of data to send.
    EXPECT_LE(most, limits.bufferedBytesPerPeer);
    EXPECT_LT(written, stream.size()) << "the server stopped reading while its frames waited";

    // Once the handler returned, every frame is taken.
    flooder.write(std::vector<UInt8>(stream.begin() + std::ptrdiff_t(written), stream.end()));
    // The rest was sent from the exact byte where the handler stopped, even within a frame, so the
    // stream stays in step. The total is 501: the first frame and the 500 of the stream.
    EXPECT_TRUE(RunMainLoopUntil([&] { return calls == 1 + kFrames; }));
    EXPECT_EQ(calls, 1 + kFrames);
    EXPECT_TRUE(RunMainLoopUntil([&] { return AEServerBufferedBytes() == 0; }));
}

// While a menu is tracked, a peer's event is read and waits; it is handled
// at a turn after the hold goes, and answered.
TEST_F(AEEventTransport, APeersEventWaitsWhileIncomingEventsAreHeld) {
    int calls = 0;
    StHandler echo(kTestClass, kEcho, [&](const AppleEvent*, AppleEvent*) {
        ++calls;
        return OSErr(noErr);
    });
    RawConnection raw(AEEventSocketPath(fIdentifier));
    Desc event;
    // A reply is asked for although the handler puts nothing into it, so that the answer below
    // marks the event as handled.
    MakeEcho(fIdentifier, 100, true, event.get());
    // Held through a pointer so that the hold can be ended in the middle of the test, before the
    // scope does it.
    auto held = std::make_unique<StAEIncomingEventsHeld>();
    raw.writeEvent(event.d);
    // Read and waiting: an event handled at once would never be seen buffered.
    ASSERT_TRUE(RunMainLoopUntil([] { return AEServerBufferedBytes() > 0; }));
    EXPECT_EQ(calls, 0);
    held.reset();
    EXPECT_EQ(calls, 0) << "handled while the code that held it still ran";
    Desc reply;
    ASSERT_EQ(raw.read(reply.get()), RawConnection::Result::Frame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(AEServerBufferedBytes(), 0u);
}

TEST_F(AEEventTransport, PeersTogetherAreHeldToTheServersRoom) {
    // One peer may buffer 65,536 bytes and the server 98,304, so two peers can exceed the total
    // while each keeps within its own room.
    AEServerLimits limits;
    limits.bufferedBytesPerPeer = 64 * 1024;
    limits.bufferedBytesTotal = 96 * 1024;
    StServerLimits scoped(limits);
    std::string path = AEEventSocketPath(fIdentifier);

    // A frame that could never fit its peer's room is refused at its header.
    RawConnection large(path);
    // The announced payload alone fills the room, and with the four header bytes the frame would
    // need 65,540. Four payload bytes are sent, so the server cannot be waiting for the rest when
    // it refuses.
    large.write(FrameOf("AEFL", UInt32(limits.bufferedBytesPerPeer)));
    ExpectAnsweredAndClosed(large, errAECorruptData, "a frame larger than a peer's room");

    // The first peer is half-way through a large event.
    StHandler echo(kTestClass, kEcho, Echo);
    Desc event;
    MakeEcho(fIdentifier, 60 * 1024, true, event.get());
    std::vector<UInt8> frame;
    ASSERT_EQ(ae::transport::EncodeFrame(event.d, kAEMaximumFrameSize, &frame), noErr);
    // 51,200 bytes fit one peer's room, but twice that is 102,400 and beyond the server's 98,304.
    size_t half = 50 * 1024;
    RawConnection first(path);
    first.write(std::vector<UInt8>(frame.begin(), frame.begin() + std::ptrdiff_t(half)));
    // The first half must be in the server's buffer before the second peer starts. Otherwise the
    // second might get the room and the first be refused.
    ASSERT_TRUE(RunMainLoopUntil([&] { return AEServerBufferedBytes() >= half; }));

    // A second peer would take the server beyond its room.
    RawConnection second(path);
    second.write(std::vector<UInt8>(frame.begin(), frame.begin() + std::ptrdiff_t(half)));
    ExpectAnsweredAndClosed(second, memFullErr, "a peer beyond the server's room");

    // The first one finishes and is answered.
    first.write(std::vector<UInt8>(frame.begin() + std::ptrdiff_t(half), frame.end()));
    Desc reply;
    ASSERT_EQ(first.read(reply.get()), RawConnection::Result::Frame);
    EXPECT_EQ(TextParam(reply.get(), keyDirectObject).size(), 60u * 1024);
}

TEST(AETransportLog, EachKindIsHeldToItsLinesAMinuteAndTellsWhatItHeldBack) {
    using ae::transport::LogAllowance;
    // Times are passed in, so the test steps through ten minutes without waiting for them.
    auto start = ae::transport::Clock::now();
    // Three lines a minute means that one line comes back every 20 seconds.
    LogAllowance allowance(3);
    int suppressed = -1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(allowance.admit(start, &suppressed));
        EXPECT_EQ(suppressed, 0);
    }
    EXPECT_FALSE(allowance.admit(start, &suppressed));
    // Just half of those 20 seconds have passed, so this is refused too and becomes the second
    // line held back.
    EXPECT_FALSE(allowance.admit(start + std::chrono::seconds(10), &suppressed));
    // A third of a minute gives back one line, which tells of the two held back.
    EXPECT_TRUE(allowance.admit(start + std::chrono::seconds(20), &suppressed));
    EXPECT_EQ(suppressed, 2);
    // One second after the regained line was used there is nothing to spend. This refusal is told
    // with the first line admitted in the loop below.
    EXPECT_FALSE(allowance.admit(start + std::chrono::seconds(21), &suppressed));
    // A long quiet time gives back at most a minute's worth.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(allowance.admit(start + std::chrono::minutes(10), &suppressed));
    // Holds the value from the third admission: the first of the loop told of the line held back
    // before, and telling it sets the count back to 0.
    EXPECT_EQ(suppressed, 0);
    EXPECT_FALSE(allowance.admit(start + std::chrono::minutes(10), &suppressed));
}

TEST_F(AEEventTransport, RefusedConnectionsAreAnsweredAndLoggedWithinTheAllowance) {
    AESetPeerPredicate([](uid_t, pid_t) { return false; });
    std::string path = AEEventSocketPath(fIdentifier);
    // More than twice the allowance, so a log without a limit would clearly exceed the bound
    // checked below.
    const int connections = 2 * ae::transport::kTransportLogLinesPerMinute + 5;
    // Lines logged by earlier tests would have used up part of the allowance and made the lower
    // bound fail.
    ae::transport::ResetLogAllowances();
    testing::internal::CaptureStderr();
    for (int i = 0; i < connections; ++i) {
        RawConnection raw(path);
        ExpectAnsweredAndClosed(raw, connectionInvalid, "a refused peer");
    }
    // Each refused peer was answered above, whether or not a log line was written for it.
    std::string log = testing::internal::GetCapturedStderr();
    int lines = 0;
    for (size_t at = log.find("Refused an Apple-event connection"); at != std::string::npos;
         at = log.find("Refused an Apple-event connection", at + 1))
        ++lines;
    // A minute's allowance (and what comes back while the test runs) at most.
    EXPECT_GE(lines, ae::transport::kTransportLogLinesPerMinute);
    // One line more is allowed for because the allowance refills while the connections are made.
    EXPECT_LE(lines, ae::transport::kTransportLogLinesPerMinute + 1);
    ae::transport::ResetLogAllowances();
}

TEST_F(AEEventTransport, ServersAreListedByTheirAnnouncementsAndStaleOnesSkipped) {
    PeerServer peer("Pee1");
    ASSERT_TRUE(peer.ready());

    // A server that died without cleaning up: its socket and announcement stay.
    std::string stale = UniqueIdentifier("stale");
    // A process that has ended supplies a pid that was real. The child leaves with _exit, so it
    // does not run the test program's exit handlers or flush its copied output buffers.
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    // Waiting also reaps the child. Until then its pid would still exist as a zombie and could
    // look like a running process.
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, AEEventSocketPath(stale).c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(socketFd);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before servers are listed.
    std::ofstream(AEEventAnnouncementPath(stale)) << "pid " << gone << "\nsignature 53746c65\n";
    // An announcement without its socket.
    std::string orphan = UniqueIdentifier("orphan");
    // The pid is that of this running process, so the missing socket is the reason left for not
    // listing this one.
    std::ofstream(AEEventAnnouncementPath(orphan)) << "pid " << getpid() << "\nsignature 4f727068\n";

    // Asks for a new list on each call, so the same lookup can show that the peer is there now and
    // gone later.
    auto find = [](const std::string& identifier) -> std::optional<AEEventServerInfo> {
        for (const AEEventServerInfo& server : AEListEventServers())
            if (server.bundleIdentifier == identifier)
                return server;
        return std::nullopt;
    };
    auto own = find(fIdentifier);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pid, getpid());
    // The fixture starts its server without a signature, which is listed as 0.
    EXPECT_EQ(own->signature, 0u);
    auto other = find(peer.identifier());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->pid, peer.child().pid());
    EXPECT_EQ(other->signature, FourCharCodeFromText("Pee1"));
    EXPECT_FALSE(find(stale));
    EXPECT_FALSE(find(orphan));

    // A server that stops takes its announcement with it.
    Desc quit;
    ASSERT_EQ(MakeEventFor(peer.identifier(), FourCharCodeFromText("quit"), quit.get()), noErr);
    ASSERT_EQ(AESend(quit.get(), nullptr, kAENoReply, kAENormalPriority, 600, nullptr, nullptr), noErr);
    // The peer removes its announcement while it shuts down, so the checks below have to wait
    // until it has ended.
    EXPECT_EQ(peer.child().waitForExit(), 0);
    EXPECT_FALSE(find(peer.identifier()));
    EXPECT_NE(access(AEEventAnnouncementPath(peer.identifier()).c_str(), F_OK), 0);
    AEStopEventServer();
    EXPECT_NE(access(AEEventAnnouncementPath(fIdentifier).c_str(), F_OK), 0);
    // These entries were made by hand and belong to no running server, so the test removes them
    // itself.
    unlink(AEEventSocketPath(stale).c_str());
    unlink(AEEventAnnouncementPath(stale).c_str());
    unlink(AEEventAnnouncementPath(orphan).c_str());
}

namespace {

// Sets an environment variable (or unsets it for null) for the scope.
class StEnvironment {
public:
    StEnvironment(const char* name, const char* value) : fName(name) {
        // The value is copied because the pointer from getenv may become invalid once the variable
        // is changed below.
        if (const char* old = std::getenv(name))
            fOld = old;
        // Kept apart from the value so that a variable that was set but empty is restored as empty
        // and not unset.
        fHadOld = std::getenv(name) != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~StEnvironment() {
        if (fHadOld)
            setenv(fName.c_str(), fOld.c_str(), 1);
        else
            unsetenv(fName.c_str());
    }

private:
    std::string fName;
    std::string fOld;
    bool fHadOld = false;
};

}  // namespace

// Without a runtime folder, a usual folder another user made first (or one
// left open) must not split the instances: each picks the same private folder,
// and a second server still finds the first one's socket.
TEST(AEEventSocketFolderChoice, WithoutARuntimeFolderEveryProcessPicksTheSamePrivateFolder) {
    const std::filesystem::path temporary = testsupport::MakeTemporaryFolder("sockets");
    // With neither this nor QUILLET_TEMP_DIR set, the choice falls to the temporary folder, which
    // TMPDIR points at an empty one of the test's own. Child processes inherit the same settings.
    StEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
    StEnvironment tmpdir("TMPDIR", temporary.c_str());
    StEnvironment chosen("QUILLET_TEMP_DIR", nullptr);
    // For user 1000 this is the folder "quillet-1000" within the test's temporary folder.
    const std::string usual = temporary.string() + "/quillet-" + std::to_string(getuid());
    const char* caches = std::getenv("XDG_CACHE_HOME");
    ASSERT_NE(caches, nullptr);
    const std::string inCache = std::string(caches) + "/quillet/runtime";
    struct Case {
        const char* name;
        mode_t mode;
        bool foreign;  // owned by another user (made so with chown when root)
        std::string expected;
    };
    // Mode 0 means that the folder is not made beforehand. A folder of our own that is open to
    // everyone is still chosen but must end up private; one of another user is passed over for the
    // cache folder.
    const Case cases[] = {
        {"missing", 0, false, usual},
        {"open to everyone", 0777, false, usual},
        {"another user's", 0777, true, inCache},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.foreign && geteuid() != 0) {
            std::printf("skipped: only root can give the folder to another user\n");
            continue;
        }
        // Clears what the case before left, since its folder would otherwise stand in for the
        // state this one sets up.
        std::filesystem::remove_all(usual);
        if (c.mode) {
            ASSERT_EQ(mkdir(usual.c_str(), 0700), 0);
            // The mode is set separately because mkdir's own mode is reduced by the umask, which
            // would usually strip write access for others.
            ASSERT_EQ(chmod(usual.c_str(), c.mode), 0);
            if (c.foreign) {
                ASSERT_EQ(chown(usual.c_str(), 65534, 65534), 0);
            }
        }
        // Asking for the folder also makes it or puts its mode right: in the missing case nothing
        // else has created what stat finds below.
        EXPECT_EQ(AEEventSocketFolder(), c.expected);
        struct stat info;
        ASSERT_EQ(stat(c.expected.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // Another process finds the socket: it may not serve the same name, and it can send to us.
        const std::string identifier = UniqueIdentifier("shared");
        ASSERT_EQ(StartServer(identifier), noErr);
        EXPECT_EQ(AEEventSocketPath(identifier), c.expected + "/" + identifier + ".aesocket");
        // The child chooses the folder by itself from the inherited environment. It can report the
        // name as in use just when it chose the same folder and found the socket there.
        ChildProcess second({TestPeerPath(), "serve", identifier});
        EXPECT_EQ(second.waitForLine(), "error " + std::to_string(fBsyErr));
        // Stopped before the next case deletes the folder that holds the socket.
        AEStopEventServer();
    }
    std::filesystem::remove_all(temporary);
}
