/*
 * Checks file-watching dispatch sources against real files in temporary folders. A Watch opens a
 * file, creates the source and records what its handlers receive; a test resumes the source,
 * changes the file and pumps the main loop until the expected bits arrive. Sources start
 * suspended, so nothing is delivered before dispatch_resume. Where a test expects silence it pumps
 * for a fixed time instead, since there is no event to wait for.
 */
#include "Dispatch/DispatchVnodeSource.h"
#include "Runtime/PlatformRuntime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The temporary stream is closed at the end of the statement, so the bytes have reached the file
// when this returns.
void Append(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::app) << text; }

// A source watching a file, with what its handlers saw.
struct Watch {
    // Both handlers capture this, so a Watch must stay in place until its cancel handler has run;
    // the destructor sees to that.
    int descriptor = -1;
    dispatch_source_t source = nullptr;
    std::mutex mutex;
    std::vector<unsigned long> deliveries;
    std::atomic<int> cancelled{0};
    std::atomic<bool> handlerOffMain{false};

    Watch(const fs::path& path, unsigned long mask, dispatch_queue_t queue) {
        descriptor = open(path.c_str(), O_EVTONLY);
        source = dispatch_source_create(DISPATCH_SOURCE_TYPE_VNODE, static_cast<uintptr_t>(descriptor), mask, queue);
        // With no source there are no handlers to set. Tests check source for null before they use
        // the watch.
        if (!source)
            return;
        dispatch_source_t watched = source;
        dispatch_source_set_event_handler(source, [this, watched] {
            // The handler may run on a worker while the main thread reads deliveries through Bits
            // or Count.
            std::lock_guard<std::mutex> lock(mutex);
            deliveries.push_back(dispatch_source_get_data(watched));
            // Once set, the flag stays set. It is written under the lock, so a reader that sees a
            // delivery through Bits also sees the flag that belongs to it.
            handlerOffMain = handlerOffMain || !PlatformIsMainThread();
        });
        dispatch_source_set_cancel_handler(source, [this] { ++cancelled; });
    }
    ~Watch() {
        if (source) {
            if (!dispatch_source_testcancel(source))
                dispatch_source_cancel(source);
            // The order matters here: the cancel handler touches this object and may need the main
            // loop, so it is awaited before the source is released, and the descriptor it watches
            // is closed last.
            testsupport::RunMainLoopUntil([&] { return cancelled > 0; }, 2s);
            dispatch_release(source);
        }
        if (descriptor >= 0)
            close(descriptor);
    }
    // Merges the bits of every delivery so far, so a test need not care whether the changes came
    // together or one by one.
    unsigned long Bits() {
        std::lock_guard<std::mutex> lock(mutex);
        unsigned long bits = 0;
        for (unsigned long delivery : deliveries)
            bits |= delivery;
        return bits;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return deliveries.size();
    }
    // Needs all the requested bits, not just one of them, and gives up after 5 seconds.
    bool WaitFor(unsigned long bits) {
        return testsupport::RunMainLoopUntil([&] { return (Bits() & bits) == bits; }, 5s);
    }
};

TEST(VnodeSources, TranslateTheKernelsEvents) {
    auto folder = testsupport::MakeTemporaryFolder("vnode");
    const fs::path file = folder / "file";
    std::ofstream(file) << "a";
    Watch watch(file, 0x7F, dispatch_get_main_queue());
    ASSERT_NE(watch.source, nullptr);
    dispatch_resume(watch.source);
    EXPECT_EQ(dispatch_source_get_mask(watch.source), 0x7Fu);

    Append(file, "longer");
    ASSERT_TRUE(watch.WaitFor(DISPATCH_VNODE_WRITE | DISPATCH_VNODE_EXTEND));
    // A second hard link changes the link count of the file and not its contents.
    ASSERT_EQ(link(file.c_str(), (folder / "second name").c_str()), 0);
    ASSERT_TRUE(watch.WaitFor(DISPATCH_VNODE_LINK));
    fs::remove(file);  // one name of two: the file lives on
    testsupport::RunMainLoopFor(100ms);
    EXPECT_FALSE(watch.Bits() & DISPATCH_VNODE_DELETE);
    fs::rename(folder / "second name", folder / "third name");
    ASSERT_TRUE(watch.WaitFor(DISPATCH_VNODE_RENAME));
    // Removes the last name, which must count as a deletion although the watch still holds the
    // file open.
    fs::remove(folder / "third name");
    ASSERT_TRUE(watch.WaitFor(DISPATCH_VNODE_DELETE));
    EXPECT_FALSE(watch.handlerOffMain);
}

