/*
 * Turns a language module's property list into the word table, delimiters and compiled patterns
 * held by CCodelessLanguageModule, and checks such a list beforehand. ValidatePropertyList gathers
 * problems in one ValidationLog and hands back the list, or null if an error was logged. The
 * constructor takes the language code, feature flags and match timeout; ParseLanguageFeatures
 * comes after it, since compiling uses that timeout. The comment, string, keyword and number
 * patterns are joined into one runs pattern and are also placed, as named groups, ahead of the
 * skip and function patterns. Small readers at the top turn a missing or wrongly typed value into
 * null, zero or a fallback.
 */
#include "languages/CCodelessLanguageModule.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "foundation/CPrefManager.h"

#include <exception>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// A null dictionary reads as one with no keys. ParseLanguageFeatures relies on this: without a
// "Language Features" dictionary every lookup falls through to its default instead of needing its
// own test.
id ValueOf(NSDictionary* dictionary, const char* key) {
    return dictionary ? dictionary->objectForKey(S(key)) : nullptr;
}

// Null means the key is absent or holds no string, while a string of blanks gives an empty,
// non-null result. Callers treat the two differently, so test the pointer and the length
// separately.
NSString* TrimmedString(NSDictionary* dictionary, const char* key) {
    auto* value = dynamic_cast<NSString*>(ValueOf(dictionary, key));
    return value ? value->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet())
                 : nullptr;
}

// Only an NSNumber counts. A string such as "NO" is not converted and gives the fallback.
bool BooleanOf(NSDictionary* dictionary, const char* key, bool fallback) {
    auto* number = dynamic_cast<NSNumber*>(ValueOf(dictionary, key));
    return number ? number->boolValue() : fallback;
}

std::u16string Units(NSString* string) {
    if (!string)
        return {};
    // Copies UTF-16 units, not characters, so a character beyond the basic plane takes two places.
    // The copy does not depend on the string living on.
    return std::u16string(reinterpret_cast<const char16_t*>(string->units()), size_t(string->length()));
}

