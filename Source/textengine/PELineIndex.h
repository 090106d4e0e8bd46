#pragma once
// PELineIndex: the starts of the hard lines of a text record, 1 to n (line 0
// always starts at 0), kept in a gapped array so that an edit touches only the
// entries of the lines it changes.
//
// Entries before the array's gap hold absolute offsets; entries behind it hold
// their distance from the end of the text, so that an edit in front of them
// changes none of them. The gap sits at the line of the latest edit; moving it
// converts the entries it passes. Lookups are binary searches.

#include "CoreFoundation/CFBase.h"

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
    SInt32 GetCount() const { return fCount; }
    // Start of hard line `line` (0 for line 0; clamped to 0..count).
    SInt32 GetLineStart(SInt32 line) const;
    // The hard line holding offset: the number of line starts <= offset.
    SInt32 GetLineOfOffset(SInt32 offset) const;

    // The text [start, end) of a text of oldTextLength units was replaced by
    // inserted[0, newLength). memFullErr when memory fails (nothing changed then).
    OSErr Replace(SInt32 start, SInt32 end, const UniChar* inserted, SInt32 newLength, SInt32 oldTextLength,
                  bool formFeedBreaks);

    // Bytes held by the index.
    size_t GetByteSize() const { return static_cast<size_t>(fCapacity) * sizeof(SInt32); }

private:
    SInt32 EntryAt(SInt32 index) const {
        return index < fGapStart ? fEntries[index] : fTextLength - fEntries[index + fGapLength];
    }
    void MoveGapTo(SInt32 index);
    OSErr Reserve(SInt32 extra);

    SInt32* fEntries = nullptr;
    SInt32 fCapacity = 0;
    SInt32 fCount = 0;
    SInt32 fGapStart = 0;
    SInt32 fGapLength = 0;
    SInt32 fTextLength = 0;
};

// Whether the unit ends a hard line.
inline bool PEIsLineBreak(UniChar unit, bool formFeedBreaks) {
    return unit == 0x0A || (formFeedBreaks && unit == 0x0C);
}
