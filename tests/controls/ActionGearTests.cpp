// The action gear: a push button without a menu (a press released inside
// hits part 10, released outside hits nothing), a menu that opens under the
// gear or, near the bottom of the screen, above it.
#include "controls/CActionGearHIView.h"

#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "foundation/DrawingUtilities.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using testsupport::RunMainLoopFor;

namespace {

// Puts one gear into a real window and checks what it reports for a press and where its menu would
// open. GearWindow builds the window, and a handler on the control collects the part of each hit
// event in hits. PressAndRelease plays a whole click through the platform's mouse events, after
// which a test reads hits or the state of the gear. The release comes from a timer, so the helper
// runs the main event loop before it returns.
struct GearWindow {
    WindowRef window = nullptr;
    HIViewRef view = nullptr;
    CActionGearHIView* gear = nullptr;
    EventHandlerRef hitHandler = nullptr;
    std::vector<ControlPartCode> hits;

    explicit GearWindow(SInt16 top) {
        // QDRect takes top, left, bottom, right: 200 high and 300 wide. The sum is cast back
        // because int to SInt16 narrows inside braces.
        QDRect bounds = {top, 100, SInt16(top + 200), 400};
        CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window);
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
        const HIRect frame = CGRectMake(10, 170, CActionGearHIView::GetDefaultWidth(),
                                        CActionGearHIView::GetDefaultHeight());
        EXPECT_EQ(CActionGearHIView::Create(&frame, nullptr, &view, &gear), noErr);
        HIViewAddSubview(content, view);
        HIViewSetVisible(view, true);
        static const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};
        InstallControlEventHandler(
            view,
            [](EventHandlerCallRef, EventRef event, void* data) {
                ControlPartCode part = 0;
                GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr,
                                  &part);
                static_cast<GearWindow*>(data)->hits.push_back(part);
                // Not handled lets the event go on to other handlers, so listening does not
                // swallow the hit.
                return OSStatus(eventNotHandledErr);
            },
            1, kHit, this, &hitHandler);
        ShowWindow(window);
        SelectWindow(window);
        RunMainLoopFor(std::chrono::milliseconds(30));
    }
    ~GearWindow() {
        RemoveEventHandler(hitHandler);
        ReleaseWindow(window);
    }
    // A press in the gear and, once it is tracked, the release at the point.
    void PressAndRelease(HIPoint release) {
        struct Release {
            WindowRef window;
            HIPoint point;
        };
        EventLoopTimerRef timer = nullptr;
        // Queued before the press, which may be tracked inside its own delivery. The timer fires
        // once after 0.02 s, and its callback owns the Release and frees it.
        InstallEventLoopTimer(
            GetMainEventLoop(), 0.02, 0,
            [](EventLoopTimerRef t, void* data) {
                auto* r = static_cast<Release*>(data);
                PlatformDeliverMouse(r->window, kPlatformMouseRelease, r->point, 1, 0);
                delete r;
                RemoveEventLoopTimer(t);
            },
            new Release{window, release}, &timer);
        PlatformDeliverMouse(window, kPlatformMousePress, CGPointMake(20, 180), 1, 0);
        RunMainLoopFor(std::chrono::milliseconds(80));
    }
};

}  // namespace

TEST(ActionGear, WithoutAMenuItIsAPushButton) {
    GearWindow w(100);
    ControlKind kind = {};
    ASSERT_EQ(GetControlKind(w.view, &kind), noErr);
    EXPECT_EQ(kind.kind, kActionGearKind);
    w.PressAndRelease(CGPointMake(25, 182));
    EXPECT_EQ(w.hits, std::vector<ControlPartCode>{kControlButtonPart});
    w.hits.clear();
    w.PressAndRelease(CGPointMake(200, 100));  // released outside
    EXPECT_TRUE(w.hits.empty());
    EXPECT_FALSE(w.gear->IsPressed());
}

TEST(ActionGear, ItsMenuOpensUnderItOrAboveItNearTheScreensBottom) {
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(0, 0, &menu), noErr);
    for (const char* title : {"Open", "Reveal", "Delete"}) {
        CFStringRef text = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
        AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
        CFRelease(text);
    }
    std::vector<Point> opened;
    // Stands in for the user at the menu: it notes the place and answers false, for no choice.
    ContextualMenuChooser previous = SetContextualMenuChooser([&](MenuRef, Point where, MenuID*, MenuItemIndex*) {
        opened.push_back(where);
        return false;
    });
    {
        GearWindow high(100);
        high.gear->SetMenu(menu);
        high.PressAndRelease(CGPointMake(20, 180));
        ASSERT_EQ(opened.size(), 1u);
        // The gear's bottom left corner: its top at 170 plus its height of 20.
        const HIPoint corner = ConvertContentPointToScreen(high.window, CGPointMake(10, 190));
        EXPECT_EQ(opened[0].v, SInt16(corner.y + 4));  // under the gear
        EXPECT_EQ(opened[0].h, SInt16(corner.x));
        // The menu part is reported even though the chooser picked nothing.
        EXPECT_EQ(high.hits, std::vector<ControlPartCode>{kControlMenuPart});
    }
    {
        GearWindow low(100);
        low.gear->SetMenu(menu);
        const float height = 3 * 18 + 8;
        // MenuLocation is asked directly, with a height of 62. Both windows are created at the
        // same place, so the height alone decides the side.
        const Point under = low.gear->MenuLocation(height);
        const HIPoint corner = ConvertContentPointToScreen(low.window, CGPointMake(10, 190));
        EXPECT_EQ(under.v, SInt16(corner.y + 4));
        // A menu taller than the room below opens above, 4 points from the gear's top.
        const Point above = low.gear->MenuLocation(10000);
        // Taking 20 from the bottom corner gives the gear's top. With the corner at 300 the menu
        // would start at -9724, which still fits SInt16.
        EXPECT_EQ(above.v, SInt16(std::lround(corner.y - 20 - 10000 - 4)));
    }
    // The installed chooser refers to the local vector opened, so it must not outlast this test.
    SetContextualMenuChooser(previous);
    ReleaseMenu(menu);
}
