/*
 * Holds a window for its controller: setWindow moves the reference and the back pointer, and
 * window() builds the window on first use through loadWindow, makes the controller its delegate,
 * then runs the awake and loaded hooks.
 */
#include "AppKit/NSWindowController.h"

NSWindowController::NSWindowController(NSWindow* window) { setWindow(window); }

NSWindowController::~NSWindowController() {
    if (fWindow && fWindow->delegate() == static_cast<NSObject*>(this))
        fWindow->setDelegate(nullptr);
    setWindow(nullptr);
    if (fAutosaveName)
        fAutosaveName->release();
}

void NSWindowController::setWindow(NSWindow* window) {
    if (window == fWindow)
        return;
    if (window) {
        window->retain();
        window->setWindowController(this);
    }
    if (fWindow) {
        if (fWindow->windowController() == this)
            fWindow->setWindowController(nullptr);
        fWindow->release();
    }
    fWindow = window;
}

NSWindow* NSWindowController::window() {
    if (fWindow || fLoading)
        return fWindow;
    // Guards against a second load: a hook that calls window() meanwhile gets fWindow as it
    // stands, which is null until setWindow has run.
    fLoading = true;
    NSWindow* made = loadWindow();
    if (made) {
        setWindow(made);
        // setWindow took its own reference, so the one that came from loadWindow is given back.
        made->release();
        made->setDelegate(this);
        made->awakeFromNib();
        awakeFromNib();
        windowDidLoad();
    }
    fLoading = false;
    return fWindow;
}

void NSWindowController::showWindow(id) {
    if (NSWindow* window = this->window())
        window->makeKeyAndOrderFront();
}

void NSWindowController::close() {
    if (fWindow)
        fWindow->close();
}

void NSWindowController::setWindowFrameAutosaveName(NSString* name) {
    NSString* copy = name ? static_cast<NSString*>(name->copy()) : nullptr;
    if (fAutosaveName)
        fAutosaveName->release();
    fAutosaveName = copy;
}
