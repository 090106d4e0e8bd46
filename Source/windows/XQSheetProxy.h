#pragma once
// XQSheetProxy: runs an alert as a sheet on a program window. It keeps the
// Carbon window (and the window object) alive while the sheet is up, calls
// the caller's completion block, and afterwards gives the keyboard back to
// the window when it is still the front one of its class.
//
// Make one with new for each sheet and never release it: the completion
// block ends with cleanupAfterSheet, which lets it go. A block that forgets
// it does not leak the proxy and the window: once the block's own queued work
// has run, the proxy cleans up after itself.

#include "AppKit/NSAlert.h"
#include "HIToolbox/MacWindows.h"

#include <functional>

class CWindow;

class XQSheetProxy : public NSObject {
public:
    using CompletionBlock = std::function<void(NSInteger returnCode)>;

    XQSheetProxy() = default;

    // Retains and stores the Carbon window the sheet goes on.
    void prepareForSheetOnHIToolboxWindow(WindowRef window);
    // Stores and retains the window object, prepares on its Carbon window and
    // runs the alert; the block gets the tag of the pressed button.
    void beginAlert(NSAlert* alert, CWindow* window, CompletionBlock completion);
    // Selects the Carbon window when it is the front visible window of its
    // class, then lets the proxy go (autoreleased).
    void cleanupAfterSheet();

    WindowRef GetHIWindow() const { return _HIWindow; }

protected:
    ~XQSheetProxy() override;

private:
    void CleanUpLater();

    bool _cleanedUp = false;
    CWindow* _window = nullptr;    // retained when stored
    WindowRef _HIWindow = nullptr;  // retained
};
