// privd served on a temporary socket by this (unprivileged) process with an
// authoriser of the test's own: the request table, then the hostile cases.

#include "PrivilegedDaemon.h"
#include "TestSupport.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "Posix/StFileDescriptor.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Grants what the test lists: commands for this user, optionally only on given paths.
class TestAuthoriser : public MPrivdAuthoriser {
public:
    // Refuses unless the peer's uid matches and the command is listed. When allowedPaths is not
    // empty, each path must be in it too, so a single unlisted path refuses the whole request.
    bool IsAuthorized(const PrivdPeer& peer, const std::string& command, const std::vector<std::string>& paths) override {
        std::lock_guard<std::mutex> lock(fMutex);
        if (peer.uid != allowedUID || !commands.count(command))
            return false;
        for (const std::string& path : paths)
            if (!allowedPaths.empty() && !allowedPaths.count(path))
                return false;
        return true;
    }
    uid_t allowedUID = ::getuid();
    // "Abort" is left out, which is why the request table expects "Unauthorized" for it, while the
    // unlisted "ping" in lower case is answered "UnknownCommand".
    std::set<std::string> commands{"Ping", "DoCopyFile", "DoSwapFile", "DoSymlinkFile"};
    // Empty means that paths are not restricted, not that none is allowed.
    std::set<std::string> allowedPaths;

private:
    std::mutex fMutex;
};

// A file that cannot be opened reads as an empty string, so a test that must tell the two apart
// also checks that the file exists.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Request = std::vector<std::pair<std::string, std::string>>;  // string values; "euid" as a number

// Puts a four-byte length in the machine's byte order before the body. The length leaves itself
// out: a body of 16 bytes makes a frame of 20.
std::string Frame(const std::string& body) {
    const uint32_t length = uint32_t(body.size());
    return std::string(reinterpret_cast<const char*>(&length), 4) + body;
}

// Turns the pairs into a binary property list. The key decides the type of the value: "euid"
// becomes a number, the token becomes data, and the rest become strings.
std::string Encode(const Request& request) {
    CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // Releases the dictionary on return; the plain pointer is used only while this holds it.
    ObjectRef<CFMutableDictionaryRef> held = Adopt(dictionary);
    for (const auto& [key, value] : request) {
        ObjectRef<CFStringRef> name = Adopt(CFStringCreateWithUTF8(key));
        if (key == "euid") {
            // stol throws on text that is not a number, so a case must give "euid" in digits.
            const SInt32 number = SInt32(std::stol(value));
            ObjectRef<CFNumberRef> n = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &number));
            CFDictionarySetValue(dictionary, name.Get(), n.Get());
        } else if (key == "ClientAuthorizationData") {
            ObjectRef<CFDataRef> data =
                Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(value.data()), CFIndex(value.size())));
            CFDictionarySetValue(dictionary, name.Get(), data.Get());
        } else {
            ObjectRef<CFStringRef> s = Adopt(CFStringCreateWithUTF8(value));
            CFDictionarySetValue(dictionary, name.Get(), s.Get());
        }
    }
    ObjectRef<CFDataRef> bytes =
        Adopt(CFPropertyListCreateData(nullptr, dictionary, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    // The bytes are copied into the string before the data object is released.
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes.Get())), size_t(CFDataGetLength(bytes.Get())));
}

