#pragma once
// PESelection: the selection of a pane as the text storage reads and sets it
// (undo preparation, replacing text, restoring the selection after an undo).
// The pane layer implements it over its group's selection; a pane reaches it
// through PEView::selection.

#include "CoreFoundation/CFBase.h"

#include <functional>

class CRangeList;

class PESelection {
public:
    virtual ~PESelection() = default;

    // The first start and last end of the selection.
    virtual void GetSelection(SInt32* start, SInt32* end) const = 0;
    // The number of ranges (1 for a single range or a caret).
    virtual SInt32 CountRanges() const = 0;
    // A new copy of the ranges (the caller deletes it); null with memFullErr.
    virtual CRangeList* CopyRanges(OSErr* err) const = 0;
    virtual void SetSelection(SInt32 start, SInt32 end) = 0;
    virtual OSErr SetRanges(const CRangeList& ranges) = 0;
    // The ranges chars will occupy once inserted over the selection (column:
    // the text's lines go into consecutive ranges); null and 0 for a single
    // selection without column.
    virtual OSErr MakeInsertionRanges(const UniChar* chars, SInt32 length, bool column, CRangeList** out) const = 0;
    // Runs work with the selection hidden.
    virtual void PerformWithSelectionHidden(const std::function<void()>& work) { work(); }
};
