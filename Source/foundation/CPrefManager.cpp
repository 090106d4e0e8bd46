/*
 * Reads and writes preferences by key, with variants per language, and broadcasts the changes.
 * Reading goes through NSUserDefaults and writing through CFPreferences for the current
 * application; the typed setters end in SetValue, which checks, stores and then broadcasts.
 * Language getters try a key built from the plain key and the language's name, then fall back to
 * the plain key; document getters first look up the document's language. MakeShared builds the
 * shared store, whose constructor finds the data folder and runs the migration hook, so the hook
 * and the providers it relies on must be set beforehand.
 */
#include "foundation/CPrefManager.h"
#include "foundation/LanguageNames.h"

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNull.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFSet.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "files/CFileLocator.h"
#include "foundation/AppIdentity.h"
#include "foundation/AppUtilities.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/DocumentLanguage.h"
#include "foundation/NSColor-XQTextForms.h"
#include "foundation/ObjectRef.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

// What GetOSType answers for a missing value: the code of the characters "????".
constexpr OSType kUnknownOSType = 0x3F3F3F3F;

// The atomics let Shared and the provider lookups read without a lock; gSharedMutex puts making
// and disposing of the store in sequence.
std::atomic<CPrefManager*> gPrefManager{nullptr};
std::mutex gSharedMutex;
std::atomic<CPrefManager::SupportItemURLProvider> gSupportItemURLProvider{nullptr};
std::atomic<CPrefManager::LanguageNameProvider> gLanguageNameProvider{nullptr};
std::atomic<CPrefManager::MigrationHook> gMigrationHook{nullptr};

NSUserDefaults* Defaults() { return NSUserDefaults::standardUserDefaults(); }

NSString* AsNS(CFStringRef string) { return const_cast<NSString*>(string); }

// Null and an object of another class both give null, so a getter can try one class after another
// on a stored value of unknown type.
template <class T> T* As(NSObject* object) { return dynamic_cast<T*>(object); }

// The language-specific key of a language when it differs from the plain key
// (+1); null otherwise (no language, a language without a name, or no key).
CFStringRef CopyDistinctLanguageKey(OSType language, CFStringRef key) {
    // A key equal to the plain one is dropped, which spares the callers a second lookup of the
    // same key before they fall back.
    auto languageKey = Adopt(CPrefManager::CopyKeyForLanguage(language, key));
    if (languageKey && CFEqual(languageKey, key))
        return nullptr;
    return languageKey.Detach();
}

// Without a store there is nobody to tell. The parameter block lives on this stack frame, so a
// listener must not keep a pointer to it after the call.
void Broadcast(CPrefManager* store, CFStringRef message, CFStringRef key, CFTypeRef value) {
    if (!store)
        return;
    PrefChangeParam param{key, value};
    store->BroadcastMessageWithTransientData(message, nullptr, &param);
}

