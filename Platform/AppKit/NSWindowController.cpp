#include "AppKit/NSWindowController.h"

NSWindowController::NSWindowController(NSWindow* window) { setWindow(window); }

NSWindowController::~NSWindowController() { setWindow(nullptr); }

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
