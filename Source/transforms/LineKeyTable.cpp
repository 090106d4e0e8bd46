/*
 * Cuts a text into lines and gives each a comparison key, in one pass from start to end.
 * BuildLineKeyTable checks the request and compiles the pattern once, then for each line looks for
 * a cancel, finds the line feed, makes the key and appends an element. Whole-line keys are ranges
 * of the text itself, while pattern keys pass through a scratch array into the caller's key
 * buffer. Keys are stored as offsets, not pointers, because that buffer may move as it grows. A
 * line without a match still gets its element, with the empty key.
 */
#include "transforms/LineKeyTable.h"

#include "find/GrepPattern.h"
#include "foundation/StProgressController.h"

#include <algorithm>
#include <array>

namespace {

constexpr UInt32 kProgressLineInterval = 100;

bool IsLeadingWhiteSpace(UniChar unit) { return unit == u' ' || unit == u'\t'; }

// Units of white space at the start of [text, text + length).
UInt32 LeadingWhiteSpaceLength(const UniChar* text, UInt32 length) {
    UInt32 skipped = 0;
    while (skipped < length && IsLeadingWhiteSpace(text[skipped]))
        ++skipped;
    return skipped;
}

// The compiled search pattern and the kept replacement of a pattern mode.
struct KeyPattern {
    RECntx search;
    RECntx replacement;
};

OSErr CompileKeyPattern(const LineKeyTableRequest& request, KeyPattern& pattern) {
    const std::u16string search = CFStringGetU16(request.searchPattern);
    if (OSErr err = OSErr(GrepPatternCompile(request.caseSensitive, false, search, &pattern.search)))
        return err;
    // Only this mode reads pattern.replacement; the others leave it as constructed.
    if (request.subPatternMode == kKeyIsReplacement)
        return OSErr(GrepPatternInitLiteral(CFStringGetU16(request.replacePattern), &pattern.replacement));
    return noErr;
}

// The pattern key of a line into scratch: its length (0 for no match or an empty key).
UInt32 PatternKey(const LineKeyTableRequest& request, KeyPattern& pattern, const UniChar* line, UInt32 length,
                  std::array<UniChar, kMaxPatternKeyLength>& scratch) {
    long matchStart = 0, matchEnd = 0;
    // Any status but noErr gives the empty key, a match stopped by the flag included; Cancelled
    // then reports the cancel before a following line.
    if (GrepPatternMatch(&pattern.search, false, false, line, 0, long(length), &matchStart, &matchEnd,
                         request.cancelFlag, 0) != noErr)
        return 0;
    switch (request.subPatternMode) {
    case kKeyIsEntireMatch: {
        if (matchStart < 0 || matchEnd <= matchStart || matchEnd > long(length))
            return 0;  // an empty match (or one that \K or a lookahead turned round)
        // The limit is also the size of scratch, so it keeps the copy in bounds: a match from 10
        // to 3000 has 2990 units, of which the first 2048 become the key.
        const UInt32 count = std::min<UInt32>(UInt32(matchEnd - matchStart), kMaxPatternKeyLength);
        std::copy_n(line + matchStart, count, scratch.data());
        return count;
    }
    case kKeyIsAllSubPatterns:
        if (GrepPatternGetSubpatternTextLength(&pattern.search) <= 0)
            return 0;
        return GrepPatternCopySubpatternText(&pattern.search, scratch.data(), kMaxPatternKeyLength);
    case kKeyIsReplacement:
        if (GrepPatternGetReplacementLength(&pattern.search, &pattern.replacement) <= 0)
            return 0;
        return GrepPatternExpandReplacement(&pattern.search, &pattern.replacement, scratch.data(),
                                            kMaxPatternKeyLength);
    default:
        return 0;
    }
}

bool Cancelled(const LineKeyTableRequest& request, UInt32 lineNumber) {
    if (request.cancelFlag && request.cancelFlag->load(std::memory_order_relaxed))
        return true;
    return request.progress && lineNumber % kProgressLineInterval == 0 && request.progress->DoProgress(-1);
}

}  // namespace

