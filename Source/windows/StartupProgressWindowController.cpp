/*
 * Shows a progress panel during start-up and gives the run loop and the event loop short turns
 * from inside tickle, so that the panel can be drawn while the caller keeps the main thread busy.
 * Construction sets the panel up without showing it; showWindow or a tickle with a new name does
 * that.
 */
#include "windows/StartupProgressWindowController.h"

#include "AppKit/ProgressPanel.h"
#include "CoreFoundation/CFRunLoop.h"
#include "CoreFoundation/NSLog.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "foundation/AppIdentity.h"

namespace {

// The display is let through at most this often.
constexpr CFTimeInterval kDisplayInterval = 0.33;
constexpr EventTimeout kEventLoopSlice = 0.01;

}  // namespace

StartupProgressWindowController* StartupProgressWindowController::createWithWindowNibName(NSString* nibName) {
    if (!nibName || !CFEqual(nibName, CFSTR("StartupProgressWindow"))) {
        NSLog(NSSTR("No start-up progress window named %@"), nibName);
        return nullptr;
    }
    return new StartupProgressWindowController;
}

StartupProgressWindowController::StartupProgressWindowController()
    : fPanel(std::make_unique<ProgressPanel>()), fCurrentDocumentName(NSSTR("")) {
    windowDidLoad();
}

// Defined here because the header only declares ProgressPanel, and unique_ptr needs the full type
// to delete it.
StartupProgressWindowController::~StartupProgressWindowController() = default;

void StartupProgressWindowController::windowDidLoad() {
    ObjectRef<CFStringRef> name = Adopt(CopyApplicationName());
    ObjectRef<CFStringRef> title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Restoring %@ state"), name.Get()));
    fPanel->SetModal(false);
    fPanel->SetCancelVisible(false);
    fPanel->SetWindowTitle(title);
    fPanel->SetTaskTitle(title);
    fPanel->SetIndeterminate(true);  // the bar animates
    // Counting from creation, names that arrive in the first 0.33 seconds update the panel but run
    // no loop.
    fLastProgressTime = CFAbsoluteTimeGetCurrent();
}

void StartupProgressWindowController::showWindow() { fPanel->Show(); }

void StartupProgressWindowController::tickle(CFStringRef documentName) {
    CFStringRef name = documentName ? documentName : CFSTR("");
    // The stored name starts empty, so a null or empty first name does nothing.
    if (CFEqual(name, fCurrentDocumentName.Get()))
        return;
    auto copy = Adopt(CFStringCreateCopy(nullptr, name));
    fCurrentDocumentName = const_cast<NSString*>(copy.Get());
    fPanel->SetSubtitle(name);
    fPanel->Show();
    fPanel->Redraw();
    const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    if (now - fLastProgressTime < kDisplayInterval)
        return;
    ++fDisplayTurns;
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
    RunCurrentEventLoop(kEventLoopSlice);
    // Read again after both loops, so the time they took does not count towards the next interval.
    fLastProgressTime = CFAbsoluteTimeGetCurrent();
}

void StartupProgressWindowController::close() { fPanel->Close(); }
