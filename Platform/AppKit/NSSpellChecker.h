#pragma once
// NSSpellChecker: word counts (by the Unicode word-break rules of the
// language) and spelling over the Hunspell dictionaries installed on the
// system (/usr/share/hunspell, or the folders in the DICPATH environment
// variable, separated by colons).
//
// Spell documents are tags that keep their own lists of ignored words. When
// no dictionary for the language is installed, checking finds nothing and
// hasDictionaryForLanguage says so.

#include "CoreFoundation/CFString.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class NSSpellChecker : public NSObject {
public:
    static NSSpellChecker* sharedSpellChecker();

    // The number of words in the string for the language (an identifier such
    // as "en" or "de_CH"; null or empty for the current locale); -1 when the
    // text cannot be broken into words.
    NSInteger countWordsInString(const NSString* string, const NSString* language) const;

    // The language checked when a call gives none: the current locale's when
    // a dictionary for it is installed, else "en_US".
    NSString* language() const;
    // True when a dictionary for the language (null for language()) is
    // installed and could be loaded. "en" finds "en_US" and the like.
    bool hasDictionaryForLanguage(const NSString* language) const;

    // A new spell document tag (never 0); closing one forgets its ignored words.
    NSInteger uniqueSpellDocumentTag();
    void closeSpellDocumentWithTag(NSInteger tag);
    // The word is accepted in the spell document of tag from now on.
    void ignoreWord(const NSString* word, NSInteger tag);
    bool isWordIgnored(const NSString* word, NSInteger tag) const;

    // The first misspelled word at or after startingOffset ({NSNotFound, 0}
    // when there is none or no dictionary). With wrap the search goes on from
    // the start of the string up to startingOffset. Words holding digits and
    // words ignored in the tag's document are accepted. wordCount (when
    // given) gets the number of words passed, or -1 when not counted.
    NSRange checkSpellingOfString(const NSString* string, NSInteger startingOffset, const NSString* language,
                                  bool wrap, NSInteger tag, NSInteger* wordCount);
    // The dictionary's opinion of one word (true = spelled right); true
    // without a dictionary.
    bool isWordCorrect(const NSString* word, const NSString* language);

    // The user's words, accepted by the language's dictionary from now on
    // (for this process). False when there is no dictionary, or (unlearn)
    // when the word was not learned.
    bool learnWord(const NSString* word, const NSString* language = nullptr);
    bool unlearnWord(const NSString* word, const NSString* language = nullptr);
    bool hasLearnedWord(const NSString* word) const;
    // The dictionary's suggestions for a word, best first (none without a dictionary).
    std::vector<std::u16string> guessesForWord(const NSString* word, const NSString* language = nullptr);

    struct Dictionary;

protected:
    NSSpellChecker();
    ~NSSpellChecker() override;

private:
    Dictionary* DictionaryFor(const NSString* language);
    NSRange FirstMisspellingIn(const NSString* string, NSInteger from, NSInteger to, Dictionary* dictionary,
                               NSInteger tag, NSInteger* wordCount);

    mutable std::mutex fLock;
    std::map<std::string, std::unique_ptr<Dictionary>> fDictionaries;
    std::map<NSInteger, std::set<std::u16string>> fIgnored;
    std::set<std::u16string> fLearned;
    NSInteger fNextTag = 1;
};
