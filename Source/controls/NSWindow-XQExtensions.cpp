/*
 * Answers questions about a window that need little more than its style mask, autosave name, view
 * tree or owners. The size conversions and frame tests compute from what the window or its class
 * reports. Both view searches end in one recursive helper that differs just by the test passed in.
 * The scripting selection is routed to whichever owner implements the matching interface, the
 * window controller being asked before the delegate.
 */
#include "controls/NSWindow-XQExtensions.h"

#include "AppKit/NSWindowController.h"
#include "Foundation/NSScriptCommand.h"
#include "Foundation/NSUserDefaults.h"

namespace {


using ViewTest = std::function<bool(NSView* view)>;

// With a root A, its children B and C, and D inside B, the tests run on A, B, C, then B again and
// D. A child that did not match is thus tested a second time as the start of its own search, so a
// test should give the same answer on a repeated call.
NSView* SearchFrom(NSView* view, const ViewTest& test) {
    if (!view)
        return nullptr;
    if (test(view))
        return view;
    for (NSView* child : view->subviews())
        if (test(child))
            return child;
    for (NSView* child : view->subviews())
        if (NSView* found = SearchFrom(child, test))
            return found;
    return nullptr;
}

}  // namespace

namespace NSWindowXQExtensions {

// The origin is irrelevant because just the size of the resulting rectangle is returned.
NSSize frameSizeForContentSize(NSSize contentSize, NSWindowStyleMask style) {
    return NSWindow::frameRectForContentRect(NSMakeRect(0, 0, contentSize.width, contentSize.height), style).size;
}

NSSize contentSizeForFrameSize(NSSize frameSize, NSWindowStyleMask style) {
    return NSWindow::contentRectForFrameRect(NSMakeRect(0, 0, frameSize.width, frameSize.height), style).size;
}

// The overloads taking a window have the size second, while those taking a style have it first.
NSSize frameSizeForContentSize(const NSWindow* window, NSSize contentSize) {
    return window ? frameSizeForContentSize(contentSize, window->styleMask()) : NSMakeSize(0, 0);
}

NSSize contentSizeForFrameSize(const NSWindow* window, NSSize frameSize) {
    return window ? contentSizeForFrameSize(frameSize, window->styleMask()) : NSMakeSize(0, 0);
}

bool hasSavedFrameForFrameAutosaveName(NSString* name) {
    if (!name || name->length() == 0)
        return false;
    // An autosave name of "Main" is looked up as "NSWindow Frame Main". The stored value is tested
    // for presence and not parsed.
    NSString* key = NSString::stringWithFormat(NSSTR("NSWindow Frame %@"), name);
    return NSUserDefaults::standardUserDefaults()->objectForKey(key) != nullptr;
}

bool hasSavedFrame(const NSWindow* window) {
    return window && hasSavedFrameForFrameAutosaveName(window->frameAutosaveName());
}

float titleBarHeight(const NSWindow* window) {
    if (!window)
        return 0;
    const NSRect frame = window->frame();
    // Converting the frame back through the window's own content calculation gives the difference:
    // a frame 322 high with content 300 high yields 22.
    return float(frame.size.height - window->contentRectForFrameRect(frame).size.height);
}

NSView* viewWithIdentifier(NSWindow* window, NSString* identifier) {
    if (!window || !identifier || identifier->length() == 0)
        return nullptr;
    // Views without an identifier are passed over before the comparison.
    return SearchFrom(window->contentView(), [identifier](NSView* view) {
        return view->identifier() && view->identifier()->isEqual(identifier);
    });
}

NSView* firstViewMatchingTest(NSWindow* window, const std::function<bool(NSView* view)>& test) {
    if (!window || !test)
        return nullptr;
    return SearchFrom(window->contentView(), test);
}

}  // namespace NSWindowXQExtensions

namespace NSWindowXQScripting {

id scriptingSelection(NSWindow* window) {
    if (!window)
        return nullptr;
    // The cast succeeds just when the controller also implements the interface; a missing
    // controller gives null as well and falls through to the delegate. A controller that answers
    // null still ends the search here.
    if (auto* controller = dynamic_cast<XQScriptingSelectionSource*>(window->windowController()))
        return controller->scriptingSelection();
    if (auto* delegate = dynamic_cast<XQWindowScriptingSelectionSource*>(window->delegate()))
        return delegate->windowWillReturnScriptingSelection(window);
    return nullptr;
}

void setScriptingSelection(NSWindow* window, id selection) {
    if (window) {
        if (auto* controller = dynamic_cast<XQScriptingSelectionTaker*>(window->windowController()))
            return controller->setScriptingSelection(selection);
        if (auto* delegate = dynamic_cast<XQWindowScriptingSelectionTaker*>(window->delegate()))
            return delegate->windowSetScriptingSelection(window, selection);
    }
    // Reached for a null window too, so a script that addresses one gets the same error.
    if (NSScriptCommand* command = NSScriptCommand::currentCommand())
        command->setScriptErrorNumber(errAENoSuchObject);
}

}  // namespace NSWindowXQScripting

namespace NSWindowHIToolboxBridging {

NSWindow* createWindowFromHIToolboxWindow(WindowRef window) { return _NSWindowCreateOverWindowRef(window); }

}  // namespace NSWindowHIToolboxBridging
