#include "CoreFoundation/CFError.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"

#include <cstring>
#include <string>

const CFStringRef kCFErrorDomainPOSIX = CFSTR("NSPOSIXErrorDomain");
const CFStringRef kCFErrorDomainOSStatus = CFSTR("NSOSStatusErrorDomain");
const CFStringRef kCFErrorDomainMach = CFSTR("NSMachErrorDomain");
const CFStringRef kCFErrorDomainCocoa = CFSTR("NSCocoaErrorDomain");

const CFStringRef kCFErrorLocalizedDescriptionKey = CFSTR("NSLocalizedDescription");
const CFStringRef kCFErrorLocalizedFailureReasonKey = CFSTR("NSLocalizedFailureReason");
const CFStringRef kCFErrorLocalizedRecoverySuggestionKey = CFSTR("NSLocalizedRecoverySuggestion");
const CFStringRef kCFErrorDescriptionKey = CFSTR("NSDescription");
const CFStringRef kCFErrorUnderlyingErrorKey = CFSTR("NSUnderlyingError");
const CFStringRef kCFErrorURLKey = CFSTR("NSURL");
const CFStringRef kCFErrorFilePathKey = CFSTR("NSFilePath");

namespace {

NSString* Autoreleased(CFStringRef string) { return static_cast<NSString*>(const_cast<void*>(CFAutorelease(string))); }

}  // namespace

NSError::NSError(CFStringRef domain, CFIndex code, const NSDictionary* userInfo)
    : fDomain(domain ? CFStringCreateCopy(nullptr, domain) : CFStringCreateWithUTF8("")),
      fCode(code),
      fUserInfo(userInfo ? CFDictionaryCreateCopy(nullptr, userInfo) : new NSDictionary()) {}

NSError::~NSError() {
    CFRelease(fDomain);
    CFRelease(fUserInfo);
}

CFTypeID NSError::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFError");
    return typeID;
}

CFTypeID NSError::typeID() const { return TypeID(); }

CFHashCode NSError::hash() const { return CFHash(fDomain) ^ static_cast<CFHashCode>(fCode); }

bool NSError::isEqual(const NSObject* other) const {
    auto* error = dynamic_cast<const NSError*>(other);
    return error && error->fCode == fCode && CFEqual(error->fDomain, fDomain) && CFEqual(error->fUserInfo, fUserInfo);
}

CFStringRef NSError::stringForKey(CFStringRef key) const {
    return dynamic_cast<const NSString*>(_CFObject(fUserInfo->lookup(key)));
}

CFStringRef NSError::copyLocalizedDescription() const {
    if (CFStringRef description = stringForKey(kCFErrorLocalizedDescriptionKey))
        return CFStringCreateCopy(nullptr, description);
    std::string text = "The operation couldn\u2019t be completed. ";
    if (CFStringRef reason = stringForKey(kCFErrorLocalizedFailureReasonKey))
        return CFStringCreateWithUTF8(text + CFStringGetUTF8(reason));
    if (CFEqual(fDomain, kCFErrorDomainPOSIX) && fCode > 0 && fCode < 4096)
        return CFStringCreateWithUTF8(text + std::strerror(static_cast<int>(fCode)));
    text += "(" + CFStringGetUTF8(fDomain) + " error " + std::to_string(fCode) + ".)";
    return CFStringCreateWithUTF8(text);
}

CFStringRef NSError::copyDescription() const {
    std::string text = "Error Domain=" + CFStringGetUTF8(fDomain) + " Code=" + std::to_string(fCode);
    CFStringRef description = copyLocalizedDescription();
    text += " \"" + CFStringGetUTF8(description) + "\"";
    CFRelease(description);
    if (fUserInfo->count() > 0) {
        CFStringRef info = fUserInfo->copyDescription();
        text += " UserInfo=" + CFStringGetUTF8(info);
        CFRelease(info);
    }
    return CFStringCreateWithUTF8(text);
}

NSError* NSError::errorWithDomain(const NSString* domain, NSInteger code, const NSDictionary* userInfo) {
    return static_cast<NSError*>((new NSError(domain, code, userInfo))->autorelease());
}

NSString* NSError::localizedDescription() const { return Autoreleased(copyLocalizedDescription()); }

NSString* NSError::localizedFailureReason() const { return const_cast<NSString*>(stringForKey(kCFErrorLocalizedFailureReasonKey)); }

NSString* NSError::localizedRecoverySuggestion() const {
    return const_cast<NSString*>(stringForKey(kCFErrorLocalizedRecoverySuggestionKey));
}

CFTypeID CFErrorGetTypeID() { return NSError::TypeID(); }

CFErrorRef CFErrorCreate(CFAllocatorRef, CFErrorDomain domain, CFIndex code, const NSDictionary* userInfo) {
    return new NSError(domain, code, userInfo);
}

CFErrorRef CFErrorCreateWithUserInfoKeysAndValues(CFAllocatorRef, CFErrorDomain domain, CFIndex code,
                                                  const void* const* userInfoKeys,
                                                  const void* const* userInfoValues, CFIndex numUserInfoValues) {
    CFDictionaryRef userInfo =
        CFDictionaryCreate(nullptr, const_cast<const void**>(userInfoKeys), const_cast<const void**>(userInfoValues),
                           numUserInfoValues, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFErrorRef error = new NSError(domain, code, userInfo);
    CFRelease(userInfo);
    return error;
}

CFErrorDomain CFErrorGetDomain(CFErrorRef err) { return err->domain(); }

CFIndex CFErrorGetCode(CFErrorRef err) { return err->code(); }

const NSDictionary* CFErrorCopyUserInfo(CFErrorRef err) { return static_cast<const NSDictionary*>(err->userInfo()->retain()); }

CFStringRef CFErrorCopyDescription(CFErrorRef err) { return err->copyLocalizedDescription(); }

CFStringRef CFErrorCopyFailureReason(CFErrorRef err) {
    NSString* reason = err->localizedFailureReason();
    return reason ? CFStringCreateCopy(nullptr, reason) : nullptr;
}

CFStringRef CFErrorCopyRecoverySuggestion(CFErrorRef err) {
    NSString* suggestion = err->localizedRecoverySuggestion();
    return suggestion ? CFStringCreateCopy(nullptr, suggestion) : nullptr;
}
