// Colour scheme files: listing, loading (with migration and completion),
// and turning a scheme into preference defaults, globally and per language.

#include "languages/ColorSchemes.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSUserDefaults.h"
#include "controls/NSColor-XQExtensions.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSColor-XQTextForms.h"
#include "languages/RunKinds.h"
#include "languages/XQLanguageMap.h"

#include <mutex>

namespace {

NSString* const kSchemeExtension = NSSTR("xqColorScheme");
NSString* const kOldSchemeExtension = NSSTR("xqcolors");
NSString* const kSelectedColorScheme = NSSTR("SelectedColorScheme");
NSString* const kUseCustomHighlightColor = NSSTR("UseCustomHighlightColor");
NSString* const kBackgroundColor = NSSTR("BackgroundColor");
NSString* const kCodeRunKind = NSSTR("com.orvane.xqlm.code");
NSString* const kDifferenceHighlightColor = NSSTR("DifferenceHighlightColor");
// The comparison is strict, so a background of exactly this luminance counts as light.
constexpr float kDarkBackgroundLuminance = 0.65f;
constexpr float kDifferenceLightness = -0.33f;

NSURL* UserSchemeFolder() { return CPrefManager::SupportItemURL(NSSTR("Color Schemes"), false); }

NSURL* BuiltInSchemeFolder() {
    NSString* resources = NSBundle::mainBundle()->resourcePath();
    return resources ? NSURL::fileURLWithPath(resources->stringByAppendingPathComponent(NSSTR("Color Schemes")), true)
                     : nullptr;
}

// A factory scheme, migrated, read once per process.
NSDictionary* FactoryScheme(const char* name) {
    // Reads the file directly instead of through LoadColorScheme. A user's scheme of the same name
    // therefore can't replace the defaults, and CompleteColorScheme, which takes its colours from
    // here, is not entered again.
    NSURL* folder = BuiltInSchemeFolder();
    if (!folder)
        return nullptr;
    NSString* file = folder->path()->stringByAppendingPathComponent(
        NSString::stringWithUTF8String(name)->stringByAppendingPathExtension(kSchemeExtension));
    NSDictionary* scheme = NSDictionary::dictionaryWithContentsOfFile(file);
    return scheme ? MigrateColorSchemeKeys(scheme, nullptr) : nullptr;
}

// The first call loads the scheme and later ones share it, also when called from several threads.
// A failed load is remembered too: null is returned until the process ends, so callers must allow
// for it.
NSDictionary* LightDefaults() {
    static ObjectRef<NSDictionary*> scheme;
    static std::once_flag once;
    std::call_once(once, [] { scheme = FactoryScheme("Zendrel Light"); });
    return scheme.Get();
}

NSDictionary* DarkDefaults() {
    static ObjectRef<NSDictionary*> scheme;
    static std::once_flag once;
    std::call_once(once, [] { scheme = FactoryScheme("Zendrel Dark"); });
    return scheme.Get();
}

// A missing key and a value that isn't text both give the fallback.
NSColor* ColorOf(NSDictionary* scheme, NSString* key, NSColor* fallback) {
    auto* text = dynamic_cast<NSString*>(scheme->objectForKey(key));
    return text ? NSColorXQExtensions::colorWithExternalRepresentation(text, 256) : fallback;
}

// Tests only that one of the keys is present, whatever its value.
bool HasHighlightColors(NSDictionary* scheme) {
    return scheme->objectForKey(NSSTR("PrimaryHighlightColor")) || scheme->objectForKey(NSSTR("SecondaryHighlightColor"));
}

// "_" and the language's display name; nil for an unknown language.
NSString* LanguageSuffix(OSType language) {
    // A language named "Python" gives "_Python", which turns "SelectedColorScheme" into
    // "SelectedColorScheme_Python".
    NSString* name = XQLanguageMap::sharedLanguageMap()->languageName(language);
    return name ? NSString::stringWithFormat(NSSTR("_%@"), name) : nullptr;
}

}  // namespace

