/*
 * Converts text to bytes and back in a given encoding, and writes or removes the percent escapes
 * of URL text. Encode and Decode handle UTF-8 by hand and pass single-byte encodings to tables
 * that are built once, partly through ICU, and then only read. AddPercentEscapes runs Encode on
 * each character it must escape, and ReplacePercentEscapes runs Decode on the bytes of one escaped
 * character at a time. Failure is all or nothing: a nullopt means that some character, byte or
 * escape did not convert, and no partial result is returned.
 */
#include "CoreFoundation/CFURLEscaping.h"

#include <unicode/ucnv.h>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace urlescaping {

namespace {

// U+FFFF is a Unicode noncharacter, so it cannot be confused with a character that a byte really
// maps to.
constexpr char16_t kNoCharacter = 0xFFFF;

// A single-byte encoding: the character of each byte (kNoCharacter for none)
// and the way back.
struct ByteTable {
    std::array<char16_t, 256> characters{};
    std::unordered_map<char16_t, unsigned char> bytes;
};

// If ICU cannot open the converter, the table comes back with no mappings, so Encode and Decode
// fail on any non-empty input in that encoding instead of crashing.
std::unique_ptr<ByteTable> MakeTableFromConverter(const char* name) {
    auto table = std::make_unique<ByteTable>();
    // The array starts zeroed, which would read as U+0000 for each byte, so the marker has to be
    // filled in before any early return.
    table->characters.fill(kNoCharacter);
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &error);
    if (U_FAILURE(error))
        return table;
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        UChar out[4];
        error = U_ZERO_ERROR;
        ucnv_reset(converter);
        // With the STOP callback an unmapped byte raises an error instead of yielding a substitute
        // character. The error code is cleared for each byte because ICU calls do nothing once it
        // holds a failure.
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        int32_t length = ucnv_toUChars(converter, out, 4, &in, 1, &error);
        // U+FFFD and 0x1A are refused as possible substitutes, so a byte counts as mapped only
        // when it gives one real character.
        if (U_SUCCESS(error) && length == 1 && out[0] != 0xFFFD && out[0] != 0x1A) {
            table->characters[byte] = out[0];
        } else if (byte == 0x1A && U_SUCCESS(error) && length == 1) {
            // Byte 0x1A legitimately maps to the control character 0x1A, which the test above
            // turned away.
            table->characters[byte] = out[0];
        }
    }
    ucnv_close(converter);
    // Going downwards lets the lowest byte win when several bytes share a character, since later
    // assignments overwrite earlier ones.
    for (int byte = 255; byte >= 0; --byte) {
        if (table->characters[byte] != kNoCharacter)
            table->bytes[table->characters[byte]] = static_cast<unsigned char>(byte);
    }
    return table;
}

// Bytes 128 to 255 keep the marker, so decoding one of them as ASCII fails.
std::unique_ptr<ByteTable> MakeASCIITable() {
    auto table = std::make_unique<ByteTable>();
    table->characters.fill(kNoCharacter);
    for (int byte = 0; byte < 128; ++byte) {
        table->characters[byte] = static_cast<char16_t>(byte);
        table->bytes[static_cast<char16_t>(byte)] = static_cast<unsigned char>(byte);
    }
    return table;
}

