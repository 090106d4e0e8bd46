#pragma once
// XQLanguageMap: the registry of the languages the application knows, one
// record per four-character language code ('null' means no language).
//
// Each record owns one module object (CPlugInLanguageModule), made at
// registration and deleted when its code is unloaded or replaced by a newer
// module. Besides the lookups by code and display name the map answers which
// language a file name, an Emacs mode name or a text is (file-name mapping
// with a cache of earlier answers; content guessing by a contest of the
// modules), and loads plug-in bundles, refusing those built for another
// interface layout before any of their code runs. Problems while loading are
// logged and the module skipped.
//
// Any thread may query; registration and loading run on one thread.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "Dispatch/Dispatch.h"
#include "foundation/ObjectRef.h"
#include "languages/XQLMInterface.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <mutex>

class CPlugInLanguageModule;
class NSMenu;
class NSMenuItem;
class NSSet;
class XQLanguageColorObserver;
struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
class CTextStorage;

// Keys of a language record.
extern NSString* const kXQLMDisplayName;       // the module's XQLMLanguageDisplayName
extern NSString* const kXQLMLanguageCode;      // the code as four characters
extern NSString* const kXQLMVersionString;     // version text, when one could be formed
extern NSString* const kXQLMSuffixList;        // the module's XQLMSuffixMap, when it has one
extern NSString* const kXQLMModificationDate;  // date of the module file

class XQLanguageMap : public NSObject {
public:
    // The one map (made on first use; any thread).
    static XQLanguageMap* sharedLanguageMap();
    const char* className() const override { return "XQLanguageMap"; }

    // Registers one language from its property list (XQLMLanguageCode,
    // XQLMLanguageDisplayName, XQLMSuffixMap). A code that is not 1 to 4 Mac
    // OS Roman characters is refused with "Invalid languageCode: %@". A code
    // already registered is replaced only by a strictly later date. The
    // version text comes from the bundle's Info.plist, else the date. Answers
    // whether the language was registered.
    bool addLanguagePropertyList(NSDictionary* propertyList, CFBundleRef bundle, NSDate* modificationDate,
                                 NSURL* location);
    // The same with the module's entry function (null: the module answers
    // every message with paramErr). The module is sent its init message.
    bool addLanguagePropertyList(NSDictionary* propertyList, CFBundleRef bundle, XQLMEntryPoint entry,
                                 NSDate* modificationDate, NSURL* location);

    // --- Loading plug-in bundles ---------------------------------------------
    // The candidates directly inside a folder: names ending in "xqlm" or "plist".
    static NSArray* xqlmURLsByEnumeratingFromURL(NSURL* folder);
    // Registers every bundle of the array (the date override, when given,
    // stands for each file's modification date).
    void processPlugInArray(NSArray* urls, NSDate* dateOverride);
    // One ".xqlm" bundle: the status of the first language refused (noErr when
    // every language registered). A bundle built for another interface layout
    // is refused whole with its layout status, before any entry is resolved.
    OSErr loadPlugInBundle(NSURL* url, NSDate* dateOverride);

    // The entry point the built-in languages are registered with (the
    // built-in language module installs its own at start-up, before
    // loadXQLMs; until then the content recognisers answer). Null restores
    // the recognisers.
    static void SetBuiltInLanguageEntry(XQLMEntryPoint entry);
    static XQLMEntryPoint BuiltInLanguageEntry();

    // Starts loading every module in the background (only the first call does
    // anything): the built-in languages, then the bundles and codeless
    // modules of the application's "Language Modules" folders, the user's
    // "Language Modules" folder, and those the arguments name after
    // "--debugLanguageModule" (which replace any module of their code).
    void loadXQLMs(NSArray* arguments);
    // The user's keyword files: every plain file directly in the folder
    // (hidden ones skipped), UTF-8 keywords, goes to the language its Emacs
    // "mode" names or else its file name maps to; a file of no language is
    // logged ("%@ does not map to a language; skipping.") and skipped. Each
    // module gets its files' texts in folder order. Part of loading (the
    // "Custom Keywords" support folder); does not wait for the load.
    void loadUserKeywordFiles(NSURL* folder);
    // The chosen colour schemes as preference defaults and the modules' run
    // colours: the global scheme, each module's colours (with its language's
    // own scheme), then the global scheme completed. Part of loading.
    void registerColorSchemes();
    // Waits until loading has ended (at once when it never started).
    void waitForLoad() const;
    // The module files named after "--debugLanguageModule" that exist.
    static NSArray* modulesFromArguments(NSArray* arguments);
    // The language for new documents: the preference
    // "DefaultLanguageNameForNewDocuments" as a display name or Emacs mode
    // name; 'null' when empty or when nothing matches (logged once).
    OSType defaultLanguageCode();

    // The module of a code, or null (owned by the map).
    CPlugInLanguageModule* moduleForCode(OSType code) const;
    // The module of languageCodeForFileName, or null.
    CPlugInLanguageModule* moduleForFileName(NSString* name);
    // The records sorted by display name (Finder order); the name and the
    // code ('????' when unreadable) at an index of that order.
    NSArray* propertiesInDisplayNameOrder() const;
    NSString* nameAtIndex(NSUInteger index) const;
    OSType languageCodeAtIndex(NSUInteger index) const;

