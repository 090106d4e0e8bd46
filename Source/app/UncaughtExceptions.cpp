/*
 * Tells the user about an exception that nothing caught, in one of two ways.
 * AskAboutUncaughtException runs an alert and can let the program go on;
 * TerminateOnUncaughtException shows a notice and ends the process.
 * InstallUncaughtExceptionHandler connects the first to the hook of the guard blocks and the
 * second to the Cocoa handler. Both log the exception and fill the crash report before they show
 * anything, so the record does not depend on the display.
 */
#include "app/UncaughtExceptions.h"

#include "AppKit/NSAlert.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFUserNotification.h"
#include "CoreFoundation/NSException.h"
#include "CoreFoundation/NSLog.h"
#include "app/CrashReporterMessage.h"
#include "foundation/ObjectRef.h"
#include "foundation/UncaughtException.h"

#include <cstdlib>
#include <mutex>

namespace {

// The text is its own key in the localized lookup below, so new wording also changes the key that
// translations must use.
NSString* InformativeText() {
    return NSSTR("The chain of calls that led up to this exception has been written to the log. "
                 "Please send a description of what you were doing when it happened, together with "
                 "the related log entries, to support@orvane.com.");
}

// The product name with "Application", the notice icon of the main bundle.
CFURLRef CopyNoticeIconURL() {
    // With a CFBundleName of "Foo" this looks for FooApplication.icns. The caller owns the result,
    // which is null when the bundle has no such file.
    auto name = Adopt(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@Application"),
                                               CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(),
                                                                                    CFSTR("CFBundleName"))));
    return CFBundleCopyResourceURL(CFBundleGetMainBundle(), name, CFSTR("icns"), nullptr);
}

}  // namespace

int AskAboutUncaughtException(NSException* exception) {
    NSAutoreleasePool pool;
    LogUncaughtException(exception);
    SetCrashReporterMessage(exception);
    NSAlert* alert = NSAlert::alertWithMessageText(NSSTR("Uncaught Exception"), NSSTR("Continue"), NSSTR("Quit"),
                                                   nullptr, InformativeText());
    // The system log is not opened in a viewer: Linux has no one log file for
    // that; the lines above went to the standard error stream.
    if (alert->runModal() == NSAlertDefaultReturn)
        return 0;
    // Reached for every answer but Continue, the default button.
    std::abort();
}

void InstallUncaughtExceptionHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        SetUncaughtExceptionHook(&AskAboutUncaughtException);
        NSSetUncaughtExceptionHandler(&TerminateOnUncaughtException);
    });
}

void TerminateOnUncaughtException(NSException* exception) {
    LogUncaughtException(exception);
    SetCrashReporterMessage(exception);
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFStringRef header = CFBundleCopyLocalizedString(bundle, CFSTR("Uncaught Exception"),
                                                     CFSTR("Uncaught Exception"), nullptr);
    CFStringRef message = CFBundleCopyLocalizedString(bundle, InformativeText(), InformativeText(), nullptr);
    CFStringRef button = CFBundleCopyLocalizedString(bundle, CFSTR("Quit"), CFSTR("Quit"), nullptr);
    CFURLRef icon = CopyNoticeIconURL();
    // A timeout of 0 keeps the notice from dismissing itself. The strings and the icon are not
    // released, since abort() follows at once.
    CFUserNotificationDisplayNotice(0, kCFUserNotificationStopAlertLevel, icon, nullptr, nullptr, header, message,
                                    button);
    std::abort();
}