// Returns null for an encoding without a table, UTF-8 included. The map is never freed or changed
// after call_once, so the pointers stay valid for the life of the process and lookups from several
// threads need no lock.
const ByteTable* TableFor(CFStringEncoding encoding) {
    static std::once_flag once;
    static std::unordered_map<CFStringEncoding, std::unique_ptr<ByteTable>>* tables;
    std::call_once(once, [] {
        tables = new std::unordered_map<CFStringEncoding, std::unique_ptr<ByteTable>>;
        (*tables)[kCFStringEncodingASCII] = MakeASCIITable();
        (*tables)[kCFStringEncodingMacRoman] = MakeTableFromConverter("macintosh");
        (*tables)[kCFStringEncodingISOLatin1] = MakeTableFromConverter("ISO-8859-1");
        (*tables)[kCFStringEncodingWindowsLatin1] = MakeTableFromConverter("windows-1252");
    });
    auto found = tables->find(encoding);
    return found == tables->end() ? nullptr : found->second.get();
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::u16string> DecodeUTF8Strictly(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        auto lead = static_cast<unsigned char>(in[i]);
        char32_t cp;
        size_t extra;
        if (lead < 0x80) {
            cp = lead;
            extra = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            extra = 3;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the input fails here, before its missing bytes are
        // read: a lone C3 has extra = 1, and 0 + 1 >= 1.
        if (i + extra >= in.size() && extra > 0)
            return std::nullopt;
        for (size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(in[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each count of extra bytes. C0 AF decodes to 0x2F,
        // below 0x80, so this overlong "/" is refused.
        static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits
            // 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

std::optional<std::string> EncodeUTF8Strictly(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate must be followed at once by a low one; a stray half of either kind
            // fails the whole text.
            if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF)
                return std::nullopt;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra ++i skips the low half
            // just used.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC becomes E2 82 AC: the top four bits, then two groups of six.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

bool Contains(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }

// The length in bytes of the UTF-8 sequence that starts with `lead`.
size_t UTF8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // A continuation byte or one from F8 up cannot start a sequence. Counting it as one byte hands
    // it alone to the strict decoder, which refuses it.
    return 1;
}

}  // namespace

bool IsUnreserved(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool IsReserved(char16_t c) {
    switch (c) {
    // The general delimiters of RFC 3986, followed by its sub-delimiters. "%" is neither reserved
    // nor unreserved, so callers have to deal with it separately.
    case ':': case '/': case '?': case '#': case '[': case ']': case '@':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

// Accepts UTF-8 and the encodings that have a table; any other gives nullopt even for empty text.
// The tables work on single UTF-16 units, so a surrogate pair finds no byte and fails.
std::optional<std::string> Encode(std::u16string_view text, CFStringEncoding encoding) {
    if (encoding == kCFStringEncodingUTF8)
        return EncodeUTF8Strictly(text);
    const ByteTable* table = TableFor(encoding);
    if (!table)
        return std::nullopt;
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        auto found = table->bytes.find(c);
        if (found == table->bytes.end())
            return std::nullopt;
        out.push_back(static_cast<char>(found->second));
    }
    return out;
}

std::optional<std::u16string> Decode(std::string_view bytes, CFStringEncoding encoding) {
    if (encoding == kCFStringEncodingUTF8)
        return DecodeUTF8Strictly(bytes);
    if (encoding == kCFStringEncodingUTF16BE || encoding == kCFStringEncodingUTF16LE ||
        encoding == kCFStringEncodingUTF16) {
        // UTF-16 units take two bytes, so an odd count cannot be decoded.
        if (bytes.size() % 2)
            return std::nullopt;
        bool little = encoding == kCFStringEncodingUTF16LE;
        size_t start = 0;
        // Only plain UTF-16 looks for a byte order mark, and drops it: FF FE 41 00 gives "A".
        // Without a mark the bytes are read as big-endian. In the explicit BE and LE forms a mark
        // stays in the text as U+FEFF.
        if (encoding == kCFStringEncodingUTF16 && bytes.size() >= 2) {
            auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
            if (b0 == 0xFF && b1 == 0xFE) {
                little = true;
                start = 2;
            } else if (b0 == 0xFE && b1 == 0xFF) {
                start = 2;
            }
        }
        std::u16string out;
        for (size_t i = start; i + 1 < bytes.size(); i += 2) {
            auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
            out.push_back(static_cast<char16_t>(little ? (b1 << 8) | b0 : (b0 << 8) | b1));
        }
        return out;
    }
    const ByteTable* table = TableFor(encoding);
    if (!table)
        return std::nullopt;
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        char16_t c = table->characters[static_cast<unsigned char>(ch)];
        if (c == kNoCharacter)
            return std::nullopt;
        out.push_back(c);
    }
    return out;
}

// The result is raw bytes that need not be valid UTF-8 and may hold a NUL from "%00", so use its
// size and not a terminator.
std::optional<std::string> UnescapeToBytes(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%2F" passes and gives 0x2F, while "%2" fails.
            if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2]))
                return std::nullopt;
            out.push_back(static_cast<char>(cfstr::HexDigitValue(text[i + 1]) * 16 + cfstr::HexDigitValue(text[i + 2])));
            i += 2;
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Units are encoded singly, so a surrogate gives nullopt even when it is half of a
            // valid pair.
            auto utf8 = EncodeUTF8Strictly(text.substr(i, 1));
            if (!utf8)
                return std::nullopt;
            out += *utf8;
        }
    }
    return out;
}

