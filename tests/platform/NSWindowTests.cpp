// NSWindow and NSPanel over toolbox windows: keys typed into the toolkit
// window reach the panel's keyDown.

#include "AppKit/NSWindow.h"

#include "HIToolboxTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(NSPanelTest, EscapeTypedIntoThePanelClosesIt) {
    NSPanel* panel = NSPanel::panelWithContentRect(NSMakeRect(100, 100, 200, 150), NSWindowStyleMaskTitled);
    ASSERT_NE(panel, nullptr);
    panel->makeKeyAndOrderFront();
    EXPECT_EQ(GetUserFocusWindow(), panel->windowRef());
    hitest::SendKey(panel->windowRef(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(panel->isVisible());
    hitest::SendKey(panel->windowRef(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_NE(GetUserFocusWindow(), panel->windowRef()) << "the keys went back to the active window";
    panel->release();
}

}  // namespace
