// The language map's file-name, suffix and Emacs-mode mapping.

#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/WildcardMatching.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLanguageMap.h"

namespace {

// Turns a file name into a language code, and lists the suffixes and Emacs mode name that belong
// to a code. A name first loses its backup and compression endings; what is left is tried against
// a cache, the override preference, the languages' suffix lists and finally the modules' own name
// matching. The public lookup waits for loading to end and hands over to mapFileName, which
// searches without waiting. fMutex covers the search and fCacheMutex the cache; where both are
// held, fMutex is taken first.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// A null string equals nothing here, not even another null.
bool EqualIgnoringCase(NSString* a, NSString* b) { return a && b && a->caseInsensitiveCompare(b) == NSOrderedSame; }

// The characters after the last "."; empty without one, or when it is the
// first or the last character.
NSString* MappingExtension(NSString* name) {
    NSRange dot = name->rangeOfString(NSSTR("."), NSBackwardsSearch);
    // In "main.c" the dot is at 4, so the extension starts at index 5. In "name." the dot is also
    // at 4, but 4 + 1 is the whole length and nothing follows it.
    if (dot.location == NSNotFound || dot.location == 0 || dot.location + 1 == NSUInteger(name->length()))
        return NSString::string();
    return name->substringFromIndex(dot.location + 1);
}

// ".c" gives "c", ".tar.gz" gives "gz"; a suffix without a leading "." stays.
NSString* NormalizedSuffix(NSString* suffix) {
    // A null suffix becomes an empty string, so callers can compare or store the result without a
    // check.
    if (!suffix || !suffix->hasPrefix(NSSTR(".")))
        return suffix ? suffix : NSString::string();
    NSRange dot = suffix->rangeOfString(NSSTR("."), NSBackwardsSearch);
    return suffix->substringFromIndex(dot.location + 1);
}

// "#notes.txt#" and "main.c~" stand for the names they back up.
NSString* WithoutBackupDecoration(NSString* name) {
    // "#notes.txt#" has 11 characters, so the range starts at 1 and is 9 long. The first matching
    // form returns, so only one decoration is removed per call.
    if (name->length() >= 2 && NSStringTextUtils::matchesNamePattern(name, NSSTR("\\#*\\#"), false))
        return name->substringWithRange(NSMakeRange(1, NSUInteger(name->length() - 2)));
    if (NSStringTextUtils::matchesNamePattern(name, NSSTR("*~"), false))
        return name->substringToIndex(NSUInteger(name->length() - 1));
    return name;
}

// Drops one compression suffix and its dot: "notes.txt.gz" keeps 12 - 2 - 1 = 9 characters,
// "notes.txt". Only the last suffix goes, so "a.c.gz.bz2" becomes "a.c.gz".
NSString* WithoutCompressionSuffix(NSString* name) {
    NSString* extension = MappingExtension(name);
    for (const char* compressed : {"gz", "gzip", "bz2"})
        if (EqualIgnoringCase(extension, S(compressed)))
            return name->substringToIndex(NSUInteger(name->length() - extension->length() - 1));
    return name;
}

NSArray* SuffixMapOverrides() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return nullptr;
    CFArrayRef overrides = prefs->CopyArray(CFSTR("XQSuffixMapOverrides"), nullptr);
    // The copied array is owned here; autorelease hands that ownership to the pool, so callers
    // must not release it.
    return overrides ? static_cast<NSArray*>(const_cast<NSArray*>(overrides)->autorelease()) : nullptr;
}

NSString* OverrideExtension(NSDictionary* entry) {
    return entry ? dynamic_cast<NSString*>(entry->objectForKey(NSSTR("fileExtension"))) : nullptr;
}

// The code sits one level down, inside the "languageName" dictionary. A missing or wrongly typed
// level gives null.
NSString* OverrideCode(NSDictionary* entry) {
    auto* language = entry ? dynamic_cast<NSDictionary*>(entry->objectForKey(NSSTR("languageName"))) : nullptr;
    return language ? dynamic_cast<NSString*>(language->objectForKey(NSSTR("languageCode"))) : nullptr;
}

