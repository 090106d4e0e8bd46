// Splitters in a real window: placed by each of their modes as the window
// resizes, dragged with real mouse input (gluing to the edge, collapsing to
// the second group's minimum), double-clicked to collapse and restore.
#include "../platform/HIToolboxTestSupport.h"
#include "ViewTestSupport.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "windows/CViewResizer.h"

#include <string>
#include <vector>

using namespace viewtest;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

// A view of a group that asks a least width.
class GroupView : public TestView {
public:
    GroupView(CWindow* window, std::string name, Journal* journal, Rect frame, short minimumWidth)
        : TestView(window, std::move(name), journal, frame), minimumWidth(minimumWidth) {}
    void GetWidthLimits(short* outMin, short* outMax) override {
        *outMin = minimumWidth;
        *outMax = 32767;
    }
    // The groups do not follow the splitter here: clicks go through them.
    bool HitTest(FloatPoint) override { return false; }
    short minimumWidth;
};

// Real mouse input: a press, moves through the points, the release at the last.
void Drag(WindowRef window, std::vector<QPointF> points) {
    double at = 0.02;
    for (size_t i = 1; i < points.size(); ++i, at += 0.02)
        testsupport::Later(at, [=] {
            hitest::SendMouse(window, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
        });
    testsupport::Later(at, [=] {
        hitest::SendMouse(window, QEvent::MouseButtonRelease, points.back(), Qt::LeftButton, Qt::NoButton);
    });
    hitest::SendMouse(window, QEvent::MouseButtonPress, points.front(), Qt::LeftButton, Qt::LeftButton);
    RunMainLoopFor(std::chrono::milliseconds(int(at * 1000) + 60));
}

void ClickAt(WindowRef window, QPointF point) { Drag(window, {point}); }

class SplitterTest : public ViewWindowTest {
protected:
    void SetUp() override {
        ViewWindowTest::SetUp();
        left = new GroupView(&window, "left", &journal, Rect(0, 0, 300, 100), 0);
        right = new GroupView(&window, "right", &journal, Rect(0, 110, 300, 400), 0);
        manager()->AddView(left, nullptr, nullptr, true);
        manager()->AddView(right, nullptr, nullptr, true);
        splitter = new CViewResizer(&window);
        splitter->SetFrame(Rect(0, 100, 300, 109));
        manager()->AddView(splitter, nullptr, nullptr, false);
        splitter->AddFirstSideView(left);
        splitter->AddSecondSideView(right);
    }
    void Resize(SInt16 width) {
        SizeWindow(window.GetWindowRef(), width, 300, true);
        RunMainLoopUntil([&] { return splitter->GetWindowContentBounds().right == width; }, std::chrono::seconds(2));
        Settle();
    }
    float Left() const { return splitter->GetFrame().left; }
    float Right() const { return splitter->GetFrame().right; }
    QPointF Grip() const { return QPointF(Left() + 4, 150); }

    GroupView* left = nullptr;
    GroupView* right = nullptr;
    CViewResizer* splitter = nullptr;
};

}  // namespace

TEST_F(SplitterTest, EachModeKeepsItsSideAsTheWindowResizes) {
    EXPECT_TRUE(splitter->IsVertical());
    EXPECT_EQ(splitter->GetThickness(), 9);
    splitter->SetStrategy(new CViewResizerHelper, true);
    splitter->Layout();  // a new proportional splitter: its trailing edge at a third
    EXPECT_EQ(Right(), 133);
    EXPECT_EQ(splitter->GetFrame().bottom, 300);
    struct Case {
        int mode;
        float left;   // where the splitter is put before the resize
        float after;  // its left edge once the window is 600 wide
    } cases[] = {
        {CViewResizerHelper::kProportional, 191, 291},  // trailing 200 of 400 -> 300 of 600
        {CViewResizerHelper::kFixedFirst, 150, 150},
        {CViewResizerHelper::kFixedSecond, 150, 350},
    };
    for (const Case& c : cases) {
        Resize(400);
        splitter->SetFrameAndLayout(Rect(0, c.left, 300, c.left + 9), true);
        splitter->SetResizeMode(c.mode);
        Resize(600);
        EXPECT_EQ(Left(), c.after) << "mode " << c.mode;
    }
}