TEST(VnodeSources, OnlyTheMaskIsReportedAndSuspensionHoldsEventsBack) {
    auto folder = testsupport::MakeTemporaryFolder("vnode mask");
    const fs::path file = folder / "file";
    std::ofstream(file) << "a";
    Watch watch(file, DISPATCH_VNODE_ATTRIB, dispatch_get_main_queue());
    ASSERT_NE(watch.source, nullptr);
    Append(file, "before the first resume");  // not reported
    testsupport::RunMainLoopFor(100ms);
    dispatch_resume(watch.source);
    // The source is active now, so it is the mask that keeps this write from being delivered.
    Append(file, "a write, not asked for");
    testsupport::RunMainLoopFor(200ms);
    EXPECT_EQ(watch.Count(), 0u);

    dispatch_suspend(watch.source);
    // The two modes differ, so each call is a real attribute change. Both happen while suspended
    // and must be merged into one pending delivery.
    chmod(file.c_str(), 0600);
    chmod(file.c_str(), 0640);
    testsupport::RunMainLoopFor(200ms);
    EXPECT_EQ(watch.Count(), 0u);  // held while suspended
    dispatch_resume(watch.source);
    ASSERT_TRUE(watch.WaitFor(DISPATCH_VNODE_ATTRIB));
    testsupport::RunMainLoopFor(100ms);
    EXPECT_EQ(watch.Count(), 1u);  // the two changes come as one delivery
    EXPECT_EQ(watch.Bits(), static_cast<unsigned long>(DISPATCH_VNODE_ATTRIB));
}

TEST(VnodeSources, CancellingEndsDeliveriesAndRunsTheCancelHandlerOnce) {
    auto folder = testsupport::MakeTemporaryFolder("vnode cancel");
    const fs::path file = folder / "file";
    std::ofstream(file) << "a";
    Watch watch(file, DISPATCH_VNODE_WRITE, dispatch_get_main_queue());
    ASSERT_NE(watch.source, nullptr);
    dispatch_resume(watch.source);
    Append(file, "queued, then cancelled");
    testsupport::RunMainLoopFor(20ms);
    dispatch_source_cancel(watch.source);
    dispatch_source_cancel(watch.source);
    EXPECT_TRUE(dispatch_source_testcancel(watch.source));
    // The write may or may not have been delivered before the cancel, so the test remembers the
    // count and later checks that it has not grown.
    size_t seen = watch.Count();
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return watch.cancelled > 0; }, 2s));
    Append(file, "after");
    testsupport::RunMainLoopFor(200ms);
    EXPECT_EQ(watch.cancelled, 1);
    EXPECT_EQ(watch.Count(), seen);
}

TEST(VnodeSources, DeliverOnOtherQueuesToo) {
    auto folder = testsupport::MakeTemporaryFolder("vnode global");
    const fs::path file = folder / "file";
    std::ofstream(file) << "a";
    // The main loop in WaitFor only polls here; the handler itself runs on a worker.
    Watch watch(file, DISPATCH_VNODE_WRITE, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0));
    ASSERT_NE(watch.source, nullptr);
    dispatch_resume(watch.source);
    Append(file, "b");
    ASSERT_TRUE(watch.WaitFor(DISPATCH_VNODE_WRITE));
    EXPECT_TRUE(watch.handlerOffMain);
}

TEST(VnodeSources, RefuseWhatTheyCannotWatch) {
    // The number is expected not to be an open descriptor. The cases below use a good descriptor
    // with an empty mask and then with no source type; each must give null.
    EXPECT_EQ(dispatch_source_create(DISPATCH_SOURCE_TYPE_VNODE, 987654, DISPATCH_VNODE_WRITE, nullptr), nullptr);
    auto folder = testsupport::MakeTemporaryFolder("vnode refused");
    std::ofstream(folder / "file") << "a";
    int descriptor = open((folder / "file").c_str(), O_EVTONLY);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(dispatch_source_create(DISPATCH_SOURCE_TYPE_VNODE, static_cast<uintptr_t>(descriptor), 0, nullptr),
              nullptr);
    EXPECT_EQ(dispatch_source_create(nullptr, static_cast<uintptr_t>(descriptor), DISPATCH_VNODE_WRITE, nullptr),
              nullptr);
    // A refused source does not take over the descriptor, so it is still the test's to close.
    close(descriptor);
}

}  // namespace
