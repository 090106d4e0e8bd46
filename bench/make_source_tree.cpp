// make-source-tree FOLDER [SCALE]: writes the find benchmarks' source tree
// (SourceTreeGenerator.h) into the folder, at full size unless a scale is
// given, and prints how many files and bytes it made.

#include "SourceTreeGenerator.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [SCALE]   (SCALE 1: 20000 files, 400 MB)\n", argv[0]);
        return 2;
    }
    const double scale = argc == 3 ? std::atof(argv[2]) : 1.0;
    if (scale <= 0) {
        std::fprintf(stderr, "%s: the scale must be a positive number, not \"%s\"\n", argv[0], argv[2]);
        return 2;
    }
    const bench::SourceTree tree = bench::GenerateSourceTree(argv[1], bench::ScaledSourceTree(scale));
    std::printf("%zu files, %zu bytes in %s\n", tree.files.size(), tree.bytes, argv[1]);
    return 0;
}
