#pragma once
// KeywordSet: a set of words with a fast membership test and prefix
// completion, case-sensitive or not (the set's own comparison follows the
// rule). A case-sensitive set first rejects a word whose first code unit no
// keyword begins with. XQKeywordSet is the object form that owns one, so that
// sets can live in dictionaries and arrays.
//
// Life: the object owns its sets and releases them when it goes. Not
// thread-safe for changes; lookups of an unchanging set may run anywhere.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFCharacterSet.h"
#include "CoreFoundation/CFSet.h"
#include "foundation/ObjectRef.h"

#include <memory>

class KeywordSet {
public:
    explicit KeywordSet(bool caseSensitive);
    KeywordSet(CFArrayRef words, bool caseSensitive);

    // Every element that is a string (others are skipped).
    void AddKeywordArray(CFArrayRef words);
    // Adds the word when it is not a member yet.
    void AddKeyword(CFStringRef word);
    bool ContainsWord(CFStringRef word) const;
    // Replaces the words by a copy of the set (null: no words at all) and
    // rebuilds the first characters.
    void StoreSet(CFSetRef words, bool caseSensitive);
    // The members beginning with the prefix, sorted (+1); null with error set
    // as CFSetCreateArrayFromMembersWithPrefix sets it.
    CFArrayRef CreateCompletionArray(CFStringRef prefix, bool caseSensitive, long& error) const;

private:
    void AddWordToCharSets(CFStringRef word, bool caseSensitive);

    ObjectRef<CFMutableSetRef> fWords;
    ObjectRef<CFMutableCharacterSetRef> fFirstCharacters;
    bool fCaseSensitive;
};

class XQKeywordSet : public NSObject {
public:
    static XQKeywordSet* keywordSet(bool caseSensitive);
    static XQKeywordSet* keywordSetWithArray(NSArray* words, bool caseSensitive);
    const char* className() const override { return "XQKeywordSet"; }

    void addKeyword(NSString* word) { fSet->AddKeyword(word); }
    void addKeywordsFromArray(NSArray* words) { fSet->AddKeywordArray(words); }
    void replaceSetWithMembersOfSet(NSSet* words, bool caseSensitive) { fSet->StoreSet(words, caseSensitive); }
    bool containsWord(NSString* word) const { return fSet->ContainsWord(word); }
    // Autoreleased; *error receives the status.
    NSArray* completionsForWord(NSString* prefix, bool caseSensitive, long* error) const;

protected:
    explicit XQKeywordSet(std::unique_ptr<KeywordSet> set) : fSet(std::move(set)) {}
    ~XQKeywordSet() override = default;

private:
    std::unique_ptr<KeywordSet> fSet;
};
