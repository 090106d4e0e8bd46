#pragma once
// CPrefManager: the application's one preference store.
//
// It reads the current application's user defaults (NSUserDefaults, which
// also sees the registered factory defaults) and writes through
// CFPreferencesSetAppValue, and gives the rest of the program typed getters
// with fixed fall-backs, per-language variants of a preference (stored under
// "<key>_<language display name>"), colour references ("==OtherKey", followed
// one level), font validation, file locations and change broadcasts:
//
//   "PrefChanged"  {key, value}   after every setter
//   "PrefRemoved"  {key, null}    after RemovePref
//
// The parameter is a PrefChangeParam passed as transient data (valid during
// the call only; a change made off the main thread is delivered there without
// it, so listeners check for null).
//
// A boolean preference can be set for one run by an environment variable of
// the same name: a value that is empty or begins with '1', 'y', 'Y', 't' or
// 'T' means true, anything else false. Each key taken from the environment is
// logged once per process.
//
// What the store needs of the layers above it, they install: the names of
// languages and the migrations of older colours come from the languages
// (InstallLanguageHooks), the factory defaults of the preference modules are
// registered by the application before it makes the store
// (XQPreferenceModule::registerApplicationDefaults and registerDefaultsForAllModules).
//
// Getters never fail; the Copy getters report through their error argument:
// kPrefNotFoundErr (missing, or for collections and data of another type), kPrefNotAStringErr (not a
// string or number where a string was asked for), coreFoundationUnknownErr (an object could not
// be made).

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CFStringUtilities.h"

class CDocument;
class NSColor;
class NSFont;

// What "PrefChanged" and "PrefRemoved" carry.
struct PrefChangeParam {
    CFStringRef key;
    CFTypeRef value;  // null for a removal
};

enum : OSStatus {
    kPrefNotFoundErr = 13601,
    kPrefNotAStringErr = 13602,
};

// The language code that stands for no language.
constexpr OSType kNullLanguage = 'null';

class CPrefManager : public CBroadcaster {
public:
    // The process's store, or null before it is made.
    static CPrefManager* Shared();
    // Makes the store when there is none and answers its construction status;
    // the store is kept (and Shared answers it) even when the status is not 0.
    // With a store already there, answers 0.
    static OSErr MakeShared();
    // Destroys the store (synchronising first); Shared answers null again.
    static void DisposeShared();

    // Where the store finds the user's support items ("Color Schemes"). The
    // application installs its support-folder service; until then the item
    // of that name in the "Quillet" folder of the user's Application Support
    // folder is used (made on request).
    using SupportItemURLProvider = NSURL* (*)(NSString* name, bool create);
    static void SetSupportItemURLProvider(SupportItemURLProvider provider);
    static NSURL* SupportItemURL(NSString* name, bool create);

    // The display name of a language (autoreleased), or nil when it has none.
    // Until a provider is installed no language has a name, so every
    // per-language key is the plain key. Any thread.
    using LanguageNameProvider = NSString* (*)(OSType language);
    static void SetLanguageNameProvider(LanguageNameProvider provider);
    // Runs while the store is made, after the key maps, when the data folder
    // was found (Shared() does not answer the store yet); none until installed.
    using MigrationHook = void (*)(CPrefManager& store);
    static void SetMigrationHook(MigrationHook hook);

    explicit CPrefManager(OSErr* outStatus);
    ~CPrefManager() override;

    // --- Presence and removal ---------------------------------------------
    bool HasPref(CFStringRef key) const;
    bool HasPrefForLanguage(OSType language, CFStringRef key) const;
    CFTypeRef CopyValue(CFStringRef key) const;
    OSStatus RemovePref(CFStringRef key);
    OSStatus RemovePrefForLanguage(OSType language, CFStringRef key);
    // Stores the value and broadcasts "PrefChanged"; nothing for a null key
    // or value. paramErr, storing and broadcasting nothing, for a value that
    // is not a property list.
    OSStatus SetValue(CFStringRef key, CFTypeRef value);
    static void BroadcastPrefChange(CFStringRef key, CFTypeRef value);
    bool Synchronize();

    // --- Booleans -----------------------------------------------------------
    bool GetBoolean(CFStringRef key) const;
    bool GetBooleanWithDefault(CFStringRef key, bool defaultValue) const;
    bool GetBooleanForLanguage(OSType language, CFStringRef key) const;
    bool GetBooleanForDocument(const CDocument* document, CFStringRef key) const;
    OSStatus SetBoolean(CFStringRef key, bool value);
    OSStatus SetBooleanForLanguage(OSType language, CFStringRef key, bool value);

