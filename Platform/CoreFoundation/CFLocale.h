#pragma once
// CFLocale / NSLocale: a locale named by its identifier ("en_US", "de_DE").
// Only what the string comparison, case mapping and date formatting ask of it.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"

#include <string>

class NSLocale : public NSObject {
public:
    explicit NSLocale(std::string identifier);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;

    // The identifier in the ICU form ("" is the root locale).
    const std::string& identifier() const { return fIdentifier; }

    // --- Cocoa ---------------------------------------------------------------
    // The user's locale (from the environment: LC_ALL, LC_MESSAGES, LANG).
    static NSLocale* currentLocale();
    static NSLocale* autoupdatingCurrentLocale() { return currentLocale(); }
    // The root locale.
    static NSLocale* systemLocale();
    static NSLocale* localeWithLocaleIdentifier(const NSString* identifier);
    NSString* localeIdentifier() const;

private:
    std::string fIdentifier;
    CFStringRef fIdentifierString = nullptr;

protected:
    ~NSLocale() override;
};

CFTypeID CFLocaleGetTypeID();
CFLocaleRef CFLocaleCopyCurrent();
CFLocaleRef CFLocaleGetSystem();
CFLocaleRef CFLocaleCreate(CFAllocatorRef alloc, CFStringRef localeIdentifier);
CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale);  // not owned
