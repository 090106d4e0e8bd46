/*
 * Counts words in a single forward pass over UTF-16 units, without allocating for the text. The
 * outer loop skips to the next word start and counts it there; the inner loop then runs to the
 * word's end, stepping over joiners that tie two runs together. The decimal separator is read from
 * the C locale once per call. Cancelling is checked between words, so a very long word delays it.
 */
#include "textengine/CountWordsInCharacters.h"

#include "textengine/WordCharacters.h"

#include <chrono>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

constexpr auto kCancelLookInterval = std::chrono::milliseconds(330);

bool IsWhiteSpace(UniChar unit) { return std::iswspace(static_cast<wint_t>(unit)) != 0; }

// With a point as separator, "3.14" is one word, and so is "end.Next"; "end. Next" is two.
bool IsJoiner(UniChar unit, UniChar next, UniChar decimalSeparator) {
    if (unit == 0x27 || unit == 0x2019)
        return IsWordCharacter(next);
    return unit == decimalSeparator && !IsWhiteSpace(next);
}

}  // namespace

UniChar GetLocaleDecimalSeparator() {
    const std::lconv* conventions = std::localeconv();
    const char* point = conventions ? conventions->decimal_point : nullptr;
    if (!point || !*point)
        return '.';
    // An ASCII byte is the character itself. Anything else is decoded as a multibyte character of
    // the locale, with '.' when that fails or does not fit one unit.
    if (static_cast<unsigned char>(*point) < 0x80)
        return static_cast<UniChar>(*point);
    std::mbstate_t state{};
    wchar_t wide = 0;
    const size_t used = std::mbrtowc(&wide, point, std::strlen(point), &state);
    return used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2) || wide > 0xFFFF
               ? UniChar('.')
               : static_cast<UniChar>(wide);
}

UInt32 CountWordsInCharacters(const UniChar* chars, unsigned long count, dispatch_semaphore_t cancel) {
    return CountWordsInCharacters(chars, count, cancel, nullptr);
}

UInt32 CountWordsInCharacters(const UniChar* chars, unsigned long count, dispatch_semaphore_t cancel, bool* cancelled) {
    if (cancelled)
        *cancelled = false;
    if (!chars || count == 0)
        return 0;
    const UniChar decimalSeparator = GetLocaleDecimalSeparator();
    // Starting at the present time makes the first look happen before the first word.
    auto nextLook = std::chrono::steady_clock::now();
    UInt32 words = 0;
    unsigned long i = 0;
    for (;;) {
        if (cancel) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= nextLook) {
                if (dispatch_semaphore_wait(cancel, DISPATCH_TIME_NOW) == 0) {
                    if (cancelled)
                        *cancelled = true;
                    return 0;
                }
                nextLook = now + kCancelLookInterval;
            }
        }
        while (i < count && !IsWordCharacter(chars[i]))
            ++i;
        if (i >= count)
            return words;
        ++words;
        for (;;) {
            while (i < count && IsWordCharacter(chars[i]))
                ++i;
            // The last unit cannot join anything, and chars[i + 1] would lie beyond the text.
            if (i + 1 >= count)
                break;
            if (!IsJoiner(chars[i], chars[i + 1], decimalSeparator))
                break;
            ++i;  // the word goes on after the joiner
        }
    }
}
