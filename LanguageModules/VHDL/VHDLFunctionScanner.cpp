/*
 * Builds the function list by testing the first non-blank text of a line for a header keyword and
 * then skipping the rest of the line the header ends on. scan resets the host's two lists, lets
 * readHeader pick the pattern for the keyword, passes a complete Header to addEntry and resumes
 * behind it. The pattern readers fill the Header and answer with a Reading, where kEndOfScan is an
 * ordinary finish with noErr. fInPackageDeclaration carries over from header to header and decides
 * whether later subprograms are listed and how they are flagged.
 */
#include "VHDL/VHDLFunctionScanner.h"

#include "SharedSources/XQLMTextUtils.h"
#include "textengine/CLanguageModule.h"

namespace {

// The blanks of a header: tab, line feed, carriage return and space only.
bool IsHeaderBlank(UniChar c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

constexpr UInt32 kListDeclarationsOption = 0x1;
constexpr UInt32 kTypeEntryKind = 1;
constexpr UInt32 kDeclarationFlag = 1;

// The depth follows from the keyword alone, not from real nesting: a function is at 2 even when no
// architecture or package body precedes it.
enum HeaderDepth : UInt32 { kUnitDepth = 0, kBodyDepth = 1, kMemberDepth = 2 };

// These words must be lower case, because the comparison sets bit 0x20 in the document's character
// and leaves the word as it is.
const char* const kEntityWords[] = {"is"};
const char* const kArchitectureWords[] = {"of", "is"};

}  // namespace

// fEnd is computed from fIterator, so fIterator has to stay declared before it. Block and
// callbacks are held by reference and must outlive the scanner.
VHDLFunctionScanner::VHDLFunctionScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block),
      fCallbacks(callbacks),
      fIterator(block),
      fEnd(fIterator.End()),
      fListsDeclarations(block.data.scanFunctions.options & kListDeclarationsOption) {}

OSErr VHDLFunctionScanner::scan() {
    if (OSErr err = fCallbacks.resetTokenBuffer(fBlock.data.scanFunctions.tokens))
        return err;
    if (OSErr err = fCallbacks.resetProcList(fBlock.data.scanFunctions.functions))
        return err;
    SInt32 at = 0;
    while (at < fEnd) {
        if (charAt(at) == '-' && charAt(at + 1) == '-') {
            // This stops on the line break, not behind it; skipBlanks then passes the break, empty
            // lines and the next line's indentation together.
            at = nextLineBreak(at);
            if (at >= fEnd)
                return noErr;
        }
        at = skipBlanks(at);
        if (at >= fEnd)
            return noErr;
        Header header;
        switch (readHeader(at, &header)) {
        case Reading::kEndOfScan:
            return noErr;
        case Reading::kEntry:
            if (OSErr err = addEntry(header))
                return err;
            // A header may run over several lines, so the search for the next line starts at its
            // end, not at its keyword.
            at = header.end;
            break;
        case Reading::kNoHeader:
            break;
        }
        // Without a further break this gives fEnd + 1, which ends the loop.
        at = nextLineBreak(at) + 1;
    }
    return noErr;
}

// Sets depth, kind and flags from the keyword and leaves the offsets to the pattern reader. The
// number added to start is the keyword's length, so the two must change together.
VHDLFunctionScanner::Reading VHDLFunctionScanner::readHeader(SInt32 start, Header* header) {
    header->start = start;
    if (matchesNoCase(start, "architecture")) {
        header->depth = kBodyDepth;
        return readNamedHeader(header, start + 12, kArchitectureWords, 2);
    }
    if (matchesNoCase(start, "entity")) {
        header->depth = kUnitDepth;
        return readNamedHeader(header, start + 6, kEntityWords, 1);
    }
    if (matchesNoCase(start, "package")) {
        SInt32 at = skipBlanks(start + 7);
        if (at >= fEnd)
            return Reading::kEndOfScan;
        const bool body = matchesNoCase(at, "body");
        // Set before the rest of the header is read, and kept until the next package header:
        // entity and architecture headers do not reset it.
        fInPackageDeclaration = !body;
        if (body) {
            header->depth = kBodyDepth;
            at += 4;
        } else {
            header->depth = kUnitDepth;
        }
        return readNamedHeader(header, at, kEntityWords, 1);
    }
    // Without the option, subprograms in a package declaration are passed over, while those in
    // bodies are still listed.
    if (fListsDeclarations || !fInPackageDeclaration) {
        if (matchesNoCase(start, "procedure"))
            return readSubprogram(header, start + 9);
        if (matchesNoCase(start, "function"))
            return readSubprogram(header, start + 8);
    }
    if (fListsDeclarations && matchesNoCase(start, "component")) {
        header->depth = kMemberDepth;
        header->flags = kDeclarationFlag;
        const SInt32 at = skipBlanks(start + 9);
        if (at >= fEnd)
            return Reading::kEndOfScan;
        header->nameEnd = header->end = skipName(at);
        return Reading::kEntry;
    }
    // The value is the length of the keyword found, and 0 means neither matched.
    const SInt32 typeWord = matchesNoCase(start, "type") ? 4 : matchesNoCase(start, "subtype") ? 7 : 0;
    if (typeWord) {
        header->depth = kMemberDepth;
        header->kind = kTypeEntryKind;
        return readNamedHeader(header, start + typeWord, kEntityWords, 1);
    }
    return Reading::kNoHeader;
}