// Widens byte by byte, which is right only for ASCII. It serves the group names and pattern
// fragments in this file; text from the property list goes through the NSString overload.
std::u16string Units(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

// A missing key, a value that is no array and an empty array all count as 0.
NSUInteger CountOf(NSDictionary* dictionary, const char* key) {
    auto* array = dynamic_cast<NSArray*>(ValueOf(dictionary, key));
    return array ? array->count() : 0;
}

// The order must follow the Delimiter enumeration, because ParseLanguageFeatures uses one index
// for both this table and fDelimiters. Inserting a key here without the matching enumerator would
// shift every later delimiter.
const char* const kDelimiterKeys[CCodelessLanguageModule::kDelimiterCount] = {
    "Prefix for Procedures",       "Prefix for Functions",        "Open Parameter Lists",
    "Close Parameter Lists",       "Terminator for Prototypes 1", "Terminator for Prototypes 2",
    "Open Statement Blocks",       "Close Statement Blocks",      "Open Line Comments",
    "Open Block Comments",         "Close Block Comments",        "Open Strings 1",
    "Close Strings 1",             "Escape Char in Strings 1",    "Open Strings 2",
    "Close Strings 2",             "Escape Char in Strings 2",
};

// The patterns, in their slots of fPatterns.
enum PatternSlot { kComment, kString, kKeyword, kNumber, kSkip, kFunction };
// Indexed by PatternSlot and walked over the whole length of fPatterns, so a new slot needs a key
// here at the same position.
const char* const kPatternKeys[] = {"Comment Pattern", "String Pattern", "Keyword Pattern",
                                    "Number Pattern",  "Skip Pattern",   "Function Pattern"};
// Covers only the first four slots; kSkip and kFunction have no entry and must not index it. The
// names become the named groups that skip and function patterns can call, so renaming one breaks
// modules that refer to it.
const char* const kGroupNames[] = {"comment", "string", "keyword", "number"};

// The look-behind keeps a number from starting inside a word or after a dot, so "a12" gives no
// match. The decimal form stands before the plain one because "3" in "3.25" also ends at a word
// boundary and would otherwise win. The closing boundary rejects "12px" entirely.
const char kBuiltInNumberPattern[] =
    "(?<![\\d\\w.])(?:(?:0x[[:xdigit:]]+)|(?:[-+]?(?:\\d+\\.\\d+|\\d+)(?:[eE][-+]?\\d+)?))(?=\\b)";
// Holds at every position: \C takes any one code unit, line ends included, and \z covers the end
// of the text. Being a look-ahead, it consumes nothing.
const char kAlwaysTrue[] = "(?=\\C|\\z)";

constexpr UInt32 kLongestMatchTimeout = 750;

// One validation: its problems go to the log under one header line.
class ValidationLog {
public:
    explicit ValidationLog(NSURL* location) : fLocation(location) {}
    // An error makes the whole validation fail, though the caller may go on to collect further
    // problems. Warnings take the same path to the log but leave fOK alone.
    void Error(NSString* text) {
        Report(text);
        fOK = false;
    }
    void Warning(NSString* text) { Report(text); }
    bool OK() const { return fOK; }

private:
    void Report(NSString* text) {
        // The header waits for the first problem, so a list without any leaves no trace in the
        // log.
        if (!fHeaderLogged)
            NSLog(NSSTR("The following problem(s) were encountered while loading the language module at %@:"),
                  fLocation ? fLocation->path() : NSSTR(""));
        fHeaderLogged = true;
        NSLog(NSSTR("\t%@"), text);
    }
    NSURL* fLocation;
    bool fOK = true;
    bool fHeaderLogged = false;
};

// The format must hold exactly one %u; the cast narrows the index to the type that %u reads.
// Indexes in the messages count from 0.
NSString* Format(const char* format, NSUInteger index) {
    return NSString::stringWithFormat(S(format), unsigned(index));
}

// Checks 4 and 5: false when validation is to end.
bool ValidateKeywordPatterns(NSDictionary* properties, ValidationLog& log) {
    // The key is optional, and its absence answers true whatever has been logged so far.
    id value = ValueOf(properties, "XQLMKeywordPatterns");
    if (!value)
        return true;
    auto* pairs = dynamic_cast<NSArray*>(value);
    if (!pairs) {
        log.Error(NSSTR("XQLMKeywordPatterns should be an array, but is not."));
        return false;
    }
    for (NSUInteger i = 0; i < pairs->count(); ++i) {
        auto* pair = dynamic_cast<NSDictionary*>(pairs->objectAtIndex(i));
        if (!pair) {
            log.Error(NSSTR("XQLMKeywordPatterns array contains something that should be a dictionary, but isn't."));
            // A bad entry does not end the loop, so one pass reports the problems of all entries.
            continue;
        }
        auto* kind = dynamic_cast<NSString*>(ValueOf(pair, "RunKind"));
        if (!kind || kind->length() == 0)
            log.Error(NSSTR("RunKind value in a XQLMKeywordPatterns array was missing or zero langth in a "
                            "XQLMKeywordPatterns pair."));
        auto* pattern = dynamic_cast<NSString*>(ValueOf(pair, "Pattern"));
        if (!pattern || pattern->length() == 0)
            log.Error(NSSTR("Pattern value in a XQLMKeywordPatterns array was missing or zero langth in a "
                            "XQLMKeywordPatterns pair."));
    }
    // The log is shared, so this also reflects errors reported before the call. With the array
    // present, a missing display name found earlier ends validation here even if every pair is
    // sound.
    return log.OK();
}

bool ValidateKeywords(NSDictionary* properties, ValidationLog& log) {
    id value = ValueOf(properties, "XQLMKeywords");
    if (!value)
        return true;
    auto* lists = dynamic_cast<NSArray*>(value);
    if (!lists) {
        log.Error(NSSTR("XQLMKeywords should be an array, but is not."));
        return false;
    }
    for (NSUInteger i = 0; i < lists->count(); ++i) {
        auto* list = dynamic_cast<NSDictionary*>(lists->objectAtIndex(i));
        if (!list) {
            log.Error(NSSTR("XQLMKeywords array contains something that should be a dictionary, but isn't."));
            continue;
        }
        auto* kind = dynamic_cast<NSString*>(ValueOf(list, "RunKind"));
        if (!kind || kind->length() == 0)
            log.Error(NSSTR("a RunKind value in a XQLMKeywords array was missing or zero langth in a XQLMKeywords "
                            "pair."));
        // Keywords takes precedence: when an entry has both keys, KeywordFileName is not looked
        // at. An entry with neither is an error.
        if (id words = ValueOf(list, "Keywords")) {
            if (!dynamic_cast<NSArray*>(words))
                log.Error(NSSTR("a Keywords value in a XQLMKeywords array should be an array, but isn't."));
        } else if (id file = ValueOf(list, "KeywordFileName")) {
            if (!dynamic_cast<NSString*>(file))
                log.Error(NSSTR("a KeywordFileName value in a XQLMKeywords array should be a string, but isn't."));
        } else {
            log.Error(NSSTR("an entry in a XQLMKeywordsArray should have had either a Keywords or a KeywordFileName "
                            "value, but didn't."));
        }
    }
    return log.OK();
}

// Reports contradictions between the colouring switch and the word lists as warnings only, so none
// of them keeps a module from loading.
void ValidateColouring(NSDictionary* properties, ValidationLog& log) {
    const bool colours = BooleanOf(properties, "XQLMColorsSyntax", false);
    const bool keywords = CountOf(properties, "XQLMKeywordList") || CountOf(properties, "XQLMKeywords") ||
                          CountOf(properties, "XQLMKeywordPatterns");
    const bool predefined = CountOf(properties, "XQLMPredefinedNameList") != 0;
    if (colours && !keywords && !predefined)
        log.Warning(NSSTR("XQLMColorsSyntax is YES, but there are no keywords or predefined names."));
    if (!colours && (keywords || predefined))
        log.Warning(NSSTR("XQLMColorsSyntax is NO, but there are keywords and/or predefined names (which will be "
                          "ignored)."));
}

void ValidateSuffixMap(NSDictionary* properties, ValidationLog& log) {
    id value = ValueOf(properties, "XQLMSuffixMap");
    if (!value)
        return;
    auto* items = dynamic_cast<NSArray*>(value);
    if (!items) {
        log.Error(NSSTR("XQLMSuffixMap should be an array, but is not."));
        return;
    }
    for (NSUInteger i = 0; i < items->count(); ++i) {
        auto* item = dynamic_cast<NSDictionary*>(items->objectAtIndex(i));
        if (!item) {
            log.Error(Format("XQLMSuffixMap: item %u should be a dictionary, but is not.", i));
            continue;
        }
        auto* suffix = dynamic_cast<NSString*>(ValueOf(item, "XQLMLanguageSuffix"));
        // The cast gives null for a value that is not a string too, so a number here is also
        // reported as missing. An empty suffix is merely a warning.
        if (!suffix)
            log.Error(Format("XQLMSuffixMap: item %u's XQLMLanguageSuffix is missing.", i));
        else if (suffix->length() == 0)
            log.Warning(Format("XQLMSuffixMap: item %u's XQLMLanguageSuffix is zero length (and will be ignored).", i));
    }
}

void ValidateNameList(NSDictionary* properties, const char* key, ValidationLog& log) {
    id value = ValueOf(properties, key);
    if (!value)
        return;
    auto* items = dynamic_cast<NSArray*>(value);
    // The key is built into the format text given to Format, so it must not contain a percent
    // sign.
    const std::string name(key);
    if (!items) {
        log.Error(S((name + " should be an array, but is not.").c_str()));
        return;
    }
    for (NSUInteger i = 0; i < items->count(); ++i) {
        auto* item = dynamic_cast<NSString*>(items->objectAtIndex(i));
        if (!item)
            log.Error(Format((name + ": item %u should be a string, but does not appear to be.").c_str(), i));
        else if (item->length() == 0)
            log.Warning(Format((name + ": item %u is zero length (and will be ignored).").c_str(), i));
    }
}

// The definitions prefix over the named patterns that take part.
std::u16string BuildDefinitionsPrefix(const std::vector<std::pair<const char*, NSString*>>& groups,
                                 std::u16string* alternatives = nullptr) {
    std::u16string prefix, body, joined;
    for (const auto& [name, text] : groups) {
        const std::u16string group = u"(?P<" + Units(name) + u">" + Units(text) + u")";
        body += group;
        // Alternatives keep the order of the groups, and the regular expression engine tries them
        // from the left. Where a comment and a keyword could start at the same place, the comment
        // wins because CompilePatterns lists it first.
        joined += (joined.empty() ? u"" : u"|") + group;
    }
    if (alternatives)
        *alternatives = joined;
    // Without groups the prefix stays empty, and the skip or function pattern is compiled just as
    // written.
    if (groups.empty())
        return prefix;
    // Builds a conditional that matches nothing yet defines the groups. With A for the always-true
    // look-ahead and C and N for two groups, the result is (?AA|CN): the first A is the condition,
    // the second the branch taken, and CN the branch never entered. The groups thus exist for
    // calls by name without consuming text. With one group it is (?A|C), whose taken branch is
    // empty.
    prefix = u"(?";
    for (size_t i = 0; i < groups.size(); ++i)
        prefix += Units(kAlwaysTrue);
    return prefix + u"|" + body + u")";
}

// Check 10: the patterns compile on trial.
void ValidatePatterns(NSDictionary* features, bool caseSensitive, ValidationLog& log) {
    std::vector<std::pair<const char*, NSString*>> groups;
    const std::pair<PatternSlot, const char*> colouring[] = {
        {kComment, "The Comment Pattern was invalid (%@)."},
        {kString, "The String Pattern was invalid (%@)."},
        {kNumber, "The Number Pattern was invalid (%@)."},
    };
    for (const auto& [slot, problem] : colouring) {
        NSString* text = TrimmedString(features, kPatternKeys[slot]);
        if (!text)
            continue;
        BoundedPattern trial;
        std::string message;
        // Compile answers 0 on success, and the object is dropped after the trial; only the result
        // and the message matter.
        if (trial.Compile(Units(text), false, false, 0, &message) != 0)
            log.Error(NSString::stringWithFormat(S(problem), S(message.c_str())));
        // Text that failed to compile still joins the groups, so one bad comment pattern can make
        // the skip and function trials below report errors too. Empty text is left out.
        if (text->length() > 0)
            groups.emplace_back(kGroupNames[slot], text);
    }
    // The trial prefix holds the comment, string and number groups only.
    std::u16string prefix;
    if (!groups.empty()) {
        // Two look-aheads are enough for any number of groups: one is the condition, the other the
        // branch taken.
        prefix = u"(?" + Units(kAlwaysTrue) + Units(kAlwaysTrue) + u"|";
        for (const auto& [name, text] : groups)
            prefix += u"(?P<" + Units(name) + u">" + Units(text) + u")";
        prefix += u")";
    }
    const std::pair<PatternSlot, const char*> scanning[] = {
        {kSkip, "The Skip Pattern was invalid (%@)."},
        {kFunction, "The Function Pattern was invalid (%@)."},
    };
    for (const auto& [slot, problem] : scanning) {
        NSString* text = TrimmedString(features, kPatternKeys[slot]);
        if (!text)
            continue;
        BoundedPattern trial;
        std::string message;
        if (trial.Compile(prefix + Units(text), caseSensitive, false, 0, &message) != 0)
            log.Error(NSString::stringWithFormat(S(problem), S(message.c_str())));
    }
}

}  // namespace

