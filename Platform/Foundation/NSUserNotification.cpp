#include "Foundation/NSUserNotification.h"

#include "CoreFoundation/NSRetainedSlot.h"
#include "CoreFoundation/CFBundle.h"
#include "Dispatch/Dispatch.h"
#include "Posix/ChildProcess.h"
#include "Runtime/PlatformRuntime.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// The text as a quoted string in the notation `gdbus` reads its arguments
// in, so that no text can be read as anything but a string.
std::string QuotedForBus(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

std::string QuotedForBus(CFStringRef text) { return QuotedForBus(text ? CFStringGetUTF8(text) : std::string()); }

std::string ProgramName() {
    CFStringRef name = nullptr;
    if (CFBundleRef bundle = CFBundleGetMainBundle())
        name = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleName")));
    return name ? CFStringGetUTF8(name) : std::string("Quillet");
}

// Hands the notice to the desktop's notification service, off the main
// thread; nothing when there is no session bus.
void PostToDesktop(const NSUserNotification* notification) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus)
        return;
    std::vector<std::string> command{"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications",
                                     "--object-path", "/org/freedesktop/Notifications", "--method",
                                     "org.freedesktop.Notifications.Notify",
                                     // The arguments follow; the last, -1, is no option.
                                     "--", QuotedForBus(ProgramName()), "0",
                                     QuotedForBus(std::string()), QuotedForBus(notification->title()),
                                     QuotedForBus(notification->informativeText())};
    command.push_back(notification->hasActionButton()
                          ? "['default', " + QuotedForBus(notification->actionButtonTitle()) + "]"
                          : std::string("@as []"));
    command.push_back("@a{sv} {}");
    command.push_back("-1");
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0), [command] {
        ChildProcess(command)
            .SetSearchesPath(true)
            .SetStandardOutput(ChildStream::kDiscard)
            .SetStandardError(ChildStream::kDiscard)
            .SetTimeLimit(std::chrono::seconds(5))
            .Run();
    });
}

}  // namespace

NSUserNotification::~NSUserNotification() {
    NSReplaceRetained(fTitle, decltype(fTitle)(nullptr));
    NSReplaceRetained(fInformativeText, decltype(fInformativeText)(nullptr));
    NSReplaceRetained(fActionButtonTitle, decltype(fActionButtonTitle)(nullptr));
    NSReplaceRetained(fUserInfo, decltype(fUserInfo)(nullptr));
}

void NSUserNotification::setTitle(CFStringRef title) { NSReplaceRetained(fTitle, title); }

void NSUserNotification::setInformativeText(CFStringRef text) {
    NSReplaceRetained(fInformativeText, text);
}

void NSUserNotification::setActionButtonTitle(CFStringRef title) {
    NSReplaceRetained(fActionButtonTitle, title);
}

void NSUserNotification::setUserInfo(CFDictionaryRef info) { NSReplaceRetained(fUserInfo, info); }

NSUserNotificationCenter* NSUserNotificationCenter::defaultUserNotificationCenter() {
    static NSUserNotificationCenter* center = new NSUserNotificationCenter;  // for the process's life
    return center;
}

void NSUserNotificationCenter::scheduleNotification(NSUserNotification* notification) {
    if (!notification)
        return;
    notification->retain();
    fDelivered.push_back(notification);
    notification->fPresented = !PlatformApplicationIsActive() ||
                               (fDelegate && fDelegate->shouldPresentNotification(this, notification));
    if (notification->fPresented)
        PostToDesktop(notification);
}

void NSUserNotificationCenter::removeAllDeliveredNotifications() {
    for (NSUserNotification* notification : fDelivered)
        notification->release();
    fDelivered.clear();
}