// The empty string passes too, as it has no character to refuse. A sign, a space or a decimal
// point fails the test.
bool IsAllDecimalDigits(CFStringRef string) {
    for (UniChar c : string->view())
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The environment keys already reported.
std::mutex gOverrideLogMutex;
// The set is allocated once and not deleted, so it can still be used by code that runs while the
// process exits. Callers hold gOverrideLogMutex.
std::set<std::string>& LoggedOverrides() {
    static std::set<std::string>* const logged = new std::set<std::string>();
    return *logged;
}

// Fonts already judged good or bad (made once for the process).
struct FontJudgements {
    // Guards both sets. GetFontForLanguage holds it through the metrics check as well, so two
    // threads cannot judge and log the same font twice.
    std::mutex mutex;
    NSMutableSet* good = new NSMutableSet();
    NSMutableSet* bad = new NSMutableSet();
};

FontJudgements& Judgements() {
    static FontJudgements* const judgements = new FontJudgements();
    return *judgements;
}

// Whether the font can draw text lines; logs what it finds wrong.
bool FontHasUsableMetrics(NSFont* font) {
    NSString* name = font->fontName();
    // The descender is usually negative, so absolute values are added: an ascender of 9, a
    // descender of -3 and no leading give 12, where a plain sum would give 6.
    float lineHeight = std::fabs(static_cast<float>(font->ascender())) +
                       std::fabs(static_cast<float>(font->descender())) +
                       std::fabs(static_cast<float>(font->leading()));
    // A bad line height is logged now but answered at the end, so that a width problem of the same
    // font is logged as well.
    bool badLineHeight = lineHeight < 1.0f;
    if (badLineHeight)
        NSLog(NSSTR("The font \"%@\" cannot be used (bad line height metrics); an appropriate factory default will "
                    "apply instead."),
              name);
    // A maximum advancement that rounds to zero, such as 0.4, is not yet a reason to refuse the
    // font. It is refused when a real letter has no width either; otherwise the warning is all
    // that happens.
    if (std::lround(font->maximumAdvancement().width) == 0) {
        NSLog(NSSTR("*** Warning: The font \"%@\" is not correctly formed (maximum advancement is zero). We will try "
                    "to work around this, but you should advise the font's developer of the problem."),
              name);
        if (font->widthOfString(NSSTR("W")) == 0) {
            NSLog(NSSTR("The font \"%@\" cannot be used (bad width metrics); an appropriate factory default will "
                        "apply instead."),
                  name);
            return false;
        }
    }
    return !badLineHeight;
}

NSFont* DefaultDisplayFont() {
    // The static is initialised once, even when several threads ask at the same time. The system's
    // fixed-pitch font stands in where Menlo is not installed, and the retain keeps the font
    // beyond the current autorelease pool.
    static NSFont* const font = [] {
        NSFont* made = NSFont::fontWithName(NSSTR("Menlo"), 12);
        if (!made)
            made = NSFont::userFixedPitchFontOfSize(12);
        made->retain();
        made->makeImmortal();
        return made;
    }();
    return font;
}

// A plain name is a single path component. Refusing "/", "." and ".." keeps a support item
// directly inside the product folder, where "../x" would lead out of it.
bool IsPlainName(const NSString* name) {
    if (!name || name->length() == 0 || name->isEqualToString(NSSTR(".")) || name->isEqualToString(NSSTR("..")))
        return false;
    return !name->containsString(NSSTR("/"));
}

// The folder of that name in the parent, made when asked; false when it is
// not there (or cannot be made).
bool FindChildFolder(const FSRef* parent, CFStringRef name, bool create, FSRef* out) {
    // The kind of child is not checked here, unlike in FindDataFolder, which insists on a
    // directory.
    if (FSRefMakeChildWithName(parent, name, out) == noErr)
        return true;
    return create && FSRefCreateFolderWithName(parent, name, kFSCatInfoNone, nullptr, out) == noErr;
}

// The conventional place of a support item: the item in the "Quillet" folder
// of the user's Application Support folder (folders made on request). The URL
// is answered whether or not the item exists.
NSURL* ConventionalSupportItemURL(NSString* name, bool create) {
    // A null name is allowed and asks for the product folder itself; a name that is not a plain
    // one gives null.
    if (name && !IsPlainName(name))
        return nullptr;
    FSRef support;
    if (FSFindFolder(kUserDomain, kApplicationSupportFolderType, true, &support) != noErr)
        return nullptr;
    auto product = Adopt(CopyApplicationName());
    NSString* path = NSString::stringWithUTF8String(_FSRefGetPath(&support).c_str())
                         ->stringByAppendingPathComponent(AsNS(product.Get()));
    FSRef folder, item;
    // The item is looked up once its parent folder is there, and with create a missing item is
    // made as a folder. The outcome is not needed further on, because the URL is composed from the
    // path and not from these references.
    if (FindChildFolder(&support, product.Get(), create, &folder) && name)
        FindChildFolder(&folder, name, create, &item);
    if (name)
        path = path->stringByAppendingPathComponent(name);
    // The second argument marks the URL as a directory, so the path is not examined on disk to
    // find that out.
    return NSURL::fileURLWithPath(path, true);
}

}  // namespace

// ---------------------------------------------------------------------------
// The single store

CPrefManager* CPrefManager::Shared() { return gPrefManager.load(); }

OSErr CPrefManager::MakeShared() {
    // The lock is held through the whole construction, migration hook included, and it is not
    // recursive: the hook must not call MakeShared or DisposeShared. Until the construction ends,
    // Shared still answers null, so the hook has to work with the store it is handed.
    std::lock_guard<std::mutex> lock(gSharedMutex);
    if (gPrefManager.load())
        return noErr;
    OSErr status = noErr;
    // The pointer is set once the construction is over, so that no reader
    // sees a half-made store.
    auto* store = new CPrefManager(&status);
    gPrefManager.store(store);
    return status;
}

void CPrefManager::DisposeShared() {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    // The pointer is cleared before the destructor runs, so Shared answers null from then on.
    // Whoever fetched the store earlier must have finished with it by now.
    delete gPrefManager.exchange(nullptr);
}

void CPrefManager::SetSupportItemURLProvider(SupportItemURLProvider provider) { gSupportItemURLProvider = provider; }

NSURL* CPrefManager::SupportItemURL(NSString* name, bool create) {
    // The provider is loaded once into a local, so that the test and the call see the same one
    // even if it is replaced in between. A provider takes over completely: its null answer does
    // not lead to the conventional place.
    SupportItemURLProvider provider = gSupportItemURLProvider.load();
    return provider ? provider(name, create) : ConventionalSupportItemURL(name, create);
}

// Set this before language values are read or written. Without a provider no language has a name,
// and CopyKeyForLanguage then answers the plain key for all of them.
void CPrefManager::SetLanguageNameProvider(LanguageNameProvider provider) { gLanguageNameProvider = provider; }

// Null stands for "no name" and comes from kNullLanguage, from a missing provider or from the
// provider itself. The null language is not passed on to the provider.
NSString* LanguageDisplayName(OSType language) {
    CPrefManager::LanguageNameProvider provider = gLanguageNameProvider.load();
    return language != kNullLanguage && provider ? provider(language) : nullptr;
}

// The constructor reads the hook once, so it has to be set before MakeShared; setting it later has
// no effect on a store already made.
void CPrefManager::SetMigrationHook(MigrationHook hook) { gMigrationHook = hook; }

// ---------------------------------------------------------------------------
// Construction

