#pragma once
// Display reconfiguration, reported once before the first display of a change
// and once after the last: the platform reports each display with a begin and
// an end call.
//
// XQDisplayListener tells its delegate (a Cocoa window controller); the
// process keeps the set of listeners in use, so that a call arriving for one
// that was retired is ignored. CGDisplayConfigurationListener is the base of
// objects that want the display lists of both arrangements with the notices
// (the application object). Both run on the main thread.

#include "CoreFoundation/CFString.h"
#include "Graphics/CGDisplay.h"
#include "foundation/ObjectRef.h"

#include <vector>

// The protocol XQDisplayChangeListener.
class XQDisplayChangeListener {
public:
    virtual void displaysWillChangeConfiguration() = 0;
    virtual void displaysDidChangeConfiguration() = 0;

protected:
    ~XQDisplayChangeListener() = default;
};

class XQDisplayListener : public NSObject {
public:
    // A new listener (+1, the caller's) for the delegate, which is not
    // retained. When the callback cannot be registered the error is logged
    // and the listener, not in the set of known listeners, never hears a change.
    static XQDisplayListener* createDisplayListener(XQDisplayChangeListener* delegate);
    // Removes the registration, takes the listener out of the set and
    // releases it (nil is logged and ignored).
    static void retireDisplayListener(XQDisplayListener* listener);

    const char* className() const override { return "XQDisplayListener"; }
    long changeCount() const { return _changeCount; }

protected:
    ~XQDisplayListener() override = default;

private:
    explicit XQDisplayListener(XQDisplayChangeListener* delegate) : _delegate(delegate) {}
    static void reconfigurationCallback(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags, void* userInfo);
    void didStartConfigChangeForDisplay(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags);
    void didEndConfigChangeForDisplay(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags);

    XQDisplayChangeListener* _delegate;
    long _changeCount = 0;
};

class CGDisplayConfigurationListener {
public:
    // Takes a first snapshot of the displays, then registers for changes.
    CGDisplayConfigurationListener();
    virtual ~CGDisplayConfigurationListener();
    CGDisplayConfigurationListener(const CGDisplayConfigurationListener&) = delete;
    CGDisplayConfigurationListener& operator=(const CGDisplayConfigurationListener&) = delete;

    // Before the first display of a change: the arrangement until now.
    virtual void DisplayWillReconfigure(UInt32 displayCount, const CGDirectDisplayID* displays,
                                        NSString* displayListString) = 0;
    // After the last: whether an end call said the desktop changed shape, and
    // the new arrangement.
    virtual void DisplayDidReconfigure(bool desktopShapeChanged, UInt32 displayCount,
                                       const CGDirectDisplayID* displays, NSString* displayListString) = 0;

protected:
    // Reads the active displays and their text; nothing changes on failure.
    void SnapshotDisplays();

private:
    static void ReconfigurationCallback(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags, void* object);
    void HandleReconfiguration(CGDisplayChangeSummaryFlags flags);

    UInt32 displayCount = 0;
    int nesting = 0;
    std::vector<CGDirectDisplayID> displays;
    ObjectRef<NSString*> displayListString;
    bool desktopShapeChanged = false;
};
