/*
 * Reads the object and parameter of a mirrored broadcast out of a notification's user info. The
 * accessors share one lookup that gives null for a nil notification, absent user info or a missing
 * key, and then sort the value by its type.
 */
#include "controls/NSNotification-ZendrelBroadcastExtensions.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNull.h"
#include "Foundation/NSValue.h"

namespace {

NSObject* UserInfoValue(const NSNotification* notification, NSString* key) {
    NSDictionary* userInfo = notification ? notification->userInfo() : nullptr;
    return userInfo ? userInfo->objectForKey(key) : nullptr;
}

}  // namespace

namespace NSNotificationZendrelBroadcastExtensions {

TObject* broadcastObject(const NSNotification* self) {
    auto* value = NSDynamicCast<NSValue>(UserInfoValue(self, NSSTR("object")));
    return value ? static_cast<TObject*>(value->pointerValue()) : nullptr;
}

void* broadcastParameter(const NSNotification* self) {
    NSObject* param = UserInfoValue(self, NSSTR("param"));
    if (auto* data = NSDynamicCast<NSData>(param))
        return const_cast<void*>(data->bytes());
    // A value yields the pointer it stores, whereas data above yields the address of its own
    // bytes.
    if (auto* value = NSDynamicCast<NSValue>(param))
        return value->pointerValue();
    return nullptr;
}

NSObject* broadcastParameterAsObject(const NSNotification* self) {
    NSObject* param = UserInfoValue(self, NSSTR("param"));
    // A dictionary cannot hold nil, so kCFNull stands for it and is turned back here.
    return param == static_cast<const NSObject*>(kCFNull) ? nullptr : param;
}

}  // namespace NSNotificationZendrelBroadcastExtensions
