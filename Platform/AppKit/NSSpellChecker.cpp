/*
 * Counts words with ICU's word breaker and checks spelling with Hunspell dictionaries found on
 * disk. A language name is normalized, looked up in the dictionary folders and loaded on first
 * use; the result is cached, even when nothing was found. Words travel as UTF-16 and are converted
 * to the dictionary's own character set before Hunspell sees them. One mutex guards the cache, the
 * ignored words per tag, the learned words and the tag counter: public methods that use these take
 * it, while the private helpers expect it to be held already.
 */
#include "AppKit/NSSpellChecker.h"

#include "CoreFoundation/CFLocale.h"

#include <hunspell/hunspell.hxx>
#include <unicode/ubrk.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

// The encoding is filled only together with hunspell, so callers test hunspell before they convert
// a word.
struct NSSpellChecker::Dictionary {
    std::unique_ptr<Hunspell> hunspell;  // null when no dictionary was found
    std::string encoding;                // the dictionary's character set
};

namespace {

// The order matters, as the search takes the first folder that fits: DICPATH entries come before
// the system folders. Empty items are skipped, so "/a::/b:" adds "/a" and "/b".
std::vector<std::filesystem::path> DictionaryFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* paths = std::getenv("DICPATH")) {
        std::string list = paths;
        size_t start = 0;
        while (start <= list.size()) {
            size_t colon = list.find(':', start);
            std::string item = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!item.empty())
                folders.emplace_back(item);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    folders.emplace_back("/usr/share/hunspell");
    folders.emplace_back("/usr/share/myspell/dicts");
    return folders;
}

// "en-US" and "en_US.UTF-8" both become "en_US".
std::string NormalizedLanguage(std::string language) {
    size_t dot = language.find_first_of(".@");
    if (dot != std::string::npos)
        language.erase(dot);
    for (char& c : language)
        if (c == '-')
            c = '_';
    return language;
}

// The .dic file for the language: an exact match, else the first of the
// language's regional dictionaries (for "en", "en_US" before others).
std::filesystem::path FindDictionary(const std::string& language) {
    // The name becomes part of a file path, and a slash in it would lead the lookup out of the
    // dictionary folders.
    if (language.empty() || language.find('/') != std::string::npos)
        return {};
    for (const auto& folder : DictionaryFolders()) {
        std::error_code error;
        std::filesystem::path exact = folder / (language + ".dic");
        // Hunspell is opened with both files, so a .dic without its .aff does not count as found.
        if (std::filesystem::exists(exact, error) &&
            std::filesystem::exists(folder / (language + ".aff"), error))
            return exact;
    }
    // A regional name gets no substitute: "de_CH" does not fall back to "de" or "de_DE".
    if (language.find('_') != std::string::npos)
        return {};
    for (const auto& folder : DictionaryFolders()) {
        std::error_code error;
        if (language == "en" && std::filesystem::exists(folder / "en_US.dic", error) &&
            std::filesystem::exists(folder / "en_US.aff", error))
            return folder / "en_US.dic";
        // A folder that cannot be opened sets the error instead of throwing, and the search moves
        // on to the next one.
        std::filesystem::directory_iterator entries(folder, error), end;
        for (; !error && entries != end; entries.increment(error)) {
            std::filesystem::path name = entries->path();
            std::string stem = name.stem().string();
            // The added underscore keeps "de" from matching a longer language code. Between
            // "de_AT" and "de_DE" the directory's own order decides, which is not sorted.
            if (name.extension() == ".dic" && stem.rfind(language + "_", 0) == 0 &&
                std::filesystem::exists(folder / (stem + ".aff"), error))
                return name;
        }
    }
    return {};
}

// UTF-16 to the dictionary's character set ("" when it cannot be converted).
std::string Encode(const UniChar* chars, int32_t length, const std::string& encoding) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(encoding.c_str(), &status), &ucnv_close);
    if (U_FAILURE(status))
        return {};
    // By default ICU writes a substitute for a character the set lacks, and Hunspell would then
    // judge a different word. Stopping turns this into a failure, and so into "".
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Four bytes for each UTF-16 unit and some spare; if that were still too small, ICU reports a
    // failure and the result is "".
    std::string out(static_cast<size_t>(length) * 4 + 8, '\0');
    int32_t written = ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const UChar*>(chars), length, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<size_t>(written));
    return out;
}

