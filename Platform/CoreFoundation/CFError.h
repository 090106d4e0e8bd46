#pragma once
// CFError / NSError: an error as a domain, a code and a dictionary of
// further information (description, failure reason, underlying error...).

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDictionary.h"

class NSError;
using CFErrorRef = NSError*;
using CFErrorDomain = CFStringRef;

// Domains.
extern const CFStringRef kCFErrorDomainPOSIX;     // "NSPOSIXErrorDomain"
extern const CFStringRef kCFErrorDomainOSStatus;  // "NSOSStatusErrorDomain"
extern const CFStringRef kCFErrorDomainMach;      // "NSMachErrorDomain"
extern const CFStringRef kCFErrorDomainCocoa;     // "NSCocoaErrorDomain"

// User-information keys.
extern const CFStringRef kCFErrorLocalizedDescriptionKey;         // "NSLocalizedDescription"
extern const CFStringRef kCFErrorLocalizedFailureReasonKey;       // "NSLocalizedFailureReason"
extern const CFStringRef kCFErrorLocalizedRecoverySuggestionKey;  // "NSLocalizedRecoverySuggestion"
extern const CFStringRef kCFErrorDescriptionKey;                  // "NSDescription"
extern const CFStringRef kCFErrorUnderlyingErrorKey;              // "NSUnderlyingError"
extern const CFStringRef kCFErrorURLKey;                          // "NSURL"
extern const CFStringRef kCFErrorFilePathKey;                     // "NSFilePath"

class NSError : public NSObject {
public:
    NSError(CFStringRef domain, CFIndex code, const NSDictionary* userInfo);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    // "Error Domain=<domain> Code=<code> "<description>" UserInfo={...}"
    CFStringRef copyDescription() const override;

    static NSError* errorWithDomain(const NSString* domain, NSInteger code, const NSDictionary* userInfo);

    NSString* domain() const { return const_cast<NSString*>(fDomain); }
    NSInteger code() const { return fCode; }
    // Never null (an empty dictionary when the error was made without one).
    NSDictionary* userInfo() const { return const_cast<NSDictionary*>(fUserInfo); }
    // The user information's description, else one made from the domain and code.
    NSString* localizedDescription() const;
    NSString* localizedFailureReason() const;
    NSString* localizedRecoverySuggestion() const;

    // +1 forms of the above, for the C functions.
    CFStringRef copyLocalizedDescription() const;

protected:
    ~NSError() override;

private:
    CFStringRef stringForKey(CFStringRef key) const;

    CFStringRef fDomain;
    CFIndex fCode;
    const NSDictionary* fUserInfo;
};

CFTypeID CFErrorGetTypeID();
CFErrorRef CFErrorCreate(CFAllocatorRef allocator, CFErrorDomain domain, CFIndex code, CFDictionaryRef userInfo);
CFErrorRef CFErrorCreateWithUserInfoKeysAndValues(CFAllocatorRef allocator, CFErrorDomain domain, CFIndex code,
                                                  const void* const* userInfoKeys,
                                                  const void* const* userInfoValues, CFIndex numUserInfoValues);
CFErrorDomain CFErrorGetDomain(CFErrorRef err);
CFIndex CFErrorGetCode(CFErrorRef err);
CFDictionaryRef CFErrorCopyUserInfo(CFErrorRef err);
CFStringRef CFErrorCopyDescription(CFErrorRef err);
CFStringRef CFErrorCopyFailureReason(CFErrorRef err);
CFStringRef CFErrorCopyRecoverySuggestion(CFErrorRef err);
