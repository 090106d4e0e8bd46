/*
 * Sorts records in place by first building a heap with the largest record on top, then repeatedly
 * moving the top to the end and sifting the rest back into order. SiftDown serves both phases, and
 * a stop asked for by the comparison ends either one.
 */
#include "controls/HeapSort.h"

#include <cstdint>
#include <utility>

namespace {

// Records are numbered from 1, as the heap counts them.
struct Records {
    uint8_t* base;
    UInt32 size;
    uint8_t* At(UInt32 k) const { return base + size_t(k - 1) * size; }
    void Exchange(UInt32 a, UInt32 b, bool* changed) const {
        uint8_t* x = At(a);
        uint8_t* y = At(b);
        for (UInt32 i = 0; i < size; ++i)
            std::swap(x[i], y[i]);
        *changed = true;
    }
};

void SiftDown(const Records& records, UInt32 i, UInt32 n, const HeapSortComparison& compare, bool* stop,
              bool* changed) {
    for (UInt32 j = 2 * i; j <= n && !*stop; j = 2 * i) {
        if (j < n && compare(records.At(j), records.At(j + 1), stop) < 0)
            ++j;  // the larger child
        if (compare(records.At(i), records.At(j), stop) >= 0)
            return;
        records.Exchange(i, j, changed);
        i = j;
    }
}

}  // namespace

void HeapSortWithBlock(void* base, UInt32 count, UInt32 elementSize, const HeapSortComparison& compare, bool* stop,
                       bool* changed) {
    *changed = false;
    if (count < 2 || *stop || !base || elementSize == 0)
        return;
    const Records records{static_cast<uint8_t*>(base), elementSize};
    // With five records, l starts at 3, so records 2 and 1 are sifted down to build the heap; l
    // then stays at 1 while n shrinks from 5 to 1.
    UInt32 l = count / 2 + 1;
    UInt32 n = count;
    for (;;) {
        if (l >= 2) {
            --l;
        } else {
            records.Exchange(1, n, changed);
            if (--n == 1)
                return;
        }
        SiftDown(records, l, n, compare, stop, changed);
        if (*stop)
            return;
    }
}