bool HoldsDigit(const UniChar* chars, int32_t length) {
    for (int32_t i = 0; i < length; ++i)
        if (u_isdigit(chars[i]))
            return true;
    return false;
}

// The dictionary's characters back to UTF-16 ("" when they cannot be converted).
std::u16string Decode(const std::string& bytes, const std::string& encoding) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(encoding.c_str(), &status), &ucnv_close);
    if (U_FAILURE(status))
        return {};
    // UTF-8 and the ISO 8859 sets never give more UTF-16 units than they have bytes.
    std::u16string out(bytes.size() + 8, u'\0');
    int32_t written = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()),
                                    static_cast<int32_t>(out.size()), bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<size_t>(written));
    return out;
}

// An owned copy that can outlive the string as a set key. Keys compare unit by unit, so "Word" and
// "word" are different entries.
std::u16string Units(const NSString* string) {
    return std::u16string(reinterpret_cast<const char16_t*>(string->units()), string->length());
}

}  // namespace

NSSpellChecker::NSSpellChecker() = default;
NSSpellChecker::~NSSpellChecker() = default;

NSSpellChecker* NSSpellChecker::sharedSpellChecker() {
    // The initializer of a local static runs once, even when several threads make the first call
    // together.
    static NSSpellChecker* shared = [] {
        auto* checker = new NSSpellChecker;
        checker->makeImmortal();
        return checker;
    }();
    return shared;
}

// Takes no lock, since it touches none of the guarded members.
NSInteger NSSpellChecker::countWordsInString(const NSString* string, const NSString* language) const {
    if (!string || string->length() == 0)
        return 0;
    std::string locale = language && language->length() ? CFStringGetUTF8(language)
                                                         : NSLocale::currentLocale()->identifier();
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* words = ubrk_open(UBRK_WORD, locale.c_str(), string->units(),
                                      static_cast<int32_t>(string->length()), &status);
    // -1 sets a failed break apart from an empty string, which gives 0.
    if (U_FAILURE(status))
        return -1;
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> owner(words, &ubrk_close);
    // A segment is a word when its rule status is not "none" (spaces and
    // punctuation are segments of their own).
    NSInteger count = 0;
    // The status belongs to the segment that ends at the boundary just returned. "Hi, you" has
    // boundaries at 2, 3, 4 and 7; only the segments ending at 2 and 7 are words, so the count is
    // 2.
    ubrk_first(words);
    for (int32_t end = ubrk_next(words); end != UBRK_DONE; end = ubrk_next(words))
        if (ubrk_getRuleStatus(words) != UBRK_WORD_NONE)
            ++count;
    return count;
}

// Must not take fLock: DictionaryFor calls this with the lock held, and std::mutex cannot be
// locked twice by one thread. It searches the folders on each call and does not use the cache.
NSString* NSSpellChecker::language() const {
    std::string current = NormalizedLanguage(NSLocale::currentLocale()->identifier());
    std::string chosen = !FindDictionary(current).empty() ? current : "en_US";
    return static_cast<NSString*>(const_cast<NSString*>(CFStringCreateWithUTF8(chosen))->autorelease());
}

// The caller must hold fLock. The result is never null, but its hunspell is when no dictionary was
// found. That outcome is cached too, so a dictionary installed later goes unnoticed for a name
// already asked for. Entries are never erased, which keeps the returned pointer valid. The key is
// the name asked for, so "en" and "en_US" are separate entries even when both load the same files.
NSSpellChecker::Dictionary* NSSpellChecker::DictionaryFor(const NSString* language) {
    std::string name = NormalizedLanguage(language && language->length() ? CFStringGetUTF8(language)
                                                                          : CFStringGetUTF8(this->language()));
    auto found = fDictionaries.find(name);
    if (found != fDictionaries.end())
        return found->second.get();
    auto dictionary = std::make_unique<Dictionary>();
    std::filesystem::path dic = FindDictionary(name);
    if (!dic.empty()) {
        std::filesystem::path aff = dic;
        aff.replace_extension(".aff");
        dictionary->hunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
        dictionary->encoding = dictionary->hunspell->get_dict_encoding();
        // Without a named character set ISO 8859-1 is assumed, so that Encode and Decode have a
        // converter to open.
        if (dictionary->encoding.empty())
            dictionary->encoding = "ISO-8859-1";
    }
    // Taken before the move below, which leaves the unique_ptr empty.
    Dictionary* result = dictionary.get();
    fDictionaries.emplace(name, std::move(dictionary));
    return result;
}

