/*
 * Translates run kinds to and from two other forms: the colour keys used in preference key paths,
 * and the old numbers. Both key conversions go through one cached string replacement, with a cache
 * for each direction. The number conversions rest on fixed tables in which a kind's position gives
 * its number: forwards by indexing a table, backwards through maps built from the same tables on
 * first use. The caches, the maps and the strings made for kinds are shared by the whole process,
 * each behind its own mutex, so callers need no set-up call.
 */
#include "languages/RunKinds.h"

#include "CoreFoundation/CFDictionary.h"
#include "foundation/ObjectRef.h"

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct ConversionCache {
    std::mutex mutex;
    NSMutableDictionary* answers = new NSMutableDictionary();
};

// The replacement, with earlier answers kept for the process.
NSString* ConvertWithCache(ConversionCache& cache, NSString* text, NSString* from, NSString* to) {
    if (!text)
        return nullptr;
    // The lock covers the lookup and the insertion together, so two threads asking for the same
    // new text do not both convert it.
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (id known = cache.answers->objectForKey(text))
        return static_cast<NSString*>(known->retain()->autorelease());
    NSString* converted = text->stringByReplacingOccurrencesOfString(from, to);
    cache.answers->setObject(converted, text);
    return converted;
}

// Each direction needs its own cache because one text can have two answers: "a•b" stays "a•b"
// here, but becomes "a.b" through RunKindCache.
ConversionCache& ColorKeyCache() {
    static ConversionCache* const cache = new ConversionCache();
    return *cache;
}

ConversionCache& RunKindCache() {
    static ConversionCache* const cache = new ConversionCache();
    return *cache;
}

}  // namespace

NSString* RunKindColorKey(NSString* runKind) {
    return ConvertWithCache(ColorKeyCache(), runKind, NSSTR("."), NSSTR("\u2022"));
}

NSString* RunKindForColorKey(NSString* colorKey) {
    return ConvertWithCache(RunKindCache(), colorKey, NSSTR("\u2022"), NSSTR("."));
}

// --- Old run-kind numbers ---------------------------------------------------

NSString* const kXQLMUnmappedRunKind = NSSTR("com.orvane.xqlm.unmapped-run-kind");

