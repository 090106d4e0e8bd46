// The program's privileged-helper client against privd served by this test
// process on a temporary socket with the test's authoriser: the operations,
// the daemon's refusals as statuses, no daemon, a daemon that never answers
// or answers too much, and the reply table.

#include "PrivdTestDaemon.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "files/XQAuthHelper.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Runs the helper client at three depths. The Auth functions are called against a daemon that the
// fixture starts, and both the returned status and the files on disk are checked. The framed
// exchange is tried over a socket pair whose far end the test holds, so silence and false lengths
// can be produced at will. Reply dictionaries are handed straight to the function that turns them
// into a status. The last error outlives a call, and the reply table depends on that.
ObjectRef<CFStringRef> Text(const std::string& utf8) { return Adopt(CFStringCreateWithUTF8(utf8)); }

class AuthHelperClientTest : public ::testing::Test {
protected:
    void SetUp() override { daemon.Start(); }
    // Runs before the daemon member is destroyed, so the client is finished with while its daemon
    // still exists.
    void TearDown() override { FinalizeAuthHelper(); }

    // The mode is set after writing, so the umask has no say in it.
    fs::path Make(const std::string& name, const std::string& text, fs::perms mode = fs::perms(0644)) {
        testsupport::WriteFile(daemon.folder / name, text);
        fs::permissions(daemon.folder / name, mode);
        return daemon.folder / name;
    }

    privdtest::TestDaemon daemon;
};

TEST_F(AuthHelperClientTest, SwapCopyAndLinkAreDoneByTheDaemon) {
    const fs::path source = Make("new.txt", "new contents");
    // The target's mode differs from the source's 0644, so finding 0640 after the swap shows that
    // the target's mode was kept.
    const fs::path target = Make("target.txt", "old", fs::perms(0640));
    EXPECT_EQ(AuthSwapFile(Text(source), Text(target)), 0);
    EXPECT_EQ(testsupport::ReadFile(target), "new contents");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    // A swap uses up the source: its contents move to the target and the file itself is gone.
    EXPECT_FALSE(fs::exists(source));

    const fs::path tool = Make("tool", "#!/bin/sh\n", fs::perms(0755));
    fs::create_directory(daemon.folder / "bin");
    // The copy is requested for the user running the test, who is also the peer that the daemon
    // sees.
    const SInt32 user = SInt32(::getuid());
    ObjectRef<CFNumberRef> euid = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &user));
    EXPECT_EQ(AuthCopyFile(Text(tool), Text(daemon.folder / "bin"), Text("qltool"), euid), 0);
    EXPECT_EQ(testsupport::ReadFile(daemon.folder / "bin/qltool"), "#!/bin/sh\n");

    // The first path is what the link will point to, the second is where the link is made.
    EXPECT_EQ(AuthSymlinkFile(Text(tool), Text(daemon.folder / "bin/qlfind")), 0);
    EXPECT_EQ(fs::read_symlink(daemon.folder / "bin/qlfind"), tool);
}

// Each refusal of the daemon comes back as the status the caller shows.
TEST_F(AuthHelperClientTest, TheDaemonsRefusalsBecomeStatuses) {
    const fs::path source = Make("new.txt", "new");
    const fs::path target = Make("target.txt", "old");
    fs::create_symlink(target, daemon.folder / "link.txt");
    // A POSIX error comes back as 100000 plus errno. On Linux ELOOP is 40 and ENOENT is 2, so the
    // last two rows expect 100040 and 100002. A malformed path gives -50 instead.
    struct Case {
        const char* what;
        std::string source, destination;
        OSStatus status;
    } cases[] = {
        {"a path with ..", source, (daemon.folder / "../x/target.txt").string(), -50},
        {"a link at the destination", source, (daemon.folder / "link.txt").string(), 100000 + ELOOP},
        {"a missing source", (daemon.folder / "missing.txt").string(), target.string(), 100000 + ENOENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AuthSwapFile(Text(c.source), Text(c.destination)), c.status) << c.what;
        // The returned status and the stored last error have to agree for each refusal.
        EXPECT_EQ(AuthHelperLastError(), c.status) << c.what;
    }
    // The link in the second case points at this file, so the check also shows that nothing was
    // written through the link.
    EXPECT_EQ(testsupport::ReadFile(target), "old");

    // The paths are the ordinary ones from here on, so authorisation is the only ground for
    // refusal.
    daemon.authoriser.Refuse("DoSwapFile");
    EXPECT_EQ(AuthSwapFile(Text(source), Text(target)), kAuthHelperUnauthorizedErr);
    EXPECT_EQ(testsupport::ReadFile(target), "old");
    EXPECT_TRUE(fs::exists(source));
    // The swap command is still refused, yet the answer is -50: a null path is reported as a bad
    // parameter, not as a lack of authorisation.
    EXPECT_EQ(AuthSwapFile(nullptr, Text(target)), -50);
}

