// The language map's menus (Carbon pop-ups and Cocoa menus listing the
// languages) and the colour tables the colour preferences edit.

#include "languages/XQLanguageMap.h"

#include "Graphics/NSColor.h"
#include "AppKit/NSMenu.h"
#include "CoreFoundation/CFSet.h"
#include "HIToolbox/Menus.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSColor-XQTextForms.h"
#include "foundation/StringEscaping.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/RunKinds.h"

namespace {

// Builds the language menus and the colour tables from the loaded languages. Both menu builders
// and both table builders wait for loading and then walk the same display-name-ordered list, so
// menus and colour groups agree in order. The tables combine three sources: the stored
// preferences, the colours in a module's property list and the factory defaults file. The static
// functions at the end run the same work on the shared map.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// Creator and tag together name the property that holds a Carbon item's language code. Code that
// reads the code back must use the same pair.
constexpr PropertyCreator kLanguageItemCreator = 'Q*lt';
constexpr PropertyTag kLanguageItemTag = 'Lang';
NSString* const kCodeRunKind = NSSTR("com.orvane.xqlm.code");
// A colour text that starts with this prefix is not a colour itself, so the tables below leave it
// out and never try to parse it.
NSString* const kAliasPrefix = NSSTR("==");

void SetItemLanguage(MenuRef menu, MenuItemIndex item, OSType code) {
    // The Menu Manager copies the bytes, so passing the address of a parameter is fine.
    SetMenuItemProperty(menu, item, kLanguageItemCreator, kLanguageItemTag, sizeof(code), &code);
}

// Writes the code's bytes from high to low, so 'ObjC' gives "ObjC". Mac Roman assigns a character
// to each byte above 127, where UTF-8 could reject the string. A zero byte inside the code would
// end the text early.
NSString* CodeString(OSType code) {
    const char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    return NSString::stringWithCString(text, NSMacOSRomanStringEncoding);
}

NSString* DisplayNameOf(NSDictionary* properties) {
    return dynamic_cast<NSString*>(properties->objectForKey(NSSTR("XQLMLanguageDisplayName")));
}

bool IsAlias(NSString* text) { return text && text->hasPrefix(kAliasPrefix); }

// The preference text of a key; nil when missing or empty.
NSString* PreferenceText(NSString* key) {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return nullptr;
    OSErr err = noErr;
    ObjectRef<CFStringRef> text = Adopt(prefs->CopyString(key, &err));
    if (!text || text->length() == 0)
        return nullptr;
    // The local reference releases the string on return; the extra retain and autorelease keep it
    // alive for the caller.
    return static_cast<NSString*>(const_cast<NSString*>(text.Get())->retain()->autorelease());
}

// Gives null when the text cannot be read as a colour, and the callers then leave that run kind
// out.
NSDictionary* ColorEntry(NSString* displayName, NSString* runKind, NSString* text) {
    NSColor* color = NSColorXQExtensions::colorWithExternalRepresentation(text, 256);
    if (!color)
        return nullptr;
    NSMutableDictionary* entry = NSMutableDictionary::dictionary();
    entry->setObject(displayName, S("displayName"));
    entry->setObject(runKind, S("runKind"));
    entry->setObject(color, S("runColor"));
    return entry;
}

NSDictionary* ColorGroup(NSString* name, NSArray* runs) {
    NSMutableDictionary* group = NSMutableDictionary::dictionary();
    group->setObject(name, S("languageName"));
    group->setObject(runs, S("languageRuns"));
    return group;
}

// The "General" group: the built-in run kinds the application names, in
// the order of "PrefUIBuiltInColorOrdering".
NSDictionary* GeneralColorGroup() {
    NSString* path = NSBundle::mainBundle()->pathForResource(S("BuiltInRunKinds"), S("strings"));
    NSDictionary* names = path ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
    CPrefManager* prefs = CPrefManager::Shared();
    if (!names || !prefs)
        return nullptr;
    OSStatus err = noErr;
    ObjectRef<CFArrayRef> order = Adopt(prefs->CopyArray(CFSTR("PrefUIBuiltInColorOrdering"), &err));
    NSMutableArray* runs = NSMutableArray::array();
    // A missing ordering preference leaves the list empty, and the function then returns null
    // instead of a group without entries.
    for (NSUInteger i = 0; order && i < order->count(); ++i) {
        auto* kind = dynamic_cast<NSString*>(order->objectAtIndex(i));
        auto* name = kind ? dynamic_cast<NSString*>(names->objectForKey(kind)) : nullptr;
        if (!name)
            continue;
        // The code colour stands in only when the kind has no text at all. An alias counts as
        // text, so such a kind is dropped and does not fall back.
        NSString* text = PreferenceText(RunKindColorKey(kind));
        if (!text)
            text = PreferenceText(RunKindColorKey(kCodeRunKind));
        if (text && !IsAlias(text))
            if (NSDictionary* entry = ColorEntry(name, kind, text))
                runs->addObject(entry);
    }
    return runs->count() > 0 ? ColorGroup(S("General"), runs) : nullptr;
}

// A language's group from its module's run names and colours; nil when it
// names or colours nothing.
NSDictionary* LanguageColorGroup(NSDictionary* properties) {
    auto* names = dynamic_cast<NSDictionary*>(properties->objectForKey(S("XQLMRunNames")));
    auto* colors = dynamic_cast<NSDictionary*>(properties->objectForKey(S("XQLMRunColors")));
    NSString* language = DisplayNameOf(properties);
    if (!names || !colors || !language || names->count() == 0 || colors->count() == 0)
        return nullptr;
    // The module may dictate the order. Otherwise kinds are sorted by the name shown, with numbers
    // compared by value, so "Level 2" comes before "Level 10".
    NSArray* kinds = dynamic_cast<NSArray*>(properties->objectForKey(S("XQLMRunNameUIOrdering")));
    if (!kinds)
        kinds = names->allKeys()->sortedArrayUsingComparator([names](id a, id b) {
            auto* left = dynamic_cast<NSString*>(names->objectForKey(a));
            auto* right = dynamic_cast<NSString*>(names->objectForKey(b));
            return left && right ? left->localizedStandardCompare(right) : NSComparisonResult(NSOrderedSame);
        });
    NSMutableArray* runs = NSMutableArray::array();
    for (NSUInteger i = 0; i < kinds->count(); ++i) {
        auto* kind = dynamic_cast<NSString*>(kinds->objectAtIndex(i));
        auto* name = kind ? dynamic_cast<NSString*>(names->objectForKey(kind)) : nullptr;
        if (!name)
            continue;  // ordered but never named: nothing to show it by
        // Tries the user's preference, then the module's own colour, then the user's code colour.
        // The first text found decides: if the preference is an alias, the kind is left out even
        // when the module supplies a proper colour.
        NSString* text = PreferenceText(RunKindColorKey(kind));
        if (!text)
            text = dynamic_cast<NSString*>(colors->objectForKey(kind));
        if (!text)
            text = PreferenceText(RunKindColorKey(kCodeRunKind));
        if (text && !IsAlias(text))
            if (NSDictionary* entry = ColorEntry(name, kind, text))
                runs->addObject(entry);
    }
    return runs->count() > 0 ? ColorGroup(language, runs) : nullptr;
}

// The factory colour defaults: colour keys of run kinds, no aliases, no
// wildcard keys. Read once.
NSDictionary* FactoryColorDefaults() {
    // The static initializer runs once, even with several threads. The dictionary is retained
    // because it would otherwise go away with the autorelease pool. A missing file gives an empty
    // dictionary and not null, so callers use the result unchecked.
    static NSDictionary* const defaults = [] {
        NSMutableDictionary* kept = NSMutableDictionary::dictionary();
        NSString* path = NSBundle::mainBundle()->pathForResource(S("XQTextColorsPreferences"), S("defaults"));
        NSDictionary* all = path ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
        NSArray* keys = all ? all->allKeys() : nullptr;
        for (NSUInteger i = 0; keys && i < keys->count(); ++i) {
            auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i));
            auto* text = key ? dynamic_cast<NSString*>(all->objectForKey(key)) : nullptr;
            // A key is kept only if it contains "xqlm" followed by a bullet, which leaves out
            // other preferences stored in the same file.
            if (text && key->containsString(S("xqlm\u2022")) && !IsAlias(text) && !NSStringTextUtils::containsWildcardCharacters(key))
                kept->setObject(text, key);
        }
        return static_cast<NSDictionary*>(kept->retain());
    }();
    return defaults;
}

