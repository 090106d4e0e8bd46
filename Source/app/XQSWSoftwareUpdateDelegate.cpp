/*
 * Holds the process's single update delegate and answers update requests through it.
 * InstallSoftwareUpdateDelegate has to run first; until then Shared gives null and a check fails
 * straight away. A check puts its feed in the delegate for the length of the call and then returns
 * the error.
 */
#include "app/XQSWSoftwareUpdateDelegate.h"

#include <memory>

namespace {

std::unique_ptr<XQSWSoftwareUpdateDelegate>& Delegate() {
    static std::unique_ptr<XQSWSoftwareUpdateDelegate> delegate;
    return delegate;
}

// Clears the override at scope end.
class StOverrideURL {
public:
    // A null url leaves no override, which selects the default feed.
    StOverrideURL(XQSWSoftwareUpdateDelegate& delegate, CFStringRef url) : fDelegate(delegate) {
        fDelegate.setOverrideURL(url);
    }
    ~StOverrideURL() { fDelegate.setOverrideURL(nullptr); }
    StOverrideURL(const StOverrideURL&) = delete;
    StOverrideURL& operator=(const StOverrideURL&) = delete;

private:
    XQSWSoftwareUpdateDelegate& fDelegate;
};

}  // namespace

XQSWSoftwareUpdateDelegate* XQSWSoftwareUpdateDelegate::Shared() { return Delegate().get(); }

OSStatus XQSWSoftwareUpdateDelegate::openSoftwareUpdatePreferences() { return kSoftwareUpdateUnavailableErr; }

// Either pointer may be null when the caller wants just the other half.
void XQSWSoftwareUpdateDelegate::getQuitEventClass(UInt32* eventClass, UInt32* eventID) const {
    if (eventClass)
        *eventClass = 'Q*lt';
    if (eventID)
        *eventID = 'zzzZ';
}

void InstallSoftwareUpdateDelegate() {
    // A second call keeps the existing delegate, so pointers from Shared stay valid.
    if (!Delegate())
        Delegate() = std::make_unique<XQSWSoftwareUpdateDelegate>();
}

OSStatus CheckForUpdatesWithFeedURL(CFStringRef feedURL) {
    XQSWSoftwareUpdateDelegate* delegate = XQSWSoftwareUpdateDelegate::Shared();
    if (!delegate)
        return kSoftwareUpdateUnavailableErr;
    StOverrideURL feed(*delegate, feedURL);
    // No updater to send checkForUpdates to.
    return kSoftwareUpdateUnavailableErr;
}

bool IsSoftwareUpdatingDisabled() { return false; }