TEST_F(AuthHelperClientTest, ADaemonThatRefusesPingGivesNoHelper) {
    // Only Ping is refused, not the link command, so the status below shows that the client
    // depends on a granted Ping before its real request.
    daemon.authoriser.Refuse("Ping");
    const fs::path source = Make("new.txt", "new");
    EXPECT_EQ(AuthSymlinkFile(Text(source), Text(daemon.folder / "l")), kAuthHelperUnauthorizedErr);
    // symlink_status looks at the link itself, so even a link pointing nowhere would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(daemon.folder / "l")));
}

TEST(AuthHelperClient, NoDaemonAtTheSocketIsAClearError) {
    // The folder is new and empty, so nothing exists at the socket path for the first call.
    const fs::path folder = testsupport::MakeTemporaryFolder("nodaemon");
    privdtest::SetHelperSocketSetting((folder / "privd.sock").string());
    EXPECT_EQ(AuthSwapFile(Text(folder / "a"), Text(folder / "b")), kAuthHelperNoReplyErr);
    // A plain file in the socket's place is no helper either.
    testsupport::WriteFile(folder / "privd.sock", "");
    EXPECT_EQ(AuthSwapFile(Text(folder / "a"), Text(folder / "b")), kAuthHelperNoReplyErr);
    // The setting outlasts this test, so it is reset and the client finalised before other tests
    // run.
    privdtest::SetHelperSocketSetting("");
    FinalizeAuthHelper();
}

