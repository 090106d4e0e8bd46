// The text storage: loading a large text from its file (read, decoded, line
// breaks and the line index made), typing at one place and at random places
// of a 100 MB text, line lookups over 2 million lines, and the memory held
// per character. The load is set beside a plain read of the same file and a
// copy of its text.

#include "CoreServices/Files.h"
#include "documents/TextFileReader.h"
#include "textengine/CTextStorage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kTextBytes = size_t(100) << 20;  // 100 MiB of UTF-16
constexpr size_t kTextUnits = kTextBytes / sizeof(UniChar);

// Lines of 10 to 40 units (25 on average), so 100 MiB holds about 2 million lines.
const std::vector<UniChar>& GeneratedText() {
    static const std::vector<UniChar> text = [] {
        std::vector<UniChar> units(kTextUnits);
        std::mt19937 random(1);
        size_t i = 0;
        while (i < kTextUnits) {
            const size_t line = std::uniform_int_distribution<size_t>(9, 39)(random);
            for (size_t j = 0; j < line && i < kTextUnits; ++j)
                units[i] = UniChar(u'a' + (i % 26)), ++i;
            if (i < kTextUnits)
                units[i++] = u'\n';
        }
        return units;
    }();
    return text;
}

// The generated text as a UTF-8 file (one byte a unit), written once and
// removed at exit.
const std::filesystem::path& TextFile() {
    static const std::filesystem::path file = [] {
        const std::vector<UniChar>& text = GeneratedText();
        std::string bytes(text.begin(), text.end());
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("bench_textstorage." + std::to_string(getpid()) + ".txt");
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::atexit([] { std::filesystem::remove(TextFile()); });
        return path;
    }();
    return file;
}

// The storage loaded from the file, as a document loads it.
SmartPtr<CTextStorage> LoadStorage() {
    static const bool installed = (InstallTextStorageFileReader(), true);
    (void)installed;
    FSRef file;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(TextFile().c_str()), &file, nullptr) != noErr)
        std::abort();
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    if (storage->LoadFromFSRef(&file) != noErr || storage->GetTextLength() != SInt32(kTextUnits))
        std::abort();
    return storage;
}

void BM_PlainRead50MBFile(benchmark::State& state) {
    const std::filesystem::path& file = TextFile();
    const size_t size = std::filesystem::file_size(file);
    for (auto _ : state) {
        std::string bytes(size, '\0');
        std::ifstream(file, std::ios::binary).read(bytes.data(), std::streamsize(size));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_PlainRead50MBFile)->Unit(benchmark::kMillisecond);

void BM_PlainMemcpy100MB(benchmark::State& state) {
    const std::vector<UniChar>& text = GeneratedText();
    for (auto _ : state) {
        auto* buffer = static_cast<UniChar*>(std::malloc(kTextBytes));
        std::memcpy(buffer, text.data(), kTextBytes);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
        std::free(buffer);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextBytes));
}
BENCHMARK(BM_PlainMemcpy100MB)->Unit(benchmark::kMillisecond);

void BM_LoadStorage100MB(benchmark::State& state) {
    TextFile();
    SInt32 lines = 0;
    for (auto _ : state) {
        SmartPtr<CTextStorage> storage = LoadStorage();
        lines = storage->GetLineBreakCount() + 1;
        benchmark::DoNotOptimize(storage.Get());
        state.PauseTiming();
        storage = nullptr;  // the free is not part of the load
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextBytes));
    state.counters["lines"] = lines;
}
BENCHMARK(BM_LoadStorage100MB)->Unit(benchmark::kMillisecond);

void BM_Type10000AtOnePlace(benchmark::State& state) {
    SmartPtr<CTextStorage> storage = LoadStorage();
    SInt32 at = storage->GetTextLength() / 2;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            const UniChar unit = i % 40 == 39 ? u'\n' : u'x';
            storage->ReplaceRange(at, at, &unit, 1);
            ++at;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_Type10000AtOnePlace)->Unit(benchmark::kMillisecond);

void BM_Insert10000AtRandomPlaces(benchmark::State& state) {
    SmartPtr<CTextStorage> storage = LoadStorage();
    std::mt19937 random(2);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            const SInt32 at = std::uniform_int_distribution<SInt32>(0, storage->GetTextLength())(random);
            const UniChar unit = i % 40 == 39 ? u'\n' : u'x';
            storage->ReplaceRange(at, at, &unit, 1);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_Insert10000AtRandomPlaces)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OffsetToLine2MLines(benchmark::State& state) {
    SmartPtr<CTextStorage> storage = LoadStorage();
    const PERec* record = storage->GetRecord();
    std::mt19937 random(3);
    std::uniform_int_distribution<SInt32> offsets(0, record->textLength);
    SInt64 sum = 0;
    for (auto _ : state)
        sum += PEGetHardLineOfOffset(record, offsets(random));
    benchmark::DoNotOptimize(sum);
    state.counters["lines"] = record->lineBreakCount + 1;
}
BENCHMARK(BM_OffsetToLine2MLines);

void BM_LineToOffset2MLines(benchmark::State& state) {
    SmartPtr<CTextStorage> storage = LoadStorage();
    const PERec* record = storage->GetRecord();
    std::mt19937 random(4);
    std::uniform_int_distribution<SInt32> lines(0, record->lineBreakCount);
    SInt64 sum = 0;
    for (auto _ : state)
        sum += PEGetOffsetOfHardLine(record, lines(random));
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_LineToOffset2MLines);

// Memory held per character: the buffer (text and gap) and the line index,
// after loading and after typing.
void BM_BytesPerCharacter(benchmark::State& state) {
    SmartPtr<CTextStorage> storage = LoadStorage();
    const PERec* record = storage->GetRecord();
    auto bytesPerUnit = [&] {
        const double bytes = double(record->textLength + record->gapLength) * sizeof(UniChar) +
                             double(record->lineIndex.GetByteSize());
        return bytes / double(record->textLength);
    };
    const double loaded = bytesPerUnit();
    SInt32 at = record->textLength / 3;
    for (auto _ : state) {
        const UniChar unit = u'y';
        storage->ReplaceRange(at, at, &unit, 1);
        ++at;
    }
    state.counters["bytes_per_char_loaded"] = loaded;
    state.counters["bytes_per_char_after_typing"] = bytesPerUnit();
}
BENCHMARK(BM_BytesPerCharacter)->Iterations(1000);

}  // namespace