CPrefManager::CPrefManager(OSErr* outStatus) {
    OSErr status = noErr;
    SelectFactoryColorSchemeOnFirstLaunch();
    FSRef folder;
    status = FindDataFolder(&folder);
    if (status == noErr && !fDataFolderRef) {
        auto* held = new FSRef;
        // FSRefInitCopy reports through status, so the new reference becomes a member on success
        // and is deleted otherwise.
        FSRefInitCopy(held, &status, &folder);
        if (status == noErr) {
            fDataFolderRef = held;
            fDataFolderURL = NSURLFromFSRef(fDataFolderRef);
            if (fDataFolderURL)
                fDataFolderURL->retain();
        } else {
            delete held;
        }
    }
    // Without a data folder neither step runs. The key maps are applied before the hook, so the
    // hook works on preferences that have already been through them.
    if (status == noErr) {
        ApplyPreferenceKeyMaps();
        if (MigrationHook migrate = gMigrationHook.load())
            migrate(*this);
    }
    if (outStatus)
        *outStatus = status;
}

CPrefManager::~CPrefManager() {
    // Writes out pending changes before the store goes, since the setters change values without
    // synchronizing.
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    delete fDataFolderRef;
    if (fDataFolderURL)
        fDataFolderURL->release();
}

// Tries the product folder in the user's Library first, then a folder in Preferences named after
// the bundle identifier with ".PreferenceData" added, and creates the first of these when neither
// is there. The order matters: once the Library folder exists, the one in Preferences is no longer
// looked at.
OSErr CPrefManager::FindDataFolder(FSRef* out) const {
    // The catalogue flags are read as well because a plain file may bear the same name, and that
    // must not pass for the data folder.
    auto isFolder = [](const FSRef* parent, CFStringRef name, FSRef* child) {
        FSCatalogInfo info;
        return FSRefMakeChildWithName(parent, name, child) == noErr &&
               FSGetCatalogInfo(child, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
               (info.nodeFlags & kFSNodeIsDirectoryMask);
    };
    OSErr status = noErr;
    FSRef library;
    FSRefInitFindFolder(&library, &status, kUserDomain, kDomainLibraryFolderType, true);
    if (status != noErr)
        return status;
    auto product = Adopt(CopyApplicationName());
    if (!product)
        return coreFoundationUnknownErr;
    if (isFolder(&library, product.Get(), out))
        return noErr;
    FSRef preferences;
    FSRefInitFindFolder(&preferences, &status, kUserDomain, kPreferencesFolderType, true);
    if (status != noErr)
        return status;
    CFStringRef identifier = CFBundleGetIdentifier(CFBundleGetMainBundle());
    if (!identifier)
        return coreFoundationUnknownErr;
    auto legacyName = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.PreferenceData"), identifier));
    if (!legacyName)
        return coreFoundationUnknownErr;
    if (isFolder(&preferences, legacyName.Get(), out))
        return noErr;
    // Reached when neither folder was found. The status of the creation is the answer, so out is
    // to be used on noErr alone.
    return FSRefCreateFolderWithName(&library, product.Get(), kFSCatInfoNone, nullptr, out);
}

// ---------------------------------------------------------------------------
// Presence and removal

NSObject* CPrefManager::ObjectForKey(CFStringRef key) const { return key ? Defaults()->objectForKey(key) : nullptr; }

bool CPrefManager::HasPref(CFStringRef key) const { return ObjectForKey(key) != nullptr; }

// No language means no language value, whatever the plain key holds. A language without a name
// gets the plain key from CopyKeyForLanguage, so for it the answer is about the plain value.
bool CPrefManager::HasPrefForLanguage(OSType language, CFStringRef key) const {
    if (language == 0 || language == kNullLanguage || !key)
        return false;
    auto languageKey = Adopt(CopyKeyForLanguage(language, key));
    return HasPref(languageKey.Get());
}

// The value is retained for the caller, who must release it.
CFTypeRef CPrefManager::CopyValue(CFStringRef key) const {
    NSObject* value = ObjectForKey(key);
    return value ? CFRetain(value) : nullptr;
}

// The value is removed before the broadcast, so a listener that reads the key back no longer finds
// it there. The message goes out even if nothing was stored, and a null key does nothing and still
// answers noErr.
OSStatus CPrefManager::RemovePref(CFStringRef key) {
    if (!key)
        return noErr;
    CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
    Broadcast(this, kMsgPrefRemoved, key, nullptr);
    return noErr;
}

// For a language without a name the key is the plain one, so this then removes the value shared by
// the languages.
OSStatus CPrefManager::RemovePrefForLanguage(OSType language, CFStringRef key) {
    auto languageKey = Adopt(CopyKeyForLanguage(language, key));
    if (!languageKey)
        return coreFoundationUnknownErr;
    return RemovePref(languageKey.Get());
}

// A null value does not remove the preference: the old value stays, no message is sent and the
// answer is noErr. Use RemovePref to remove.
OSStatus CPrefManager::SetValue(CFStringRef key, CFTypeRef value) {
    if (!key || !value)
        return noErr;
    // Preferences can hold property list types alone (strings, numbers, booleans, dates, data, and
    // arrays and dictionaries of these), so anything else is refused before it reaches
    // CFPreferences.
    if (!CFPropertyListIsValid(value, kCFPropertyListBinaryFormat_v1_0)) {
        NSLog(NSSTR("CPrefManager: the value for \"%@\" is not a property list and was not stored."), key);
        return paramErr;
    }
    // Stored first and broadcast second, so that a listener reading the key during the message
    // gets the new value.
    CFPreferencesSetAppValue(key, value, kCFPreferencesCurrentApplication);
    Broadcast(this, kMsgPrefChanged, key, value);
    return noErr;
}

// Stores nothing itself; it tells the shared store's listeners of a change made elsewhere. A null
// value is announced as a removal, and without a shared store nothing is sent.
void CPrefManager::BroadcastPrefChange(CFStringRef key, CFTypeRef value) {
    Broadcast(Shared(), value ? kMsgPrefChanged : kMsgPrefRemoved, key, value);
}

bool CPrefManager::Synchronize() { return CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication); }

