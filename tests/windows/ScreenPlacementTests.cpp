// Screens for windows: Cocoa frames over the displays, the available area
// less docked palettes, the best and the placement screens.

#include "WindowGeometryTestSupport.h"

#include "AppKit/NSScreen.h"
#include "foundation/ObjectRef.h"
#include "windows/WindowPreferences.h"

#include <cmath>

using namespace geometrytest;

namespace {

using ScreenTest = GeometryTest;

// The screen list is read anew on each call, so an index means the arrangement in force at that
// moment. Index 0 is the first screen of the latest Arrange.
NSScreen* ScreenAt(NSUInteger index) { return static_cast<NSScreen*>(NSScreen::screens()->objectAtIndex(index)); }

TEST_F(ScreenTest, ScreensHaveCocoaFramesFromTheFirstScreensBottom) {
    NSAutoreleasePool pool;
    Arrange({{mainDisplay, CGRectMake(0, 0, 1440, 900)}, {mainDisplay + 1000, CGRectMake(1440, 0, 1280, 800)},
             {mainDisplay + 2000, CGRectMake(-1024, 900, 1024, 768)}});
    ASSERT_EQ(NSScreen::screens()->count(), 3u);
    EXPECT_TRUE(CGRectEqualToRect(ScreenAt(0)->frame(), CGRectMake(0, 0, 1440, 900)));
    // Cocoa measures upward from the first screen's bottom edge, so a display's bottom is 900
    // minus its global bottom. Here that is 900 - 800 = 100.
    EXPECT_TRUE(CGRectEqualToRect(ScreenAt(1)->frame(), CGRectMake(1440, 100, 1280, 800)));
    // The display hangs below the first one: its global bottom is 900 + 768 = 1668, and 900 - 1668
    // = -768.
    EXPECT_TRUE(CGRectEqualToRect(ScreenAt(2)->frame(), CGRectMake(-1024, -768, 1024, 768)));
    // Back in global top-left coordinates for windows.
    EXPECT_EQ(GetScreenAvailableRect(ScreenAt(1), false), Rect(0, 1440, 800, 2720));
    // Rect takes top, left, bottom, right. The flip undoes the Cocoa frame of -768 and gives top
    // 900 and bottom 1668 again.
    EXPECT_EQ(GetScreenAvailableRect(ScreenAt(2), false), Rect(900, -1024, 1668, 0));
    // A null screen stands for the first one.
    EXPECT_EQ(GetScreenAvailableRect(nullptr, false), Rect(0, 0, 900, 1440));
}

TEST_F(ScreenTest, ScreenOfARemovedDisplayHasNoFrame) {
    NSAutoreleasePool pool;
    UseTwoScreens();
    // The object is held across the rearrangement because the test goes on asking it after its
    // display has left the list.
    ObjectRef<NSScreen*> second(ScreenAt(1));
    UseOneScreen();
    EXPECT_TRUE(CGRectEqualToRect(second->frame(), NSZeroRect));
    EXPECT_EQ(NSScreen::screenForDisplay(mainDisplay + 1000), nullptr);
}

TEST_F(ScreenTest, BestScreenHoldsMostOfTheRectangle) {
    NSAutoreleasePool pool;
    UseTwoScreens();
    // The second screen begins at h = 1440, so a rectangle's share on each side of that line
    // decides which screen is best.
    struct Case {
        Rect rect;
        NSUInteger screen;
    } cases[] = {
        {Rect(100, 100, 400, 500), 0},
        {Rect(100, 1300, 400, 1700), 1},   // 260 of 400 on the second
        {Rect(100, 1200, 400, 1600), 0},   // 240 of 400 on the first
        {Rect(5000, 5000, 5100, 5100), 0}, // on none: the first
    };
    for (const Case& c : cases) {
        Rect area;
        NSScreen* best = GetBestScreenForRect(c.rect, false, &area);
        // The screens are compared with isEqual, so the test doesn't demand the very same object
        // on each request.
        EXPECT_TRUE(best->isEqual(ScreenAt(c.screen))) << c.rect;
        EXPECT_EQ(area, GetScreenAvailableRect(ScreenAt(c.screen), false));
    }
}

// The three displays differ in area: 1,296,000 for the first, 2,304,000 for the second and 480,000
// for the third. Largest, smallest and first are thus three different answers, except that 'none'
// also ends at the first.
TEST_F(ScreenTest, PlacementSelectors) {
    NSAutoreleasePool pool;
    Arrange({{mainDisplay, CGRectMake(0, 0, 1440, 900)}, {mainDisplay + 1000, CGRectMake(1440, 0, 1920, 1200)},
             {mainDisplay + 2000, CGRectMake(-800, 0, 800, 600)}});
    Rect area;
    EXPECT_TRUE(GetPlacementScreen(kScreenLargest, nullptr, false, false, &area)->isEqual(ScreenAt(1)));
    EXPECT_EQ(area, Rect(0, 1440, 1200, 3360));
    EXPECT_TRUE(GetPlacementScreen(kScreenSmallest, nullptr, false, false, nullptr)->isEqual(ScreenAt(2)));
    EXPECT_TRUE(GetPlacementScreen(kScreenWithMenuBar, nullptr, false, false, nullptr)->isEqual(ScreenAt(0)));
    EXPECT_TRUE(GetPlacementScreen('none', nullptr, false, false, nullptr)->isEqual(ScreenAt(0)));

    // The window spans h 2000 to 2600, wholly within the second display's 1440 to 3360.
    TestWindow window({100, 2000, 500, 2600});
    EXPECT_TRUE(
        GetPlacementScreen(kScreenNearestWindow, window.GetWindowRef(), false, false, nullptr)->isEqual(ScreenAt(1)));
    // The second entry point answers in whole QuickDraw coordinates. The display's edges are whole
    // already, so rounding changes nothing here.
    QDRect rounded;
    GetPlacementScreenRect(kScreenNearestWindow, window.GetWindowRef(), false, false, &rounded);
    EXPECT_EQ(rounded, (QDRect{0, 1440, 1200, 3360}));
}

// Palettes (floating windows) at the screen's edges and how much they take.
struct PaletteCase {
    const char* name;
    QDRect structure;
    // Whether the palette can be resized matters as much as its place: the same wide palette at
    // the top takes room when fixed and none when resizable.
    bool resizable;
    Rect expected;
};

class DockedPaletteTest : public GeometryTest, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(DockedPaletteTest, AvailableAreaLeavesRoomForIt) {
    NSAutoreleasePool pool;
    const PaletteCase& c = GetParam();
    // The cases give the outer frame, but a window is made from its content, so the title bar's
    // height is taken off the top first.
    const QDRect content = {SInt16(c.structure.top + kWindowTitleBarHeight), c.structure.left, c.structure.bottom,
                            c.structure.right};
    TestWindow palette(content, kFloatingWindowClass,
                       WindowAttributes(kWindowStandardFloatingAttributes) | (c.resizable ? WindowAttributes(kWindowResizableAttribute) : 0u));
    QDRect structure;
    GetWindowBounds(palette.GetWindowRef(), kWindowStructureRgn, &structure);
    // The expected areas are worked out from the outer frame, so the case stops here if the window
    // came out with another one.
    ASSERT_EQ(structure, c.structure);
    EXPECT_EQ(GetScreenAvailableRect(nullptr, true), c.expected);
    EXPECT_EQ(GetScreenAvailableRect(nullptr, false), Rect(0, 0, 900, 1440));
}

// A docked palette takes its own extent plus a gap of 3: 1340 - 3 = 1337 at the right, 205 + 3 =
// 208 at the left, 40 + 3 = 43 at the top, 860 - 3 = 857 at the bottom. The left one counts
// although it stands 5 away from the edge.
INSTANTIATE_TEST_SUITE_P(
    Edges, DockedPaletteTest,
    ::testing::Values(
        PaletteCase{"TallAtRight", {100, 1340, 600, 1440}, true, Rect(0, 0, 900, 1337)},
        PaletteCase{"TallNearLeft", {100, 5, 600, 205}, true, Rect(0, 208, 900, 1440)},
        PaletteCase{"WideAtTopFixed", {0, 200, 40, 1000}, false, Rect(43, 0, 900, 1440)},
        PaletteCase{"WideAtTopResizable", {0, 200, 40, 1000}, true, Rect(0, 0, 900, 1440)},
        PaletteCase{"WideAtBottomFixed", {860, 200, 900, 1000}, false, Rect(0, 0, 857, 1440)},
        PaletteCase{"InTheMiddle", {300, 600, 600, 700}, true, Rect(0, 0, 900, 1440)},
        // Taking more than half of the screen: as if there were no docks.
        PaletteCase{"MoreThanHalf", {0, 0, 900, 800}, false, Rect(0, 0, 900, 1440)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, HiddenPalettesAndPalettesOfAnotherScreenTakeNoRoom) {
    NSAutoreleasePool pool;
    UseTwoScreens();
    // This palette stands where a visible one would cut the first screen's right edge to 1337. The
    // final false keeps it hidden, so the edge stays at 1440.
    TestWindow hidden({122, 1340, 600, 1440}, kFloatingWindowClass, kWindowStandardFloatingAttributes, false);
    TestWindow elsewhere({122, 2620, 600, 2720}, kFloatingWindowClass, kWindowStandardFloatingAttributes);
    EXPECT_EQ(GetScreenAvailableRect(ScreenAt(0), true), Rect(0, 0, 900, 1440));
    // The palette at 2620 narrows its own screen to 2620 - 3 = 2617 and leaves the first screen
    // whole.
    EXPECT_EQ(GetScreenAvailableRect(ScreenAt(1), true), Rect(0, 1440, 800, 2617));
}

TEST_F(ScreenTest, RoundingOutward) {
    // Top and left go down and bottom and right go up, also below zero: -1.5 becomes -2 and -1.2
    // becomes -1. An empty rectangle stays empty, 3.5 to 3.5 giving 3 to 3 and not 3 to 4. One
    // infinite edge makes the whole result zero.
    struct Case {
        Rect rect;
        QDRect rounded;
    } cases[] = {
        {Rect(1.5f, 2.5f, 10.2f, 20.7f), {1, 2, 11, 21}},
        {Rect(-1.5f, -2.5f, -1.2f, 0.2f), {-2, -3, -1, 1}},
        {Rect(3.5f, 4.5f, 3.5f, 4.5f), {3, 4, 3, 4}},
        {Rect(0, 0, INFINITY, 10), {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QDRectRoundedOutward(c.rect), c.rounded) << c.rect;
}

TEST_F(ScreenTest, TheDockListStaysEmpty) {
    // Even with the preference on and the list refreshed, no dock is found, so the available area
    // must remain the full screen.
    SetBoolean(kPrefLeaveRoomForDragThing, true);
    RefreshDragThingDocks();
    EXPECT_EQ(GetDragThingDocks().GetCount(), 0);
    EXPECT_EQ(GetScreenAvailableRect(nullptr, true), Rect(0, 0, 900, 1440));
}

}  // namespace