// Every language a menu lists, in display-name order ('null' is left out).
void ForEachListedLanguage(const XQLanguageMap& map, const std::function<void(NSString*, OSType)>& visit) {
    const NSUInteger languages = map.count();
    for (NSUInteger i = 0; i < languages; ++i) {
        const OSType code = map.languageCodeAtIndex(i);
        NSString* name = map.nameAtIndex(i);
        if (code != XQLanguageMap::kNoLanguageCode && name)
            visit(name, code);
    }
}

// The property list the language's module was made from; nil when none.
NSDictionary* ModulePropertyList(const XQLanguageMap& map, OSType code) {
    CPlugInLanguageModule* module = map.moduleForCode(code);
    return module ? module->GetPropertyList() : nullptr;
}

}  // namespace

// Tags the fixed items already in the menu and appends the languages after them. It removes
// nothing, so it is meant for a menu that holds only its fixed items; a second call would append
// the languages again.
void XQLanguageMap::populateLanguageMenu(MenuRef menu) {
    waitForLoad();
    if (!menu)
        return;
    // The count is taken before anything is appended, because it tells which fixed layout the menu
    // has. With any count other than 2 or 4, the fixed items stay untagged.
    const UInt16 fixed = CountMenuItems(menu);
    if (fixed == 2) {
        SetItemLanguage(menu, 1, kNoLanguageCode);
        SetItemLanguage(menu, 2, kUnchangedLanguageCode);
    } else if (fixed == 4) {
        // Menu items count from 1 and the array from 0: item 1 gets the automatic code, item 3 the
        // code for no language, and items 2 and 4 the unchanged code.
        const OSType codes[] = {kAutomaticLanguageCode, kUnchangedLanguageCode, kNoLanguageCode,
                                kUnchangedLanguageCode};
        for (MenuItemIndex item = 1; item <= 4; ++item)
            SetItemLanguage(menu, item, codes[item - 1]);
    }
    ForEachListedLanguage(*this, [menu](NSString* name, OSType code) {
        MenuItemIndex item = 0;
        // The attribute makes characters such as "/" or "(" in a language name show as they are
        // and not act as menu commands. The item number is valid only if the append succeeded, so
        // only then is the item tagged.
        if (AppendMenuItemTextWithCFString(menu, name, kMenuItemAttrIgnoreMeta, 0, &item) == noErr)
            SetItemLanguage(menu, item, code);
    });
}