// ---------------------------------------------------------------------------
// Booleans

bool CPrefManager::EnvironmentOverride(CFStringRef key, bool* value) {
    // A key that needs more than 255 bytes in UTF-8 does not fit beside the terminating NUL and so
    // has no override. When the answer is false, *value is left unset and the caller must not read
    // it.
    char name[256];
    if (!key || !CFStringGetCString(key, name, sizeof name, kCFStringEncodingUTF8))
        return false;
    const char* setting = getenv(name);
    if (!setting)
        return false;
    *value = strchr("1yYtT", setting[0]) != nullptr;  // the empty value finds the terminating NUL
    // The insertion reports whether the name is new, so a key that is read over and over is logged
    // once per run. The lock covers the set because getters may run on several threads.
    std::lock_guard<std::mutex> lock(gOverrideLogMutex);
    if (LoggedOverrides().insert(name).second)
        NSLog(NSSTR("The preference \"%s\" is %s for this run: the environment variable of that name sets it."), name,
              *value ? "on" : "off");
    return true;
}

bool CPrefManager::GetBoolean(CFStringRef key) const {
    bool value;
    // The environment wins over the stored value, and an override may also switch a preference
    // off: "no" and "0" give false here without a look at the store.
    if (EnvironmentOverride(key, &value))
        return value;
    return key && Defaults()->boolForKey(key);
}

bool CPrefManager::GetBooleanWithDefault(CFStringRef key, bool defaultValue) const {
    bool value;
    if (EnvironmentOverride(key, &value))
        return value;
    // The default applies when nothing is stored or the value is neither a number nor a string. A
    // stored false is a number and is answered as false, even with a default of true.
    NSObject* stored = ObjectForKey(key);
    if (auto* number = As<NSNumber>(stored))
        return number->boolValue();
    if (auto* string = As<NSString>(stored))
        return string->boolValue();
    return defaultValue;
}

bool CPrefManager::GetBooleanForLanguage(OSType language, CFStringRef key) const {
    // A number or string under the language key settles the matter. The environment is consulted
    // further down, in GetBoolean and for the plain key, so a stored language value comes before
    // an override.
    auto languageKey = Adopt(CopyDistinctLanguageKey(language, key));
    NSObject* stored = languageKey ? ObjectForKey(languageKey.Get()) : nullptr;
    if (auto* number = As<NSNumber>(stored))
        return number->boolValue();
    if (auto* string = As<NSString>(stored))
        return string->boolValue();
    return GetBoolean(key);
}

bool CPrefManager::GetBooleanForDocument(const CDocument* document, CFStringRef key) const {
    return GetBooleanForLanguage(GetDocumentLanguageCode(document), key);
}

OSStatus CPrefManager::SetBoolean(CFStringRef key, bool value) {
    return SetValue(key, value ? kCFBooleanTrue : kCFBooleanFalse);
}

OSStatus CPrefManager::SetBooleanForLanguage(OSType language, CFStringRef key, bool value) {
    // For a language without a name this is a copy of the plain key, so the value is then set for
    // the languages in common. A null key gives an error here, where SetBoolean would answer
    // noErr.
    auto languageKey = Adopt(CopyKeyForLanguage(language, key));
    if (!languageKey)
        return coreFoundationUnknownErr;
    return SetBoolean(languageKey.Get(), value);
}

// ---------------------------------------------------------------------------
// Integers, floats and codes

SInt16 CPrefManager::GetShort(CFStringRef key) const {
    // A value that does not fit 16 bits gives 0 instead of being cut down: 40000 would otherwise
    // turn into -25536. A missing value gives 0 as well, so the two cannot be told apart.
    NSInteger value = key ? Defaults()->integerForKey(key) : 0;
    return value >= INT16_MIN && value <= INT16_MAX ? static_cast<SInt16>(value) : 0;
}

