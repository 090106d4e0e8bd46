/*
 * Exercises the change notices of CKQueue against real files in temporary folders. A test
 * registers a RecordingObserver, changes a file or folder, and runs the main loop, during which
 * the events reach the observer on the main thread. WaitFor proves that an event came, while
 * Settle gives queued ones time to arrive before a test checks that none did. The shared queue
 * serves several tests in turn, so they take their observer off it when they are done.
 */
#include "FileTestSupport.h"
#include "Runtime/PlatformRuntime.h"
#include "TestSupport.h"
#include "foundation/CKQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

using namespace filetests;
using namespace std::chrono_literals;

namespace {

// The url is a bare pointer that is not retained. Tests compare it by identity with the URL they
// registered, so that one has to stay alive.
struct Event {
    NSURL* url;
    unsigned long events;
    long refCon;
    bool onMainThread;
};

class RecordingObserver : public CKEventObserver {
public:
    void HandleFileEvent(NSURL* url, unsigned long events, long refCon) override {
        // The thread is noted during the call, because it cannot be found out afterwards.
        fEvents.push_back({url, events, refCon, PlatformIsMainThread()});
    }

    const std::vector<Event>& events() const { return fEvents; }
    void clear() { fEvents.clear(); }

    // Waits on the main loop until an event with all the bits has come.
    bool WaitFor(unsigned long bits) {
        // Events recorded earlier count too, so a test clears the list before the change it wants
        // to wait for; otherwise an old write could satisfy the wait.
        return testsupport::RunMainLoopUntil([&] { return Seen(bits); }, 5s);
    }
    bool Seen(unsigned long bits) const {
        // The bits have to be together in one event. Asked for bits 1 and 2, events carrying 1 and
        // then 2 do not match, but one carrying 3 does.
        for (const Event& event : fEvents)
            if ((event.events & bits) == bits)
                return true;
        return false;
    }
    unsigned long AllBits() const {
        unsigned long bits = 0;
        for (const Event& event : fEvents)
            bits |= event.events;
        return bits;
    }

private:
    std::vector<Event> fEvents;
};

void Append(const fs::path& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the function returns.
    std::ofstream(path, std::ios::app) << text;
}

// Lets queued events arrive (the test then checks that none did).
void Settle() { testsupport::RunMainLoopFor(200ms); }

TEST(FileChangeObserver, ReportsWritesAttributesRenamesAndDeletion) {
    auto folder = testsupport::MakeTemporaryFolder("observe");
    const fs::path file = folder / "watched.txt";
    WriteFile(file, "one\n");
    URLFor url(file);
    RecordingObserver observer;
    CKQueue* queue = CKQueue::GetShared();
    ASSERT_TRUE(queue->AddObserverForURL(url.get(), kCKDocumentEvents, &observer, 42));

    Append(file, "two\n");
    ASSERT_TRUE(observer.WaitFor(kCKEventWrite));
    // Refers into the observer's list, so it must not be used after the next event or clear().
    const Event& first = observer.events().front();
    EXPECT_EQ(first.url, url.get());
    EXPECT_EQ(first.refCon, 42);
    EXPECT_TRUE(first.onMainThread);

    observer.clear();
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(observer.WaitFor(kCKEventAttributes));
    EXPECT_FALSE(observer.AllBits() & kCKEventWrite);

    // The watch follows the file to its new name; the URL stays the registered one.
    observer.clear();
    fs::rename(file, folder / "renamed.txt");
    ASSERT_TRUE(observer.WaitFor(kCKEventRename));
    EXPECT_EQ(observer.events().back().url, url.get());
    observer.clear();
    Append(folder / "renamed.txt", "three\n");
    ASSERT_TRUE(observer.WaitFor(kCKEventWrite));

    observer.clear();
    fs::remove(folder / "renamed.txt");
    ASSERT_TRUE(observer.WaitFor(kCKEventDelete));
    queue->RemoveObserver(&observer, nullptr);
}

TEST(FileChangeObserver, AFileReplacedUnderItsNameIsReportedDeleted) {
    auto folder = testsupport::MakeTemporaryFolder("observe replaced");
    WriteFile(folder / "doc.txt", "old");
    URLFor url(folder / "doc.txt");
    RecordingObserver observer;
    ASSERT_TRUE(CKQueue::GetShared()->AddObserverForURL(url.get(), kCKDocumentEvents, &observer, 0));
    WriteFile(folder / "doc.txt.new", "new");
    // The rename puts a different file under the name and unlinks the watched one. The watch
    // belongs to the file and not to the name, hence a deletion.
    fs::rename(folder / "doc.txt.new", folder / "doc.txt");  // what another editor's safe save does
    EXPECT_TRUE(observer.WaitFor(kCKEventDelete));
    CKQueue::GetShared()->RemoveObserver(&observer, nullptr);
}

TEST(FileChangeObserver, FoldersHearOfTheirEntries) {
    auto folder = testsupport::MakeTemporaryFolder("observe folder");
    WriteFile(folder / "inside.txt", "x");
    URLFor url(folder);
    RecordingObserver observer;
    ASSERT_TRUE(CKQueue::GetShared()->AddObserverForURL(url.get(), kCKFolderListingEvents, &observer, 7));
    Append(folder / "inside.txt", "changed");  // an item's contents: not the folder's business
    Settle();
    EXPECT_TRUE(observer.events().empty());
    WriteFile(folder / "new.txt", "x");
    // Adding an entry changes the folder itself, and so does removing one below; both arrive as
    // writes.
    ASSERT_TRUE(observer.WaitFor(kCKEventWrite));
    observer.clear();
    fs::remove(folder / "inside.txt");
    ASSERT_TRUE(observer.WaitFor(kCKEventWrite));
    CKQueue::GetShared()->RemoveObserver(&observer, nullptr);
}

TEST(FileChangeObserver, RegistrationsAndRemoval) {
    auto folder = testsupport::MakeTemporaryFolder("observe twice");
    WriteFile(folder / "a", "a");
    WriteFile(folder / "b", "b");
    URLFor a(folder / "a"), b(folder / "b");
    RecordingObserver observer;
    CKQueue* queue = CKQueue::GetShared();
    ASSERT_TRUE(queue->AddObserverForURL(a.get(), kCKEventWrite, &observer, 1));
    ASSERT_TRUE(queue->AddObserverForURL(a.get(), kCKEventWrite, &observer, 2));
    FSRef bRef = RefFor(folder / "b");
    ASSERT_TRUE(queue->AddObserverForFSRef(&bRef, kCKEventWrite, &observer, 3));

    // Two registrations for one file: every event reaches the observer twice.
    Append(folder / "a", "more");
    // WaitFor would be content with the first write, whichever registration it came from, so this
    // wait looks for both refCons.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] {
        bool one = false, two = false;
        for (const Event& event : observer.events()) {
            one |= event.refCon == 1;
            two |= event.refCon == 2;
        }
        return one && two;
    }, 5s));

    // Removing by URL leaves the other file's registration.
    queue->RemoveObserver(&observer, a.get());
    observer.clear();
    Append(folder / "a", "again");
    Append(folder / "b", "more");
    ASSERT_TRUE(observer.WaitFor(kCKEventWrite));
    // The wanted event for b has arrived by now; the extra time lets a wrong one for a show up
    // before the loop checks each refCon.
    Settle();
    for (const Event& event : observer.events())
        EXPECT_EQ(event.refCon, 3);

    // Removing without a URL ends everything.
    queue->RemoveObserverForFSRef(&observer, &bRef);
    observer.clear();
    Append(folder / "b", "after");
    Settle();
    EXPECT_TRUE(observer.events().empty());
}

