// Bezel notices: sized to their message, centred over the parent window,
// shown translucent, faded out and gone by themselves; an image wins over a
// message; a notice with neither keeps the nib's frame.
#include "ViewTestSupport.h"

#include "HIToolbox/StandardControls.h"
#include "windows/XQAquaStatusWindowController.h"

using namespace viewtest;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

// Puts up bezel notices and watches them from outside, through the window list and the count of
// live controllers, because a notice goes away by itself. TopNotice walks the window list in order
// and returns the first visible overlay window, or null. Both tests run the main loop until the
// count is zero again, so that no notice is left over for the next test.
WindowRef TopNotice() {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        WindowClass windowClass = 0;
        if (GetWindowClass(w, &windowClass) == noErr && windowClass == kOverlayWindowClass && IsWindowVisible(w))
            return w;
    }
    return nullptr;
}

// Also false when the notice has no such control, so a true answer means both found and visible.
bool MessageShown(WindowRef notice) {
    const ControlID id = {'Bzel', 2};
    ControlRef text = nullptr;
    return GetControlByID(notice, &id, &text) == noErr && HIViewIsVisible(text);
}

class BezelNoticeTest : public ViewWindowTest {};

}  // namespace

TEST_F(BezelNoticeTest, AMessageShowsCentredOverItsWindowAndFadesAwayByItself) {
    ShowStatusBezelForMessage(CFSTR("Wrapped to the top"), &window);
    ASSERT_EQ(XQAquaStatusWindowController::CountLiveNotices(), 1);
    WindowRef notice = TopNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(MessageShown(notice));
    CGFloat alpha = 0;
    GetWindowAlpha(notice, &alpha);
    EXPECT_NEAR(alpha, 0.65, 0.01);
    QDRect bezel, parent;
    GetWindowBounds(notice, kWindowContentRgn, &bezel);
    GetWindowBounds(window.GetWindowRef(), kWindowContentRgn, &parent);
    EXPECT_NEAR((bezel.left + bezel.right) / 2, (parent.left + parent.right) / 2, 1);
    EXPECT_NEAR((bezel.top + bezel.bottom) / 2, (parent.top + parent.bottom) / 2, 1);
    EXPECT_GT(bezel.right - bezel.left, 40);  // the text and a margin of 20 on each side
    const ControlID id = {'Bzel', 2};
    ControlRef text = nullptr;
    GetControlByID(notice, &id, &text);
    CFStringRef shown = nullptr;
    GetControlData(text, 0, kControlStaticTextCFStringTag, sizeof shown, &shown, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(CFStringGetUTF8(shown)), "Wrapped to the top");
    // Releases the string that GetControlData handed over, after the comparison has used it.
    CFRelease(shown);

    RunMainLoopFor(std::chrono::milliseconds(200));
    EXPECT_EQ(XQAquaStatusWindowController::CountLiveNotices(), 1);  // still up at 0.2 s
    // Nothing here closes the notice, so reaching zero shows that it timed itself out.
    EXPECT_TRUE(RunMainLoopUntil([] { return XQAquaStatusWindowController::CountLiveNotices() == 0; },
                                 std::chrono::seconds(3)));
    // The notice came and went without taking activation from its parent window.
    EXPECT_TRUE(window.IsActive());
}

TEST_F(BezelNoticeTest, AnImageWinsOverAMessageAndANoticeWithNeitherKeepsTheNibsFrame) {
    auto* both = new XQAquaStatusWindowController;
    both->notifyWithImage(CFSTR("WrapAround"), CFSTR("ignored"), nullptr);
    // The text control stays hidden although a message was passed along with the image.
    EXPECT_FALSE(MessageShown(both->window()));
    both->doFadeOut();
    both->doFadeOut();  // one fade
    EXPECT_TRUE(both->isFadingOut());

    auto* neither = new XQAquaStatusWindowController;
    neither->notifyWithImage(nullptr, nullptr, nullptr);
    QDRect frame;
    GetWindowBounds(neither->window(), kWindowContentRgn, &frame);
    // With nothing to size to and no parent to centre on, the frame stays as the nib gives it.
    EXPECT_EQ(frame.left, 400);
    EXPECT_EQ(frame.top, 300);
    EXPECT_EQ(frame.right - frame.left, 160);
    EXPECT_TRUE(RunMainLoopUntil([] { return XQAquaStatusWindowController::CountLiveNotices() == 0; },
                                 std::chrono::seconds(3)));
}