SInt16 CPrefManager::GetShortForLanguage(OSType language, CFStringRef key) const {
    auto languageKey = Adopt(CopyDistinctLanguageKey(language, key));
    NSObject* stored = languageKey ? ObjectForKey(languageKey.Get()) : nullptr;
    // Tells a stored 0 from no value at all: a language may set 0 and must then not get the plain
    // value.
    bool found = true;
    int value = 0;
    if (auto* number = As<NSNumber>(stored))
        value = number->intValue();
    else if (auto* string = As<NSString>(stored))
        value = string->intValue();
    else
        found = false;
    // A language value outside the 16-bit range counts as absent, and the plain key is asked
    // instead.
    if (found && value >= INT16_MIN && value <= INT16_MAX)
        return static_cast<SInt16>(value);
    return GetShort(key);
}

SInt16 CPrefManager::GetShortForDocument(const CDocument* document, CFStringRef key) const {
    return GetShortForLanguage(GetDocumentLanguageCode(document), key);
}

OSStatus CPrefManager::SetShort(CFStringRef key, SInt16 value) {
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberShortType, &value));
    if (!number)
        return coreFoundationUnknownErr;
    return SetValue(key, number.Get());
}

UInt32 CPrefManager::GetUInt32(CFStringRef key) const {
    NSObject* stored = ObjectForKey(key);
    if (auto* number = As<NSNumber>(stored)) {
        // Read as a signed 64-bit number so that both ends can be checked: -1 and 4294967296 give
        // 0, while 4294967295 still gets through.
        SInt64 value = 0;
        if (!CFNumberGetValue(number, kCFNumberSInt64Type, &value) || value < 0 || value > UINT32_MAX)
            return 0;
        return static_cast<UInt32>(value);
    }
    if (auto* string = As<NSString>(stored)) {
        // Digits are tried before the character code, so "1234" is the number 1234 and not a code
        // of four characters. This path reads a signed 32-bit number and reaches 2147483647 at
        // most, half the range of a stored number.
        if (IsAllDecimalDigits(string)) {
            SInt32 value = CFStringGetIntValue(string);
            return value >= 0 ? static_cast<UInt32>(value) : 0;
        }
        // Other text is taken as a four-character code, with 0 when it is not one.
        OSType code = 0;
        return CFStringGetOSType(string, &code) ? code : 0;
    }
    return 0;
}

UInt32 CPrefManager::GetUInt32ForLanguage(OSType language, CFStringRef key) const {
    auto languageKey = Adopt(CopyKeyForLanguage(language, key));
    // Here the presence of the language key decides, whatever it holds: an unusable value under it
    // gives 0 and does not lead back to the plain key, unlike in GetShortForLanguage.
    if (languageKey && HasPref(languageKey.Get()))
        return GetUInt32(languageKey.Get());
    return GetUInt32(key);
}

UInt32 CPrefManager::GetUInt32ForDocument(const CDocument* document, CFStringRef key) const {
    return GetUInt32ForLanguage(GetDocumentLanguageCode(document), key);
}

OSStatus CPrefManager::SetUInt32(CFStringRef key, UInt32 value) {
    // CFNumber has no unsigned types, so the value is widened to 64 bits. Stored as a signed
    // 32-bit number, 4294967295 would come back as -1, which GetUInt32 turns into 0.
    SInt64 extended = value;
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &extended));
    if (!number)
        return coreFoundationUnknownErr;
    return SetValue(key, number.Get());
}

OSStatus CPrefManager::SetUInt32ForLanguage(OSType language, CFStringRef key, UInt32 value) {
    auto languageKey = Adopt(CopyKeyForLanguage(language, key));
    // When no language key can be made, the value goes to the plain key; SetBooleanForLanguage
    // reports an error in that case.
    return SetUInt32(languageKey ? languageKey.Get() : key, value);
}

float CPrefManager::GetFloat(CFStringRef key) const {
    NSObject* stored = ObjectForKey(key);
    if (auto* number = As<NSNumber>(stored)) {
        double value = number->doubleValue();
        // The range is tested before the cast because converting a double too large for a float is
        // undefined. 1e39 gives 0, and so does NaN, for which both comparisons are false.
        return value >= -FLT_MAX && value <= FLT_MAX ? static_cast<float>(value) : 0.0f;
    }
    if (auto* string = As<NSString>(stored))
        return static_cast<float>(CFStringGetDoubleValue(string));
    return 0.0f;
}

OSStatus CPrefManager::SetFloat(CFStringRef key, float value) {
    // kCFNumberCGFloatType makes CFNumberCreate read a whole CGFloat, which is a double on 64-bit
    // systems. Passing the address of the float itself would read beyond it.
    CGFloat platformFloat = value;
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberCGFloatType, &platformFloat));
    if (!number)
        return coreFoundationUnknownErr;
    return SetValue(key, number.Get());
}

OSType CPrefManager::GetOSType(CFStringRef key) const {
    OSErr err = noErr;
    // CopyString also turns a stored number into text, so the number 1234 is read as the four
    // characters "1234". A missing value, or one that is neither string nor number, gives
    // kUnknownOSType.
    auto text = Adopt(CopyString(key, &err));
    if (!text)
        return kUnknownOSType;
    // From here on a text exists, so the answer is what the conversion makes of it, starting from
    // 0, and no longer kUnknownOSType.
    OSType code = 0;
    CFStringGetOSType(text.Get(), &code);
    return code;
}

