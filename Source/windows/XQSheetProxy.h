#pragma once
// XQSheetProxy: runs a sheet (a Cocoa window, or an alert) on a program
// window. It makes the Cocoa window standing for the Carbon window, keeps the
// Carbon window (and, for an alert, the window object) alive while the sheet
// is up, calls the caller's completion block, and afterwards gives the
// keyboard back to the window when it is still the front one of its class.
//
// Make one with new for each sheet and never release it: the completion
// block ends with cleanupAfterSheet, which lets it go. A block that forgets
// it does not leak the proxy and the window: once the block's own queued work
// has run, the proxy cleans up after itself.

#include "AppKit/NSAlert.h"
#include "AppKit/NSWindow.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/ObjectRef.h"

#include <functional>

class CWindow;

class XQSheetProxy : public NSObject {
public:
    using CompletionBlock = std::function<void(NSInteger returnCode)>;

    XQSheetProxy() = default;

    // Retains and stores the Carbon window the sheet goes on; the Cocoa
    // window standing for it (the proxy's; nil for a window that is not live).
    NSWindow* prepareForSheetOnHIToolboxWindow(WindowRef window);
    // Runs the window as a sheet on the Carbon window. When the sheet ends
    // (NSWindow::endSheet on the proxy's Cocoa window) it is ordered out and
    // the block gets the code, once. A sheet that cannot go up (no live
    // window, a sheet up there already) ends at once with NSModalResponseAbort.
    void beginSheet(NSWindow* sheet, WindowRef parent, CompletionBlock completion);
    // The same on the window object's Carbon window (the object is not kept).
    void beginSheet(NSWindow* sheet, CWindow* window, CompletionBlock completion);
    // Stores and retains the window object, prepares on its Carbon window and
    // runs the alert; the block gets the tag of the pressed button.
    void beginAlert(NSAlert* alert, CWindow* window, CompletionBlock completion);
    // Selects the Carbon window when it is the front visible window of its
    // class, then lets the proxy go (autoreleased).
    void cleanupAfterSheet();

    WindowRef GetHIWindow() const { return _HIWindow; }
    NSWindow* GetNSWindow() const { return _nsWindow.Get(); }

protected:
    ~XQSheetProxy() override;

private:
    void CleanUpLater();
    // The sheet's end: ordered out, then the block; the clean-up follows.
    void sheetDidEnd(NSWindow* sheet, NSInteger returnCode, const CompletionBlock& completion);

    bool _cleanedUp = false;
    CWindow* _window = nullptr;    // retained when stored
    WindowRef _HIWindow = nullptr;  // retained
    ObjectRef<NSWindow*> _nsWindow;
};
