#pragma once
// Cursors over a VArray that survive insertions and removals in the array,
// and the array's death.
//
// An iterator registers with its array, which tells it of every change. Its
// current position is an element index or a state code: -1 before the first
// element, -2 past the end, -4 the current element has been removed (the next
// step goes on with the element that followed it), -6 the array has been
// destroyed. A forward loop may remove or insert elements in its body; a
// backward loop (ResetTo(-2), then Previous until false) may remove the
// current element.
//
// Iterators belong to one thread and are not locked.

#include "foundation/VArray.h"

class VArrayIteratorBase {
public:
    // State codes of the current position.
    static constexpr SInt32 kBeforeFirst = -1;
    static constexpr SInt32 kPastEnd = -2;
    static constexpr SInt32 kCurrentRemoved = -4;
    static constexpr SInt32 kArrayDied = -6;

    // Registers with the array. byValue false enters pointer mode: the
    // iterator hands out pointers into the storage and locks it against
    // growth while it lives.
    VArrayIteratorBase(VArrayBase& array, bool byValue, SInt32 startIndex);
    ~VArrayIteratorBase();

    VArrayIteratorBase(const VArrayIteratorBase&) = delete;
    VArrayIteratorBase& operator=(const VArrayIteratorBase&) = delete;

    // -2 (or an index >= count) puts the iterator past the end, anything
    // below -1 before the first element.
    void ResetTo(SInt32 index);
    bool Next(void* out);
    bool Previous(void* out);
    bool Current(void* out) const;
    bool NextPtr(void** out);
    bool PreviousPtr(void** out);

    // Called by the array.
    void ArrayDied();
    void ItemsInserted(SInt32 index, SInt32 insertCount);
    void ItemsRemoved(SInt32 index, SInt32 removeCount);

    SInt32 GetCurrentIndex() const { return fCurrent; }
    SInt32 GetNextIndex() const { return fNext; }
    VArrayBase* GetArray() const { return fArray; }
    bool IsPointerMode() const { return fPointerMode; }

private:
    friend class VArrayBase;

    void RecomputeNext();
    void StepForward();
    void StepBack();
    bool PointerToCurrent(void** out) const;

    VArrayIteratorBase* fNextLink = nullptr;
    VArrayBase* fArray;
    SInt32 fCurrent = kBeforeFirst;
    SInt32 fNext = kPastEnd;
    bool fPointerMode = false;
    char* fItems = nullptr;
};

// ---------------------------------------------------------------------------
// Typed form

template <class T> class VArrayIterator : public VArrayIteratorBase {
public:
    explicit VArrayIterator(VArray<T>& array, bool byValue = true, SInt32 startIndex = kBeforeFirst)
        : VArrayIteratorBase(array, byValue, startIndex) {}

    bool Next(T* out) { return VArrayIteratorBase::Next(out); }
    bool Previous(T* out) { return VArrayIteratorBase::Previous(out); }
    bool Current(T* out) const { return VArrayIteratorBase::Current(out); }
    bool NextPtr(T** out) { return VArrayIteratorBase::NextPtr(reinterpret_cast<void**>(out)); }
    bool PreviousPtr(T** out) { return VArrayIteratorBase::PreviousPtr(reinterpret_cast<void**>(out)); }
};
