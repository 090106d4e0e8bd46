/*
 * Steps the frontmost visible surfer window to its next or previous item and counts the registered
 * surfers.
 */
#include "browser/CBrowserSurfer.h"

#include "HIToolbox/MacWindows.h"
#include "foundation/AppIdentity.h"
#include "windows/CWindow.h"

namespace {

int gSurferCount = 0;

OSStatus Surf(bool next) {
    CBrowserSurfer* surfer = FindFrontBrowserSurfer();
    if (!surfer)
        return noErr;
    const OSStatus status = next ? surfer->SurfNext() : surfer->SurfPrevious();
    if (status == userCanceledErr)
        PlayAlertSound();
    return status;
}

}  // namespace

// IsSurfable is asked here and again on unregistering; a window whose answer changes in between
// would leave the count wrong.
void CBrowserSurfer::RegisterSurfer() {
    if (IsSurfable())
        ++gSurferCount;
}

void CBrowserSurfer::UnregisterSurfer() {
    if (IsSurfable() && gSurferCount > 0)
        --gSurferCount;
}

int CBrowserSurfer::CountSurfers() { return gSurferCount; }

CBrowserSurfer* FindFrontBrowserSurfer() {
    // The window list runs front to back, so the first match is the front one.
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        if (!IsWindowVisible(window))
            continue;
        // The cast crosses from the window class to the mix-in and gives null for other windows.
        if (auto* surfer = dynamic_cast<CBrowserSurfer*>(GetCWindowFromWindowRef(window)))
            return surfer;
    }
    return nullptr;
}

OSStatus SurfNextInFrontBrowser() { return Surf(true); }

OSStatus SurfPreviousInFrontBrowser() { return Surf(false); }