NSArray* ListColorSchemesInFolder(NSURL* folder) {
    NSMutableArray* references = NSMutableArray::array();
    NSArray* items =
        folder ? NSFileManager::defaultManager()->contentsOfDirectoryAtURL(folder, nullptr, 0, nullptr) : nullptr;
    // A missing folder leaves items null, and the result is then an empty array, never null.
    for (NSUInteger i = 0; items && i < items->count(); ++i) {
        auto* item = static_cast<NSURL*>(items->objectAtIndex(i));
        NSString* name = item->lastPathComponent();
        // The extension must match in case as well; "Night.XQCOLORSCHEME" is not listed.
        if (name->hasPrefix(NSSTR(".")) || !name->pathExtension()->isEqualToString(kSchemeExtension))
            continue;
        NSMutableDictionary* reference = NSMutableDictionary::dictionary();
        reference->setObject(name->stringByDeletingPathExtension(), NSSTR("name"));
        reference->setObject(item->path(), NSSTR("path"));
        references->addObject(reference);
    }
    // Numbers inside names are compared by value, so "Night 2" comes before "Night 10".
    references->sortUsingComparator([](id a, id b) {
        auto* left = static_cast<NSString*>(static_cast<NSDictionary*>(a)->objectForKey(NSSTR("name")));
        auto* right = static_cast<NSString*>(static_cast<NSDictionary*>(b)->objectForKey(NSSTR("name")));
        return left->localizedStandardCompare(right);
    });
    return references;
}

NSArray* LoadColorSchemesFromSupportFolder() { return ListColorSchemesInFolder(UserSchemeFolder()); }
NSArray* ListBuiltInColorSchemes() { return ListColorSchemesInFolder(BuiltInSchemeFolder()); }

NSDictionary* LoadColorScheme(NSDictionary* reference, bool complete, bool writeBack) {
    return LoadColorSchemeFromFolders(reference, complete, writeBack, UserSchemeFolder(), BuiltInSchemeFolder());
}

NSDictionary* LoadColorSchemeFromFolders(NSDictionary* reference, bool complete, bool writeBack, NSURL* userFolder,
                                         NSURL* builtInFolder) {
    auto* path = reference ? dynamic_cast<NSString*>(reference->objectForKey(NSSTR("path"))) : nullptr;
    if (!path)
        return nullptr;
    // Only the last part of the stored path is used; its folder is ignored. A reference to
    // "/Old/Night.xqcolors" looks for "Night.xqColorScheme" in the user's folder and then in the
    // factory one, so it still works after the application or the home folder has moved.
    NSString* fileName = path->lastPathComponent();
    if (fileName->pathExtension()->isEqualToString(kOldSchemeExtension))
        fileName = fileName->stringByDeletingPathExtension()->stringByAppendingPathExtension(kSchemeExtension);
    // Migration has to come before completion, since CompleteColorScheme looks colours up by their
    // new keys and would otherwise take renamed ones for missing.
    auto load = [&](NSString* file, bool mayWrite) -> NSDictionary* {
        NSDictionary* scheme = NSDictionary::dictionaryWithContentsOfFile(file);
        if (!scheme)
            return nullptr;
        bool migrated = false, completed = false;
        scheme = MigrateColorSchemeKeys(scheme, &migrated);
        if (scheme && complete)
            scheme = CompleteColorScheme(scheme, &completed);
        if (scheme && mayWrite && (complete ? completed : migrated))
            scheme->writeToFile(file, false);
        return scheme;
    };
    NSFileManager* files = NSFileManager::defaultManager();
    if (userFolder) {
        NSString* user = userFolder->path()->stringByAppendingPathComponent(fileName);
        // Existence alone decides, so a user's file shadows the factory scheme of the same name
        // even when it can't be read.
        if (files->fileExistsAtPath(user))
            return load(user, writeBack);
    }
    if (!builtInFolder)
        return nullptr;
    NSString* builtIn = builtInFolder->path()->stringByAppendingPathComponent(fileName);
    // Factory schemes lie inside the application's resources, so they are loaded without
    // permission to write, whatever writeBack says.
    return files->fileExistsAtPath(builtIn) ? load(builtIn, false) : nullptr;
}

