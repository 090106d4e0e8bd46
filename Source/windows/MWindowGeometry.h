#pragma once
// MWindowGeometry: where a window goes. The saved positions and per-kind
// defaults (kept per display arrangement), the zoomed (standard) frame and
// zooming, the cascade of new windows, every programmatic move and resize,
// and the sizing of full-screen windows.
//
// The window class mixes it in and supplies what only it knows: its
// WindowRef, kind and class, size limits, title-bar height, the text view
// whose page guide sets the zoomed width, and the names the application
// gives its kinds. Coordinates are global, top-left origin, in points; a
// `Rect` is {top, left, bottom, right}; QuickDraw rectangles are the same in
// 16 bits. Main thread only.

#include "foundation/Rect.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/MacWindows.h"

class NSMutableDictionary;
class NSScreen;

// Cascade styles.
enum : OSType {
    kCascadeAtOrigin = 'WSAT',
    kCascadeDownRight = 'WSDR',
    kCascadeDownLeft = 'WSDL',
    kCascadeDownOnly = 'WSDO',
};

// Full-screen events of the window class.
enum : UInt32 {
    kEventWindowGetFullScreenContentSize = 240,
    kEventWindowFullScreenEnterStarted = 241,
    kEventWindowFullScreenExitCompleted = 244,
};

// The text view a window zooms to: the width of a number of its characters
// and its frame in the window.
class MStandardWidthTextView {
public:
    virtual ~MStandardWidthTextView() = default;
    virtual bool IsVisible() const = 0;
    virtual float GetWidthOfCharacters(SInt16 count) const = 0;
    virtual CGRect GetFrame() const = 0;
};

class MWindowGeometry {
public:
    MWindowGeometry();
    virtual ~MWindowGeometry();
    MWindowGeometry(const MWindowGeometry&) = delete;
    MWindowGeometry& operator=(const MWindowGeometry&) = delete;

    // The window's geometry object, for placement code that meets a bare
    // WindowRef; null for windows that have none. The window class installs
    // the lookup (through its window property) once.
    using Lookup = MWindowGeometry* (*)(WindowRef window);
    static void SetLookup(Lookup lookup);
    static MWindowGeometry* FromWindowRef(WindowRef window);

    // ---- What the window supplies
    virtual WindowRef GetWindowRef() const = 0;
    // The scripting class ('FWin' for the windows palette) and the kind that
    // keys positions and defaults.
    virtual OSType GetClass() const = 0;
    virtual OSType GetWindowKind() const = 0;
    virtual bool IsKindOf(OSType kind) const = 0;
    // The floating flag (window class 5), the opened flag, and whether a
    // Cocoa controller owns the frame.
    virtual bool IsFloating() const = 0;
    virtual bool IsOpen() const = 0;
    virtual bool HasController() const = 0;
    // The number of open windows of this window's kind.
    virtual SInt32 CountWindowsOfKind() const = 0;
    // The application's names: the base of a position key ("Find" for the
    // find window's key) and the class name of the window kind
    // ("TextWindow"). New strings, null when the application has none.
    virtual CFStringRef CopyPositionKeyBase(OSType positionKey) const = 0;
    virtual CFStringRef CopyWindowClassName() const = 0;
    virtual void LayoutViews() = 0;
    // The window changed size or place for its document's saved state.
    virtual void WindowZoomed() = 0;

