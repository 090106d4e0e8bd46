// Broadcasters and listeners: delivery order, changes during a delivery,
// the mirrored notification, broadcasts from other threads, death notices and
// the text-hook broadcaster.

#include "foundation/BroadcastMessages.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/Exception.h"
#include "foundation/TObject.h"
#include "foundation/TextHookBroadcaster.h"
#include "foundation/UncaughtException.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSValue.h"
#include "Runtime/PlatformRuntime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testsupport::RunMainLoopUntil;

namespace {

const CFStringRef kTestMessage = CFSTR("TestBroadcastMessage");

class TestObject : public TObject {
public:
    ~TestObject() override = default;
};

// Owns one counted reference to a new TestObject.
struct StTestObject {
    TestObject* object = TObjectRetain(new TestObject);
    ~StTestObject() { TObjectRelease(object); }
};

// Records everything into one shared log.
struct Log {
    std::vector<std::string> entries;
    void add(std::string entry) { entries.push_back(std::move(entry)); }
};

class RecordingListener : public CListener {
public:
    RecordingListener(Log* log, std::string name) : fLog(log), fName(std::move(name)) {}

    std::function<void(CFStringRef message, TObject* object, void* param)> onMessage;
    std::vector<void*> params;
    std::vector<TObject*> objects;
    std::atomic<int> calls{0};
    std::atomic<bool> calledOffMain{false};

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override {
        if (!PlatformIsMainThread() && message != kMsgBroadcasterDied)
            calledOffMain = true;
        if (fLog)
            fLog->add(fName + ":" + CFStringGetUTF8(message));
        params.push_back(param);
        objects.push_back(object);
        ++calls;
        if (onMessage)
            onMessage(message, object, param);
    }

private:
    Log* fLog;
    std::string fName;
};

class RecordingBroadcaster : public CBroadcaster {
public:
    explicit RecordingBroadcaster(Log* log) : fLog(log) {}
    void WillBroadcastMessage(CFStringRef message, TObject*, void*, SInt32, const CBroadcastCompletion&) override {
        if (fLog)
            fLog->add("will:" + CFStringGetUTF8(message));
    }

private:
    Log* fLog;
};

// Observes the notifications of one name for its lifetime.
class StObserver {
public:
    StObserver(CFStringRef name, std::function<void(NSNotification*)> block) {
        fToken = NSNotificationCenter::defaultCenter()->addObserverForName(const_cast<NSString*>(name), nullptr,
                                                                           std::move(block));
    }
    ~StObserver() { NSNotificationCenter::defaultCenter()->removeObserver(fToken); }

private:
    NSObject* fToken;
};

NSObject* ParamOf(NSNotification* notification) {
    return notification->userInfo()->objectForKey(NSSTR("param"));
}

}  // namespace

TEST(Broadcaster, DeliversWillThenNotificationThenListenersInOrderThenTheBlock) {
    Log log;
    RecordingBroadcaster broadcaster(&log);
    RecordingListener first(&log, "first"), second(&log, "second");
    broadcaster.AddListener(&first);
    broadcaster.AddListener(&second);
    StObserver observer(kTestMessage, [&](NSNotification*) { log.add("notification"); });
    broadcaster.BroadcastMessage(kTestMessage, nullptr, nullptr, 0, [&](TObject*, void*) { log.add("block"); });
    EXPECT_EQ(log.entries, (std::vector<std::string>{"will:TestBroadcastMessage", "notification",
                                                     "first:TestBroadcastMessage", "second:TestBroadcastMessage",
                                                     "block"}));
}

TEST(Broadcaster, WithBroadcastingOffOnlyTheBlockRuns) {
    Log log;
    RecordingBroadcaster broadcaster(&log);
    RecordingListener listener(&log, "listener");
    broadcaster.AddListener(&listener);
    StObserver observer(kTestMessage, [&](NSNotification*) { log.add("notification"); });
    broadcaster.StopBroadcasting();
    EXPECT_FALSE(broadcaster.IsBroadcasting());
    broadcaster.BroadcastMessage(kTestMessage, nullptr, nullptr, 0, [&](TObject*, void*) { log.add("block"); });
    EXPECT_EQ(log.entries, (std::vector<std::string>{"block"}));
    broadcaster.StartBroadcasting();
    broadcaster.BroadcastSimpleMessage(kTestMessage);
    EXPECT_EQ(listener.calls, 1);
}

TEST(Broadcaster, WithoutListenersStillPostsAndRunsTheBlock) {
    Log log;
    RecordingBroadcaster broadcaster(&log);
    EXPECT_FALSE(broadcaster.HasListeners());
    StObserver observer(kTestMessage, [&](NSNotification*) { log.add("notification"); });
    broadcaster.BroadcastMessage(kTestMessage, nullptr, nullptr, 0, [&](TObject*, void*) { log.add("block"); });
    EXPECT_EQ(log.entries, (std::vector<std::string>{"will:TestBroadcastMessage", "notification", "block"}));
}