bool NSSpellChecker::hasDictionaryForLanguage(const NSString* language) const {
    std::lock_guard<std::mutex> hold(fLock);
    // The const_cast is needed because a lookup may add an entry to the cache.
    return const_cast<NSSpellChecker*>(this)->DictionaryFor(language)->hunspell != nullptr;
}

NSInteger NSSpellChecker::uniqueSpellDocumentTag() {
    std::lock_guard<std::mutex> hold(fLock);
    // Tags count up from 1 and are not handed out again after closing.
    return fNextTag++;
}

void NSSpellChecker::closeSpellDocumentWithTag(NSInteger tag) {
    std::lock_guard<std::mutex> hold(fLock);
    fIgnored.erase(tag);
}

void NSSpellChecker::ignoreWord(const NSString* word, NSInteger tag) {
    if (!word || word->length() == 0)
        return;
    std::lock_guard<std::mutex> hold(fLock);
    // The first word for a tag creates its list; the tag need not come from
    // uniqueSpellDocumentTag.
    fIgnored[tag].insert(Units(word));
}

bool NSSpellChecker::isWordIgnored(const NSString* word, NSInteger tag) const {
    if (!word)
        return false;
    std::lock_guard<std::mutex> hold(fLock);
    // Uses find, as operator[] would add an empty list for an unknown tag and is not available in
    // a const method.
    auto found = fIgnored.find(tag);
    return found != fIgnored.end() && found->second.count(Units(word)) > 0;
}

bool NSSpellChecker::isWordCorrect(const NSString* word, const NSString* language) {
    if (!word || word->length() == 0)
        return true;
    std::lock_guard<std::mutex> hold(fLock);
    Dictionary* dictionary = DictionaryFor(language);
    if (!dictionary->hunspell)
        return true;
    std::string encoded = Encode(word->units(), static_cast<int32_t>(word->length()), dictionary->encoding);
    // A word the dictionary's character set cannot express cannot be judged, so it passes as
    // correct.
    return encoded.empty() || dictionary->hunspell->spell(encoded);
}

// Checks the words that begin before to, starting with the one that contains from. The caller must
// hold fLock and pass a dictionary whose hunspell is not null. The counter is added to and not
// reset, so two passes can share it.
NSRange NSSpellChecker::FirstMisspellingIn(const NSString* string, NSInteger from, NSInteger to,
                                           Dictionary* dictionary, NSInteger tag, NSInteger* wordCount) {
    NSRange none = {NSNotFound, 0};
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* words = ubrk_open(UBRK_WORD, "en", reinterpret_cast<const UChar*>(string->units()),
                                      static_cast<int32_t>(string->length()), &status);
    if (U_FAILURE(status))
        return none;
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> owner(words, &ubrk_close);
    // Points into fIgnored, which stays unchanged while the caller holds the lock.
    const std::set<std::u16string>* ignored = nullptr;
    if (auto found = fIgnored.find(tag); found != fIgnored.end())
        ignored = &found->second;
    // ubrk_preceding looks strictly before its offset, so the + 1 lets a boundary at from itself
    // count. In "helo wrld", from 5 starts at 5, while from 2 goes back to 0 and "helo" is checked
    // whole.
    int32_t start = ubrk_preceding(words, static_cast<int32_t>(from) + 1);
    if (start == UBRK_DONE)
        start = 0;
    for (int32_t end = ubrk_following(words, start); end != UBRK_DONE && start < to;
         start = end, end = ubrk_next(words)) {
        if (end <= from)
            continue;
        int32_t kind = ubrk_getRuleStatus(words);
        // Numbers, kana and ideographs have statuses outside the letter range and are neither
        // counted nor checked. countWordsInString does count them: "abc 123" is two words there
        // and one here.
        if (kind < UBRK_WORD_LETTER || kind >= UBRK_WORD_LETTER_LIMIT)
            continue;
        // Counted before the tests below, so words with digits, ignored words and the misspelled
        // word itself are included.
        if (wordCount)
            ++*wordCount;
        const UniChar* chars = string->units() + start;
        int32_t length = end - start;
        if (HoldsDigit(chars, length))
            continue;
        if (ignored && ignored->count(std::u16string(reinterpret_cast<const char16_t*>(chars), length)))
            continue;
        std::string encoded = Encode(chars, length, dictionary->encoding);
        if (!encoded.empty() && !dictionary->hunspell->spell(encoded))
            return {static_cast<NSUInteger>(start), static_cast<NSUInteger>(length)};
    }
    return none;
}

