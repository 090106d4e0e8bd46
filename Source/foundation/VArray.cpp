/*
 * Stores elements as packed bytes in fStorage and finds them by index times fElementSize, knowing
 * nothing of their type. An insertion or removal changes the storage first, then fCount, then
 * tells the attached iterators, so a storage error leaves count and iterators as they were. The
 * insertions meet in InsertBytesAt, which relies on its caller to hold fLock. While the storage is
 * locked, setting, inserting and assigning are refused.
 */
#include "foundation/VArray.h"

#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// Element moves of 1, 2, 4 or 8 bytes go as one machine word.
inline void CopyElement(void* to, const void* from, UInt32 size) {
    switch (size) {
    case 1: std::memcpy(to, from, 1); break;
    case 2: std::memcpy(to, from, 2); break;
    case 4: std::memcpy(to, from, 4); break;
    case 8: std::memcpy(to, from, 8); break;
    default: std::memcpy(to, from, size); break;
    }
}

// Copies each item into a Word, so items needs no alignment. Equality is bitwise, as with memcmp:
// two float zeros of opposite sign differ.
template <class Word> SInt32 IndexOfWord(const char* items, SInt32 count, const void* item) {
    Word wanted;
    std::memcpy(&wanted, item, sizeof wanted);
    for (SInt32 i = 0; i < count; ++i) {
        Word word;
        std::memcpy(&word, items + size_t(i) * sizeof(Word), sizeof word);
        if (word == wanted)
            return i;
    }
    return VArrayBase::kNotFound;
}

}  // namespace

VArrayBase::VArrayBase(UInt32 elementSize) : VArrayBase(elementSize, kDefaultGrowCount) {}

namespace {
UInt32 GrowBytesFor(UInt32 elementSize, UInt32 growCount) {
    // 8 bytes times 0x20000000 is 0x100000000, which 32 bits would turn into 0; the wide product
    // is capped at UINT32_MAX instead.
    uint64_t bytes = uint64_t(elementSize) * growCount;
    return bytes > UINT32_MAX ? UINT32_MAX : UInt32(bytes);
}
}  // namespace

VArrayBase::VArrayBase(UInt32 elementSize, UInt32 growCount)
    : fElementSize(elementSize), fStorage(GrowBytesFor(elementSize, growCount)) {}

VArrayBase::~VArrayBase() {
    // Each iterator is unlinked before it is told and the head is read anew, so nothing here
    // touches an iterator after ArrayDied.
    while (VArrayIteratorBase* iterator = fIterators) {
        fIterators = iterator->fNextLink;
        iterator->fNextLink = nullptr;
        iterator->ArrayDied();
    }
}

// Never fails: with three items, -1 gives 0, 1 stays 1, and 7 or -5 gives 3, the end.
SInt32 VArrayBase::PlaceIndex(SInt32 index) const {
    if (index == -1)
        return 0;
    if (index < 0 || index >= fCount)
        return fCount;
    return index;
}

OSErr VArrayBase::FetchItemAt(SInt32 index, void* out) const {
    std::lock_guard guard(fLock);
    // Unlike in SetItemAt, -1 is out of range here; out is left untouched on error.
    if (index < 0 || index >= fCount)
        return kIndexOutOfRangeErr;
    CopyElement(out, fStorage.GetData() + size_t(index) * fElementSize, fElementSize);
    return noErr;
}

SInt32 VArrayBase::FetchIndexOf(const void* item) const {
    std::lock_guard guard(fLock);
    if (fCount == 0 || !item)
        return kNotFound;
    const char* items = fStorage.GetData();
    switch (fElementSize) {
    case 1: return IndexOfWord<uint8_t>(items, fCount, item);
    case 2: return IndexOfWord<uint16_t>(items, fCount, item);
    case 4: return IndexOfWord<uint32_t>(items, fCount, item);
    case 8: return IndexOfWord<uint64_t>(items, fCount, item);
    default: break;
    }
    for (SInt32 i = 0; i < fCount; ++i)
        if (std::memcmp(items + size_t(i) * fElementSize, item, fElementSize) == 0)
            return i;
    return kNotFound;
}

OSErr VArrayBase::SetItemAt(SInt32 index, const void* item) {
    std::lock_guard guard(fLock);
    if (index == -1)
        index = 0;
    if (fStorage.IsLocked() || index < 0 || index >= fCount)
        return paramErr;
    if (!item || fElementSize == 0)
        return noErr;
    CopyElement(fStorage.GetData() + size_t(index) * fElementSize, item, fElementSize);
    return noErr;
}

// placed must already lie in 0 to fCount, as PlaceIndex answers. The sizes are computed in 64
// bits, so an oversized request is refused before the 32-bit casts could cut it short.
OSErr VArrayBase::InsertBytesAt(SInt32 placed, const void* items, UInt32 itemCount) {
    uint64_t bytes = uint64_t(itemCount) * fElementSize;
    if (bytes > UINT32_MAX || uint64_t(fCount) + itemCount > uint64_t(INT32_MAX))
        return memFullErr;
    UInt32 offset = UInt32(placed) * fElementSize;
    if (placed == fCount) {
        if (!fStorage.GetData())
            return memFullErr;
        if (fStorage.IsLocked())
            return paramErr;
        if (bytes > 0 && !items)
            return paramErr;
    } else if (fStorage.IsLocked()) {
        return paramErr;
    }
    if (OSErr err = fStorage.InsertBytes(offset, items, UInt32(bytes)))
        return err;
    fCount += SInt32(itemCount);
    NotifyInserted(placed, SInt32(itemCount));
    return noErr;
}

