// NSWindow and NSPanel over toolbox windows: keys typed into the toolkit
// window reach the panel's keyDown; a sheet is modal to its window only and
// ends once.

#include "AppKit/NSWindow.h"

#include "AppKit/NSView.h"
#include "HIToolbox/WindowSheets.h"

#include "HIToolboxTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NSPanelTest, EscapeTypedIntoThePanelClosesIt) {
    NSPanel* panel = NSPanel::panelWithContentRect(NSMakeRect(100, 100, 200, 150), NSWindowStyleMaskTitled);
    ASSERT_NE(panel, nullptr);
    panel->makeKeyAndOrderFront();
    EXPECT_EQ(GetUserFocusWindow(), panel->windowRef());
    // An ordinary letter first: it must leave the panel open, so the closing below is due to
    // Escape and not to just any key.
    hitest::SendKey(panel->windowRef(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(panel->isVisible());
    hitest::SendKey(panel->windowRef(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_NE(GetUserFocusWindow(), panel->windowRef()) << "the keys went back to the active window";
    // Closing only hides the panel. This reference kept it valid for the two checks above and is
    // given back last.
    panel->release();
}

// A content view that notes the presses and keys reaching it.
class NotingView : public NSView {
public:
    explicit NotingView(NSRect frame) : NSView(frame) {}
    // In AppKit a plain view declines to be first responder; MakeWindow relies on this answer to
    // bring the keys here.
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(NSEvent*) override { ++presses; }
    // Appends, so the string shows the order of the keys as well as which ones arrived.
    void keyDown(NSEvent* event) override { keys += CFStringGetUTF8(event->characters()); }
    int presses = 0;
    std::string keys;
};

// A titled window with a noting view filling its content (+1).
NSWindow* MakeWindow(NSRect content, NotingView** view, bool show = true) {
    NSWindow* window = NSWindow::windowWithContentRect(content, NSWindowStyleMaskTitled);
    auto* noting = new NotingView(NSMakeRect(0, 0, content.size.width, content.size.height));
    window->setContentView(noting);
    // The window keeps its content view, so the reference from new is dropped here. The pointer
    // handed out through view is borrowed and is good only as long as the window.
    noting->release();
    window->makeFirstResponder(noting);
    // Windows meant as sheets are left hidden, because beginSheet is what shows them.
    if (show)
        window->makeKeyAndOrderFront();
    *view = noting;
    return window;
}

// The loop runs for a moment after the click, so that work the click has queued is done before the
// caller checks its effects.
void ClickAt(NSWindow* window, QPointF point) {
    hitest::Click(window->windowRef(), point);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
}

// Takes one lower-case letter from a to z: for k the offset is 10, and Qt::Key_A + 10 is
// Qt::Key_K. Press and release both go in, as from a keyboard.
void Type(NSWindow* window, const char* letter) {
    hitest::SendKey(window->windowRef(), QEvent::KeyPress, Qt::Key_A + (letter[0] - 'a'), Qt::NoModifier, letter);
    hitest::SendKey(window->windowRef(), QEvent::KeyRelease, Qt::Key_A + (letter[0] - 'a'), Qt::NoModifier, letter);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
}

TEST(NSWindowSheetTest, ASheetIsModalToItsWindowOnlyAndEndsOnce) {
    NotingView *parentView = nullptr, *otherView = nullptr, *sheetView = nullptr;
    NSWindow* parent = MakeWindow(NSMakeRect(100, 300, 400, 300), &parentView);
    NSWindow* other = MakeWindow(NSMakeRect(600, 300, 300, 200), &otherView);
    NSWindow* sheet = MakeWindow(NSMakeRect(0, 0, 200, 100), &sheetView, false);
    // Every ending is appended, so a second report would show up as a second element.
    std::vector<NSInteger> ended;
    ASSERT_TRUE(parent->beginSheet(sheet, [&](NSInteger code) { ended.push_back(code); }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(parent->attachedSheet(), sheet);
    EXPECT_EQ(sheet->sheetParent(), parent);
    EXPECT_TRUE(HIWindowIsDocumentModalTarget(parent->windowRef(), nullptr));
    // At the top centre of the window's content, in front, with the keys.
    const NSRect parentContent = parent->contentRectForFrameRect(parent->frame());
    const NSRect sheetContent = sheet->contentRectForFrameRect(sheet->frame());
    // The y axis points up, so origin plus height is the top edge. With the parent's content at
    // 100, 300 and 400 by 300 in size, the top is 600 and the centre 300, which puts a sheet of
    // 200 by 100 at 200, 500.
    EXPECT_EQ(sheetContent.origin.y + sheetContent.size.height, parentContent.origin.y + parentContent.size.height);
    EXPECT_EQ(sheetContent.origin.x + sheetContent.size.width / 2, parentContent.origin.x + parentContent.size.width / 2);
    EXPECT_TRUE(sheet->isKeyWindow());

    ClickAt(parent, QPointF(50, 250));  // below the sheet
    EXPECT_EQ(parentView->presses, 0) << "the window takes no clicks while its sheet is up";
    ClickAt(other, QPointF(50, 100));  // activates it
    // The first click is used up by bringing the window forward and does not reach the view; only
    // this second one counts, hence one press from two clicks.
    ClickAt(other, QPointF(50, 100));
    EXPECT_EQ(otherView->presses, 1) << "another window keeps working";
    ClickAt(parent, QPointF(50, 250));
    EXPECT_EQ(parentView->presses, 0);
    EXPECT_TRUE(sheet->isKeyWindow()) << "a press on the window brings its sheet forward";
    // The key is sent to the parent, yet it must arrive in the sheet's view.
    Type(parent, "k");
    // Takes the activation away and back by program, without a click, to check that the keys still
    // end up with the sheet.
    SelectWindow(other->windowRef());
    SelectWindow(parent->windowRef());  // selected by the program: its sheet still has the keys
    Type(parent, "l");
    EXPECT_EQ(sheetView->keys, "kl");
    EXPECT_EQ(parentView->keys, "");
    EXPECT_TRUE(ended.empty());

    parent->endSheet(sheet, 7);
    // The sheet is no longer attached, so this call does nothing: the handler is not run again and
    // 8 is never reported.
    parent->endSheet(sheet, 8);
    EXPECT_EQ(ended, std::vector<NSInteger>{7});
    EXPECT_EQ(parent->attachedSheet(), nullptr);
    EXPECT_FALSE(sheet->isSheet());
    EXPECT_FALSE(HIWindowIsDocumentModalTarget(parent->windowRef(), nullptr));
    // Hiding a sheet that has already ended must not report a second ending; the next test hides
    // one that has not.
    sheet->orderOut();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(ended.size(), 1u);
    ClickAt(parent, QPointF(50, 250));
    EXPECT_EQ(parentView->presses, 1) << "the window works again";
    sheet->release();
    other->release();
    parent->release();
}

TEST(NSWindowSheetTest, RefusedSheetsAndSheetsEndedByTheirWindowsLeaving) {
    // Overwritten by each MakeWindow call; this test looks at the windows and never at their
    // views.
    NotingView* view = nullptr;
    NSWindow* parent = MakeWindow(NSMakeRect(100, 300, 400, 300), &view);
    NSWindow* other = MakeWindow(NSMakeRect(600, 300, 300, 200), &view);
    NSWindow* first = MakeWindow(NSMakeRect(0, 0, 200, 100), &view, false);
    NSWindow* second = MakeWindow(NSMakeRect(0, 0, 200, 100), &view, false);
    std::vector<std::string> ended;
    // Builds a handler that joins its own name and the code, so first ended with -1001 is noted as
    // first-1001. The name is copied, while ended is shared by reference.
    auto note = [&](const char* which) { return [&ended, which](NSInteger code) { ended.push_back(which + std::to_string(code)); }; };
    // A refused beginSheet returns false and drops its handler without calling it, which the check
    // for an empty list confirms after all five refusals.
    EXPECT_FALSE(parent->beginSheet(nullptr, note("nil")));
    EXPECT_FALSE(parent->beginSheet(parent, note("self")));
    ASSERT_TRUE(parent->beginSheet(first, note("first")));
    EXPECT_FALSE(parent->beginSheet(second, note("second"))) << "one sheet at a time";
    EXPECT_FALSE(other->beginSheet(first, note("again"))) << "a sheet is up on one window";
    EXPECT_FALSE(first->beginSheet(second, note("on a sheet")));
    EXPECT_TRUE(ended.empty());

    // Nobody supplied a code, so the ending is reported with -1001.
    first->orderOut();  // before it ended: it ends, once
    EXPECT_EQ(ended, std::vector<std::string>{"first-1001"});
    EXPECT_FALSE(HIWindowIsDocumentModalTarget(parent->windowRef(), nullptr));

    // The window is free again after the first sheet has gone, so the sheet refused earlier is
    // accepted now.
    ASSERT_TRUE(parent->beginSheet(second, note("second")));
    // The ending is reported during the release itself: the list is checked right after it,
    // without a turn of the loop.
    parent->release();  // the window goes: its sheet ends
    EXPECT_EQ(ended, (std::vector<std::string>{"first-1001", "second-1001"}));
    EXPECT_FALSE(second->isSheet());
    EXPECT_FALSE(second->isVisible()) << "and goes with it";
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    // The test still has its own reference to the sheet, which is why it could be asked about its
    // state after its parent had gone.
    second->release();
    first->release();
    other->release();
}

}  // namespace