// --- The property list ------------------------------------------------------

OSType CCodelessLanguageModule::LanguageCodeFromPropertyList(NSDictionary* properties) {
    // Zero stands for "no usable code", which ValidatePropertyList reports as an error. The length
    // is counted in UTF-16 units.
    auto* code = dynamic_cast<NSString*>(ValueOf(properties, "XQLMLanguageCode"));
    if (!code || code->length() == 0 || code->length() > 4)
        return 0;
    // Short codes are padded with blanks on the right: "C" becomes 'C   ', or 0x43202020. A unit
    // beyond ASCII ends the copying, and the remaining places stay blank.
    UInt8 bytes[4] = {' ', ' ', ' ', ' '};
    for (CFIndex i = 0; i < code->length(); ++i) {
        const UniChar unit = code->characterAtIndex(i);
        if (unit > 0x7F)
            break;  // no single Mac Roman byte is taken beyond ASCII here
        bytes[size_t(i)] = UInt8(unit);
    }
    return (OSType(bytes[0]) << 24) | (OSType(bytes[1]) << 16) | (OSType(bytes[2]) << 8) | OSType(bytes[3]);
}

// The defaults differ by key: leaving out all five yields case sensitivity, colouring and function
// scanning, but no spell checking of code and no text completion.
UInt32 CCodelessLanguageModule::FeatureFlagsFromPropertyList(NSDictionary* properties) {
    UInt32 features = 0;
    if (BooleanOf(properties, "XQLMIsCaseSensitive", true))
        features |= kXQLMIsCaseSensitive;
    if (BooleanOf(properties, "XQLMColorsSyntax", true))
        features |= kXQLMColorsSyntax;
    // One key switches both flags, so a module that scans functions also announces that the same
    // scan finds folds.
    if (BooleanOf(properties, "XQLMScansFunctions", true))
        features |= kXQLMScansFunctions | kXQLMFunctionScannerDoesFoldsToo;
    if (BooleanOf(properties, "XQLMCanSpellCheckCodeRuns", false))
        features |= kXQLMCanSpellCheckCodeRuns;
    if (BooleanOf(properties, "XQLMSupportsTextCompletion", false))
        features |= kXQLMSupportsTextCompletion;
    return features;
}