OSType CPrefManager::GetOSTypeForLanguage(OSType language, CFStringRef key) const {
    // As with GetUInt32ForLanguage, the language key wins by being present, even if its value is
    // no usable code.
    auto languageKey = Adopt(CopyKeyForLanguage(language, key));
    if (languageKey && HasPref(languageKey.Get()))
        return GetOSType(languageKey.Get());
    return GetOSType(key);
}

OSType CPrefManager::GetOSTypeForDocument(const CDocument* document, CFStringRef key) const {
    return GetOSTypeForLanguage(GetDocumentLanguageCode(document), key);
}

OSStatus CPrefManager::SetOSType(CFStringRef key, OSType value) {
    // Stored as text and not as a number, which is the form GetOSType reads back.
    auto text = Adopt(CFStringCreateWithOSType(nullptr, value));
    if (!text)
        return coreFoundationUnknownErr;
    return SetValue(key, text.Get());
}

OSStatus CPrefManager::SetOSTypeForLanguage(OSType language, CFStringRef key, OSType value) {
    auto languageKey = Adopt(CopyKeyForLanguage(language, key));
    return SetOSType(languageKey ? languageKey.Get() : key, value);
}

SInt32 CPrefManager::GetExtraSpaceInTextViews() const {
    NSObject* stored = ObjectForKey(CFSTR("ExtraSpaceInTextViews"));
    // A string is matched by its code: two codes have their own amounts, and any other string
    // gives 1, even one made of digits. A number is answered as it is, and a missing value gives
    // 0.
    if (auto* string = As<NSString>(stored)) {
        switch (NSStringFourCharCode::fourCharCode(string)) {
        case 'EShp':
            return 2;
        case 'ESfp':
            return 3;
        default:
            return 1;
        }
    }
    if (auto* number = As<NSNumber>(stored))
        return number->intValue();
    return 0;
}

// ---------------------------------------------------------------------------
// Strings and collections

CFStringRef CPrefManager::CopyString(CFStringRef key, OSErr* err) const {
    OSErr status = noErr;
    CFStringRef result = nullptr;
    // A string is copied and a number is written out, so 12 becomes "12"; other classes give
    // kPrefNotAStringErr. The caller owns the result and must release it. The status is always
    // worked out, and err may be null for callers that need the text alone.
    NSObject* stored = ObjectForKey(key);
    if (!stored)
        status = kPrefNotFoundErr;
    else if (auto* string = As<NSString>(stored))
        result = CFStringCreateCopy(nullptr, string);
    else if (auto* number = As<NSNumber>(stored))
        result = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@"), number);
    else
        status = kPrefNotAStringErr;
    if (status == noErr && !result)
        status = coreFoundationUnknownErr;
    if (err)
        *err = status;
    return result;
}

NSString* CPrefManager::GetString(CFStringRef key) const {
    CFStringRef text = CopyString(key, nullptr);
    // The copy is handed to the autorelease pool, so unlike with CopyString the caller must not
    // release it.
    return text ? static_cast<NSString*>(AsNS(text)->autorelease()) : nullptr;
}

CFStringRef CPrefManager::CopyStringForLanguage(OSType language, CFStringRef key, OSErr* err) const {
    auto languageKey = Adopt(CopyDistinctLanguageKey(language, key));
    if (languageKey) {
        OSErr languageErr = noErr;
        // Any failure under the language key, be it a missing value or one of the wrong class,
        // leads on to the plain key. The error answered then is that of the plain key, and
        // languageErr is dropped.
        if (CFStringRef text = CopyString(languageKey.Get(), &languageErr)) {
            if (err)
                *err = languageErr;
            return text;
        }
    }
    return CopyString(key, err);
}

NSString* CPrefManager::GetStringForLanguage(OSType language, CFStringRef key) const {
    CFStringRef text = CopyStringForLanguage(language, key, nullptr);
    return text ? static_cast<NSString*>(AsNS(text)->autorelease()) : nullptr;
}

CFStringRef CPrefManager::CopyStringForDocument(const CDocument* document, CFStringRef key, OSErr* err) const {
    return CopyStringForLanguage(GetDocumentLanguageCode(document), key, err);
}

OSStatus CPrefManager::SetString(CFStringRef key, NSString* value) {
    // SetValue ignores null, so a null or NSNull value is replaced by a constant string: the old
    // value is overwritten and listeners hear of it. SetCFString has no such replacement, and null
    // there leaves the old value in place.
    return SetValue(key, value && !value->isKindOfClass<NSNull>() ? static_cast<CFTypeRef>(value) : CFSTR(""));
}

OSStatus CPrefManager::SetCFString(CFStringRef key, CFStringRef value) { return SetValue(key, value); }
OSStatus CPrefManager::SetArray(CFStringRef key, CFArrayRef value) { return SetValue(key, value); }
OSStatus CPrefManager::SetDictionary(CFStringRef key, CFDictionaryRef value) { return SetValue(key, value); }
OSStatus CPrefManager::SetObject(CFStringRef key, CFTypeRef value) { return SetValue(key, value); }

OSStatus CPrefManager::SetValueForLanguage(OSType language, CFStringRef key, CFTypeRef value) {
    // The language setters share this key rule: the language's own key if it has a name, the plain
    // key if not. A null value passes through to SetValue, which stores nothing.
    auto languageKey = Adopt(CopyKeyForLanguage(language, key));
    if (!languageKey)
        return coreFoundationUnknownErr;
    return SetValue(languageKey.Get(), value);
}

