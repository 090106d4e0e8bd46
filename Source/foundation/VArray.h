#pragma once
// VArray: the growable array of plain values (pointers, ranges, small records).
//
// VArrayBase stores elements by size, packed in a VBuffer, guards its
// operations with a recursive lock of its own, and keeps the cursors
// registered with it (VArrayIteratorBase) up to date on every insertion and
// removal, so a loop over an array survives its body inserting or removing
// elements, and survives the array being destroyed.
//
// Positions are 0-based. Failures are answered as statuses, never thrown:
//   kIndexOutOfRangeErr  index outside the array (fetch, remove)
//   kNotFound            not found (FetchIndexOf; a result, not an error)
//   paramErr             storage locked by a pointer cursor, null items, index
//                        outside the array for SetItemAt, inconsistent storage
//   memFullErr           the storage failed to grow or to be allocated
// The array is unchanged by every failing operation.
//
// Placement for insertions: index -1 inserts at the front; INT_MAX, any other
// negative index and any index >= count append; other indexes insert before
// that element.

#include "foundation/VArrayLock.h"
#include "foundation/VBuffer.h"

#include <climits>
#include <type_traits>

class VArrayIteratorBase;

class VArrayBase {
public:
    static constexpr OSErr kIndexOutOfRangeErr = 11101;
    static constexpr SInt32 kNotFound = -999;
    static constexpr UInt32 kDefaultGrowCount = 128;
    static constexpr SInt32 kAppendIndex = INT_MAX;

    explicit VArrayBase(UInt32 elementSize);
    VArrayBase(UInt32 elementSize, UInt32 growCount);
    virtual ~VArrayBase();

    VArrayBase(const VArrayBase&) = delete;
    VArrayBase& operator=(const VArrayBase&) = delete;

    // Copies element index to out (elementSize bytes).
    OSErr FetchItemAt(SInt32 index, void* out) const;
    // Index of the first element whose bytes equal item's, or kNotFound.
    SInt32 FetchIndexOf(const void* item) const;
    // Overwrites element index (-1 means element 0).
    OSErr SetItemAt(SInt32 index, const void* item);
    // Inserts itemCount elements before index (see the placement rule); a null
    // items pointer inside the array leaves the gap holding whatever bytes
    // were there.
    OSErr InsertItemsAt(SInt32 index, const void* items, UInt32 itemCount);
    // Inserts all elements of other (same element size) before index.
    OSErr InsertArrayAt(SInt32 index, const VArrayBase& other);
    OSErr RemoveItemAt(SInt32 index);
    OSErr RemoveItemsAt(SInt32 index, SInt32 removeCount);
    // Empties the array; the allocation stays. Takes no lock.
    OSErr RemoveAllItems();
    // Becomes a copy of other (element size, growth step and elements).
    // Takes no lock. paramErr while a pointer cursor is out on this array.
    OSErr Assign(const VArrayBase& other);

    void AttachIterator(VArrayIteratorBase* iterator);
    void DetachIterator(VArrayIteratorBase* iterator);

    SInt32 GetCount() const { return fCount; }
    UInt32 GetElementSize() const { return fElementSize; }
    // The packed elements (read-only; count x elementSize bytes are used).
    const VBuffer& GetStorage() const { return fStorage; }
    // The lock that guards the array's operations, for callers that must
    // hold it across several of them (or around RemoveAllItems/Assign).
    VArrayLock& GetLock() const { return fLock; }

private:
    friend class VArrayIteratorBase;

    SInt32 PlaceIndex(SInt32 index) const;
    OSErr InsertBytesAt(SInt32 placed, const void* items, UInt32 itemCount);
    void NotifyInserted(SInt32 index, SInt32 count);
    void NotifyRemoved(SInt32 index, SInt32 count);

    mutable VArrayLock fLock;
    UInt32 fElementSize;
    SInt32 fCount = 0;
    VBuffer fStorage;
    VArrayIteratorBase* fIterators = nullptr;
};

// ---------------------------------------------------------------------------
// Typed forms

template <class T> class VArray : public VArrayBase {
    static_assert(std::is_trivially_copyable_v<T>, "VArray holds plain values");

public:
    VArray() : VArrayBase(sizeof(T)) {}
    explicit VArray(UInt32 growCount) : VArrayBase(sizeof(T), growCount) {}

    OSErr FetchItemAt(SInt32 index, T* out) const { return VArrayBase::FetchItemAt(index, out); }
    SInt32 FetchIndexOf(const T& item) const { return VArrayBase::FetchIndexOf(&item); }
    OSErr SetItemAt(SInt32 index, const T& item) { return VArrayBase::SetItemAt(index, &item); }
    OSErr InsertItemsAt(SInt32 index, const T* items, UInt32 itemCount) {
        return VArrayBase::InsertItemsAt(index, items, itemCount);
    }
    OSErr InsertItemAt(SInt32 index, const T& item) { return VArrayBase::InsertItemsAt(index, &item, 1); }
    OSErr AppendItem(const T& item) { return InsertItemAt(kAppendIndex, item); }
    OSErr InsertArrayAt(SInt32 index, const VArray& other) { return VArrayBase::InsertArrayAt(index, other); }
    OSErr Assign(const VArray& other) { return VArrayBase::Assign(other); }

    // Element index, or a value-initialised T when index is outside the array.
    T GetItemAt(SInt32 index) const {
        T item{};
        FetchItemAt(index, &item);
        return item;
    }
};

// The cursors come with the arrays.
#include "foundation/VArrayIterator.h"
