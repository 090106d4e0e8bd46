// The main event queue: posting, ReceiveNextEvent, and the main loop's dispatch.

#include "HIToolboxTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace hitest;

namespace {

// The caller owns the one reference returned. Posting does not take it over, so a test releases
// its events itself even after they have been through the queue.
EventRef NewEvent(UInt32 kind) {
    EventRef event = nullptr;
    CreateEvent(nullptr, 'qtst', kind, 0, 0, &event);
    return event;
}

struct EventQueueTest : ::testing::Test {
    // The main queue is shared by the whole process, so an event left by a failed test would turn
    // up in the next one. Zero types with a null list matches everything.
    void TearDown() override { FlushEventsMatchingListFromQueue(GetMainEventQueue(), 0, nullptr); }
};

}  // namespace

TEST_F(EventQueueTest, ReceiveNextEventPullsOrLeavesTheEventOfTheGivenTypes) {
    EventRef other = NewEvent(1);
    EventRef wanted = NewEvent(2);
    ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), other, kEventPriorityStandard), noErr);
    ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), wanted, kEventPriorityStandard), noErr);
    // An event can be queued once at a time; a second post is refused even with a different
    // priority.
    EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), wanted, kEventPriorityHigh), eventAlreadyPostedErr);

    // Leaves out kind 1, so the event posted first must be skipped and not block the one behind
    // it.
    const EventTypeSpec types[] = {{'qtst', 2}};
    EventRef received = nullptr;
    // Without the pull flag the event stays queued and no reference is handed over, which is why
    // nothing is released after this call.
    ASSERT_EQ(ReceiveNextEvent(1, types, kEventDurationNoWait, false, &received), noErr);
    EXPECT_EQ(received, wanted);
    EXPECT_TRUE(IsEventInQueue(GetMainEventQueue(), wanted));

    ASSERT_EQ(ReceiveNextEvent(1, types, kEventDurationNoWait, true, &received), noErr);
    EXPECT_EQ(received, wanted);
    EXPECT_FALSE(IsEventInQueue(GetMainEventQueue(), wanted));
    EXPECT_EQ(GetEventRetainCount(wanted), 2u);  // ours and the one the pull handed over
    ReleaseEvent(received);

    EXPECT_EQ(RemoveEventFromQueue(GetMainEventQueue(), other), noErr);
    EXPECT_EQ(RemoveEventFromQueue(GetMainEventQueue(), other), eventNotInQueueErr);
    ReleaseEvent(other);
    ReleaseEvent(wanted);
}

TEST_F(EventQueueTest, ReceiveNextEventTimesOutWhileTimersKeepFiring) {
    int fired = 0;
    EventLoopTimerRef timer = nullptr;
    // Repeats every 10 ms, so the wait below is interrupted many times. A firing must neither end
    // the wait nor restart its 0.15 seconds.
    InstallEventLoopTimer(
        GetMainEventLoop(), 0.01, 0.01, [](EventLoopTimerRef, void* data) { ++*static_cast<int*>(data); }, &fired,
        &timer);
    const EventTypeSpec types[] = {{'qtst', 99}};
    EventRef received = nullptr;
    EXPECT_EQ(ReceiveNextEvent(1, types, 0.15, true, &received), eventLoopTimedOutErr);
    EXPECT_EQ(received, nullptr);
    EXPECT_GT(fired, 0);
    RemoveEventLoopTimer(timer);
}

TEST_F(EventQueueTest, AnEventPostedFromAnotherThreadEndsTheWait) {
    EventRef event = NewEvent(3);
    // The delay lets the main thread enter its wait first, so the post has to wake a running loop
    // and not just be found in the queue.
    std::thread poster([event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    });
    const EventTypeSpec types[] = {{'qtst', 3}};
    EventRef received = nullptr;
    // Ten seconds is an upper bound: a lost wake-up shows as a timeout error and not as a hang.
    EXPECT_EQ(ReceiveNextEvent(1, types, 10.0, true, &received), noErr);
    poster.join();
    EXPECT_EQ(received, event);
    ReleaseEvent(received);
    ReleaseEvent(event);
}

