#pragma once
// ZendrelApplicationController: the one object that offers the application's
// code the desktop services it needs without a window of its own: posting
// notices for the user, and running a sheet (a window of its own or an
// alert) on a program window with a completion.
//
// The shared instance is made on first use (from any thread, once) and lives
// to the end of the process; every other call is main-thread only.

#include "AppKit/NSAlert.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFData.h"
#include "Foundation/NSUserNotification.h"

#include <functional>

class CApplication;
class CWindow;

class ZendrelApplicationController : public NSObject, public NSUserNotificationCenterDelegate {
public:
    static ZendrelApplicationController* sharedController();

    // Posts a notice: the title, the description as its text, delivered now,
    // with an "OK" action button exactly when sticky. The name, icon data,
    // priority and click context are accepted and not used. Bit 0 of
    // optionFlags (or "ForceNotificationsInForeground") presents it while
    // the program is in front.
    void notifyWithTitle(CFStringRef title, CFStringRef description, CFStringRef notificationName, CFDataRef iconData,
                         int priority, bool isSticky, CFTypeRef clickContext, UInt32 optionFlags = 0);

    // Runs the window as a sheet on the program window, modal to that window
    // only. Whoever ends it (NSWindow::endSheet on the Cocoa window standing
    // for the program window, XQSheetProxy.h) ends it once: the sheet is
    // ordered out and the delegate hears the selector with the sheet, the
    // code and the context, or the completion gets the code. A sheet that
    // cannot go up ends at once with NSModalResponseAbort.
    void beginSheet(NSWindow* sheet, CWindow* window, NSSheetModalDelegate* delegate, SEL didEndSelector,
                    void* contextInfo);
    void beginSheet(NSWindow* sheet, CWindow* window, std::function<void(NSInteger)> completion);
    // Runs the alert as a sheet on the window; the completion gets the tag of
    // the button pressed once the sheet is gone.
    void beginAlert(NSAlert* alert, CWindow* window, std::function<void(NSInteger)> completion);

    bool shouldPresentNotification(NSUserNotificationCenter* center, NSUserNotification* notification) override;

    CApplication* GetApplication() const { return _application; }

private:
    explicit ZendrelApplicationController(CApplication* application) : _application(application) {}
    ~ZendrelApplicationController() override = default;

    bool _markupPanelIsRunning = false;
    CApplication* _application;
};
