#pragma once
// PELineIndex: the starts of the hard lines of a text record, 1 to n (line 0
// always starts at 0), kept in a gapped array so that an edit touches only the
// entries of the lines it changes, at two bytes a line.
//
// The entries in front of the array's gap are absolute offsets; those behind
// it are their distance from the end of the text, so that an edit in front of
// them changes none of them. The gap sits at the line of the latest edit;
// moving it converts the entries it passes. Each side is an ascending stack
// of values (the side behind the gap counted from the text's end) that keeps
// only the low 16 bits of each value; the high bits are the value's page of
// 65,536 units, found in the side's page table, which holds the position of
// each page's first value. A line longer than a page only leaves pages with
// no values. Lookups are binary searches: by line over the page table, by
// offset inside the offset's page.

#include "CoreFoundation/CFBase.h"

#include <vector>

class PELineIndex {
public:
    PELineIndex() = default;
    ~PELineIndex();
    PELineIndex(const PELineIndex&) = delete;
    PELineIndex& operator=(const PELineIndex&) = delete;

    // Rebuilds the index of a gapped text (see PERec for the layout). memFullErr
    // when memory fails (the index is emptied then).
    OSErr Rebuild(const UniChar* text, SInt32 textLength, SInt32 gapStart, SInt32 gapLength, bool formFeedBreaks);
    // Empties the index (text length 0).
    void Clear();

    // Number of line starts after line 0 (= the number of line breaks).
    SInt32 GetCount() const { return fFront.count + fBack.count; }
    // Start of hard line `line` (0 for line 0; clamped to 0..count).
    SInt32 GetLineStart(SInt32 line) const;
    // The hard line holding offset (0..text length): the number of line
    // starts <= offset.
    SInt32 GetLineOfOffset(SInt32 offset) const;

    // The text [start, end) of a text of oldTextLength units was replaced by
    // inserted[0, newLength). memFullErr when memory fails (nothing changed then).
    OSErr Replace(SInt32 start, SInt32 end, const UniChar* inserted, SInt32 newLength, SInt32 oldTextLength,
                  bool formFeedBreaks);

    // Bytes held by the index.
    size_t GetByteSize() const;

private:
    // One side's page table and count; its values' low bits live in fLows.
    struct Side {
        SInt32 count = 0;
        // pageStarts[p - 1]: the position of the side's first value of page p
        // or above (page 0 starts at 0); one entry per page up to the top
        // value's page.
        std::vector<SInt32> pageStarts;
        // blockPages[b]: the page of the value at position b * kBlock, so
        // that a position's page is looked for between two neighbours.
        std::vector<SInt32> blockPages;

        SInt32 PageOf(SInt32 position) const;
        SInt32 PageBegin(SInt32 page) const;
        // Notes a value pushed at position count.
        void NotePush(SInt32 value);
        // Makes the block table's entries of the blocks that begin at or
        // after position, once the page table holds every value's page.
        void FillBlockPagesFrom(SInt32 position);
        // Forgets the values from position newCount on.
        void TruncateTo(SInt32 newCount);
        // Room for pages and positions up to these, so that pushing never
        // allocates; bad_alloc when memory fails.
        void ReserveFor(SInt64 pages, SInt64 positions);
    };
    static constexpr int kBlockBits = 8;

    // The low bits of the front value at a position, and of the back value
    // counted from the text's end (0 is the last line start).
    UInt16& FrontLow(SInt32 position) const { return fLows[position]; }
    UInt16& BackLow(SInt32 position) const { return fLows[fCapacity - 1 - position]; }
    SInt32 FrontValue(SInt32 position) const { return fFront.PageOf(position) << 16 | FrontLow(position); }
    SInt32 BackValue(SInt32 position) const { return fBack.PageOf(position) << 16 | BackLow(position); }
    // The number of values <= value on a side.
    SInt32 CountFrontAtMost(SInt32 value) const;
    SInt32 CountBackAtMost(SInt32 value) const;

    void PushFront(SInt32 offset);
    void MoveGapTo(SInt32 line);
    OSErr Reserve(SInt32 extra, SInt64 textLength);

    UInt16* fLows = nullptr;
    SInt32 fCapacity = 0;
    Side fFront;  // absolute offsets, in fLows[0, count)
    Side fBack;   // distances from the end, in fLows[capacity - count, capacity)
    SInt32 fTextLength = 0;
};

// Whether the unit ends a hard line.
inline bool PEIsLineBreak(UniChar unit, bool formFeedBreaks) {
    return unit == 0x0A || (formFeedBreaks && unit == 0x0C);
}
