// Text conversions of the built-in coercions: Mac OS Roman through the CFString encodings, UTF-8 on ICU.

#include "AppleEvents/AETextConversion.h"

#include "CoreFoundation/CFString.h"

#include <unicode/ustring.h>

#include <cstring>
#include <memory>

namespace ae {

// Mac OS Roman goes through the CFString encodings, so that the program has
// one table for it.

std::u16string MacRomanToUTF16(std::string_view bytes) {
    if (bytes.empty())
        return {};
    CFStringRef string = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                                 CFIndex(bytes.size()), kCFStringEncodingMacRoman, false);
    if (!string)
        return {};
    // The text is held in its own string before the CFString is released.
    std::u16string text = CFStringGetU16(string);
    CFRelease(string);
    return text;
}

std::string UTF16ToMacRoman(std::u16string_view text) {
    if (text.empty())
        return {};
    // The CFString borrows the caller's characters, and kCFAllocatorNull keeps it from freeing
    // them, so it must be released before text goes away.
    CFStringRef string = CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, text.data(), CFIndex(text.size()),
                                                            kCFAllocatorNull);
    std::string bytes(text.size(), '\0');  // one byte per unit at most (a pair gives one '?')
    CFIndex used = 0;
    CFStringGetBytes(string, CFRangeMake(0, CFIndex(text.size())), kCFStringEncodingMacRoman, '?', false,
                     reinterpret_cast<UInt8*>(bytes.data()), CFIndex(bytes.size()), &used);
    CFRelease(string);
    // Trims the unused tail: a letter and a surrogate pair are 3 units, but only 2 bytes are used.
    bytes.resize(size_t(used));
    return bytes;
}

std::u16string UTF8ToUTF16(std::string_view bytes) {
    // A leading byte order mark is not part of the text.
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0)
        bytes.remove_prefix(3);
    // UTF-8 never needs more UTF-16 units than it has bytes; the extra unit leaves room for ICU's
    // terminator. Two bytes C3 A9 get a buffer of 3 and give length 1.
    std::u16string out(bytes.size() + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &length, bytes.data(),
                         int32_t(bytes.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(size_t(length));
    return out;
}

std::string UTF16ToUTF8(std::u16string_view text) {
    // One unit takes at most 3 bytes, and a surrogate pair takes 4 for its two units. Malformed
    // units become U+FFFD, also 3 bytes.
    std::string out(text.size() * 3 + 1, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8WithSub(out.data(), int32_t(out.size()), &length, reinterpret_cast<const UChar*>(text.data()),
                       int32_t(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(size_t(length));
    return out;
}

std::u16string UnicodeTextFromBytes(const UInt8* bytes, size_t size) {
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string text(size / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes, text.size() * 2);
    // A mark that reads as FFFE shows the opposite byte order. Units FFFE 4100 are swapped to FEFF
    // 0041, and the next step removes the mark, leaving "A". Without a mark the host's order is
    // assumed.
    if (!text.empty() && text[0] == 0xFFFE) {
        for (auto& unit : text)
            unit = char16_t((unit >> 8) | (unit << 8));
    }
    if (!text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);
    return text;
}

}  // namespace ae
