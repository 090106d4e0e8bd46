// The migrations of preferences written by older versions: each is guarded by
// its own marker in the user defaults, so that it changes nothing once it has
// run. Old keys and files are never removed.

#include "foundation/CPrefManager.h"

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSFileManager.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "foundation/NSColor-XQTextForms.h"
#include "foundation/NSString-XQExtensions.h"
#include "prefs/XQPreferenceModule.h"

#include <utility>

namespace {

// Carries stored preferences over to newer keys and forms, and picks a colour scheme when the
// application's own domain is still empty. The folder scan hands each item to
// ApplyPreferenceKeyMap, which copies the mapped values through ConvertedKeyMapValue, runs the
// fixed conversions if the map is v1, and sets its marker last. The steps share no state but the
// user defaults. Mapped values go straight there, so no "PrefChanged" is sent for them; the scheme
// goes through SetValue, which does broadcast. The scheme choice must come before anything that
// writes to the domain, markers included, or it finds the domain filled and does nothing.
NSUserDefaults* Defaults() { return NSUserDefaults::standardUserDefaults(); }

constexpr const char* kKeyMapPrefix = "PreferenceKeysMap_v";

NSString* Text(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

NSNumber* Integer(NSInteger value) { return NSNumber::numberWithInteger(value); }

// The value a mapped key takes under its new key.
NSObject* ConvertedKeyMapValue(NSObject* value, NSString* newKey) {
    // For these two keys true becomes 2 and false 1. A value that is neither number nor string
    // counts as false, so it gives 1.
    if (newKey->isEqualToString(NSSTR("HomeAndEndKeys")) || newKey->isEqualToString(NSSTR("OptionYenBehavior"))) {
        bool on = false;
        if (auto* number = dynamic_cast<NSNumber*>(value))
            on = number->boolValue();
        else if (auto* string = dynamic_cast<NSString*>(value))
            on = string->boolValue();
        return Integer(on ? 2 : 1);
    }
    // The numbering is the reverse of the one above: true becomes 1 and false 2.
    if (newKey->isEqualToString(NSSTR("TextCompletionTrigger"))) {
        bool on = false;
        if (auto* number = dynamic_cast<NSNumber*>(value))
            on = number->boolValue();
        else if (auto* string = dynamic_cast<NSString*>(value))
            on = string->boolValue();
        return Integer(on ? 1 : 2);
    }
    auto* text = dynamic_cast<NSString*>(value);
    if (!text)
        return value;
    if (text->hasPrefix(NSSTR("rgb(")))
        return NSColorXQExtensions::HSLAString(NSColorXQExtensions::colorWithExternalRepresentation(text, 65536));
    // Matched whole, trailing spaces included: "CR  " gives 2, but "CR" would pass through
    // unchanged. The table applies whatever the new key is, so a mapped "None" always arrives as
    // 1.
    static const std::pair<const char16_t*, NSInteger> kCodes[] = {
        {u"SWIo", 1}, {u"None", 1}, {u"LF  ", 1}, {u"asmo", 1}, {u"SWIf", 2}, {u"NewW", 2},
        {u"CR  ", 2}, {u"PrnD", 2}, {u"SWIh", 3}, {u"CRLF", 3},
    };
    for (auto [code, number] : kCodes)
        if (text->view() == code)
            return Integer(number);
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// First launch

void CPrefManager::SelectFactoryColorSchemeOnFirstLaunch() {
    NSString* identifier = NSBundle::mainBundle()->bundleIdentifier();
    // The persistent domain leaves out the registered factory defaults, which would otherwise make
    // every launch look like a later one. Without a bundle identifier the launch is treated as the
    // first.
    NSDictionary* stored = identifier ? Defaults()->persistentDomainForName(identifier) : nullptr;
    if (stored && stored->count() > 0)
        return;
    NSMutableDictionary* scheme = NSMutableDictionary::dictionary();
    scheme->setObject(NSSTR("Zendrel Light"), NSSTR("name"));
    NSString* path =
        NSBundle::mainBundle()->pathForResource(NSSTR("Zendrel Light"), NSSTR("xqColorScheme"), NSSTR("Color Schemes"));
    // The scheme is stored even if its file is not found; it then carries only the name.
    if (path)
        scheme->setObject(path, NSSTR("path"));
    SetValue(CFSTR("SelectedColorScheme"), scheme);
}

// ---------------------------------------------------------------------------
// Key maps

void CPrefManager::ApplyPreferenceKeyMaps() { ApplyPreferenceKeyMapsInFolder(NSBundle::mainBundle()->resourceURL()); }

void CPrefManager::ApplyPreferenceKeyMapsInFolder(NSURL* folder) {
    NSArray* items = NSFileManager::defaultManager()->contentsOfDirectoryAtURL(
        folder, nullptr,
        NSDirectoryEnumerationSkipsSubdirectoryDescendants | NSDirectoryEnumerationSkipsPackageDescendants |
            NSDirectoryEnumerationSkipsHiddenFiles,
        nullptr);
    if (!items)
        return;
    // The listing has no guaranteed order, so one map must not rely on another having been applied
    // before it.
    for (NSURL* item : NSArrayItems<NSURL>(items))
        ApplyPreferenceKeyMap(item);
}

void CPrefManager::ApplyPreferenceKeyMap(NSURL* item) {
    NSString* name = item->lastPathComponent();
    if (!name->hasPrefix(Text(kKeyMapPrefix)))
        return;
    // "PreferenceKeysMap_v2.plist" splits into "PreferenceKeysMap" and "v2", which gives the
    // marker "CopiedPreferencesToNewKeys_v2".
    NSArray* parts = name->stringByDeletingPathExtension()->componentsSeparatedByString(NSSTR("_"));
    if (parts->count() < 2)
        return;
    auto* version = static_cast<NSString*>(parts->objectAtIndex(1));
    NSString* marker = NSString::stringWithFormat(NSSTR("CopiedPreferencesToNewKeys_%@"), version);
    if (Defaults()->boolForKey(marker))
        return;
    // The path is rebuilt from the version alone, so an item named
    // "PreferenceKeysMap_v2_old.plist" also leads to "PreferenceKeysMap_v2.plist" and shares its
    // marker.
    NSString* mapPath = item->URLByDeletingLastPathComponent()
                            ->URLByAppendingPathComponent(NSString::stringWithFormat(
                                NSSTR("PreferenceKeysMap_%@.plist"), version))
                            ->path();
    NSDictionary* map = NSDictionary::dictionaryWithContentsOfFile(mapPath);
    if (!map) {
        // Not marked, so that a readable map is applied on a later launch.
        NSLog(NSSTR("Warning: the preference key map %@ cannot be read; the preferences it renames stay as they are."),
              mapPath);
        return;
    }
    // The map runs from old key to new key. Pairs that are not both strings, or whose old key has
    // no value, are skipped; otherwise a value already under the new key is overwritten.
    for (auto [oldKey, newKey] : *map) {
        auto* oldName = dynamic_cast<NSString*>(oldKey);
        auto* newName = dynamic_cast<NSString*>(newKey);
        NSObject* value = oldName && newName ? Defaults()->objectForKey(oldName) : nullptr;
        if (value)
            Defaults()->setObject(ConvertedKeyMapValue(value, newName), newName);
    }
    if (version->caseInsensitiveCompare(NSSTR("v1")) == NSOrderedSame)
        ApplyVersionOneConversions();
    // Set only after all the copying, so a run cut short before this point is repeated on a later
    // launch.
    Defaults()->setBool(true, marker);
    Defaults()->synchronize();
}

void CPrefManager::ApplyVersionOneConversions() {
    NSUserDefaults* defaults = Defaults();
    const char* const fontKeys[][3] = {
        {"ListDisplay:FontName", "ListDisplay:FontSize", "ListDisplayFont"},
        {"Editor:DefaultFontName", "Editor:DefaultFontSize", "XQEditorFont"},
        {"Printing:FontName", "Printing:FontSize", "XQPrintingFont"},
    };
    for (const auto& keys : fontKeys) {
        NSString* fontName = defaults->stringForKey(Text(keys[0]));
        NSFont* font = fontName ? NSFont::fontWithName(fontName, defaults->integerForKey(Text(keys[1]))) : nullptr;
        // The new key is written only when a font could be made from the old name and size;
        // otherwise it keeps what it had.
        if (font)
            defaults->setObject(font->fontDescriptor()->archivedDictionary(), Text(keys[2]));
    }
    // The old single fallback becomes the list; a fresh store gets Windows Latin 1, which decodes every
    // byte, and a list already stored stays as it is.
    NSString* oldFallbackKey = NSSTR("Filing:ReadTextEncodingValue");
    // Presence is tested on the object because integerForKey answers 0 for a missing key, and 0 is
    // itself a valid encoding (Mac Roman).
    NSObject* oldFallback = defaults->objectForKey(oldFallbackKey);
    NSUInteger encoding = oldFallback ? static_cast<NSUInteger>(defaults->integerForKey(oldFallbackKey))
                                      : NSUInteger(kCFStringEncodingWindowsLatin1);
    // An old value replaces even a stored list, while the Latin 1 default only fills a gap.
    if (oldFallback || !defaults->objectForKey(NSSTR("ReadTextEncodingFallbacks")))
        defaults->setObject(NSArray::arrayWithObject(NSNumber::numberWithUnsignedInteger(encoding)),
                            NSSTR("ReadTextEncodingFallbacks"));
    NSObject* navigationBar = defaults->objectForKey(NSSTR("Editor:NavigationBar"));
    // A missing key also reads as false, hence the object test first: only a bar explicitly turned
    // off switches off its parts, and a stored true changes nothing.
    if (navigationBar && !defaults->boolForKey(NSSTR("Editor:NavigationBar"))) {
        for (const char* key : {"ToolbarShowTextOptionsMenu", "NavbarShowDocumentNavigation", "NavbarShowFunctionMenu",
                                "NavbarShowMarkerMenu", "NavbarShowCounterpartButton", "NavbarShowIncludedFilesMenu",
                                "NavbarShowDocumentIcon"})
            defaults->setBool(false, Text(key));
    }
    const std::pair<const char*, const char*> wrapKeys[] = {
        {"Editor:WrapMode", "SoftWrapStyle"},
        {"HardWrap:WrapMode", "HardWrap_WrapMode"},
    };
    for (auto [oldKey, newKey] : wrapKeys) {
        OSType mode = 0;
        auto* text = dynamic_cast<NSString*>(defaults->objectForKey(Text(oldKey)));
        // Only a string that converts to a four-character code is carried over; with a missing or
        // other value the new key is not touched.
        if (text && CFStringGetOSType(text, &mode))
            StoreWrapModePreference(Text(newKey), mode);
    }
}
