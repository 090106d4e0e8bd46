// The window categories (size conversions, saved frames, title-bar height,
// the view search, the scripting selection, the NSWindow of a toolbox
// window) and the panel that ignores Escape.

#include "controls/NSWindow-XQExtensions.h"
#include "controls/XQPanel.h"

#include "AppKit/NSWindowController.h"
#include "Foundation/NSScriptCommand.h"
#include "Foundation/NSUserDefaults.h"
#include "Graphics/CGDisplay.h"
#include "HIToolbox/CarbonEventTargets.h"

#include <gtest/gtest.h>

namespace {

// Releases a +1 window at the end of the scope.
template <class T> struct Owned {
    // Holds one reference and gives it up on destruction. Do not copy an Owned: the copy would
    // release the same reference again.
    T* object;
    ~Owned() {
        // Null is allowed, so a failed creation can reach the ASSERT_NE that follows it and leave
        // the test normally.
        if (object)
            object->release();
    }
    T* operator->() const { return object; }
};

// Sends a key-down straight to the window's event target, bypassing the queue and the keyboard
// focus of the system. The result tells who took it: noErr means handled, eventNotHandledErr means
// that nobody wanted it.
OSStatus PressKey(NSWindow* window, UInt32 keyCode) {
    StEventRef event(kEventClassKeyboard, kEventRawKeyDown);
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    return SendEventToEventTarget(event, GetWindowEventTarget(window->windowRef()));
}

TEST(WindowCategories, SizeConversionsAddAndTakeTheTitleBar) {
    using namespace NSWindowXQExtensions;
    const NSSize content = NSMakeSize(400, 300);
    // The title bar adds 22 to the height and nothing to the width: 300 becomes 322. The close box
    // makes no difference, so the way back below works with the titled mask alone.
    const NSSize titled = frameSizeForContentSize(content, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
    EXPECT_EQ(titled.width, 400);
    EXPECT_EQ(titled.height, 322);
    EXPECT_EQ(contentSizeForFrameSize(titled, NSWindowStyleMaskTitled).height, 300);
    EXPECT_EQ(frameSizeForContentSize(content, NSWindowStyleMaskBorderless).height, 300);
    // Without a window there is no style to go by, and the result is a zero size rather than the
    // content size.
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
    // Cocoa measures y upwards from the bottom of the main screen, the toolbox downwards from its
    // top. A content bottom at Cocoa y 50 on a screen 1000 high is therefore toolbox 950.
    EXPECT_EQ(content.bottom, SInt16(first.size.height - 50));
    const NSRect frame = window->frame();
    // The title bar sits above the content, so it raises the height to 322 but leaves the origin
    // at 50.
    EXPECT_EQ(frame.origin.y, 50);
    EXPECT_EQ(frame.size.height, 322);
    // Sets the outer frame: of the 122 in height, 22 go to the title bar and 100 remain for the
    // content.
    window->setFrame(NSMakeRect(10, 20, 200, 122), true);
    GetWindowBounds(window->windowRef(), kWindowContentRgn, &content);
    EXPECT_EQ(content.right - content.left, 200);
    EXPECT_EQ(content.bottom - content.top, 100);
}

TEST(WindowCategories, SavedFrameIsLookedUpByItsAutosaveName) {
    using namespace NSWindowXQExtensions;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // The key is "NSWindow Frame " followed by the autosave name. The second key below is what an
    // empty name would produce.
    defaults->setObject(NSSTR("{{1, 2}, {3, 4}}"), NSSTR("NSWindow Frame Setup"));
    defaults->setObject(NSSTR("{{1, 2}, {3, 4}}"), NSSTR("NSWindow Frame "));
    EXPECT_TRUE(hasSavedFrameForFrameAutosaveName(NSSTR("Setup")));
    EXPECT_FALSE(hasSavedFrameForFrameAutosaveName(NSSTR("Other")));
    EXPECT_FALSE(hasSavedFrameForFrameAutosaveName(NSSTR(""))) << "even with the key of the empty name";
    EXPECT_FALSE(hasSavedFrameForFrameAutosaveName(nullptr));

    Owned<NSWindow> window{NSWindow::windowWithContentRect(NSMakeRect(0, 0, 300, 200), NSWindowStyleMaskTitled)};
    // A new window has no autosave name yet, so the stored frames do not count for it.
    EXPECT_FALSE(hasSavedFrame(window.object));
    window->setFrameAutosaveName(NSSTR("Setup"));
    EXPECT_TRUE(hasSavedFrame(window.object));
    // The standard defaults are shared by the whole process; left in place, these keys would be
    // seen by later tests.
    defaults->removeObjectForKey(NSSTR("NSWindow Frame Setup"));
    defaults->removeObjectForKey(NSSTR("NSWindow Frame "));
}

TEST(WindowCategories, BridgeGivesOneNSWindowPerToolboxWindow) {
    const QDRect bounds = {100, 100, 300, 400};
    WindowRef ref = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &ref), noErr);
    {
        Owned<NSWindow> first{NSWindowHIToolboxBridging::createWindowFromHIToolboxWindow(ref)};
        // Asking again returns the same object with one more reference, hence the count of 2. Each
        // Owned gives back its own.
        Owned<NSWindow> second{NSWindowHIToolboxBridging::createWindowFromHIToolboxWindow(ref)};
        ASSERT_NE(first.object, nullptr);
        EXPECT_EQ(first.object, second.object);
        EXPECT_EQ(first->windowRef(), ref);
        EXPECT_EQ(first->retainCount(), 2);
        EXPECT_EQ(NSWindowXQExtensions::titleBarHeight(first.object), 22);
    }
    // The toolbox window stays its owner's.
    EXPECT_TRUE(IsValidWindowPtr(ref));
    // With both references gone, the toolbox window must no longer lead to an NSWindow, or a
    // lookup would return a dead object.
    EXPECT_EQ(NSWindow::windowForWindowRef(ref), nullptr);
    // The test created the toolbox window, and the bridge did not take it over, so it is released
    // here.
    ReleaseWindow(ref);
    EXPECT_EQ(NSWindowHIToolboxBridging::createWindowFromHIToolboxWindow(nullptr), nullptr);
}

