// Display reconfiguration: the display stand-in's begin and end calls, the
// display-list text, and the two listeners that turn a change of several
// displays into one notice before and one after.

#include "foundation/NSString-ZendrelCoreGraphicsUtils.h"
#include "controls/XQDisplayListener.h"

#include "foundation/Exception.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns a null text into "(nil)", since building a std::string from a null pointer is undefined.
// The characters are copied, so the result does not depend on the NSString living on.
std::string Text(NSString* text) { return text ? text->UTF8String() : "(nil)"; }

std::vector<CGDisplayArrangementEntry> CurrentArrangement() { return testsupport::CurrentDisplayArrangement(); }

// Applies arrangements through the stand-in and puts the screens' own back.
class DisplayChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The arrangement outlasts a single test, so it is kept here for TearDown to put back.
        // Otherwise the next test's check for one screen would fail.
        original = CurrentArrangement();
        ASSERT_EQ(original.size(), 1u) << "the offscreen platform has one screen";
        main = original.front();
        // A second screen that touches the main one's right edge. Adding 1000 gives it an ID
        // different from the main display's.
        second = {main.display + 1000, CGRectMake(main.bounds.size.width, 0, 1920, 1080)};
    }
    void TearDown() override { CGDisplayApplyArrangement(original.data(), static_cast<uint32_t>(original.size())); }

    // ASSERT_EQ needs a function that returns void. A failure leaves just this helper, so the
    // calling test runs on and its own checks follow.
    void Apply(std::vector<CGDisplayArrangementEntry> entries) {
        ASSERT_EQ(CGDisplayApplyArrangement(entries.data(), static_cast<uint32_t>(entries.size())), kCGErrorSuccess);
    }

    // The expected text for the main display, with its origin at (0, 0) and its size cut to whole
    // numbers.
    std::string MainText() const {
        return "[(0, 0), (" + std::to_string(long(main.bounds.size.width)) + ", " +
               std::to_string(long(main.bounds.size.height)) + ")]";
    }

    // Autoreleased objects made during a test live until the fixture is destroyed, because the
    // pool is a member and not a local of one step.
    NSAutoreleasePool pool;
    std::vector<CGDisplayArrangementEntry> original;
    CGDisplayArrangementEntry main{}, second{};
};

// The defaulted comparison goes member by member, which lets whole vectors of calls be compared at
// once and so checks their order too.
struct Call {
    CGDirectDisplayID display;
    CGDisplayChangeSummaryFlags flags;
    bool operator==(const Call&) const = default;
};

// The user pointer is the test's vector, so that vector must stay alive until the callback is
// removed.
void Record(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags, void* calls) {
    static_cast<std::vector<Call>*>(calls)->push_back({display, flags});
}

