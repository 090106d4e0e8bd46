// The window categories (size conversions, saved frames, title-bar height,
// the NSWindow of a toolbox window) and the panel that ignores Escape.

#include "controls/NSWindow-XQExtensions.h"
#include "controls/XQPanel.h"

#include "Foundation/NSUserDefaults.h"
#include "Graphics/CGDisplay.h"
#include "HIToolbox/CarbonEventTargets.h"

#include <gtest/gtest.h>

namespace {

// Releases a +1 window at the end of the scope.
template <class T> struct Owned {
    T* object;
    ~Owned() {
        if (object)
            object->release();
    }
    T* operator->() const { return object; }
};

OSStatus PressKey(NSWindow* window, UInt32 keyCode) {
    StEventRef event(kEventClassKeyboard, kEventRawKeyDown);
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    return SendEventToEventTarget(event, GetWindowEventTarget(window->windowRef()));
}

TEST(WindowCategories, SizeConversionsAddAndTakeTheTitleBar) {
    using namespace NSWindowXQExtensions;
    const NSSize content = NSMakeSize(400, 300);
    const NSSize titled = frameSizeForContentSize(content, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
    EXPECT_EQ(titled.width, 400);
    EXPECT_EQ(titled.height, 322);
    EXPECT_EQ(contentSizeForFrameSize(titled, NSWindowStyleMaskTitled).height, 300);
    EXPECT_EQ(frameSizeForContentSize(content, NSWindowStyleMaskBorderless).height, 300);
    EXPECT_EQ(frameSizeForContentSize(nullptr, content).width, 0);
    EXPECT_EQ(titleBarHeight(nullptr), 0);

    Owned<NSWindow> window{NSWindow::windowWithContentRect(NSMakeRect(100, 100, 400, 300), NSWindowStyleMaskTitled)};
    ASSERT_NE(window.object, nullptr);
    EXPECT_EQ(titleBarHeight(window.object), 22);
    EXPECT_EQ(frameSizeForContentSize(window.object, content).height, 322);
    Owned<NSWindow> plain{
        NSWindow::windowWithContentRect(NSMakeRect(100, 100, 400, 300), NSWindowStyleMaskBorderless)};
    EXPECT_EQ(titleBarHeight(plain.object), 0);
}

TEST(WindowCategories, FramesAreCocoaFramesOverTheToolboxWindow) {
    Owned<NSWindow> window{NSWindow::windowWithContentRect(NSMakeRect(100, 50, 400, 300), NSWindowStyleMaskTitled)};
    ASSERT_NE(window.object, nullptr);
    CGRect first = CGDisplayBounds(CGMainDisplayID());
    QDRect content;
    GetWindowBounds(window->windowRef(), kWindowContentRgn, &content);
    EXPECT_EQ(content.left, 100);
    EXPECT_EQ(content.bottom, SInt16(first.size.height - 50));
    const NSRect frame = window->frame();
    EXPECT_EQ(frame.origin.y, 50);
    EXPECT_EQ(frame.size.height, 322);
    window->setFrame(NSMakeRect(10, 20, 200, 122), true);
    GetWindowBounds(window->windowRef(), kWindowContentRgn, &content);
    EXPECT_EQ(content.right - content.left, 200);
    EXPECT_EQ(content.bottom - content.top, 100);
}

TEST(WindowCategories, SavedFrameIsLookedUpByItsAutosaveName) {
    using namespace NSWindowXQExtensions;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(NSSTR("{{1, 2}, {3, 4}}"), NSSTR("NSWindow Frame Setup"));
    defaults->setObject(NSSTR("{{1, 2}, {3, 4}}"), NSSTR("NSWindow Frame "));
    EXPECT_TRUE(hasSavedFrameForFrameAutosaveName(NSSTR("Setup")));
    EXPECT_FALSE(hasSavedFrameForFrameAutosaveName(NSSTR("Other")));
    EXPECT_FALSE(hasSavedFrameForFrameAutosaveName(NSSTR(""))) << "even with the key of the empty name";
    EXPECT_FALSE(hasSavedFrameForFrameAutosaveName(nullptr));

    Owned<NSWindow> window{NSWindow::windowWithContentRect(NSMakeRect(0, 0, 300, 200), NSWindowStyleMaskTitled)};
    EXPECT_FALSE(hasSavedFrame(window.object));
    window->setFrameAutosaveName(NSSTR("Setup"));
    EXPECT_TRUE(hasSavedFrame(window.object));
    defaults->removeObjectForKey(NSSTR("NSWindow Frame Setup"));
    defaults->removeObjectForKey(NSSTR("NSWindow Frame "));
}

TEST(WindowCategories, BridgeGivesOneNSWindowPerToolboxWindow) {
    const QDRect bounds = {100, 100, 300, 400};
    WindowRef ref = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &ref), noErr);
    {
        Owned<NSWindow> first{NSWindowHIToolboxBridging::createWindowFromHIToolboxWindow(ref)};
        Owned<NSWindow> second{NSWindowHIToolboxBridging::createWindowFromHIToolboxWindow(ref)};
        ASSERT_NE(first.object, nullptr);
        EXPECT_EQ(first.object, second.object);
        EXPECT_EQ(first->windowRef(), ref);
        EXPECT_EQ(first->retainCount(), 2);
        EXPECT_EQ(NSWindowXQExtensions::titleBarHeight(first.object), 22);
    }
    // The toolbox window stays its owner's.
    EXPECT_TRUE(IsValidWindowPtr(ref));
    EXPECT_EQ(NSWindow::windowForWindowRef(ref), nullptr);
    ReleaseWindow(ref);
    EXPECT_EQ(NSWindowHIToolboxBridging::createWindowFromHIToolboxWindow(nullptr), nullptr);
}

TEST(XQPanelTest, EscapeDoesNothingOtherKeysAsInAnyPanel) {
    const NSRect content = NSMakeRect(100, 100, 200, 300);
    Owned<XQPanel> panel{XQPanel::panelWithContentRect(content, NSWindowStyleMaskTitled)};
    ASSERT_NE(panel.object, nullptr);
    panel->awakeFromNib();
    EXPECT_TRUE(panel->becomesKeyOnlyIfNeeded());
    panel->makeKeyAndOrderFront();
    EXPECT_EQ(PressKey(panel.object, kEscapeKeyCode), noErr);
    EXPECT_TRUE(panel->isVisible()) << "Escape swallowed";
    EXPECT_EQ(PressKey(panel.object, 0), eventNotHandledErr) << "'a' goes on";

    Owned<NSPanel> plainPanel{NSPanel::panelWithContentRect(content, NSWindowStyleMaskTitled)};
    plainPanel->makeKeyAndOrderFront();
    EXPECT_EQ(PressKey(plainPanel.object, kEscapeKeyCode), noErr);
    EXPECT_FALSE(plainPanel->isVisible()) << "a plain panel closes on Escape";

    WindowClass windowClass = 0;
    GetWindowClass(panel->windowRef(), &windowClass);
    EXPECT_EQ(windowClass, kFloatingWindowClass);
}

}  // namespace