// The result is the same dictionary that was passed in, not a copy, or null after any error.
// Warnings alone do not change the answer.
NSDictionary* CCodelessLanguageModule::ValidatePropertyList(NSURL* location, NSDictionary* properties) {
    ValidationLog log(location);
    try {
        if (FeatureFlagsFromPropertyList(properties) == 0)
            log.Error(NSSTR("XQLMColorsSyntax and XQLMScansFunctions were both missing."));
        if (LanguageCodeFromPropertyList(properties) == 0)
            log.Error(NSSTR("XQLMLanguageCode key is missing, or longer than four characters."));
        auto* name = dynamic_cast<NSString*>(ValueOf(properties, "XQLMLanguageDisplayName"));
        if (!name || name->length() == 0)
            log.Error(NSSTR("XQLMLanguageDisplayName is missing, or is zero length."));
        // The second check runs only if the first allows it. When either ends validation, the
        // colouring, suffix, name and pattern checks are skipped, so the log may not list every
        // problem.
        bool goOn = ValidateKeywordPatterns(properties, log) && ValidateKeywords(properties, log);
        if (goOn) {
            ValidateColouring(properties, log);
            ValidateSuffixMap(properties, log);
            ValidateNameList(properties, "XQLMFileNamesToMatch", log);
            ValidateNameList(properties, "XQLMEmacsModeNames", log);
            id features = ValueOf(properties, "Language Features");
            if (!features)
                log.Error(NSSTR("The Language Features key is missing."));
            else if (!dynamic_cast<NSDictionary*>(features))
                log.Error(NSSTR("The Language Features key should be a dictionary, but is not."));
            else
                ValidatePatterns(static_cast<NSDictionary*>(features),
                                 (FeatureFlagsFromPropertyList(properties) & kXQLMIsCaseSensitive) != 0, log);
        }
    } catch (const std::exception& error) {
        // An exception counts as an error, so a list whose checking broke off is refused rather
        // than accepted half checked.
        log.Error(NSSTR("Something unexpected happened while checking this module; details follow:"));
        NSLog(NSSTR("%s"), error.what());
    }
    if (!log.OK()) {
        NSLog(NSSTR("The reported problems will prevent the language module from loading."));
        return nullptr;
    }
    return properties;
}