TEST_F(SplitterTest, DraggedNearTheEdgeItGluesThereAndHidesTheSecondGroup) {
    WindowRef w = window.GetWindowRef();
    Drag(w, {Grip(), QPointF(250, 150), QPointF(385, 150)});
    EXPECT_EQ(Right(), 401);  // one point outside the content
    EXPECT_TRUE(splitter->IsCollapsed());
    EXPECT_FALSE(right->IsOwnVisible());
    EXPECT_TRUE(left->IsOwnVisible());
    Drag(w, {Grip(), QPointF(200, 150)});
    EXPECT_EQ(Left(), 196);
    EXPECT_FALSE(splitter->IsCollapsed());
    EXPECT_TRUE(right->IsOwnVisible());
    // Resizing keeps a collapsed splitter collapsed.
    Drag(w, {Grip(), QPointF(390, 150)});
    Resize(500);
    EXPECT_EQ(Right(), 501);
    EXPECT_TRUE(splitter->IsCollapsed());
}

TEST_F(SplitterTest, ReleasedWithTooLittleRoomTheSecondGroupKeepsItsMinimumOrCollapses) {
    right->minimumWidth = 200;
    splitter->SetCollapseFlags(CViewResizer::kCollapseOnDrag);
    WindowRef w = window.GetWindowRef();
    struct Case {
        float releaseAt;  // the splitter's left edge the mouse asks for
        float right;      // where its trailing edge ends
        bool collapsed;
    } cases[] = {
        {271, 200, false},  // 120 left for a minimum of 200: back to 200
        {311, 401, true},   // 80 left: collapsed
    };
    for (const Case& c : cases) {
        splitter->SetFrameAndLayout(Rect(0, 100, 300, 109), true);
        Drag(w, {Grip(), QPointF(c.releaseAt + 4, 150)});
        EXPECT_EQ(Right(), c.right) << c.releaseAt;
        EXPECT_EQ(splitter->IsCollapsed(), c.collapsed);
    }
    // Without the collapse flag the drag stops with the splitter's leading
    // edge where the second group's minimum begins.
    splitter->SetCollapseFlags(0);
    splitter->SetFrameAndLayout(Rect(0, 100, 300, 109), true);
    Drag(w, {Grip(), QPointF(350, 150)});
    EXPECT_EQ(Left(), 200);
}

TEST_F(SplitterTest, ADoubleClickCollapsesAndRestoresOnlyWithItsFlag) {
    WindowRef w = window.GetWindowRef();
    PlatformSetDoubleClickInterval(0.5);
    splitter->SetFrameAndLayout(Rect(0, 191, 300, 200), true);
    ClickAt(w, Grip());
    ClickAt(w, Grip());  // no flag: two ordinary clicks
    EXPECT_EQ(Right(), 200);

    splitter->SetCollapseFlags(CViewResizer::kCollapseOnDoubleClick);
    RunMainLoopFor(std::chrono::milliseconds(600));
    ClickAt(w, Grip());
    ClickAt(w, Grip());
    EXPECT_TRUE(splitter->IsCollapsed());
    EXPECT_FALSE(right->IsOwnVisible());
    RunMainLoopFor(std::chrono::milliseconds(600));
    const QPointF edge(397, 150);  // the glued splitter's visible part
    ClickAt(w, edge);
    ClickAt(w, edge);
    EXPECT_FALSE(splitter->IsCollapsed());
    EXPECT_EQ(Right(), 200);  // the place it had, as a fraction of the content
    EXPECT_TRUE(right->IsOwnVisible());

    RunMainLoopFor(std::chrono::milliseconds(600));
    ClickAt(w, Grip());
    ClickAt(w, QPointF(Grip().x() + 5, 150));  // 5 points apart: two single clicks
    EXPECT_FALSE(splitter->IsCollapsed());
}

TEST_F(SplitterTest, ItIsGrabbedByItsStylesMarginOrItsHotRectangles) {
    struct Case {
        int style;
        float thickness;
        std::vector<std::pair<float, bool>> hits;  // x, hit
    } cases[] = {
        {1, 1, {{196, false}, {197, true}, {201, true}, {202, false}}},
        {2, 0, {{199, true}, {200, false}, {198, false}}},
    };
    for (const Case& c : cases) {
        splitter->SetStyle(c.style);
        EXPECT_EQ(splitter->GetThickness(), c.thickness);
        splitter->SetFrameAndLayout(Rect(0, 200 - c.thickness, 300, 200), false);
        for (const auto& [x, hit] : c.hits)
            EXPECT_EQ(splitter->HitTest(FloatPoint{150, x}), hit) << c.style << " at " << x;
    }
    splitter->SetHotRect("header", Rect(0, 300, 20, 320));
    EXPECT_TRUE(splitter->HitTest(FloatPoint{10, 310}));
    EXPECT_FALSE(splitter->HitTest(FloatPoint{20, 310}));
}