// Rebuilds the whole menu, so it can be called repeatedly. The two option bits work in opposite
// ways: the automatic item appears only when its bit is set, the item for no language unless its
// bit is set.
void XQLanguageMap::updateLanguageMenu(NSMenu* menu, int options, const std::function<void(NSMenuItem*)>& setup) {
    if (!menu)
        return;
    menu->removeAllItems();
    auto add = [&](NSString* title, OSType code, NSObject* represented) {
        // The menu keeps its own reference to the item, so the one from new is given to the
        // autorelease pool.
        NSMenuItem* item = static_cast<NSMenuItem*>((new NSMenuItem(title, nullptr))->autorelease());
        item->setTag(NSInteger(code));
        item->setRepresentedObject(represented);
        menu->addItem(item);
        // The callback runs once the item is in the menu, with tag and represented object set.
        // Separators are added directly and never reach it.
        if (setup)
            setup(item);
    };
    NSBundle* main = NSBundle::mainBundle();
    if (options & kLanguageMenuWithAutomatic) {
        add(main->localizedStringForKey(S("LANGUAGE_MENU_AUTO"), S(""), nullptr), kAutomaticLanguageCode, nullptr);
        menu->addItem(NSMenuItem::separatorItem());
    }
    if (!(options & kLanguageMenuWithoutNone)) {
        add(main->localizedStringForKey(S("LANGUAGE_MENU_NONE"), S(""), nullptr), kNoLanguageCode, nullptr);
        menu->addItem(NSMenuItem::separatorItem());
    }
    ForEachListedLanguage(*this,
                          [&](NSString* name, OSType code) { add(name, code, CodeString(code)); });
}

