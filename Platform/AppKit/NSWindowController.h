#pragma once
// NSWindowController: the owner of a window. It keeps the window (retained)
// and is the window's controller while it lives. Main thread only.

#include "AppKit/NSWindow.h"

class NSWindowController : public NSObject {
public:
    // initWithWindow: (+1); the window may be nil.
    explicit NSWindowController(NSWindow* window);

    const char* className() const override { return "NSWindowController"; }
    NSWindow* window() const { return fWindow; }
    void setWindow(NSWindow* window);

protected:
    ~NSWindowController() override;

private:
    NSWindow* fWindow = nullptr;
};