TEST(XQPanelTest, EscapeDoesNothingOtherKeysAsInAnyPanel) {
    const NSRect content = NSMakeRect(100, 100, 200, 300);
    Owned<XQPanel> panel{XQPanel::panelWithContentRect(content, NSWindowStyleMaskTitled)};
    ASSERT_NE(panel.object, nullptr);
    // Called by hand because the panel is made in code and no nib loading would do it.
    panel->awakeFromNib();
    EXPECT_TRUE(panel->becomesKeyOnlyIfNeeded());
    panel->makeKeyAndOrderFront();
    // Escape is reported as handled although nothing happens; that keeps it from going on to
    // another handler that might close the panel.
    EXPECT_EQ(PressKey(panel.object, kEscapeKeyCode), noErr);
    EXPECT_TRUE(panel->isVisible()) << "Escape swallowed";
    EXPECT_EQ(PressKey(panel.object, 0), eventNotHandledErr) << "'a' goes on";

    // The counterpart that gives the check above its meaning: the same key also returns noErr
    // here, so only the visibility tells the two panels apart.
    Owned<NSPanel> plainPanel{NSPanel::panelWithContentRect(content, NSWindowStyleMaskTitled)};
    plainPanel->makeKeyAndOrderFront();
    EXPECT_EQ(PressKey(plainPanel.object, kEscapeKeyCode), noErr);
    EXPECT_FALSE(plainPanel->isVisible()) << "a plain panel closes on Escape";

    WindowClass windowClass = 0;
    GetWindowClass(panel->windowRef(), &windowClass);
    EXPECT_EQ(windowClass, kFloatingWindowClass);
}

}  // namespace

namespace {

// Returns a borrowed pointer, valid while the parent holds the view. With a null identifier the
// view stays unnamed.
NSView* NewView(const char* identifier, NSView* parent) {
    NSView* view = new NSView(NSMakeRect(0, 0, 10, 10));
    if (identifier)
        view->setIdentifier(NSString::stringWithUTF8String(identifier));
    parent->addSubview(view);
    view->release();  // the parent keeps it
    return view;
}

}  // namespace

