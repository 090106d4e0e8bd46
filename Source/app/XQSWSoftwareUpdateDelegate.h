#pragma once
// XQSWSoftwareUpdateDelegate: the application's side of a software-update
// service. This system has no such service (updates come through its package
// manager), so there is no shared updater to attach the delegate to: the
// delegate answers what it would answer one, and a check for updates fails
// with kSoftwareUpdateUnavailableErr, whose text says so. Main thread only.

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

// No software-update service on this system.
constexpr OSStatus kSoftwareUpdateUnavailableErr = 13960;

class XQSWSoftwareUpdateDelegate {
public:
    // The one delegate (made by InstallSoftwareUpdateDelegate), or null before.
    static XQSWSoftwareUpdateDelegate* Shared();

    // Opens the preferences on the application's module; kSoftwareUpdateUnavailableErr
    // while no preferences window is built into this program.
    OSStatus openSoftwareUpdatePreferences();
    // The event that quits the application before it is replaced: 'Q*lt'/'zzzZ'.
    void getQuitEventClass(UInt32* eventClass, UInt32* eventID) const;
    // The feed a check is to use: the override, or null for the default feed (not owned).
    CFStringRef feedURLString() const { return fOverrideURL.Get(); }
    bool updatingIsDisabledForSite() const { return false; }
    CFStringRef overrideURL() const { return fOverrideURL.Get(); }
    void setOverrideURL(CFStringRef url) { fOverrideURL = url; }

private:
    ObjectRef<CFStringRef> fOverrideURL;
};

// Once per process (the application's start-up): makes the delegate.
void InstallSoftwareUpdateDelegate();
// A check with the feed (null: the default feed); the override is cleared
// again whatever happens. kSoftwareUpdateUnavailableErr here.
OSStatus CheckForUpdatesWithFeedURL(CFStringRef feedURL);
// Whether the check-for-updates command is to be left out of the menus: never.
bool IsSoftwareUpdatingDisabled();
