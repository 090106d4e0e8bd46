#pragma once
// CBrowserSurfer: a mix-in for browser windows whose items can be stepped
// through with "Next Error" and "Previous Error". A surfer window registers
// when it opens and unregisters when it goes; while any is registered the
// two commands are enabled. The count is a plain integer: main thread only.

#include "CoreFoundation/CFBase.h"

class CBrowserSurfer {
public:
    virtual ~CBrowserSurfer() = default;
    // Counts the window among the surfers (when it is surfable).
    virtual void RegisterSurfer();
    virtual void UnregisterSurfer();
    virtual bool IsSurfable() { return true; }
    virtual OSStatus SurfNext() = 0;
    virtual OSStatus SurfPrevious() = 0;

    // How many surfer windows are registered.
    static int CountSurfers();
};

// The front visible surfer window (not counted), or null.
CBrowserSurfer* FindFrontBrowserSurfer();
// "Next Error" / "Previous Error": 0 without a surfer window; otherwise the
// surfer's answer, userCanceledErr with the alert sound past the ends.
OSStatus SurfNextInFrontBrowser();
OSStatus SurfPreviousInFrontBrowser();
