#include "AppKit/NSSpellChecker.h"

#include "CoreFoundation/CFLocale.h"

#include <unicode/ubrk.h>

#include <memory>

NSSpellChecker* NSSpellChecker::sharedSpellChecker() {
    static NSSpellChecker* shared = [] {
        auto* checker = new NSSpellChecker;
        checker->makeImmortal();
        return checker;
    }();
    return shared;
}

NSInteger NSSpellChecker::countWordsInString(const NSString* string, const NSString* language) const {
    if (!string || string->length() == 0)
        return 0;
    std::string locale = language && language->length() ? CFStringGetUTF8(language)
                                                         : NSLocale::currentLocale()->identifier();
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* words = ubrk_open(UBRK_WORD, locale.c_str(), string->units(),
                                      static_cast<int32_t>(string->length()), &status);
    if (U_FAILURE(status))
        return -1;
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> owner(words, &ubrk_close);
    // A segment is a word when its rule status is not "none" (spaces and
    // punctuation are segments of their own).
    NSInteger count = 0;
    ubrk_first(words);
    for (int32_t end = ubrk_next(words); end != UBRK_DONE; end = ubrk_next(words))
        if (ubrk_getRuleStatus(words) != UBRK_WORD_NONE)
            ++count;
    return count;
}
