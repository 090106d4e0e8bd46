// Nested descriptors: a reply of n entries (each a record with a name, an
// index and a list of four object specifiers) built in one pass through the
// stream builder and, beside it, level by level through the holders (every
// inner level copied into its parent); then flattened for another process and
// read back.

#include "scripting/CAEList.h"
#include "scripting/CAERecord.h"
#include "scripting/CAEStream.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr AEKeyword kKeyName = FourCharCodeFromText("pnam");
constexpr AEKeyword kKeyIndex = FourCharCodeFromText("pidx");
constexpr AEKeyword kKeyWindows = FourCharCodeFromText("wins");
constexpr DescType kClassWindow = FourCharCodeFromText("cwin");
// Shared by both builders, so that they build the same reply; 4096 entries hold 16384 specifiers.
constexpr int kSpecifiersPerEntry = 4;
const char16_t kName[] = u"untitled text document";

// Adds one specifier as the next item of the list the caller has open. The record has its final
// type from the start and ends with the scope of its holder, so nothing is closed by hand here.
void WriteSpecifier(CAEStream& stream, SInt32 index) {
    CAEStream::WithAERecord specifier(stream, typeObjectSpecifier);
    stream.WriteKeyDesc(keyAEDesiredClass, typeType, &kClassWindow, sizeof kClassWindow);
    DescType form = formAbsolutePosition;
    stream.WriteKeyDesc(keyAEKeyForm, typeEnumerated, &form, sizeof form);
    stream.WriteKeyDesc(keyAEKeyData, typeSInt32, &index, sizeof index);
    stream.WriteKeyDesc(keyAEContainer, typeNull, nullptr, 0);
}

void BuildWithStream(CAEDesc& out, int entries) {
    CAEStream stream;
    stream.Open();
    {
        // The inner block makes the list holder end before the stream is closed below; closing the
        // stream first would leave the list still open.
        CAEStream::WithAEList list(stream);
        for (SInt32 i = 1; i <= entries; ++i) {
            CAEStream::WithAERecord entry(stream, typeAERecord);
            // The size leaves out the terminating zero, one two-byte unit: 46 - 2 = 44 bytes for
            // 22 characters.
            stream.WriteKeyDesc(kKeyName, typeUnicodeText, kName, sizeof kName - 2);
            stream.WriteKeyDesc(kKeyIndex, typeSInt32, &i, sizeof i);
            // This list is opened and closed by hand, so CloseList must come after the last
            // specifier and before the entry's holder ends.
            stream.OpenKeyList(kKeyWindows);
            for (SInt32 w = 1; w <= kSpecifiersPerEntry; ++w)
                WriteSpecifier(stream, w);
            stream.CloseList();
        }
    }
    // Whatever the descriptor held is released first, since Close puts the new one in its place.
    out.Dispose();
    stream.Close(out.Ptr());
}

// Works from the inside out: a specifier is finished before it goes into the windows list, that
// list before it goes into the entry, and the entry before it goes into the outer list. A
// specifier's data is thus copied three times on its way out, where the stream writes it in place.
void BuildWithHolders(CAEDesc& out, int entries) {
    CAEList list;
    list.SetEmptyList();
    for (SInt32 i = 1; i <= entries; ++i) {
        CAETempRecord entry;
        entry.PutParamPtr(kKeyName, kName, sizeof kName - 2, typeUnicodeText, 0);
        entry.PutSInt32(kKeyIndex, i, 0);
        CAEList windows;
        windows.SetEmptyList();
        for (SInt32 w = 1; w <= kSpecifiersPerEntry; ++w) {
            CAETempRecord specifier;
            specifier.PutParamPtr(keyAEDesiredClass, &kClassWindow, sizeof kClassWindow, typeType, 0);
            specifier.PutEnum(keyAEKeyForm, formAbsolutePosition, 0);
            specifier.PutSInt32(keyAEKeyData, w, 0);
            specifier.PutParamPtr(keyAEContainer, nullptr, 0, typeNull, 0);
            // The holder starts as a plain record, so it is turned into an object specifier once
            // its four keys are in; the stream builder names that type on opening.
            specifier.CoerceInPlace(typeObjectSpecifier, 0);
            windows.AppendDesc(specifier);
        }
        entry.PutParamDesc(kKeyWindows, windows, 0);
        list.AppendDesc(entry);
    }
    out.Adopt(list);
}

void BM_BuildNestedWithStream(benchmark::State& state) {
    const int entries = int(state.range(0));
    for (auto _ : state) {
        // Made and released within the loop, so each pass also pays for freeing its reply.
        CAETempDesc reply;
        BuildWithStream(reply, entries);
        benchmark::DoNotOptimize(reply.fDesc.dataHandle);
    }
    // Items are entries, not passes, so the rates of different sizes can be compared: 1000 passes
    // over 8 entries count as 8000.
    state.SetItemsProcessed(state.iterations() * entries);
}
// With the library's default multiplier of 8 this runs 8, 64, 512 and 4096 entries.
BENCHMARK(BM_BuildNestedWithStream)->Range(8, 4096);

// Differs from the stream benchmark only in the builder called, so their item rates compare
// directly.
void BM_BuildNestedWithHolders(benchmark::State& state) {
    const int entries = int(state.range(0));
    for (auto _ : state) {
        CAETempDesc reply;
        BuildWithHolders(reply, entries);
        benchmark::DoNotOptimize(reply.fDesc.dataHandle);
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_BuildNestedWithHolders)->Range(8, 4096);

void BM_FlattenNested(benchmark::State& state) {
    CAETempDesc reply;
    BuildWithStream(reply, int(state.range(0)));
    // Sized once before the loop, so that neither building the reply nor allocating the buffer is
    // timed.
    std::vector<char> flat(size_t(AESizeOfFlattenedDesc(reply.Ptr())));
    for (auto _ : state) {
        AEFlattenDesc(reply.Ptr(), flat.data(), Size(flat.size()), nullptr);
        benchmark::DoNotOptimize(flat.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(flat.size()));
}
BENCHMARK(BM_FlattenNested)->Range(8, 4096);

void BM_UnflattenNested(benchmark::State& state) {
    CAETempDesc reply;
    BuildWithStream(reply, int(state.range(0)));
    std::vector<char> flat(size_t(AESizeOfFlattenedDesc(reply.Ptr())));
    // Filled once; every pass then reads the same bytes into a fresh descriptor, which is released
    // at the end of the pass and so is part of the time.
    AEFlattenDesc(reply.Ptr(), flat.data(), Size(flat.size()), nullptr);
    for (auto _ : state) {
        CAETempDesc back;
        AEUnflattenDesc(flat.data(), Size(flat.size()), back.Ptr());
        benchmark::DoNotOptimize(back.fDesc.dataHandle);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(flat.size()));
}
BENCHMARK(BM_UnflattenNested)->Range(8, 4096);

}  // namespace
