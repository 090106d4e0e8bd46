// Clicks that reach an inactive window: on a drag source they drag without
// activating the window; elsewhere they only select it. The window's own
// click-activation question gets the same answer without the selection.

#include "ViewTestSupport.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/Drag.h"
#include "controls/CDragManager.h"
#include "foundation/DrawingUtilities.h"

using namespace viewtest;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

// A drag source over a rectangle of the content (top, left, bottom, right).
class SourceDragger : public CDragger {
public:
    SourceDragger(CDragManager* manager, Rect area) : CDragger(manager), fArea(area) {}

    // Adds one 'TEXT' flavor to item 1. The length leaves out the terminating zero: "dragged"
    // takes 8 bytes in the array and 7 are passed.
    OSErr AddDragFlavors(DragRef drag) override {
        static const char kText[] = "dragged";
        return AddDragItemFlavor(drag, 1, 'TEXT', kText, Size(sizeof kText - 1), 0);
    }
    OSErr DeleteDragSource(DragRef) override { return noErr; }
    ObjectRef<HIShapeRef> CopyDragSourceShape() override {
        const CGRect rect = fArea.ToCGRect();
        HIShapeRef shape = HIShapeCreateWithRect(&rect);
        ObjectRef<HIShapeRef> held(shape);
        // The create call gives the caller a reference of its own. It is released only after held
        // has been built from the shape, because releasing it earlier could destroy the shape
        // before held refers to it.
        CFRelease(shape);
        return held;
    }
    bool ContainsDropPoint(Point where) override {
        // Top and left belong to the area, bottom and right do not. With the fixture's area of 50
        // down and 100 across, {10, 10} is inside, {10, 150} fails on h and {80, 20} fails on v.
        return where.v >= fArea.top && where.v < fArea.bottom && where.h >= fArea.left && where.h < fArea.right;
    }
    // This dragger is purely a source, so the destination overrides below do nothing or refuse the
    // drop.
    bool CanAcceptDrag(DragRef) override { return false; }
    ObjectRef<HIShapeRef> CopyDragHiliteShape() override { return CopyDragSourceShape(); }
    void DragEnter(DragRef) override {}
    void DragLeave(DragRef) override {}
    void DragWithin(DragRef) override {}
    OSErr ReceiveDrop(DragRef, bool, bool) override { return dragNotAcceptedErr; }
    void DragFinished(DragRef, OSErr status) override { finished.push_back(status); }

    // The status of each finished drag, in order. An empty list therefore shows that no drag was
    // ever reported as finished.
    std::vector<OSErr> finished;

private:
    Rect fArea;
};

// Keeps the window under test inactive by selecting a second document window, and replaces real
// drag tracking with a driver that counts the drag and cancels it. Tests then see a drag as a
// count in drags and as userCanceledErr in source.finished.
class ClickThroughTest : public ViewWindowTest {
protected:
    void SetUp() override {
        ViewWindowTest::SetUp();
        view = Add("V", Rect(0, 0, 300, 400));
        const QDRect content = {500, 600, 600, 700};
        ASSERT_EQ(front.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content), noErr);
        front.Show();
        SelectWindow(front.GetWindowRef());
        // Activation changes arrive through the event loop, so the loop has to run before the
        // window can be relied on to be inactive.
        ASSERT_TRUE(RunMainLoopUntil([&] { return !window.IsActive(); }, std::chrono::seconds(2)));
        SetDragTrackingDriver([this](DragRef drag) {
            ++drags;
            return DragDriverCancel(drag);
        });
        // Cleared last, so that entries written while the windows were set up cannot be taken for
        // an effect of a click.
        journal.clear();
    }
    // The driver captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { SetDragTrackingDriver({}); }

    // The mouse event that follows the press: a move far enough to start a
    // drag, or the release.
    void PostFollowingMouse(UInt32 kind, FloatPoint from) {
        // Queued events carry screen coordinates, while the tests give points in the window's
        // content. A press at h 10 is followed by an event at h 40 of the content.
        HIPoint global = ConvertContentPointToScreen(window.GetWindowRef(), from.ToCGPoint());
        global.x += 30;
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassMouse, kind, 0, kEventAttributeUserEvent, &event);
        SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof global, &global);
        PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
        // The queue keeps its own reference to a posted event, so the creator's can be dropped
        // here.
        ReleaseEvent(event);
    }

    TestView* view = nullptr;
    // Built together with the fixture, before SetUp runs, so manager() has to be usable by then.
    SourceDragger source{manager(), Rect(0, 0, 50, 100)};
    CWindow front;
    int drags = 0;
};

}  // namespace

