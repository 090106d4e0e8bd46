// Live match highlighting and folding in a real window on the offscreen
// platform, the text loaded from a file on disk.
//
// BM_LiveMatch100MB: a word selected in a 100 MB text (2 million lines of
// random words) until its other places are highlighted (highlight_ms), and
// keys typed while searches run: after each key the selection settles again
// and a new search starts, so every key but the first is typed while one
// runs (worst_key_ms, median_key_ms); worst_start_ms is the main thread's
// time to start a search after a key. The peer, in the same run on the same
// file: `grep -c -F -i -w` for the word (grep_ms), and the view's own count
// of matches beside grep's count of lines holding them (matches, grep_lines).
//
// BM_CollapseAll2MLines: a 2-million-line text of top-level blocks (four
// lines each, every block a fold point), all blocks folded with the Collapse
// All command and painted (collapse_ms), and unfolded again (unfold_ms).
// There is no peer tool for folding.

#include "BenchSupport.h"
#include "TextViewBenchWindow.h"

#include "CoreServices/Files.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/TextFileReader.h"
#include "foundation/CPrefManager.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "textview/TextViewCommands.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kLargeBytes = size_t(100) << 20;
constexpr int kKeys = 30;
constexpr const char* kWord = "quillwort";  // planted in the text

const fs::path& Scratch() { return bench::Scratch("bench_livematch"); }

fs::path WriteFile(const std::string& name, const std::string& text) {
    fs::path file = Scratch() / name;
    std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    return file;
}

// Random words in lines of 10 to 90 characters; the planted word now and then.
const fs::path& WordsFile() {
    static fs::path file;
    if (!file.empty())
        return file;
    std::string text;
    text.reserve(kLargeBytes + 100);
    std::mt19937 random(11);
    size_t lineLength = 0;
    text += kWord;
    text += ' ';
    while (text.size() < kLargeBytes) {
        if (random() % 5000 == 0) {
            text += kWord;
        } else {
            const size_t word = std::uniform_int_distribution<size_t>(2, 9)(random);
            for (size_t i = 0; i < word; ++i)
                text += char('a' + random() % 26);
        }
        lineLength += 10;
        if (lineLength > std::uniform_int_distribution<size_t>(10, 90)(random)) {
            text += '\n';
            lineLength = 0;
        } else {
            text += ' ';
        }
    }
    text += '\n';
    return file = WriteFile("words.txt", text);
}

// Blocks of four lines: "void fN() {", two statements, "}".
const fs::path& BlocksFile(std::vector<std::pair<SInt32, SInt32>>* folds) {
    static fs::path file;
    static std::vector<std::pair<SInt32, SInt32>> points;
    if (file.empty()) {
        std::string text;
        for (int n = 0; n < 500000; ++n) {
            const std::string head = "void f" + std::to_string(n) + "() {";
            const SInt32 start = SInt32(text.size() + head.size());
            text += head + "\n    a = b;\n    c = d;\n";
            points.emplace_back(start, SInt32(text.size()));
            text += "}\n";
        }
        file = WriteFile("blocks.c", text);
    }
    *folds = points;
    return file;
}

class ViewWindow : public bench::TextViewBenchWindow {
public:
    using TextViewBenchWindow::TextViewBenchWindow;

    void HighlightSelection() {
        OSErr err = noErr;
        std::unique_ptr<CRangeList> ranges(fView->CopySelectionRanges(&err));
        fView->StartInstanceHighlight(ranges.get());
    }
    // Runs the loop until the highlight shows; false after the time-out.
    bool WaitForHighlight(double seconds) {
        const bench::Clock::time_point start = bench::Clock::now();
        while (fView->GetLiveMatchRanges()->GetCount() == 0) {
            if (bench::SecondsSince(start) > seconds)
                return false;
            RunCurrentEventLoop(0.001);
        }
        return true;
    }
};

// The peer's standard output, and its milliseconds.
std::string RunPeer(const std::string& command, double* ms) {
    const bench::Clock::time_point start = bench::Clock::now();
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    *ms = bench::SecondsSince(start) * 1000;
    return out;
}

void BM_LiveMatch100MB(benchmark::State& state) {
    const fs::path& file = WordsFile();
    ViewWindow window(file);
    const SInt32 wordLength = SInt32(std::char_traits<char>::length(kWord));
    double highlight = 0, grep = 0, matches = 0;
    std::vector<double> keys, starts;
    std::string grepLines;
    for (auto _ : state) {
        window.View()->SetSelection(0, wordLength, -1, true, false);
        const bench::Clock::time_point start = bench::Clock::now();
        window.HighlightSelection();
        if (!window.WaitForHighlight(60))
            state.SkipWithError("no highlight");
        window.Paint();
        highlight = bench::SecondsSince(start) * 1000;
        matches = window.View()->GetLiveMatchRanges()->GetCount();

        // Keys inside the first word, each followed by a new search for the
        // word as it now stands (a caret inside a word searches for it).
        window.View()->SetSelection(wordLength - 1, wordLength - 1, -1, true, true);
        keys.clear();
        starts.clear();
        for (int i = 0; i < kKeys; ++i) {
            const bench::Clock::time_point begin = bench::Clock::now();
            window.HighlightSelection();
            starts.push_back(bench::SecondsSince(begin) * 1000);
            const bench::Clock::time_point key = bench::Clock::now();
            window.Type(UniChar('a' + i % 26));
            RunCurrentEventLoop(0);
            keys.push_back(bench::SecondsSince(key) * 1000);
        }
        grepLines = RunPeer("grep -c -F -i -w " + std::string(kWord) + " '" + file.string() + "'", &grep);
    }
    std::sort(keys.begin(), keys.end());
    state.counters["highlight_ms"] = highlight;
    state.counters["median_key_ms"] = keys[keys.size() / 2];
    state.counters["worst_key_ms"] = keys.back();
    std::sort(starts.begin(), starts.end());
    state.counters["worst_start_ms"] = starts.back();  // the main thread's share of a search
    state.counters["matches"] = matches;
    state.counters["grep_ms"] = grep;
    state.counters["grep_lines"] = std::atof(grepLines.c_str());
}

void BM_CollapseAll2MLines(benchmark::State& state) {
    std::vector<std::pair<SInt32, SInt32>> folds;
    const fs::path& file = BlocksFile(&folds);
    ViewWindow window(file);
    for (const auto& [start, end] : folds)
        window.Storage()->GetFoldPoints()->AddFold(start, end, 1);
    double collapse = 0, unfold = 0;
    for (auto _ : state) {
        int result = 0;
        bench::Clock::time_point start = bench::Clock::now();
        window.Window().ObeyCommand(kCmdCollapseAll, &result);
        window.Paint();
        collapse = bench::SecondsSince(start) * 1000;
        if (result != noErr || window.View()->GetLineCount() > 1000001)
            state.SkipWithError("not folded");
        start = bench::Clock::now();
        window.Window().ObeyCommand(kCmdUnfoldAll, &result);
        window.Paint();
        unfold = bench::SecondsSince(start) * 1000;
    }
    state.counters["collapse_ms"] = collapse;
    state.counters["unfold_ms"] = unfold;
    state.counters["lines"] = double(window.View()->GetHardLineCount());
}

BENCHMARK(BM_LiveMatch100MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollapseAll2MLines)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    StPlatformRuntime runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