    // ---- Overridable, with the base behaviour
    virtual void GetMinimumSize(SInt16* width, SInt16* height) const;  // 256 x 96
    virtual void GetMaximumSize(SInt16* width, SInt16* height) const;  // 32767 x 32767
    // The title-bar height: the top structure width, 22 when unknown.
    virtual float GetTitleBarHeight() const;
    // The content region in global coordinates; all zero without a window.
    virtual Rect GetBounds() const;
    // The 'pbnd' property as a QuickDraw rectangle: while full screen the
    // restore frame; setting it then answers errAEEventNotHandled.
    virtual OSStatus GetBoundsProperty(QDRect* out) const;
    virtual OSStatus SetBoundsProperty(const QDRect& bounds);
    virtual bool IsFullScreen() const { return fFullScreen; }
    // The front text view and the display properties ('PhBr', 'SfWr',
    // 'WrMd', 'ChWd') that decide the zoomed width; none by default.
    virtual const MStandardWidthTextView* GetFocusTextView() const { return nullptr; }
    virtual bool GetBooleanDisplayProperty(OSType) const { return false; }
    virtual OSType GetEnumDisplayProperty(OSType) const { return 0; }
    virtual SInt16 GetShortDisplayProperty(OSType) const { return 0; }

    // ---- Saved positions and defaults
    virtual OSType GetPositionKey() const { return 0; }
    bool HasPositionKey(OSType* key) const;
    virtual bool RestoreCustomPosition() { return false; }
    virtual void SaveCustomPosition() {}
    // A new dictionary of the kind's settings, or null.
    virtual CFDictionaryRef CopyKindSettings() const { return nullptr; }
    virtual OSStatus ApplyKindSettings(CFDictionaryRef) { return noErr; }
    virtual void PositionWindow();
    virtual void RestoreWindowPosition(CFStringRef positionKeyBase);
    virtual void SaveWindowPosition(CFStringRef positionKeyBase);
    // "WindowPosition:<base>" with the display list (or, legacy, without); new strings.
    static CFStringRef CopyWindowPositionKey(CFStringRef positionKeyBase, bool withDisplayList);

    // ---- Display reconfiguration: the frame store
    // Before a change: the bounds (the restore frame while full screen) go to
    // the frame store under the key. After it: back from the store.
    void SaveFrameForScreenConfiguration(CFStringRef key);
    void RestoreFrameForScreenConfiguration(CFStringRef key);
    // For the window's ListenToMessage: "ApplicationScreenConfigurationWillChange"
    // and "ApplicationDesktopShapeDidChange" with the key (a CFStringRef) as
    // parameter; false for other messages.
    bool ListenToScreenConfigurationMessage(CFStringRef message, void* param);

    // ---- Moving, zooming, cascading
    virtual bool MoveAndResize(const Rect& contentRect);
    virtual bool SetBounds(float top, float left, float bottom, float right);
    virtual bool IsZoomed() const;
    virtual bool SetZoomed(bool zoomOut);
    virtual Rect GetStandardFrame(NSScreen* screen);
    virtual SInt16 GetZoomedWidth() const;
    virtual SInt16 GetZoomedHeight() const { return 32767; }
    virtual SInt16 GetStandardWidth(bool maximal) const;
    virtual void GetStandardSize(SInt16* width, SInt16* height) const;
    virtual void GetCascadeOrigin(SInt32 index, OSType style, OSType selector, SInt16* top, SInt16* left);
    virtual void GetCascadeFrame(SInt32 index, OSType style, OSType selector, QDRect* out);
    virtual void CascadeWindow(SInt32 index);
    virtual bool GetSavedKindFrame(OSType selector, Point* topLeft) const;

    // ---- Full screen (window events 240, 241, 244)
    OSStatus HandleFullScreenContentSize(EventRef event);
    void FullScreenEnterStarted();
    void FullScreenExitCompleted();
    const Rect& GetFullScreenRestoreFrame() const { return fFullScreenRestoreFrame; }

    // The zoom-to-maximum flag (the maximal zoom commands, a Command-click).
    bool GetZoomToMaximum() const { return fZoomToMaximum; }
    void SetZoomToMaximum(bool zoom) { fZoomToMaximum = zoom; }

private:
    bool fZoomToMaximum = false;
    bool fFullScreen = false;
    Rect fFullScreenRestoreFrame;
    NSMutableDictionary* fFrameStore;
};

// The structure widths of a window; false when it has none to report (or no
// window).
bool GetWindowStructureWidthsOf(const MWindowGeometry& window, QDRect* widths);