SInt16 SubPatternModeFromCode(OSType code) {
    switch (code) {
    case 'EntL': return kKeyIsEntireMatch;
    case 'ASub': return kKeyIsAllSubPatterns;
    case 'SubP': return kKeyIsReplacement;
    default: return kKeyIsWholeLine;
    }
}

// For modes 0 to 3 the code leads back to the same mode: 'null' has no case in
// SubPatternModeFromCode and lands in its default, the whole line.
OSType SubPatternModeCode(SInt16 mode) {
    switch (mode) {
    case kKeyIsEntireMatch: return 'EntL';
    case kKeyIsAllSubPatterns: return 'ASub';
    case kKeyIsReplacement: return 'SubP';
    default: return 'null';
    }
}

OSErr BuildLineKeyTable(LineKeyTable& table, const LineKeyTableRequest& request) {
    const bool patternMode = request.subPatternMode != kKeyIsWholeLine;
    if (patternMode && (!request.searchPattern || !request.keyBuffer ||
                        (request.subPatternMode == kKeyIsReplacement && !request.replacePattern)))
        return paramErr;
    KeyPattern pattern;
    if (patternMode)
        if (OSErr err = CompileKeyPattern(request, pattern))
            return err;
    // Shared by all lines and not initialised; only as many units as PatternKey returns may be
    // read from it.
    std::array<UniChar, kMaxPatternKeyLength> scratch;
    const UniChar* const text = request.text;
    UInt32 lineNumber = 0;
    try {
        // "a\n\nb" gives lines at 0, 2 and 3 with lengths 1, 0 and 1. "a\n" gives one, because the
        // offset after its line feed is already the length.
        for (UInt32 offset = 0; offset < request.length;) {
            if (Cancelled(request, ++lineNumber))
                return userCanceledErr;
            const UniChar* lineFeed = std::find(text + offset, text + request.length, UniChar(u'\n'));
            LineSortElement element;
            element.lineStart = offset;
            element.lineLength = UInt32(lineFeed - (text + offset));
            element.endsWithLineFeed = lineFeed != text + request.length;
            // An empty line takes neither branch: it keeps the empty key, and the pattern is not
            // tried on it.
            if (element.lineLength > 0 && !patternMode) {
                const UInt32 skipped = request.ignoreLeadingWhiteSpace
                                           ? LeadingWhiteSpaceLength(text + offset, element.lineLength)
                                           : 0;
                // With white space ignored, a line "\t ab" at offset 10 gets keyStart 12 and
                // keyLength 2. A line of nothing but white space fails this test and keeps the
                // empty key, 0 and 0.
                if (skipped < element.lineLength) {
                    element.keyStart = offset + skipped;
                    element.keyLength = element.lineLength - skipped;
                }
            } else if (element.lineLength > 0) {
                // The pattern sees the whole line, leading white space included, and the trimming
                // is done on the key it yields. Trimming first would change what a pattern
                // anchored at the line start can match.
                const UInt32 length = PatternKey(request, pattern, text + offset, element.lineLength, scratch);
                const UInt32 skipped =
                    request.ignoreLeadingWhiteSpace ? LeadingWhiteSpaceLength(scratch.data(), length) : 0;
                if (skipped < length) {
                    // The start must be taken before the append: with 5 units in the buffer, a key
                    // of 3 is stored as 5 and 3, and the buffer grows to 8.
                    element.keyStart = UInt32(request.keyBuffer->size());
                    element.keyLength = length - skipped;
                    request.keyBuffer->append(reinterpret_cast<const char16_t*>(scratch.data()) + skipped,
                                              element.keyLength);
                }
            }
            table.push_back(element);
            // This moves on by at least one unit, since a line of length 0 met here must have a
            // line feed, so the loop ends.
            offset += element.lineLength + (element.endsWithLineFeed ? 1 : 0);
        }
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}
