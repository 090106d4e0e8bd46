/*
 * Remembers a window's frame in the preferences, separately for each arrangement of displays, and
 * ties the window to a scriptable window object. awakeFromNib works out the preference key,
 * windowDidLoad restores the frame and starts listening for display changes, and moving, resizing
 * or closing the window saves it again. Two flags hold back the saves that moves and resizes would
 * cause during loading and display changes, so that frames the user did not choose do not replace
 * stored ones.
 */
#include "windows/XQWindowController.h"

#include "AppKit/NSGeometryStrings.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSString-XQDisplayGeometryUtils.h"
#include "foundation/StFlag.h"
#include "scripting/MAEWindow.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"
#include "windows/WindowClassNames.h"

namespace {

bool IsEmpty(const NSString* string) { return !string || CFStringGetLength(string) == 0; }

}  // namespace

XQWindowController::~XQWindowController() { retireListener(); }

void XQWindowController::awakeFromNib() {
    // Stays set until the end of windowDidLoad. Without a property ID or a key base the method
    // leaves early, and no position key is made.
    _loadingInProgress = true;
    setShouldCascadeWindows(false);
    if (appPropertyID() == 0)
        return;
    CFStringRef base = GetWindowPrefKeyBase(appPropertyID());
    if (IsEmpty(base))
        return;
    _prefKeyBase = base;
    rebuildPositionPrefKey();
}

void XQWindowController::rebuildPositionPrefKey() {
    NSString* displays = NSStringXQDisplayGeometryUtils::stringForDisplayList();
    // With the base "Tools" and the display string "A", the key is "WindowPosition_Tools_A".
    // Without a display string the key is null, which turns off both saving and restoring under
    // it.
    _positionPrefKey = displays ? NSString::stringWithFormat(NSSTR("WindowPosition_%@_%@"), _prefKeyBase, displays)
                                : nullptr;
}

void XQWindowController::windowDidLoad() {
    // A window with an autosave name is left to that mechanism here.
    if (IsEmpty(windowFrameAutosaveName()))
        setFrameFromPrefs();
    if (!IsEmpty(_positionPrefKey.Get()) && !_displayListener)
        _displayListener = XQDisplayListener::createDisplayListener(this);
    if (!maeWindow()) {
        OSType kind = windowClass();
        // For these two kinds the manager is asked for the property ID instead.
        if (kind == 'cwin' || kind == 'FWin')
            kind = appPropertyID();
        if (MAEWindowManager* manager = MAEWindowManager::Get()) {
            try {
                SmartPtr<CWindow> made = manager->CreateWindow(kind, this);
                // CreateWindow is given this controller and may have bound a window itself;
                // setMAEWindow would then refuse and log.
                if (made.Get() && !maeWindow())
                    setMAEWindow(made.Get());
            } catch (...) {
                NSLog(NSSTR("windowDidLoad: no scriptable window could be made for the kind %u"), unsigned(kind));
            }
        }
    }
    _loadingInProgress = false;
}

void XQWindowController::windowDidMove(NSNotification*) {
    if (!_loadingInProgress && !_respondingToScreenConfigChange)
        saveFrameToPrefs();
}

void XQWindowController::windowDidResize(NSNotification*) {
    if (!_loadingInProgress && !_respondingToScreenConfigChange)
        saveFrameToPrefs();
}

void XQWindowController::saveFrameToPrefs() {
    // Checked here as well, because windowWillClose calls this without looking at the flag.
    if (_respondingToScreenConfigChange)
        return;
    NSWindow* window = windowIfLoaded();
    if (!window)
        return;
    if (!IsEmpty(window->frameAutosaveName()))
        window->saveFrameUsingName(window->frameAutosaveName());
    if (!IsEmpty(_positionPrefKey.Get()))
        CPrefManager::Shared()->SetString(_positionPrefKey.Get(), NSStringFromRect(window->frame()));
}

void XQWindowController::setFrameFromPrefs() {
    NSWindow* window = windowIfLoaded();
    if (!window || IsEmpty(_positionPrefKey.Get()))
        return;
    NSString* stored = CPrefManager::Shared()->GetString(_positionPrefKey.Get());
    // Nothing stored for this arrangement of displays: the window stays where it is.
    if (IsEmpty(stored))
        return;
    // Set while the frame is applied, so that the move and resize notices it causes do not save it
    // straight back.
    StFlag responding(_respondingToScreenConfigChange, true);
    window->setFrame(NSRectFromString(stored), true);
}

void XQWindowController::screenConfigurationDidChange(NSNotification*) {
    if (IsEmpty(_prefKeyBase))
        return;
    // The key must be rebuilt first, or the frame of the previous arrangement would be looked up.
    rebuildPositionPrefKey();
    setFrameFromPrefs();
}

// Raised before the displays change and lowered only after the frame is restored, so that moves in
// between are not saved under the old arrangement's key.
void XQWindowController::displaysWillChangeConfiguration() { _respondingToScreenConfigChange = true; }

void XQWindowController::displaysDidChangeConfiguration() {
    screenConfigurationDidChange(nullptr);
    _respondingToScreenConfigChange = false;
}

void XQWindowController::retireListener() {
    // The member is cleared as it is read, so the destructor finds nothing left to retire after
    // windowWillClose.
    if (XQDisplayListener* listener = std::exchange(_displayListener, nullptr))
        XQDisplayListener::retireDisplayListener(listener);
}

void XQWindowController::windowWillClose(NSNotification*) {
    saveFrameToPrefs();
    retireListener();
    SmartPtr<MAEWindow> window(maeWindow());
    // The binding is dropped only when Close reports success.
    if (window.Get() && window->Close(1, nullptr))
        _maeWindow = nullptr;
}

void XQWindowController::setMAEWindow(MAEWindow* window) {
    // Null always passes and clears the binding; only a second window is refused.
    if (window && maeWindow()) {
        // A reachable state (a script may bind one meanwhile): logged, and the bound one stays.
        NSLog(NSSTR("Already have a MAEWindow instance!"));
        return;
    }
    _maeWindow = window ? ObjectBridge::bridgeWithObject(window) : nullptr;
}

MAEWindow* XQWindowController::maeWindow() const {
    // Null also when the bridged object is gone or is not a MAEWindow.
    return _maeWindow ? dynamic_cast<MAEWindow*>(_maeWindow->object()) : nullptr;
}

void XQWindowController::dumpResponderChain(id) {
    NSLog(NSSTR("nextResponder %@"), this);
    NSWindow* window = windowIfLoaded();
    for (NSView* view = window ? window->firstResponder() : nullptr; view; view = view->superview())
        NSLog(NSSTR("nextResponder %@"), view);
    if (window)
        NSLog(NSSTR("nextResponder %@"), window);
}

// With a minimum size of 200 by 100 and a maximum of 200 by 400, this gives 200 by 400 when the
// window zooms to its maximum, else 200 by 100. Without a Cocoa window the size is zero.
CGSize PaletteZoomedSize(const CWindow& window) {
    WindowRef ref = window.GetWindowRef();
    NSWindow* cocoa = ref ? NSWindow::windowForWindowRef(ref) : nullptr;
    if (!cocoa)
        return CGSizeMake(0, 0);
    return window.GetZoomToMaximum() ? cocoa->maxSize() : cocoa->minSize();
}
