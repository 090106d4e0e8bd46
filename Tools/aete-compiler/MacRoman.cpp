/*
 * Converts UTF-8 to Mac OS Roman through ICU, with a shortcut for plain ASCII. Both converters
 * stop at the first fault, so a text converts whole or gives no result.
 */
#include "MacRoman.h"

#include <unicode/ucnv.h>

#include <memory>

namespace aete {

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first character it cannot convert.
Converter OpenStrict(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    // ICU calls do nothing once status holds a failure, so one check after both callback calls
    // covers them.
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

}  // namespace

std::optional<std::string> MacRomanFromUTF8(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII bytes are the same in both encodings, and an empty text also leaves here.
    if (ascii)
        return std::string(utf8);
    Converter from = OpenStrict("UTF-8");
    Converter to = OpenStrict("macintosh");
    if (!from || !to)
        return std::nullopt;
    // Mac OS Roman takes one byte per character, so the buffer cannot overflow: "é" is 2 bytes in,
    // 20 reserved, 1 kept.
    std::string out(utf8.size() * 2 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    char* target = out.data();
    const char* source = utf8.data();
    // The flush argument makes a sequence cut off at the end an error.
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, utf8.data() + utf8.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<size_t>(target - out.data()));
    return out;
}

}  // namespace aete