OSType CodeOfRecord(NSDictionary* record) {
    auto* text = dynamic_cast<NSString*>(record->objectForKey(kXQLMLanguageCode));
    // The backslash keeps the last two question marks and the closing quote from being read as a
    // trigraph; the value is four question marks.
    return text ? NSStringFourCharCode::fourCharCode(text) : OSType('???\?');
}

}  // namespace

// The cache lock is released before the search starts, so this thread never waits for fMutex while
// holding fCacheMutex.
OSType XQLanguageMap::languageCodeForFileName(NSString* name) {
    ObjectRef<NSMutableDictionary*> cache;
    {
        std::lock_guard<std::mutex> lock(fCacheMutex);
        cache = fMappingCache;  // kept alive while in use, even when the overrides replace it
    }
    return languageCodeForFileName(name, cache.Get());
}

OSType XQLanguageMap::languageCodeForFileName(NSString* name, NSMutableDictionary* cache) {
    waitForLoad();
    return mapFileName(name, cache);
}

// Does not wait for loading itself, because the loader calls it, with a null cache, while loading
// is still under way. Other callers must wait first.
OSType XQLanguageMap::mapFileName(NSString* name, NSMutableDictionary* cache) {
    if (!name || name->length() == 0)
        return 'null';
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    // The backup mark has to go first, since it hides the compression suffix: "log.txt.gz~"
    // becomes "log.txt.gz" and then "log.txt".
    NSString* base = WithoutCompressionSuffix(WithoutBackupDecoration(name));
    NSString* extension = MappingExtension(base);
    const bool hasExtension = extension->length() > 0;
    if (hasExtension && cache) {
        std::lock_guard<std::mutex> cacheLock(fCacheMutex);
        // The lock is held until the text has been converted, as the string belongs to the shared
        // dictionary.
        if (auto* known = dynamic_cast<NSString*>(cache->objectForKey(extension)))
            return NSStringFourCharCode::fourCharCode(known);
    }
    NSString* answer = nullptr;
    if (NSArray* overrides = SuffixMapOverrides())
        for (NSUInteger i = 0; i < overrides->count() && !answer; ++i) {
            auto* entry = dynamic_cast<NSDictionary*>(overrides->objectAtIndex(i));
            NSString* suffix = OverrideExtension(entry);
            if (!suffix || suffix->length() == 0)
                continue;
            // An override counts either as an extension or as a pattern for the whole name, so
            // "Makefile" can match a file without an extension. A match that carries no code
            // leaves the answer null and the search goes on.
            if (EqualIgnoringCase(NormalizedSuffix(suffix), extension) ||
                NSStringTextUtils::matchesNamePattern(base, suffix, false))
                answer = OverrideCode(entry);
        }
    // The list is walked from its end, so when two records claim the same suffix, the later one
    // wins.
    if (!answer && hasExtension)
        for (NSUInteger i = fLanguageProperties->count(); i-- > 0;) {
            auto* record = static_cast<NSDictionary*>(fLanguageProperties->objectAtIndex(i));
            auto* suffixes = dynamic_cast<NSArray*>(record->objectForKey(kXQLMSuffixList));
            for (NSUInteger j = 0; suffixes && j < suffixes->count(); ++j) {
                auto* entry = dynamic_cast<NSDictionary*>(suffixes->objectAtIndex(j));
                auto* suffix =
                    entry ? dynamic_cast<NSString*>(entry->objectForKey(NSSTR("XQLMLanguageSuffix"))) : nullptr;
                if (!suffix || suffix->length() == 0 || !EqualIgnoringCase(NormalizedSuffix(suffix), extension))
                    continue;
                OSType code = CodeOfRecord(record);
                if (cache) {
                    std::lock_guard<std::mutex> cacheLock(fCacheMutex);
                    cache->setObject(NSStringFourCharCode::stringWithFourCharCode(code), NormalizedSuffix(suffix));
                }
                return code;
            }
        }
    // Modules are asked about the whole base name only when neither an override nor a suffix gave
    // an answer.
    if (!answer)
        for (NSUInteger i = fLanguageProperties->count(); i-- > 0;) {
            auto* record = static_cast<NSDictionary*>(fLanguageProperties->objectAtIndex(i));
            auto module = fModules.find(CodeOfRecord(record));
            if (module != fModules.end() && module->second->MatchesFileName(base)) {
                answer = NSStringFourCharCode::stringWithFourCharCode(module->second->GetLanguageCode());
                break;
            }
        }
    if (!answer) {
        // Plain text is the last resort, so an override or a module can still claim "txt". Neither
        // this result nor 'null' is cached.
        if (EqualIgnoringCase(extension, S("txt")) || EqualIgnoringCase(extension, S("text")))
            return 'DATA';
        return 'null';
    }
    OSType code = NSStringFourCharCode::fourCharCode(answer);
    NSString* key = hasExtension ? extension : base;
    if (code != 'null' && cache && key->length() > 0) {
        std::lock_guard<std::mutex> cacheLock(fCacheMutex);
        cache->setObject(NSStringFourCharCode::stringWithFourCharCode(code), key);
    }
    return code;
}

