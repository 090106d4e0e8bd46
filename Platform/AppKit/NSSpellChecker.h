#pragma once
// NSSpellChecker: only the word count (by the Unicode word-break rules of the
// language). There is no spelling dictionary here.

#include "CoreFoundation/CFString.h"

class NSSpellChecker : public NSObject {
public:
    static NSSpellChecker* sharedSpellChecker();

    // The number of words in the string for the language (an identifier such
    // as "en" or "de_CH"; null or empty for the current locale); -1 when the
    // text cannot be broken into words.
    NSInteger countWordsInString(const NSString* string, const NSString* language) const;

protected:
    ~NSSpellChecker() override = default;
};