TEST(Broadcaster, NotificationCarriesTheObjectAndTheParameterByKind) {
    CBroadcaster broadcaster;
    StTestObject object;
    const uint64_t eightBytes = 0x0102030405060708ULL;
    int pointee = 0;
    CFStringRef cfParam = CFSTR("a CF parameter");

    NSObject* param = nullptr;
    void* objectPointer = reinterpret_cast<void*>(1);
    StObserver observer(kTestMessage, [&](NSNotification* notification) {
        param = ParamOf(notification);
        param->retain();
        auto* value = NSDynamicCast<NSValue>(notification->userInfo()->objectForKey(NSSTR("object")));
        objectPointer = value ? value->pointerValue() : reinterpret_cast<void*>(1);
    });
    auto broadcast = [&](TObject* o, const void* p, SInt32 kind) {
        broadcaster.BroadcastMessageWithParam(kTestMessage, o, const_cast<void*>(p), kind);
        NSObject* got = param;
        param = nullptr;
        return got;
    };

    NSObject* got = broadcast(object.object, &eightBytes, 8);
    auto* data = NSDynamicCast<NSData>(got);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->length(), 8u);
    EXPECT_EQ(std::memcmp(data->bytes(), &eightBytes, 8), 0);
    EXPECT_EQ(objectPointer, object.object);
    got->release();

    struct Case {
        const void* param;
        SInt32 kind;
        const void* pointerWanted;  // what the NSValue holds
    } values[] = {
        {&pointee, kBroadcastParamTransientData, nullptr},
        {&pointee, kBroadcastParamPointer, &pointee},
        {nullptr, kBroadcastParamCFObject, nullptr},
        {nullptr, 4, nullptr},
    };
    for (const Case& c : values) {
        got = broadcast(nullptr, c.param, c.kind);
        auto* value = NSDynamicCast<NSValue>(got);
        ASSERT_NE(value, nullptr) << c.kind;
        EXPECT_EQ(value->pointerValue(), c.pointerWanted) << c.kind;
        EXPECT_EQ(objectPointer, nullptr);
        got->release();
    }

    got = broadcast(nullptr, cfParam, kBroadcastParamCFObject);
    EXPECT_EQ(got, cfParam);  // the object itself
    got->release();
}

TEST(Broadcaster, ANotListeningListenerIsSkippedButStaysRegistered) {
    CBroadcaster broadcaster;
    RecordingListener listener(nullptr, "l");
    broadcaster.AddListener(&listener);
    listener.StopListening();
    EXPECT_FALSE(listener.IsListening());
    broadcaster.BroadcastSimpleMessage(kTestMessage);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_TRUE(broadcaster.HasListener(&listener));
    listener.StartListening();
    broadcaster.BroadcastSimpleMessage(kTestMessage);
    EXPECT_EQ(listener.calls, 1);
}

TEST(Broadcaster, ListenersRemovedOrAddedDuringADeliveryTakeEffectAtOnce) {
    Log log;
    CBroadcaster broadcaster;
    RecordingListener first(&log, "first"), second(&log, "second"), third(&log, "third"), late(&log, "late");
    broadcaster.AddListener(&first);
    broadcaster.AddListener(&second);
    broadcaster.AddListener(&third);
    first.onMessage = [&](CFStringRef, TObject*, void*) {
        broadcaster.RemoveListener(&first);   // itself
        broadcaster.RemoveListener(&second);  // one the walk has not reached
        broadcaster.AddListener(&late);       // appended: still called
    };
    broadcaster.BroadcastSimpleMessage(kTestMessage);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"first:TestBroadcastMessage", "third:TestBroadcastMessage",
                                                     "late:TestBroadcastMessage"}));
    EXPECT_FALSE(first.HasBroadcaster(&broadcaster));
    EXPECT_TRUE(late.HasBroadcaster(&broadcaster));
}

TEST(Broadcaster, ANestedBroadcastFromAListenerRunsToCompletionFirst) {
    Log log;
    CBroadcaster broadcaster;
    RecordingListener first(&log, "first"), second(&log, "second");
    broadcaster.AddListener(&first);
    broadcaster.AddListener(&second);
    const CFStringRef inner = CFSTR("TestInnerMessage");
    first.onMessage = [&](CFStringRef message, TObject*, void*) {
        if (message == kTestMessage)
            broadcaster.BroadcastSimpleMessage(inner);
    };
    broadcaster.BroadcastSimpleMessage(kTestMessage);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"first:TestBroadcastMessage", "first:TestInnerMessage",
                                                     "second:TestInnerMessage", "second:TestBroadcastMessage"}));
}