    // --- Integers, floats and codes ------------------------------------------
    SInt16 GetShort(CFStringRef key) const;
    SInt16 GetShortForLanguage(OSType language, CFStringRef key) const;
    SInt16 GetShortForDocument(const CDocument* document, CFStringRef key) const;
    OSStatus SetShort(CFStringRef key, SInt16 value);
    UInt32 GetUInt32(CFStringRef key) const;
    UInt32 GetUInt32ForLanguage(OSType language, CFStringRef key) const;
    UInt32 GetUInt32ForDocument(const CDocument* document, CFStringRef key) const;
    OSStatus SetUInt32(CFStringRef key, UInt32 value);
    OSStatus SetUInt32ForLanguage(OSType language, CFStringRef key, UInt32 value);
    float GetFloat(CFStringRef key) const;
    OSStatus SetFloat(CFStringRef key, float value);
    OSType GetOSType(CFStringRef key) const;
    OSType GetOSTypeForLanguage(OSType language, CFStringRef key) const;
    OSType GetOSTypeForDocument(const CDocument* document, CFStringRef key) const;
    OSStatus SetOSType(CFStringRef key, OSType value);
    OSStatus SetOSTypeForLanguage(OSType language, CFStringRef key, OSType value);
    SInt32 GetExtraSpaceInTextViews() const;

    // --- Strings and collections ---------------------------------------------
    CFStringRef CopyString(CFStringRef key, OSErr* err) const;
    NSString* GetString(CFStringRef key) const;
    CFStringRef CopyStringForLanguage(OSType language, CFStringRef key, OSErr* err) const;
    NSString* GetStringForLanguage(OSType language, CFStringRef key) const;
    CFStringRef CopyStringForDocument(const CDocument* document, CFStringRef key, OSErr* err) const;
    // Nil or NSNull stores "".
    OSStatus SetString(CFStringRef key, NSString* value);
    OSStatus SetCFString(CFStringRef key, CFStringRef value);
    OSStatus SetArray(CFStringRef key, CFArrayRef value);
    OSStatus SetDictionary(CFStringRef key, CFDictionaryRef value);
    OSStatus SetObject(CFStringRef key, CFTypeRef value);
    OSStatus SetValueForLanguage(OSType language, CFStringRef key, CFTypeRef value);
    CFArrayRef CopyArray(CFStringRef key, OSStatus* err) const;
    CFArrayRef CopyArrayForLanguage(OSType language, CFStringRef key, OSStatus* err) const;
    CFMutableArrayRef CopyMutableArray(CFStringRef key, OSErr* err) const;
    CFDictionaryRef CopyDictionary(CFStringRef key, OSErr* err) const;
    CFMutableDictionaryRef CopyMutableDictionary(CFStringRef key, OSErr* err) const;
    CFDataRef CopyData(CFStringRef key, OSErr* err) const;
    // The 16-bit rectangle stored as "rect(top,left,bottom,right)".
    OSErr GetRect(CFStringRef key, QDRect* out) const;
    OSStatus SetRect(CFStringRef key, const QDRect* rect);

    // --- Colours, fonts, files -------------------------------------------------
    NSColor* GetColor(CFStringRef key);
    NSColor* GetColorForLanguage(OSType language, CFStringRef key);
    NSColor* GetColorForDocument(const CDocument* document, CFStringRef key);
    NSFont* GetFontForLanguage(OSType language, CFStringRef key, NSFont* fallback) const;
    NSFont* GetTextDisplayFont(OSType language, SInt16* tabWidth) const;
    // "<key>_<language name>" (+1) when the language name provider names it;
    // else a copy of the key; null only for a null key.
    static CFStringRef CopyKeyForLanguage(OSType language, CFStringRef key);
    NSURL* GetFileURL(CFStringRef key) const;
    OSStatus SetFileURL(CFStringRef key, NSURL* url);
    OSErr GetFSRef(CFStringRef key, FSRef* out) const;
    // The preferred script editor: there is none on this system (nil).
    NSURL* GetScriptEditorURL() const;

    // --- Migrations of older preferences ----------------------------------------
    void SelectFactoryColorSchemeOnFirstLaunch();
    // Applies every "PreferenceKeysMap_vN.plist" of the application's resources.
    void ApplyPreferenceKeyMaps();
    // The same for the key maps in a folder.
    void ApplyPreferenceKeyMapsInFolder(NSURL* folder);
    void MigrateBackupPreferences();

    // The legacy preferences data folder (null until found).
    NSURL* GetDataFolderURL() const { return fDataFolderURL; }
    const FSRef* GetDataFolderRef() const { return fDataFolderRef; }

private:
    OSErr FindDataFolder(FSRef* out) const;
    void ApplyPreferenceKeyMap(NSURL* item);
    void ApplyVersionOneConversions();
    NSObject* ObjectForKey(CFStringRef key) const;
    static bool EnvironmentOverride(CFStringRef key, bool* value);

    NSURL* fDataFolderURL = nullptr;
    FSRef* fDataFolderRef = nullptr;
    bool fResolvingColorReference = false;
};