// Serves the daemon on a thread of the test process, with a new folder, socket and authoriser for
// each test.
class PrivdTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The daemon refuses a destination reached through a linked folder, so links in the
        // temporary path itself are resolved first.
        folder = fs::canonical(testsupport::MakeTemporaryFolder("privd"));
        socketPath = folder / "privd.sock";
        listening = StFileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds; the zeroed structure supplies the
        // terminator.
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listening.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Listening before the thread starts means a client can connect at once and wait in the
        // queue, even if the loop has not yet begun to accept.
        ASSERT_EQ(::listen(listening.Get(), 8), 0);
        // The thread uses the fixture's descriptor and authoriser, so it has to be joined before
        // they are destroyed.
        server = std::thread([this] { RunPrivd(listening.Get(), authoriser, 0); });
    }
    void TearDown() override {
        ::shutdown(listening.Get(), SHUT_RDWR);  // ends the accepting loop
        // Must follow the shutdown, which is what lets the loop end. Destroying a thread that was
        // never joined would terminate the process.
        server.join();
    }

    StFileDescriptor Connect() {
        StFileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can be used only in functions
        // that return void.
        EXPECT_EQ(::connect(client.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return client;
    }
    // What comes back for the bytes: the reply's "result" (and code), or "" when the connection closes without one.
    std::string Exchange(const std::string& bytes, int* code = nullptr) {
        StFileDescriptor client = Connect();
        // The daemon may close before it has read everything; MSG_NOSIGNAL turns that into an
        // error return instead of a SIGPIPE that ends the test process.
        EXPECT_EQ(::send(client.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        ::shutdown(client.Get(), SHUT_WR);
        std::string received;
        char buffer[4096];
        ssize_t count;
        // Reads until the daemon closes the connection, so a reply that arrives in pieces is still
        // gathered whole.
        while ((count = ::recv(client.Get(), buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, size_t(count));
        // Fewer than four bytes cannot even hold the length prefix, so this counts as no reply.
        if (received.size() < 4)
            return "";
        // Skips the length prefix and parses the rest as a single property list.
        ObjectRef<CFDataRef> data =
            Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(received.data() + 4), CFIndex(received.size() - 4)));
        ObjectRef<CFPropertyListRef> reply =
            Adopt(CFPropertyListCreateWithData(nullptr, data.Get(), kCFPropertyListImmutable, nullptr, nullptr));
        auto dictionary = static_cast<CFDictionaryRef>(reply.Get());
        CFTypeRef statusCode = CFDictionaryGetValue(dictionary, CFSTR("OSStatusCode"));
        // The caller's variable is left alone when the reply carries no status code, so callers
        // set it beforehand.
        if (code && statusCode)
            CFNumberGetValue(static_cast<CFNumberRef>(statusCode), kCFNumberSInt32Type, code);
        return CFStringGetUTF8(static_cast<CFStringRef>(CFDictionaryGetValue(dictionary, CFSTR("result"))));
    }
    std::string Send(const Request& request, int* code = nullptr) { return Exchange(Frame(Encode(request)), code); }
    // Sets the mode explicitly after writing, so the result does not vary with the umask.
    fs::path Make(const std::string& name, const std::string& text, fs::perms mode = fs::perms(0644)) {
        std::ofstream(folder / name) << text;
        fs::permissions(folder / name, mode);
        return folder / name;
    }

    fs::path folder, socketPath;
    StFileDescriptor listening{-1};
    TestAuthoriser authoriser;
    std::thread server;
};

// One row of the request table: a label for failure messages, the request, and the "result"
// expected in the reply.
struct RequestCase {
    const char* what;
    Request request;
    const char* result;
};

// Gives each row its own run of the fixture, so no row sees a daemon that an earlier one has used.
class PrivdRequestTest : public PrivdTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(PrivdRequestTest, AnswersAsTheTableSays) {
    EXPECT_EQ(Send(GetParam().request), GetParam().result) << GetParam().what;
}

// 32 bytes is the length accepted in the table; the row with 31 of the same character is refused.
const std::string kToken(32, 'x');

// A malformed path is a parameter error even though its command is granted. The copy row asks for
// a uid one above the peer's own and is refused as unauthorised, although the test's authoriser
// grants the command and its destination folder does not exist either.
INSTANTIATE_TEST_SUITE_P(
    Table, PrivdRequestTest,
    ::testing::Values(RequestCase{"ping", {{"Command", "Ping"}}, "OK"},
                      RequestCase{"ping with a token", {{"Command", "Ping"}, {"ClientAuthorizationData", kToken}}, "OK"},
                      RequestCase{"a token of 31 bytes", {{"Command", "Ping"}, {"ClientAuthorizationData", std::string(31, 'x')}}, "Unauthorized"},
                      RequestCase{"abort", {{"Command", "Abort"}}, "Unauthorized"},
                      RequestCase{"lower case", {{"Command", "ping"}}, "UnknownCommand"},
                      RequestCase{"no command", {{"SourcePath", "/etc/passwd"}}, "UnknownCommand"},
                      RequestCase{"a path with ..", {{"Command", "DoSymlinkFile"}, {"SourcePath", "/bin/true"}, {"DestPath", "/tmp/../etc/x"}}, "ParamError"},
                      RequestCase{"a relative path", {{"Command", "DoSymlinkFile"}, {"SourcePath", "/bin/true"}, {"DestPath", "etc/x"}}, "ParamError"},
                      RequestCase{"another user's copy", {{"Command", "DoCopyFile"}, {"SourcePath", "/etc/hostname"}, {"DestDirPath", "/nonexistent"}, {"euid", std::to_string(::getuid() + 1)}}, "Unauthorized"}));

TEST_F(PrivdTest, NoPropertyListGetsTheParsersError) {
    // The frame's length is right and only its body is unreadable, so the daemon still answers,
    // unlike with an oversize frame.
    EXPECT_EQ(Exchange(Frame("not a property list")), "NSError");
}

TEST_F(PrivdTest, AnUnauthorisedPeerIsRefusedEvenWithAnEarlierFrameReplayed) {
    const fs::path source = Make("new.txt", "new");
    const fs::path target = Make("target.txt", "old");
    // The request is well formed, its files exist and its token has an accepted length, which
    // leaves the peer's uid as the only ground for refusal.
    const std::string frame = Frame(Encode({{"Command", "DoSwapFile"}, {"SourcePath", source}, {"DestPath", target},
                                            {"ClientAuthorizationData", kToken}}));
    authoriser.allowedUID = ::getuid() + 1;  // the same bytes from a peer the authoriser does not grant
    EXPECT_EQ(Exchange(frame), "Unauthorized");
    // The refusal must come before any work: the target keeps its text and the source is still
    // there.
    EXPECT_EQ(ReadWhole(target), "old");
    EXPECT_TRUE(fs::exists(source));
}

TEST_F(PrivdTest, ActsOnlyOnThePathsAuthorised) {
    const fs::path source = Make("new.txt", "new");
    const fs::path target = Make("target.txt", "old");
    // The source is allowed but the target is not, so authorisation for one of the two paths must
    // not be enough.
    authoriser.allowedPaths = {source.string(), (folder / "other.txt").string()};
    EXPECT_EQ(Send({{"Command", "DoSwapFile"}, {"SourcePath", source}, {"DestPath", target}}), "Unauthorized");
    EXPECT_EQ(ReadWhole(target), "old");
}

TEST_F(PrivdTest, AnOversizeFrameAndASecondFrameGetNoReply) {
    // Begins as a valid frame of 16 bytes; the prefix is then overwritten to claim one byte more
    // than the maximum, though no more data follows.
    std::string oversize = Frame(std::string(16, 'x'));
    const uint32_t huge = uint32_t(kPrivdMaximumFrame + 1);
    std::memcpy(oversize.data(), &huge, 4);
    EXPECT_EQ(Exchange(oversize), "");
    const std::string ping = Frame(Encode({{"Command", "Ping"}}));
    StFileDescriptor client = Connect();
    // Both frames go out in one send, so the second may already be waiting when the daemon answers
    // the first.
    const std::string twice = ping + ping;
    ASSERT_EQ(::send(client.Get(), twice.data(), twice.size(), MSG_NOSIGNAL), ssize_t(twice.size()));
    ::shutdown(client.Get(), SHUT_WR);
    std::string received;
    char buffer[4096];
    for (ssize_t count; (count = ::recv(client.Get(), buffer, sizeof buffer, 0)) > 0;)
        received.append(buffer, size_t(count));
    uint32_t first = 0;
    ASSERT_GE(received.size(), 4u);
    std::memcpy(&first, received.data(), 4);
    // The total has to be the prefix plus one body: if the first length said 60, exactly 64 bytes
    // must have come back.
    EXPECT_EQ(received.size(), 4 + first);  // one reply only
}

TEST_F(PrivdTest, SwapReplacesTheFileKeepingItsModeAndRemovesTheSource) {
    const fs::path source = Make("new.txt", "new contents");
    // Source and target have different modes, so 0640 afterwards can only be the target's own.
    const fs::path target = Make("target.txt", "old", fs::perms(0640));
    EXPECT_EQ(Send({{"Command", "DoSwapFile"}, {"SourcePath", source}, {"DestPath", target}}), "OK");
    EXPECT_EQ(ReadWhole(target), "new contents");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_FALSE(fs::exists(source));
}

TEST_F(PrivdTest, SwapIntoAMissingFolderIsAParamErrorAndKeepsTheSource) {
    const fs::path source = Make("new.txt", "new");
    // A missing parent folder is reported as a bad parameter, and the source must not have been
    // used up by then.
    EXPECT_EQ(Send({{"Command", "DoSwapFile"}, {"SourcePath", source}, {"DestPath", folder / "missing/target.txt"}}),
              "ParamError");
    EXPECT_TRUE(fs::exists(source));
}

TEST_F(PrivdTest, NeverFollowsALinkItDidNotMake) {
    const fs::path source = Make("new.txt", "new");
    const fs::path victim = Make("victim.txt", "victim");
    fs::create_symlink(victim, folder / "link.txt");
    // Set to 0 because Exchange writes it only when the reply carries a code.
    int code = 0;
    EXPECT_EQ(Send({{"Command", "DoSwapFile"}, {"SourcePath", source}, {"DestPath", folder / "link.txt"}}, &code),
              "OSStatus");
    // ELOOP is 40 on Linux, so the code expected here is 100040.
    EXPECT_EQ(code, 100000 + ELOOP);
    EXPECT_EQ(ReadWhole(victim), "victim");
    // A link as the source, or on the way to the destination, is not followed either.
    fs::create_symlink(victim, folder / "source-link.txt");
    // Here the link is the source and the destination is an ordinary new name, so the refusal
    // comes from reading and not from writing.
    EXPECT_EQ(Send({{"Command", "DoSwapFile"}, {"SourcePath", folder / "source-link.txt"}, {"DestPath", folder / "t.txt"}}),
              "OSStatus");
    fs::create_directory(folder / "real");
    fs::create_directory_symlink(folder / "real", folder / "way");
    // A link among the folders gives "ParamError", while a link as the final name gives
    // "OSStatus".
    EXPECT_EQ(Send({{"Command", "DoSwapFile"}, {"SourcePath", source}, {"DestPath", folder / "way/t.txt"}}), "ParamError");
    // Looks in the real folder, where the file would have appeared if the link had been followed.
    EXPECT_FALSE(fs::exists(folder / "real/t.txt"));
}

TEST_F(PrivdTest, ASourceOfAnotherUserIsNeverRead) {
    // Changing a file's owner needs root, so other users skip the test.
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const fs::path source = Make("theirs.txt", "secret", fs::perms(0600));
    // Root could read this file whatever its mode, so the refusal has to rest on who owns it and
    // not on permission bits.
    ASSERT_EQ(::chown(source.c_str(), 12345, 12345), 0);
    EXPECT_EQ(Send({{"Command", "DoCopyFile"}, {"SourcePath", source}, {"DestDirPath", folder}, {"Name", "mine.txt"}}),
              "OSStatus");
    // No copy may be left behind either, not even an empty one.
    EXPECT_FALSE(fs::exists(folder / "mine.txt"));
}

TEST_F(PrivdTest, CopyGivesTheCopyToThePeer) {
    const fs::path source = Make("tool", "#!/bin/sh\n", fs::perms(0755));
    fs::create_directory(folder / "bin");
    // The "euid" is the peer's own; the request table covers a different one.
    EXPECT_EQ(Send({{"Command", "DoCopyFile"}, {"SourcePath", source}, {"DestDirPath", folder / "bin"}, {"Name", "qltool"},
                    {"euid", std::to_string(::getuid())}}),
              "OK");
    struct stat info;
    ASSERT_EQ(::stat((folder / "bin/qltool").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::getuid());
    // The mask drops the file type bits that st_mode also holds and leaves the permissions, which
    // must match the source's 0755.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_EQ(ReadWhole(folder / "bin/qltool"), "#!/bin/sh\n");
}

TEST_F(PrivdTest, SymlinkReplacesAFileButNeverAFolder) {
    Make("existing", "file");
    EXPECT_EQ(Send({{"Command", "DoSymlinkFile"}, {"SourcePath", "/usr/bin/env"}, {"DestPath", folder / "existing"}}), "OK");
    // Reads the text of the link, so the check does not depend on the target being present.
    EXPECT_EQ(fs::read_symlink(folder / "existing"), "/usr/bin/env");
    fs::create_directory(folder / "dir");
    // The same request that replaced a file must fail on a folder, even an empty one.
    EXPECT_EQ(Send({{"Command", "DoSymlinkFile"}, {"SourcePath", "/usr/bin/env"}, {"DestPath", folder / "dir"}}), "OSStatus");
    EXPECT_TRUE(fs::is_directory(folder / "dir"));
    // A missing parent is a parameter error here as well, as it is for a swap.
    EXPECT_EQ(Send({{"Command", "DoSymlinkFile"}, {"SourcePath", "/usr/bin/env"}, {"DestPath", folder / "no/such/link"}}),
              "ParamError");
}

TEST(PrivdAsRoot, TheInstalledDaemonServesThroughSystemd) {
    // Needs root, a running systemd and the system bus. If one of them is lacking the test is
    // skipped, so an ordinary build machine does not report a failure.
    if (::getuid() != 0 || !fs::exists("/run/systemd/system") || !fs::exists("/run/dbus/system_bus_socket"))
        GTEST_SKIP() << "systemd and polkit do not run here (no /run/systemd/system or system bus): the daemon "
                        "cannot be started through its socket unit";
    ASSERT_TRUE(fs::exists("/run/quillet-privd/privd.sock")) << "quillet-privd.socket is not installed and started";
}

}  // namespace
