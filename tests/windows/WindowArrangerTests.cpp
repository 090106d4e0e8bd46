// Stacking and tiling document windows by kind, over the 1440 x 900 main
// screen; windows have a 22-point title bar and a minimum of 256 x 96.

#include "WindowGeometryTestSupport.h"

#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/ThemeCursor.h"
#include "HIToolbox/WindowCollapse.h"
#include "windows/MWindowArranger.h"

#include <set>

using namespace geometrytest;

namespace {

// Checks where an arranger puts document windows on the screen and which windows it leaves alone.
// The fixture fills the table of window kinds through TextArranger; a test then opens windows,
// arranges them by a code and compares their content rectangles from front to back. Rectangles
// read top, left, bottom, right, and a content top of 22 leaves room for the title bar. The kind
// table belongs to the class, not to one arranger, so the fixture empties it before and after each
// test.
class TextArranger : public MWindowArranger {
public:
    // The order matters to KindTableHoldsAtMost32, which expects 'DskB' at index 4, the last of
    // the five.
    void AddArrangeableWindowClasses() override {
        for (OSType kind : {'TxtW', 'ScrW', 'RslW', 'TxEW', 'DskB'})
            AddArrangeableClass(kind);
    }
};

class ArrangerTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        MWindowArranger::RemoveAllArrangeableClasses();
        arranger.AddArrangeableWindowClasses();
    }
    void TearDown() override {
        windows.clear();
        MWindowArranger::RemoveAllArrangeableClasses();
        GeometryTest::TearDown();
    }
    // n windows, the last made in front.
    void Open(int n, QDRect content = {100, 100, 400, 500}) {
        for (int i = 0; i < n; ++i)
            windows.push_back(std::make_unique<TestWindow>(content));
    }
    // With three windows Front(0) is windows[2]; the index must stay below the window count.
    TestWindow& Front(int i) { return *windows[windows.size() - 1 - i]; }
    std::vector<Rect> FramesFrontToBack() {
        std::vector<Rect> frames;
        for (int i = 0; i < int(windows.size()); ++i)
            frames.push_back(Front(i).Content());
        return frames;
    }

    TextArranger arranger;
    std::vector<std::unique_ptr<TestWindow>> windows;
};

TEST_F(ArrangerTest, KindTableHoldsAtMost32) {
    EXPECT_EQ(MWindowArranger::CountArrangeableClasses(), 5);
    OSType kind = 0;
    EXPECT_TRUE(MWindowArranger::GetArrangeableClass(4, &kind));
    EXPECT_EQ(kind, OSType('DskB'));
    EXPECT_FALSE(MWindowArranger::GetArrangeableClass(5, &kind));
    // Five kinds are in, so the 27 passes for i = 5 to 31 fill the table to 32. Adding i to 'Kd00'
    // changes its last character, giving a new code each time; the kind after that is refused and
    // the count stays.
    for (int i = 5; i < 32; ++i)
        EXPECT_TRUE(MWindowArranger::AddArrangeableClass('Kd00' + i));
    EXPECT_FALSE(MWindowArranger::AddArrangeableClass('full'));
    EXPECT_EQ(MWindowArranger::CountArrangeableClasses(), 32);
}

TEST_F(ArrangerTest, StackingCascadesFromTheBackWindow) {
    Open(3);
    EXPECT_EQ(arranger.ArrangeWindows(kScreenWithMenuBar, kCascadeDownRight), noErr);
    // The back window, listed last, starts at top 22 and left 0. Each window in front of it moves
    // 22 right and 22 down. The width stays 849 (893 - 44), but the bottom stays at 900, so the
    // heights shrink from 878 to 834.
    EXPECT_EQ(FramesFrontToBack(),
              (std::vector<Rect>{Rect(66, 44, 900, 893), Rect(44, 22, 900, 871), Rect(22, 0, 900, 849)}));
    for (auto& window : windows)
        EXPECT_EQ(window->zoomedCalls, 1);
    // Arranged again: nothing moves, no document state changes.
    arranger.ArrangeWindows(kScreenWithMenuBar, kCascadeDownRight);
    for (auto& window : windows)
        EXPECT_EQ(window->zoomedCalls, 1);
}