NSRange NSSpellChecker::checkSpellingOfString(const NSString* string, NSInteger startingOffset,
                                              const NSString* language, bool wrap, NSInteger tag,
                                              NSInteger* wordCount) {
    NSRange none = {NSNotFound, 0};
    // Set first, so that the early returns below report "not counted".
    if (wordCount)
        *wordCount = -1;
    // An offset equal to the length is valid: the first pass finds nothing, and with wrap the
    // second covers the whole string.
    if (!string || startingOffset < 0 || startingOffset > static_cast<NSInteger>(string->length()))
        return none;
    std::lock_guard<std::mutex> hold(fLock);
    Dictionary* dictionary = DictionaryFor(language);
    if (!dictionary->hunspell)
        return none;
    NSInteger count = 0;
    NSInteger length = static_cast<NSInteger>(string->length());
    NSRange found = FirstMisspellingIn(string, startingOffset, length, dictionary, tag, &count);
    // For "helo world" from 5 with wrap, the first pass accepts "world" and the second, from 0 to
    // 5, returns {0, 4}; the count is then 2.
    if (found.location == NSNotFound && wrap && startingOffset > 0)
        found = FirstMisspellingIn(string, 0, startingOffset, dictionary, tag, &count);
    if (wordCount)
        *wordCount = count;
    return found;
}

bool NSSpellChecker::learnWord(const NSString* word, const NSString* language) {
    if (!word || word->length() == 0)
        return false;
    std::lock_guard<std::mutex> hold(fLock);
    Dictionary* dictionary = DictionaryFor(language);
    if (!dictionary->hunspell)
        return false;
    const std::string encoded = Encode(word->units(), static_cast<int32_t>(word->length()), dictionary->encoding);
    if (encoded.empty())
        return false;
    // Changes only the loaded dictionary in memory, not the files on disk. The word is recorded as
    // learned after it could be encoded and added; that record is one set shared by the languages.
    dictionary->hunspell->add(encoded);
    fLearned.insert(Units(word));
    return true;
}

bool NSSpellChecker::unlearnWord(const NSString* word, const NSString* language) {
    if (!word || word->length() == 0)
        return false;
    std::lock_guard<std::mutex> hold(fLock);
    // Tested before the dictionary is touched, so a word that was never learned is not removed
    // from the dictionary's own vocabulary.
    if (fLearned.erase(Units(word)) == 0)
        return false;
    Dictionary* dictionary = DictionaryFor(language);
    if (dictionary->hunspell)
        dictionary->hunspell->remove(
            Encode(word->units(), static_cast<int32_t>(word->length()), dictionary->encoding));
    return true;
}

bool NSSpellChecker::hasLearnedWord(const NSString* word) const {
    if (!word)
        return false;
    std::lock_guard<std::mutex> hold(fLock);
    return fLearned.count(Units(word)) > 0;
}

std::vector<std::u16string> NSSpellChecker::guessesForWord(const NSString* word, const NSString* language) {
    std::vector<std::u16string> guesses;
    if (!word || word->length() == 0)
        return guesses;
    std::lock_guard<std::mutex> hold(fLock);
    Dictionary* dictionary = DictionaryFor(language);
    if (!dictionary->hunspell)
        return guesses;
    const std::string encoded = Encode(word->units(), static_cast<int32_t>(word->length()), dictionary->encoding);
    if (encoded.empty())
        return guesses;
    // Keeps Hunspell's order and leaves out suggestions that cannot be turned back into UTF-16.
    for (const std::string& guess : dictionary->hunspell->suggest(encoded))
        if (std::u16string units = Decode(guess, dictionary->encoding); !units.empty())
            guesses.push_back(std::move(units));
    return guesses;
}
