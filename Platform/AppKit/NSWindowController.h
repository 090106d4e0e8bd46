#pragma once
// NSWindowController: the owner of a window. It keeps the window (retained)
// and is the window's controller while it lives.
//
// Loading: a controller made without a window makes it when first asked for
// (window()): loadWindow builds it (what a nib does; a subclass overrides
// it), then the window's awakeFromNib and the controller's awakeFromNib run,
// the controller becomes the window's delegate, then windowDidLoad. A
// controller made with a window counts as loaded. Main thread only.

#include "AppKit/NSWindow.h"

class NSWindowController : public NSObject, public NSWindowDelegate {
public:
    // initWithWindow: (+1); the window may be nil (made on first use).
    explicit NSWindowController(NSWindow* window);

    const char* className() const override { return "NSWindowController"; }
    // The window, loaded first when there is none yet.
    NSWindow* window();
    NSWindow* windowIfLoaded() const { return fWindow; }
    void setWindow(NSWindow* window);
    bool isWindowLoaded() const { return fWindow != nullptr; }

    // Loads the window, then shows it in front and makes it key.
    void showWindow(id sender);
    // Closes the window (its delegate hears windowWillClose).
    void close();

    NSString* windowFrameAutosaveName() const { return fAutosaveName; }
    void setWindowFrameAutosaveName(NSString* name);
    bool shouldCascadeWindows() const { return fCascades; }
    void setShouldCascadeWindows(bool flag) { fCascades = flag; }

    virtual void awakeFromNib() {}
    virtual void windowDidLoad() {}

protected:
    ~NSWindowController() override;
    // Makes the window (+1 for the controller); nil makes none.
    virtual NSWindow* loadWindow() { return nullptr; }

private:
    NSWindow* fWindow = nullptr;
    NSString* fAutosaveName = nullptr;
    bool fCascades = true;
    bool fLoading = false;
};
