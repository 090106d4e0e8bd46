#pragma once
// NSUserNotification and NSUserNotificationCenter: notices for the user that
// need no answer.
//
// The default center keeps every notice scheduled among its delivered ones
// (oldest first) until they are removed. A notice is presented while the
// program is in front only when the center's delegate says so, and always
// while it is not. A presented notice goes to the desktop's notification
// service over the session bus, through `gdbus` as a child process with an
// argument vector (nothing when there is no session bus or no `gdbus`: the
// notice is still delivered). Main thread only.

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

#include <vector>

class NSUserNotification : public NSObject {
public:
    NSUserNotification() = default;

    void setTitle(CFStringRef title);
    CFStringRef title() const { return fTitle; }
    void setInformativeText(CFStringRef text);
    CFStringRef informativeText() const { return fInformativeText; }
    void setDeliveryDate(CFAbsoluteTime date) { fDeliveryDate = date; }
    CFAbsoluteTime deliveryDate() const { return fDeliveryDate; }
    void setHasActionButton(bool has) { fHasActionButton = has; }
    bool hasActionButton() const { return fHasActionButton; }
    void setActionButtonTitle(CFStringRef title);
    CFStringRef actionButtonTitle() const { return fActionButtonTitle; }
    // Retained; null when none was set.
    void setUserInfo(CFDictionaryRef info);
    CFDictionaryRef userInfo() const { return fUserInfo; }
    // Whether the center presented it (set when it is scheduled).
    bool isPresented() const { return fPresented; }

private:
    friend class NSUserNotificationCenter;
    ~NSUserNotification() override;

    CFStringRef fTitle = nullptr;  // each retained
    CFStringRef fInformativeText = nullptr;
    CFStringRef fActionButtonTitle = nullptr;
    CFDictionaryRef fUserInfo = nullptr;
    CFAbsoluteTime fDeliveryDate = 0;
    bool fHasActionButton = false;
    bool fPresented = false;
};

class NSUserNotificationCenter;

class NSUserNotificationCenterDelegate {
public:
    // Whether a notice delivered while the program is in front is presented.
    virtual bool shouldPresentNotification(NSUserNotificationCenter* center, NSUserNotification* notification) = 0;

protected:
    ~NSUserNotificationCenterDelegate() = default;
};

class NSUserNotificationCenter {
public:
    static NSUserNotificationCenter* defaultUserNotificationCenter();

    // Not retained; null for none.
    void setDelegate(NSUserNotificationCenterDelegate* delegate) { fDelegate = delegate; }
    NSUserNotificationCenterDelegate* delegate() const { return fDelegate; }

    // Delivers the notice now (the delivery date is not waited for), presenting it as above.
    void scheduleNotification(NSUserNotification* notification);
    // The notices delivered, oldest first; the center holds them.
    const std::vector<NSUserNotification*>& deliveredNotifications() const { return fDelivered; }
    void removeAllDeliveredNotifications();

private:
    NSUserNotificationCenter() = default;
    ~NSUserNotificationCenter() = default;

    NSUserNotificationCenterDelegate* fDelegate = nullptr;
    std::vector<NSUserNotification*> fDelivered;  // each retained
};