    // --- File names and Emacs modes --------------------------------------------
    // The language of a file name (backup decorations and compression
    // suffixes set aside; user overrides, then module suffixes, then module
    // name patterns; "txt" and "text" give 'DATA'); 'null' when none.
    OSType languageCodeForFileName(NSString* name);
    OSType languageCodeForFileName(NSString* name, NSMutableDictionary* cache);
    // The normalised suffixes of the language, then its overrides as stored;
    // the C family ('C   ', 'C++ ', 'ObjC', 'ObC+') answers the four lists together.
    NSArray* fileExtensionListForLanguageCode(OSType code) const;
    // The user's overrides ("XQSuffixMapOverrides"), as stored.
    NSArray* fileExtensionMapOverridesInDisplayNameOrder() const;
    // The display name in lower case with spaces as "-"; nil for an unknown code.
    NSString* languageEmacsModeName(OSType code) const;
    // The first language (registration order) answering to the mode name,
    // case-insensitively; 'null' when none.
    OSType languageCodeForEmacsModeName(NSString* name) const;
    // The overrides changed: every cached answer is dropped.
    void suffixMapOverridesChanged();

    // --- Content --------------------------------------------------------------
    // The contest of the modules that can guess: the hint when its module is
    // certain (255), else the first module certain, else the highest score
    // (ties keep the earlier); 'null' when every score is 0.
    OSType guessLanguageCode(CTextStorage* text, OSType hint);
    OSType guessLanguageCodeOfText(const UniChar* text, UInt32 length, OSType hint);
    // Removes the language of the code (nothing when it is not registered).
    void unloadModule(OSType code);

    // --- Menus and colour tables ---------------------------------------------
    // Codes of the fixed items of language menus.
    static constexpr OSType kAutomaticLanguageCode = 'Auto', kNoLanguageCode = 'null', kUnchangedLanguageCode = 'Skip';
    // A Carbon language pop-up: its fixed items (2 or 4 of them) get their
    // codes, then one item a language follows, in display-name order, each
    // with its code in the item property 'Q*lt'/'Lang'. Waits for the load.
    void populateLanguageMenu(MenuRef menu);
    // Options of updateLanguageMenu.
    enum : int { kLanguageMenuWithAutomatic = 1, kLanguageMenuWithoutNone = 2 };
    // Rebuilds a Cocoa language menu: the optional "automatic" and "none"
    // items, each followed by a separator, then one item a language (tag
    // and represented object the code); setup sees every item once it is in.
    void updateLanguageMenu(NSMenu* menu, int options, const std::function<void(NSMenuItem*)>& setup);
    // The tables the colour preferences edit: groups {"languageName",
    // "languageRuns": [{"displayName", "runKind", "runColor"}]}, "General"
    // first when the built-in run kinds are named. Aliases are left out.
    NSArray* languageColorsForLoadedModules();
    // Colour preference key -> colour text of the factory and module
    // defaults; with language keys also under each language's suffix.
    NSDictionary* defaultColorPrefsForLoadedModules(bool withLanguageKeys);
    static NSArray* allLanguageColors();
    static NSDictionary* defaultLanguageColorPrefs();
    static NSSet* allColorPrefKeys();
    // The last step of loading (main thread, once): every module's colours
    // follow the colour preferences from now on (XQLanguageColorObserver).
    void startObservingColorPreferences();
    // The keys watched since then; nil before.
    NSSet* observedColorKeys() const;
    // The modules in registration order.
    std::vector<CPlugInLanguageModule*> loadedModules() const { return modulesInOrder(); }

    NSUInteger count() const;
    // The record of the code (autoreleased), or nil.
    NSDictionary* propertiesForLanguageCode(OSType code) const;
    // The display name of the code (autoreleased), or nil for a code the map
    // does not know ('null' included).
    NSString* languageName(OSType code) const;
    NSDate* modificationDateForLanguageCode(OSType code) const;
    // The code of a display name; 0 when no language has that name.
    OSType languageCodeForLanguageName(NSString* name) const;
    // "version (build)" from the bundle's Info.plist, the version alone, or nil.
    static NSString* languageVersionString(CFBundleRef bundle);

    // The code of a property list's XQLMLanguageCode: 1 to 4 Mac OS Roman
    // characters padded with spaces; 0 for anything else.
    static OSType LanguageCodeOfPropertyList(const NSDictionary* propertyList);

protected:
    XQLanguageMap();
    ~XQLanguageMap() override;

private:
    void unloadModuleLocked(NSString* codeString);
    OSType mapFileName(NSString* name, NSMutableDictionary* cache);
    // The modules in registration order.
    std::vector<CPlugInLanguageModule*> modulesInOrder() const;
    // A language of the bundle's Info.plist: registered, or the refusal logged.
    OSErr registerBundleLanguage(NSDictionary* language, CFBundleRef bundle, NSURL* url, NSDate* date);

    mutable std::recursive_mutex fMutex;
    ObjectRef<NSMutableArray*> fLanguageProperties;      // records, in registration order
    ObjectRef<NSMutableDictionary*> fLanguageToCodeMap;  // display name -> code string
    ObjectRef<NSMutableDictionary*> fLanguagePropertyMap;  // code string -> record
    std::map<OSType, std::unique_ptr<CPlugInLanguageModule>> fModules;
    mutable std::mutex fCacheMutex;
    ObjectRef<NSMutableDictionary*> fMappingCache;  // extension (or name) -> code string
    std::once_flag fLoadOnce;
    dispatch_group_t fLoadGroup = nullptr;
    std::unique_ptr<XQLanguageColorObserver> fColorObserver;
};