// Gathers the missing colours in a separate dictionary and merges it at the end. The scheme passed
// in is never altered, and its own colours always win.
NSDictionary* CompleteColorScheme(NSDictionary* scheme, bool* changed, NSArray* extraRunKinds) {
    if (changed)
        *changed = false;
    if (!scheme)
        return nullptr;
    // Without a background the scheme is taken to be on white, and so completed from the light
    // defaults.
    NSColor* background = ColorOf(scheme, kBackgroundColor, NSColor::whiteColor());
    const bool dark = NSColorXQExtensions::relativeLuminance(background) < kDarkBackgroundLuminance;
    NSDictionary* defaults = dark ? DarkDefaults() : LightDefaults();
    NSColor* foreground = ColorOf(scheme, kCodeRunKind, NSColor::blackColor());
    NSMutableDictionary* added = NSMutableDictionary::dictionary();
    // Decides on one run kind. The prefixes keep out other keys of the factory scheme, so a
    // missing "BackgroundColor", for example, is not filled in. A kind offered twice is added
    // once.
    auto offer = [&](NSString* runKind) {
        if (!runKind->hasPrefix(NSSTR("com.orvane.xqlm.")) && !runKind->hasPrefix(NSSTR("lm-")))
            return;
        if (scheme->objectForKey(runKind) || added->objectForKey(runKind))
            return;
        id value = defaults ? defaults->objectForKey(runKind) : nullptr;
        // For a kind the factory scheme doesn't know, or when that scheme failed to load, the
        // scheme's own code colour is used. If that is missing too, the kind is left out.
        if (!value)
            value = scheme->objectForKey(kCodeRunKind);
        if (value)
            added->setObject(value, runKind);
    };
    NSArray* defaultKinds = defaults ? defaults->allKeys() : nullptr;
    for (NSUInteger i = 0; defaultKinds && i < defaultKinds->count(); ++i)
        if (auto* kind = dynamic_cast<NSString*>(defaultKinds->objectAtIndex(i)))
            offer(kind);
    // Offered after the factory kinds, these mostly matter for kinds that the factory scheme
    // lacks, which then take the code colour.
    for (NSUInteger i = 0; extraRunKinds && i < extraRunKinds->count(); ++i)
        if (auto* kind = dynamic_cast<NSString*>(extraRunKinds->objectAtIndex(i)))
            offer(kind);
    if (!scheme->objectForKey(kDifferenceHighlightColor))
        added->setObject(NSColorXQExtensions::HSLAString(NSColorXQExtensions::colorByAdjustingLightnessByFactor(
                             dark ? foreground : background, kDifferenceLightness)),
                         kDifferenceHighlightColor);
    // With nothing to add, the same object is returned and *changed stays false, which keeps the
    // loader from rewriting a file that is already complete.
    if (added->count() == 0)
        return scheme;
    NSMutableDictionary* complete = NSMutableDictionary::dictionaryWithDictionary(scheme);
    complete->addEntriesFromDictionary(added);
    if (changed)
        *changed = true;
    return complete;
}

// No scheme gives an empty dictionary, not null. Keys that aren't strings are left out.
NSDictionary* ColorSchemeDefaults(NSDictionary* scheme) {
    NSMutableDictionary* defaults = NSMutableDictionary::dictionary();
    NSArray* keys = scheme ? scheme->allKeys() : nullptr;
    for (NSUInteger i = 0; keys && i < keys->count(); ++i)
        if (auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i)))
            defaults->setObject(scheme->objectForKey(key), RunKindColorKey(key));
    return defaults;
}

NSDictionary* LanguageSchemeDefaults(OSType language) {
    if (language == 'null')
        return nullptr;
    NSString* suffix = LanguageSuffix(language);
    if (!suffix)
        return nullptr;
    // The scheme is read from the language's current selection, so the result follows whatever is
    // selected at the moment of the call.
    auto* reference = dynamic_cast<NSDictionary*>(
        NSUserDefaults::standardUserDefaults()->objectForKey(kSelectedColorScheme->stringByAppendingString(suffix)));
    // Loaded without completion, so the result holds only colours the scheme itself sets, and
    // without writing back, so that asking for defaults doesn't change a file.
    NSDictionary* scheme = reference ? LoadColorScheme(reference, false, false) : nullptr;
    if (!scheme)
        return nullptr;
    NSMutableDictionary* defaults = NSMutableDictionary::dictionary();
    NSArray* keys = scheme->allKeys();
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i));
        if (!key)
            continue;
        NSString* colorKey = RunKindColorKey(key);
        // A colour key that already ends in the suffix is left alone; otherwise "X_Python" would
        // turn into "X_Python_Python".
        if (!colorKey->hasSuffix(suffix))
            colorKey = colorKey->stringByAppendingString(suffix);
        defaults->setObject(scheme->objectForKey(key), colorKey);
    }
    // The lookup uses suffixed keys, because the loop above has already renamed them.
    const bool highlights = defaults->objectForKey(NSSTR("PrimaryHighlightColor")->stringByAppendingString(suffix)) ||
                            defaults->objectForKey(NSSTR("SecondaryHighlightColor")->stringByAppendingString(suffix));
    // Stored even when false, so that the language has a value of its own for this flag.
    defaults->setObject(NSNumber::numberWithBool(highlights), kUseCustomHighlightColor->stringByAppendingString(suffix));
    return defaults;
}

