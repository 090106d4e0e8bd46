// Archive listings and the open-by-name search beside the tools a user would
// otherwise run, on the same bytes in one run:
//   zip of 50,000 entries:  CopyZipArchiveListing  vs  unzip -l
//   100 MB tar.gz:          CopyTarArchiveListing  vs  tar tzf
//   /usr/include:           open by name (index warm) vs find /usr/include -name
// Counters: ours_s and tool_s per run and ratio (ours / tool; below 1 is faster).
//
// Run: bench_archives

#include "BenchSupport.h"

#include "CoreFoundation/CFArray.h"
#include "Posix/ChildProcess.h"
#include "browser/OpenByNameEngine.h"
#include "files/OwnedCF.h"
#include "files/TarArchiveReader.h"
#include "files/ZipArchiveReader.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <cstring>
#include <string>

namespace fs = std::filesystem;

namespace {

// Times an in-process call against a command-line tool on the same input and reports both as
// averages. Each archive is built by a function-local static on first use, before the timed loop,
// and its path is reused afterwards. Inside an iteration our call runs first and its span is added
// to one sum before RunTool starts; RunTool's seconds go to a second sum, and Report turns the two
// into counters once the loop is over.
const fs::path& ZipOf50000() {
    static const fs::path path = [] {
        const fs::path archive = bench::Scratch("bench_archives") / "many.zip";
        zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
        // Integer division puts 500 files in each folder: entry 499 is dir0/file499.txt, entry 500
        // is dir1/file500.txt, and the last is dir99/file49999.txt.
        for (int i = 0; i < 50000; ++i) {
            const std::string name = "dir" + std::to_string(i / 500) + "/file" + std::to_string(i) + ".txt";
            zip_fileinfo info{};
            zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0);
            zipWriteInFileInZip(zip, "x\n", 2);
            zipCloseFileInZip(zip);
        }
        // Closing writes the central directory, the table of entries that a zip listing reads, so
        // the path may be returned only after it.
        zipClose(zip, nullptr);
        return archive;
    }();
    return path;
}

// About 100 MB compressed: 100 files of 1 MB of random bytes (which gzip cannot shrink).
const fs::path& TarGzOf100MB() {
    static const fs::path path = [] {
        const fs::path folder = bench::Scratch("bench_archives") / "payload";
        fs::create_directories(folder);
        std::mt19937_64 random(42);
        std::string block(1 << 20, '\0');
        for (int i = 0; i < 100; ++i) {
            // Each draw gives eight bytes; 1,048,576 divides by 8, so 131,072 draws fill the block
            // with nothing left over.
            for (size_t at = 0; at + 8 <= block.size(); at += 8) {
                const uint64_t value = random();
                std::memcpy(block.data() + at, &value, 8);
            }
            // The temporary stream closes at the end of this statement, so the blob is written out
            // before tar reads it.
            std::ofstream(folder / ("blob" + std::to_string(i) + ".bin"), std::ios::binary) << block;
        }
        const fs::path archive = bench::Scratch("bench_archives") / "big.tar.gz";
        ChildProcess({"tar", "czf", archive.string(), "-C", folder.string(), "."})
            .SetSearchesPath(true)
            .SetTimeLimit(std::chrono::minutes(5))
            .Run();
        return archive;
    }();
    return path;
}

// The clock runs from before the child is built until Run returns, so process start and collecting
// the output count as the tool's time.
double RunTool(std::vector<std::string> argv) {
    const auto start = bench::Clock::now();
    ChildProcessResult result = ChildProcess(std::move(argv))
                                    .SetSearchesPath(true)
                                    .SetOutputLimit(256u << 20)
                                    .SetTimeLimit(std::chrono::minutes(2))
                                    .Run();
    benchmark::DoNotOptimize(result.standardOutput.size());
    return bench::SecondsSince(start);
}

// Sums of 0.3 and 0.6 seconds over 3 iterations give ours_s 0.1, tool_s 0.2 and ratio 0.5; a tool
// sum of 0 gives -1 instead of a division by zero.
void Report(benchmark::State& state, double ours, double tool) {
    const double runs = double(state.iterations());
    state.counters["ours_s"] = ours / runs;
    state.counters["tool_s"] = tool / runs;
    state.counters["ratio"] = tool > 0 ? ours / tool : -1;
}

void BM_ZipListing50000VersusUnzip(benchmark::State& state) {
    const fs::path& archive = ZipOf50000();
    FSRef ref{};
    _FSPathMakeRef(archive.string(), 0, &ref, nullptr);
    double ours = 0, tool = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        OSStatus status = noErr;
        auto listing = Own(CopyZipArchiveListing(&ref, &status));
        benchmark::DoNotOptimize(listing.get());
        ours += bench::SecondsSince(start);
        tool += RunTool({"unzip", "-l", archive.string()});
        // Measured from the same start as ours, so the benchmark's own time column holds both
        // spans; only the counters tell them apart.
        state.SetIterationTime(bench::SecondsSince(start));
    }
    Report(state, ours, tool);
}
BENCHMARK(BM_ZipListing50000VersusUnzip)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TarGzListing100MBVersusTar(benchmark::State& state) {
    const fs::path& archive = TarGzOf100MB();
    FSRef ref{};
    _FSPathMakeRef(archive.string(), 0, &ref, nullptr);
    double ours = 0, tool = 0;
    long members = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        OSStatus status = noErr;
        auto listing = Own(CopyTarArchiveListing(&ref, &status));
        benchmark::DoNotOptimize(listing.get());
        // The array is borrowed from the dictionary and valid only while listing lives, so it is
        // not released here. Without a listing or its items, members becomes -1.
        auto items = listing ? static_cast<CFArrayRef>(CFDictionaryGetValue(listing.get(), kTarItemsKey)) : nullptr;
        members = items ? long(CFArrayGetCount(items)) : -1;
        ours += bench::SecondsSince(start);
        tool += RunTool({"tar", "tzf", archive.string()});
        state.SetIterationTime(bench::SecondsSince(start));
    }
    state.counters["archive_mb"] = double(fs::file_size(archive)) / (1 << 20);
    state.counters["members"] = double(members);
    Report(state, ours, tool);
}
BENCHMARK(BM_TarGzListing100MBVersusTar)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenByNameOverUsrIncludeVersusFind(benchmark::State& state) {
    OpenByNameEngine& engine = OpenByNameEngine::Shared();
    engine.Flush();
    engine.SetIncludeFolders({});
    engine.SetSearchRoot("/usr/include");  // warm: the index is built before the runs
    RunTool({"find", "/usr/include", "-name", "stdio.h"});  // and the tool's cache warmed too
    double ours = 0, tool = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        auto results = engine.Search("stdio.h", true, nullptr, nullptr);
        benchmark::DoNotOptimize(results.size());
        ours += bench::SecondsSince(start);
        tool += RunTool({"find", "/usr/include", "-name", "stdio.h"});
        state.SetIterationTime(bench::SecondsSince(start));
    }
    // Read before the Flush below, while the index of the runs is still set; without an index the
    // count is 0.
    state.counters["files"] = double(engine.GetRootIndex() ? engine.GetRootIndex()->Count() : 0);
    Report(state, ours, tool);
    engine.Flush();
}
BENCHMARK(BM_OpenByNameOverUsrIncludeVersusFind)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