namespace {

// The stored value when it is of the class T, copied (mutable when asked);
// 13601 when missing or of another class, coreFoundationUnknownErr when the copy fails.
template <class T> CFTypeRef CopyOfClass(NSObject* stored, bool makeMutable, OSStatus* err) {
    OSStatus status = noErr;
    CFTypeRef result = nullptr;
    auto* value = dynamic_cast<T*>(stored);
    if (!value)
        status = kPrefNotFoundErr;
    else if (!(result = makeMutable ? value->mutableCopy() : value->copy()))
        status = coreFoundationUnknownErr;
    if (err)
        *err = status;
    return result;
}

}  // namespace

CFArrayRef CPrefManager::CopyArray(CFStringRef key, OSStatus* err) const {
    return static_cast<CFArrayRef>(CopyOfClass<NSArray>(ObjectForKey(key), false, err));
}

CFArrayRef CPrefManager::CopyArrayForLanguage(OSType language, CFStringRef key, OSStatus* err) const {
    auto languageKey = Adopt(CopyDistinctLanguageKey(language, key));
    if (languageKey) {
        OSStatus languageErr = noErr;
        // A language value that is not an array counts as missing, and the plain key's array and
        // status are answered instead.
        if (CFArrayRef array = CopyArray(languageKey.Get(), &languageErr)) {
            if (err)
                *err = languageErr;
            return array;
        }
    }
    return CopyArray(key, err);
}

CFMutableArrayRef CPrefManager::CopyMutableArray(CFStringRef key, OSErr* err) const {
    // Taking the const away is sound because the object was just made by mutableCopy. Changes to
    // it do not reach the preferences until it is set again.
    return static_cast<CFMutableArrayRef>(const_cast<void*>(CopyOfClass<NSArray>(ObjectForKey(key), true, err)));
}

CFDictionaryRef CPrefManager::CopyDictionary(CFStringRef key, OSErr* err) const {
    return static_cast<CFDictionaryRef>(CopyOfClass<NSDictionary>(ObjectForKey(key), false, err));
}

CFMutableDictionaryRef CPrefManager::CopyMutableDictionary(CFStringRef key, OSErr* err) const {
    return static_cast<CFMutableDictionaryRef>(
        const_cast<void*>(CopyOfClass<NSDictionary>(ObjectForKey(key), true, err)));
}

CFDataRef CPrefManager::CopyData(CFStringRef key, OSErr* err) const {
    return static_cast<CFDataRef>(CopyOfClass<NSData>(ObjectForKey(key), false, err));
}

OSErr CPrefManager::GetRect(CFStringRef key, QDRect* out) const {
    // Cleared first, so that the caller gets a zero rectangle for a missing value and for text
    // that cannot be read as a rectangle.
    if (out)
        *out = QDRect{};
    OSErr err = noErr;
    auto text = Adopt(CopyString(key, &err));
    if (!text)
        return err;
    QDRect rect;
    // The text is parsed into a local, so a failed parse cannot leave half a rectangle in *out.
    // The answer is noErr either way and says that a text was found, not that it was a rectangle.
    if (out && CFStringGetRect(text.Get(), &rect))
        *out = rect;
    return noErr;
}

OSStatus CPrefManager::SetRect(CFStringRef key, const QDRect* rect) {
    if (!rect)
        return paramErr;
    auto text = Adopt(CFStringCreateWithRect(nullptr, *rect));
    if (!text)
        return coreFoundationUnknownErr;
    return SetValue(key, text.Get());
}

// ---------------------------------------------------------------------------
// Colours, fonts, files

NSColor* CPrefManager::GetColor(CFStringRef key) {
    NSString* text = key ? Defaults()->stringForKey(key) : nullptr;
    if (!text)
        return nullptr;
    // Text starting with "==" names another key: "==TextColor" answers the colour stored under
    // "TextColor". Other text is a colour in its external form.
    if (!text->hasPrefix(NSSTR("==")))
        return NSColorXQExtensions::colorWithExternalRepresentation(text, 65536);
    if (fResolvingColorReference)
        return nullptr;  // a reference to a reference
    // The flag is up while the one reference is followed, and the destructor lowers it on the way
    // out. A chain of two references, or two keys that name each other, therefore ends in null and
    // not in endless recursion.
    struct StFollowing {
        bool& flag;
        explicit StFollowing(bool& f) : flag(f) { flag = true; }
        ~StFollowing() { flag = false; }
    } following(fResolvingColorReference);
    return GetColor(text->substringFromIndex(2));
}

NSColor* CPrefManager::GetColorForLanguage(OSType language, CFStringRef key) {
    auto languageKey = Adopt(CopyDistinctLanguageKey(language, key));
    if (languageKey)
        if (NSColor* color = GetColor(languageKey.Get()))
            return color;
    return GetColor(key);
}

NSColor* CPrefManager::GetColorForDocument(const CDocument* document, CFStringRef key) {
    return GetColorForLanguage(GetDocumentLanguageCode(document), key);
}

