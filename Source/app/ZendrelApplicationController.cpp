/*
 * Posts user notices and runs sheets and alerts on program windows for code that has no controller
 * of its own. A notice carries its option flags in its user info; the notification centre later
 * hands the notice back to shouldPresentNotification, which reads them there. Each sheet or alert
 * gets its own proxy, whose completion first tells the caller and then cleans the proxy up.
 */
#include "app/ZendrelApplicationController.h"

#include "CoreFoundation/CFNumber.h"
#include "app/CApplication.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "windows/XQSheetProxy.h"

#include <mutex>

namespace {

constexpr UInt32 kPresentInForeground = 1;

// Written by notifyWithTitle and read by shouldPresentNotification, so both must use this one key.
CFStringRef kOptionFlagsKey = CFSTR("optionFlags");

}  // namespace

ZendrelApplicationController* ZendrelApplicationController::sharedController() {
    static std::once_flag once;
    static ZendrelApplicationController* shared = nullptr;  // for the process's life
    std::call_once(once, [] { shared = new ZendrelApplicationController(CApplication::Get()); });
    return shared;
}

void ZendrelApplicationController::notifyWithTitle(CFStringRef title, CFStringRef description, CFStringRef,
                                                   CFDataRef, int, bool isSticky, CFTypeRef, UInt32 optionFlags) {
    auto notification = Adopt(new NSUserNotification);
    notification->setTitle(title);
    notification->setInformativeText(description);
    notification->setDeliveryDate(CFAbsoluteTimeGetCurrent());
    notification->setHasActionButton(isSticky);
    if (isSticky)
        notification->setActionButtonTitle(CFSTR("OK"));
    CPrefManager* prefs = CPrefManager::Shared();
    // The preference sets bit 0 and keeps the caller's other bits: flags of 4 become 5, and 5
    // stays 5.
    if (prefs && prefs->GetBoolean(CFSTR("ForceNotificationsInForeground")))
        optionFlags |= kPresentInForeground;
    auto flags = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &optionFlags));
    const void* key = kOptionFlagsKey;
    const void* value = flags.Get();
    // The type callbacks make the dictionary retain the number, so the local references may go
    // when the method returns.
    auto info = Adopt(CFDictionaryCreate(nullptr, &key, &value, 1, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    notification->setUserInfo(info.Get());
    NSUserNotificationCenter* center = NSUserNotificationCenter::defaultUserNotificationCenter();
    // Set before scheduling, so that this object is already the delegate when the centre asks
    // whether to present the notice.
    center->setDelegate(this);
    center->scheduleNotification(notification.Get());
}

void ZendrelApplicationController::beginSheet(NSWindow* sheet, CWindow* window, NSSheetModalDelegate* delegate,
                                              SEL didEndSelector, void* contextInfo) {
    auto* proxy = new XQSheetProxy;  // lets itself go after the clean-up
    // The completion holds bare pointers, so the delegate and the context must stay valid until
    // the sheet ends. The clean-up comes last because the proxy may be gone after it.
    proxy->beginSheet(sheet, window, [proxy, sheet, delegate, didEndSelector, contextInfo](NSInteger returnCode) {
        if (delegate)
            delegate->sheetDidEnd(didEndSelector, sheet, returnCode, contextInfo);
        proxy->cleanupAfterSheet();
    });
}

void ZendrelApplicationController::beginSheet(NSWindow* sheet, CWindow* window,
                                              std::function<void(NSInteger)> completion) {
    auto* proxy = new XQSheetProxy;  // lets itself go after the clean-up
    proxy->beginSheet(sheet, window, [proxy, completion = std::move(completion)](NSInteger returnCode) {
        if (completion)
            completion(returnCode);
        proxy->cleanupAfterSheet();
    });
}

void ZendrelApplicationController::beginAlert(NSAlert* alert, CWindow* window,
                                              std::function<void(NSInteger)> completion) {
    auto* proxy = new XQSheetProxy;  // lets itself go after the clean-up
    proxy->beginAlert(alert, window, [proxy, alert, completion = std::move(completion)](NSInteger returnCode) {
        // The alert leaves the screen before the completion runs, so the completion may change the
        // window or put up another sheet.
        alert->orderOutSheet();
        if (completion)
            completion(returnCode);
        proxy->cleanupAfterSheet();
    });
}

bool ZendrelApplicationController::shouldPresentNotification(NSUserNotificationCenter*,
                                                             NSUserNotification* notification) {
    SInt32 flags = 0;
    CFDictionaryRef info = notification ? notification->userInfo() : nullptr;
    auto* number = info ? static_cast<CFNumberRef>(CFDictionaryGetValue(info, kOptionFlagsKey)) : nullptr;
    // The user info is untyped, so the value's type is checked before it is read. A missing
    // notice, dictionary or number leaves the flags 0, and the answer is false.
    if (number && CFGetTypeID(number) == CFNumberGetTypeID())
        CFNumberGetValue(number, kCFNumberSInt32Type, &flags);
    return (flags & kPresentInForeground) != 0;
}
