#pragma once
// CodelessCursor: a position in the gapped text of a parameter block, for
// the delimiter scanners of a codeless module. Offsets are logical (the gap
// not counted); reading at or past the end gives the end marker. Delimiters
// compare with the module's case rule (ASCII letters folded when it is not
// case-sensitive). A plain value over text the block's owner keeps alive.

#include "languages/XQLMTextIterator.h"

#include <string>

class CodelessCursor {
public:
    static constexpr UniChar kEndMarker = 0xFFFF;

    CodelessCursor(const XQLMParamBlock& block, bool caseSensitive, const UInt8* wordTable, SInt32 at = 0)
        : position(at),
          fText(block),
          fLength(fText.End()),
          fCaseSensitive(caseSensitive),
          fWordTable(wordTable) {}

    SInt32 Length() const { return fLength; }
    bool AtEnd() const { return position >= fLength; }
    UniChar UnitAt(SInt32 offset) const {
        return offset < 0 || offset >= fLength ? kEndMarker : fText.UnitAtOffset(offset);
    }
    UniChar Current() const { return UnitAt(position); }
    // A code unit below 128 whose word-table entry is "a".
    bool IsWordUnit(UniChar unit) const { return unit < 128 && fWordTable[unit] == 'a'; }

    // Whether the delimiter stands at the position (an empty one never does).
    bool TextMatches(const std::u16string& delimiter) const {
        if (delimiter.empty() || position + SInt32(delimiter.size()) > fLength)
            return false;
        for (size_t i = 0; i < delimiter.size(); ++i)
            if (!SameUnit(UnitAt(position + SInt32(i)), delimiter[i]))
                return false;
        return true;
    }
    // As TextMatches, but not when the delimiter ends in a word character
    // that a word character follows ("begin" in "beginning").
    bool MatchDelimiter(const std::u16string& delimiter) const {
        if (!TextMatches(delimiter))
            return false;
        return !(IsWordUnit(delimiter.back()) && IsWordUnit(UnitAt(position + SInt32(delimiter.size()))));
    }

    SInt32 position;

private:
    bool SameUnit(UniChar text, UniChar wanted) const {
        if (text == wanted)
            return true;
        return !fCaseSensitive && text < 128 && wanted < 128 && Lower(text) == Lower(wanted);
    }
    static UniChar Lower(UniChar c) { return c >= 'A' && c <= 'Z' ? UniChar(c + 32) : c; }

    XQLMTextIterator fText;
    SInt32 fLength;
    bool fCaseSensitive;
    const UInt8* fWordTable;
};