TEST_F(ClickThroughTest, AClickOnADragSourceDragsWithoutActivatingOthersOnlySelect) {
    struct Case {
        const char* name;
        FloatPoint where;
        UInt32 following;
        bool drags;
    } cases[] = {
        {"on the source, moved", {10, 10}, kEventMouseDragged, true},
        {"on the source, released before the threshold", {10, 10}, kEventMouseUp, false},
        {"beside the source", {10, 150}, kEventMouseDragged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that starts no drag leaves the window active, so every round first puts the other
        // window back in front.
        SelectWindow(front.GetWindowRef());
        ASSERT_TRUE(RunMainLoopUntil([&] { return !window.IsActive(); }, std::chrono::seconds(2)));
        drags = 0;
        source.finished.clear();
        journal.clear();
        // Posted before the press is handled: HandleMouseDown runs to its end within the call, so
        // the event that decides between drag and click must already be waiting.
        PostFollowingMouse(c.following, c.where);
        EXPECT_TRUE(manager()->HandleMouseDown(nullptr, c.where, 0, 0));
        EXPECT_TRUE(journal.empty());  // the views never see the click
        EXPECT_EQ(drags, c.drags ? 1 : 0);
        EXPECT_EQ(source.finished, c.drags ? std::vector<OSErr>{userCanceledErr} : std::vector<OSErr>{});
        if (c.drags) {
            // Something that should not happen gives nothing to wait for, so the loop runs for a
            // fixed time in which a late activation would show.
            RunMainLoopFor(std::chrono::milliseconds(60));
            EXPECT_FALSE(window.IsActive());
        } else {
            EXPECT_TRUE(RunMainLoopUntil([&] { return window.IsActive(); }, std::chrono::seconds(2)));
        }
        // Empties the queue, so that a mouse event this case did not use cannot decide the next
        // one.
        RunMainLoopUntil([] { return GetNumEventsInQueue(GetMainEventQueue()) == 0; });
    }
}

TEST_F(ClickThroughTest, TheClickActivationQuestionIsAnsweredByTheDragAlone) {
    // Starts as true, so the second question passes only if the manager really writes false.
    bool handled = true;
    PostFollowingMouse(kEventMouseDragged, {10, 10});
    EXPECT_EQ(manager()->HandleClickThrough(nullptr, {10, 10}, 0, 0, true, &handled), userCanceledErr);
    EXPECT_TRUE(handled);
    EXPECT_EQ(drags, 1);

    PostFollowingMouse(kEventMouseDragged, {10, 150});
    EXPECT_EQ(manager()->HandleClickThrough(nullptr, {10, 150}, 0, 0, true, &handled), noErr);
    EXPECT_FALSE(handled);
    // Still the one drag of the first question; the point beside the source added none.
    EXPECT_EQ(drags, 1);
    RunMainLoopFor(std::chrono::milliseconds(60));
    EXPECT_FALSE(window.IsActive());  // the window decides how it activates
    EXPECT_TRUE(journal.empty());
}

TEST_F(ClickThroughTest, AnActiveWindowLeavesTheClickToItsViews) {
    SelectWindow(window.GetWindowRef());
    ASSERT_TRUE(RunMainLoopUntil([&] { return window.IsActive(); }, std::chrono::seconds(2)));
    bool handled = true;
    // The same point starts a drag while the window is inactive. Here the question comes back
    // unhandled, and the press below reaches the view as an ordinary click.
    EXPECT_EQ(manager()->HandleClickThrough(nullptr, {10, 10}, 0, 0, false, &handled), noErr);
    EXPECT_FALSE(handled);
    EXPECT_EQ(drags, 0);
    EXPECT_TRUE(manager()->HandleMouseDown(nullptr, {10, 10}, 0, 0));
    EXPECT_EQ(journal, (Journal{"V:down"}));
}

TEST_F(ClickThroughTest, TheWindowLetsADragSourceTakeTheClickWithoutActivating) {
    struct Case {
        const char* name;
        FloatPoint where;
        ClickActivationResult activation;
    } cases[] = {{"on the source", {10, 10}, kDoNotActivateAndIgnoreClick},
                 {"beside the source", {10, 150}, kActivateAndIgnoreClick},
                 {"below the source", {80, 20}, kActivateAndIgnoreClick}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answering the question may itself track the press, so the following move has to be in
        // the queue before the question is sent.
        PostFollowingMouse(kEventMouseDragged, c.where);
        EventRef ask = nullptr;
        CreateEvent(nullptr, kEventClassWindow, kEventWindowGetClickActivation, 0, kEventAttributeUserEvent, &ask);
        const WindowPartCode part = inContent;
        const HIPoint global = ConvertContentPointToScreen(window.GetWindowRef(), c.where.ToCGPoint());
        SetEventParameter(ask, kEventParamWindowPartCode, typeWindowPartCode, sizeof part, &part);
        SetEventParameter(ask, kEventParamMouseLocation, typeHIPoint, sizeof global, &global);
        EXPECT_EQ(SendEventToEventTarget(ask, GetWindowEventTarget(window.GetWindowRef())), noErr);
        // 99 is none of the expected answers, so a parameter that was not set fails the comparison
        // instead of passing by chance.
        ClickActivationResult activation = 99;
        GetEventParameter(ask, kEventParamClickActivation, typeClickActivationResult, nullptr, sizeof activation,
                          nullptr, &activation);
        ReleaseEvent(ask);
        EXPECT_EQ(activation, c.activation);
        RunMainLoopUntil([] { return GetNumEventsInQueue(GetMainEventQueue()) == 0; });
    }
}
