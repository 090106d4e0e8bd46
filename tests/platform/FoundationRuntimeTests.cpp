// NSException, NSNotificationCenter, NSLog, NSThread and the locks.

#include "CoreFoundation/NSException.h"
#include "Foundation/NSLock.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Raises with a pool on the stack, so that the pool's destructor runs before the caller's catch
// block does. An exception that belonged only to this pool would be gone by then.
[[noreturn]] void RaiseInsidePool() {
    NSAutoreleasePool pool;  // drained while the exception unwinds through it
    NSException::raise(NSInvalidArgumentException, NSSTR("bad value %d in %s"), 42, "field");
}

}  // namespace

TEST(FoundationExceptions, RaisedExceptionCarriesNameReasonAndStackAndOutlivesPools) {
    NSException* caught = nullptr;
    try {
        RaiseInsidePool();
    } catch (NSException* exception) {
        // Kept beyond the catch block on purpose: the checks below read the exception after the
        // handler has ended.
        caught = exception;
    }
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(CFStringGetUTF8(caught->name()), "NSInvalidArgumentException");
    EXPECT_EQ(CFStringGetUTF8(caught->reason()), "bad value 42 in field");
    EXPECT_EQ(CFStringGetUTF8(caught->description()), "NSInvalidArgumentException: bad value 42 in field");
    EXPECT_FALSE(caught->callStackSymbolLines().empty());
    // The array and the vector are two views of the same stack and must agree in length.
    EXPECT_EQ(caught->callStackSymbols()->count(), caught->callStackSymbolLines().size());
    EXPECT_EQ(caught->userInfo(), nullptr);
}

TEST(FoundationExceptions, ExceptionWithNameIsRaisedAsItself) {
    NSException* made = NSException::exceptionWithName(NSSTR("Custom"), NSSTR("why"), nullptr);
    // Making an exception records no stack. It is filled in by raise, as the check in the handler
    // shows.
    EXPECT_TRUE(made->callStackSymbolLines().empty());
    try {
        made->raise();
    } catch (NSException* exception) {
        // The very same object is thrown, not a copy, so a handler can compare pointers.
        EXPECT_EQ(exception, made);
        EXPECT_FALSE(exception->callStackSymbolLines().empty());
    }
}

// The default centre is shared by the whole process, so the observers added here must be removed
// before the test ends: their blocks refer to the local calls vector.
TEST(FoundationNotifications, ObserversMatchByNameAndSenderInOrder) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    NSString* name = NSSTR("TestNotificationA");
    // Releases each sender when the test's scope ends, including an early return. Both objects
    // stay alive for the whole test, so their addresses differ and can serve as filters.
    struct StObject {
        NSObject* object = new NSObject;
        ~StObject() { object->release(); }
    } one, two;
    NSObject* sender1 = one.object;
    NSObject* sender2 = two.object;
    std::vector<std::string> calls;
    // A null sender in the registration matches posts from any sender, and a null name, as for
    // "all" below, matches any name.
    NSObject* any = center->addObserverForName(name, nullptr, [&](NSNotification*) { calls.push_back("any"); });
    NSObject* fromOne = center->addObserverForName(name, sender1, [&](NSNotification* n) {
        EXPECT_EQ(n->object(), sender1);
        EXPECT_EQ(CFStringGetUTF8(static_cast<NSString*>(n->userInfo()->objectForKey(NSSTR("key")))), "value");
        calls.push_back("one");
    });
    NSObject* all = center->addObserverForName(nullptr, nullptr, [&](NSNotification*) { calls.push_back("all"); });

    center->postNotificationName(name, sender1, NSDictionary::dictionaryWithObject(NSSTR("value"), NSSTR("key")));
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "one", "all"}));
    calls.clear();
    center->postNotificationName(name, sender2);
    // The observer bound to sender1 is passed over, while the other two keep the order in which
    // they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "all"}));
    calls.clear();
    // Names compare by value, not identity.
    CFStringRef sameText = CFStringCreateWithUTF8("TestNotificationA");
    // A post without a sender doesn't reach an observer that asked for a particular one, so "one"
    // is missing again.
    center->postNotificationName(const_cast<NSString*>(sameText), nullptr, nullptr);
    CFRelease(sameText);
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "all"}));

    for (NSObject* token : {any, fromOne, all})
        center->removeObserver(token);
    calls.clear();
    center->postNotificationName(name, sender1, nullptr);
    EXPECT_TRUE(calls.empty());
}

