#pragma once
// XQLMTextIterator: a cursor over the gapped document text of a parameter
// block, kept by value; shared by the plug-ins and the host's own scanners. It stands at a character offset (the gap not
// counted) and reads the character there, or 0 outside the text it covers
// (0 .. End()). Copies are independent; nothing is owned: the block's text
// must outlive the iterator (the length of one message).

#include "languages/XQLMInterface.h"

#include <cstddef>

class XQLMTextIterator {
public:
    // The whole text, at offset 0.
    explicit XQLMTextIterator(const XQLMParamBlock& block) : XQLMTextIterator(block, 0) {}
    // The whole text, at offset.
    XQLMTextIterator(const XQLMParamBlock& block, SInt32 offset)
        : fText(block.text),
          fGapStart(block.gapStart),
          fGapLength(block.gapLength),
          fEnd(block.text ? SInt32(block.textLength) : 0),
          fOffset(offset) {}
    // The text up to start + count, at start.
    XQLMTextIterator(const XQLMParamBlock& block, SInt32 start, SInt32 count) : XQLMTextIterator(block, start) {
        if (start + count < fEnd)
            fEnd = start + count;
    }

    SInt32 Offset() const { return fOffset; }
    void SetOffset(SInt32 offset) { fOffset = offset; }
    // One past the last character covered.
    SInt32 End() const { return fEnd; }
    bool InBounds() const { return fOffset >= 0 && fOffset < fEnd; }

    // The character i places from the current one; 0 outside the text.
    UniChar CharAt(SInt32 i) const { return UnitAtOffset(fOffset + i); }
    UniChar CurrentChar() const { return UnitAtOffset(fOffset); }
    void Advance() { ++fOffset; }
    void Retreat() { --fOffset; }
    XQLMTextIterator& operator++() {
        ++fOffset;
        return *this;
    }
    XQLMTextIterator& operator--() {
        --fOffset;
        return *this;
    }

    // The character at an absolute offset; 0 outside the text.
    UniChar UnitAtOffset(SInt32 offset) const {
        if (offset < 0 || offset >= fEnd)
            return 0;
        const UInt32 at = UInt32(offset);
        return fText[at < fGapStart ? at : at + fGapLength];
    }

    // n bytes of the ASCII string s against the text from here on (outside
    // the text reads as 0): -1, 0 or 1 as the text is smaller, equal or
    // greater. At or past the end of the text both answer 0 at once.
    int Compare(const char* s, size_t n) const { return CompareFolding(s, n, false); }
    int CompareNoCase(const char* s, size_t n) const { return CompareFolding(s, n, true); }

private:
    int CompareFolding(const char* s, size_t n, bool fold) const {
        if (fOffset >= fEnd)
            return 0;
        for (size_t i = 0; i < n; ++i) {
            UniChar text = CharAt(SInt32(i));
            UniChar byte = UInt8(s[i]);
            if (fold) {
                text = Lower(text);
                byte = byte < 128 ? Lower(byte) : byte;
            }
            if (text != byte)
                return text < byte ? -1 : 1;
        }
        return 0;
    }
    static UniChar Lower(UniChar c) { return c >= 'A' && c <= 'Z' ? UniChar(c + 32) : c; }

    const UniChar* fText;
    UInt32 fGapStart;
    UInt32 fGapLength;
    SInt32 fEnd;
    SInt32 fOffset;
};
