#pragma once
// NSWindow and NSPanel over the toolbox's windows: every NSWindow stands on
// a WindowRef (the same top-level toolkit window), made by the NSWindow or
// given to it. Frames are Cocoa frames (NSScreen.h: y up from the bottom of
// the first screen); a titled style has the toolbox's title bar above the
// content (kWindowTitleBarHeight), the other styles none.
//
// The content view's tree of a window made here is drawn, from the first
// content view on, in the window's content by a view of the toolbox that
// fills it and hands the mouse to the tree (NSView.h); a window over a
// toolbox window of the program's keeps that window's own views;
// keys go to the first responder and up its chain. Keys that reach the
// window (none of its views took them) go to keyDown; NSWindow's own keyDown
// leaves them to the toolbox. NSPanel closes on Escape (key code 53), as a
// panel does.
//
// The delegate hears moves, resizes and closing when it is an
// NSWindowDelegate, and gives the frame zooming goes to. A resizable window
// zooms: the window system's maximize (its zoom button) and zoom() toggle
// between the frame the user gave it and its standard frame.
//
// Sheets: a window (one made here, of any style) shown as another's sheet
// stands at the top centre of that window's content, in front of it, and
// gets the keys. It is modal to that window only: the window takes no clicks
// while the sheet is up (a press brings the sheet forward), every other
// window keeps working. The window keeps its sheet alive until it ends.
// Main thread only.

#include "AppKit/NSEvent.h"
#include "AppKit/NSGeometry.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"

#include <functional>

class NSNotification;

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

// The code of a sheet that ended because its window went or it was ordered
// out before it ended.
constexpr NSInteger NSModalResponseAbort = -1001;

// A selector, named as the target understands it.
using SEL = const char*;

class NSText;
class NSView;
class NSWindow;
class NSWindowController;

// What a window's delegate may hear; every method is optional.
class NSWindowDelegate {
public:
    virtual void windowDidMove(NSNotification*) {}
    virtual void windowDidResize(NSNotification*) {}
    virtual void windowWillClose(NSNotification*) {}
    // The frame zooming goes to (windowWillUseStandardFrame:defaultFrame:);
    // the default frame is the visible frame of the window's screen.
    virtual NSRect windowWillUseStandardFrame(NSWindow*, NSRect defaultFrame) { return defaultFrame; }

protected:
    ~NSWindowDelegate() = default;
};

// The modal delegate of a sheet: told, with the selector it was given, the
// sheet, the code it ended with and the caller's context.
class NSSheetModalDelegate {
public:
    virtual void sheetDidEnd(SEL selector, NSWindow* sheet, NSInteger returnCode, void* contextInfo) = 0;

protected:
    ~NSSheetModalDelegate() = default;
};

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

    // The frame's size limits: the user's resizing and zooming keep to them.
    NSSize minSize() const { return fMinSize; }
    void setMinSize(NSSize size);
    NSSize maxSize() const { return fMaxSize; }
    void setMaxSize(NSSize size);

    // zoom: to the standard frame (the delegate's, within the size limits,
    // the user's frame kept), or back to the user's frame when the window
    // is at the standard frame already (isZoomed).
    void zoom(NSObject* sender);
    bool isZoomed() const;

    NSString* frameAutosaveName() const { return fAutosaveName; }
    void setFrameAutosaveName(NSString* name);
    // The frame as text in the user defaults under "NSWindow Frame " and the name.
    void saveFrameUsingName(NSString* name) const;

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
    // Tells the delegate it will close, then orders the window out.
    void close();

    // Shows the sheet on this window (retaining it while it is up). False,
    // and the handler never called, for a nil sheet, this window itself, a
    // sheet up on a window already, or a window that has one up already.
    bool beginSheet(NSWindow* sheet, std::function<void(NSInteger returnCode)> handler);
    // Ends this window's sheet: the window works again, then the handler
    // gets the code, once. The sheet stays shown until it is ordered out.
    // Nothing for a window that is not this window's sheet.
    void endSheet(NSWindow* sheet, NSInteger returnCode);
    // The sheet up on this window, and the window this sheet is up on (nil when none).
    NSWindow* attachedSheet() const { return fSheet; }
    NSWindow* sheetParent() const { return fSheetParent; }
    bool isSheet() const { return fSheetParent != nullptr; }
    // The window that gets the keys.
    bool isKeyWindow() const;

    // The view that gets keys first (not retained; cleared when it leaves the
    // window); nil hands them to the window. A view that does not accept
    // first responder is refused (false).
    NSView* firstResponder() const;
    bool makeFirstResponder(NSView* view);

    // The window's one field editor (NSText.h), made on the first call with
    // createFlag; nil before that without it. The object asking is not used.
    NSText* fieldEditor(bool createFlag, NSObject* object);

    // Marks a rectangle of the content (its coordinates) to be drawn again.
    void setNeedsDisplayInContentRect(NSRect rect);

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
    static OSStatus HandleWindow(EventHandlerCallRef callRef, EventRef event, void* window);
    static OSStatus HandleHostView(EventHandlerCallRef callRef, EventRef event, void* window);
    void InstallHostView();
    void FitContentToWindow();
    void Tell(void (NSWindowDelegate::*message)(NSNotification*));
    NSRect StandardFrame() const;
    void ApplySizeLimits();
    OSStatus DispatchMouse(EventRef event);
    void TrackMouse(NSEvent* event);

    WindowRef fWindow;
    NSWindowStyleMask fStyle;
    bool fOwnsWindow;
    bool fKeyPassedOn = false;
    EventHandlerRef fKeyHandler = nullptr;
    EventHandlerRef fWindowHandler = nullptr;
    HIViewRef fHostView = nullptr;  // the tree owns it
    NSView* fMouseView = nullptr;   // the view pressed in, until the release (retained)
    NSView* fFirstResponder = nullptr;
    NSText* fFieldEditor = nullptr;  // owned
    NSString* fAutosaveName = nullptr;
    NSSize fMinSize = {0, 0};
    NSSize fMaxSize = {CGFloat(32767), CGFloat(32767)};
    NSRect fUserFrame = {{0, 0}, {0, 0}};  // the frame zooming returns to
    NSView* fContentView = nullptr;
    NSWindowController* fController = nullptr;
    id fDelegate = nullptr;
    NSWindow* fSheet = nullptr;        // retained while it is up
    NSWindow* fSheetParent = nullptr;  // it keeps this window alive
    std::function<void(NSInteger)> fSheetHandler;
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
