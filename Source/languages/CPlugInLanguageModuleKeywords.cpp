// A module's keywords, keyword patterns, run-kind sets and word characters.

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSRegularExpression.h"
#include "foundation/CPrefManager.h"
#include "foundation/WildcardMatching.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLMCallbacks.h"

#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// Answers what a language module knows about words and run kinds, mostly from its property list,
// and asks the module's own code through Dispatch where the lists do not decide. LoadKeywords and
// LoadKeywordPatterns build the tables and caches that LookUpKeyword reads, and both need
// fFeatures to be set, as case sensitivity shapes what they build. The word character methods
// start from shared default tables and let the module change them, passing results through the
// shared callback state. Completion, spelling and balancing questions use the run-kind sets loaded
// with the keywords.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// Null when the dictionary is null, the key is absent or the value has another type. Callers can
// therefore chain lookups through a badly formed property list without checking each step.
template <class T>
T* Value(NSDictionary* plist, const char* key) {
    return plist ? dynamic_cast<T*>(plist->objectForKey(S(key))) : nullptr;
}

// A keyword file among the bundle's resources, split at line feeds; nil when
// it cannot be read.
NSArray* KeywordFile(CFBundleRef bundle, NSString* name) {
    if (!bundle || !name)
        return nullptr;
    NSString* path = bundle->pathForResource(name, nullptr);
    if (!path)
        return nullptr;
    // Read as raw bytes and then taken as UTF-8; bytes that are not valid UTF-8 give null, and the
    // callers fall back to the list in the property list.
    std::ifstream file(path->fileSystemRepresentation(), std::ios::binary);
    if (!file)
        return nullptr;
    std::stringstream contents;
    contents << file.rdbuf();
    NSString* text = NSString::stringWithUTF8String(contents.str().c_str());
    // A line feed at the end of the file yields an empty last word. LookUpKeyword turns empty
    // words away, so that entry is not asked for.
    return text ? text->componentsSeparatedByString(NSSTR("\n")) : nullptr;
}

// An absent key gives null, an empty array an empty set. The difference counts: for spelling and
// completion, a set that exists, even an empty one, keeps the module from being asked.
NSSet* SetOf(NSDictionary* plist, const char* key) {
    NSArray* kinds = Value<NSArray>(plist, key);
    return kinds ? NSSet::setWithArray(kinds) : nullptr;
}

// Whether a run kind matches one of the set's name patterns (case-sensitively).
bool MatchesKindPattern(NSSet* set, NSString* kind) {
    if (!set || !kind)
        return false;
    for (id member : *set)
        if (auto* pattern = dynamic_cast<NSString*>(member))
            if (NSStringTextUtils::matchesNamePattern(kind, pattern, true))
                return true;
    return false;
}

// The default short (Mac OS Roman byte) and full (UTF-16) tables.
struct DefaultWordTables {
    // In both tables 'a' marks a word character and '-' any other. romanCharacter leads from a Mac
    // Roman byte to its UTF-16 character, so that a module's 256-byte answer can be laid over the
    // full table. Byte 0x8E, for example, decodes to U+00E9, a letter: shortTable[0x8E] is 'a' and
    // romanCharacter[0x8E] is 0x00E9.
    UInt8 shortTable[256];
    UniChar romanCharacter[256];
    std::unique_ptr<UInt8[]> full{new UInt8[65536]};
    DefaultWordTables() {
        auto* alphanumerics = CFCharacterSetGetPredefined(kCFCharacterSetAlphaNumeric);
        for (int i = 0; i < 65536; ++i)
            full[i] = CFCharacterSetIsCharacterMember(alphanumerics, UniChar(i)) ? 'a' : '-';
        // The underscore is not in the alphanumeric set but counts as part of a word by default.
        full['_'] = 'a';
        for (int i = 0; i < 256; ++i) {
            UInt8 byte = UInt8(i);
            auto decoded = Adopt(CFStringCreateWithBytes(nullptr, &byte, 1, kCFStringEncodingMacRoman, false));
            // 0 stands for "no character"; the loops that copy a module's table skip such bytes.
            romanCharacter[i] =
                decoded && CFStringGetLength(decoded) == 1 ? CFStringGetCharacterAtIndex(decoded, 0) : 0;
            shortTable[i] = romanCharacter[i] && full[romanCharacter[i]] == 'a' ? 'a' : '-';
        }
        shortTable['_'] = 'a';
    }
};

