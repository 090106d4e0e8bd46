// The window system's maximize is a window's zoom box: a toolbox window
// zooms to the standard state its handler answers, a Cocoa window to the
// frame its delegate gives, both back again the second time; windows keep
// their size limits as the window system resizes them.

#include "AppKit/NSScreen.h"
#include "AppKit/NSWindow.h"
#include "HIToolbox/WindowEvents.h"
#include "HIToolbox/WindowZoom.h"

#include "HIToolboxTestSupport.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
using hitest::StWindow;

// A failed ASSERT returns only from this helper, which is why the helper is void; the calling test
// runs on to its own expectations.
void MaximizeAsTheWindowSystem(WindowRef window) { ASSERT_EQ(noErr, PlatformDeliverMaximize(window)); }

// The content region is read, not the structure region, so the title bar and borders do not enter
// into the sizes compared.
QDRect ContentOf(WindowRef window) {
    QDRect bounds{};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    return bounds;
}

TEST(WindowZoom, TheWindowSystemsMaximizeZoomsToTheAnsweredStandardStateAndBack) {
    StWindow window({100, 100, 300, 400});
    ShowWindow(window);
    const QDRect user = ContentOf(window);
    // A QDRect runs top, left, bottom, right, while the handler answers x, y, width, height. The
    // same place is therefore {60, 50, 460, 650} here and (50, 60, 600, 400) there: right is 50 +
    // 600, bottom is 60 + 400.
    const QDRect standard = {60, 50, 460, 650};
    int asked = 0;
    hitest::StHandler answer(GetWindowEventTarget(window), {{kEventClassWindow, kEventWindowGetIdealStandardState}},
                             [&](EventHandlerCallRef, EventRef event) -> OSStatus {
                                 ++asked;
                                 const HIRect bounds = CGRectMake(50, 60, 600, 400);
                                 return SetEventParameter(event, kEventParamBounds, typeHIRect, sizeof bounds, &bounds);
                             });
    MaximizeAsTheWindowSystem(window);
    // Counted before the second maximize, so the test leaves open whether zooming back asks for
    // the standard state again.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ContentOf(window) == standard);
    EXPECT_FALSE(MacWindowOf(window)->widget->windowState() & Qt::WindowMaximized) << "the toolkit window never maximizes";
    MaximizeAsTheWindowSystem(window);
    EXPECT_TRUE(ContentOf(window) == user);
}

TEST(WindowZoom, AHandledZoomRequestIsTheWindowsOwnAndAWindowWithoutZoomBoxIgnoresIt) {
    StWindow handled({100, 100, 300, 400});
    ShowWindow(handled);
    int zooms = 0;
    // The handler answers noErr, which ends the event's handling: the standard zoom must not run
    // after it, so the bounds stay as they were created.
    hitest::StHandler own(GetWindowEventTarget(handled), {{kEventClassWindow, kEventWindowZoom}},
                          [&](EventHandlerCallRef, EventRef) -> OSStatus {
                              ++zooms;
                              return OSStatus(noErr);
                          });
    MaximizeAsTheWindowSystem(handled);
    EXPECT_EQ(zooms, 1);
    EXPECT_TRUE(ContentOf(handled) == (QDRect{100, 100, 300, 400}));

    // With the close box as its only attribute the window has no zoom box. The delivery must still
    // answer noErr, as the helper asserts, and change nothing.
    StWindow fixed({100, 100, 300, 400}, kDocumentWindowClass, kWindowCloseBoxAttribute);
    ShowWindow(fixed);
    MaximizeAsTheWindowSystem(fixed);
    EXPECT_TRUE(ContentOf(fixed) == (QDRect{100, 100, 300, 400}));
}

