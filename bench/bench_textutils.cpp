// Text utilities: escaping typed strings, wildcard names, sorting file lists
// with duplicate removal.

#include "foundation/SortUniqueElements.h"
#include "foundation/StringEscaping.h"
#include "foundation/WildcardMatching.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Measures unescaping, grep escaping, wildcard matching and sorting with duplicate removal, on
// input prepared before the timed loops. The escaping benchmarks take their text from TypedText,
// which repeats a 38-character piece until the wanted length is reached: for 64 it returns 76
// characters, and the callers pass on the first 64. Names and numbers come from generators with
// fixed seeds, so separate runs work on the same data and their times can be compared.
std::u16string TypedText(size_t length) {
    const std::u16string piece = u"find (this|that) \\t value\\x{263A}.* \\n";
    std::u16string text;
    while (text.size() < length)
        text += piece;
    return text;
}

void BM_Unescape(benchmark::State& state) {
    NSAutoreleasePool pool;
    // The temporary string lives until the end of this statement, which is enough because
    // CFStringCreateWithCharacters copies the characters.
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, TypedText(size_t(state.range(0))).data(),
                                                    state.range(0));
    for (auto _ : state) {
        CFStringRef result = CFStringCreateByUnescaping(kCFAllocatorDefault, text, false);
        benchmark::DoNotOptimize(result);
        // Each pass owns the string it created; without the release, results would pile up over
        // the iterations.
        CFRelease(result);
    }
    CFRelease(text);
    // UTF-16 units take two bytes, so the 64-character case counts 128 bytes a pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 2);
}
BENCHMARK(BM_Unescape)->Range(64, 1 << 20);

void BM_EscapeGrep(benchmark::State& state) {
    NSAutoreleasePool pool;
    // Called ahead of the loop, so its cost stays out of the timing.
    InitTextUtilCharacterSets();
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, TypedText(size_t(state.range(0))).data(),
                                                    state.range(0));
    for (auto _ : state) {
        OSStatus err;
        CFStringRef result = CFStringCreateByEscapingGrepCharacters(text, true, &err);
        benchmark::DoNotOptimize(result);
        CFRelease(result);
    }
    CFRelease(text);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 2);
}
BENCHMARK(BM_EscapeGrep)->Range(64, 1 << 20);

// Names of a large tree against a typical filter and a loose typed pattern.
void BM_WildcardNames(benchmark::State& state) {
    std::vector<std::u16string> names;
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i) {
        std::u16string name;
        // The limit is drawn again before each letter, so a name gets 8 to 31 letters and short
        // ones are more common. Drawing it once would change the names and break comparison with
        // earlier results.
        for (int k = 0; k < 8 + int(random() % 24); ++k)
            name += char16_t(u'a' + random() % 26);
        // Multiples of 3 become headers: 3,334 names end in .h and 6,666 in .cpp.
        name += (i % 3) ? u".cpp" : u".h";
        names.push_back(name);
    }
    // The loose pattern has many stars, so a matcher may have to try several positions for each
    // letter before it can reject a name.
    const std::u16string pattern = state.range(0) ? u"*a*b*c*.c*p*p*" : u"*.cpp";
    for (auto _ : state) {
        int matches = 0;
        for (const auto& name : names)
            matches += MatchWildcardUniChars(pattern.c_str(), name.c_str(), false);
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_WildcardNames)->Arg(0)->Arg(1);

int CompareUInt32(const void* a, const void* b) {
    UInt32 x = *static_cast<const UInt32*>(a), y = *static_cast<const UInt32*>(b);
    // Compares instead of subtracting, because an unsigned difference wraps: 0 - 4000000000 gives
    // 294967296, which would put 0 after the larger value.
    return x < y ? -1 : x > y;
}

void BM_SortUniqueElements(benchmark::State& state) {
    std::mt19937 random(3);
    std::vector<UInt32> source(size_t(state.range(0)));
    for (auto& value : source)
        value = random() % UInt32(state.range(0) / 2 + 1);  // about half are duplicates
    for (auto _ : state) {
        // Sorting happens in place, so each pass needs the unsorted source again. The copy is
        // timed here and in BM_StdSortUnique alike.
        std::vector<UInt32> values = source;
        benchmark::DoNotOptimize(
            SortUniqueElements(values.data(), UInt32(values.size()), sizeof(UInt32), CompareUInt32, nullptr, nullptr));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SortUniqueElements)->Range(1 << 8, 1 << 20);

// The same work with the standard library, for comparison.
void BM_StdSortUnique(benchmark::State& state) {
    // The same seed and modulus as in BM_SortUniqueElements give the same source values.
    std::mt19937 random(3);
    std::vector<UInt32> source(size_t(state.range(0)));
    for (auto& value : source)
        value = random() % UInt32(state.range(0) / 2 + 1);
    for (auto _ : state) {
        std::vector<UInt32> values = source;
        std::sort(values.begin(), values.end());
        // std::unique drops only adjacent equals, hence the sort before it. It returns the new end
        // and leaves the vector's size alone.
        benchmark::DoNotOptimize(std::unique(values.begin(), values.end()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StdSortUnique)->Range(1 << 8, 1 << 20);

}  // namespace