const DefaultWordTables& Defaults() {
    // Built at the first call and then shared by all modules. Nobody may write to it: callers copy
    // the tables before a module changes them.
    static const DefaultWordTables tables;
    return tables;
}

}  // namespace

void CPlugInLanguageModule::LoadKeywordPatterns(NSDictionary* propertyList) {
    NSArray* pairs = Value<NSArray>(propertyList, "XQLMKeywordPatterns");
    if (!pairs || pairs->count() == 0)
        return;
    NSMutableDictionary* patterns = NSMutableDictionary::dictionary();
    // White space and # comments inside a pattern are ignored under this option, so a pattern that
    // needs a literal space must escape it.
    NSRegularExpressionOptions options = NSRegularExpressionAllowCommentsAndWhitespace;
    if (!(fFeatures & kXQLMIsCaseSensitive))
        options |= NSRegularExpressionCaseInsensitive;
    for (NSUInteger i = 0; i < pairs->count(); ++i) {
        auto* pair = dynamic_cast<NSDictionary*>(pairs->objectAtIndex(i));
        NSString* kind = Value<NSString>(pair, "RunKind");
        NSString* pattern = Value<NSString>(pair, "Pattern");
        if (!kind || kind->length() == 0) {
            NSLog(NSSTR("Missing or zero-length RunKind value in this pair, skipping: %@"), pair);
            continue;
        }
        if (!pattern || pattern->length() == 0) {
            NSLog(NSSTR("Missing or zero-length Pattern value in this pair, skipping: %@"), pair);
            continue;
        }
        NSError* error = nullptr;
        // Expressions are keyed by run kind, so a later pair with the same kind replaces the
        // earlier one. An invalid pattern is logged and the rest still load.
        if (auto* expression = NSRegularExpression::regularExpressionWithPattern(pattern, options, &error))
            patterns->setObject(expression, kind);
        else
            NSLog(NSSTR("Run kind %@, pattern %@ is invalid and will not be used: %@"), kind, pattern, error);
    }
    fKeywordPatterns = patterns;
    // Made together with fKeywordPatterns because LookUpKeyword stores each pattern hit here
    // without checking that the cache exists.
    fPatternCache = Adopt(new NSMutableDictionary());
}

void CPlugInLanguageModule::LoadKeywords(NSDictionary* propertyList, CFBundleRef bundle) {
    NSMutableDictionary* map = nullptr;
    NSMutableArray* sets = NSMutableArray::array();
    const bool caseSensitive = fFeatures & kXQLMIsCaseSensitive;
    // Needs map to be set before the call, while null words are allowed. Words go into the map as
    // exact keys; when case does not matter, the list also becomes a keyword set paired with its
    // kind, and lookup and completion use those sets instead of the map.
    auto addList = [&](NSArray* words, NSString* kind) {
        for (NSUInteger i = 0; words && i < words->count(); ++i)
            if (auto* word = dynamic_cast<NSString*>(words->objectAtIndex(i)))
                map->setObject(kind, word);
        if (!caseSensitive && words) {
            NSMutableDictionary* set = NSMutableDictionary::dictionary();
            set->setObject(kind, S("RunKind"));
            set->setObject(XQKeywordSet::keywordSetWithArray(words, false), S("Keywords"));
            sets->addObject(set);
        }
    };
    // When XQLMKeywords is present, the separate keyword and predefined-name entries in the other
    // branch are not read at all.
    if (NSArray* lists = Value<NSArray>(propertyList, "XQLMKeywords")) {
        map = NSMutableDictionary::dictionary();
        for (NSUInteger i = 0; i < lists->count(); ++i) {
            auto* list = dynamic_cast<NSDictionary*>(lists->objectAtIndex(i));
            NSString* kind = Value<NSString>(list, "RunKind");
            if (!kind)
                continue;
            NSArray* words = Value<NSArray>(list, "Keywords");
            // A readable file replaces the words written in the property list; they are not
            // merged.
            if (NSArray* fromFile = KeywordFile(bundle, Value<NSString>(list, "KeywordFileName")))
                words = fromFile;
            addList(words, kind);
        }
    } else {
        NSArray* keywords = KeywordFile(bundle, Value<NSString>(propertyList, "XQLMKeywordFileName"));
        if (!keywords)
            keywords = Value<NSArray>(propertyList, "XQLMKeywordList");
        NSArray* predefined = KeywordFile(bundle, Value<NSString>(propertyList, "XQLMPredefinedNameFileName"));
        if (!predefined)
            predefined = Value<NSArray>(propertyList, "XQLMPredefinedNameList");
        if (keywords || predefined) {
            map = NSMutableDictionary::dictionary();
            addList(keywords, NSSTR("com.orvane.xqlm.keyword"));
            addList(predefined, NSSTR("com.orvane.xqlm.predefined-symbol"));
        }
    }
    // Without any list both members stay as they were, and lookup moves on to custom keywords,
    // patterns and the module.
    if (map) {
        fKeywordMap = map;
        if (!caseSensitive)
            fKeywordSets = sets;
    }
    // Made even when there are no keywords, since the case-insensitive lookup reads it without a
    // null check.
    fKeywordCache = Adopt(new NSMutableDictionary());
    fSpellableRunKinds = SetOf(propertyList, "XQLMSpellableRunKinds");
    fNonSpellableRunKinds = SetOf(propertyList, "XQLMNonSpellableRunKinds");
    fBalanceSpecialRunKinds = SetOf(propertyList, "XQLMBalanceSpecialRunKinds");
    fCompletableRunKinds = SetOf(propertyList, "XQLMCompletableRunKinds");
    fNonCompletableRunKinds = SetOf(propertyList, "XQLMNonCompletableRunKinds");
}