struct TileCase {
    const char* name;
    OSType code;
    int windows;
    std::vector<Rect> frames;  // front to back; windows beyond stay where they were
};

class TilingTest : public ArrangerTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TilingTest, FramesFrontToBack) {
    const TileCase& c = GetParam();
    Open(c.windows);
    arranger.ArrangeWindows(kScreenWithMenuBar, c.code);
    std::vector<Rect> frames = FramesFrontToBack();
    // Windows past the listed frames must still have the rectangle Open gave them; with '2Acr' and
    // five windows these are indexes 2 to 4.
    for (std::size_t i = c.frames.size(); i < frames.size(); ++i)
        EXPECT_EQ(frames[i], Rect(100, 100, 400, 500)) << "window " << i << " was not to move";
    frames.resize(c.frames.size());
    EXPECT_EQ(frames, c.frames);
}

// The screen is cut into equal slots, and neighbours each give up 2 points where they meet. Three
// across get slots of 480, so the second runs from 480 + 2 = 482 to 960 - 2 = 958. Three down get
// slots of 300: the second starts at 300 + 2 + 22 for the title bar = 324 and ends at 600 - 2 =
// 598.
INSTANTIATE_TEST_SUITE_P(
    Codes, TilingTest,
    ::testing::Values(
        TileCase{"AllAcross", 'TAcr', 3, {Rect(22, 0, 900, 478), Rect(22, 482, 900, 958), Rect(22, 962, 900, 1440)}},
        TileCase{"AllDown", 'TDwn', 3, {Rect(22, 0, 298, 1440), Rect(324, 0, 598, 1440), Rect(624, 0, 900, 1440)}},
        TileCase{"TwoAcrossOfFive", '2Acr', 5, {Rect(22, 0, 900, 718), Rect(22, 722, 900, 1440)}},
        TileCase{"TwoDownOfThree", '2Dwn', 3, {Rect(22, 0, 448, 1440), Rect(474, 0, 900, 1440)}},
        // Six across at the minimum width 255: five columns of 288, then the
        // sixth starts again at the left edge.
        TileCase{"AcrossPastTheMinimum",
                 'TAcr',
                 6,
                 {Rect(22, 0, 900, 286), Rect(22, 290, 900, 574), Rect(22, 578, 900, 862), Rect(22, 866, 900, 1150),
                  Rect(22, 1154, 900, 1440), Rect(22, 0, 900, 286)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArrangerTest, GridColumnsAndRows) {
    struct Case {
        int n;
        std::size_t columns, rows;
    } cases[] = {{6, 3, 2}, {5, 2, 3}, {3, 2, 2}, {1, 1, 1}};
    for (const Case& c : cases) {
        // Open adds to the windows already there, so without this the second case would arrange
        // eleven.
        windows.clear();
        Open(c.n);
        arranger.ArrangeWindows(kScreenWithMenuBar, kArrangeGrid);
        // Windows in one column share a left edge and those in one row a top edge, so the set
        // sizes are the columns and rows.
        std::set<float> lefts, tops;
        for (const Rect& frame : FramesFrontToBack()) {
            lefts.insert(frame.left);
            tops.insert(frame.top);
        }
        EXPECT_EQ(lefts.size(), c.columns) << c.n;
        EXPECT_EQ(tops.size(), c.rows) << c.n;
    }
}

TEST_F(ArrangerTest, OnlyVisibleDocumentWindowsOfTheKindsMove) {
    Open(1);
    TestWindow other({100, 100, 400, 500});
    other.kind = 'Othr';
    TestWindow hidden({100, 100, 400, 500}, kDocumentWindowClass, kWindowStandardDocumentAttributes, false);
    TestWindow palette({122, 100, 400, 500}, kFloatingWindowClass, kWindowStandardFloatingAttributes);
    TestWindow fullScreen({100, 100, 400, 500});
    fullScreen.FullScreenEnterStarted();
    TestWindow collapsed({100, 100, 400, 500});
    ASSERT_EQ(noErr, CollapseWindow(collapsed.GetWindowRef(), true));
    arranger.ArrangeWindows(kScreenWithMenuBar, kArrangeAllAcross);
    // One window across fills the whole width. Had another been counted, the screen would be split
    // and the right edge would fall short of 1440.
    EXPECT_EQ(Front(0).Content(), Rect(22, 0, 900, 1440));
    for (TestWindow* unmoved : {&other, &hidden, &fullScreen, &collapsed})
        EXPECT_EQ(unmoved->Content(), Rect(100, 100, 400, 500));
    EXPECT_EQ(palette.Content(), Rect(122, 100, 400, 500));
}

TEST_F(ArrangerTest, EmptyKindTableArrangesNothing) {
    MWindowArranger::RemoveAllArrangeableClasses();
    Open(2);
    arranger.ArrangeWindows(kScreenWithMenuBar, kArrangeGrid);
    arranger.ArrangeWindows(kScreenWithMenuBar, kCascadeDownRight);
    for (const Rect& frame : FramesFrontToBack())
        EXPECT_EQ(frame, Rect(100, 100, 400, 500));
}

TEST_F(ArrangerTest, TinyScreensAndWindowsWithoutLimitsDoNotDivideByZero) {
    Arrange({{mainDisplay, CGRectMake(0, 0, 2, 2)}});
    for (int i = 0; i < 3; ++i) {
        windows.push_back(std::make_unique<TestWindow>(QDRect{0, 0, 1, 1}, kPlainWindowClass, kWindowNoAttributes));
        // A zero minimum cannot serve as a divisor when working out how many windows fit.
        windows.back()->minimum = {0, 0};
    }
    for (OSType code : std::vector<OSType>{kArrangeAllAcross, kArrangeTwoAcross, kArrangeAllDown, kArrangeTwoDown,
                                           kArrangeGrid, kCascadeDownRight, kCascadeDownLeft})
        EXPECT_EQ(arranger.ArrangeWindows(kScreenWithMenuBar, code), noErr);
    for (const Rect& frame : FramesFrontToBack()) {
        EXPECT_GE(frame.left, 0);
        EXPECT_LE(frame.right, 2);
    }
}

TEST_F(ArrangerTest, CursorIsAskedOfTheWindowNowUnderTheMouse) {
    Open(1);
    int asked = 0;
    EventTypeSpec cursorChange = {kEventClassWindow, 40};
    // The lambda captures nothing, so it can serve as a plain callback; the counter reaches it
    // through the user data pointer. Returning noErr marks the event as handled, which keeps the
    // I-beam in place.
    auto handler = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        WindowRef window = nullptr;
        GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
        HIPoint where{};
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where);
        if (window && where.x == 700 && where.y == 500)
            ++*static_cast<int*>(data);
        return noErr;
    };
    EventHandlerRef installed = nullptr;
    InstallEventHandler(GetWindowEventTarget(Front(0).GetWindowRef()), handler, 1, &cursorChange, &asked, &installed);
    SelectWindow(Front(0).GetWindowRef());
    // The point lies outside the window's first content, which ends at right 500 and bottom 400,
    // and inside it once arranged.
    NoteInputState(0, 0, HIPoint{700, 500}, true);
    SetThemeCursor(kThemeIBeamCursor);
    arranger.ArrangeWindows(kScreenWithMenuBar, kArrangeAllAcross);  // now under the mouse
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetCurrentThemeCursor(), kThemeIBeamCursor) << "the window set its own cursor";

    RemoveEventHandler(installed);
    arranger.ArrangeWindows(kScreenWithMenuBar, kArrangeAllAcross);
    EXPECT_EQ(GetCurrentThemeCursor(), kThemeArrowCursor) << "unhandled: the arrow";

    NoteInputState(0, 0, HIPoint{700, 10}, true);  // the title bar of a window of ours
    // The cursor is already the arrow here, so the I-beam is set again to make the change show.
    SetThemeCursor(kThemeIBeamCursor);
    UpdateCursorAtMouseLocation();
    EXPECT_EQ(GetCurrentThemeCursor(), kThemeArrowCursor);
}

}  // namespace
