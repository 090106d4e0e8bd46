#pragma once
// XQWindowController: what the scripting side asks of the controller of a
// Cocoa window: the window it controls and the window's scriptable class.

#include "AppKit/NSWindow.h"

class XQWindowController : public NSObject {
public:
    const char* className() const override { return "XQWindowController"; }

    // Not retained by the caller; nil before the window is made.
    virtual NSWindow* window() const = 0;
    virtual OSType windowClass() const = 0;
};
