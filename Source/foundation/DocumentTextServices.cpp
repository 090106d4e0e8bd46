/*
 * Works on raw UTF-16 or Mac Roman text for callers that hold buffers rather than string objects.
 * Line breaks are normalised to LF in two ways: the buffer version converts every kind of break,
 * while the string version converts only the kind it meets first. The searches share one set of
 * argument checks and answer an index into the whole text, not one relative to the start. The byte
 * search without case sensitivity relies on a folding table that is built once, on first use.
 */
#include "foundation/DocumentTextServices.h"

#include "foundation/AppUtilities.h"
#include "foundation/ObjectRef.h"

#include <mutex>

namespace NSStringDocumentAdditions {

NSString* stringByPrecomposingUnicodeCharacters(const UniChar* characters, unsigned length) {
    // A null pointer is accepted with length 0, which then gives an empty string.
    if (!characters && length)
        return nullptr;
    // The null deallocator keeps the temporary string from freeing the caller's characters when it
    // goes away.
    auto view = Adopt(CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, characters, length, kCFAllocatorNull));
    NSString* precomposed = view->precomposedStringWithCanonicalMapping();
    // The result must not refer to the caller's characters.
    CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, precomposed);
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(copy)));
}

}  // namespace NSStringDocumentAdditions

namespace {

constexpr UniChar kLineSeparator = 0x2028;
constexpr UniChar kParagraphSeparator = 0x2029;

}  // namespace

// Compacts in place: out never runs ahead of in, so no unread unit is overwritten. "a\r\nb" goes
// from 4 units to 3 and reports CRLF. Units past the returned count keep their old contents.
UInt32 ConvertLineBreaksToInternalForm(UniChar* text, UInt32 count, bool keepParagraphSeparators,
                                       int* outLineBreakStyle, bool* outHadLineBreak) {
    bool hadBreak = false;
    UInt32 out = 0;
    for (UInt32 in = 0; text && in < count; ++in) {
        UniChar c = text[in];
        int style = -1;
        if (c == '\r') {
            // The bounds test makes a CR in the last position count as a lone CR, even if an LF
            // would follow in the next buffer.
            style = (in + 1 < count && text[in + 1] == '\n') ? kLineBreakStyleCRLF : kLineBreakStyleCR;
            if (style == kLineBreakStyleCRLF)
                ++in;
        } else if (c == '\n') {
            style = kLineBreakStyleLF;
        } else if (c == kLineSeparator || (c == kParagraphSeparator && !keepParagraphSeparators)) {
            style = kLineBreakStyleUnicode;
        }
        if (style >= 0) {
            // Only the first break sets the style; later breaks of other kinds are converted
            // without being reported.
            if (!hadBreak && outLineBreakStyle)
                *outLineBreakStyle = style;
            hadBreak = true;
            c = '\n';
        }
        text[out++] = c;
    }
    if (outHadLineBreak)
        *outHadLineBreak = hadBreak;
    return text ? out : 0;
}

OSStatus CFStringConvertLineBreaksToInternalForm(CFMutableStringRef text, bool alsoParagraphSeparators,
                                                 int* outStyle, bool* outHadLineBreak) {
    if (outHadLineBreak)
        *outHadLineBreak = false;
    if (!text)
        return paramErr;
    std::u16string& units = text->storage();
    auto isUnicodeBreak = [&](UniChar c) {
        return c == kLineSeparator || (alsoParagraphSeparators && c == kParagraphSeparator);
    };
    int style = -1;
    // Stops at the first break, because style then is no longer negative. outStyle stays unwritten
    // when the loop finds none.
    for (size_t i = 0; i < units.size() && style < 0; ++i) {
        if (units[i] == '\r')
            style = (i + 1 < units.size() && units[i + 1] == '\n') ? kLineBreakStyleCRLF : kLineBreakStyleCR;
        else if (units[i] == '\n')
            style = kLineBreakStyleLF;
        else if (isUnicodeBreak(units[i]))
            style = kLineBreakStyleUnicode;
    }
    if (style < 0)
        return noErr;
    if (outStyle)
        *outStyle = style;
    if (outHadLineBreak)
        *outHadLineBreak = true;
    std::u16string converted;
    converted.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        UniChar c = units[i];
        // Tells a pair from a lone CR, so that each style touches only its own kind. With CR as
        // the first break, "a\rb\r\nc" becomes "a\nb\r\nc" and the later pair stays whole.
        bool crlf = c == '\r' && i + 1 < units.size() && units[i + 1] == '\n';
        if (style == kLineBreakStyleCR && c == '\r' && !crlf) {
            c = '\n';
        } else if (style == kLineBreakStyleCRLF && crlf) {
            // Steps over the LF of the pair, so that the two units become one.
            ++i;
            c = '\n';
        } else if (style == kLineBreakStyleUnicode && isUnicodeBreak(c)) {
            c = '\n';
        }
        converted.push_back(c);
    }
    units.swap(converted);
    // The units were replaced directly through storage(), so the string is told only after the new
    // ones are in place.
    text->storageChanged();
    return noErr;
}

