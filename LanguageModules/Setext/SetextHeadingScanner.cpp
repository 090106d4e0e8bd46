/*
 * Walks the text once, holding each line against the one before it: a non-empty line of equal kept
 * length, made up wholly of "=" or "-", turns the previous line into a title. A section's end is
 * known only once the next title or the end of the text is reached, so an entry is added first and
 * closed and folded later. The list must start empty, because the heading count doubles as the
 * last entry's index.
 */
#include "Setext/SetextHeadingScanner.h"

#include <algorithm>

namespace {

constexpr SInt32 kKeptLength = 255;
constexpr UInt32 kHeadingFoldKind = 1;

// The document's own line break (LF), and CR, end a line; CR LF is one break.
bool IsLineEnd(UniChar c) { return c == '\r' || c == '\n'; }

}  // namespace

SetextHeadingScanner::SetextHeadingScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block), fCallbacks(callbacks), fText(block.text), fLength(block.text ? SInt32(block.textLength) : 0) {}

OSErr SetextHeadingScanner::scan() {
    OSErr status = noErr;
    UInt32 headings = 0;
    Line previous;
    for (SInt32 at = 0; at < fLength && status == noErr;) {
        SInt32 next = 0;
        const Line line = readLine(at, &next);
        // A default previous line has length 0, so neither the first line nor a blank line can
        // pass as an underline.
        if (line.keptLength != 0 && line.keptLength == previous.keptLength) {
            const UniChar underline = fText[line.start] == '=' ? '=' : '-';
            if (headings == 0 && underline == '=')
                fFirstHeadingIsEquals = true;
            UInt32 index = 0;
            if (isUnderline(line, underline) && (status = addHeading(previous, underline, &index)) == noErr) {
                if (previous.start != 0 && index != 0)
                    closeHeading(index - 1, previous.start - 1);
                ++headings;
            }
        }
        previous = line;
        at = next;
    }
    // Runs after a failed add as well, so the last listed heading is still closed while status
    // keeps the error.
    if (headings > 0)
        closeHeading(headings - 1, fLength);
    return status;
}

SetextHeadingScanner::Line SetextHeadingScanner::readLine(SInt32 start, SInt32* next) const {
    SInt32 at = start;
    while (at < fLength && !IsLineEnd(fText[at]))
        ++at;
    // For a last line without a break this is fLength + 1, which still ends the scan loop.
    SInt32 after = at + 1;
    if (at + 1 < fLength && fText[at] == '\r' && fText[at + 1] == '\n')
        ++after;
    *next = after;
    return Line{start, std::min(at - start, kKeptLength)};
}

bool SetextHeadingScanner::isUnderline(const Line& line, UniChar underline) const {
    for (SInt32 i = 0; i < line.keptLength; ++i)
        if (fText[line.start + i] != underline)
            return false;
    return true;
}

OSErr SetextHeadingScanner::addHeading(const Line& title, UniChar underline, UInt32* index) {
    XQLMProcInfo entry{};
    entry.start = entry.selectionStart = entry.firstVisible = UInt32(title.start);
    entry.end = entry.selectionEnd = UInt32(title.start + title.keptLength);
    entry.depth = underline == '-' && fFirstHeadingIsEquals ? 1 : 0;
    entry.nameLength = UInt32(title.keptLength);
    const XQLMScanFunctionsData& data = fBlock.data.scanFunctions;
    if (OSErr err = fCallbacks.addToTokenBuffer(data.tokens, fText + title.start, entry.nameLength, &entry.nameOffset))
        return err;
    return fCallbacks.addProcToList(data.functions, &entry, index);
}

// Ends the heading at `index` at `end` and folds its section below its
// underline, unless it is a "=" heading of a document that opens with one
// (those stay open).
void SetextHeadingScanner::closeHeading(UInt32 index, SInt32 end) {
    XQLMProcInfo entry{};
    if (fCallbacks.getProcInfo(fBlock.data.scanFunctions.functions, index, &entry) != noErr)
        return;
    if (fFirstHeadingIsEquals && entry.depth == 0)
        return;
    entry.end = UInt32(end);
    fCallbacks.updateProcInfo(fBlock.data.scanFunctions.functions, index, &entry);
    // Equals start + 2 * length + 2: title, underline and a one-character break after each. A
    // title at 0 of length 5 gives 12; with the next title at 20, end is 19 and the fold length 6,
    // covering 12 to 17.
    const SInt32 foldStart = 2 * SInt32(entry.selectionEnd) - SInt32(entry.start) + 2;
    const SInt32 foldLength = SInt32(entry.end) - foldStart - 1;
    if (foldLength > 0)
        fCallbacks.addFoldRange(foldStart, foldLength, kHeadingFoldKind);
}
