#pragma once
// CRangeList: the sorted set of text ranges behind multiple selections,
// found-text highlights and difference marks.
//
// Ranges can be added (merging with what they touch), removed (trimming and
// splitting what they cut) and shifted when the text is edited. With merging
// on (every new list) the ranges are kept sorted by start and disjoint; with
// merging off, additions are appended in the order they come. Subclasses draw
// through the virtual slots.
//
// Positions are offsets in UTF-16 units and are normalised on entry (the
// smaller of a and b starts the span). An operation given a negative position
// answers paramErr and changes nothing; the variants that report a change answer
// true then.

#include "foundation/VArray.h"
#include "Graphics/CGContext.h"
#include "Graphics/CGGeometry.h"

struct Range {
    SInt32 start;
    SInt32 end;

    bool operator==(const Range&) const = default;
};

class CRangeList {
public:
    explicit CRangeList(OSErr* err = nullptr);
    CRangeList(const CRangeList& other, OSErr* err);
    CRangeList(const CRangeList& other);
    virtual ~CRangeList();

    CRangeList& operator=(const CRangeList&) = delete;

    // Removes every range and zeroes the cached bounds.
    virtual OSErr Clear();
    virtual bool HasCustomDrawing() const;
    // Subclasses draw their ranges; the base only logs.
    virtual void Draw(SInt32 part, const CGRect* bounds, CGContextRef context);

    // Copies the ranges of other.
    OSErr Assign(const CRangeList& other);

    SInt32 GetCount() const { return fRanges.GetCount(); }
    // False, and 0, 0, when index is outside the list.
    bool GetRange(SInt32 index, SInt32* start, SInt32* end) const;
    // The first range's start and the last range's end; for an empty list the
    // cached values, and false.
    bool GetBounds(SInt32* first, SInt32* last) const;
    // Sets the cached bounds an empty list reports.
    void SetCachedBounds(SInt32 first, SInt32 last);
    SInt32 GetTotalLength() const;
    bool IsEqual(const CRangeList& other) const;
    bool operator==(const CRangeList& other) const { return IsEqual(other); }

    bool GetMerge() const { return fMerge; }
    void SetMerge(bool merge) { fMerge = merge; }
    const VArray<Range>& GetRanges() const { return fRanges; }

    // Finds the run of ranges that meet the span [min, max] of a sorted list:
    // true with its first index and length, or false with the index where a
    // range for the span would go. Without strict, ranges that only touch the
    // span meet it.
    bool FindRanges(SInt32 a, SInt32 b, SInt32* index, SInt32* count, bool strict) const;

    // The list becomes the single range {min, max}.
    OSErr SetRange(SInt32 a, SInt32 b);
    bool SetRange(SInt32 a, SInt32 b, OSErr* err);
    // Adds the span, merging with the ranges it meets.
    OSErr AddRange(SInt32 a, SInt32 b);
    bool AddRange(SInt32 a, SInt32 b, OSErr* err);
    // Takes the span out of the list: the union loses exactly the span.
    OSErr RemoveRange(SInt32 a, SInt32 b);
    bool RemoveRange(SInt32 a, SInt32 b, OSErr* err);
    // Add or remove each range of ranges in order; true when the list changed.
    bool AddRanges(const VArray<Range>& ranges, OSErr* err = nullptr);
    bool RemoveRanges(const VArray<Range>& ranges, OSErr* err = nullptr);
    // Removes n consecutive entries at index.
    OSErr RemoveRangesAt(SInt32 index, SInt32 n);
    bool RemoveRangesAt(SInt32 index, SInt32 n, OSErr* err);

    // The text [start, end) was replaced by newLength units: the ranges
    // follow the text.
    OSErr AdjustForEdit(SInt32 start, SInt32 end, SInt32 newLength);

protected:
    VArray<Range> fRanges;

private:
    Range RangeAt(SInt32 index) const { return fRanges.GetItemAt(index); }
    void RefreshBounds();
    bool FindFirstMeeting(SInt32 min, SInt32 max, bool strict, SInt32* index, bool* found) const;
    OSErr MergeInto(SInt32 index, SInt32 count, SInt32 min, SInt32 max, bool* changed);
    OSErr RemoveEmptyRanges(SInt32 index, SInt32 count, bool* changed);
    OSErr CutSpan(SInt32 first, SInt32 last, SInt32 min, SInt32 max, bool* changed);
    SInt32 FirstEndingAfter(SInt32 position) const;
    void ShiftAfterEdit(SInt32 editStart, SInt32 delta);

    SInt32 fFirstStart = 0;
    SInt32 fLastEnd = 0;
    bool fMerge = true;
};
