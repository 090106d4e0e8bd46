#pragma once
// The categories on NSWindow: size conversions without a window, a test for
// a saved frame, the title-bar height, and the NSWindow of a toolbox window.

#include "AppKit/NSWindow.h"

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
}  // namespace NSWindowXQExtensions

namespace NSWindowHIToolboxBridging {
// The application's NSWindow of the toolbox window, retained, or a new one
// over it that leaves the toolbox window its owner's (+1 either way); nil for
// a window that is not alive.
NSWindow* createWindowFromHIToolboxWindow(WindowRef window);
}  // namespace NSWindowHIToolboxBridging