TEST_F(EventQueueTest, HigherPrioritiesComeFirstThenPostingOrder) {
    std::vector<EventRef> events = {NewEvent(1), NewEvent(2), NewEvent(3), NewEvent(4)};
    const EventPriority priorities[] = {kEventPriorityLow, kEventPriorityStandard, kEventPriorityHigh,
                                        kEventPriorityStandard};
    // Kinds 1 to 4 get low, standard, high and standard, so 3 comes first, then 2 and 4 in posting
    // order, then 1.
    for (size_t i = 0; i < events.size(); ++i)
        PostEventToQueue(GetMainEventQueue(), events[i], priorities[i]);
    // This event is already queued, yet the answer is paramErr: the priority is judged before the
    // double post.
    EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), events[0], 7), paramErr);
    std::vector<UInt32> kinds;
    EventRef received = nullptr;
    // Any type matches, and with no wait the loop ends once the queue is empty. The pull hands
    // over a reference each time, so it is released here besides the one from NewEvent.
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &received) == noErr) {
        kinds.push_back(GetEventKind(received));
        ReleaseEvent(received);
    }
    EXPECT_EQ(kinds, (std::vector<UInt32>{3, 2, 4, 1}));
    for (EventRef event : events)
        ReleaseEvent(event);
}

TEST_F(EventQueueTest, TheMainLoopSendsQueuedEventsToTheDispatcherButNotDuringAWait) {
    std::vector<UInt32> dispatched;
    // Listens for both kinds, so a wrong dispatch of either event during the wait would be
    // recorded.
    StHandler handler(GetEventDispatcherTarget(), {{'qtst', 5}, {'qtst', 6}}, [&](EventHandlerCallRef, EventRef e) {
        dispatched.push_back(GetEventKind(e));
        return noErr;
    });
    EventRef waiting = NewEvent(5);
    EventRef wanted = NewEvent(6);
    PostEventToQueue(GetMainEventQueue(), waiting, kEventPriorityStandard);
    EventLoopTimerRef timer = nullptr;
    // Fires once, 20 ms into the wait, so the loop must run for a while with the unwanted kind 5
    // already queued.
    InstallEventLoopTimer(
        GetMainEventLoop(), 0.02, 0,
        [](EventLoopTimerRef, void* data) {
            PostEventToQueue(GetMainEventQueue(), static_cast<EventRef>(data), kEventPriorityStandard);
        },
        wanted, &timer);
    const EventTypeSpec types[] = {{'qtst', 6}};
    EventRef received = nullptr;
    ASSERT_EQ(ReceiveNextEvent(1, types, 5.0, true, &received), noErr);
    EXPECT_TRUE(dispatched.empty());
    ReleaseEvent(received);
    // With nobody waiting, the loop hands kind 5 to the dispatcher. Kind 6 was pulled out earlier
    // and so is not seen.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return !dispatched.empty(); }));
    EXPECT_EQ(dispatched, (std::vector<UInt32>{5}));
    RemoveEventLoopTimer(timer);
    ReleaseEvent(waiting);
    ReleaseEvent(wanted);
}

TEST(MouseTrackingTest, DragInitiationFollowsTheToolkitsStartDragDistance) {
    EventTime time = 0;
    HISize distance = {0, 0};
    ASSERT_EQ(HIMouseTrackingGetParameters(kMouseParamsDragInitiation, &time, &distance), noErr);
    EXPECT_EQ(distance.width, QApplication::startDragDistance());
    EXPECT_EQ(distance.height, QApplication::startDragDistance());
    // Qt counts in milliseconds and EventTime in seconds, so 500 would become 0.5.
    EXPECT_DOUBLE_EQ(time, QApplication::startDragTime() / 1000.0);
    EXPECT_EQ(HIMouseTrackingGetParameters('what', &time, &distance), paramErr);
}
