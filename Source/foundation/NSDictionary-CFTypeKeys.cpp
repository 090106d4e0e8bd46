#include "foundation/NSDictionary-CFTypeKeys.h"

#include "CoreFoundation/CFNumber.h"

namespace {

const NSObject* KeyObject(CFTypeRef key) { return static_cast<const NSObject*>(key); }

}  // namespace

namespace NSDictionaryCFTypeKeys {

bool boolForKey(const NSDictionary* self, const NSObject* key) {
    if (!self || !key)
        return false;
    id object = self->objectForKey(key);
    if (auto* number = NSDynamicCast<NSNumber>(object))
        return number->boolValue();
    if (auto* string = NSDynamicCast<NSString>(object))
        return string->boolValue();
    return false;
}

bool boolForCFTypeKey(const NSDictionary* self, CFTypeRef key) { return boolForKey(self, KeyObject(key)); }

id objectForCFTypeKey(const NSDictionary* self, CFTypeRef key) {
    return self && key ? self->objectForKey(KeyObject(key)) : nullptr;
}

void setObject(NSMutableDictionary* self, const NSObject* object, CFTypeRef key) {
    if (self && key && object)
        self->setObject(object, KeyObject(key));
}

void setValue(NSMutableDictionary* self, const NSObject* value, CFTypeRef key) {
    if (!self || !key)
        return;
    if (value)
        self->setObject(value, KeyObject(key));
    else
        self->removeObjectForKey(KeyObject(key));
}

void removeObjectForCFTypeKey(NSMutableDictionary* self, CFTypeRef key) {
    if (self && key)
        self->removeObjectForKey(KeyObject(key));
}

}  // namespace NSDictionaryCFTypeKeys
