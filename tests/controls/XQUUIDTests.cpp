// UUID objects, one-shot block timers, and the readers of broadcast
// notifications.

#include "controls/NSNotification-ZendrelBroadcastExtensions.h"
#include "controls/NSTimer-Blocks.h"
#include "controls/XQUUID.h"

#include "CoreFoundation/CFNull.h"
#include "foundation/CBroadcaster.h"
#include "foundation/TObject.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The bytes stand in the order in which the text prints them: 12 34 56 78 becomes 12345678, the
// next two pairs 9ABC and DEF0, then 0123 and 456789ABCDEF. The string expected below follows from
// this.
constexpr CFUUIDBytes kBytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

TEST(XQUUIDTest, SameBytesAreEqualAndHashAlike) {
    NSAutoreleasePool pool;
    XQUUID* a = XQUUID::UUIDWithBytes(kBytes);
    XQUUID* b = XQUUID::UUIDWithBytes(kBytes);
    ASSERT_TRUE(a && b);
    // Two distinct objects are needed here: with one shared object, the equality, hash and order
    // checks would hold by the pointer alone and say nothing about the bytes.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isEqual(b));
    // Equal objects must hash alike, or a hashed collection would miss one when asked for the
    // other.
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_EQ(a->compare(b), NSOrderedSame);
    EXPECT_TRUE(a->string()->isEqualToString(NSSTR("12345678-9ABC-DEF0-0123-456789ABCDEF")));
    CFUUIDBytes back = a->bytes();
    EXPECT_EQ(std::memcmp(&back, &kBytes, sizeof back), 0);
    // The length is asserted, not just expected, because the comparison after it reads 16 bytes
    // and would run past the end of shorter data.
    ASSERT_EQ(a->data()->length(), 16u);
    EXPECT_EQ(std::memcmp(a->data()->bytes(), &kBytes, 16), 0);

    XQUUID* read = XQUUID::UUIDWithString(a->string());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqual(a));
}

TEST(XQUUIDTest, TextThatIsNoUUIDGivesNil) {
    NSAutoreleasePool pool;
    // In order: empty text, text without the form, a UUID one digit short (35 characters), one of
    // the right length whose last character G is no hex digit, and nil itself.
    NSString* texts[] = {NSSTR(""), NSSTR("not a uuid"), NSSTR("12345678-9ABC-DEF0-0123-456789ABCDE"),
                         NSSTR("12345678-9ABC-DEF0-0123-456789ABCDEG"), nullptr};
    for (NSString* text : texts)
        EXPECT_EQ(XQUUID::UUIDWithString(text), nullptr) << (text ? text->UTF8String() : "nil");
}

TEST(XQUUIDTest, FreshUUIDsDifferAndCompareByTheirText) {
    NSAutoreleasePool pool;
    XQUUID* a = XQUUID::UUID();
    XQUUID* b = XQUUID::UUID();
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->isEqual(b));
    // The order of two fresh UUIDs can't be known beforehand, so the expected result is worked out
    // from their strings instead of being written down.
    EXPECT_EQ(a->compare(b), a->string()->compare(b->string(), NSLiteralSearch));
    // Swapping the two sides must flip the sign, which works as the results are -1, 0 and 1.
    EXPECT_EQ(b->compare(a), -a->compare(b));
    // 32 hex digits and four hyphens make 36 characters.
    EXPECT_EQ(XQUUID::UUIDString()->length(), 36);
    EXPECT_FALSE(a->isEqual(nullptr));
    // A string holding the very same text is still not equal: the class of the other object counts
    // as well as its content.
    EXPECT_FALSE(a->isEqual(a->string()));
}

// --- Block timers -----------------------------------------------------------

TEST(NSTimerBlocksTest, ScheduledTimerRunsItsBlockOnceAndThenReleasesIt) {
    NSAutoreleasePool pool;
    // The block captures a copy of this pointer, so the weak pointer beside it tells when the
    // block itself is destroyed, which the run count could not show.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    int runs = 0;
    NSTimer* timer = NSTimerBlocks::scheduledTimerWithTimeInterval(0.01, [&runs, token] { ++runs; });
    // From here the block holds the last strong reference, so the watch expires exactly when the
    // block goes.
    token.reset();
    // The test's own reference keeps the timer alive for the isValid check, after the run loop has
    // finished with it.
    timer->retain();
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return runs > 0; }));
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(timer->isValid());
    // Five times the interval: a timer that repeated would have raised the count past one by then.
    testsupport::RunMainLoopFor(50ms);
    EXPECT_EQ(runs, 1);
    timer->release();
}