std::optional<std::u16string> AddPercentEscapes(std::u16string_view text, std::u16string_view leaveUnescaped,
                                                std::u16string_view alsoEscape, CFStringEncoding encoding) {
    static const char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // leaveUnescaped is tested first, so it wins over alsoEscape and also lets characters
        // through that are not legal.
        if (Contains(leaveUnescaped, c) || (IsLegal(c) && !Contains(alsoEscape, c))) {
            out.push_back(c);
            continue;
        }
        // A high surrogate is encoded together with the unit after it, since half a pair has no
        // encoding. For an escaped é the encoding decides the output: %C3%A9 in UTF-8, %E9 in ISO
        // Latin 1.
        size_t units = (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
        auto bytes = Encode(text.substr(i, units), encoding);
        if (!bytes)
            return std::nullopt;
        for (char ch : *bytes) {
            auto byte = static_cast<unsigned char>(ch);
            out.push_back('%');
            out.push_back(static_cast<char16_t>(kHex[byte >> 4]));
            out.push_back(static_cast<char16_t>(kHex[byte & 0xF]));
        }
        i += units - 1;
    }
    return out;
}

std::optional<std::u16string> ReplacePercentEscapes(std::u16string_view text, std::u16string_view leaveEscaped,
                                                    CFStringEncoding encoding) {
    bool utf8 = encoding == kCFStringEncodingUTF8;
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out.push_back(text[i++]);
            continue;
        }
        // One character's escapes: a whole UTF-8 sequence, or one byte.
        auto byteAt = [&](size_t at) -> int {
            // -1 stands for a missing or malformed escape, which no byte value from 0 to 255 can
            // equal.
            if (at + 2 >= text.size())
                return -1;
            if (text[at] != '%' || !IsHexDigit(text[at + 1]) || !IsHexDigit(text[at + 2]))
                return -1;
            return cfstr::HexDigitValue(text[at + 1]) * 16 + cfstr::HexDigitValue(text[at + 2]);
        };
        int lead = byteAt(i);
        if (lead < 0)
            return std::nullopt;
        // In UTF-8 the lead byte tells how many escapes form the character: %C3 asks for two, so
        // %C3%A9 is decoded as one unit. Decoding the bytes singly would fail.
        size_t count = utf8 ? UTF8SequenceLength(static_cast<unsigned char>(lead)) : 1;
        std::string bytes(1, static_cast<char>(lead));
        for (size_t k = 1; k < count; ++k) {
            // An escape takes three units of text, so byte k of the character starts at i + 3 * k.
            // An unescaped character in that place fails the call.
            int next = byteAt(i + 3 * k);
            if (next < 0)
                return std::nullopt;
            bytes.push_back(static_cast<char>(next));
        }
        auto decoded = Decode(bytes, encoding);
        if (!decoded)
            return std::nullopt;
        // The original text is copied back, which keeps the case of its hex digits: "%2f" stays
        // "%2f" when "/" is in leaveEscaped. A character beyond U+FFFF decodes to two units and is
        // therefore always replaced.
        if (decoded->size() == 1 && Contains(leaveEscaped, (*decoded)[0]))
            out.append(text.substr(i, 3 * count));
        else
            out += *decoded;
        i += 3 * count;
    }
    return out;
}

// The input must be ASCII: where char is signed, byte E9 would widen to U+FFE9.
std::u16string WidenASCII(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Keeps just the low byte of each unit, so the text must be ASCII: U+0141 would come out as "A"
// (0x41).
std::string NarrowASCII(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(static_cast<char>(c));
    return out;
}

}  // namespace urlescaping