NSFont* CPrefManager::GetFontForLanguage(OSType language, CFStringRef key, NSFont* fallback) const {
    auto languageKey = Adopt(CopyDistinctLanguageKey(language, key));
    NSObject* stored = languageKey ? ObjectForKey(languageKey.Get()) : nullptr;
    // The plain key steps in when the language has no value. If the language has one that yields
    // no font, the fallback is answered and the plain key is not tried.
    if (!stored)
        stored = ObjectForKey(key);
    if (!stored)
        return fallback;
    // Size 0 takes the size from the descriptor, that is, the size stored with the font.
    NSFont* font =
        NSFont::fontWithDescriptor(NSFontDescriptor::fontDescriptorWithArchivedDictionary(stored), 0);
    if (!font)
        return fallback;
    FontJudgements& judgements = Judgements();
    std::lock_guard<std::mutex> lock(judgements.mutex);
    // Judging a font measures it and may log, so the verdict is kept for the rest of the run. The
    // fallback is returned without being judged, and the caller has to supply one that works.
    if (judgements.good->containsObject(font))
        return font;
    if (judgements.bad->containsObject(font))
        return fallback;
    if (!FontHasUsableMetrics(font)) {
        judgements.bad->addObject(font);
        return fallback;
    }
    judgements.good->addObject(font);
    return font;
}

NSFont* CPrefManager::GetTextDisplayFont(OSType language, SInt16* tabWidth) const {
    NSFont* font = GetFontForLanguage(language, CFSTR("XQEditorFont"), DefaultDisplayFont());
    if (tabWidth) {
        // A width that was not set, or does not fit 16 bits, arrives as 0 and ends up as 1 like a
        // negative one, so callers may divide by the result.
        SInt16 width = GetShortForLanguage(language, CFSTR("EditorDefaultTabWidth"));
        if (width < 1) {
            NSLog(NSSTR("%@"), NSSTR("CPrefManager::GetTextDisplayFont: found a zero or negative tab width. "
                                     "Returning 1 space per tab."));
            width = 1;
        }
        *tabWidth = width;
    }
    return font;
}

CFStringRef CPrefManager::CopyKeyForLanguage(OSType language, CFStringRef key) {
    if (!key)
        return nullptr;
    // "XQEditorFont" with a language named "Pascal" becomes "XQEditorFont_Pascal". The stored keys
    // depend on the name, so a changed name would leave the older values unread. The caller must
    // release the key.
    NSString* name = LanguageDisplayName(language);
    if (!name)
        return CFStringCreateCopy(nullptr, key);
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@_%@"), key, name);
}

NSURL* CPrefManager::GetFileURL(CFStringRef key) const {
    NSObject* stored = ObjectForKey(key);
    // The dictionary must pass as a file locator before it is resolved; another dictionary gives
    // null in the end. Slow clues are allowed, so this call may take time.
    if (auto* record = As<NSDictionary>(stored); record && IsValidFileLocator(record))
        return ResolveFileLocator(record, nullptr, kFileLocatorResolveSlowClues);
    auto* aliasRecord = As<NSData>(stored);
    if (!aliasRecord)
        return nullptr;
    // Alias records do not exist on this system, so no bookmark comes of them.
    auto bookmark = Adopt(CFURLCreateBookmarkDataFromAliasRecord(nullptr, aliasRecord));
    return nullptr;
}

OSStatus CPrefManager::SetFileURL(CFStringRef key, NSURL* url) {
    // A null URL reaches SetValue as null, which leaves the stored file as it was and answers
    // noErr; RemovePref is the way to forget it.
    return SetValue(key, url ? CreateFileLocator(url, nullptr) : nullptr);
}

OSErr CPrefManager::GetFSRef(CFStringRef key, FSRef* out) const {
    NSURL* url = GetFileURL(key);
    // A stored value that does not lead to a URL is reported as not found too, just like a missing
    // one. fnfErr below means that there was a URL but no file reference could be made from it.
    if (!url)
        return kPrefNotFoundErr;
    FSRef found;
    if (!CFURLGetFSRef(url, &found))
        return fnfErr;
    if (out)
        *out = found;
    return noErr;
}

NSURL* CPrefManager::GetScriptEditorURL() const { return nullptr; }

void CPrefManager::MigrateBackupPreferences() {
    // An existing MakeBackup passes its value to KeepHistoricalBackups unless that has one of its
    // own: true and missing become true and true. GetBoolean is used, so an environment override
    // for MakeBackup takes part in the copied value.
    if (HasPref(CFSTR("MakeBackup"))) {
        if (!HasPref(CFSTR("KeepHistoricalBackups")))
            SetValue(CFSTR("KeepHistoricalBackups"), GetBoolean(CFSTR("MakeBackup")) ? kCFBooleanTrue : kCFBooleanFalse);
        return;
    }
    // Without MakeBackup both are set to false, whatever KeepHistoricalBackups held. MakeBackup
    // exists from then on, so a further call takes the branch above and leaves both as they are.
    SetValue(CFSTR("MakeBackup"), kCFBooleanFalse);
    SetValue(CFSTR("KeepHistoricalBackups"), kCFBooleanFalse);
}