bool RegisterLanguageSchemeDefaults(OSType language) {
    NSDictionary* defaults = LanguageSchemeDefaults(language);
    if (!defaults)
        return false;
    // Registered defaults lie beneath the user's stored values and are not saved, so a colour the
    // user set still wins and this must be repeated in each process.
    NSUserDefaults::standardUserDefaults()->registerDefaults(defaults);
    return true;
}

// Call this before storing a new selection for the language: the keys to clear come from the
// scheme still selected, and afterwards they would be those of the new one. Without a loadable
// scheme nothing is changed.
void ClearLanguageSchemeSettings(OSType language) {
    NSDictionary* defaults = LanguageSchemeDefaults(language);
    NSArray* keys = defaults ? defaults->allKeys() : nullptr;
    if (!keys)
        return;
    NSUserDefaults* user = NSUserDefaults::standardUserDefaults();
    NSMutableDictionary* empty = NSMutableDictionary::dictionary();
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        auto* key = static_cast<NSString*>(keys->objectAtIndex(i));
        // Removing the stored value uncovers the registered one beneath it. That one can't be
        // removed, only replaced, which is why each key is also registered anew below.
        user->removeObjectForKey(key);
        empty->setObject(NSSTR(""), key);
    }
    user->registerDefaults(empty);
}

bool RegisterGlobalColorSchemeDefaults(bool completed) {
    NSUserDefaults* user = NSUserDefaults::standardUserDefaults();
    auto* reference = dynamic_cast<NSDictionary*>(user->objectForKey(kSelectedColorScheme));
    // The first pass takes the scheme as it stands and the second one completed. Neither writes
    // the user's file.
    NSDictionary* scheme = reference ? LoadColorScheme(reference, completed, false) : nullptr;
    if (!scheme)
        return false;
    // A stored flag would hide the one registered below, so the first pass removes it. The second
    // pass leaves a stored flag alone.
    if (!completed)
        user->removeObjectForKey(kUseCustomHighlightColor);
    NSMutableDictionary* defaults = NSMutableDictionary::dictionaryWithDictionary(ColorSchemeDefaults(scheme));
    // Set after the scheme's own entries have been copied, so the value worked out from the
    // highlight colours is the one that counts.
    defaults->setObject(NSNumber::numberWithBool(HasHighlightColors(scheme)), kUseCustomHighlightColor);
    user->registerDefaults(defaults);
    return true;
}

void AddColorSchemesToMenu(NSArray* references, NSMenu* menu, NSControlAction action) {
    if (!menu || !references || references->count() == 0)
        return;
    // Decided before anything is added: a menu that was empty gets no leading separator. An empty
    // list returned earlier, so it leaves no stray separator either.
    if (menu->numberOfItems() > 0)
        menu->addItem(NSMenuItem::separatorItem());
    for (NSUInteger i = 0; i < references->count(); ++i) {
        auto* reference = dynamic_cast<NSDictionary*>(references->objectAtIndex(i));
        auto* name = reference ? dynamic_cast<NSString*>(reference->objectForKey(NSSTR("name"))) : nullptr;
        // An entry that isn't a dictionary or has no text for a name is skipped, and the rest
        // still go in.
        if (!name)
            continue;
        NSMenuItem* item = static_cast<NSMenuItem*>((new NSMenuItem(name, nullptr))->autorelease());
        // The item carries the whole reference, so the action's receiver can load the scheme from
        // it without looking up the title.
        item->setRepresentedObject(reference);
        if (action) {
            // The delegate is read now, not when the item is chosen, so the menu must have its
            // delegate before this call.
            item->setTarget(menu->delegate());
            item->setAction(action);
            item->setEnabled(true);
        }
        menu->addItem(item);
    }
}