// --- Construction and init ----------------------------------------------------

CCodelessLanguageModule::CCodelessLanguageModule(NSDictionary* properties)
    : CPlugInLanguageModule(LanguageCodeFromPropertyList(properties), nullptr, properties) {
    SetFeatures(FeatureFlagsFromPropertyList(properties));
    // Until ParseLanguageFeatures runs, no unit counts as a word character: '-' marks those
    // outside words and 'a' those inside.
    fWordTable.fill('-');
    const CPrefManager* prefs = CPrefManager::Shared();
    const UInt32 timeout = prefs ? prefs->GetUInt32(CFSTR("CodelessPCRETimeout")) : 0;
    // The preference can shorten the limit but not raise it above 750: a setting of 2000 becomes
    // 750 and 300 stays. Without preferences the value is 0. Patterns receive it when compiled, so
    // a later change would not reach them.
    fMatchTimeout = timeout > kLongestMatchTimeout ? kLongestMatchTimeout : timeout;
}

CCodelessLanguageModule::~CCodelessLanguageModule() { DisposeLanguageFeatures(); }

// Used by the destructor and by ParseLanguageFeatures when memory runs out. The word table and the
// look-behind count are not touched; a new parse sets them again.
void CCodelessLanguageModule::DisposeLanguageFeatures() {
    for (std::u16string& delimiter : fDelimiters)
        delimiter.clear();
    for (auto& pattern : fPatterns)
        pattern = nullptr;
    fRunsPattern.Dispose();
    fSkipPattern.Dispose();
    fFunctionPattern.Dispose();
    fDelimiterStart.fill(0);
    fDefinitionsPrefix.clear();
    fRunsPatternText.clear();
}

