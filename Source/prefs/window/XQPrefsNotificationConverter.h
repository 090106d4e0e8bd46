#pragma once
// XQPrefsNotificationConverter: the one observer that turns changes of the
// shown module's preferences, made by its controls straight into the user
// defaults, into "PrefChanged" broadcasts of the preference store (or
// "PrefRemoved" when a key loses its value), so that the library side of the
// program, which listens to the store, hears them.
//
// It observes the keys of exactly one module at a time: the keys of the
// defaults resource named after the module's identifier. A module may add
// further keys of its own (observeKey / stopObservingKey). A change is seen
// through the user defaults' change notification: each observed key whose
// value differs from the one last seen is broadcast, in key order.
//
// Life: made on first use and kept for the process. Main thread only.

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

#include <map>
#include <string>

class NSNotification;

class XQPrefsNotificationConverter : public NSObject {
public:
    static XQPrefsNotificationConverter* sharedConverter();
    const char* className() const override { return "XQPrefsNotificationConverter"; }

    // Stops observing the keys of the module observed so far and observes
    // those of the defaults resource named by the identifier (none for nil).
    void configureObserversForPrefIdentifier(NSString* identifier);
    void observeKey(NSString* key);
    void stopObservingKey(NSString* key);
    bool isObservingKey(NSString* key) const;
    size_t observedKeyCount() const { return _observedKeys.size(); }

private:
    XQPrefsNotificationConverter();
    ~XQPrefsNotificationConverter() override;
    void defaultsDidChange(NSNotification*);

    struct Observed {
        ObjectRef<NSString*> key;
        ObjectRef<CFTypeRef> lastValue;
        int observers = 0;
    };
    std::map<std::string, Observed> _observedKeys;
    std::map<std::string, bool> _moduleKeys;  // the keys the shown module's resource gave
};
