#pragma once
// StartupProgressWindowController: the small window shown while the saved
// application state is restored at start-up: the title "Restoring Quillet
// state", an animated bar and the name of the item reopened last. The
// restorer makes it before its first window, tickles it before each window
// and document with the name of the item reopened last, and closes and
// releases it at the end. However often it is tickled, it lets the display
// and waiting events through at most about three times a second.
//
// Life: counted (+1 from create); close takes the window away; the
// controller's release ends it. Main thread only.

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFBase.h"
#include "foundation/ObjectRef.h"

#include <memory>

class ProgressPanel;

class StartupProgressWindowController : public NSObject {
public:
    // initWithWindowNibName: (+1) with the window loaded; nil for a nib that
    // is not "StartupProgressWindow" (logged).
    static StartupProgressWindowController* createWithWindowNibName(NSString* nibName);
    const char* className() const override { return "StartupProgressWindowController"; }

    // Brings the window to the front as the key window.
    void showWindow();
    // A new name: kept, the window brought to the front and drawn again;
    // then, when a third of a second has passed since the display was last
    // let through, the main run loop runs once and the event loop for 0.01
    // seconds. The same name again does nothing.
    void tickle(CFStringRef documentName);
    void close();

    NSString* currentDocumentName() const { return fCurrentDocumentName; }
    CFAbsoluteTime lastProgressTime() const { return fLastProgressTime; }
    // How often tickle let the display through.
    int displayTurns() const { return fDisplayTurns; }
    ProgressPanel& progressPanel() const { return *fPanel; }

protected:
    StartupProgressWindowController();
    ~StartupProgressWindowController() override;

private:
    void windowDidLoad();

    std::unique_ptr<ProgressPanel> fPanel;
    ObjectRef<NSString*> fCurrentDocumentName;
    CFAbsoluteTime fLastProgressTime = 0;
    int fDisplayTurns = 0;
};
