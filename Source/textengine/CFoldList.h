#pragma once
// CFoldList: one level of a tree of fold ranges. The ranges of a level are
// sorted by start and do not overlap (ranges are half-open; touching ranges do
// not overlap); each may own a child level holding the ranges nested inside
// it. Two trees use it: a text storage's fold points (found by the language
// module) and a pane group's collapsed folds.
//
// A list owns its child levels. Statuses: paramErr for negative or inverted
// ranges, for a range that crosses one already in the tree, and for indexes
// outside a level; memFullErr when memory fails; array statuses pass through.

#include "foundation/CRangeList.h"
#include "foundation/VArray.h"

class CFoldList;

struct FoldRange {
    SInt32 start;
    SInt32 end;
    UInt32 kind;          // the module's kind; 0 for a fold made from a plain range
    CFoldList* children;  // the nested level, or null
};

class CFoldList : public VArray<FoldRange> {
public:
    CFoldList() = default;
    ~CFoldList() override;
    CFoldList(const CFoldList&) = delete;
    CFoldList& operator=(const CFoldList&) = delete;

    // The number of folds at this level.
    SInt32 Count() const { return GetCount(); }
    // The number of folds at this level and every nested one.
    SInt32 CountAll() const;
    // False, and both 0, when index is outside the level.
    bool GetRange(SInt32 index, SInt32* start, SInt32* end) const;
    // The range and kind at index; false outside the level.
    bool GetFold(SInt32 index, SInt32* start, SInt32* end, UInt32* kind) const;
    // The nested level of the fold at index, or null.
    CFoldList* GetChildren(SInt32 index) const;

    // Adds [start, end) of kind: into the deepest level whose fold encloses
    // it; folds of that level inside it become its children. A range equal to
    // one already there is accepted once (noErr, nothing added); so is an
    // empty range.
    OSErr AddFold(SInt32 start, SInt32 end, UInt32 kind);
    // Empties this level and every nested one.
    OSErr RemoveAll();
    // Becomes a deep copy of other.
    OSErr Assign(const CFoldList& other);

    // The text [start, end) was replaced by newLength units. A fold whose
    // inside holds the whole edit follows it (its end moves, its children are
    // adjusted); a fold the edit reaches otherwise is removed and its
    // adjusted children take its place; later folds shift by the difference.
    OSErr AdjustForEdit(SInt32 start, SInt32 end, SInt32 newLength);
    // Removes folds [index, index + count) of this level; their nested folds
    // take their place.
    OSErr RemoveFolds(SInt32 index, SInt32 count);

    // The first index and the count of this level's folds overlapping
    // [start, end): for an empty span, the folds holding or touching the
    // offset; false with the insertion index when none does.
    bool FindOverlapping(SInt32 start, SInt32 end, SInt32* index, SInt32* count) const;
    // The index of the fold exactly [start, end) at this level, or -1.
    SInt32 FindExact(SInt32 start, SInt32 end) const;
    // The innermost level (this one or below) holding a fold that encloses
    // [start, end], with that fold's index; null when none does.
    CFoldList* FindEnclosing(SInt32 start, SInt32 end, SInt32* index);
    // The level (this one or below) holding the fold exactly [start, end), with its index.
    CFoldList* FindLevelOf(SInt32 start, SInt32 end, SInt32* index);
    // Every fold as a range, each fold's nested ranges before it.
    OSErr CopyFlattened(VArray<Range>* out) const;

private:
    FoldRange FoldAt(SInt32 index) const { return GetItemAt(index); }
    // Moves the folds from index on, and every fold they hold, by delta.
    void ShiftFrom(SInt32 index, SInt32 delta);
    // A binary search of this level: the first fold whose start (or end)
    // lies after offset; the count when there is none.
    SInt32 FirstPast(SInt32 FoldRange::*bound, SInt32 offset) const;
    OSErr InsertHere(SInt32 start, SInt32 end, UInt32 kind);
    OSErr SpliceChildrenAt(SInt32 index, CFoldList* children);
};