namespace {
std::atomic<int> gUncaught{0};
int CountUncaught(NSException*) {
    ++gUncaught;
    return 0;
}
}  // namespace

TEST(Broadcaster, WhatAListenerThrowsNeverStopsTheDelivery) {
    UncaughtExceptionHook previous = SetUncaughtExceptionHook(CountUncaught);
    gUncaught = 0;
    CBroadcaster broadcaster;
    RecordingListener raisesError(nullptr, "a"), raisesCocoa(nullptr, "b"), last(nullptr, "c");
    raisesError.onMessage = [](CFStringRef, TObject*, void*) { RaiseOSErr(CODE_LOCATION, -43); };
    raisesCocoa.onMessage = [](CFStringRef, TObject*, void*) {
        NSException::raise(NSGenericException, NSSTR("from a listener"));
    };
    for (CListener* listener : {static_cast<CListener*>(&raisesError), static_cast<CListener*>(&raisesCocoa),
                                static_cast<CListener*>(&last)})
        broadcaster.AddListener(listener);
    bool blockRan = false;
    EXPECT_NO_THROW(broadcaster.BroadcastMessage(kTestMessage, nullptr, nullptr, 0,
                                                 [&](TObject*, void*) { blockRan = true; }));
    EXPECT_EQ(last.calls, 1);
    EXPECT_EQ(gUncaught, 1);
    EXPECT_TRUE(blockRan);
    SetUncaughtExceptionHook(previous);
}

TEST(Broadcaster, AddingTwiceRegistersOnceOnBothSides) {
    CBroadcaster broadcaster;
    CListener listener;
    broadcaster.AddListener(&listener);
    broadcaster.AddListener(&listener);
    EXPECT_EQ(listener.CountBroadcasters(), 1);
    broadcaster.RemoveListener(&listener);
    EXPECT_FALSE(broadcaster.HasListeners());
    EXPECT_EQ(listener.CountBroadcasters(), 0);
    broadcaster.RemoveListener(&listener);  // not registered: nothing
}

TEST(Broadcaster, FromAWorkerWithoutABlockListenersGetTheObjectAndANullParamOnTheMainThread) {
    CBroadcaster broadcaster;
    RecordingListener listener(nullptr, "l");
    broadcaster.AddListener(&listener);
    StTestObject object;
    int data = 7;
    SInt32 countWhileQueued = 0;
    std::thread([&] {
        broadcaster.BroadcastMessageWithParam(kTestMessage, object.object, &data, 4);
        countWhileQueued = object.object->GetRetainCount();
    }).join();
    EXPECT_EQ(countWhileQueued, 2);  // the queued broadcast holds one reference
    EXPECT_EQ(listener.calls, 0);
    ASSERT_TRUE(RunMainLoopUntil([&] { return listener.calls == 1; }));
    EXPECT_FALSE(listener.calledOffMain);
    EXPECT_EQ(listener.objects.front(), object.object);
    EXPECT_EQ(listener.params.front(), nullptr);
    EXPECT_EQ(object.object->GetRetainCount(), 1);
}

TEST(Broadcaster, FromAWorkerWithABlockTheParamTravelsAndTheBlockRunsAfterTheListeners) {
    Log log;
    CBroadcaster broadcaster;
    RecordingListener listener(&log, "l");
    broadcaster.AddListener(&listener);
    CFStringRef cfParam = CFStringCreateWithUTF8("carried");
    std::atomic<bool> blockOnMain{false}, blockRan{false};
    void* blockParam = nullptr;
    std::thread([&] {
        broadcaster.BroadcastMessage(kTestMessage, nullptr, const_cast<NSString*>(cfParam), kBroadcastParamCFObject,
                                     [&](TObject*, void* param) {
                                         blockOnMain = PlatformIsMainThread();
                                         blockParam = param;
                                         log.add("block");
                                         blockRan = true;
                                     });
    }).join();
    EXPECT_EQ(CFGetRetainCount(cfParam), 2);  // held for the hop
    ASSERT_TRUE(RunMainLoopUntil([&] { return blockRan.load(); }));
    EXPECT_TRUE(blockOnMain);
    EXPECT_EQ(blockParam, cfParam);
    EXPECT_EQ(listener.params.front(), cfParam);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"l:TestBroadcastMessage", "block"}));
    EXPECT_EQ(CFGetRetainCount(cfParam), 1);
    CFRelease(cfParam);
}

