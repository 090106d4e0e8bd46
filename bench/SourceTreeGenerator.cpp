/*
 * Writes a tree of source-like text files whose relative paths and bytes depend only on the shape.
 * Each file has its own generator, seeded from its index, which gives first the file's size and
 * then line after line, so no file's content depends on the files made before it. The benchmarks'
 * scale comes from the environment and is turned into a shape before the tree is made.
 */
#include "SourceTreeGenerator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace bench {

namespace {

constexpr size_t kTopFolders = 20;
constexpr size_t kSubfolders = 20;
constexpr const char* kExtensions[] = {".c", ".h", ".cpp", ".py", ".txt"};

// SplitMix64: a small generator whose sequence is the same everywhere.
class Sequence {
public:
    explicit Sequence(std::uint64_t seed) : fState(seed) {}
    std::uint64_t Next() {
        // The added constant is odd, so the state runs through all 64-bit values before it
        // repeats; the shifts and multiplications below only mix the copy that is returned.
        std::uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The bound must not be 0, as it divides.
    size_t Below(size_t bound) { return size_t(Next() % bound); }

private:
    std::uint64_t fState;
};

constexpr const char* kWords[] = {"buffer", "count", "index", "queue", "item",   "state", "limit", "value",
                                  "total",  "node",  "frame", "token", "result", "flags", "entry", "offset"};
constexpr const char* kStates[] = {"TASK", "IO", "NET", "DISK", "TIMER", "USB"};

std::string Word(Sequence& sequence) { return kWords[sequence.Below(std::size(kWords))]; }

// One line; a few in a hundred hold "handle_event", a few "<STATE>_SUSPEND",
// never either twice.
std::string Line(Sequence& sequence) {
    const size_t kind = sequence.Below(100);
    // Each word is drawn in its own declarator, which fixes the order of the draws. Several draws
    // inside one of the expressions below could be evaluated in a different order by another
    // compiler and change the files.
    const std::string a = Word(sequence), b = Word(sequence), c = Word(sequence);
    // The limits are cumulative: kinds 0 to 2 give three lines in a hundred, 3 and 4 give two, and
    // so on down to the last return, which takes the 20 kinds from 80.
    if (kind < 3)
        return "    if (" + a + "->" + b + " > " + c + ") return handle_event(" + a + ", " + c + ");\n";
    if (kind < 5)
        return "    " + std::string(kStates[sequence.Below(std::size(kStates))]) + "_SUSPEND(" + a +
               "); /* until the next " + b + " */\n";
    if (kind < 7)
        return "// The " + a + " of the " + b + " goes to the " + c + " handler later.\n";
    if (kind < 30)
        return "    " + a + "_" + b + " = compute_" + c + "(" + a + ", " + std::to_string(sequence.Below(4096)) +
               ");\n";
    if (kind < 50)
        return "    for (size_t i = 0; i < " + a + "_" + b + "; ++i) " + c + "[i] += " + a + "[i];\n";
    if (kind < 60)
        return "\n";
    if (kind < 80)
        return "    " + a + "." + b + "(" + c + ", " + std::to_string(sequence.Below(100)) + ");\n";
    return "    return " + a + " ^ " + b + " ^ " + c + ";\n";
}

fs::path FilePath(const fs::path& root, size_t index) {
    char name[64];
    // Index 421 gives d01/s01/file_00421.h: 421 % 20 is 1, 21 % 20 is 1 and 421 % 5 is 1. The
    // index in the name keeps paths distinct.
    std::snprintf(name, sizeof name, "d%02zu/s%02zu/file_%05zu%s", index % kTopFolders,
                  (index / kTopFolders) % kSubfolders, index, kExtensions[index % std::size(kExtensions)]);
    return root / name;
}

}  // namespace

SourceTreeShape ScaledSourceTree(double scale) {
    SourceTreeShape full;
    SourceTreeShape shape;
    shape.files = std::max<size_t>(1, size_t(double(full.files) * scale + 0.5));
    // At least 64 bytes a file keeps the mean size above 0 however small the scale is.
    shape.bytes = std::max<size_t>(shape.files * 64, size_t(double(full.bytes) * scale + 0.5));
    return shape;
}

double BenchTreeScale() {
    const char* given = std::getenv("QL_BENCH_TREE_SCALE");
    // atof gives 0 for text that is no number, so that case falls back to the default just as an
    // unset variable does.
    const double scale = given ? std::atof(given) : 0;
    return scale > 0 ? scale : kDefaultTreeScale;
}

SourceTree GenerateSourceTree(const fs::path& root, const SourceTreeShape& shape) {
    SourceTree tree;
    // The shape must have at least one file; ScaledSourceTree sees to that.
    const size_t mean = shape.bytes / shape.files;
    std::string text;
    for (size_t index = 0; index < shape.files; ++index) {
        Sequence sequence(0x51C0FFEEull * (index + 1));
        // At a scale of 0.01 the mean is 4194304 / 200 = 20971, so the sizes run from 10485 to
        // 31456.
        const size_t size = mean / 2 + sequence.Below(mean + 1);
        text.clear();
        // Only whole lines are added, so a file may pass its size by part of a line; the tree's
        // byte count therefore adds up the real lengths.
        while (text.size() < size)
            text += Line(sequence);
        const fs::path path = FilePath(root, index);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
        tree.files.push_back(path);
        tree.bytes += text.size();
    }
    // Files are made in index order, which moves to another top folder with each file, so the
    // paths need sorting.
    std::sort(tree.files.begin(), tree.files.end());
    return tree;
}

}  // namespace bench
