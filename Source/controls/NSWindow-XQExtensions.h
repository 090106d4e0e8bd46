#pragma once
// The categories on NSWindow: size conversions without a window, a test for
// a saved frame, the title-bar height, the search for a view, the scripting
// selection and the NSWindow of a toolbox window.

#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"

#include <functional>

namespace NSWindowXQExtensions {
// The frame size the window class computes for a content rectangle of that
// size at the origin, and the reverse.
NSSize frameSizeForContentSize(NSSize contentSize, NSWindowStyleMask style);
NSSize contentSizeForFrameSize(NSSize frameSize, NSWindowStyleMask style);
// The same with the window's own style; zero sizes for a nil window.
NSSize frameSizeForContentSize(const NSWindow* window, NSSize contentSize);
NSSize contentSizeForFrameSize(const NSWindow* window, NSSize frameSize);

// NO for nil or an empty name; else whether the user defaults hold anything
// under "NSWindow Frame <name>".
bool hasSavedFrameForFrameAutosaveName(NSString* name);
bool hasSavedFrame(const NSWindow* window);

// The frame's height less that of the content the window puts in it (the
// title bar); 0 for a nil window.
float titleBarHeight(const NSWindow* window);

// The first view from the content view on that matches: the view itself,
// then each of its subviews, then the search goes on in each subview in
// turn (all children are tried before any grandchild of the same parent).
// Nil for a nil window, an empty identifier or no test.
NSView* viewWithIdentifier(NSWindow* window, NSString* identifier);
NSView* firstViewMatchingTest(NSWindow* window, const std::function<bool(NSView* view)>& test);
}  // namespace NSWindowXQExtensions

// What a window's controller or delegate answers when it keeps the scripting
// selection of the window (each may answer either question, or both).
class XQScriptingSelectionSource {
public:
    virtual id scriptingSelection() = 0;

protected:
    ~XQScriptingSelectionSource() = default;
};
class XQScriptingSelectionTaker {
public:
    virtual void setScriptingSelection(id selection) = 0;

protected:
    ~XQScriptingSelectionTaker() = default;
};
class XQWindowScriptingSelectionSource {
public:
    virtual id windowWillReturnScriptingSelection(NSWindow* window) = 0;

protected:
    ~XQWindowScriptingSelectionSource() = default;
};
class XQWindowScriptingSelectionTaker {
public:
    virtual void windowSetScriptingSelection(NSWindow* window, id selection) = 0;

protected:
    ~XQWindowScriptingSelectionTaker() = default;
};

namespace NSWindowXQScripting {
// The controller's answer, else the delegate's, else nil.
id scriptingSelection(NSWindow* window);
// To the controller, else to the delegate; when neither takes it, the
// script command being run fails with errAENoSuchObject (nothing happens outside one).
void setScriptingSelection(NSWindow* window, id selection);
}  // namespace NSWindowXQScripting

namespace NSWindowHIToolboxBridging {
// The application's NSWindow of the toolbox window, retained, or a new one
// over it that leaves the toolbox window its owner's (+1 either way); nil for
// a window that is not alive.
NSWindow* createWindowFromHIToolboxWindow(WindowRef window);
}  // namespace NSWindowHIToolboxBridging