NSString* CPlugInLanguageModule::LookUpKeyword(NSString* word) {
    if (!word || word->length() == 0)
        return nullptr;
    NSString* kind = nullptr;
    // Sources are tried from cheap to costly and the first answer ends the search: the module's
    // lists, custom keywords, remembered pattern hits, the patterns, and last the module itself.
    if (fFeatures & kXQLMIsCaseSensitive) {
        kind = fKeywordMap ? dynamic_cast<NSString*>(fKeywordMap->objectForKey(word)) : nullptr;
    } else {
        kind = dynamic_cast<NSString*>(fKeywordCache->objectForKey(word));
        // Sets are searched in the order of the lists, so the first one containing the word gives
        // the kind.
        for (NSUInteger i = 0; !kind && fKeywordSets && i < fKeywordSets->count(); ++i) {
            auto* set = static_cast<NSDictionary*>(fKeywordSets->objectAtIndex(i));
            if (static_cast<XQKeywordSet*>(set->objectForKey(S("Keywords")))->containsWord(word)) {
                kind = static_cast<NSString*>(set->objectForKey(S("RunKind")));
                // Stored under the spelling asked for, so "If" and "IF" take separate entries.
                // Words that are not found are not stored.
                fKeywordCache->setObject(kind, word);
            }
        }
    }
    // Hits here are not cached. AddCustomKeywords can therefore replace the set without clearing
    // either cache.
    if (!kind && fCustomKeywords && fCustomKeywords->containsWord(word))
        kind = NSSTR("com.orvane.xqlm.keyword");
    if (!kind && fPatternCache)
        kind = dynamic_cast<NSString*>(fPatternCache->objectForKey(word));
    if (!kind && fKeywordPatterns)
        for (id key : *fKeywordPatterns->allKeys()) {
            auto* expression = static_cast<NSRegularExpression*>(fKeywordPatterns->objectForKey(key));
            NSRange match = expression->rangeOfFirstMatchInString(word, 0, NSMakeRange(0, NSUInteger(word->length())));
            // The match must cover the whole word. For a pattern [0-9]+ and the word "12px" the
            // match is at 0 with length 2, not 4, so it is refused; without this test any word
            // merely containing a match would be taken.
            if (match.location == 0 && match.length == NSUInteger(word->length())) {
                kind = static_cast<NSString*>(key);
                fPatternCache->setObject(kind, word);
                break;
            }
        }
    if (!kind) {
        XQLMParamBlock block = NewBlock(kXQLMMessageLookUpKeyword);
        block.data.lookUpKeyword.word = word;
        // The kind stays null when the module reports an error, which callers read as "not a
        // keyword".
        if (Dispatch(&block) == noErr)
            kind = block.data.lookUpKeyword.runKind;
    }
    return kind;
}

