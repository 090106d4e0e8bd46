// Folder subscriptions on real folders and the real main loop.

#include "DocumentsTestSupport.h"
#include "Foundation/NSNotification.h"
#include "documents/CFolderSubscription.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace fs = std::filesystem;
using doctest::WriteFile;
using namespace std::chrono_literals;

namespace {

// Counts folder reports and ignores other messages. The last parameter is kept only to compare its
// address with the subscription's, and is never followed.
class ModifiedCounter : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        if (CFEqual(message, kMsgFolderSubscription_FolderModified)) {
            ++count;
            lastParam = param;
        }
    }
    int count = 0;
    void* lastParam = nullptr;
};

FSRef RefFor(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(_FSPathMakeRef(path.string(), kFSPathMakeRefDefaultOptions, &ref, nullptr), noErr);
    return ref;
}

}  // namespace

TEST(FolderSubscription, TheWatchReportsAFileAddedToTheFolder) {
    const fs::path folder = testsupport::MakeTemporaryFolder("watched");
    FSRef ref = RefFor(folder);
    ModifiedCounter listener;
    // Polling is asked for only as a fallback. Since the watch succeeds, IsPolling must stay false
    // although its flag was given.
    std::unique_ptr<CFolderSubscription> subscription(CFolderSubscription::Create(
        &ref, kFolderSubscriptionWatch | kFolderSubscriptionPollWhenWatchFails, &listener));
    ASSERT_TRUE(subscription);
    EXPECT_TRUE(subscription->IsWatching());
    EXPECT_FALSE(subscription->IsPolling());

    WriteFile(folder / "new file.txt", "hello");
    // Waits for more than zero rather than exactly one, because creating a file and filling it may
    // be reported separately.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return listener.count > 0; }));
    EXPECT_EQ(listener.lastParam, subscription.get());

    // Re-aimed at another folder, it reports that one and no longer the first.
    const fs::path other = testsupport::MakeTemporaryFolder("watched");
    FSRef otherRef = RefFor(other);
    // Subscribing again replaces the first folder without an Unsubscribe in between.
    ASSERT_EQ(subscription->Subscribe(&otherRef, kFolderSubscriptionWatch), noErr);
    // Lets reports still queued for the first folder arrive before the count is cleared; otherwise
    // they could be taken for a report of "ignored.txt".
    testsupport::RunMainLoopFor(50ms);
    listener.count = 0;
    WriteFile(folder / "ignored.txt", "x");
    // That nothing happens can't be awaited as a condition, so the loop runs for a fixed time.
    testsupport::RunMainLoopFor(200ms);
    EXPECT_EQ(listener.count, 0);
    WriteFile(other / "seen.txt", "x");
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return listener.count > 0; }));

    // Deleted, it reports nothing more (and the listener outlives it safely).
    subscription.reset();
    // The loop doesn't run between the deletion and this line, so a report left over from the
    // deleted subscription would still be counted below.
    listener.count = 0;
    WriteFile(other / "after.txt", "x");
    testsupport::RunMainLoopFor(200ms);
    EXPECT_EQ(listener.count, 0);
}

TEST(FolderSubscription, PollingComparesTheListingOnTheTimerAndOnActivation) {
    const fs::path folder = testsupport::MakeTemporaryFolder("polled");
    FSRef ref = RefFor(folder);
    ModifiedCounter listener;
    std::unique_ptr<CFolderSubscription> subscription(
        CFolderSubscription::Create(&ref, kFolderSubscriptionPollAlways, &listener));
    ASSERT_TRUE(subscription);
    EXPECT_FALSE(subscription->IsWatching());
    EXPECT_TRUE(subscription->IsPolling());

    // Compared with the listing taken when subscribing, so the first check of an untouched folder
    // reports nothing.
    subscription->CheckForChanges();
    EXPECT_EQ(listener.count, 0);  // nothing changed yet

    // Activating the application polls at once.
    WriteFile(folder / "a.txt", "x");
    NSNotificationCenter::defaultCenter()->postNotificationName(const_cast<NSString*>(kMsgApplicationDidActivate),
                                                                nullptr);
    // The notification is delivered synchronously, so the count is right without running the loop.
    // The check after it stays at 1 because the new listing has replaced the old one.
    EXPECT_EQ(listener.count, 1);
    subscription->CheckForChanges();
    EXPECT_EQ(listener.count, 1);

    // The two-second timer finds a removal by itself.
    fs::remove(folder / "a.txt");
    // Five seconds leave room for two full turns of the timer. The count goes from 1 to 2 with no
    // call from the test.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return listener.count == 2; }, 5s));

    subscription->Unsubscribe();
    EXPECT_FALSE(subscription->IsPolling());
    WriteFile(folder / "b.txt", "x");
    NSNotificationCenter::defaultCenter()->postNotificationName(const_cast<NSString*>(kMsgApplicationDidActivate),
                                                                nullptr);
    // Unsubscribing also ends the check on activation: "b.txt" is new, yet the count stays at 2.
    EXPECT_EQ(listener.count, 2);
}

TEST(FolderSubscription, OnlyFoldersCanBeSubscribedTo) {
    const fs::path folder = testsupport::MakeTemporaryFolder("subscribed");
    WriteFile(folder / "plain.txt", "x");
    FSRef file = RefFor(folder / "plain.txt");
    // Made while the folder exists. After remove_all the same reference points to nothing, and
    // Subscribe answers errFSBadFSRef rather than errFSNotAFolder.
    FSRef directory = RefFor(folder);
    CFolderSubscription subscription;
    EXPECT_EQ(subscription.Subscribe(&file, kFolderSubscriptionWatch), errFSNotAFolder);
    EXPECT_EQ(subscription.Subscribe(nullptr, kFolderSubscriptionWatch), paramErr);
    // With no flag set there is neither a watch nor polling to start, so even a valid folder is
    // refused.
    EXPECT_EQ(subscription.Subscribe(&directory, 0), paramErr);
    EXPECT_EQ(CFolderSubscription::Create(&file, 9, nullptr), nullptr);
    fs::remove_all(folder);
    EXPECT_EQ(subscription.Subscribe(&directory, kFolderSubscriptionWatch), errFSBadFSRef);
    EXPECT_EQ(subscription.GetFolderPath(), "");
}
