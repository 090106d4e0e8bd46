// CFString: making strings from UTF-8, comparing them (literal and without
// regard to case), finding in them, and formatting.

#include "CoreFoundation/CFString.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Repeats the six words, 40 characters a round, then cuts the result to exactly length, so the
// last word can be partial: 64 gives one full round, then "lorem ipsum dolor sit " and the "am" of
// "amet, ".
std::string ASCIIText(size_t length) {
    std::string text;
    text.reserve(length);
    const char* words[] = {"lorem ", "ipsum ", "dolor ", "sit ", "amet, ", "consectetur\n"};
    for (size_t i = 0; text.size() < length; ++i)
        text += words[i % 6];
    text.resize(length);
    return text;
}

// Mixes one-, two- and three-byte UTF-8 characters, 32 bytes a round. Unlike ASCIIText it does not
// cut to length, since a cut could fall inside a character and leave invalid UTF-8, so the result
// may run over. The sizes asked for below are multiples of 32 and come out exact.
std::string MixedText(size_t length) {
    std::string text;
    const char* words[] = {"caf\u00e9 ", "na\u00efve ", "\u65e5\u672c ", "plain ", "\u00fcber\n"};
    for (size_t i = 0; text.size() < length; ++i)
        text += words[i % 5];
    return text;
}