void CPlugInLanguageModule::AddCustomKeywords(NSArray* fileContents) {
    // Empty input keeps the earlier custom keywords; it does not clear them.
    if (!fileContents || fileContents->count() == 0)
        return;
    // A new set is filled and then takes the old one's place, so the caller must pass the contents
    // of all files in one call.
    XQKeywordSet* custom = XQKeywordSet::keywordSet(fFeatures & kXQLMIsCaseSensitive);
    for (NSUInteger i = 0; i < fileContents->count(); ++i) {
        auto* contents = dynamic_cast<NSString*>(fileContents->objectAtIndex(i));
        if (!contents)
            continue;
        contents->enumerateLinesUsingBlock([custom](NSString* line, bool*) {
            // Empty lines and lines matching the marker pattern are left out; any other line is
            // added whole as one keyword.
            if (line->length() > 0 && !NSStringTextUtils::matchesNamePattern(line, NSSTR("-\\*-*-\\*-"), true))
                custom->addKeyword(line);
        });
    }
    fCustomKeywords = custom;
}

// Fills 65536 bytes at destination, one per UTF-16 unit. The table is kept for the last language
// asked for, so alternating between two languages asks the module again each time.
void CPlugInLanguageModule::CopyWordCharacters(UInt8* destination, OSType language) {
    if (!destination)
        return;
    // Language 0 stands for the module's own language and is rebuilt on each call, even when the
    // last table was built for it.
    if (!fWordTable || language == 0 || language != fWordTableLanguage) {
        const DefaultWordTables& defaults = Defaults();
        if (!fWordTable)
            fWordTable.reset(new UInt8[65536]);
        XQLMCallbackState& state = XQLMCurrentCallbackState();
        // The callback state outlives this call. Unless the flag is cleared before Dispatch, a
        // table supplied for an earlier question would be taken as the answer to this one.
        state.tableSupplied = false;
        XQLMParamBlock block = NewBlock(kXQLMMessageWordCharacters);
        block.language = language ? language : fLanguage;
        // The module receives the defaults and need only change the bytes that differ.
        memcpy(block.data.wordCharacters.table, defaults.shortTable, 256);
        OSErr answer = Dispatch(&block);
        // A full table supplied through the callback wins over the 256-byte one, whatever Dispatch
        // returned.
        if (state.tableSupplied) {
            memcpy(fWordTable.get(), state.suppliedWordTable, 65536);
        } else {
            memcpy(fWordTable.get(), defaults.full.get(), 65536);
            // Each byte is moved to the character it stands for: '-' in table[0x8E] makes U+00E9 a
            // non-word character. Characters outside Mac Roman keep their defaults, and after an
            // error the whole table does.
            if (answer == noErr)
                for (int i = 0; i < 256; ++i)
                    if (defaults.romanCharacter[i])
                        fWordTable[defaults.romanCharacter[i]] = block.data.wordCharacters.table[i];
        }
        fWordTableLanguage = language;
    }
    memcpy(destination, fWordTable.get(), 65536);
}

// Returns a retained string without its leading dot, which the caller must release, or null when
// no source has one. The language's preference comes first, then the user's suffix overrides, then
// the module's own suffix map.
CFStringRef CPlugInLanguageModule::CopyPreferredFilenameExtension() const {
    NSString* found = nullptr;
    if (CPrefManager* prefs = CPrefManager::Shared()) {
        NSString* preferred = prefs->GetStringForLanguage(fLanguage, CFSTR("PreferredFilenameExtension"));
        if (preferred && preferred->length() > 0)
            found = preferred;
        NSString* code = NSStringFourCharCode::stringWithFourCharCode(fLanguage);
        auto overrides = Adopt(prefs->CopyArray(CFSTR("XQSuffixMapOverrides"), nullptr));
        // Skipped when the preference gave an answer; otherwise the first override whose language
        // code equals this module's four-character code is used.
        for (CFIndex i = 0; !found && overrides && i < CFArrayGetCount(overrides); ++i) {
            auto* entry = dynamic_cast<NSDictionary*>(
                const_cast<NSObject*>(static_cast<const NSObject*>(CFArrayGetValueAtIndex(overrides, i))));
            NSString* extension = Value<NSString>(entry, "fileExtension");
            auto* language = Value<NSDictionary>(entry, "languageName");
            NSString* overrideCode = Value<NSString>(language, "languageCode");
            if (extension && extension->length() > 0 && overrideCode && overrideCode->isEqualToString(code))
                found = extension;
        }
    }
    // Only the first entry of the suffix map is considered, so its order sets the module's default
    // extension.
    if (!found)
        if (NSArray* suffixes = Value<NSArray>(fPropertyList.Get(), "XQLMSuffixMap"); suffixes && suffixes->count())
            found = Value<NSString>(dynamic_cast<NSDictionary*>(suffixes->objectAtIndex(0)), "XQLMLanguageSuffix");
    if (!found)
        return nullptr;
    // One dot is removed: ".html" becomes "html", and "html" stays as it is.
    if (found->hasPrefix(NSSTR(".")))
        found = found->substringFromIndex(1);
    return static_cast<CFStringRef>(found->retain());
}

