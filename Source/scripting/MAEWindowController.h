#pragma once
// MAEWindowController: the controller of one of the program's Cocoa windows,
// as the scripting side sees it: the window it controls and the window's
// scriptable class. The windows library's XQWindowController is the one the
// program's controllers derive from.

#include "AppKit/NSWindowController.h"

class MAEWindowController : public NSWindowController {
public:
    explicit MAEWindowController(NSWindow* window) : NSWindowController(window) {}
    const char* className() const override { return "MAEWindowController"; }

    // The window's scriptable class (a window kind's four characters).
    virtual OSType windowClass() const = 0;
};
