#pragma once
// XQLanguageColorObserver: keeps every language module's colours in step
// with the colour preferences once the languages are loaded.
//
// It watches the preference store for three sorts of key: each language's
// own colour scheme ("SelectedColorScheme_<display name>"), every colour key
// the loaded modules and the factory defaults know (with and without a
// language suffix), and "XQSuffixMapOverrides". A changed colour is pushed
// into the modules it applies to and announced with
// "com.orvane.zendrel.DidChangeLanguageColorSettings"; a changed language
// scheme is applied to its module and announced with
// "com.orvane.zendrel.DidChangeLanguageColorScheme". Both notifications have
// the language map as their object.
//
// Made and owned by the language map (startObservingColorPreferences), on the
// main thread; changes arrive on the thread that made them, which is the main
// thread for everything the program itself sets.

#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFSet.h"

class CPlugInLanguageModule;
class XQLanguageMap;

extern NSString* const kDidChangeLanguageColorSettingsNotification;
extern NSString* const kDidChangeLanguageColorSchemeNotification;

class XQLanguageColorObserver : public CListener {
public:
    // Collects the keys to watch from the map's loaded languages and starts
    // listening to the shared preference store (nothing when there is none).
    explicit XQLanguageColorObserver(XQLanguageMap* map);

    // The keys watched, for the preferences window and tests.
    NSSet* ObservedKeys() const { return fKeys.Get(); }

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    void SchemeChanged(NSString* key, NSObject* value);
    void ColorChanged(NSString* key, NSObject* value);
    NSDictionary* RecordForScheme(NSString* key) const;

    XQLanguageMap* fMap;
    ObjectRef<NSMutableSet*> fKeys;
    // Each language scheme key's value as last seen (a scheme reference or
    // absent), to undo the old scheme when the key is removed.
    ObjectRef<NSMutableDictionary*> fSchemeValues;
};