OSErr CCodelessLanguageModule::ParseLanguageFeatures() {
    try {
        auto* features = dynamic_cast<NSDictionary*>(ValueOf(GetPropertyList(), "Language Features"));
        // The character class takes precedence over the plain list of characters, which is read
        // only when the class key is absent. With neither, no unit is a word character.
        if (NSString* characterClass = TrimmedString(features, "Identifier and Keyword Character Class")) {
            BuildWordCharactersFromClass(characterClass);
        } else {
            fWordTable.fill('-');
            for (UniChar unit : Units(TrimmedString(features, "Identifier and Keyword Characters")))
                fWordTable[unit] = 'a';
        }
        for (int i = 0; i < kDelimiterCount; ++i) {
            NSString* text = TrimmedString(features, kDelimiterKeys[i]);
            fDelimiters[size_t(i)] = Units(text);
        }
        // The keys say that a line end closes the string, the fields that it does not, hence the
        // negation. An absent key lets strings span lines.
        fStrings1SpanLines = !BooleanOf(features, "End-of-line Ends Strings 1", false);
        fStrings2SpanLines = !BooleanOf(features, "End-of-line Ends Strings 2", false);
        fDelimiterStart.fill(0);
        for (Delimiter opener : {kOpenLineComment, kOpenBlockComment, kOpenString1, kOpenString2})
            if (!fDelimiters[opener].empty())
                fDelimiterStart[fDelimiters[opener][0]] = 1;
        for (size_t slot = 0; slot < fPatterns.size(); ++slot)
            fPatterns[slot] = TrimmedString(features, kPatternKeys[slot]);
        // The built-in number pattern joins only a module that supplies at least one of the other
        // three colouring patterns. Otherwise it would be the sole group, and a module described
        // by delimiters alone would gain a runs pattern.
        if (!fPatterns[kNumber] && (fPatterns[kComment] || fPatterns[kString] || fPatterns[kKeyword]))
            fPatterns[kNumber] = S(kBuiltInNumberPattern);
        // Needs fPatterns complete, the default number pattern included. Failures in it are logged
        // but not returned, so the module still loads with noErr, without the pattern that failed.
        CompilePatterns();
        auto* lines = dynamic_cast<NSNumber*>(ValueOf(features, "Run Scan Look Behind Lines"));
        const long behind = lines ? lines->longValue() : -1;
        // A missing or negative count becomes 1, while an explicit 0 is kept.
        fLookBehindLines = behind < 0 ? 1 : SInt32(behind);
        RegisterCommentDefaults();
        return noErr;
    } catch (const std::bad_alloc&) {
        // Some fields may already be filled when memory runs out, so everything is cleared before
        // the error goes back; the object is not left with half of its patterns.
        LogLoadingHeader();
        NSLog(NSSTR("An error occurred: %@"), NSSTR("out of memory"));
        DisposeLanguageFeatures();
        return memFullErr;
    }
}

void CCodelessLanguageModule::BuildWordCharactersFromClass(NSString* characterClass) {
    fWordTable.fill('-');
    BoundedPattern pattern;
    std::string message;
    // The brackets and the plus are added here, so the property list holds only the inside of a
    // class, such as A-Za-z0-9_. The plus lets one match cover a whole range of units.
    const int compiled = pattern.Compile(u"[" + Units(characterClass) + u"]+", CaseSensitive(), false,
                                         fMatchTimeout, &message);
    if (compiled != 0) {
        LogPatternError(compiled, message, "Identifier and Keyword Character Class");
        return;
    }
    std::vector<UniChar> subject(65536);
    // Each code unit stands at the index equal to its value, so a match offset is itself the code
    // unit. For the class 0-9 the search finds start 48 and end 58, marks units 48 to 57, and goes
    // on from 58.
    for (size_t i = 0; i < subject.size(); ++i)
        subject[i] = UniChar(i);
    BoundedPattern::Match match;
    for (SInt32 start = 0; start < 65536;) {
        const int found = pattern.Search(subject.data(), 65536, start, &match);
        if (found == 0)
            break;
        if (found < 0) {
            // A failure partway, such as exceeding a match limit, discards the marks made so far;
            // the table is either complete or empty.
            fWordTable.fill('-');
            LogPatternError(found, BoundedPatternErrorText(found), "Identifier and Keyword Character Class");
            return;
        }
        for (SInt32 unit = match.start; unit < match.end; ++unit)
            fWordTable[size_t(unit)] = 'a';
        // The second choice guards against a match that does not move forward, which would
        // otherwise repeat for ever.
        start = match.end > start ? match.end : start + 1;
    }
}

