#include "controls/CDragManager.h"

#include "CoreServices/FileErrors.h"

#include "DragTestSupport.h"
#include "CoreFoundation/ModalAnswers.h"
#include "TestSupport.h"
#include "controls/DropStatusReport.h"
#include "foundation/DrawingUtilities.h"

#include <gtest/gtest.h>

using namespace dragtest;

namespace {

// Two draggers side by side in one window: "left" over content x 0-200,
// "right" over x 200-400 (both y 0-300).
class DragBetweenViews : public ::testing::Test {
protected:
    void TearDown() override {
        SetDragTrackingDriver({});
        // Let a pending drop report run with its alert answered.
        StModalResponder answer([](const ModalQuestion&) { return 0; });
        testsupport::RunMainLoopUntil([] { return !IsDropStatusTimerRunning(); });
    }

    // A drag made here that is not tracked by StartDrag (no drag source).
    DragRef NewTextDrag(const std::string& text) {
        DragRef drag = nullptr;
        EXPECT_EQ(NewDrag(&drag), noErr);
        EXPECT_EQ(AddDragItemFlavor(drag, 1, 'TEXT', text.data(), Size(text.size()), 0), noErr);
        return drag;
    }

    // Starts a drag from a point of `source` (content coordinates) whose
    // tracking runs `driver`; the threshold is passed by a queued move.
    bool StartDragFrom(TestDragger& source, CGFloat h, CGFloat v, DragTrackingDriver driver, OSStatus* status,
                       EventModifiers modifiers = 0) {
        SetDragTrackingDriver(std::move(driver));
        PostMouseEvent(kEventMouseDragged, Global(h + 40, v));
        return source.StartDrag(FloatPoint{float(v), float(h)}, modifiers, status);
    }

