#pragma once
// XQWindowController: the base of the program's Cocoa palette and utility
// window controllers. It keeps the window's frame in the preferences under
// a key made of the window kind's base name and the current arrangement of
// displays ("WindowPosition_<base>_<displays>"), follows display changes
// to the key of the new arrangement, and binds the window's scriptable
// object (made by the window manager's factory for the kind) while the
// window is open.
//
// Life: the window loads (NSWindowController): awakeFromNib builds the key,
// windowDidLoad restores the frame, starts a display listener and makes the
// scriptable window; moves and resizes are saved at once; windowWillClose
// saves, stops listening and closes the scriptable window. Main thread only.
//
// Failure: a second scriptable window, or a factory that raises, is logged
// and the controller goes on with what it has.

#include "controls/XQDisplayListener.h"
#include "foundation/ObjectBridge.h"
#include "foundation/ObjectRef.h"
#include "scripting/MAEWindowController.h"

class CWindow;
class MAEWindow;

// The size a palette's window zooms to by its own geometry (its
// GetZoomedWidth and GetZoomedHeight): the Cocoa window's maximum size while
// the window zooms to its maximum, else its minimum size; zero without a
// Cocoa window.
CGSize PaletteZoomedSize(const CWindow& window);

class XQWindowController : public MAEWindowController, public XQDisplayChangeListener {
public:
    // initWithWindow: (+1); nil loads the window on first use (loadWindow).
    explicit XQWindowController(NSWindow* window = nullptr) : MAEWindowController(window) {}
    const char* className() const override { return "XQWindowController"; }

    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowDidMove(NSNotification*) override;
    void windowDidResize(NSNotification*) override;
    void windowWillClose(NSNotification*) override;
    void displaysWillChangeConfiguration() override;
    void displaysDidChangeConfiguration() override;

    // Binds the scriptable window (a second one is refused and logged);
    // null lets the bound one go.
    void setMAEWindow(MAEWindow* window);
    MAEWindow* maeWindow() const;

    // The window kind and the application property naming it.
    OSType windowClass() const override { return 'cwin'; }
    virtual OSType appPropertyID() const { return 0; }

    // The current preference key, or nil.
    NSString* positionPrefKey() const { return _positionPrefKey.Get(); }
    bool hasDisplayListener() const { return _displayListener != nullptr; }
    // Logs "nextResponder %@" for the controller and the window's views up the chain.
    void dumpResponderChain(id sender);

protected:
    ~XQWindowController() override;

private:
    void saveFrameToPrefs();
    void setFrameFromPrefs();
    void screenConfigurationDidChange(NSNotification*);
    void rebuildPositionPrefKey();
    void retireListener();

    ObjectRef<ObjectBridge*> _maeWindow;
    XQDisplayListener* _displayListener = nullptr;  // owned
    CFStringRef _prefKeyBase = nullptr;             // a registered name, not owned
    ObjectRef<NSString*> _positionPrefKey;
    bool _loadingInProgress = false;
    bool _respondingToScreenConfigChange = false;
};