OSErr VArrayBase::InsertItemsAt(SInt32 index, const void* items, UInt32 itemCount) {
    std::lock_guard guard(fLock);
    return InsertBytesAt(PlaceIndex(index), items, itemCount);
}

OSErr VArrayBase::InsertArrayAt(SInt32 index, const VArrayBase& other) {
    if (&other == this) {
        // The source would move under the insertion; insert a copy.
        VArrayBase copy(fElementSize);
        std::lock_guard guard(fLock);
        if (OSErr err = copy.Assign(*this))
            return err;
        return InsertBytesAt(PlaceIndex(index), copy.fStorage.GetData(), UInt32(copy.fCount));
    }
    // Takes both locks without deadlock when two threads insert two arrays into each other. Both
    // arrays need the same element size, since the other's count is multiplied by this one's.
    std::scoped_lock guard(fLock, other.fLock);
    return InsertBytesAt(PlaceIndex(index), other.fStorage.GetData(), UInt32(other.fCount));
}

OSErr VArrayBase::RemoveItemAt(SInt32 index) { return RemoveItemsAt(index, 1); }

OSErr VArrayBase::RemoveItemsAt(SInt32 index, SInt32 removeCount) {
    if (removeCount == 0)
        return noErr;
    std::lock_guard guard(fLock);
    if (index < 0 || index >= fCount)
        return kIndexOutOfRangeErr;
    if (removeCount > 1) {
        // Index 2 with count 3 in four items ends at 5 and is refused; 64 bits keep the sum from
        // overflowing.
        int64_t end = int64_t(index) + removeCount;
        if (end > INT32_MAX || end > fCount)
            return kIndexOutOfRangeErr;
    }
    // A negative count passes the test above and is stopped here, before the conversion to
    // unsigned could make it huge.
    if (removeCount < 0 || !fStorage.GetData() ||
        uint64_t(fStorage.GetUsedBytes()) < (uint64_t(index) + uint64_t(removeCount)) * fElementSize)
        return paramErr;
    if (OSErr err = fStorage.DeleteBytes(UInt32(index) * fElementSize, UInt32(removeCount) * fElementSize))
        return err;
    fCount -= removeCount;
    NotifyRemoved(index, removeCount);
    return noErr;
}

OSErr VArrayBase::RemoveAllItems() {
    if (fStorage.GetUsedBytes() != 0 && !fStorage.GetData())
        return paramErr;
    SInt32 oldCount = fCount;
    fStorage.RemoveAll();
    fCount = 0;
    // fCount is already 0, so the iterators get the saved count.
    NotifyRemoved(0, oldCount);
    return noErr;
}

OSErr VArrayBase::Assign(const VArrayBase& other) {
    if (&other == this)
        return noErr;
    // A new allocation would leave the pointers that pointer cursors handed
    // out dangling.
    if (fStorage.IsLocked())
        return paramErr;
    // The copy is complete before anything is removed, so a failed copy leaves this array as it
    // was.
    VBuffer copy(other.fStorage.GetGrowBytes());
    if (OSErr err = copy.CopyStorageFrom(other.fStorage))
        return err;
    if (OSErr err = RemoveAllItems())
        return err;
    fStorage.SwapContents(copy);
    fStorage.SetGrowBytes(other.fStorage.GetGrowBytes());
    fElementSize = other.fElementSize;
    fCount = other.fCount;
    return noErr;
}

void VArrayBase::AttachIterator(VArrayIteratorBase* iterator) {
    iterator->fNextLink = fIterators;
    fIterators = iterator;
}

void VArrayBase::DetachIterator(VArrayIteratorBase* iterator) {
    // link points at the pointer that leads to the iterator, so the head needs no case of its own.
    // An iterator that is not in the list changes nothing.
    for (VArrayIteratorBase** link = &fIterators; *link; link = &(*link)->fNextLink) {
        if (*link == iterator) {
            *link = iterator->fNextLink;
            iterator->fNextLink = nullptr;
            return;
        }
    }
}

void VArrayBase::NotifyInserted(SInt32 index, SInt32 count) {
    // fNextLink is read after the call, so ItemsInserted must not detach its iterator: the cleared
    // link would end the walk early.
    for (VArrayIteratorBase* iterator = fIterators; iterator; iterator = iterator->fNextLink)
        iterator->ItemsInserted(index, count);
}

// Runs after fCount has dropped, so index and count describe positions from before the removal.
void VArrayBase::NotifyRemoved(SInt32 index, SInt32 count) {
    for (VArrayIteratorBase* iterator = fIterators; iterator; iterator = iterator->fNextLink)
        iterator->ItemsRemoved(index, count);
}
