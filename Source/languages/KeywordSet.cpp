#include "languages/KeywordSet.h"

#include "foundation/CFUtilities.h"

#include <cctype>

KeywordSet::KeywordSet(bool caseSensitive)
    : fWords(Adopt(caseSensitive ? CFSetCreateMutableCaseSensitive(nullptr, 0)
                                 : CFSetCreateMutableCaseInsensitive(nullptr, 0))),
      fFirstCharacters(Adopt(CFCharacterSetCreateMutable(nullptr))),
      fCaseSensitive(caseSensitive) {}

KeywordSet::KeywordSet(CFArrayRef words, bool caseSensitive) : KeywordSet(caseSensitive) { AddKeywordArray(words); }

void KeywordSet::AddKeywordArray(CFArrayRef words) {
    if (!words)
        return;
    for (CFIndex i = 0; i < CFArrayGetCount(words); ++i) {
        CFTypeRef item = CFArrayGetValueAtIndex(words, i);
        if (item && CFGetTypeID(item) == CFStringGetTypeID())
            AddKeyword(static_cast<CFStringRef>(item));
    }
}

void KeywordSet::AddKeyword(CFStringRef word) {
    if (!word || !fWords || ContainsWord(word))
        return;
    CFSetAddValue(fWords, word);
    AddWordToCharSets(word, fCaseSensitive);
}

bool KeywordSet::ContainsWord(CFStringRef word) const {
    if (!word || CFStringGetLength(word) == 0 || !fWords)
        return false;
    if (fCaseSensitive && !CFCharacterSetIsCharacterMember(fFirstCharacters, CFStringGetCharacterAtIndex(word, 0)))
        return false;
    return CFSetContainsValue(fWords, word);
}

void KeywordSet::AddWordToCharSets(CFStringRef word, bool caseSensitive) {
    if (!word || CFStringGetLength(word) == 0)
        return;
    UniChar first = CFStringGetCharacterAtIndex(word, 0);
    auto add = [this](UniChar unit) { CFCharacterSetAddCharactersInRange(fFirstCharacters, CFRangeMake(unit, 1)); };
    if (caseSensitive) {
        add(first);
    } else if (first < 128) {
        add(first);
        add(UniChar(toupper(first)));
    } else {
        add(word->lowercaseString()->characterAtIndex(0));
        add(word->uppercaseString()->characterAtIndex(0));
    }
}

void KeywordSet::StoreSet(CFSetRef words, bool caseSensitive) {
    fWords = nullptr;
    fFirstCharacters = Adopt(CFCharacterSetCreateMutable(nullptr));
    fCaseSensitive = caseSensitive;
    if (!words)
        return;
    fWords = Adopt(CFSetCreateMutableCopy(nullptr, 0, words));
    CFSetApplyFunction(
        fWords,
        [](const void* value, void* context) {
            auto* self = static_cast<KeywordSet*>(context);
            self->AddWordToCharSets(static_cast<CFStringRef>(value), self->fCaseSensitive);
        },
        this);
}

CFArrayRef KeywordSet::CreateCompletionArray(CFStringRef prefix, bool caseSensitive, long& error) const {
    return CFSetCreateArrayFromMembersWithPrefix(fWords, prefix, caseSensitive, error);
}

XQKeywordSet* XQKeywordSet::keywordSet(bool caseSensitive) {
    auto* made = new XQKeywordSet(std::make_unique<KeywordSet>(caseSensitive));
    return static_cast<XQKeywordSet*>(made->autorelease());
}

XQKeywordSet* XQKeywordSet::keywordSetWithArray(NSArray* words, bool caseSensitive) {
    auto* made = new XQKeywordSet(std::make_unique<KeywordSet>(words, caseSensitive));
    return static_cast<XQKeywordSet*>(made->autorelease());
}

NSArray* XQKeywordSet::completionsForWord(NSString* prefix, bool caseSensitive, long* error) const {
    long status = 0;
    CFArrayRef completions = fSet->CreateCompletionArray(prefix, caseSensitive, status);
    if (error)
        *error = status;
    return completions ? static_cast<NSArray*>(const_cast<NSArray*>(completions)->autorelease()) : nullptr;
}