// The first observer changes the list while a post is under way. A removal counts at once, so
// "second" is not called in that same post; an addition waits for the next post, so "added" shows
// up only then.
TEST(FoundationNotifications, ChangesDuringAPostTakeEffectAsPromised) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    NSString* name = NSSTR("TestNotificationB");
    std::vector<std::string> calls;
    // Declared ahead of the first observer because its block captures this variable by reference
    // and reads it when the post happens, after it has been set.
    NSObject* second = nullptr;
    NSObject* added = nullptr;
    NSObject* first = center->addObserverForName(name, nullptr, [&](NSNotification*) {
        calls.push_back("first");
        center->removeObserver(second);
        // The block runs in both posts, and without this test the second would register another
        // "added" observer that nothing removes.
        if (!added)
            added = center->addObserverForName(name, nullptr, [&](NSNotification*) { calls.push_back("added"); });
    });
    second = center->addObserverForName(name, nullptr, [&](NSNotification*) { calls.push_back("second"); });
    center->postNotificationName(name, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    center->postNotificationName(name, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    center->removeObserver(first);
    center->removeObserver(added);
}

// One observer object holds two registrations under different names. Removing by name drops only
// the matching one, so b still counts to 1; removing without a filter then drops the other.
TEST(FoundationNotifications, ObserverObjectsAreRemovedByNameFilter) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    NSObject* observerObject = new NSObject;
    NSObject& observer = *observerObject;
    int a = 0, b = 0;
    center->addObserver(&observer, [&](NSNotification*) { ++a; }, NSSTR("TestNotificationC"), nullptr);
    center->addObserver(&observer, [&](NSNotification*) { ++b; }, NSSTR("TestNotificationD"), nullptr);
    center->removeObserver(&observer, NSSTR("TestNotificationC"), nullptr);
    center->postNotificationName(NSSTR("TestNotificationC"), nullptr);
    center->postNotificationName(NSSTR("TestNotificationD"), nullptr);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    center->removeObserver(&observer);
    center->postNotificationName(NSSTR("TestNotificationD"), nullptr);
    EXPECT_EQ(b, 1);
    observerObject->release();
}

TEST(FoundationLog, WritesOneDatedLineWithProcessAndThread) {
    testing::internal::CaptureStderr();
    NSLog(NSSTR("value %d and %s, %@"), 5, "text", CFSTR("object"));
    std::string output = testing::internal::GetCapturedStderr();
    // The pattern wants a date and time with milliseconds, a process name, two numbers in brackets
    // and then the message with a newline. regex_match has to consume the whole capture, so extra
    // text after the message would fail the test.
    std::regex line(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [^\[]+\[\d+:\d+\] value 5 and text, object\n$)");
    EXPECT_TRUE(std::regex_match(output, line)) << output;
}

TEST(FoundationThreads, MainThreadAndLocksAcrossThreads) {
    EXPECT_TRUE(NSThread::isMainThread());
    EXPECT_EQ(NSThread::currentThread(), NSThread::mainThread());
    EXPECT_TRUE(NSThread::currentThread()->isMain());

    auto* lock = new NSLock;
    auto* recursive = new NSRecursiveLock;
    lock->lock();
    recursive->lock();
    recursive->lock();
    // All three start as true, so the expected false values can only come from the worker.
    std::atomic<bool> otherGotLock{true}, otherGotRecursive{true}, workerIsMain{true};
    NSThread* workerThread = nullptr;
    std::thread([&] {
        workerIsMain = NSThread::isMainThread();
        workerThread = NSThread::currentThread();
        // Must be tryLock: the main thread holds both locks while it waits in join, so a blocking
        // lock here would never return.
        otherGotLock = lock->tryLock();
        otherGotRecursive = recursive->tryLock();
    }).join();
    EXPECT_FALSE(workerIsMain);
    // The worker has ended by now, so its pointer is only compared and not followed.
    EXPECT_NE(workerThread, NSThread::mainThread());
    EXPECT_FALSE(otherGotLock);
    EXPECT_FALSE(otherGotRecursive);
    lock->unlock();
    // The main thread locked this one twice, and each lock needs its own unlock.
    recursive->unlock();
    recursive->unlock();
    lock->release();
    recursive->release();
}

TEST(FoundationThreads, ConditionWaitsForASignal) {
    auto* condition = new NSCondition;
    bool ready = false;
    std::thread signaller([&] {
        condition->lock();
        ready = true;
        condition->signal();
        condition->unlock();
    });
    condition->lock();
    // The loop covers both orders of the threads. If the signaller ran first, ready is already
    // true and there is no wait for a signal that has passed; if a wait returns early, the flag is
    // tested again. Both threads touch ready only while holding the condition.
    while (!ready)
        condition->wait();
    condition->unlock();
    signaller.join();
    condition->lock();
    // The signaller has been joined, so nobody is left to signal and the wait must run out,
    // answering false. The lock is held around the call, as for wait.
    EXPECT_FALSE(condition->waitForInterval(0.01));
    condition->unlock();
    condition->release();
}
