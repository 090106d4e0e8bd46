#pragma once
// CFoldList: the collapsed (folded) ranges of a text view, sorted by start and
// disjoint. The walkers of the text engine step over them.

#include "foundation/CRangeList.h"

class CFoldList : public CRangeList {
public:
    using CRangeList::CRangeList;
    CFoldList(const CFoldList&) = delete;
    CFoldList& operator=(const CFoldList&) = delete;

    // The number of folds.
    SInt32 Count() const { return GetCount(); }
};
