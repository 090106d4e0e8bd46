#include "Foundation/NSUserDefaults.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFPreferencesInternal.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSNotification.h"

NSString* const NSUserDefaultsDidChangeNotification = NSSTR("NSUserDefaultsDidChangeNotification");

namespace {

std::mutex gStandardMutex;
NSUserDefaults* gStandard = nullptr;

template <class T> T* ObjectOfClass(NSObject* object) { return dynamic_cast<T*>(object); }

}  // namespace

void _NSUserDefaultsDomainDidChange(const std::string& domainName) {
    if (domainName != CFStringGetUTF8(cfprefs::Domain::CurrentApplicationName()))
        return;
    NSObject* sender;
    {
        std::lock_guard<std::mutex> lock(gStandardMutex);
        sender = gStandard ? gStandard->retain() : nullptr;
    }
    NSNotificationCenter::defaultCenter()->postNotificationName(NSUserDefaultsDidChangeNotification, sender);
    if (sender)
        sender->release();
}

NSUserDefaults::NSUserDefaults()
    : fDomain(cfprefs::Domain::ForApplication(kCFPreferencesCurrentApplication)),
      fRegistration(new NSMutableDictionary()) {}

NSUserDefaults::~NSUserDefaults() { fRegistration->release(); }

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
    std::lock_guard<std::mutex> lock(gStandardMutex);
    if (!gStandard)
        gStandard = new NSUserDefaults();
    return gStandard;
}

void NSUserDefaults::resetStandardUserDefaults() {
    NSUserDefaults* old;
    {
        std::lock_guard<std::mutex> lock(gStandardMutex);
        old = gStandard;
        gStandard = nullptr;
    }
    if (old)
        old->synchronize();
    cfprefs::Domain::ForgetAll();
    if (old)
        old->release();
}

void NSUserDefaults::registerDefaults(const NSDictionary* registrationDictionary) {
    if (!registrationDictionary)
        return;
    std::lock_guard<std::mutex> lock(fRegistrationMutex);
    fRegistration->addEntriesFromDictionary(registrationDictionary);
}

id NSUserDefaults::registeredObjectForKey(const NSString* defaultName) const {
    if (!defaultName)
        return nullptr;
    std::lock_guard<std::mutex> lock(fRegistrationMutex);
    id registered = fRegistration->objectForKey(defaultName);
    return registered ? registered->retain()->autorelease() : nullptr;
}

id NSUserDefaults::objectForKey(const NSString* defaultName) const {
    if (!defaultName)
        return nullptr;
    CFTypeRef stored = fDomain ? fDomain->copyValue(defaultName) : nullptr;
    if (stored)
        return _CFMutableObject(CFAutorelease(stored));
    std::lock_guard<std::mutex> lock(fRegistrationMutex);
    id registered = fRegistration->objectForKey(defaultName);
    return registered ? registered->retain()->autorelease() : nullptr;
}

NSString* NSUserDefaults::stringForKey(const NSString* defaultName) const {
    id value = objectForKey(defaultName);
    if (auto* string = ObjectOfClass<NSString>(value))
        return string;
    if (auto* number = ObjectOfClass<NSNumber>(value))
        return number->stringValue();
    return nullptr;
}

NSArray* NSUserDefaults::arrayForKey(const NSString* defaultName) const {
    return ObjectOfClass<NSArray>(objectForKey(defaultName));
}

NSDictionary* NSUserDefaults::dictionaryForKey(const NSString* defaultName) const {
    return ObjectOfClass<NSDictionary>(objectForKey(defaultName));
}

NSData* NSUserDefaults::dataForKey(const NSString* defaultName) const {
    return ObjectOfClass<NSData>(objectForKey(defaultName));
}

NSInteger NSUserDefaults::integerForKey(const NSString* defaultName) const {
    id value = objectForKey(defaultName);
    if (auto* number = ObjectOfClass<NSNumber>(value))
        return number->integerValue();
    if (auto* string = ObjectOfClass<NSString>(value))
        return string->integerValue();
    return 0;
}

float NSUserDefaults::floatForKey(const NSString* defaultName) const {
    return static_cast<float>(doubleForKey(defaultName));
}

double NSUserDefaults::doubleForKey(const NSString* defaultName) const {
    id value = objectForKey(defaultName);
    if (auto* number = ObjectOfClass<NSNumber>(value))
        return number->doubleValue();
    if (auto* string = ObjectOfClass<NSString>(value))
        return string->doubleValue();
    return 0;
}

bool NSUserDefaults::boolForKey(const NSString* defaultName) const {
    id value = objectForKey(defaultName);
    if (auto* number = ObjectOfClass<NSNumber>(value))
        return number->boolValue();
    if (auto* string = ObjectOfClass<NSString>(value))
        return string->boolValue();
    return false;
}

void NSUserDefaults::setObject(const NSObject* value, const NSString* defaultName) {
    if (!defaultName)
        NSException::raise(NSInvalidArgumentException, NSSTR("setObject: attempt to store a value without a key"));
    if (!value) {
        removeObjectForKey(defaultName);
        return;
    }
    if (!CFPropertyListIsValid(value, kCFPropertyListBinaryFormat_v1_0))
        NSException::raise(NSInvalidArgumentException,
                           NSSTR("Attempt to insert non-property list object %@ for key %@"), value, defaultName);
    if (fDomain)
        fDomain->setValue(defaultName, value);
}

void NSUserDefaults::setInteger(NSInteger value, const NSString* defaultName) {
    setObject(NSNumber::numberWithInteger(value), defaultName);
}

void NSUserDefaults::setFloat(float value, const NSString* defaultName) {
    setObject(NSNumber::numberWithFloat(value), defaultName);
}

void NSUserDefaults::setDouble(double value, const NSString* defaultName) {
    setObject(NSNumber::numberWithDouble(value), defaultName);
}

void NSUserDefaults::setBool(bool value, const NSString* defaultName) {
    setObject(NSNumber::numberWithBool(value), defaultName);
}

void NSUserDefaults::removeObjectForKey(const NSString* defaultName) {
    if (defaultName && fDomain)
        fDomain->setValue(defaultName, nullptr);
}

NSDictionary* NSUserDefaults::persistentDomainForName(const NSString* domainName) const {
    auto domain = cfprefs::Domain::ForApplication(domainName);
    if (!domain)
        return nullptr;
    return static_cast<NSDictionary*>(_CFMutableObject(CFAutorelease(domain->copyDictionary())));
}

NSDictionary* NSUserDefaults::dictionaryRepresentation() const {
    NSMutableDictionary* merged;
    {
        std::lock_guard<std::mutex> lock(fRegistrationMutex);
        merged = NSMutableDictionary::dictionaryWithDictionary(fRegistration);
    }
    if (fDomain) {
        CFDictionaryRef stored = fDomain->copyDictionary();
        merged->addEntriesFromDictionary(stored);
        CFRelease(stored);
    }
    return merged;
}

bool NSUserDefaults::synchronize() { return fDomain && fDomain->synchronize(); }
