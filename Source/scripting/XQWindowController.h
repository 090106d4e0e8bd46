#pragma once
// XQWindowController: the controller of one of the program's Cocoa windows,
// as the scripting side sees it: the window it controls and the window's
// scriptable class.

#include "AppKit/NSWindowController.h"

class XQWindowController : public NSWindowController {
public:
    explicit XQWindowController(NSWindow* window) : NSWindowController(window) {}
    const char* className() const override { return "XQWindowController"; }

    // The window's scriptable class (a window kind's four characters).
    virtual OSType windowClass() const = 0;
};
