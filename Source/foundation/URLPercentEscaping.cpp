// Percent-escaping of URL text, and the display form of escaped text.

#include "foundation/EntityEncoding.h"
#include "foundation/URL.h"
#include "foundation/UTF8Conversion.h"

#include <string>
#include <string_view>

namespace {

constexpr size_t kNone = std::u16string_view::npos;

bool IsHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLeadSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Where the modes' scans put the query start and the fragment mark.
struct Marks {
    // Both fields are indexes into the text being escaped, not into the output, which grows as
    // escapes are written. kNone means that no such mark was found.
    size_t queryStart = kNone;
    size_t fragmentMark = kNone;
};

Marks FindMarks(std::u16string_view text, UInt8 mode) {
    Marks marks;
    if (mode & kURLEscapeWebMode) {
        bool sawQuery = false;
        // Scanning backwards leaves both marks on the first of their kind. A "?" behind a "#"
        // moves queryStart to the "#": "a#b?c" gives 1 for both. So queryStart never lies behind
        // the first "?".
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
        // Only a "?" after the last "@" can start the query. In "a?b@h?s=x" queryStart is 5, so
        // the "?" at 1 becomes "%3F" and the one at 5 is kept.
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
        // Reached in web or mail mode only. Without a query start, or before it, a "?" is ordinary
        // text and is escaped.
        return marks.queryStart == kNone || i < marks.queryStart;
    case u'#':
        if (mode & kURLEscapeMarksAndPercent)
            return true;
        // Keeps numeric character references such as "&#38;" intact, in web mode or not.
        if (i > 0 && text[i - 1] == u'&')
            return false;
        // Only the first "#" can be the fragment mark: in web mode "a#b#c" becomes "a#b%23c".
        return !web || i != marks.fragmentMark;
    case u'%':
        if (mode & (kURLEscapeEveryPercent | kURLEscapeMarksAndPercent))
            return true;
        // An escape already in the text is left alone, so escaping twice does no harm: "%41"
        // stays, while "50%" becomes "50%25". The length test comes first and keeps both digit
        // reads inside the text.
        return !(i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]));
    default:
        // Printable ASCII not named above passes; control characters and everything beyond ASCII
        // are escaped.
        return !(c >= 33 && c <= 126);
    }
}

void AppendEscapedBytes(std::u16string& out, const UTF8Sequence& sequence) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    // The high four bits come first: U+00E9 has the UTF-8 bytes C3 A9 and is written "%C3%A9".
    for (UInt8 b = 0; b < sequence.count; ++b) {
        out.push_back(u'%');
        out.push_back(kHex[sequence.bytes[b] >> 4]);
        out.push_back(kHex[sequence.bytes[b] & 0xF]);
    }
}

// Escapes the unit at i as its UTF-8 bytes; a lead surrogate is converted
// together with the unit after it (which it consumes), unless it ends the
// text or stands before U+0000. Answers how many units were consumed.
size_t AppendEscapedCharacter(std::u16string& out, std::u16string_view text, size_t i) {
    UniChar c = text[i];
    if (IsLeadSurrogate(c) && i + 1 < text.size() && text[i + 1] != 0) {
        AppendEscapedBytes(out, UTF8ForUnitPair(c, text[i + 1]));
        return 2;
    }
    AppendEscapedBytes(out, UTF8ForUnit(c));
    return 1;
}

// Takes over the reference a Create function returned, so the caller must not release the string.
// The argument must not be null.
NSString* Autoreleased(CFStringRef string) {
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string)));
}

}  // namespace

NSString* PercentEscapeURLText(NSString* text, UInt8 mode) {
    if (!text || text->length() == 0)
        return NSString::string();
    std::u16string_view units = text->view();
    // The marks depend on the whole text, so they are found once before any character is judged.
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
    // Entities are written last, so the "&" and ";" they bring in are not judged by the escaping
    // rules above.
    if (mode & kURLEscapeEncodeEntities)
        escaped = EntityEncoding::stringWithEntitiesEncoded(
            escaped, kEntityEncodeAngleBrackets | kEntityEncodeAmpersands, kEntityMethodNamed);
    return escaped;
}

bool URLTextNeedsEscaping(NSString* text, UInt8 mode) {
    if (!text || text->length() == 0)
        return false;
    // Does the full escaping and compares, so the answer cannot drift from the rules above, but it
    // costs as much as escaping.
    return !PercentEscapeURLText(text, mode)->isEqualToString(text);
}

NSString* DisplayStringForURLText(NSString* text) {
    if (!text)
        return nullptr;
    // Entities go first because they were written around the escaped text. "%26amp;" is thus shown
    // as "&amp;"; the other order would decode it a second time, to "&".
    NSString* decoded = EntityEncoding::stringWithEntitiesDecoded(text, kEntityDecodeStrict);
    CFStringRef unescaped = CFURLCreateStringByReplacingPercentEscapesUsingEncoding(kCFAllocatorDefault, decoded,
                                                                                   CFSTR(""), kCFStringEncodingUTF8);
    return unescaped ? Autoreleased(unescaped) : decoded;
}
