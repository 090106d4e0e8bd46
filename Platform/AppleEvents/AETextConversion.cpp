// Text conversions of the built-in coercions, on ICU.

#include "AppleEvents/AETextConversion.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstring>
#include <memory>

namespace ae {

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// One Mac OS Roman converter per call: converters are not thread-safe, and the
// open is cheap once ICU has loaded the table.
ConverterPtr OpenMacRoman() {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open("macintosh", &status));
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    return converter;
}

}  // namespace

std::u16string MacRomanToUTF16(std::string_view bytes) {
    std::u16string out;
    if (bytes.empty())
        return out;
    ConverterPtr converter = OpenMacRoman();
    if (!converter)
        return out;
    out.resize(bytes.size() * 2 + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                   bytes.data(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return {};
    out.resize(size_t(length));
    return out;
}

std::string UTF16ToMacRoman(std::u16string_view text) {
    std::string out;
    if (text.empty())
        return out;
    ConverterPtr converter = OpenMacRoman();
    if (!converter)
        return out;
    // Each UTF-16 unit gives at most one byte (a pair gives one '?').
    out.resize(text.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_fromUChars(converter.get(), out.data(), int32_t(out.size()),
                                     reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return {};
    out.resize(size_t(length));
    return out;
}

std::u16string UTF8ToUTF16(std::string_view bytes) {
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0)
        bytes.remove_prefix(3);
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
    std::u16string text(size / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes, text.size() * 2);
    if (!text.empty() && text[0] == 0xFFFE) {
        for (auto& unit : text)
            unit = char16_t((unit >> 8) | (unit << 8));
    }
    if (!text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);
    return text;
}

}  // namespace ae
