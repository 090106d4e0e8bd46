// VArray: growth, insertion, removal and iteration.

#include "foundation/VArray.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times VArray operations on arrays of pointer-sized items, with std::vector appends for scale.
// Fill gives the benchmarks their contents: the item at index i is the number i cast to a pointer,
// so items are plain values that must never be dereferenced, and the first one is null. Benchmarks
// that grow or empty an array build a new one in each pass, while those that read it, or undo
// their own edit, share one array across all passes.
void Fill(VArray<void*>& array, SInt32 count) {
    for (SInt32 i = 0; i < count; ++i)
        array.AppendItem(reinterpret_cast<void*>(intptr_t(i)));
}

void BM_VArrayAppend(benchmark::State& state) {
    const auto count = SInt32(state.range(0));
    for (auto _ : state) {
        // Constructed and destroyed inside the loop, so allocation, growth and freeing are all
        // part of the measured time.
        VArray<void*> array;
        Fill(array, count);
        benchmark::DoNotOptimize(array.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_VArrayAppend)->Range(1 << 8, 1 << 20);

// The same with a std::vector, for scale.
void BM_StdVectorPushBack(benchmark::State& state) {
    const auto count = SInt32(state.range(0));
    for (auto _ : state) {
        // No reserve call, so the vector's reallocations are timed as well.
        std::vector<void*> array;
        for (SInt32 i = 0; i < count; ++i)
            array.push_back(reinterpret_cast<void*>(intptr_t(i)));
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdVectorPushBack)->Range(1 << 8, 1 << 20);

void BM_VArrayAppendLargeGrowCount(benchmark::State& state) {
    const auto count = SInt32(state.range(0));
    for (auto _ : state) {
        // Differs from BM_VArrayAppend only in this constructor argument, the final number of
        // items.
        VArray<void*> array{UInt32(count)};
        Fill(array, count);
        benchmark::DoNotOptimize(array.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_VArrayAppendLargeGrowCount)->Range(1 << 8, 1 << 20);

// Insert at the front of an array of `count` elements, then remove it again.
void BM_VArrayInsertRemoveFront(benchmark::State& state) {
    VArray<void*> array;
    Fill(array, SInt32(state.range(0)));
    void* item = nullptr;
    for (auto _ : state) {
        // One insertion and one removal leave the count unchanged, so every pass works on an array
        // of the same size.
        array.InsertItemAt(-1, item);
        array.RemoveItemAt(0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VArrayInsertRemoveFront)->Range(1 << 8, 1 << 20);

void BM_VArrayInsertRemoveMiddleWithIterators(benchmark::State& state) {
    VArray<void*> array;
    Fill(array, 4096);
    // Declared after the array, so the iterators are destroyed before the array they refer to. The
    // unique_ptrs keep each iterator at a fixed address while the vector grows.
    std::vector<std::unique_ptr<VArrayIterator<void*>>> cursors;
    // The start values are 7 apart: 64 iterators get 0, 7, 14 and so on up to 441, all below the
    // edited index 2048. With the argument 0 there are none, which gives the baseline.
    for (int64_t i = 0; i < state.range(0); ++i)
        cursors.push_back(std::make_unique<VArrayIterator<void*>>(array, true, SInt32(i * 7 % 4096)));
    void* item = nullptr;
    for (auto _ : state) {
        array.InsertItemAt(2048, item);
        array.RemoveItemAt(2048);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VArrayInsertRemoveMiddleWithIterators)->Arg(0)->Arg(1)->Arg(8)->Arg(64);

void BM_VArrayRemoveFromFrontUntilEmpty(benchmark::State& state) {
    const auto count = SInt32(state.range(0));
    for (auto _ : state) {
        // Each pass consumes its array, so a full one is built with the clock stopped.
        state.PauseTiming();
        VArray<void*> array;
        Fill(array, count);
        state.ResumeTiming();
        while (array.GetCount() > 0)
            array.RemoveItemAt(0);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_VArrayRemoveFromFrontUntilEmpty)->Range(1 << 8, 1 << 14);

void BM_VArrayIterateByValue(benchmark::State& state) {
    VArray<void*> array;
    Fill(array, SInt32(state.range(0)));
    for (auto _ : state) {
        // Next runs the iterator to its end, so every pass needs a new one.
        VArrayIterator<void*> it(array);
        void* item;
        intptr_t sum = 0;
        // The loop must go by the result of Next and not by the item, since the first item is
        // null.
        while (it.Next(&item))
            sum += intptr_t(item);
        // Keeps the compiler from dropping the loop. For 256 items the sum is 0 + 1 + ... + 255 =
        // 32640.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VArrayIterateByValue)->Range(1 << 8, 1 << 20);

void BM_VArrayIterateByPointer(benchmark::State& state) {
    VArray<void*> array;
    Fill(array, SInt32(state.range(0)));
    for (auto _ : state) {
        VArrayIterator<void*> it(array, false);
        void** item;
        intptr_t sum = 0;
        // NextPtr hands out the address of an item, so the value takes one more dereference than
        // in BM_VArrayIterateByValue.
        while (it.NextPtr(&item))
            sum += intptr_t(*item);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VArrayIterateByPointer)->Range(1 << 8, 1 << 20);

void BM_VArrayIndexOf(benchmark::State& state) {
    VArray<void*> array;
    Fill(array, SInt32(state.range(0)));
    // Fill put this value at the last index, 255 for 256 items, so a search from the front passes
    // every other item first.
    void* last = reinterpret_cast<void*>(intptr_t(state.range(0) - 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(array.FetchIndexOf(last));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VArrayIndexOf)->Range(1 << 8, 1 << 20);

}  // namespace