TEST(NSTimerBlocksTest, UnscheduledOrInvalidatedTimerNeverRuns) {
    NSAutoreleasePool pool;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    int runs = 0;
    NSTimer* idle = NSTimerBlocks::timerWithTimeInterval(0.01, [&runs] { ++runs; });
    idle->retain();
    NSTimer* cancelled = NSTimerBlocks::scheduledTimerWithTimeInterval(0.01, [&runs, token] { ++runs; });
    token.reset();
    // The watch is checked before the run loop turns again, so invalidating must drop the block at
    // once and not at the time it would have fired.
    cancelled->invalidate();
    EXPECT_TRUE(watch.expired());
    testsupport::RunMainLoopFor(80ms);
    EXPECT_EQ(runs, 0);

    // The idle timer runs once a run loop has it, so its silence above came from not being
    // scheduled and not from a block that could never run.
    NSRunLoop::currentRunLoop()->addTimer(idle, NSDefaultRunLoopMode);
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return runs == 1; }));
    idle->release();
}

// --- Broadcast notifications ----------------------------------------------------

class Thing : public TObject {
protected:
    // Being protected, this keeps the tests from making a Thing on the stack or deleting it
    // directly; they have to use Retain and Release.
    ~Thing() override = default;
};

// Broadcasts the message through a real broadcaster and keeps what an
// observer of the mirrored notification read from it.
struct Reading {
    TObject* object = nullptr;
    void* parameter = nullptr;
    NSObject* parameterObject = nullptr;  // compared only, never used: the notification is gone
    bool parameterIsData = false;  // and the parameter pointer is the data's bytes
    std::string bytes;
};

// The callable gets a broadcaster and must send its message under the given name. The observer has
// to run during that call, since it is removed straight afterwards; a message that never reaches
// it leaves the reading at its defaults.
template <class Broadcast> Reading ObserveBroadcast(NSString* name, Broadcast broadcast) {
    Reading reading;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    NSObject* token = center->addObserverForName(name, nullptr, [&](NSNotification* note) {
        using namespace NSNotificationZendrelBroadcastExtensions;
        reading.object = broadcastObject(note);
        reading.parameter = broadcastParameter(note);
        reading.parameterObject = broadcastParameterAsObject(note);
        auto* data = NSDynamicCast<NSData>(reading.parameterObject);
        reading.parameterIsData = data && reading.parameter == data->bytes();
        // The bytes are copied while the notification is still alive; the length is given, so zero
        // bytes inside the data survive.
        if (data)
            reading.bytes.assign(static_cast<const char*>(data->bytes()), data->length());
    });
    CBroadcaster broadcaster;
    broadcast(broadcaster);
    center->removeObserver(token);
    return reading;
}

TEST(BroadcastNotificationTest, ReadsObjectAndParameterOfEachKind) {
    NSAutoreleasePool pool;
    Thing* thing = new Thing;
    thing->Retain();
    NSString* name = NSSTR("ControlsTestBroadcast");

    int target = 7;
    Reading pointer = ObserveBroadcast(name, [&](CBroadcaster& b) { b.BroadcastMessageWithPointer(name, thing, &target); });
    EXPECT_EQ(pointer.object, thing);
    EXPECT_EQ(pointer.parameter, &target);

    char record[] = "abc";
    // The length 4 takes in the terminating zero, and the expected string is built with the same
    // length, so all four bytes are compared.
    Reading data = ObserveBroadcast(name, [&](CBroadcaster& b) { b.BroadcastMessageWithParam(name, thing, record, 4); });
    EXPECT_EQ(data.object, thing);
    ASSERT_TRUE(data.parameterIsData);
    EXPECT_NE(data.parameter, static_cast<void*>(record));  // a copy, pointed at inside the data
    EXPECT_EQ(data.bytes, std::string("abc", 4));

    // The name serves a second time as the parameter object. It is a string and not data, so it
    // comes back as an object while the raw parameter pointer stays null.
    Reading object = ObserveBroadcast(name, [&](CBroadcaster& b) { b.BroadcastMessageWithCFObject(name, nullptr, name); });
    EXPECT_EQ(object.object, nullptr);
    EXPECT_EQ(object.parameterObject, name);
    EXPECT_EQ(object.parameter, nullptr);
    thing->Release();
}

TEST(BroadcastNotificationTest, NullPlaceholderAndMissingKeysReadAsNothing) {
    NSAutoreleasePool pool;
    using namespace NSNotificationZendrelBroadcastExtensions;
    // A dictionary can't hold nil, so kCFNull stands for a missing parameter; the readers must
    // turn it back into a null pointer and not hand out the placeholder.
    NSDictionary* withNull = NSDictionary::dictionaryWithObjectsAndKeys(_CFMutableObject(kCFNull), NSSTR("param"));
    NSNotification* placeholder = NSNotification::notificationWithName(NSSTR("n"), nullptr, withNull);
    EXPECT_EQ(broadcastParameterAsObject(placeholder), nullptr);
    EXPECT_EQ(broadcastParameter(placeholder), nullptr);
    EXPECT_EQ(broadcastObject(placeholder), nullptr);

    // This notification has no user info dictionary at all, so the readers must cope with a null
    // dictionary as well as with a missing key.
    NSNotification* bare = NSNotification::notificationWithName(NSSTR("n"), nullptr, nullptr);
    EXPECT_EQ(broadcastObject(bare), nullptr);
    EXPECT_EQ(broadcastParameter(bare), nullptr);
    EXPECT_EQ(broadcastParameterAsObject(bare), nullptr);
}

}  // namespace
