#pragma once
// XQPopoverController: what the editing window's popovers (text options,
// file info) share: showing the panel so that its callout points at a point
// of the host window's content, keeping itself and the host window alive
// while shown, and the closing: a 0.25 s fade, then the panel ordered out
// and the host window selected again when it is the front window of its
// class.
//
// Life: the opener makes the controller (+1), calls present and releases
// it; present retains the controller and the host window until the fade
// ends. A text view the panel acts on is watched: when it goes away the
// panel closes and the subclass hears viewWentAway. Losing key status calls
// windowDidResignKey (the base cancels), Escape cancel. Main thread only.

#include "AppKit/NSPopover.h"
#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "HIToolbox/HIGeometry.h"

class CTextView;
class CWindow;

class XQPopoverController : public NSObject {
public:
    const char* className() const override { return "XQPopoverController"; }

    NSPopover* panel() const { return fPanel.Get(); }
    CWindow* hostWindow() const { return fHost.Get(); }
    bool isAnimatingOut() const { return fPanel->isFading(); }

    // Places the panel for the point of the host's content.
    void positionWindowFor(HIPoint where);
    // Starts the fade-out (nothing when the panel is hidden or fading).
    virtual void close();
    virtual void cancel() { close(); }
    virtual void windowDidResignKey() { cancel(); }

protected:
    XQPopoverController();
    ~XQPopoverController() override;
    // Retains the controller and the host, positions and shows the panel.
    void present(CWindow* host, HIPoint where);
    // Watches the view for going away (null watches none).
    void watchTextView(CTextView* view);
    virtual void viewWentAway() {}

private:
    struct ViewWatcher : CListener {
        XQPopoverController* owner = nullptr;
        CTextView* view = nullptr;
        void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    };
    void animationDidEnd();
    void cleanupAfterPopover();

    ObjectRef<NSPopover*> fPanel;
    SmartPtr<CWindow> fHost;
    ViewWatcher fWatcher;
};

// The point of the window's content in Cocoa screen coordinates.
NSPoint ContentPointToCocoaScreen(CWindow* window, HIPoint where);