TEST(Broadcaster, ABroadcasterDestroyedBeforeItsQueuedBroadcastOnlyCompletesIt) {
    auto broadcaster = std::make_unique<CBroadcaster>();
    RecordingListener listener(nullptr, "l");
    broadcaster->AddListener(&listener);
    StTestObject object;
    std::atomic<bool> blockRan{false};
    std::thread([&] {
        broadcaster->BroadcastMessage(kTestMessage, object.object, nullptr, 0,
                                      [&](TObject*, void*) { blockRan = true; });
    }).join();
    broadcaster.reset();  // before the main loop delivered it
    EXPECT_EQ(listener.calls, 1);  // "BroadcasterDied", at once
    ASSERT_TRUE(RunMainLoopUntil([&] { return blockRan.load(); }));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(object.object->GetRetainCount(), 1);
}

TEST(Broadcaster, DeathNoticeReachesEveryListenerWhichThenNoLongerListsIt) {
    auto broadcaster = std::make_unique<CBroadcaster>();
    CBroadcaster* address = broadcaster.get();
    RecordingListener first(nullptr, "a"), second(nullptr, "b");
    broadcaster->AddListener(&first);
    broadcaster->AddListener(&second);
    std::vector<CBroadcaster*> reported;
    auto readAddress = [&](CFStringRef message, TObject*, void* param) {
        if (message == kMsgBroadcasterDied)
            reported.push_back(*static_cast<CBroadcaster**>(param));
    };
    first.onMessage = readAddress;
    second.onMessage = readAddress;
    NSUInteger notifiedBytes = 0;
    StObserver observer(kMsgBroadcasterDied, [&](NSNotification* n) {
        if (auto* data = NSDynamicCast<NSData>(ParamOf(n)))
            notifiedBytes = data->length();
    });
    broadcaster.reset();
    EXPECT_EQ(reported, (std::vector<CBroadcaster*>{address, address}));
    EXPECT_EQ(notifiedBytes, sizeof(void*));
    EXPECT_EQ(first.CountBroadcasters(), 0);
    EXPECT_EQ(second.CountBroadcasters(), 0);
}

TEST(Broadcaster, ADestroyedListenerLeavesItsBroadcasters) {
    CBroadcaster one, two;
    auto listener = std::make_unique<RecordingListener>(nullptr, "l");
    one.AddListener(listener.get());
    two.AddListener(listener.get());
    EXPECT_EQ(listener->CountBroadcasters(), 2);
    listener.reset();
    EXPECT_FALSE(one.HasListeners());
    EXPECT_FALSE(two.HasListeners());
    one.BroadcastSimpleMessage(kTestMessage);  // nobody to call
}

TEST(Broadcaster, ListenersDyingOnAWorkerWhileTheMainThreadBroadcastsNeverDeadlock) {
    CBroadcaster broadcaster;
    std::atomic<bool> done{false};
    std::atomic<bool> broadcasting{false};
    std::thread worker([&] {
        while (!broadcasting)  // overlap with the broadcasts, however the threads are scheduled
            std::this_thread::yield();
        for (int i = 0; i < 300; ++i) {
            auto* listener = new CListener;
            broadcaster.AddListener(listener);
            std::this_thread::yield();
            delete listener;
        }
        done = true;
    });
    int broadcasts = 0;
    do {
        broadcaster.BroadcastSimpleMessage(kTestMessage);
        broadcasting = true;
        ++broadcasts;
    } while (!done);
    worker.join();
    EXPECT_GT(broadcasts, 0);
    EXPECT_FALSE(broadcaster.HasListeners());
}

TEST(TextHookBroadcaster, ExistsExactlyWhileItHasListeners) {
    EXPECT_FALSE(TextHookHasListeners());
    EXPECT_EQ(TextHookBroadcaster::GetInstance(), nullptr);
    BroadcastTextHookChange(nullptr);  // nobody: nothing happens

    RecordingListener listener(nullptr, "l");
    int record = 42;
    listener.onMessage = [&](CFStringRef message, TObject* object, void* param) {
        EXPECT_EQ(message, kMsgTextHook);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(param, &record);
    };
    AddTextHookListener(&listener);
    EXPECT_TRUE(TextHookHasListeners());
    ASSERT_NE(TextHookBroadcaster::GetInstance(), nullptr);
    BroadcastTextHookChange(&record);
    EXPECT_EQ(listener.calls, 1);

    RemoveTextHookListener(&listener);
    EXPECT_FALSE(TextHookHasListeners());
    EXPECT_EQ(TextHookBroadcaster::GetInstance(), nullptr);
    EXPECT_EQ(listener.CountBroadcasters(), 0);
}

TEST(TextHookBroadcaster, ALastListenerLeavingDuringABroadcastIsSafe) {
    RecordingListener listener(nullptr, "l");
    listener.onMessage = [&](CFStringRef message, TObject*, void*) {
        if (message == kMsgTextHook)
            RemoveTextHookListener(&listener);
    };
    AddTextHookListener(&listener);
    BroadcastTextHookChange(nullptr);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(TextHookBroadcaster::GetInstance(), nullptr);
}