long SearchTextForUniChars(const UniChar* text, long textLength, long startIndex, const UniChar* pattern,
                           long patternLength, bool caseSensitive) {
    // The start is checked before the subtraction, so the remaining length cannot be negative, and
    // no sum is formed that could overflow. A negative textLength also fails here, as any valid
    // start exceeds it.
    if (!text || !pattern || patternLength <= 0 || startIndex < 0 || startIndex > textLength ||
        patternLength > textLength - startIndex)
        return -1;
    if (caseSensitive) {
        std::u16string_view haystack(text, static_cast<size_t>(textLength));
        size_t found = haystack.find(std::u16string_view(pattern, static_cast<size_t>(patternLength)),
                                     static_cast<size_t>(startIndex));
        return found == std::u16string_view::npos ? -1 : static_cast<long>(found);
    }
    auto haystack = Adopt(CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, text, textLength, kCFAllocatorNull));
    auto needle =
        Adopt(CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, pattern, patternLength, kCFAllocatorNull));
    CFRange found;
    // The range limits where the match may lie, but found.location still counts from the beginning
    // of the text.
    bool matched = CFStringFindWithOptions(haystack, needle, CFRangeMake(startIndex, textLength - startIndex),
                                           kCFCompareCaseInsensitive, &found);
    return matched ? found.location : -1;
}

SInt32 SearchTextForCFString(const UniChar* text, SInt32 length, SInt32 start, CFStringRef pattern,
                             bool caseSensitive) {
    if (!pattern)
        return -1;
    // The cast loses nothing: the result is -1 or an index below length, itself an SInt32.
    return static_cast<SInt32>(
        SearchTextForUniChars(text, length, start, pattern->units(), pattern->length(), caseSensitive));
}

const UInt8* MacRomanCaseFoldingTable() {
    static UInt8 table[256];
    static std::once_flag once;
    // Every byte first maps to itself, so a byte whose folding fails keeps its own value.
    // call_once lets other threads wait until the table is filled.
    std::call_once(once, [] {
        for (int byte = 0; byte < 256; ++byte)
            table[byte] = static_cast<UInt8>(byte);
        UInt8 bytes[256];
        UniChar units[256];
        for (int byte = 0; byte < 256; ++byte)
            bytes[byte] = static_cast<UInt8>(byte);
        size_t consumed = 0, produced = 0;
        // Returning here leaves the identity table for good, since call_once counts a normal
        // return as done.
        if (MacRomanToUTF16(bytes, 256, &consumed, units, sizeof units, &produced) != noErr)
            return;
        for (int byte = 0; byte < 256; ++byte) {
            auto one = Adopt(CFStringCreateMutable(kCFAllocatorDefault, 0));
            CFStringAppendCharacters(one, &units[byte], 1);
            CFStringLowercase(one, nullptr);
            UInt8 lower = 0;
            // Lowercasing may change the length; only a single unit can stand for a single byte.
            if (CFStringGetLength(one) == 1) {
                UniChar folded = CFStringGetCharacterAtIndex(one, 0);
                // The input size is in bytes, 2 for one UniChar. A lower-case form without a Mac
                // Roman byte leaves the entry as it was.
                if (UTF16ToMacRoman(&folded, 2, &consumed, &lower, 1, &produced, false) == noErr && produced == 1)
                    table[byte] = lower;
            }
        }
    });
    return table;
}

long SearchTextForBytes(const unsigned char* text, long textLength, long startIndex, const unsigned char* pattern,
                        long patternLength, bool caseSensitive) {
    if (!text || !pattern || patternLength <= 0 || startIndex < 0 || startIndex > textLength ||
        patternLength > textLength - startIndex)
        return -1;
    const UInt8* fold = caseSensitive ? nullptr : MacRomanCaseFoldingTable();
    // Tries each position in turn and ends where the pattern no longer fits: with 10 bytes of text
    // and a pattern of 3, the last one tried is 7.
    for (long at = startIndex; at + patternLength <= textLength; ++at) {
        long k = 0;
        while (k < patternLength &&
               (fold ? fold[text[at + k]] == fold[pattern[k]] : text[at + k] == pattern[k]))
            ++k;
        if (k == patternLength)
            return at;
    }
    return -1;
}
