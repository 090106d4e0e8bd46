// Type lists: the shared queries over Count and Get, and the two plain forms.

#include "scripting/AETypeList.h"

AETypeList::~AETypeList() = default;

bool AETypeList::IsEmpty() const { return Count() == 0; }

DescType AETypeList::GetFirst() const { return Count() <= 0 ? DescType(typeWildCard) : Get(1, 0); }

bool AETypeList::Contains(DescType type) const {
    for (long i = 1, n = Count(); i <= n; ++i)
        if (Get(i, 0) == type)
            return true;
    return false;
}

bool AETypeList::HasWildcard() const {
    for (long i = 1, n = Count(); i <= n; ++i)
        if (IsWildcardType(Get(i, 0)))
            return true;
    return false;
}

bool AETypeList::Accepts(DescType type) const {
    long n = Count();
    if (n == 0)
        return true;
    for (long i = 1; i <= n; ++i) {
        DescType entry = Get(i, 0);
        if (entry == type || entry == typeWildCard || entry == typeBest)
            return true;
    }
    return false;
}

long CDescType::Count() const { return 1; }

DescType CDescType::Get(long index, AEFlags) const { return index == 1 || index == -1 ? fType : 0; }

long CDescTypeList::Count() const {
    if (fCount < 0) {
        SInt32 count = 0;
        if (fEntries)
            while (fEntries[count] != 0)
                ++count;
        fCount = count;
    }
    return fCount;
}

DescType CDescTypeList::Get(long index, AEFlags) const {
    long count = Count();
    if (index < 0)
        index += count + 1;
    return index >= 1 && index <= count ? fEntries[index - 1] : 0;
}