TEST_F(DisplayChangeTest, StandInReportsEveryTouchedDisplayWithBeginAndEnd) {
    std::vector<Call> calls;
    ASSERT_EQ(CGDisplayRegisterReconfigurationCallback(Record, &calls), kCGErrorSuccess);
    ASSERT_EQ(CGDisplayRegisterReconfigurationCallback(Record, &calls), kCGErrorSuccess);  // stays once

    // The new size must differ from the platform's own for the main display to count as touched;
    // an unchanged display is not reported, as the repeated call below shows.
    CGDisplayArrangementEntry moved = {main.display, CGRectMake(0, 0, 1024, 768)};
    Apply({moved, second});
    constexpr CGDisplayChangeSummaryFlags shape = kCGDisplayDesktopShapeChangedFlag;
    // The begin calls for both displays come before the first end call. A begin carries its flag
    // alone; the end call says what happened, here a mode change for one display and an addition
    // for the other.
    std::vector<Call> expected = {{main.display, kCGDisplayBeginConfigurationFlag},
                                  {second.display, kCGDisplayBeginConfigurationFlag},
                                  {main.display, kCGDisplaySetModeFlag | shape},
                                  {second.display, kCGDisplayAddFlag | shape}};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(CGRectEqualToRect(CGDisplayBounds(second.display), second.bounds));
    EXPECT_EQ(CGMainDisplayID(), main.display);

    calls.clear();
    Apply({moved, second});  // nothing changes: nothing is reported
    EXPECT_TRUE(calls.empty());
    // Just the second display goes, so it alone is reported and the main display gets no call.
    Apply({moved});
    expected = {{second.display, kCGDisplayBeginConfigurationFlag}, {second.display, kCGDisplayRemoveFlag | shape}};
    EXPECT_EQ(calls, expected);
    // A display that is gone answers with an empty rectangle, not with its last bounds.
    EXPECT_TRUE(CGRectIsEmpty(CGDisplayBounds(second.display)));

    EXPECT_EQ(CGDisplayRemoveReconfigurationCallback(Record, &calls), kCGErrorSuccess);
    // The second removal finds nothing, which proves that registering the same callback and
    // pointer twice left a single entry.
    EXPECT_EQ(CGDisplayRemoveReconfigurationCallback(Record, &calls), kCGErrorIllegalArgument);
    EXPECT_EQ(CGDisplayRegisterReconfigurationCallback(nullptr, nullptr), kCGErrorIllegalArgument);
    // A display listed twice and a null array with a count of 1 are both refused. The count of 1
    // read at the end shows that neither attempt changed the arrangement.
    CGDisplayArrangementEntry twice[] = {main, main};
    EXPECT_EQ(CGDisplayApplyArrangement(twice, 2), kCGErrorIllegalArgument);
    EXPECT_EQ(CGDisplayApplyArrangement(nullptr, 1), kCGErrorIllegalArgument);
    uint32_t count = 0;
    EXPECT_EQ(CGGetActiveDisplayList(0, nullptr, nullptr), kCGErrorIllegalArgument);
    // With no room for IDs the call still reports how many displays are active; the pointer for
    // the count is the part it cannot do without.
    EXPECT_EQ(CGGetActiveDisplayList(0, nullptr, &count), kCGErrorSuccess);
    EXPECT_EQ(count, 1u);
}

TEST_F(DisplayChangeTest, DisplayListTextNamesDisplaysWithBounds) {
    // Each display prints as origin and size in whole numbers, joined by a colon, so 1080.4 reads
    // 1080. The ID 999999 is in no arrangement and leaves no entry in the text.
    Apply({{main.display, CGRectMake(0, 0, 1440, 900)}, {second.display, CGRectMake(1440, 0, 1920, 1080.4)}});
    CGDirectDisplayID ids[] = {main.display, second.display, 999999};
    EXPECT_EQ(Text(NSStringZendrelCoreGraphicsUtils::stringForCGDisplayList(ids, 3)),
              "displays([(0, 0), (1440, 900)]:[(1440, 0), (1920, 1080)])");
    EXPECT_EQ(Text(NSStringZendrelCoreGraphicsUtils::stringForCGDisplayList(nullptr, 0)), "displays()");
    // A null list is fine when the count is 0, giving "displays()", but with a count of 2 the
    // result is null.
    EXPECT_EQ(NSStringZendrelCoreGraphicsUtils::stringForCGDisplayList(nullptr, 2), nullptr);
}

// --- XQDisplayListener ------------------------------------------------------------

struct CountingDelegate : XQDisplayChangeListener {
    int willChange = 0, didChange = 0;
    void displaysWillChangeConfiguration() override { ++willChange; }
    void displaysDidChangeConfiguration() override {
        // When the closing notice arrives, exactly one opening notice must be unanswered. This
        // catches a doubled notice on either side as well as a wrong order.
        EXPECT_EQ(willChange, didChange + 1);
        ++didChange;
    }
};

TEST_F(DisplayChangeTest, ListenerGivesOneNoticeEachSideOfAChange) {
    CountingDelegate delegate;
    XQDisplayListener* listener = XQDisplayListener::createDisplayListener(&delegate);
    Apply({{main.display, CGRectMake(0, 0, 1024, 768)}, second});  // two displays: begin, begin, end, end
    EXPECT_EQ(delegate.willChange, 1);
    EXPECT_EQ(delegate.didChange, 1);
    // Two begins were matched by two ends, so the count is back at 0 and the next change starts
    // afresh.
    EXPECT_EQ(listener->changeCount(), 0);
    // Again two displays are touched: the main one returns to its own size and the second is
    // removed. Both counts still rise by just one.
    Apply({main});
    EXPECT_EQ(delegate.willChange, 2);
    EXPECT_EQ(delegate.didChange, 2);

    // The pointer is not used after this call. The arrangement applied next is a real change, so
    // counts that stay at 2 show that the delegate is no longer called.
    XQDisplayListener::retireDisplayListener(listener);
    Apply({main, second});
    EXPECT_EQ(delegate.willChange, 2);
    EXPECT_EQ(delegate.didChange, 2);

    // Standard error is captured around this one call, so the message found must come from
    // retiring a null listener.
    testing::internal::CaptureStderr();
    XQDisplayListener::retireDisplayListener(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "retireDisplayListener: someone passed a nil listener instance"),
              std::string::npos);
}

