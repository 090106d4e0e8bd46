#pragma once
// NSWindow and NSPanel over the toolbox's windows: every NSWindow stands on
// a WindowRef (the same top-level toolkit window), made by the NSWindow or
// given to it. Frames are Cocoa frames (NSScreen.h: y up from the bottom of
// the first screen); a titled style has the toolbox's title bar above the
// content (kWindowTitleBarHeight), the other styles none.
//
// Keys that reach the window (none of its views took them) go to keyDown;
// NSWindow's own keyDown leaves them to the toolbox. NSPanel closes on
// Escape (key code 53), as a panel does. Main thread only.

#include "AppKit/NSEvent.h"
#include "AppKit/NSGeometry.h"
#include "HIToolbox/MacWindows.h"

using NSWindowStyleMask = NSUInteger;
enum : NSWindowStyleMask {
    NSWindowStyleMaskBorderless = 0,
    NSWindowStyleMaskTitled = 1 << 0,
    NSWindowStyleMaskClosable = 1 << 1,
    NSWindowStyleMaskMiniaturizable = 1 << 2,
    NSWindowStyleMaskResizable = 1 << 3,
    NSWindowStyleMaskUtilityWindow = 1 << 4,
};

constexpr unsigned short kEscapeKeyCode = 53;

class NSView;
class NSWindowController;

class NSWindow : public NSObject {
public:
    const char* className() const override { return "NSWindow"; }

    // A new window (+1) with its own invisible WindowRef; nil when the
    // toolbox refuses to make one.
    static NSWindow* windowWithContentRect(NSRect contentRect, NSWindowStyleMask style);
    // The NSWindow standing on the WindowRef, or nil.
    static NSWindow* windowForWindowRef(WindowRef window);

    static NSRect frameRectForContentRect(NSRect contentRect, NSWindowStyleMask style);
    static NSRect contentRectForFrameRect(NSRect frameRect, NSWindowStyleMask style);
    NSRect frameRectForContentRect(NSRect contentRect) const;
    NSRect contentRectForFrameRect(NSRect frameRect) const;

    NSWindowStyleMask styleMask() const { return fStyle; }
    WindowRef windowRef() const { return fWindow; }
    NSRect frame() const;
    void setFrame(NSRect frame, bool display);

    NSString* frameAutosaveName() const { return fAutosaveName; }
    void setFrameAutosaveName(NSString* name);

    // The view filling the content: made (the content's size) when first
    // asked for; a new one replaces it (retained).
    NSView* contentView();
    void setContentView(NSView* view);
    // The controller that owns the window and the delegate, or nil (neither
    // is retained).
    NSWindowController* windowController() const { return fController; }
    void setWindowController(NSWindowController* controller) { fController = controller; }
    id delegate() const { return fDelegate; }
    void setDelegate(id delegate) { fDelegate = delegate; }

    bool isVisible() const;
    void makeKeyAndOrderFront();
    void orderOut();

    virtual void awakeFromNib() {}
    // A key that no view of the window took.
    virtual void sendEvent(NSEvent* event);
    virtual void keyDown(NSEvent* event);

protected:
    NSWindow(WindowRef window, NSWindowStyleMask style, bool owner);
    ~NSWindow() override;
    // Makes the WindowRef of a new window of this class.
    static WindowRef MakeWindowRef(NSRect contentRect, NSWindowStyleMask style, WindowClass windowClass);
    // Leaves the key to the toolbox (what keyDown of this class does).
    void passKeyOn() { fKeyPassedOn = true; }

private:
    friend NSWindow* _NSWindowCreateOverWindowRef(WindowRef window);
    static OSStatus HandleKey(EventHandlerCallRef callRef, EventRef event, void* window);

    WindowRef fWindow;
    NSWindowStyleMask fStyle;
    bool fOwnsWindow;
    bool fKeyPassedOn = false;
    EventHandlerRef fKeyHandler = nullptr;
    NSString* fAutosaveName = nullptr;
    NSView* fContentView = nullptr;
    NSWindowController* fController = nullptr;
    id fDelegate = nullptr;
};

class NSPanel : public NSWindow {
public:
    const char* className() const override { return "NSPanel"; }

    // A new floating panel (+1); nil when no window can be made.
    static NSPanel* panelWithContentRect(NSRect contentRect, NSWindowStyleMask style);

    bool becomesKeyOnlyIfNeeded() const { return fBecomesKeyOnlyIfNeeded; }
    void setBecomesKeyOnlyIfNeeded(bool flag) { fBecomesKeyOnlyIfNeeded = flag; }

    // Escape closes the panel (orders it out); other keys as for any window.
    void keyDown(NSEvent* event) override;

protected:
    using NSWindow::NSWindow;

private:
    bool fBecomesKeyOnlyIfNeeded = false;
};

// Ours: an NSWindow (+1) over a WindowRef that stays the caller's (it is
// retained while the NSWindow lives, never disposed by it); the existing one,
// retained, when the WindowRef has one already. Nil for a window that is
// not alive.
NSWindow* _NSWindowCreateOverWindowRef(WindowRef window);
