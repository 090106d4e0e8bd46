// Zoomed frames, zooming, cascading, and keeping windows on their screens.
// The main screen is 1440 x 900; document windows have a 22-point title bar
// and no side structure.

#include "WindowGeometryTestSupport.h"

#include "HIToolbox/CarbonEventTargets.h"
#include "foundation/ObjectRef.h"
#include "windows/WindowFitting.h"
#include "windows/WindowPreferences.h"

using namespace geometrytest;

namespace {

using ZoomTest = GeometryTest;

TEST_F(ZoomTest, StandardFrameWithoutATextViewIs850Wide) {
    TestWindow window({100, 700, 400, 1200});
    EXPECT_EQ(window.GetStandardWidth(false), 850);
    EXPECT_EQ(window.GetStandardWidth(true), 32767);
    // Rect lists top, left, bottom, right. The window's own left edge of 700 plays no part here:
    // the frame starts at the screen's left edge, and its top of 22 leaves the title bar just
    // inside the screen.
    EXPECT_EQ(window.GetStandardFrame(nullptr), Rect(22, 0, 900, 850));
    window.SetZoomToMaximum(true);
    // The width of 32767 is cut off by the screen's 1440 points.
    EXPECT_EQ(window.GetStandardFrame(nullptr), Rect(22, 0, 900, 1440));
}

TEST_F(ZoomTest, StandardWidthFollowsThePageGuide) {
    Prefs().SetShort(Remember(kPrefEditingWindowPageGuideWidth), 80);
    TestWindow window({100, 100, 400, 500});
    window.textView = std::make_unique<TestTextView>();
    EXPECT_EQ(window.GetStandardWidth(false), 850) << "no page guide, no wrap";
    window.pageGuide = true;
    // 80 characters of 7 points, the view's left edge (40.7, floored) and 32.
    EXPECT_EQ(window.GetStandardWidth(false), 560 + 40 + 32);
    EXPECT_EQ(window.GetZoomedWidth(), 632);
    // The guide is still on, but a hidden text view counts as none, so the width falls back to
    // 850.
    window.textView->visible = false;
    EXPECT_EQ(window.GetStandardWidth(false), 850);
}

TEST_F(ZoomTest, ZoomInPlaceKeepsTheCornerAndShiftsBackOnScreen) {
    SetBoolean(kPrefZoomWindowsInPlace, true);
    struct Case {
        QDRect content;
        Rect zoomed;
    } cases[] = {
        {{100, 100, 400, 500}, Rect(22, 100, 900, 950)},    // only moved up to fit the height
        {{100, 700, 400, 1200}, Rect(22, 590, 900, 1440)},  // shifted left by the excess
    };
    // The left edge stays while it can: 100 + 850 = 950 fits, but 700 + 850 = 1550 is 110 too far,
    // so the left moves from 700 to 590.
    for (const Case& c : cases) {
        TestWindow window(c.content);
        EXPECT_EQ(window.GetStandardFrame(nullptr), c.zoomed) << c.content;
    }
    // A height limit keeps the top.
    TestWindow limited({100, 100, 400, 500});
    limited.maximum = {400, 32767};
    // The frame does not move up to gain height, so the top stays at 100. The expected bottom of
    // 499 makes it 399 points high, one less than the limit.
    EXPECT_EQ(limited.GetStandardFrame(nullptr), Rect(100, 100, 499, 950));
}

TEST_F(ZoomTest, TallPaletteAtTheRightStopsTheZoomThreePointsShort) {
    SetBoolean(kPrefLeaveRoomForPalettes, true);
    TestWindow palette({122, 1340, 600, 1440}, kFloatingWindowClass, kWindowStandardFloatingAttributes);
    TestWindow window({100, 100, 400, 500});
    window.SetZoomToMaximum(true);
    // The palette's left edge is at 1340, and 1340 - 3 = 1337. Even when zoomed to the maximum,
    // the window stops there.
    EXPECT_EQ(window.GetStandardFrame(nullptr), Rect(22, 0, 900, 1337));
    // A floating window never leaves room.
    palette.SetZoomToMaximum(true);
    EXPECT_EQ(palette.GetStandardFrame(nullptr).right, 1440);
}

TEST_F(ZoomTest, ZoomingOutAndBack) {
    TestWindow window({100, 100, 400, 500});
    EXPECT_FALSE(window.IsZoomed());
    EXPECT_TRUE(window.SetZoomed(true));
    EXPECT_EQ(window.Content(), Rect(22, 0, 900, 850));
    EXPECT_TRUE(window.IsZoomed());
    EXPECT_TRUE(window.SetZoomed(false));
    // Zooming back restores the frame from before the zoom.
    EXPECT_EQ(window.Content(), Rect(100, 100, 400, 500));
    EXPECT_EQ(window.zoomedCalls, 2);
}

// The row and the column wrap separately: for down and right, top is 22 + 22 * (index mod 4) and
// left is 22 * (index mod 37). Index 5 gives row 1 and column 5, so 44 and 110; index 37 gives row
// 1 again but column 0, so 44 and 0. An unknown style gives 0, 0, without the title bar's offset.
TEST_F(ZoomTest, CascadeOriginsStepByTheTitleBarAndWrap) {
    TestWindow window({100, 100, 400, 500});
    // Base 612 x 792 one title bar below the top: 37 columns, 4 rows.
    struct Case {
        SInt32 index;
        OSType style;
        SInt16 top, left;
    } cases[] = {
        {0, kCascadeDownRight, 22, 0},   {1, kCascadeDownRight, 44, 22},  {3, kCascadeDownRight, 88, 66},
        {4, kCascadeDownRight, 22, 88},  {5, kCascadeDownRight, 44, 110}, {37, kCascadeDownRight, 44, 0},
        {2, kCascadeDownLeft, 66, -44},  {2, kCascadeDownOnly, 66, 0},    {5, kCascadeAtOrigin, 22, 0},
        {1, 'what', 0, 0},
    };
    for (const Case& c : cases) {
        SInt16 top = -1, left = -1;
        window.GetCascadeOrigin(c.index, c.style, kScreenWithMenuBar, &top, &left);
        EXPECT_EQ(top, c.top) << c.index;
        EXPECT_EQ(left, c.left) << c.index;
    }
    QDRect frame;
    window.GetCascadeFrame(2, kCascadeDownRight, kScreenWithMenuBar, &frame);
    // The origin for index 2 is 66, 44. The frame runs down to the screen's bottom, and its right
    // edge of 893 makes it 849 wide.
    EXPECT_EQ(frame, (QDRect{66, 44, 900, 893}));
}

TEST_F(ZoomTest, CascadeWithADefaultPositionUsesItsSize) {
    auto key = Adopt(CopyDefaultPositionKey(CFSTR("TextWindow")));
    SetRect(key.Get(), {50, 100, 450, 700});
    TestWindow window({100, 100, 400, 500});
    SetBoolean(kPrefCascadeNewWindows, true);
    // The stored position is 400 high and 600 wide, and index 1 moves it by 22 both ways: 50 + 22
    // = 72 and 100 + 22 = 122. The window's own 300 by 400 is dropped.
    window.CascadeWindow(1);
    EXPECT_EQ(window.Content(), Rect(72, 122, 472, 722));
}

TEST_F(ZoomTest, WindowWithoutTitleBarCascadesInPlace) {
    TestWindow plain({100, 100, 400, 500}, kPlainWindowClass, kWindowNoAttributes);
    SInt16 top = -1, left = -1;
    // With no title bar there is no height to step by, so even index 7 stays at 0, 0.
    plain.GetCascadeOrigin(7, kCascadeDownRight, kScreenWithMenuBar, &top, &left);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(left, 0);
}

TEST_F(ZoomTest, FitRectOnScreenKeepsLimitsAndEdges) {
    TestWindow window({100, 100, 400, 500});
    struct Case {
        Rect in;
        Rect out;
    } cases[] = {
        {Rect(10, 100, 310, 500), Rect(22, 100, 322, 500)},       // under the title bar's room
        {Rect(100, 1200, 400, 1700), Rect(100, 940, 400, 1440)},  // moved back from the right
        {Rect(100, 0, 400, 2000), Rect(100, 0, 400, 1440)},       // wider than the screen
        {Rect(100, 100, 150, 200), Rect(100, 100, 196, 356)},     // grown to the minimum
        {Rect(800, 100, 1000, 500), Rect(700, 100, 900, 500)},    // moved up from the bottom
    };
    for (const Case& c : cases) {
        Rect r = c.in;
        EXPECT_TRUE(FitRectOnScreen(window, &r));
        EXPECT_EQ(r, c.out) << c.in;
    }
    // Without limits the current content size serves.
    window.minimum = {0, 0};
    window.maximum = {0, 0};
    Rect r(10, 20, 30, 40);
    EXPECT_TRUE(FitRectOnScreen(window, &r));
    // The 20 by 20 rectangle grows to the window's 300 by 400, and its top moves from 10 to 22: 22
    // + 300 = 322 and 20 + 400 = 420.
    EXPECT_EQ(r, Rect(22, 20, 322, 420));
}

TEST_F(ZoomTest, TitleBarNeedsRoomUnderPalettes) {
    TestWindow window({100, 100, 400, 500});  // title bar {78, 100, 100, 500}
    EXPECT_FALSE(TitleBarNeedsRoom(window, Rect(100, 100, 400, 500)));
    EXPECT_TRUE(TitleBarNeedsRoom(window, Rect(10, 100, 310, 500))) << "title bar above the screen";
    EXPECT_TRUE(TitleBarNeedsRoom(window, Rect(100, 1600, 400, 2000))) << "off the screen";
    EXPECT_TRUE(TitleBarNeedsRoom(window, Rect(100, 100, 150, 200))) << "below the minimum size";
    struct Case {
        QDRect paletteContent;
        bool needsRoom;
    } cases[] = {
        {{82, 90, 300, 510}, true},   // covers the whole title bar
        {{82, 90, 300, 480}, true},   // leaves 20 points of it
        {{82, 90, 300, 470}, false},  // leaves 30 points
        {{82, 300, 300, 320}, false}, // a narrow one in the middle
    };
    for (const Case& c : cases) {
        // Made inside the loop, so each palette is gone before the next case. The cases place the
        // threshold between 20 and 30 free points at one end; the narrow palette leaves 200 points
        // on one side and 180 on the other.
        TestWindow palette(c.paletteContent, kFloatingWindowClass, kWindowStandardFloatingAttributes);
        EXPECT_EQ(TitleBarNeedsRoom(window, Rect(100, 100, 400, 500)), c.needsRoom) << c.paletteContent;
    }
}

TEST_F(ZoomTest, MoveAndResizeFitsABadlyPlacedWindow) {
    TestWindow window({100, 100, 400, 500});
    TestWindow palette({60, 0, 120, 1440}, kFloatingWindowClass, kWindowStandardFloatingAttributes);
    EXPECT_TRUE(window.MoveAndResize(Rect(200, 100, 500, 500)));
    EXPECT_EQ(window.Content(), Rect(200, 100, 500, 500));
    // Its title bar under the palette: fitted into the screen area, which
    // palettes do not change without the preference.
    EXPECT_TRUE(window.MoveAndResize(Rect(100, 100, 400, 500)));
    EXPECT_EQ(window.Content(), Rect(100, 100, 400, 500));
    EXPECT_TRUE(window.MoveAndResize(Rect(-50, 100, 250, 500)));
    EXPECT_EQ(window.Content(), Rect(22, 100, 322, 500));
}

TEST_F(ZoomTest, ConstrainToScreenBringsTheWindowBack) {
    TestWindow window({100, 100, 400, 500});
    // The rectangle passed in is the one judged, and the window moves only when that needs
    // correcting. Here the right edge comes back from 1900 to 1440, and the width of 400 puts the
    // left at 1040.
    ConstrainToScreen(window, Rect(100, 1500, 400, 1900));
    EXPECT_EQ(window.Content(), Rect(100, 1040, 400, 1440));
    ConstrainToScreen(window, Rect(300, 300, 600, 700));  // fine where it is: untouched
    EXPECT_EQ(window.Content(), Rect(100, 1040, 400, 1440));
    ConstrainToScreen(window, Rect(1000, -900, 1300, -500));
    EXPECT_EQ(window.Content(), Rect(600, 0, 900, 400));
}

TEST_F(ZoomTest, ClampXToScreen) {
    UseTwoScreens();
    EXPECT_EQ(ClampXToScreen(5, -30, Rect(0, 0, 100, 100)).h, 0);
    // The rectangle picks the screen whose edges count: lying at 2000, it allows positions past
    // the main screen's 1440, up to 2720. The vertical part goes through unchanged.
    EXPECT_EQ(ClampXToScreen(5, 3000, Rect(0, 2000, 100, 2100)).h, 2720);
    EXPECT_EQ(ClampXToScreen(5, 700, Rect(0, 0, 100, 100)).v, 5);
}

TEST_F(ZoomTest, FullScreenContentSizeKeepsTheWidthUnlessHogging) {
    TestWindow window({100, 100, 400, 500});
    Prefs().SetFloat(Remember(kPrefFullScreenWidthThreshold), 0.5f);
    // The size travels both ways in one parameter: the suggestion goes in, and the handler's
    // answer is read back from the same place.
    auto ask = [&] {
        StEventRef event(kEventClassWindow, kEventWindowGetFullScreenContentSize);
        HISize suggested = {1440, 878};
        SetEventParameter(event, 'dims', typeHISize, sizeof suggested, &suggested);
        const OSStatus status = window.HandleFullScreenContentSize(event);
        GetEventParameter(event, 'dims', typeHISize, nullptr, sizeof suggested, nullptr, &suggested);
        return std::make_pair(status, suggested);
    };
    auto [status, size] = ask();
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(size.width, 400);
    EXPECT_EQ(size.height, 878);

    window.MoveAndResize(Rect(100, 100, 400, 900));  // wider than half the screen
    EXPECT_EQ(ask().first, eventNotHandledErr);
    // Back to 400 wide, under half of 1440, so that the next refusal comes from the preference
    // alone.
    window.MoveAndResize(Rect(100, 100, 400, 500));
    SetBoolean(kPrefFullScreenWindowsHogScreen, true);
    EXPECT_EQ(ask().first, eventNotHandledErr);
}

}  // namespace
