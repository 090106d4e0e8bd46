/*
 * Keeps a list of raw pointers in one relocatable block, reached through the handle afresh on
 * every access. The block starts with the count and grows only at its end, so an item's place
 * follows from its index. The table owns the block but not the objects its pointers refer to.
 */
#include "scripting/TerminologyTable.h"

#include "foundation/Exception.h"

#include <cstring>

namespace {

constexpr Size kCountSize = sizeof(UInt32);
constexpr Size kItemSize = sizeof(void*);

[[noreturn]] void RaiseMemoryError() {
    OSErr err = MemError();
    RaiseOSErr(CODE_LOCATION, err != noErr ? err : memFullErr);
}

}  // namespace

TerminologyTableBase::TerminologyTableBase() : fHandle(NewHandleClear(kCountSize)) {
    if (!fHandle)
        RaiseMemoryError();
}

TerminologyTableBase::~TerminologyTableBase() { DisposeHandle(fHandle); }

UInt32 TerminologyTableBase::Count() const {
    UInt32 count;
    std::memcpy(&count, *fHandle, sizeof count);
    return count;
}

void TerminologyTableBase::SetCount(UInt32 count) { std::memcpy(*fHandle, &count, sizeof count); }

void* TerminologyTableBase::At(UInt32 index) const {
    if (index >= Count())
        return nullptr;
    void* item;
    // With 8-byte pointers, item 2 sits at offset 4 + 2 * 8 = 20, which is unaligned, hence the
    // byte copy.
    std::memcpy(&item, *fHandle + kCountSize + Size(index) * kItemSize, sizeof item);
    return item;
}

bool TerminologyTableBase::Contains(const void* item) const {
    for (UInt32 i = 0, count = Count(); i < count; ++i)
        if (At(i) == item)
            return true;
    return false;
}

void TerminologyTableBase::Append(const void* item) {
    UInt32 count = Count();
    if (count == UINT32_MAX)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    if (PtrAndHand(&item, fHandle, kItemSize) != noErr)
        RaiseMemoryError();
    // The count rises only after the block has grown, so a failed append leaves the table as it
    // was.
    SetCount(count + 1);
}

bool TerminologyTableBase::AppendUnique(const void* item) {
    if (Contains(item))
        return false;
    Append(item);
    return true;
}