void CPlugInLanguageModule::CopyCompletionWordCharacters(UInt8* destination) {
    // A module without completion support gets its ordinary word characters, through the cached
    // path's method.
    if (!(fFeatures & kXQLMSupportsTextCompletion)) {
        CopyWordCharacters(destination, 0);
        return;
    }
    const DefaultWordTables& defaults = Defaults();
    XQLMCallbackState& state = XQLMCurrentCallbackState();
    state.tableSupplied = false;
    // Same exchange as in CopyWordCharacters but with the alternative message, and the result goes
    // straight to destination without being kept. The table in fWordTable is not touched.
    XQLMParamBlock block = NewBlock(kXQLMMessageWordCharactersAlt);
    memcpy(block.data.wordCharacters.table, defaults.shortTable, 256);
    OSErr answer = Dispatch(&block);
    if (state.tableSupplied) {
        memcpy(destination, state.suppliedWordTable, 65536);
        return;
    }
    memcpy(destination, defaults.full.get(), 65536);
    if (answer == noErr)
        for (int i = 0; i < 256; ++i)
            if (defaults.romanCharacter[i])
                destination[defaults.romanCharacter[i]] = block.data.wordCharacters.table[i];
}

bool CPlugInLanguageModule::RunKindIsCompletable(CTextStorage* storage, const XQLMRunRec& run) {
    if (!(fFeatures & kXQLMSupportsTextCompletion))
        return false;
    // Exclusion is tested first, so a kind matching both sets is not completable.
    if (MatchesKindPattern(fNonCompletableRunKinds.Get(), run.kind))
        return false;
    if (MatchesKindPattern(fCompletableRunKinds.Get(), run.kind))
        return true;
    // Once the module declares either set, the sets are the whole answer: a kind in neither is
    // refused and the module is not asked.
    if (fCompletableRunKinds || fNonCompletableRunKinds)
        return false;
    XQLMParamBlock block = NewBlock(kXQLMMessageRunKindIsCompletable);
    if (storage)
        FillText(&block, storage, true);
    block.data.runKindIsCompletable.run = run;
    return Dispatch(&block) == noErr && block.data.runKindIsCompletable.completable != 0;
}

// Compares whole names only; wildcards in this set have no effect, unlike in the completion sets.
bool CPlugInLanguageModule::IsBalanceSpecialRunKind(NSString* runKind) const {
    return fBalanceSpecialRunKinds && runKind && runKind->length() > 0 &&
           fBalanceSpecialRunKinds->containsObject(runKind);
}

bool CPlugInLanguageModule::CanSpellCheckRun(OSType language, CFStringRef kind, SInt32 start, SInt32 length,
                                             OSErr* err) {
    if (err)
        *err = noErr;
    NSString* runKind = const_cast<NSString*>(kind);
    // Excluded kinds may be wildcard patterns, while the spellable set below is matched by exact
    // name. Exclusion wins when both apply.
    if (MatchesKindPattern(fNonSpellableRunKinds.Get(), runKind))
        return false;
    if (fSpellableRunKinds && runKind && fSpellableRunKinds->containsObject(runKind))
        return true;
    // As for completion, a declared set settles the question without the module, and err then
    // stays noErr.
    if (fSpellableRunKinds || fNonSpellableRunKinds)
        return false;
    XQLMParamBlock block = NewBlock(kXQLMMessageCanSpellCheckRun);
    block.data.canSpellCheckRun.runLanguage = language;
    block.data.canSpellCheckRun.runKind = runKind;
    block.data.canSpellCheckRun.runStart = start;
    block.data.canSpellCheckRun.runLength = length;
    OSErr answer = Dispatch(&block);
    // Lets the caller tell a refusal from a failure, as both return false.
    if (err)
        *err = answer;
    return answer == noErr && block.data.canSpellCheckRun.check != 0;
}

