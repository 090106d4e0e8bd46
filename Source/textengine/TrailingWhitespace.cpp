// Trailing white space of lines.

#include "textengine/TrailingWhitespace.h"

namespace {

// Splits the text at line feeds into start and length pairs, then counts white space backwards
// from the end of each line. One entry point reports the counted tails as ranges; the other hands
// back the lines shortened by them. Both treat text of no length as having no lines and turn a
// failed allocation into memFullErr.
std::vector<TrailingWhitespaceLine> BuildLines(const UniChar* text, long length) {
    std::vector<TrailingWhitespaceLine> lines;
    long start = 0;
    while (start < length) {
        long end = start;
        while (end < length && text[end] != '\n')
            ++end;
        lines.push_back({start, end - start});
        // Steps over the line feed: "a \nb" gives {0, 2} and {3, 1}. A final line feed adds no
        // empty line after it.
        start = end + 1;
    }
    return lines;
}

long CountTrailing(const UniChar* text, const TrailingWhitespaceLine& line) {
    long count = 0;
    // The length bound keeps a line of nothing but white space from running into the line before.
    while (count < line.length && IsTrailingWhitespaceCharacter(text[line.start + line.length - 1 - count]))
        ++count;
    return count;
}

}  // namespace

bool IsTrailingWhitespaceCharacter(UniChar c) {
    switch (c) {
    case 0x0009:
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
    }
}

OSErr FindTrailingWhitespaceRanges(const UniChar* text, long length, CRangeList* out) {
    if (!out || (!text && length > 0))
        return paramErr;
    if (length <= 0)
        return noErr;
    try {
        for (const TrailingWhitespaceLine& line : BuildLines(text, length)) {
            const long count = CountTrailing(text, line);
            if (count == 0)
                continue;
            const long end = line.start + line.length;
            // A first line "ab" with two spaces after it has count 2 and end 4, giving [2, 4).
            if (OSErr err = out->AddRange(SInt32(end - count), SInt32(end)))
                return err;
        }
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

bool LinesHaveTrailingWhitespace(const UniChar* text, long length, std::vector<TrailingWhitespaceLine>* lines,
                                 OSErr* err) {
    if (err)
        *err = noErr;
    if (!lines || (!text && length > 0)) {
        if (err)
            *err = paramErr;
        return false;
    }
    lines->clear();
    if (length <= 0)
        return false;
    try {
        *lines = BuildLines(text, length);
    } catch (const std::bad_alloc&) {
        if (err)
            *err = memFullErr;
        return false;
    }
    bool any = false;
    for (TrailingWhitespaceLine& line : *lines) {
        const long count = CountTrailing(text, line);
        // Each line must be shortened, so the loop goes on after the first find.
        line.length -= count;
        any = any || count > 0;
    }
    return any;
}
