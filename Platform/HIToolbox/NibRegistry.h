#pragma once
// Nib files: named sets of window layouts. The toolkit here has no run-time
// form loader, so each layout is a C++ builder registered under its nib file
// and window name; CreateWindowFromNib runs it. "BasicWindows" with its window
// "BasicDocumentWindow" is built in.

#include "CoreFoundation/CFBundle.h"
#include "HIToolbox/MacWindows.h"

#include <functional>

struct OpaqueIBNibRef;
using IBNibRef = OpaqueIBNibRef*;

enum : OSStatus {
    kIBCarbonRuntimeCantFindNibFile = -10960,
    kIBCarbonRuntimeCantFindObject = -10962,
};

// Makes the window (and its controls) and stores it in *outWindow; a status.
using NibWindowBuilder = std::function<OSStatus(WindowRef* outWindow)>;

// Registers (or replaces) the builder of the window in the nib file.
void RegisterNibWindow(CFStringRef nibName, CFStringRef windowName, NibWindowBuilder builder);
// Removes it; answers whether it was there.
bool UnregisterNibWindow(CFStringRef nibName, CFStringRef windowName);

// A reference to the nib file of that name (the bundle is the main one here);
// kIBCarbonRuntimeCantFindNibFile when no window is registered under it, -50
// for a null name or output.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNib);
OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNib);
// A new window (+1, invisible) from the nib; kIBCarbonRuntimeCantFindObject
// when the nib has no window of that name.
OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* outWindow);
void DisposeNibReference(IBNibRef nib);