// The tree is content { a { same { deep } }, same { deep } }. Looking for "same" finds b, a direct
// child, before the one inside a. Looking for "deep" finds a1x, because neither is a direct child
// of the content and the subtree of a is searched before that of b.
TEST(WindowCategories, ViewSearchTriesAllChildrenBeforeAnyGrandchild) {
    using namespace NSWindowXQExtensions;
    Owned<NSWindow> window{NSWindow::windowWithContentRect(NSMakeRect(100, 100, 200, 100), NSWindowStyleMaskTitled)};
    ASSERT_TRUE(window.object);
    NSView* content = window->contentView();
    content->setIdentifier(NSSTR("content"));
    NSView* a = NewView("a", content);
    NSView* a1 = NewView("same", a);
    NSView* a1x = NewView("deep", a1);
    NSView* b = NewView("same", content);
    NSView* b1 = NewView("deep", b);

    struct Case {
        NSString* identifier;
        NSView* expected;
    } cases[] = {
        {NSSTR("content"), content}, {NSSTR("same"), b}, {NSSTR("deep"), a1x}, {NSSTR("a"), a},
        {NSSTR("none"), nullptr},    {NSSTR(""), nullptr}, {nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(viewWithIdentifier(window.object, c.identifier), c.expected)
            << (c.identifier ? CFStringGetUTF8(c.identifier) : "nil");

    std::vector<NSView*> tested;
    EXPECT_EQ(firstViewMatchingTest(window.object,
                                    [&](NSView* view) {
                                        tested.push_back(view);
                                        // Matches the very last view only, so the walk covers the
                                        // whole tree and its order can be compared.
                                        return view == b1;
                                    }),
              b1);
    // The content, its children, then a's subtree (a retested first), then b's.
    EXPECT_EQ(tested, (std::vector<NSView*>{content, a, b, a, a1, a1, a1x, a1x, b, b1}));
    EXPECT_EQ(firstViewMatchingTest(window.object, nullptr), nullptr);
    EXPECT_EQ(viewWithIdentifier(nullptr, NSSTR("a")), nullptr);
    EXPECT_EQ(b1->window(), window.object);
}

namespace {

class SelectingController : public NSWindowController,
                            public XQScriptingSelectionSource,
                            public XQScriptingSelectionTaker {
public:
    using NSWindowController::NSWindowController;
    id scriptingSelection() override { return selection; }
    void setScriptingSelection(id value) override { selection = value; }
    // Stored without a retain, so the value must outlive its use; the constant strings of the test
    // do.
    id selection = nullptr;
};

class SelectingDelegate : public NSObject,
                          public XQWindowScriptingSelectionSource,
                          public XQWindowScriptingSelectionTaker {
public:
    id windowWillReturnScriptingSelection(NSWindow* window) override {
        // Remembers which window was passed, so the test can tell that the delegate was called and
        // for the right one.
        asked = window;
        return selection;
    }
    void windowSetScriptingSelection(NSWindow* window, id value) override {
        asked = window;
        selection = value;
    }
    NSWindow* asked = nullptr;
    id selection = nullptr;
};

}  // namespace

TEST(WindowCategories, ScriptingSelectionGoesToTheControllerElseTheDelegateElseFails) {
    using namespace NSWindowXQScripting;
    Owned<NSWindow> window{NSWindow::windowWithContentRect(NSMakeRect(100, 100, 200, 100), NSWindowStyleMaskTitled)};
    ASSERT_TRUE(window.object);
    Owned<NSScriptCommand> command{new NSScriptCommand};

    // Neither: nil, and a running command fails with -1728.
    EXPECT_EQ(scriptingSelection(window.object), nullptr);
    setScriptingSelection(window.object, NSSTR("x"));  // outside a command: nothing
    {
        // Makes the command the current one for this scope only, so the failure is recorded on it;
        // afterwards there is no current command again.
        NSScriptCommand::StCurrent running(command.object);
        setScriptingSelection(window.object, NSSTR("x"));
    }
    EXPECT_EQ(command->scriptErrorNumber(), -1728);
    EXPECT_EQ(NSScriptCommand::currentCommand(), nullptr);

    SelectingDelegate delegate;
    // The delegate lives on the stack and is destroyed before the window, so it has to be detached
    // before the test ends.
    window->setDelegate(&delegate);
    setScriptingSelection(window.object, NSSTR("by delegate"));
    EXPECT_EQ(delegate.asked, window.object);
    EXPECT_EQ(scriptingSelection(window.object), NSSTR("by delegate"));

    // Creating the controller with the window also links the window back to it, which puts it
    // ahead of the delegate from here on.
    Owned<SelectingController> controller{new SelectingController(window.object)};
    EXPECT_EQ(window->windowController(), controller.object);
    setScriptingSelection(window.object, NSSTR("by controller"));
    EXPECT_EQ(controller->selection, NSSTR("by controller"));
    // Still the earlier value: once the controller has taken the selection, the delegate is not
    // told as well.
    EXPECT_EQ(delegate.selection, NSSTR("by delegate"));
    EXPECT_EQ(scriptingSelection(window.object), NSSTR("by controller"));
    window->setDelegate(nullptr);
    // Breaks the link from both sides while both objects are alive; the window would otherwise
    // outlast the controller it points to.
    controller->setWindow(nullptr);
    EXPECT_EQ(window->windowController(), nullptr);
}
