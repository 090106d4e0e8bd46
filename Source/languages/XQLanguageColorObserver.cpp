/*
 * Carries changes in the stored colour preferences into the loaded language modules and announces
 * them. The constructor gathers the watched keys from the map and remembers each language's scheme
 * value; ListenToMessage then sorts incoming changes by key into suffix overrides, a language's
 * scheme or a single colour. Both colour handlers update the modules first and post their
 * notification last, so receivers find the modules already recoloured.
 */
#include "languages/XQLanguageColorObserver.h"

#include "Graphics/NSColor.h"
#include "CoreFoundation/CFNull.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSValue.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSColor-XQTextForms.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/ColorSchemes.h"
#include "languages/RunKinds.h"
#include "languages/XQLanguageMap.h"

NSString* const kDidChangeLanguageColorSettingsNotification =
    NSSTR("com.orvane.zendrel.DidChangeLanguageColorSettings");
NSString* const kDidChangeLanguageColorSchemeNotification = NSSTR("com.orvane.zendrel.DidChangeLanguageColorScheme");

namespace {

NSString* const kSchemeKey = NSSTR("SelectedColorScheme");
NSString* const kSuffixMapOverridesKey = NSSTR("XQSuffixMapOverrides");

// A language displayed as "Python" is watched under "SelectedColorScheme_Python"; RecordForScheme
// takes the same key apart again, so the two must change together.
NSString* SchemeKeyOf(NSString* displayName) {
    return NSString::stringWithFormat(NSSTR("%@_%@"), kSchemeKey, displayName);
}

// A language's own scheme key: "SelectedColorScheme" and one more character
// before the display name.
bool IsLanguageSchemeKey(NSString* key) { return key->hasPrefix(kSchemeKey) && key->length() > kSchemeKey->length() + 1; }

// A value that is not a dictionary comes out null, and SchemeChanged then treats it like a removed
// scheme.
NSDictionary* AsReference(NSObject* value) { return NSDynamicCast<NSDictionary>(value); }

// Every colour the scheme names, set on the module from the text (or, with
// null text, back to the preference colour).
void ApplyScheme(CPlugInLanguageModule* module, NSDictionary* scheme, bool withSchemeText) {
    // A null scheme leaves kinds null, so the loop does not run and the module keeps its colours.
    NSArray* kinds = scheme ? scheme->allKeys() : nullptr;
    for (NSUInteger i = 0; kinds && i < kinds->count(); ++i) {
        auto* kind = NSDynamicCast<NSString>(kinds->objectAtIndex(i));
        if (kind)
            module->SetRunColor(kind, withSchemeText ? scheme->objectForKey(kind) : NSSTR(""));
    }
}

}  // namespace

XQLanguageColorObserver::XQLanguageColorObserver(XQLanguageMap* map)
    : fMap(map), fKeys(Adopt(new NSMutableSet())), fSchemeValues(Adopt(new NSMutableDictionary())) {
    CPrefManager* prefs = CPrefManager::Shared();
    NSArray* records = map->propertiesInDisplayNameOrder();
    for (NSUInteger i = 0; i < records->count(); ++i) {
        auto* record = static_cast<NSDictionary*>(records->objectAtIndex(i));
        auto* name = NSDynamicCast<NSString>(record->objectForKey(kXQLMDisplayName));
        if (!name)
            continue;
        NSString* key = SchemeKeyOf(name);
        fKeys->addObject(key);
        // Seeds the remembered values with the schemes already chosen, so that even the first
        // removal knows which colours to undo.
        if (prefs)
            if (auto value = Adopt(prefs->CopyDictionary(reinterpret_cast<CFStringRef>(key), nullptr)))
                fSchemeValues->setObject(const_cast<NSDictionary*>(value.Get()), key);
    }
    // The true asks for the keys with language suffixes too; without them ListenToMessage would
    // drop changes to a single language's colours.
    fKeys->addObjectsFromArray(map->defaultColorPrefsForLoadedModules(true)->allKeys());
    // Listening starts last, when the key set and the remembered schemes are complete.
    if (prefs)
        prefs->AddListener(this);
}

void XQLanguageColorObserver::ListenToMessage(CFStringRef message, TObject*, void* param) {
    const bool changed = CFEqual(message, kMsgPrefChanged);
    if ((!changed && !CFEqual(message, kMsgPrefRemoved)) || !param)
        return;
    const auto* change = static_cast<const PrefChangeParam*>(param);
    auto* key = const_cast<NSString*>(reinterpret_cast<const NSString*>(change->key));
    if (!key)
        return;
    // A removal travels on as a null value, which both handlers take as a return to the default.
    NSObject* value = changed ? const_cast<NSObject*>(reinterpret_cast<const NSObject*>(change->value)) : nullptr;
    // Tested ahead of fKeys because the constructor does not put this key in the set.
    if (key->isEqualToString(kSuffixMapOverridesKey))
        fMap->suffixMapOverridesChanged();
    else if (!fKeys->containsObject(key))
        return;
    else if (IsLanguageSchemeKey(key))
        SchemeChanged(key, value);
    else
        ColorChanged(key, value);
}