void CCodelessLanguageModule::CompilePatterns() {
    std::vector<std::pair<const char*, NSString*>> groups;
    // Patterns with empty text are left out, since an empty alternative would match at every
    // position and hide those after it.
    for (PatternSlot slot : {kComment, kString, kKeyword, kNumber})
        if (fPatterns[slot] && fPatterns[slot]->length() > 0)
            groups.emplace_back(kGroupNames[slot], fPatterns[slot].Get());
    fDefinitionsPrefix = BuildDefinitionsPrefix(groups, &fRunsPatternText);
    std::string message;
    if (!groups.empty())
        if (int failed = fRunsPattern.Compile(fRunsPatternText, CaseSensitive(), false, fMatchTimeout, &message))
            LogPatternError(failed, message);
    // The skip pattern must be compiled before the function pattern, whose third Compile argument
    // depends on whether it is ready. Each failure is logged and the next pattern is still tried.
    if (fPatterns[kSkip])
        if (int failed = fSkipPattern.Compile(fDefinitionsPrefix + Units(fPatterns[kSkip].Get()), CaseSensitive(),
                                              true, fMatchTimeout, &message))
            LogPatternError(failed, message);
    if (fPatterns[kFunction])
        if (int failed = fFunctionPattern.Compile(fDefinitionsPrefix + Units(fPatterns[kFunction].Get()),
                                                  CaseSensitive(), fSkipPattern.IsReady(), fMatchTimeout, &message))
            LogPatternError(failed, message);
}

void CCodelessLanguageModule::RegisterCommentDefaults() {
    auto* displayName = dynamic_cast<NSString*>(ValueOf(GetPropertyList(), "XQLMLanguageDisplayName"));
    if (!displayName)
        return;
    // The display name is part of the key: a module called Foo registers "CommentLine_Foo".
    // Without a name there is nothing to tell modules apart, so nothing is registered.
    NSString* name = NSString::stringWithFormat(NSSTR("_%@"), displayName);
    NSMutableDictionary* defaults = NSMutableDictionary::dictionary();
    auto text = [](const std::u16string& units) {
        return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(units.data()), units.size());
    };
    // The block pair is registered only when both halves exist, as a prefix without its suffix
    // would leave a comment open.
    if (!fDelimiters[kOpenBlockComment].empty() && !fDelimiters[kCloseBlockComment].empty()) {
        defaults->setObject(text(fDelimiters[kOpenBlockComment]), NSString::stringWithFormat(NSSTR("CommentPrefix%@"), name));
        defaults->setObject(text(fDelimiters[kCloseBlockComment]), NSString::stringWithFormat(NSSTR("CommentSuffix%@"), name));
    }
    if (!fDelimiters[kOpenLineComment].empty())
        defaults->setObject(text(fDelimiters[kOpenLineComment]), NSString::stringWithFormat(NSSTR("CommentLine%@"), name));
    // Registered defaults are only a fallback; a value the user has stored under the same key
    // takes precedence.
    if (defaults->count() > 0)
        NSUserDefaults::standardUserDefaults()->registerDefaults(defaults);
}

void CCodelessLanguageModule::LogLoadingHeader() {
    // The flag belongs to the module object, so several pattern errors share one header.
    if (fHeaderLogged)
        return;
    fHeaderLogged = true;
    NSLog(NSSTR("While loading the %@ language module:"), ValueOf(GetPropertyList(), "XQLMLanguageDisplayName"));
}

// The pattern name is optional; errors from CompilePatterns leave it out and are logged with code
// and message alone.
void CCodelessLanguageModule::LogPatternError(long code, const std::string& text, const char* patternName) {
    LogLoadingHeader();
    NSLog(NSSTR("*** Regular expression error %ld (%@)"), code, S(text.c_str()));
    if (patternName)
        NSLog(NSSTR("Pattern: \"%s\""), patternName);
}