TEST(WindowZoom, ResizeLimitsHoldWhileTheWindowSystemResizes) {
    StWindow window({100, 100, 300, 400});
    ShowWindow(window);
    // The limits apply to the content size. A request for 900 by 900 ends at 500 by 260, and one
    // for 10 by 10 at 150 by 100, each dimension held on its own.
    const HISize least = CGSizeMake(150, 100), most = CGSizeMake(500, 260);
    ASSERT_EQ(noErr, SetWindowResizeLimits(window, &least, &most));
    HISize readMin, readMax;
    ASSERT_EQ(noErr, GetWindowResizeLimits(window, &readMin, &readMax));
    EXPECT_EQ(readMin.width, 150);
    EXPECT_EQ(readMax.height, 260);
    QWidget* widget = MacWindowOf(window)->widget;
    // The toolkit widget is resized directly, as the window system would do it, not through a
    // toolbox call; the events must be processed before the toolbox bounds are read.
    widget->resize(900, 900);
    QApplication::processEvents();
    EXPECT_EQ(ContentOf(window).right - ContentOf(window).left, 500);
    EXPECT_EQ(ContentOf(window).bottom - ContentOf(window).top, 260);
    widget->resize(10, 10);
    QApplication::processEvents();
    EXPECT_EQ(ContentOf(window).right - ContentOf(window).left, 150);
    EXPECT_EQ(ContentOf(window).bottom - ContentOf(window).top, 100);
    EXPECT_EQ(errInvalidWindowRef, SetWindowResizeLimits(nullptr, &least, &most));
}

// A delegate that zooms to a frame of its own.
class Fitting : public NSObject, public NSWindowDelegate {
public:
    const char* className() const override { return "Fitting"; }
    // Cocoa's y grows upwards from the bottom edge, so keeping the top edge means moving the
    // origin. A frame at y 100 with height 170 has its top at 270; at height 900 its origin
    // becomes 270 - 900 = -630.
    NSRect windowWillUseStandardFrame(NSWindow* window, NSRect defaultFrame) override {
        ++asked;
        defaultGiven = defaultFrame;
        NSRect frame = window->frame();
        const CGFloat top = frame.origin.y + frame.size.height;
        frame.size = NSMakeSize(260, 900);  // taller than the maximum below
        frame.origin.y = top - frame.size.height;
        return frame;
    }
    int asked = 0;
    NSRect defaultGiven = NSZeroRect;
};

TEST(WindowZoom, ACocoaWindowZoomsToItsDelegatesFrameWithinItsMaximumAndBack) {
    NSWindow* window = NSWindow::windowWithContentRect(NSMakeRect(100, 100, 200, 150),
                                                       NSWindowStyleMaskTitled | NSWindowStyleMaskResizable);
    ASSERT_NE(window, nullptr);
    auto* delegate = new Fitting;
    window->setDelegate(delegate);
    // The delegate's width of 260 lies within this maximum, but its height of 900 does not, so
    // just the height is cut, to 300.
    window->setMaxSize(NSMakeSize(400, 300));
    window->makeKeyAndOrderFront();
    const NSRect before = window->frame();
    EXPECT_FALSE(window->isZoomed());

    MaximizeAsTheWindowSystem(window->windowRef());
    // At least once, not exactly once: the window may ask its delegate again while it works out
    // the zoom.
    EXPECT_GE(delegate->asked, 1);
    auto* screen = static_cast<NSScreen*>(NSScreen::screens()->objectAtIndex(0));
    EXPECT_EQ(delegate->defaultGiven.size.width, screen->visibleFrame().size.width);
    NSRect zoomed = window->frame();
    EXPECT_EQ(zoomed.size.width, 260);
    EXPECT_EQ(zoomed.size.height, 300) << "kept to the maximum size";
    // Cutting the height alone would lower the top edge, because the delegate's origin was worked
    // out for 900. The origin has to be worked out again for 300.
    EXPECT_EQ(zoomed.origin.y + zoomed.size.height, before.origin.y + before.size.height) << "the top edge stays";
    EXPECT_TRUE(window->isZoomed());

    // Zooming back goes through the Cocoa call, though the zoom came from the window system, so
    // both ways must share one zoomed state and one remembered frame.
    window->zoom(nullptr);
    const NSRect back = window->frame();
    EXPECT_EQ(back.size.width, before.size.width);
    EXPECT_EQ(back.size.height, before.size.height);
    EXPECT_EQ(back.origin.x, before.origin.x);
    // The delegate is cleared before either object is released, so ordering out and releasing the
    // window cannot call into a freed delegate.
    window->setDelegate(nullptr);
    window->orderOut();
    window->release();
    delegate->release();
}

}  // namespace