    TestDragManager manager;
    TestDragger left{&manager, "left", Rect(0, 0, 300, 200)};
    TestDragger right{&manager, "right", Rect(0, 200, 300, 400)};
    DragTestWindow window{&manager};
};

TEST_F(DragBetweenViews, ContentCoordinatesOfTheWindow) {
    const HIPoint content = ConvertScreenPointToContent(window.Window(), Global(12, 34));
    EXPECT_EQ(content.x, 12);
    EXPECT_EQ(content.y, 34);
    const HIPoint screen = ConvertContentPointToScreen(window.Window(), HIPoint{12, 34});
    EXPECT_EQ(screen.x, Global(12, 34).x);
    EXPECT_EQ(screen.y, Global(12, 34).y);
}

TEST_F(DragBetweenViews, DragFromOneViewDropsOnTheOther) {
    OSStatus status = 1;
    const bool ran = StartDragFrom(left, 50, 50, [&](DragRef drag) {
        DragDriverMoveTo(drag, Global(60, 50), 0);
        EXPECT_EQ(manager.GetCurrentTarget(), &left);
        DragDriverMoveTo(drag, Global(250, 50), 0);
        EXPECT_EQ(manager.GetCurrentTarget(), &right);
        DragDriverMoveTo(drag, Global(260, 60), 0);
        return DragDriverDrop(drag, 0);
    }, &status);
    EXPECT_TRUE(ran);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(right.received, "text of left");
    // Moving between targets within one call: leave, then enter, no within.
    EXPECT_EQ(left.Log(), "add, enter, leave, finished 0");
    EXPECT_EQ(right.Log(), "enter, drop, leave");
    EXPECT_EQ(manager.GetCurrentTarget(), nullptr);
    EXPECT_FALSE(manager.IsAutoScrollTimerInstalled());
    EXPECT_EQ(CDragger::GetDragSource(), nullptr);
}

TEST_F(DragBetweenViews, DropOnTheSourceSaysSoAndOptionCountsOnlyAtMouseUp) {
    struct Case {
        EventModifiers down;
        EventModifiers up;
        const char* expected;
    };
    for (const Case& c : {Case{optionKey, 0, "enter, drop source"}, Case{0, optionKey, "enter, drop source option"}}) {
        left.log.clear();
        OSStatus status = 1;
        StartDragFrom(left, 50, 50, [&](DragRef drag) {
            DragDriverMoveTo(drag, Global(70, 50), c.down);
            return DragDriverDrop(drag, c.up);
        }, &status, c.down);
        EXPECT_EQ(status, noErr);
        EXPECT_EQ(left.Log(), std::string("add, ") + c.expected + ", leave, finished 0");
    }
}

TEST_F(DragBetweenViews, TargetIsTheFirstDraggerThatContainsThePointAndAccepts) {
    TestDragger covering(&manager, "covering", Rect(0, 0, 300, 400));
    right.accepts = false;
    DragRef drag = NewTextDrag("x");
    DragDriverMoveTo(drag, Global(250, 10), 0);
    // right holds the point but refuses; the later covering dragger takes it.
    EXPECT_EQ(manager.GetCurrentTarget(), &covering);
    EXPECT_EQ(right.acceptQuestions, 1);
    // A dragger whose point test fails is not asked whether it accepts.
    EXPECT_EQ(left.acceptQuestions, 0);
    DragDriverCancel(drag);
    DisposeDrag(drag);
    EXPECT_EQ(covering.Log(), "enter, leave");
}

TEST_F(DragBetweenViews, WindowWithoutDraggersStillTracksAndDropIsCancelled) {
    TestDragManager empty;
    DragTestWindow bare(&empty);
    SelectWindow(bare.Window());  // in front of the other window, at the same place
    DragRef drag = NewTextDrag("x");
    DragDriverMoveTo(drag, Global(20, 20), 0);
    EXPECT_EQ(empty.GetCurrentDrag(), drag);
    EXPECT_TRUE(empty.IsAutoScrollTimerInstalled());
    EXPECT_EQ(empty.Drop(drag), userCanceledErr);
    EXPECT_EQ(DragDriverDrop(drag, 0), userCanceledErr);
    DisposeDrag(drag);
    EXPECT_FALSE(empty.IsAutoScrollTimerInstalled());
    EXPECT_FALSE(IsDropStatusTimerRunning());
}

TEST_F(DragBetweenViews, OwnDragHighlightsItsSourceOnlyAfterLeavingTheWindow) {
    TestDragManager otherManager;
    DragTestWindow other(&otherManager);
    MoveWindow(other.Window(), 700, 120, false);
    OSStatus status = 1;
    std::vector<size_t> hilitesAfter;
    StartDragFrom(left, 50, 50, [&](DragRef drag) {
        DragDriverMoveTo(drag, Global(60, 50), 0);  // over its own view, inside the window
        hilitesAfter.push_back(manager.hilites.size());
        DragDriverMoveTo(drag, Global(250, 50), 0);  // another view of the same window
        hilitesAfter.push_back(manager.hilites.size());
        DragDriverMoveTo(drag, HIPoint{720, 150}, 0);  // the other window
        DragDriverMoveTo(drag, Global(60, 50), 0);     // and back
        hilitesAfter.push_back(manager.hilites.size());
        return DragDriverDrop(drag, 0);
    }, &status);
    ASSERT_EQ(hilitesAfter.size(), 3u);
    EXPECT_EQ(hilitesAfter[0], 0u);  // no highlight of the source itself
    // Over the other view of the window: the source's (hidden) and then the
    // new target's highlight, shown at once.
    ASSERT_EQ(hilitesAfter[1], 2u);
    EXPECT_FALSE(manager.hilites[0].show);
    EXPECT_TRUE(manager.hilites[1].show);
    EXPECT_EQ(manager.hilites[1].bounds.origin.x, 200);
    // Left for the other window (hidden), then back over the source: shown now.
    ASSERT_EQ(hilitesAfter[2], 4u);
    EXPECT_FALSE(manager.hilites[2].show);
    EXPECT_TRUE(manager.hilites[3].show);
    EXPECT_EQ(manager.hilites[3].bounds.origin.x, 0);
    // The drop hides it; the leave after it hides it again.
    ASSERT_EQ(manager.hilites.size(), 6u);
    EXPECT_FALSE(manager.hilites[4].show);
    EXPECT_FALSE(manager.hilites[5].show);
    EXPECT_EQ(left.Log(), "add, enter, leave, enter, drop source, leave, finished 0");
}

TEST_F(DragBetweenViews, AutoScrollTimerCallsWithinWhileTheMouseRests) {
    DragRef drag = NewTextDrag("x");
    DragDriverMoveTo(drag, Global(250, 50), 0);
    ASSERT_TRUE(manager.IsAutoScrollTimerInstalled());
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return right.withinCount >= 3; }));
    DragDriverCancel(drag);
    EXPECT_FALSE(manager.IsAutoScrollTimerInstalled());
    const int afterLeave = right.withinCount;
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(right.withinCount, afterLeave);
    DisposeDrag(drag);
}

