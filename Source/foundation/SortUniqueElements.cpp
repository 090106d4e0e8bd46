/*
 * Sorts with a max-heap and sets duplicates aside as the maxima come out. The entry function picks
 * a swap routine for the element size, then the sorter builds the heap, takes maxima off it and
 * finally moves the distinct block to the front. Elements change places by byte swaps alone, so
 * the array holds the same elements throughout.
 */
#include "foundation/SortUniqueElements.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

using SwapProc = void (*)(UInt8* a, UInt8* b, UInt8* temporary, size_t size);

// The constant size lets the compiler turn the copies into plain moves, and memcpy asks no
// alignment of the elements. The temporary is ignored and may be null.
template <size_t Size> void SwapFixed(UInt8* a, UInt8* b, UInt8*, size_t) {
    UInt8 held[Size];
    memcpy(held, a, Size);
    memcpy(a, b, Size);
    memcpy(b, held, Size);
}

void SwapThroughTemporary(UInt8* a, UInt8* b, UInt8* temporary, size_t size) {
    memcpy(temporary, a, size);
    memcpy(a, b, size);
    memcpy(b, temporary, size);
}

// Null tells the caller to allocate a temporary and use SwapThroughTemporary.
SwapProc SwapForSize(size_t size) {
    switch (size) {
    case 1:
        return SwapFixed<1>;
    case 2:
        return SwapFixed<2>;
    case 4:
        return SwapFixed<4>;
    case 8:
        return SwapFixed<8>;
    case 12:
        return SwapFixed<12>;
    case 16:
        return SwapFixed<16>;
    default:
        return nullptr;
    }
}

// The sort's state; positions are 0-based here (the heap's children of i are
// 2i + 1 and 2i + 2).
class UniqueHeapSort {
public:
    UniqueHeapSort(void* base, size_t elementSize, SortUniqueCompareProc compare, SwapProc swap, UInt8* temporary)
        : fBase(static_cast<UInt8*>(base)), fSize(elementSize), fCompare(compare), fSwap(swap), fTemporary(temporary) {}

    size_t run(size_t count) {
        // Starts at the last element that has a child. Testing before the decrement keeps the
        // unsigned index from wrapping at 0.
        for (size_t i = count / 2; i-- > 0;)
            siftDown(i, count);
        // The array is kept as [heap][duplicates][distinct maxima, ascending].
        size_t heapSize = count, distinctStart = count;
        // Maxima come out in descending order, so comparing with the smallest distinct element
        // finds every repeat. For 2, 1, 2 the first 2 becomes distinct, the second stays a
        // duplicate and 1 joins the distinct ones, leaving 2, 1, 2 with distinctStart at 1.
        while (heapSize > 0) {
            --heapSize;
            swap(0, heapSize);
            siftDown(0, heapSize);
            // The maximum just taken sits right behind the heap, at the front
            // of the duplicates. It stays there when it equals the smallest
            // distinct element; otherwise it joins the distinct ones.
            if (distinctStart == count || compare(heapSize, distinctStart) != 0) {
                // The swap trades the new element for the last duplicate, so the duplicates stay
                // in one block but lose their order.
                --distinctStart;
                swap(heapSize, distinctStart);
            }
        }
        const size_t duplicates = distinctStart, distinct = count - distinctStart;
        // Going upwards is needed when the blocks overlap: a swap touches positions i and
        // duplicates + i, so distinct elements further on are still in place when their turn
        // comes. The 2, 1, 2 above ends as 1, 2, 2, and 2 is answered.
        for (size_t i = 0; i < distinct && duplicates > 0; ++i)
            swap(i, duplicates + i);
        return distinct;
    }

private:
    UInt8* at(size_t position) const { return fBase + position * fSize; }
    int compare(size_t a, size_t b) const { return fCompare(at(a), at(b)); }
    void swap(size_t a, size_t b) {
        if (a != b)
            fSwap(at(a), at(b), fTemporary, fSize);
    }

    void siftDown(size_t position, size_t heapSize) {
        for (;;) {
            size_t child = 2 * position + 1;
            if (child >= heapSize)
                return;
            if (child + 1 < heapSize && compare(child + 1, child) >= 0)
                ++child;
            // Both subtrees already are heaps, so once the larger child is no greater than the
            // parent nothing below can be out of order.
            if (compare(child, position) <= 0)
                return;
            swap(position, child);
            position = child;
        }
    }

    UInt8* fBase;
    size_t fSize;
    SortUniqueCompareProc fCompare;
    SwapProc fSwap;
    UInt8* fTemporary;
};

}  // namespace

UInt32 SortUniqueElements(void* base, UInt32 count, UInt32 elementSize, SortUniqueCompareProc compare, void*,
                          OSStatus* err) {
    if (err)
        *err = noErr;
    if (count <= 1 || !base || !compare)
        return count;
    SwapProc swap = SwapForSize(elementSize);
    std::unique_ptr<UInt8[]> temporary;
    if (!swap) {
        temporary.reset(new (std::nothrow) UInt8[elementSize ? elementSize : 1]);
        if (!temporary) {
            if (err)
                *err = memFullErr;
            return count;
        }
        swap = SwapThroughTemporary;
    }
    UniqueHeapSort sort(base, elementSize, compare, swap, temporary.get());
    return static_cast<UInt32>(sort.run(count));
}