// A delegate that retires its own listener when the change begins.
struct RetiringDelegate : CountingDelegate {
    XQDisplayListener* listener = nullptr;
    void displaysWillChangeConfiguration() override {
        // The base class counts the notice first, so the test can see that it arrived before the
        // listener was retired.
        CountingDelegate::displaysWillChangeConfiguration();
        XQDisplayListener::retireDisplayListener(listener);
    }
};

TEST_F(DisplayChangeTest, ListenerRetiredDuringAChangeHearsNoMore) {
    RetiringDelegate delegate;
    // The listener needs the delegate to be created, so the delegate learns of its listener
    // afterwards, before any change is applied.
    delegate.listener = XQDisplayListener::createDisplayListener(&delegate);
    // Retiring happens at the first begin, while another begin and two ends are still to come.
    // None of them may reach the delegate.
    Apply({{main.display, CGRectMake(0, 0, 1024, 768)}, second});
    EXPECT_EQ(delegate.willChange, 1);
    EXPECT_EQ(delegate.didChange, 0);
}

// --- CGDisplayConfigurationListener ------------------------------------------

class RecordingListener : public CGDisplayConfigurationListener {
public:
    void DisplayWillReconfigure(UInt32 count, const CGDirectDisplayID*, NSString* text) override {
        ++willCount;
        willDisplays = count;
        willText = Text(text);
    }
    void DisplayDidReconfigure(bool shapeChanged, UInt32 count, const CGDirectDisplayID* displays,
                               NSString* text) override {
        ++didCount;
        didShape = shapeChanged;
        didDisplays.assign(displays, displays + count);
        didText = Text(text);
        // Throws after everything is recorded, so a test can still see that the call came.
        if (throwOnDid)
            RaiseOSErr(CODE_LOCATION, -50);
    }

    int willCount = 0, didCount = 0;
    UInt32 willDisplays = 0;
    std::string willText, didText;
    std::vector<CGDirectDisplayID> didDisplays;
    bool didShape = false;
    bool throwOnDid = false;
};

TEST_F(DisplayChangeTest, ConfigurationListenerCarriesTheOldAndTheNewArrangement) {
    // Constructing the listener is all it takes to be told of changes; the test makes no separate
    // call to register it.
    RecordingListener listener;
    Apply({main, second});
    EXPECT_EQ(listener.willCount, 1);
    EXPECT_EQ(listener.didCount, 1);
    // The first notice describes the arrangement before the change, so it names one display. The
    // second one names both, with the new screen starting at the main one's width.
    EXPECT_EQ(listener.willDisplays, 1u);
    EXPECT_EQ(listener.willText, "displays(" + MainText() + ")");
    EXPECT_EQ(listener.didText, "displays(" + MainText() + ":[(" + std::to_string(long(main.bounds.size.width)) +
                                    ", 0), (1920, 1080)])");
    EXPECT_EQ(listener.didDisplays, (std::vector<CGDirectDisplayID>{main.display, second.display}));
    EXPECT_TRUE(listener.didShape);
}

TEST_F(DisplayChangeTest, ExceptionOfAClientIsLoggedAndTheNextChangeStillCounts) {
    RecordingListener listener;
    listener.throwOnDid = true;
    // Capturing has to begin before the change, because the message is written while Apply runs.
    // The exception itself does not come out of Apply.
    testing::internal::CaptureStderr();
    Apply({main, second});
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("A client of CGDisplayConfigurationListener threw an exception."), std::string::npos);
    EXPECT_EQ(listener.didCount, 1);

    listener.throwOnDid = false;
    // If the exception had left the listener's bookkeeping halfway through a change, this second
    // change would not give one more notice on each side.
    Apply({main});
    EXPECT_EQ(listener.willCount, 2);
    EXPECT_EQ(listener.didCount, 2);
    EXPECT_EQ(listener.didDisplays, (std::vector<CGDirectDisplayID>{main.display}));
}

}  // namespace