namespace {

NSString* const kKeywordRunKind = NSSTR("com.orvane.xqlm.keyword");
NSString* const kPredefinedRunKind = NSSTR("com.orvane.xqlm.predefined-symbol");

// The entry kind of a list's run kind; nil for kinds that are not offered.
NSString* CompletionKindOfRunKind(NSString* runKind) {
    // Keywords keep their name as an entry kind, while predefined symbols change from
    // "predefined-symbol" to "predefined". Words of other kinds get null and are dropped from the
    // completions.
    if (runKind && runKind->isEqualToString(kKeywordRunKind))
        return kKeywordRunKind;
    if (runKind && runKind->isEqualToString(kPredefinedRunKind))
        return NSSTR("com.orvane.xqlm.predefined");
    return nullptr;
}

void AddCompletion(NSMutableArray* entries, NSString* word, NSString* kind) {
    NSMutableDictionary* entry = NSMutableDictionary::dictionary();
    entry->setObject(kind, NSSTR("SymbolType"));
    entry->setObject(word, NSSTR("DisplayString"));
    entry->setObject(word, NSSTR("CompletionText"));
    entries->addObject(entry);
}

}  // namespace

// The caller owns the returned array, which is never null: an empty or missing prefix gives an
// empty one.
NSArray* CPlugInLanguageModule::CopyKeywordCompletions(NSString* prefix, OSErr* err) {
    if (err)
        *err = noErr;
    NSMutableArray* entries = new NSMutableArray();
    if (!prefix || prefix->length() == 0)
        return entries;
    const bool caseSensitive = fFeatures & kXQLMIsCaseSensitive;
    // The map holds exact spellings, so a plain prefix test is enough. LoadKeywords fills
    // fKeywordSets only for case-insensitive modules, which take the other branch.
    if (caseSensitive && fKeywordMap) {
        NSArray* words = fKeywordMap->allKeys();
        for (NSUInteger i = 0; i < words->count(); ++i) {
            auto* word = dynamic_cast<NSString*>(words->objectAtIndex(i));
            NSString* kind = word ? CompletionKindOfRunKind(dynamic_cast<NSString*>(fKeywordMap->objectForKey(word)))
                                  : nullptr;
            if (kind && word->hasPrefix(prefix))
                AddCompletion(entries, word, kind);
        }
    } else if (fKeywordSets) {
        for (NSUInteger i = 0; i < fKeywordSets->count(); ++i) {
            auto* set = static_cast<NSDictionary*>(fKeywordSets->objectAtIndex(i));
            NSString* kind = CompletionKindOfRunKind(dynamic_cast<NSString*>(set->objectForKey(S("RunKind"))));
            auto* keywords = dynamic_cast<XQKeywordSet*>(set->objectForKey(S("Keywords")));
            NSArray* words = kind && keywords ? keywords->completionsForWord(prefix, false, nullptr) : nullptr;
            for (NSUInteger j = 0; words && j < words->count(); ++j)
                AddCompletion(entries, static_cast<NSString*>(words->objectAtIndex(j)), kind);
        }
    }
    // Custom words are offered as predefined names, though LookUpKeyword gives them the keyword
    // kind. Nothing removes duplicates, so a word that is also in the module's lists can appear
    // twice.
    if (fCustomKeywords) {
        NSArray* words = fCustomKeywords->completionsForWord(prefix, caseSensitive, nullptr);
        for (NSUInteger j = 0; words && j < words->count(); ++j)
            AddCompletion(entries, static_cast<NSString*>(words->objectAtIndex(j)), NSSTR("com.orvane.xqlm.predefined"));
    }
    return entries;
}
