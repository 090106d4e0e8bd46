// Percent-escaping of URL text, and the display form of escaped text.

#include "foundation/EntityEncoding.h"
#include "foundation/URL.h"

#include <string>
#include <string_view>

namespace {

constexpr size_t kNone = std::u16string_view::npos;
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLeadSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Where the modes' scans put the query start and the fragment mark.
struct Marks {
    size_t queryStart = kNone;
    size_t fragmentMark = kNone;
};

Marks FindMarks(std::u16string_view text, UInt8 mode) {
    Marks marks;
    if (mode & kURLEscapeWebMode) {
        bool sawQuery = false;
        for (size_t i = text.size(); i-- > 0;) {
            if (text[i] == u'?') {
                marks.queryStart = i;
                sawQuery = true;
            } else if (text[i] == u'#') {
                marks.fragmentMark = i;
                if (sawQuery)
                    marks.queryStart = i;
            }
        }
    } else if (mode & kURLEscapeMailMode) {
        bool passedAt = false;
        for (size_t i = text.size(); i-- > 0;) {
            if (text[i] == u'@')
                passedAt = true;
            else if (text[i] == u'?' && !passedAt)
                marks.queryStart = i;
        }
    }
    return marks;
}

bool ShouldEscape(std::u16string_view text, size_t i, UInt8 mode, const Marks& marks) {
    const bool web = mode & kURLEscapeWebMode;
    const bool mail = mode & kURLEscapeMailMode;
    switch (char16_t c = text[i]) {
    case u' ':
    case u'"':
    case u'<':
    case u'>':
    case u'[':
    case u'\\':
    case u']':
    case u'^':
    case u'`':
    case u'{':
    case u'|':
    case u'}':
        return true;
    case u'/':
        return mode & kURLEscapeSlash;
    case u'@':
        return mode & kURLEscapeAt;
    case u';':
    case u'=':
        return mode & (kURLEscapeMarksAndPercent | kURLEscapeQueryMarks);
    case u'?':
        if (mode & (kURLEscapeMarksAndPercent | kURLEscapeQueryMarks))
            return true;
        if (!web && !mail)
            return false;
        return marks.queryStart == kNone || i < marks.queryStart;
    case u'#':
        if (mode & kURLEscapeMarksAndPercent)
            return true;
        if (i > 0 && text[i - 1] == u'&')
            return false;
        return !web || i != marks.fragmentMark;
    case u'%':
        if (mode & (kURLEscapeEveryPercent | kURLEscapeMarksAndPercent))
            return true;
        return !(i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]));
    default:
        return !(c >= 33 && c <= 126);
    }
}

void AppendEscapedUTF8(std::u16string& out, char32_t code) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    unsigned char bytes[4];
    size_t count;
    if (code < 0x80) {
        bytes[0] = static_cast<unsigned char>(code);
        count = 1;
    } else if (code < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        count = 2;
    } else if (code < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        count = 3;
    } else {
        bytes[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
        bytes[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        count = 4;
    }
    for (size_t b = 0; b < count; ++b) {
        out.push_back(u'%');
        out.push_back(kHex[bytes[b] >> 4]);
        out.push_back(kHex[bytes[b] & 0xF]);
    }
}

// Escapes the unit at i (with the unit after a lead surrogate); answers how
// many units were consumed.
size_t AppendEscapedCharacter(std::u16string& out, std::u16string_view text, size_t i) {
    char16_t c = text[i];
    if (IsLeadSurrogate(c)) {
        if (i + 1 >= text.size() || text[i + 1] == 0) {
            AppendEscapedUTF8(out, kReplacementCharacter);
            return 1;
        }
        char16_t next = text[i + 1];
        if (IsTrailSurrogate(next)) {
            AppendEscapedUTF8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(next) - 0xDC00));
        } else {
            AppendEscapedUTF8(out, kReplacementCharacter);
            AppendEscapedUTF8(out, IsSurrogate(next) ? kReplacementCharacter : char32_t(next));
        }
        return 2;
    }
    AppendEscapedUTF8(out, IsTrailSurrogate(c) ? kReplacementCharacter : char32_t(c));
    return 1;
}

NSString* Autoreleased(CFStringRef string) {
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string)));
}

}  // namespace

NSString* PercentEscapeURLText(NSString* text, UInt8 mode) {
    if (!text || text->length() == 0)
        return NSString::string();
    std::u16string_view units = text->view();
    Marks marks = FindMarks(units, mode);
    std::u16string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size();) {
        if (ShouldEscape(units, i, mode, marks)) {
            i += AppendEscapedCharacter(out, units, i);
        } else {
            out.push_back(units[i]);
            ++i;
        }
    }
    NSString* escaped = NSStringWithU16(std::move(out));
    if (mode & kURLEscapeEncodeEntities)
        escaped = EntityEncoding::stringWithEntitiesEncoded(
            escaped, kEntityEncodeAngleBrackets | kEntityEncodeAmpersands, kEntityMethodNamed);
    return escaped;
}

bool URLTextNeedsEscaping(NSString* text, UInt8 mode) {
    if (!text || text->length() == 0)
        return false;
    return !PercentEscapeURLText(text, mode)->isEqualToString(text);
}

NSString* DisplayStringForURLText(NSString* text) {
    if (!text)
        return nullptr;
    NSString* decoded = EntityEncoding::stringWithEntitiesDecoded(text, kEntityDecodeStrict);
    CFStringRef unescaped = CFURLCreateStringByReplacingPercentEscapesUsingEncoding(kCFAllocatorDefault, decoded,
                                                                                   CFSTR(""), kCFStringEncodingUTF8);
    return unescaped ? Autoreleased(unescaped) : decoded;
}
