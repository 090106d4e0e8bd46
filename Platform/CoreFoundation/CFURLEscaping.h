#pragma once
// Percent escaping and the byte encodings URLs are read and written in
// (private to the URL stand-in).

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFStringInternal.h"

#include <optional>
#include <string>
#include <string_view>

namespace urlescaping {

// RFC 3986: unreserved characters, and the reserved ones (gen-delims and
// sub-delims). Every other character is illegal in a URL and always escaped.
bool IsUnreserved(char16_t c);
bool IsReserved(char16_t c);
inline bool IsLegal(char16_t c) { return IsUnreserved(c) || IsReserved(c); }
inline bool IsHexDigit(char16_t c) { return cfstr::HexDigitValue(c) >= 0; }

// Text <-> bytes in an encoding: UTF-8, ASCII, Mac OS Roman, ISO Latin 1,
// Windows Latin 1 (and the UTF-16 forms for decoding). Nothing when the text
// or the bytes do not fit the encoding.
std::optional<std::string> Encode(std::u16string_view text, CFStringEncoding encoding);
std::optional<std::u16string> Decode(std::string_view bytes, CFStringEncoding encoding);

// Escapes every byte for which `escape(byte)` is true, and every byte of 0x80
// and above, as %XX (upper-case hex).
template <class Predicate> std::string EscapeBytes(std::string_view bytes, Predicate escape) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x80 || escape(byte)) {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

// Replaces every %XX by its byte (the text must be ASCII apart from escapes).
// Nothing for a malformed escape.
std::optional<std::string> UnescapeToBytes(std::u16string_view text);

// CFURLCreateStringByAddingPercentEscapes: illegal characters, plus those in
// `alsoEscape`, less those in `leaveUnescaped`, become escapes of their bytes
// in the encoding. Nothing when a character has no form in the encoding.
std::optional<std::u16string> AddPercentEscapes(std::u16string_view text, std::u16string_view leaveUnescaped,
                                                std::u16string_view alsoEscape, CFStringEncoding encoding);

// CFURLCreateStringByReplacingPercentEscapesUsingEncoding: every run of
// escapes is decoded in the encoding, except characters in `leaveEscaped`,
// which keep their escapes. Nothing when a run does not decode.
std::optional<std::u16string> ReplacePercentEscapes(std::u16string_view text, std::u16string_view leaveEscaped,
                                                    CFStringEncoding encoding);

std::u16string WidenASCII(std::string_view ascii);
std::string NarrowASCII(std::u16string_view text);

}  // namespace urlescaping
