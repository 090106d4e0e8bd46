#pragma once
// A tree of source-like files for the find benchmarks, the same on every run:
// at full size 20,000 files of about 400 MB together, in 20 folders of 20
// subfolders each (".c", ".h", ".cpp", ".py" and ".txt" files in turn), the
// files' sizes spread from half to one and a half times the mean. Every line
// holds each of the benchmarks' patterns at most once: "handle_event" (a
// literal) and "[A-Z]+_SUSPEND" (a regular expression), so that a count of
// matches equals grep's count of lines.
//
// The scale multiplies the number of files and the bytes (a scale of 0.01:
// 200 files, 4 MB). QL_BENCH_TREE_SCALE sets it for the benchmarks; they
// run at 0.01 unless told otherwise.

#include <cstddef>
#include <filesystem>
#include <vector>

namespace bench {

struct SourceTreeShape {
    size_t files = 20000;
    size_t bytes = size_t(400) << 20;
};

constexpr double kDefaultTreeScale = 0.01;

// The full shape times the scale (at least one file of at least a line).
SourceTreeShape ScaledSourceTree(double scale);
// QL_BENCH_TREE_SCALE when it is a positive number, else kDefaultTreeScale.
double BenchTreeScale();

struct SourceTree {
    std::vector<std::filesystem::path> files;  // in the order they were made (sorted by path)
    size_t bytes = 0;
};

// Makes the tree under the root (made when missing); the same shape gives
// the same bytes every time.
SourceTree GenerateSourceTree(const std::filesystem::path& root, const SourceTreeShape& shape);

}  // namespace bench