// A socket pair stands for a daemon that reads the request and then does what the test says.
class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
    void TearDown() override {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    // Sends a small Ping from ends[0], the client's side. The tests play the daemon on ends[1].
    CFDictionaryRef Exchange(std::chrono::milliseconds limit, OSStatus* status) {
        ObjectRef<CFMutableDictionaryRef> request = Adopt(
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        CFDictionarySetValue(request.Get(), CFSTR("Command"), CFSTR("Ping"));
        return ExchangeAuthHelperFrame(ends[0], request.Get(), limit, status);
    }
    // Starts at -1, so if socketpair fails, TearDown's closes hit no real descriptor.
    int ends[2] = {-1, -1};
};

TEST_F(ExchangeTest, ADaemonThatNeverAnswersEndsAtTheTimeLimit) {
    OSStatus status = 0;
    // The far end stays open and silent, so no end of file can cut the wait short and only the
    // limit ends it.
    EXPECT_EQ(Exchange(std::chrono::milliseconds(50), &status), nullptr);
    EXPECT_EQ(status, kAuthHelperNoReplyErr);
}

TEST_F(ExchangeTest, AReplyLongerThanAFrameIsNotRead) {
    // A length equal to the limit must already be refused.
    const uint32_t tooLong = uint32_t(kAuthHelperFrameLimit);
    // Queued before the request goes out, and with no body after it, so the client has to decide
    // from these four bytes alone.
    ASSERT_EQ(::send(ends[1], &tooLong, sizeof tooLong, 0), ssize_t(sizeof tooLong));
    OSStatus status = 0;
    EXPECT_EQ(Exchange(std::chrono::seconds(30), &status), nullptr);
    EXPECT_EQ(status, kAuthHelperNoReplyErr);
}

TEST_F(ExchangeTest, ARequestLongerThanAFrameIsNotSent) {
    ObjectRef<CFMutableDictionaryRef> request = Adopt(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // The path alone is one character longer than the limit, so the encoded request cannot fit.
    ObjectRef<CFStringRef> path = Text("/" + std::string(kAuthHelperFrameLimit, 'x'));
    CFDictionarySetValue(request.Get(), CFSTR("SourcePath"), path.Get());
    OSStatus status = 0;
    EXPECT_EQ(ExchangeAuthHelperFrame(ends[0], request.Get(), std::chrono::seconds(30), &status), nullptr);
    // The fault lies in the request, so the status is -50 and not the no-reply error.
    EXPECT_EQ(status, -50);
    char byte;
    // With the other end still open, a non-blocking read gives -1 when nothing is waiting; 0 would
    // mean the end had been closed.
    EXPECT_EQ(::recv(ends[1], &byte, 1, MSG_DONTWAIT), -1);  // nothing went out
}

// The reply table, from the daemon's "result" to the last error.
TEST(AuthHelperReplies, EveryResultGivesItsStatus) {
    auto reply = [](std::initializer_list<std::pair<const char*, CFTypeRef>> entries) {
        CFMutableDictionaryRef dictionary =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        // The dictionary's callbacks retain keys and values, so the temporary key string may go at
        // once.
        for (const auto& [key, value] : entries)
            CFDictionarySetValue(dictionary, Text(key).Get(), value);
        return Adopt(static_cast<CFDictionaryRef>(dictionary));
    };
    auto number = [](SInt32 value) { return Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value)); };
    auto thirteen = number(13), minus36 = number(-36), seven = number(7);
    // The domain decides how an error code is turned into a status. POSIX code 13 becomes 100000 +
    // 13 = 100013, an OSStatus code such as -36 passes through unchanged, and any code from the
    // Cocoa domain, here 7, becomes 13852.
    struct Case {
        const char* what;
        ObjectRef<CFDictionaryRef> reply;
        bool succeeds;
        OSStatus status;
    } cases[] = {
        {"OK", reply({{"result", CFSTR("OK")}}), true, 0},
        {"ParamError", reply({{"result", CFSTR("ParamError")}}), false, -50},
        {"UnknownCommand", reply({{"result", CFSTR("UnknownCommand")}}), false, 13850},
        {"Unauthorized", reply({{"result", CFSTR("Unauthorized")}}), false, 13851},
        {"OSStatus", reply({{"result", CFSTR("OSStatus")}, {"OSStatusCode", minus36.Get()}}), false, -36},
        {"POSIX error", reply({{"result", CFSTR("NSError")}, {"ErrorDomain", CFSTR("NSPOSIXErrorDomain")}, {"ErrorCode", thirteen.Get()}}), false, 100013},
        {"OSStatus error", reply({{"result", CFSTR("NSError")}, {"ErrorDomain", CFSTR("NSOSStatusErrorDomain")}, {"ErrorCode", minus36.Get()}}), false, -36},
        {"another domain", reply({{"result", CFSTR("NSError")}, {"ErrorDomain", CFSTR("NSCocoaErrorDomain")}, {"ErrorCode", seven.Get()}}), false, 13852},
        {"no result keeps the last error", reply({{"other", CFSTR("OK")}}), false, 13852},
    };
    // The order of the rows matters: the last reply has no result, so its 13852 is the error left
    // by the row before it.
    for (const Case& c : cases) {
        EXPECT_EQ(XQAuthHelper::operationDidSucceedOrSetLastError(c.reply.Get()), c.succeeds) << c.what;
        EXPECT_EQ(AuthHelperLastError(), c.status) << c.what;
    }
}

}  // namespace