// At `at`: blanks and a name, then each word (blanks, the word, and before
// every word but the last blanks and another name). The entry's name ends
// with the last name; the header with the last word.
VHDLFunctionScanner::Reading VHDLFunctionScanner::readNamedHeader(Header* header, SInt32 at, const char* const* words,
                                                                  size_t wordCount) {
    at = skipBlanks(at);
    at = skipName(at);
    for (size_t i = 0; i < wordCount; ++i) {
        // Overwritten in each round, so the last name wins. For "architecture rtl of cpu is"
        // starting at 0, nameEnd is first 16 and then 23, and the header ends at 26; the entry is
        // named "architecture rtl of cpu".
        header->nameEnd = at;
        at = skipBlanks(at);
        for (const char* letter = words[i]; *letter; ++letter, ++at) {
            // A different word counts the same as the end of the text: the whole scan stops, and
            // this header gets no entry.
            if (at >= fEnd || (charAt(at) | 0x20) != UniChar(*letter))
                return Reading::kEndOfScan;
        }
        if (i + 1 < wordCount) {
            at = skipBlanks(at);
            at = skipName(at);
        }
    }
    header->end = at;
    return Reading::kEntry;
}

// "procedure" or "function" at header->start, at = just behind the keyword:
// blanks, then a name or an operator symbol in double quotes.
VHDLFunctionScanner::Reading VHDLFunctionScanner::readSubprogram(Header* header, SInt32 at) {
    header->depth = kMemberDepth;
    header->flags = fInPackageDeclaration ? kDeclarationFlag : 0;
    at = skipBlanks(at);
    if (at >= fEnd)
        return Reading::kEndOfScan;
    if (charAt(at) == '"') {
        // Steps off the opening quote before testing, or that quote would be taken for the closing
        // one. For function "+" starting at 0, the quotes are at 9 and 11 and the name ends at 12,
        // both quotes included.
        do {
            ++at;
        } while (at < fEnd && charAt(at) != '"');
        if (at >= fEnd)
            return Reading::kEndOfScan;
        ++at;
    } else {
        at = skipName(at);
    }
    header->nameEnd = header->end = at;
    return Reading::kEntry;
}

// Copies the document text from keyword to name end unchanged, including any line breaks between
// them, and hands it to the host.
OSErr VHDLFunctionScanner::addEntry(const Header& header) {
    fName.clear();
    for (SInt32 at = header.start; at < header.nameEnd; ++at)
        fName.push_back(charAt(at));
    XQLMProcInfo entry{};
    entry.start = entry.selectionStart = entry.firstVisible = UInt32(header.start);
    entry.end = entry.selectionEnd = UInt32(header.end);
    entry.depth = header.depth;
    entry.kind = header.kind;
    entry.flags = header.flags;
    entry.nameLength = UInt32(fName.size());
    const XQLMScanFunctionsData& data = fBlock.data.scanFunctions;
    // Has to come before addProcToList, because it supplies the nameOffset that the entry is
    // listed with.
    if (OSErr err = fCallbacks.addToTokenBuffer(data.tokens, fName.data(), entry.nameLength, &entry.nameOffset))
        return err;
    UInt32 index = 0;
    if (OSErr err = fCallbacks.addProcToList(data.functions, &entry, &index))
        return err;
    fCallbacks.updateProcInfo(data.functions, index, &entry);
    return noErr;
}

// Compares with bit 0x20 set, so 'E' (0x45) becomes 'e' (0x65). Nothing is required behind the
// word, so a longer word that starts with it matches too.
bool VHDLFunctionScanner::matchesNoCase(SInt32 at, const char* word) const {
    for (SInt32 i = 0; word[i]; ++i) {
        const UniChar c = charAt(at + i);
        if (c >= 128 || UniChar(c | 0x20) != UniChar(word[i]))
            return false;
    }
    return true;
}

SInt32 VHDLFunctionScanner::skipBlanks(SInt32 at) const {
    while (at < fEnd && IsHeaderBlank(charAt(at)))
        ++at;
    return at;
}

SInt32 VHDLFunctionScanner::skipName(SInt32 at) const {
    while (at < fEnd && xqlmchars::IsAlnum(charAt(at)))
        ++at;
    return at;
}

// The next carriage return or line feed at or after `at`; the end of the text when none.
SInt32 VHDLFunctionScanner::nextLineBreak(SInt32 at) const {
    while (at < fEnd && !xqlmchars::IsLineBreak(charAt(at)))
        ++at;
    return at;
}