void BM_CreateWithBytesUTF8(benchmark::State& state, std::string text) {
    for (auto _ : state) {
        CFStringRef string = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                     static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
        benchmark::DoNotOptimize(string);
        // Each pass owns the string it created, so the release has to sit inside the loop, and the
        // reported rate covers freeing as well as making.
        CFRelease(string);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// The captured arguments are evaluated when the benchmark function is called, so building the text
// falls before the timed loop.
BENCHMARK_CAPTURE(BM_CreateWithBytesUTF8, ascii_64, ASCIIText(64));
BENCHMARK_CAPTURE(BM_CreateWithBytesUTF8, ascii_64k, ASCIIText(64 * 1024));
BENCHMARK_CAPTURE(BM_CreateWithBytesUTF8, mixed_64k, MixedText(64 * 1024));

void BM_GetBytesUTF8(benchmark::State& state) {
    std::string text = MixedText(64 * 1024);
    CFStringRef string = CFStringCreateWithUTF8(text);
    // The range below counts UTF-16 units while this buffer counts bytes. Twice the size of the
    // UTF-8 source leaves room for the whole conversion.
    std::vector<UInt8> buffer(text.size() * 2);
    CFRange all = CFRangeMake(0, CFStringGetLength(string));
    for (auto _ : state) {
        CFIndex used = 0;
        CFStringGetBytes(string, all, kCFStringEncodingUTF8, 0, false, buffer.data(),
                         static_cast<CFIndex>(buffer.size()), &used);
        benchmark::DoNotOptimize(used);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    CFRelease(string);
}
BENCHMARK(BM_GetBytesUTF8);

// Two equal strings but for their last character, with the given options.
void BM_Compare(benchmark::State& state, std::string text, CFStringCompareFlags options) {
    // The strings part only at their last letter, so a comparison has to get through all of text
    // before it can answer.
    CFStringRef a = CFStringCreateWithUTF8(text + "a");
    std::string upper = text;
    // Gives case folding real work. toupper goes byte by byte and in the C locale leaves the bytes
    // of non-ASCII characters alone, so "café " becomes "CAFé ". The cast keeps those bytes from
    // reaching it as negative values, which it does not accept.
    if (options & kCFCompareCaseInsensitive)
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    CFStringRef b = CFStringCreateWithUTF8(upper + "b");
    for (auto _ : state)
        benchmark::DoNotOptimize(CFStringCompare(a, b, options));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    CFRelease(a);
    CFRelease(b);
}
BENCHMARK_CAPTURE(BM_Compare, literal_short, ASCIIText(24), 0);
BENCHMARK_CAPTURE(BM_Compare, literal_4k, ASCIIText(4096), 0);
BENCHMARK_CAPTURE(BM_Compare, case_insensitive_short, ASCIIText(24), kCFCompareCaseInsensitive);
BENCHMARK_CAPTURE(BM_Compare, case_insensitive_4k, ASCIIText(4096), kCFCompareCaseInsensitive);
BENCHMARK_CAPTURE(BM_Compare, case_insensitive_mixed_4k, MixedText(4096), kCFCompareCaseInsensitive);
BENCHMARK_CAPTURE(BM_Compare, nonliteral_mixed_4k, MixedText(4096), kCFCompareNonliteral);
// Both sides carry the same numbers, 0042 and 7, so the last letter still decides.
BENCHMARK_CAPTURE(BM_Compare, numeric_short, std::string("file 0042 part 7 "), kCFCompareNumerically);
BENCHMARK_CAPTURE(BM_Compare, localized_short, ASCIIText(24), kCFCompareLocalized);

void BM_Find(benchmark::State& state, CFStringCompareFlags options) {
    // The text ends in small letters and the needle is in capitals: with options 0 the search
    // finds nothing, and without regard to case it matches at offset 65,536, after the whole text.
    CFStringRef text = CFStringCreateWithUTF8(ASCIIText(64 * 1024) + "needle");
    CFStringRef needle = CFSTR("NEEDLE");
    for (auto _ : state)
        benchmark::DoNotOptimize(CFStringFind(text, needle, options));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64 * 1024));
    CFRelease(text);
}
BENCHMARK_CAPTURE(BM_Find, literal_miss, 0);
BENCHMARK_CAPTURE(BM_Find, case_insensitive, kCFCompareCaseInsensitive);

// A 1 MB text with a needle at its end, or with "Lorem" replaced everywhere
// (about 30 000 matches), without regard to case.
constexpr size_t kMegabyte = 1024 * 1024;

void BM_FindLarge(benchmark::State& state, std::string text, CFStringCompareFlags options) {
    CFStringRef string = CFStringCreateWithUTF8(text + "needle");
    CFStringRef needle = CFSTR("NEEDLE");
    for (auto _ : state)
        benchmark::DoNotOptimize(CFStringFind(string, needle, options));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    CFRelease(string);
}
BENCHMARK_CAPTURE(BM_FindLarge, case_insensitive_1m, ASCIIText(kMegabyte), kCFCompareCaseInsensitive);
BENCHMARK_CAPTURE(BM_FindLarge, case_insensitive_mixed_1m, MixedText(kMegabyte),
                  kCFCompareCaseInsensitive | kCFCompareNonliteral);

void BM_ReplaceAll(benchmark::State& state, std::string text, CFStringCompareFlags options) {
    CFStringRef source = CFStringCreateWithUTF8(text);
    CFStringRef target = CFSTR("LOREM"), replacement = CFSTR("ipsum");
    for (auto _ : state) {
        // Every pass needs a fresh copy, because after one replacement no "lorem" is left to find.
        // The copy and its release are therefore part of the measured time.
        CFMutableStringRef string = CFStringCreateMutableCopy(nullptr, 0, source);
        benchmark::DoNotOptimize(CFStringFindAndReplace(string, target, replacement,
                                                        CFRangeMake(0, CFStringGetLength(string)), options));
        CFRelease(string);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    CFRelease(source);
}
// With 40 characters a round, 1 MB holds 26,214 full rounds and a rest that starts with one more
// "lorem", so 26,215 matches. Target and replacement are both five letters long, so the string
// keeps its length.
BENCHMARK_CAPTURE(BM_ReplaceAll, case_insensitive_1m, ASCIIText(kMegabyte), kCFCompareCaseInsensitive);
BENCHMARK_CAPTURE(BM_ReplaceAll, case_insensitive_nonliteral_1m, ASCIIText(kMegabyte),
                  kCFCompareCaseInsensitive | kCFCompareNonliteral);
BENCHMARK_CAPTURE(BM_ReplaceAll, case_insensitive_backwards_1m, ASCIIText(kMegabyte),
                  kCFCompareCaseInsensitive | kCFCompareBackwards);

void BM_ConstantString(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CFSTR("a constant string"));
}
BENCHMARK(BM_ConstantString);

void BM_Format(benchmark::State& state) {
    for (auto _ : state) {
        // The arguments must match the format in type and order: an object, a long, an int and a
        // double. The result is "progress: 42 of 100 (42.00%)".
        CFStringRef string = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@: %ld of %d (%.2f%%)"),
                                                      CFSTR("progress"), 42L, 100, 42.0);
        benchmark::DoNotOptimize(string);
        CFRelease(string);
    }
}
BENCHMARK(BM_Format);

}  // namespace
