#pragma once
// The application's names for its window kinds, kept for the whole process.
// At start-up the application registers every kind it has under its class
// name ("TextWindow" for 'TxtW') and, for palettes and utility windows, the
// base of their position preference keys ("WindowsPalette" for 'Wlst').
// Windows read both when they save and restore their frames and defaults;
// the window manager reads the class names when it files window factories.
//
// Names handed out are not retained; they stay valid for the life of the
// process (a kind registered again keeps its earlier name alive). Safe to
// call from any thread.

#include "CoreFoundation/CFString.h"

// Pairs the name and the kind in both directions; paramErr for a null or empty
// name or a zero kind.
OSStatus RegisterWindowClassName(CFStringRef name, OSType kind);
// The registered class name of the kind, or null.
CFStringRef LookUpWindowClassName(OSType kind);
// The kind registered under the name, or 0.
OSType LookUpWindowClassCode(CFStringRef name);

// The base name of the position preference keys of the kind; paramErr for a null
// or empty base or a zero kind.
OSStatus RegisterWindowPrefKeyBase(OSType kind, CFStringRef base);
// The registered base of the kind's position keys, or null.
CFStringRef GetWindowPrefKeyBase(OSType kind);

// Forgets every registration (for tests of start-up).
void ForgetWindowClassNames();