namespace {

using KindTable = std::vector<const char*>;  // position = number (- 256); null = unassigned

// The order is the numbering: "code" is 0, "comment" is 3, "embedded-end" is 28. Inserting,
// removing or moving an entry would renumber the ones behind it.
const KindTable& CommonKinds() {
    static const KindTable table = {
        "code", "preprocessor", "postpreprocessor", "comment", "line-comment", "block-comment", "string",
        "single-string", "double-string", "heredoc-string", "number", "file-include", "variable", "keyword",
        "predefined-symbol", "indexed-symbol", "sgml-cdata", "sgml-cdata-data", "sgml-cdata-end", "sgml-pcdata",
        "sgml-entity", "sgml-decl", "sgml-tag", "sgml-open-tag", "sgml-close-tag", "xml-pi", "xml-empty",
        "embedded-start", "embedded-end"};
    return table;
}
const KindTable& HTMLKinds() {
    static const KindTable table = {
        "html.anchor", "html.image", "html.attribute-name", "html.attribute-value", "html.script",
        "html.script-data", "html.script-end", "html.style", "html.style-data", "html.style-end", "html.asp",
        "html.vbs-start", "html.vbs-end", "html.ruby", "html.ruby-end", "html.ruby-comment", "html.jsp",
        "html.jsp-end", "html.jsp-comment", "html.php", "html.php-end", "html.anchor-end", "html.image-end"};
    return table;
}
// "heredoc-string" is also a common kind. Number 259 therefore reads as that kind, but the kind is
// written back as 9, because the common table is searched first.
const KindTable& PerlKinds() {
    static const KindTable table = {
        "perl.heredoc-single", "perl.heredoc-double", "perl.heredoc-tag-id", "heredoc-string",
        "perl.pre-generic-string", "perl.generic-string", "perl.generic-double-string",
        "perl.post-generic-string", "perl.inner-pod", "perl.outer-pod"};
    return table;
}
// The null keeps 258 unassigned, so that "php.backtick-string" stays at 259.
const KindTable& PHPKinds() {
    static const KindTable table = {"php.heredoc-tag", "php.heredoc-post-tag", nullptr, "php.backtick-string"};
    return table;
}
const KindTable& GrepKinds() {
    static const KindTable table = {
        "grep.metachar", "grep.escape-sequence", "grep.escape-quote", "grep.metasequence", "grep.charclass",
        "grep.class-chars", "grep.class-escape", "grep.class-escape-quote", "grep.class-metasequence",
        "grep.posix-name", "grep.charclass-end", "grep.repeat", "grep.repeat-data", "grep.repeat-end"};
    return table;
}
const KindTable& ShellKinds() {
    static const KindTable table = {"heredoc-string", "shell.backstring"};
    return table;
}

// The language tables of a code, in lookup order (empty for other codes).
std::vector<const KindTable*> LanguageTables(OSType language) {
    switch (language) {
    case 'HTML': case 'RHTM': case 'XML ': return {&HTMLKinds()};
    // The order matters: RunKindForLegacyIndex reads the front table alone, while
    // LegacyIndexForRunKind searches both.
    case 'PHTM': return {&HTMLKinds(), &PHPKinds()};
    case 'Perl': return {&PerlKinds()};
    case 'PHP ': return {&PHPKinds()};
    case 'GrpS': case 'GrpR': return {&GrepKinds()};
    case 'Shel': case 'ShWk': return {&ShellKinds()};
    default: return {};
    }
}

// Run arrays keep a kind as the pointer they are given, so each kind is made
// once and lives as long as the process.
NSString* FullKind(const char* name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, ObjectRef<NSString*>> kinds;
    std::lock_guard<std::mutex> lock(mutex);
    // Keyed by the short name's text, so "heredoc-string" from the common, Perl and shell tables
    // gives one and the same string object. Entries are not erased, which keeps the returned
    // pointer valid.
    ObjectRef<NSString*>& kind = kinds[name];
    if (!kind.Get())
        kind = ObjectRef<NSString*>(NSString::stringWithUTF8String((std::string("com.orvane.xqlm.") + name).c_str()));
    return kind.Get();
}

// Kind -> number of one table, made once.
const std::unordered_map<std::string, SInt32>& NumbersOf(const KindTable& table, SInt32 base) {
    // Maps are kept by the address of their table, so a table must be a static object, and the
    // base counts on the first call for it. The reference stays usable after the lock is released,
    // since std::map does not move its elements and a filled map is not changed again.
    static std::mutex mutex;
    static std::map<const KindTable*, std::unordered_map<std::string, SInt32>> made;
    std::lock_guard<std::mutex> lock(mutex);
    auto [entry, fresh] = made.try_emplace(&table);
    if (fresh)
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i])
                entry->second.emplace(std::string("com.orvane.xqlm.") + table[i], base + SInt32(i));
    return entry->second;
}

}  // namespace

NSString* RunKindForLegacyIndex(OSType language, SInt32 index) {
    if (index < 0)
        return kXQLMUnmappedRunKind;
    const KindTable& common = CommonKinds();
    // The negative case has to be gone before this cast, which would turn it into a huge position.
    // Numbers 29 to 255 belong to no table and fall through to the unmapped kind below.
    if (size_t(index) < common.size())
        return FullKind(common[index]);
    std::vector<const KindTable*> tables = LanguageTables(language);
    if (index < 256 || tables.empty())
        return kXQLMUnmappedRunKind;
    // 'PHTM' numbers read back as HTML kinds.
    const KindTable& table = *tables.front();
    // For 'Perl', 260 gives position 4, "perl.pre-generic-string"; 266 gives position 10, one past
    // the end of that table, and so the unmapped kind.
    size_t position = size_t(index - 256);
    if (position >= table.size() || !table[position])
        return kXQLMUnmappedRunKind;
    return FullKind(table[position]);
}

SInt32 LegacyIndexForRunKind(OSType language, NSString* runKind) {
    if (!runKind)
        return kXQLMNoLegacyRunKindIndex;
    // The maps hold full names, so a kind without the "com.orvane.xqlm." prefix is not found.
    std::string kind = runKind->UTF8String();
    const auto& common = NumbersOf(CommonKinds(), 0);
    if (auto found = common.find(kind); found != common.end())
        return found->second;
    // Each language table counts from 256. For 'PHTM', "html.image" gives 257 from the first table
    // and "php.backtick-string" gives 259 from the second.
    for (const KindTable* table : LanguageTables(language)) {
        const auto& numbers = NumbersOf(*table, 256);
        if (auto found = numbers.find(kind); found != numbers.end())
            return found->second;
    }
    return kXQLMNoLegacyRunKindIndex;
}