// The general group comes first, followed by the languages in display-name order. Languages
// without a module or without a usable colour are absent, not present as empty groups.
NSArray* XQLanguageMap::languageColorsForLoadedModules() {
    waitForLoad();
    NSMutableArray* groups = NSMutableArray::array();
    if (NSDictionary* general = GeneralColorGroup())
        groups->addObject(general);
    ForEachListedLanguage(*this, [&](NSString*, OSType code) {
        if (NSDictionary* properties = ModulePropertyList(*this, code))
            if (NSDictionary* group = LanguageColorGroup(properties))
                groups->addObject(group);
    });
    return groups;
}

NSDictionary* XQLanguageMap::defaultColorPrefsForLoadedModules(bool withLanguageKeys) {
    waitForLoad();
    NSDictionary* factory = FactoryColorDefaults();
    // Works on a mutable copy, because the factory dictionary is shared and must stay unchanged.
    NSMutableDictionary* defaults = NSMutableDictionary::dictionaryWithDictionary(factory);
    // The keys come from the factory set and not from the growing result, so a key that already
    // has a language suffix never gets a second one.
    NSArray* factoryKeys = factory->allKeys();
    ForEachListedLanguage(*this, [&](NSString* name, OSType code) {
        NSDictionary* properties = ModulePropertyList(*this, code);
        if (!properties)
            return;
        NSString* suffix = S("_")->stringByAppendingString(name);
        // For a language named "Perl" each factory key is repeated with "_Perl" added. This must
        // come before the module's colours below, which replace the copied value wherever both
        // define the same key.
        if (withLanguageKeys)
            for (NSUInteger k = 0; k < factoryKeys->count(); ++k) {
                auto* key = static_cast<NSString*>(factoryKeys->objectAtIndex(k));
                defaults->setObject(factory->objectForKey(key), key->stringByAppendingString(suffix));
            }
        auto* colors = dynamic_cast<NSDictionary*>(properties->objectForKey(S("XQLMRunColors")));
        NSArray* kinds = colors ? colors->allKeys() : nullptr;
        for (NSUInteger k = 0; kinds && k < kinds->count(); ++k) {
            auto* kind = dynamic_cast<NSString*>(kinds->objectAtIndex(k));
            auto* text = kind ? dynamic_cast<NSString*>(colors->objectForKey(kind)) : nullptr;
            if (!text || IsAlias(text) || NSStringTextUtils::containsWildcardCharacters(kind))
                continue;
            NSString* key = RunKindColorKey(kind);
            // The key without a suffix is shared by all languages, so when two modules colour the
            // same kind, the later one in display-name order wins. The suffixed keys keep each
            // language's own value.
            defaults->setObject(text, key);
            if (withLanguageKeys)
                defaults->setObject(text, key->stringByAppendingString(suffix));
        }
    });
    return defaults;
}

NSArray* XQLanguageMap::allLanguageColors() { return sharedLanguageMap()->languageColorsForLoadedModules(); }

NSDictionary* XQLanguageMap::defaultLanguageColorPrefs() {
    return sharedLanguageMap()->defaultColorPrefsForLoadedModules(false);
}

// Asks for the suffixed keys too, so the set holds both the general keys and those of the single
// languages.
NSSet* XQLanguageMap::allColorPrefKeys() {
    return NSSet::setWithArray(sharedLanguageMap()->defaultColorPrefsForLoadedModules(true)->allKeys());
}