TEST(FileChangeObserver, RefusesWhatCannotBeWatched) {
    auto folder = testsupport::MakeTemporaryFolder("observe refused");
    RecordingObserver observer;
    URLFor missing(folder / "missing.txt");
    EXPECT_FALSE(CKQueue::GetShared()->AddObserverForURL(missing.get(), kCKDocumentEvents, &observer, 0));
    CFURLRef web = CFURLCreateWithString(kCFAllocatorDefault, CFSTR("https://example.org/"), nullptr);
    EXPECT_FALSE(CKQueue::GetShared()->AddObserverForURL(const_cast<NSURL*>(web), kCKDocumentEvents, &observer, 0));
    CFRelease(web);
    EXPECT_FALSE(CKQueue::GetShared()->AddObserverForURL(nullptr, kCKDocumentEvents, &observer, 0));
    // Taken while the folder exists, so the reference is well formed but leads nowhere once the
    // folder is removed.
    FSRef stale = RefFor(folder);
    fs::remove(folder);
    EXPECT_FALSE(CKQueue::GetShared()->AddObserverForFSRef(&stale, kCKDocumentEvents, &observer, 0));
}

TEST(FileChangeObserver, ADestroyedObserverIsNeverCalled) {
    auto folder = testsupport::MakeTemporaryFolder("observe destroyed");
    WriteFile(folder / "doc", "x");
    URLFor url(folder / "doc");
    RecordingObserver survivor;
    ASSERT_TRUE(CKQueue::GetShared()->AddObserverForURL(url.get(), kCKEventWrite, &survivor, 0));
    {
        auto* doomed = new RecordingObserver;
        ASSERT_TRUE(CKQueue::GetShared()->AddObserverForURL(url.get(), kCKEventWrite, doomed, 0));
        Append(folder / "doc", "queued before the end");
        // The main loop has not run since the write, so a notice may still be waiting. Both the
        // registration and that notice have to end with the observer, or the loop would call a
        // freed object.
        delete doomed;  // without removing itself
    }
    Append(folder / "doc", "after the end");
    ASSERT_TRUE(survivor.WaitFor(kCKEventWrite));  // the others still hear of it
    Settle();
    CKQueue::GetShared()->RemoveObserver(&survivor, nullptr);
}

TEST(FileChangeObserver, AQueueOfItsOwnEndsItsRegistrations) {
    auto folder = testsupport::MakeTemporaryFolder("observe own queue");
    WriteFile(folder / "doc", "x");
    URLFor url(folder / "doc");
    RecordingObserver observer;
    {
        CKQueue queue;
        ASSERT_TRUE(queue.AddObserverForURL(url.get(), kCKEventWrite, &observer, 0));
        Append(folder / "doc", "seen");
        ASSERT_TRUE(observer.WaitFor(kCKEventWrite));
        // The loop is not run after this write, so a notice may be pending when the queue is
        // destroyed at the end of the block. It must not arrive later.
        Append(folder / "doc", "maybe queued");
    }
    observer.clear();
    Append(folder / "doc", "unseen");
    Settle();
    EXPECT_TRUE(observer.events().empty());
}

}  // namespace
