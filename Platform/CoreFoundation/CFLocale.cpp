#include "CoreFoundation/CFLocale.h"

#include "CoreFoundation/CFStringInternal.h"

#include <unicode/uloc.h>

#include <functional>

namespace {

std::string CanonicalIdentifier(const std::string& identifier) {
    char buffer[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = uloc_canonicalize(identifier.c_str(), buffer, sizeof buffer, &status);
    if (U_FAILURE(status) || n >= static_cast<int32_t>(sizeof buffer))
        return identifier;
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

NSLocale::NSLocale(std::string identifier) : fIdentifier(CanonicalIdentifier(identifier)) {
    fIdentifierString = CFStringCreateWithUTF8(fIdentifier);
}

NSLocale::~NSLocale() { CFRelease(fIdentifierString); }

CFTypeID NSLocale::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFLocale");
    return typeID;
}

CFTypeID NSLocale::typeID() const { return TypeID(); }

CFHashCode NSLocale::hash() const { return std::hash<std::string>()(fIdentifier); }

bool NSLocale::isEqual(const NSObject* other) const {
    auto* locale = dynamic_cast<const NSLocale*>(other);
    return locale && locale->fIdentifier == fIdentifier;
}

NSLocale* NSLocale::currentLocale() {
    // ICU reads the environment once, at its first use. The C/POSIX locale
    // (no language set) is taken as US English, the way a Mac user's
    // locale always names a language.
    static NSLocale* current = [] {
        std::string identifier = uloc_getDefault();
        if (identifier.rfind("en_US_POSIX", 0) == 0 || identifier == "c" || identifier == "C")
            identifier = "en_US";
        auto* locale = new NSLocale(identifier);
        locale->makeImmortal();
        return locale;
    }();
    return current;
}

NSLocale* NSLocale::systemLocale() {
    static NSLocale* root = [] {
        auto* locale = new NSLocale("");
        locale->makeImmortal();
        return locale;
    }();
    return root;
}

NSLocale* NSLocale::localeWithLocaleIdentifier(const NSString* identifier) {
    return static_cast<NSLocale*>((new NSLocale(CFStringGetUTF8(identifier)))->autorelease());
}

NSString* NSLocale::localeIdentifier() const { return const_cast<NSString*>(fIdentifierString); }

CFTypeID CFLocaleGetTypeID() { return NSLocale::TypeID(); }

CFLocaleRef CFLocaleCopyCurrent() { return static_cast<CFLocaleRef>(NSLocale::currentLocale()->retain()); }

CFLocaleRef CFLocaleGetSystem() { return NSLocale::systemLocale(); }

CFLocaleRef CFLocaleCreate(CFAllocatorRef, CFStringRef localeIdentifier) {
    if (!localeIdentifier)
        return nullptr;
    return new NSLocale(CFStringGetUTF8(localeIdentifier));
}

CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale) { return locale ? locale->localeIdentifier() : nullptr; }

std::string cfstr::LocaleIdentifier(CFLocaleRef locale, bool currentWhenNull) {
    if (locale)
        return locale->identifier();
    return currentWhenNull ? NSLocale::currentLocale()->identifier() : std::string();
}