NSDictionary* XQLanguageColorObserver::RecordForScheme(NSString* key) const {
    // Skips the 19 characters of "SelectedColorScheme" and the separator, so
    // "SelectedColorScheme_Python" leaves "Python". IsLanguageSchemeKey has already made sure that
    // at least one character remains.
    NSString* name = key->substringFromIndex(kSchemeKey->length() + 1);
    NSArray* records = fMap->propertiesInDisplayNameOrder();
    for (NSUInteger i = 0; i < records->count(); ++i) {
        auto* record = static_cast<NSDictionary*>(records->objectAtIndex(i));
        auto* recordName = NSDynamicCast<NSString>(record->objectForKey(kXQLMDisplayName));
        if (recordName && recordName->isEqualToString(name))
            return record;
    }
    return nullptr;
}

void XQLanguageColorObserver::SchemeChanged(NSString* key, NSObject* value) {
    NSDictionary* record = RecordForScheme(key);
    auto* code = record ? NSDynamicCast<NSString>(record->objectForKey(kXQLMLanguageCode)) : nullptr;
    CPlugInLanguageModule* module = code ? fMap->moduleForCode(NSStringFourCharCode::fourCharCode(code)) : nullptr;
    // The old reference has to be fetched before the dictionary entry is replaced or removed just
    // below.
    ObjectRef<NSDictionary*> old(AsReference(fSchemeValues->objectForKey(key)));
    NSDictionary* reference = AsReference(value);
    if (reference)
        fSchemeValues->setObject(reference, key);
    else
        fSchemeValues->removeObjectForKey(key);
    // Without a module there is nothing to recolour or announce, but the remembered value has been
    // brought up to date by now.
    if (!module)
        return;
    NSDictionary* scheme = nullptr;
    if (!reference) {
        module->SetUsesLanguageColorScheme(false);
        if (old)
            ApplyScheme(module, LoadColorScheme(old.Get(), true, false), false);
    } else {
        scheme = LoadColorScheme(reference, true, false);
        // The module is first taken off its own scheme and the runs named by the new one are
        // reset. The scheme's colours go in only once its defaults are registered; if that fails,
        // the module stays on the general colours.
        module->SetUsesLanguageColorScheme(false);
        ApplyScheme(module, scheme, false);
        if (RegisterLanguageSchemeDefaults(module->GetLanguageCode())) {
            module->SetUsesLanguageColorScheme(true);
            ApplyScheme(module, scheme, true);
        }
    }
    NSMutableDictionary* info = NSMutableDictionary::dictionary();
    info->setObject(NSValue::valueWithPointer(module), NSSTR("languageModule"));
    info->setObject(module->GetPreferenceSuffix() ? module->GetPreferenceSuffix() : NSSTR(""), NSSTR("keySuffix"));
    // NSNull stands for a removed scheme, since a dictionary cannot hold a null pointer.
    info->setObject(scheme ? static_cast<NSObject*>(scheme) : NSNull::null(), NSSTR("schemeSettings"));
    NSNotificationCenter::defaultCenter()->postNotificationName(kDidChangeLanguageColorSchemeNotification, fMap, info);
}

void XQLanguageColorObserver::ColorChanged(NSString* key, NSObject* value) {
    NSString* kind = RunKindForColorKey(key);
    for (CPlugInLanguageModule* module : fMap->loadedModules()) {
        NSString* suffix = module->GetPreferenceSuffix();
        // A module on the general colours is given the kind as it stands. One with its own scheme
        // reacts only to kinds ending in its suffix and gets the name without it: a 12-character
        // kind with a 4-character suffix is passed on as its first 8. The length test rules out an
        // empty name.
        if (!module->UsesLanguageColorScheme())
            module->SetRunColor(kind, value);
        else if (suffix && kind->hasSuffix(suffix) && kind->length() > suffix->length())
            module->SetRunColor(kind->substringToIndex(kind->length() - suffix->length()), value);
    }
    auto* text = NSDynamicCast<NSString>(value);
    // Removed, empty or non-text values give no colour here and are announced as NSNull.
    NSColor* color = text && text->length() > 0 ? NSColorXQExtensions::colorWithExternalRepresentation(text, 65536)
                                                : nullptr;
    NSMutableDictionary* info = NSMutableDictionary::dictionary();
    info->setObject(kind, NSSTR("runKind"));
    info->setObject(color ? static_cast<NSObject*>(color) : NSNull::null(), NSSTR("runColor"));
    NSNotificationCenter::defaultCenter()->postNotificationName(kDidChangeLanguageColorSettingsNotification, fMap, info);
}
