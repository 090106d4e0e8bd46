#pragma once
// VisibleTextIterator: a walker over the gapped UTF-16 text of a text record
// that steps over collapsed fold ranges. The queries below tell a caller where
// the walk stands relative to the folds; they read the fields and never change
// them.

#include "CoreFoundation/CFBase.h"

class CFoldList;
struct PERec;

class VisibleTextIterator {
public:
    // Answers of the queries when there is no fold to ask about.
    static constexpr SInt32 kNoPreviousFoldEnd = static_cast<SInt32>(0x80000001u);
    static constexpr SInt32 kNoFoldOffset = 0x7FFFFFFF;
    // What a collapsed fold reads as.
    static constexpr UniChar kFoldCharacter = 0x2026;

    VisibleTextIterator() = default;
    // An iterator over `buffer`, whose gap of `gapLength` units begins at
    // `gapStart`, standing at `current` and at fold `foldIndex` of `folds`
    // (null when the view has no folds).
    VisibleTextIterator(const UniChar* buffer, SInt32 gapStart, SInt32 gapLength, const UniChar* current,
                        const CFoldList* folds, SInt32 foldIndex)
        : fBuffer(buffer), fGapStart(gapStart), fGapLength(gapLength), fCurrent(current), fFolds(folds),
          fFoldIndex(foldIndex) {}

    // The end of the fold before the current fold index; kNoPreviousFoldEnd
    // without a fold list or when there is no such fold.
    SInt32 GetPreviousFoldEnd() const;
    // The text offset of the current pointer (its distance from the buffer's
    // start in UTF-16 units, less the gap when it lies past the gap start);
    // kNoFoldOffset without a fold list or once the fold index has passed the last fold.
    SInt32 GetCurrentOffset() const;
    // The end of the fold at the current fold index; kNoFoldOffset without a
    // fold list or when there is no such fold.
    SInt32 GetFoldEnd() const;

    // A walk over the record's text, stepping over the top-level folds of
    // `folds` (may be null), standing at offset (clamped; an offset inside a
    // fold stands at the fold's start).
    VisibleTextIterator(const PERec* record, const CFoldList* folds, SInt32 offset);

    // The offset the walk stands at (0 to the text length).
    SInt32 GetOffset() const;
    // The code unit at the walk's place: U+2026 at the start of a fold, 0 at the end.
    UniChar GetCharacter() const;
    // Whether the walk stands at the start of a fold.
    bool AtFoldStart() const;
    // One step forward (a fold is one step) / backward; false at the text's end / start.
    bool Next();
    bool Previous();
    // The start of the fold at the current fold index, or kNoFoldOffset.
    SInt32 GetFoldStart() const;

    // The fields the walk keeps.
    const UniChar* fBuffer = nullptr;
    SInt32 fGapStart = 0;
    SInt32 fGapLength = 0;
    const UniChar* fCurrent = nullptr;
    const CFoldList* fFolds = nullptr;
    SInt32 fFoldIndex = 0;
    SInt32 fLength = 0;  // text length (units), when made from a record

private:
    void MoveTo(SInt32 offset);
};
