#pragma once
// NSUserDefaults: the application's preferences as Cocoa reads them. The
// standard defaults search the current application's stored domain (the
// CFPreferences domain of the main bundle's identifier, the same file) and
// then the registration domain, which holds the defaults registered by the
// running process and is never stored.
//
// Every method may be called from any thread. A change of the stored domain
// (a setter here, CFPreferencesSetAppValue, or a synchronisation that read
// another process's changes) posts NSUserDefaultsDidChangeNotification, with
// the standard defaults as object, on the thread that made the change.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

#include <memory>
#include <mutex>

namespace cfprefs {
class Domain;
}

extern NSString* const NSUserDefaultsDidChangeNotification;

class NSUserDefaults : public NSObject {
public:
    // The shared defaults of the current application (not retained; made on
    // first use).
    static NSUserDefaults* standardUserDefaults();
    // Synchronises and lets go of the shared defaults and of every stored
    // domain: the next standardUserDefaults reads the files again, from the
    // folder the environment names then, with no registered defaults.
    // References kept to the old object must not be used afterwards.
    static void resetStandardUserDefaults();

    const char* className() const override { return "NSUserDefaults"; }

    // Adds the entries to the registration domain (later registrations win).
    void registerDefaults(const NSDictionary* registrationDictionary);

    // The stored value, else the registered one (autoreleased), else nil.
    id objectForKey(const NSString* defaultName) const;
    // The registration domain's value alone (autoreleased), else nil.
    id registeredObjectForKey(const NSString* defaultName) const;
    // A string (a number gives its text), else nil.
    NSString* stringForKey(const NSString* defaultName) const;
    NSArray* arrayForKey(const NSString* defaultName) const;
    NSDictionary* dictionaryForKey(const NSString* defaultName) const;
    NSData* dataForKey(const NSString* defaultName) const;
    // Numbers and strings are read as the number they hold; anything else is 0.
    NSInteger integerForKey(const NSString* defaultName) const;
    float floatForKey(const NSString* defaultName) const;
    double doubleForKey(const NSString* defaultName) const;
    // Numbers are true when not 0; strings by NSString::boolValue ("YES", "true", "1").
    bool boolForKey(const NSString* defaultName) const;

    // Stores the value in the application's domain; nil removes. A value that
    // is not a property list raises NSInvalidArgumentException.
    void setObject(const NSObject* value, const NSString* defaultName);
    void setInteger(NSInteger value, const NSString* defaultName);
    void setFloat(float value, const NSString* defaultName);
    void setDouble(double value, const NSString* defaultName);
    void setBool(bool value, const NSString* defaultName);
    void removeObjectForKey(const NSString* defaultName);

    // The stored values of a domain (an application identifier), autoreleased;
    // empty when it holds nothing, nil for a name that names no domain.
    NSDictionary* persistentDomainForName(const NSString* domainName) const;
    // The registered values merged with the stored ones (stored win).
    NSDictionary* dictionaryRepresentation() const;
    // CFPreferencesAppSynchronize of the application's domain.
    bool synchronize();

protected:
    NSUserDefaults();
    ~NSUserDefaults() override;

private:
    std::shared_ptr<cfprefs::Domain> fDomain;
    mutable std::mutex fRegistrationMutex;
    NSMutableDictionary* fRegistration;
};
