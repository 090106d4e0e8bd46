// The ring and another program on one display (run under Xvfb on the xcb
// platform; skipped offscreen, whose clipboard stays in the process): text the
// other program copies enters the ring, and what the ring publishes the other
// program reads, delivered from the promise when it asks.

#include "Posix/ChildProcess.h"
#include "textview/CClipboardManager.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

namespace {

bool OnARealDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::strcmp(platform, "xcb") == 0 && std::getenv("DISPLAY");
}

std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : "<null>"; }

// Runs the peer on another thread while this one serves the display.
std::future<ChildProcessResult> RunPeer(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QL_CLIPBOARD_PEER);
    return std::async(std::launch::async, [arguments] {
        return ChildProcess(arguments).SetTimeLimit(std::chrono::seconds(20)).Run();
    });
}

ChildProcessResult Finish(std::future<ChildProcessResult>& peer) {
    testsupport::RunMainLoopUntil(
        [&] { return peer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
        std::chrono::seconds(25));
    return peer.get();
}

TEST(SystemClipboardAcrossProcesses, AnotherProgramsCopyEntersTheRing) {
    if (!OnARealDisplay())
        GTEST_SKIP() << "needs the xcb platform on a display";
    CClipboardManager clipboards;
    ASSERT_EQ(clipboards.PutText(false, CFSTR("ours")), noErr);
    const SInt16 ours = clipboards.GetCurrentIndex();

    auto peer = RunPeer({"write", "from the other program\r\nsecond line"});
    const bool arrived = testsupport::RunMainLoopUntil(
        [&] { return Text(clipboards.GetText(clipboards.GetCurrentIndex())) != "ours"; }, std::chrono::seconds(10));
    EXPECT_TRUE(arrived);
    EXPECT_EQ(Text(clipboards.GetText(clipboards.GetCurrentIndex())), "from the other program\nsecond line");
    EXPECT_EQ(clipboards.GetCurrentIndex(), (ours + 1) % CClipboardManager::kClipboardCount);
    EXPECT_EQ(Text(clipboards.GetText(ours)), "ours");

    // Taking the clipboard back ends the peer.
    ASSERT_EQ(clipboards.PutText(false, CFSTR("back")), noErr);
    EXPECT_TRUE(Finish(peer).ExitedWithStatusZero());
}

TEST(SystemClipboardAcrossProcesses, AnotherProgramReadsWhatTheRingPublished) {
    if (!OnARealDisplay())
        GTEST_SKIP() << "needs the xcb platform on a display";
    CClipboardManager clipboards;
    ObjectRef<CFStringRef> text = Adopt(CFStringCreateWithCString(nullptr, "caf\xC3\xA9 for the peer", kCFStringEncodingUTF8));
    ASSERT_EQ(clipboards.PutText(false, text), noErr);
    auto peer = RunPeer({"read"});
    const ChildProcessResult result = Finish(peer);
    ASSERT_TRUE(result.ExitedWithStatusZero()) << result.standardError;
    EXPECT_EQ(result.standardOutput, "caf\xC3\xA9 for the peer");
}

}  // namespace