// Swaps in a new dictionary instead of emptying the old one. A lookup that already took the old
// cache goes on writing there, so its outdated answers cannot reach the new one.
void XQLanguageMap::suffixMapOverridesChanged() {
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    std::lock_guard<std::mutex> cacheLock(fCacheMutex);
    fMappingCache = Adopt(new NSMutableDictionary());
}

NSArray* XQLanguageMap::fileExtensionMapOverridesInDisplayNameOrder() const {
    NSArray* overrides = SuffixMapOverrides();
    // Callers get an empty array, not null, when the preference is missing.
    return overrides ? overrides : NSArray::array();
}

NSArray* XQLanguageMap::fileExtensionListForLanguageCode(OSType code) const {
    waitForLoad();
    auto privateList = [this](OSType one, NSMutableArray* list) {
        if (NSDictionary* record = propertiesForLanguageCode(one)) {
            auto* suffixes = dynamic_cast<NSArray*>(record->objectForKey(kXQLMSuffixList));
            for (NSUInteger j = 0; suffixes && j < suffixes->count(); ++j) {
                auto* entry = dynamic_cast<NSDictionary*>(suffixes->objectAtIndex(j));
                auto* suffix =
                    entry ? dynamic_cast<NSString*>(entry->objectForKey(NSSTR("XQLMLanguageSuffix"))) : nullptr;
                if (suffix && suffix->length() > 0)
                    list->addObject(NormalizedSuffix(suffix));
            }
        }
        NSString* codeString = NSStringFourCharCode::stringWithFourCharCode(one);
        if (NSArray* overrides = SuffixMapOverrides())
            for (NSUInteger i = 0; i < overrides->count(); ++i) {
                auto* entry = dynamic_cast<NSDictionary*>(overrides->objectAtIndex(i));
                NSString* suffix = OverrideExtension(entry);
                NSString* overrideCode = OverrideCode(entry);
                // The override's suffix is added as the user wrote it, while the record's suffixes
                // are normalized above. Nothing removes duplicates.
                if (suffix && overrideCode && overrideCode->isEqualToString(codeString))
                    list->addObject(suffix);
            }
    };
    NSMutableArray* list = NSMutableArray::array();
    // The four C-family codes share one list: asking for 'C++ ' also gives the suffixes of 'C   ',
    // 'ObjC' and 'ObC+', in this order.
    const OSType family[] = {'C   ', 'C++ ', 'ObjC', 'ObC+'};
    if (std::find(std::begin(family), std::end(family), code) != std::end(family))
        for (OSType member : family)
            privateList(member, list);
    else
        privateList(code, list);
    return list;
}

NSString* XQLanguageMap::languageEmacsModeName(OSType code) const {
    waitForLoad();
    NSString* name = languageName(code);
    if (!name)
        return nullptr;
    // A language named "Plain Text" gives "plain-text".
    return name->lowercaseString()->stringByReplacingOccurrencesOfString(NSSTR(" "), NSSTR("-"));
}

OSType XQLanguageMap::languageCodeForEmacsModeName(NSString* name) const {
    waitForLoad();
    // When several modules accept the name, the first in module order wins.
    for (CPlugInLanguageModule* module : modulesInOrder())
        if (module->MatchesEmacsModeName(name))
            return module->GetLanguageCode();
    return 'null';
}
