#pragma once
// RunArray: the colouring runs of one text, XQLMRunRec records ordered by
// start. The text storage owns one through a RunArray* variable (its run
// array slot); every operation takes the address of that variable. A run's
// kind is stored as the pointer given (run kinds are long-lived strings).
//
// The records lie in blocks of a few thousand, each with its own shift
// added to the starts it stores, so that an edit in the middle of a large
// text costs what it changes plus one addition per later block, not a pass
// over every later run: runs are inserted and removed inside one block (a
// block grown too large is split), and moving every later run by an edit's
// length adjusts the rest of one block and the later blocks' shifts.
//
// Failure: appends answer false and leave the array as it was (null array,
// locked array, no memory); the other operations do nothing for arguments
// outside the array. Not thread-safe: the owner serialises access.

#include "languages/XQLMInterface.h"

#include <memory>
#include <vector>

class RunArray {
public:
    SInt16 locked = 0;      // appends fail while non-zero
    bool hasBuffer = true;  // false for a copy whose buffer could not be made

    SInt32 count() const { return fCount; }
    bool empty() const { return fCount == 0; }
    // The run at index (0 <= index < count()) with its current start.
    XQLMRunRec at(SInt32 index) const;
    SInt32 StartAt(SInt32 index) const;
    XQLMRunRec front() const { return at(0); }
    XQLMRunRec back() const { return at(fCount - 1); }
    // Every run in order (a copy: for comparisons and listings).
    std::vector<XQLMRunRec> Records() const;

    // Replaces the run at index.
    void Set(SInt32 index, const XQLMRunRec& run);
    // Inserts count records at index (0 <= index <= count()); false when
    // memory runs out (the array is then as it was).
    bool Insert(SInt32 index, const XQLMRunRec* runs, SInt32 count);
    // Inserts count runs of source from its first index.
    bool InsertFrom(SInt32 index, const RunArray& source, SInt32 first, SInt32 count);
    void Erase(SInt32 index, SInt32 count);
    // Adds delta to the start of every run from first to the end.
    void Shift(SInt32 first, SInt32 delta);

private:
    struct Block {
        std::vector<XQLMRunRec> runs;  // starts stored less shift (wrapping)
        UInt32 shift = 0;
        SInt32 first = 0;              // the index of its first run in the array
    };
    // The block holding index (the last block for index == count()); -1 when there are none.
    SInt32 BlockOf(SInt32 index) const;
    // Renumbers the first indexes of the blocks from block on.
    void Renumber(SInt32 block);
    // Splits a block that grew too large into blocks of the usual size.
    void SplitIfLarge(SInt32 block);
    template <typename RunAt>
    bool InsertRuns(SInt32 index, SInt32 count, const RunAt& runAt);

    std::vector<Block> fBlocks;
    SInt32 fCount = 0;
    mutable SInt32 fLastBlock = 0;  // where the last look-up landed (runs are mostly read in order)
};

// The kinds of the zero-length records that open and close an embedded language.
extern NSString* const kXQLMEmbeddedStartRunKind;  // "com.orvane.xqlm.embedded-start"
extern NSString* const kXQLMEmbeddedEndRunKind;    // "com.orvane.xqlm.embedded-end"

void RunArrayCreate(RunArray** array);
// Frees the array and sets the variable to null (a null variable is left alone).
void RunArrayDispose(RunArray** array);
bool RunArrayAppendRun(RunArray** array, OSType language, NSString* kind, SInt32 start, SInt32 length);
// Appends count records of the source from its first index (the range must
// lie within the source); a count of 0 or less succeeds at once.
bool RunArrayAppendRunsFrom(RunArray** destination, RunArray** source, SInt32 first, SInt32 count);
void RunArrayRemoveRuns(RunArray** array, SInt32 first, SInt32 count);
// Adds delta to the start of every run from first to the end.
void RunArrayOffsetRuns(RunArray** array, SInt32 first, SInt32 delta);
// Replaces the runs [first, first + removeCount) with those of `with` (an
// overwrite in place when the counts agree); false when the array cannot take them.
bool RunArraySplice(RunArray** array, SInt32 first, SInt32 removeCount, const RunArray* with);
// A copy in *result; false (and null) for a null source. A copy whose buffer
// cannot be made is empty and refuses appends.
bool RunArrayCopy(RunArray** source, RunArray** result);
// The index of the run holding offset (binary search on starts): -1 before
// the first run or for an empty array; an embedded-start or -end marker at
// the offset gives the run after it.
SInt32 RunArrayFindRunAtOffset(RunArray** array, SInt32 offset);
