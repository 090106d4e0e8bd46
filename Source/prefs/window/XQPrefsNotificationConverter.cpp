/*
 * Compares the observed user defaults with the values last seen and broadcasts each difference
 * through CPrefManager. _observedKeys holds a use count and last value per key, while _moduleKeys
 * remembers which of those uses came from the current module. Switching modules gives back exactly
 * those uses before the new module's keys are added, so keys observed separately survive.
 */
#include "prefs/window/XQPrefsNotificationConverter.h"

#include "Foundation/NSNotification.h"
#include "Foundation/NSUserDefaults.h"
#include "foundation/CPrefManager.h"
#include "prefs/XQPreferenceModule.h"

#include <vector>

namespace {

ObjectRef<CFTypeRef> CurrentValue(NSString* key) {
    return ObjectRef<CFTypeRef>(NSUserDefaults::standardUserDefaults()->objectForKey(key));
}

// Two missing values are equal and a missing one differs from a present one; CFEqual must not be
// given a null.
bool SameValue(CFTypeRef a, CFTypeRef b) { return a == b || (a && b && CFEqual(a, b)); }

}  // namespace

XQPrefsNotificationConverter* XQPrefsNotificationConverter::sharedConverter() {
    static XQPrefsNotificationConverter* shared = new XQPrefsNotificationConverter;  // kept for the process
    return shared;
}

XQPrefsNotificationConverter::XQPrefsNotificationConverter() {
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](NSNotification* notification) { defaultsDidChange(notification); },
        NSUserDefaultsDidChangeNotification, nullptr);
}

XQPrefsNotificationConverter::~XQPrefsNotificationConverter() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void XQPrefsNotificationConverter::configureObserversForPrefIdentifier(NSString* identifier) {
    for (auto& [name, fromModule] : _moduleKeys) {
        (void)fromModule;
        auto found = _observedKeys.find(name);
        // The temporary reference keeps the key alive while stopObservingKey erases the entry that
        // holds it.
        if (found != _observedKeys.end())
            stopObservingKey(ObjectRef<NSString*>(found->second.key).Get());
    }
    _moduleKeys.clear();
    NSDictionary* defaults = identifier ? XQPreferenceModule::moduleDefaults(identifier) : nullptr;
    if (!defaults)
        return;
    for (auto [key, value] : *defaults) {
        (void)value;
        if (auto* name = dynamic_cast<NSString*>(key)) {
            _moduleKeys[CFStringGetUTF8(name)] = true;
            observeKey(name);
        }
    }
}

void XQPrefsNotificationConverter::observeKey(NSString* key) {
    if (!key)
        return;
    Observed& observed = _observedKeys[CFStringGetUTF8(key)];
    // Only the first use records a starting value. A key observed by the module and once more by
    // observeKey has count 2, and stays observed at 1 after a module switch.
    if (observed.observers++ == 0) {
        observed.key = key;
        observed.lastValue = CurrentValue(key);
    }
}

void XQPrefsNotificationConverter::stopObservingKey(NSString* key) {
    auto found = key ? _observedKeys.find(CFStringGetUTF8(key)) : _observedKeys.end();
    if (found != _observedKeys.end() && --found->second.observers <= 0)
        _observedKeys.erase(found);
}

bool XQPrefsNotificationConverter::isObservingKey(NSString* key) const {
    return key && _observedKeys.count(CFStringGetUTF8(key)) != 0;
}

void XQPrefsNotificationConverter::defaultsDidChange(NSNotification*) {
    // The changes first, then the broadcasts: a listener may change more.
    std::vector<std::pair<ObjectRef<NSString*>, ObjectRef<CFTypeRef>>> changes;
    for (auto& [name, observed] : _observedKeys) {
        (void)name;
        ObjectRef<CFTypeRef> now = CurrentValue(observed.key.Get());
        if (SameValue(now.Get(), observed.lastValue.Get()))
            continue;
        // Stored before the broadcasts, so a change notification raised by a listener does not
        // report the same change again.
        observed.lastValue = now;
        changes.emplace_back(observed.key, now);
    }
    for (auto& [key, value] : changes)
        CPrefManager::BroadcastPrefChange(key.Get(), value.Get());
}
