// VBuffer: building documents, edits in the middle, line-break conversion,
// search and replace.

#include "foundation/VBuffer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times VBuffer on text made of one repeated source line: appending, editing in the middle,
// converting line breaks, detaching, scanning, finding and replacing. FillLines builds the text
// from whole lines, so it can end slightly past the requested size. The line has 75 UTF-16 units,
// or 150 bytes, so a request of 1 << 20 bytes takes 6,991 lines and 1,048,650 bytes. Some
// benchmarks rely on its contents: it holds one line break and one "sum", and "needle" does not
// occur in it.
const std::u16string kLine = u"    for (SInt32 i = 0; i < count; ++i) sum += values[i]; // a typical line\n";

void FillLines(VBuffer& buffer, size_t bytes) {
    while (buffer.GetUsedBytes() < bytes)
        buffer.AppendChars(kLine.data(), UInt32(kLine.size()));
}

void BM_VBufferAppendChar(benchmark::State& state) {
    const auto count = UInt32(state.range(0));
    for (auto _ : state) {
        VBuffer buffer;
        for (UInt32 i = 0; i < count; ++i)
            buffer.AppendChar(UniChar(u'a' + i % 26));
        benchmark::DoNotOptimize(buffer.GetData());
    }
    // The argument counts characters here, not bytes as in the benchmarks that use FillLines,
    // hence the factor 2.
    state.SetBytesProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_VBufferAppendChar)->Range(1 << 12, 1 << 24);

void BM_VBufferAppendLines(benchmark::State& state) {
    const auto bytes = size_t(state.range(0));
    for (auto _ : state) {
        VBuffer buffer;
        FillLines(buffer, bytes);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    // Counts the requested size; the text itself can be up to 149 bytes longer, as the last line
    // is appended whole.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_VBufferAppendLines)->Arg(1 << 20)->Arg(16 << 20)->Arg(128 << 20)->Unit(benchmark::kMillisecond);

// Typing in the middle of a document: insert a character, delete it again.
void BM_VBufferInsertDeleteMiddle(benchmark::State& state) {
    VBuffer buffer;
    FillLines(buffer, size_t(state.range(0)));
    // Computed once: every pass deletes the character it inserted, so the length and this index
    // stay valid.
    UInt32 middle = buffer.GetLength() / 2;
    const UniChar ch = u'x';
    for (auto _ : state) {
        buffer.InsertChars(middle, &ch, 1);
        buffer.DeleteChars(middle, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VBufferInsertDeleteMiddle)->Arg(1 << 16)->Arg(1 << 20)->Arg(16 << 20);

void BM_VBufferReplaceMiddle(benchmark::State& state) {
    VBuffer buffer;
    FillLines(buffer, size_t(state.range(0)));
    UInt32 middle = buffer.GetLength() / 2;
    const std::u16string longer = u"replacement";
    for (auto _ : state) {
        // Grows the text by 8 characters, putting the 11 of "replacement" in place of 3.
        buffer.ReplaceChars(middle, 3, longer.data(), UInt32(longer.size()));
        // Shrinks it by the same 8, leaving "rep" at this position, so the length is back where it
        // was before the next pass.
        buffer.ReplaceChars(middle, UInt32(longer.size()), longer.data(), 3);
    }
    // Each pass makes two replacements.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_VBufferReplaceMiddle)->Arg(1 << 16)->Arg(1 << 20)->Arg(16 << 20);

void BM_VBufferConvertLineBreaksToCRLF(benchmark::State& state) {
    const auto bytes = size_t(state.range(0));
    VBuffer source;
    FillLines(source, bytes);
    for (auto _ : state) {
        state.PauseTiming();
        VBuffer buffer;
        // The conversion changes the buffer in place, and a second run over it would find CRLF
        // already there. Starting from the source gives every pass the same bare line feeds, and
        // each of them grows by one character.
        buffer.Assign(source);
        state.ResumeTiming();
        buffer.ConvertLineBreaks(VBuffer::kLineBreakCRLF);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_VBufferConvertLineBreaksToCRLF)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_VBufferDetachAsString(benchmark::State& state) {
    const auto bytes = size_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        VBuffer buffer;
        // Filled with the clock stopped, so that only the detaching and the pool are timed.
        FillLines(buffer, bytes);
        state.ResumeTiming();
        // One pool per pass, so that autoreleased objects do not collect over the iterations. It
        // is declared after the buffer and therefore drained before the buffer is destroyed.
        NSAutoreleasePool pool;
        benchmark::DoNotOptimize(buffer.DetachAsNSString());
    }
}
BENCHMARK(BM_VBufferDetachAsString)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

// Reading every character: through the accessor and through a locked pointer.
void BM_VBufferScanByIndex(benchmark::State& state) {
    VBuffer buffer;
    FillLines(buffer, size_t(state.range(0)));
    for (auto _ : state) {
        UInt32 lines = 0;
        // The length is read once, so the accessor is the only call made for each character.
        for (SInt32 i = 0, n = SInt32(buffer.GetLength()); i < n; ++i)
            lines += buffer.GetCharAt(i) == u'\n';
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_VBufferScanByIndex)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_VBufferScanLocked(benchmark::State& state) {
    VBuffer buffer;
    FillLines(buffer, size_t(state.range(0)));
    for (auto _ : state) {
        // The pointer is used only between this call and UnlockChars, and nothing edits the buffer
        // meanwhile. Locking is inside the loop, so its cost is part of the comparison with
        // BM_VBufferScanByIndex.
        const UniChar* chars = buffer.LockChars();
        UInt32 lines = 0;
        for (UInt32 i = 0, n = buffer.GetLength(); i < n; ++i)
            lines += chars[i] == u'\n';
        buffer.UnlockChars();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_VBufferScanLocked)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

// Search for a word that only occurs at the very end.
void BM_VBufferFind(benchmark::State& state) {
    const auto bytes = size_t(state.range(0));
    const bool caseSensitive = state.range(1) != 0;
    VBuffer buffer;
    FillLines(buffer, bytes);
    const UniChar needle[] = u"needle";
    // Appends 6 units, as the array also holds a terminating null that must stay out of the text.
    buffer.AppendChars(needle, 6);
    CFStringRef target = CFSTR("NEEDLE");
    CFStringRef exact = CFSTR("needle");
    // The search that ignores case gets the upper-case word, so it can only succeed by treating
    // "NEEDLE" and "needle" as equal. The cast drops the const of CFStringRef, which is
    // interchangeable with NSString*.
    NSString* wanted = const_cast<NSString*>(caseSensitive ? exact : target);
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer.Find(0, wanted, caseSensitive));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_VBufferFind)
    ->Args({1 << 20, 1})
    ->Args({1 << 20, 0})
    ->Args({16 << 20, 1})
    ->Args({16 << 20, 0})
    ->Unit(benchmark::kMillisecond);

// Replace a word of every line.
void BM_VBufferReplaceAll(benchmark::State& state) {
    const auto bytes = size_t(state.range(0));
    VBuffer source;
    FillLines(source, bytes);
    for (auto _ : state) {
        state.PauseTiming();
        VBuffer buffer;
        // After one replacement no "sum" is left to find, so every pass starts again from the
        // source.
        buffer.Assign(source);
        state.ResumeTiming();
        // Each line grows by two characters: the 6,991 lines of the 1 << 20 case gain 27,964 bytes
        // in all.
        buffer.ReplaceAll(NSSTR("sum"), NSSTR("total"), true);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_VBufferReplaceAll)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
