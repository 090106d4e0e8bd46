// Requested-type lists over Apple-event lists of 'type' items.

#include "scripting/CAETypeList.h"

CAETypeList::CAETypeList(const AEDesc& list) { fDesc = list; }

// Empties the descriptor before the base destructors run, so they find no list to act on and the
// owner's copy stays valid.
CAETypeList::~CAETypeList() { Forget(); }

long CAETypeList::Count() const { return CountItems(); }

bool CAETypeList::IsEmpty() const { return CAEList::IsEmpty(); }

DescType CAETypeList::Get(long index, AEFlags flags) const {
    DescType type = 0;
    return GetNthPtr(index, &type, sizeof type, typeType, nullptr, flags) ? type : 0;
}

DescType CAETypeList::Find(DescType type) const {
    for (long i = 1, n = Count(); i <= n; ++i)
        if (Get(i, 0) == type)
            return type;
    return 0;
}

// Must dispose here: ~CAETypeList runs next and forgets the descriptor.
CAETempTypeList::~CAETempTypeList() { DisposeNoThrow(); }