TEST_F(DragBetweenViews, FailedDropIsReportedAfterTheDragThroughTheTimer) {
    struct Case {
        OSErr dropStatus;
        bool reported;
    };
    for (const Case& c : {Case{paramErr, true}, Case{dragNotAcceptedErr, false}, Case{userCanceledErr, false}}) {
        right.dropStatus = c.dropStatus;
        DragRef drag = NewTextDrag("x");
        DragDriverMoveTo(drag, Global(250, 50), 0);
        EXPECT_EQ(DragDriverDrop(drag, 0), c.dropStatus);
        DisposeDrag(drag);
        EXPECT_EQ(IsDropStatusTimerRunning(), c.reported) << c.dropStatus;
        EXPECT_EQ(GetPendingDropStatus(), c.reported ? c.dropStatus : noErr);
        std::vector<std::string> alerts;
        StModalResponder answer([&](const ModalQuestion& q) {
            alerts.push_back(q.title);
            return 0;
        });
        EXPECT_TRUE(testsupport::RunMainLoopUntil([] { return !IsDropStatusTimerRunning(); }));
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
        EXPECT_EQ(GetPendingDropStatus(), noErr);
        EXPECT_EQ(alerts.size(), c.reported ? 1u : 0u) << c.dropStatus;
    }
}

TEST_F(DragBetweenViews, SecondDropBeforeTheTimerOverwritesThePendingStatus) {
    for (OSErr status : {OSErr(paramErr), OSErr(memFullErr)}) {
        right.dropStatus = status;
        DragRef drag = NewTextDrag("x");
        DragDriverMoveTo(drag, Global(250, 50), 0);
        DragDriverDrop(drag, 0);
        DisposeDrag(drag);
    }
    EXPECT_EQ(GetPendingDropStatus(), memFullErr);
}

TEST_F(DragBetweenViews, StartDragThatDoesNotBegin) {
    OSStatus status = 1;
    // Outside the source shape.
    EXPECT_FALSE(left.StartDrag(FloatPoint{50, 250}, 0, &status));
    EXPECT_EQ(status, noErr);
    // Released before the threshold.
    PostMouseEvent(kEventMouseDragged, Global(51, 50));
    PostMouseEvent(kEventMouseUp, Global(51, 50));
    status = 1;
    EXPECT_FALSE(left.StartDrag(FloatPoint{50, 50}, 0, &status));
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(left.Log(), "");
}

TEST_F(DragBetweenViews, StartDragStatusesReachDragFinished) {
    // A failure of the flavours skips the drag.
    left.addStatus = duplicateFlavorErr;
    OSStatus status = 1;
    bool tracked = false;
    EXPECT_TRUE(StartDragFrom(left, 50, 50, [&](DragRef drag) {
        tracked = true;
        return DragDriverDrop(drag, 0);
    }, &status));
    EXPECT_FALSE(tracked);
    EXPECT_EQ(status, duplicateFlavorErr);
    EXPECT_EQ(left.Log(), "add, finished -1853");

    // A drag the user cancels.
    left.addStatus = noErr;
    left.log.clear();
    EXPECT_TRUE(StartDragFrom(left, 50, 50, [&](DragRef drag) { return DragDriverCancel(drag); }, &status));
    EXPECT_EQ(status, userCanceledErr);
    EXPECT_EQ(left.Log(), "add, finished -128");

    // A drag that ends on the Trash deletes its source.
    left.log.clear();
    left.deleteStatus = ioErr;
    EXPECT_TRUE(StartDragFrom(left, 50, 50, [&](DragRef drag) {
        DragDriverMoveTo(drag, HIPoint{2000, 2000}, 0);
        return DragDriverDropOnTrash(drag, 0);
    }, &status));
    EXPECT_EQ(status, ioErr);
    EXPECT_EQ(left.Log(), "add, delete, finished -36");
}

// The send proc: a promised flavour is asked of the source while the drag
// runs; an exception of the source becomes cantGetFlavorErr.
class PromisingDragger : public TestDragger {
public:
    using TestDragger::TestDragger;
    OSErr AddDragFlavors(DragRef drag) override {
        return AddDragItemFlavor(drag, 7, 'prom', nullptr, 0, flavorSenderOnly);
    }
    OSErr SendDragData(DragRef drag, DragItemRef item, FlavorType flavor) override {
        if (throws)
            throw std::runtime_error("no data");
        return SetDragItemFlavorData(drag, item, flavor, "kept", 4, 0);
    }
    bool throws = false;
};

TEST_F(DragBetweenViews, PromisedFlavorsComeFromTheSendProc) {
    PromisingDragger source(&manager, "promising", Rect(0, 0, 10, 10));
    for (bool throws : {false, true}) {
        source.throws = throws;
        OSStatus status = 1;
        OSErr read = 1;
        std::string bytes;
        StartDragFrom(source, 5, 5, [&](DragRef drag) {
            char buffer[8] = {};
            Size size = sizeof buffer;
            read = GetFlavorData(drag, 7, 'prom', buffer, &size, 0);
            if (read == noErr)
                bytes.assign(buffer, size_t(size));
            return DragDriverCancel(drag);
        }, &status);
        EXPECT_EQ(read, throws ? OSErr(cantGetFlavorErr) : OSErr(noErr));
        EXPECT_EQ(bytes, throws ? "" : "kept");
    }
}

}  // namespace
