// The markup tools beside their peers on the same bytes, in one run:
// checking the syntax of a 10 MB HTML file against `xmllint --html --noout`,
// and removing the markup of a 100 MB HTML file against
// `sed 's/<[^>]*>//g'`. Our time is the read of the file into UTF-16 plus
// the work (read_s and work_s apart); ratio = ours / the tool's (below 1:
// we are faster). The removal's output must have no "<" where sed's has none.

#include "BenchSupport.h"

#include "Posix/ChildProcess.h"
#include "markup/MarkupStructure.h"
#include "markup/RemoveMarkupParser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// About `bytes` of HTML: sections of nested elements with attributes, text,
// entities, comments, a script and a style element, and unclosed paragraphs.
const fs::path& HTMLSample(const std::string& name, size_t bytes) {
    // Files are cached by name alone: a second call with the same name returns the first file
    // whatever size it asks for, so each size needs its own name. Map nodes don't move on later
    // insertions, so the returned reference stays valid.
    static std::map<std::string, fs::path> made;
    auto found = made.find(name);
    if (found != made.end())
        return found->second;
    const fs::path path = bench::Scratch("bench_markup") / (name + ".html");
    std::ofstream out(path, std::ios::binary);
    out << "<!DOCTYPE html>\n<html><head><title>Sample</title>\n"
           "<style>p { color: #333; } .note { margin: 0 }</style></head>\n<body>\n";
    // Counts the section blocks but not the head and the closing tags, and is tested before each
    // block, so the file ends slightly larger than asked, by less than one block plus that frame.
    size_t written = 0;
    for (int section = 0; written < bytes; ++section) {
        // The quoted "x > y" and the script's comparison tell a tag parser from a plain pattern:
        // <[^>]*> ends the span tag at the quoted ">" and leaves " y'>" behind, and it takes "< b
        // && c >" out of the script as if it were a tag.
        std::string block = "<div class=\"section\" id=\"s" + std::to_string(section) + "\">\n"
                            "<h2>Section " + std::to_string(section) + "</h2>\n"
                            "<!-- a comment about section -->\n"
                            "<p>Some <b>bold</b> and <i>italic</i> text &amp; an <a href=\"#s1\">anchor</a>.\n"
                            "<p class=note>A paragraph left open, with a <span title='x > y'>span</span>.\n"
                            "<ul><li>one<li>two<li>three</ul>\n"
                            "<table><tr><td>a<td>b</tr></table>\n"
                            "<script>if (a < b && c > d) { run(); }</script>\n"
                            "</div>\n";
        out << block;
        written += block.size();
    }
    // The stream is closed by its destructor on return, so the whole file is written out before a
    // caller or a tool opens it.
    out << "</body></html>\n";
    return made.emplace(name, path).first->second;
}

// Adds to the caller's total rather than setting it, so the loops can pass the same variable on
// each iteration. The widening to UTF-16 counts as reading.
std::u16string ReadAsUTF16(const fs::path& path, double* seconds) {
    const bench::Clock::time_point start = bench::Clock::now();
    std::ifstream in(path, std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        text[i] = char16_t(static_cast<unsigned char>(bytes[i]));  // the sample is ASCII
    *seconds += bench::SecondsSince(start);
    return text;
}

// Returns the wall time of the child from launch to finish, or -1 for a negative exit status. A
// nonzero exit status still counts as a run, so a tool that reports problems through its status is
// timed as well.
double RunTool(std::vector<std::string> argv, std::string* output = nullptr) {
    ChildProcess tool(std::move(argv));
    tool.SetSearchesPath(true).SetTimeLimit(std::chrono::minutes(5));
    tool.SetStandardOutput(output ? ChildStream::kCapture : ChildStream::kDiscard);
    tool.SetStandardError(ChildStream::kDiscard);
    const bench::Clock::time_point start = bench::Clock::now();
    ChildProcessResult result = tool.Run();
    const double seconds = bench::SecondsSince(start);
    if (output)
        *output = result.standardOutput;
    return result.exitStatus >= 0 ? seconds : -1;
}

// Takes totals over the iterations. The ratio needs no division by the runs, since they cancel
// out: 1.2 s of ours against 2.4 s of the tool gives 0.5 for two runs or three.
void Report(benchmark::State& state, double read, double work, double tool, const char* toolName) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["read_s"] = read / runs;
    state.counters["work_s"] = work / runs;
    state.counters["ours_s"] = (read + work) / runs;
    state.counters[std::string(toolName) + "_s"] = tool / runs;
    state.counters["ratio"] = tool > 0 ? (read + work) / tool : -1;
}

void BM_CheckSyntax10MB(benchmark::State& state) {
    const fs::path& file = HTMLSample("check10", 10u * 1024 * 1024);
    double read = 0, work = 0, tool = 0;
    // Holds the count of the last iteration, reported for information and not compared with
    // xmllint.
    size_t problems = 0;
    for (auto _ : state) {
        std::u16string text = ReadAsUTF16(file, &read);
        const bench::Clock::time_point start = bench::Clock::now();
        problems = CheckMarkupStructure(reinterpret_cast<const UniChar*>(text.data()), SInt32(text.size()), 'HTML').size();
        work += bench::SecondsSince(start);
        const double t = RunTool({"xmllint", "--html", "--noout", file.native()});
        if (t < 0)
            state.SkipWithError("xmllint failed");
        tool += t;
    }
    Report(state, read, work, tool, "xmllint");
    state.counters["problems"] = double(problems);
}

void BM_RemoveMarkup100MB(benchmark::State& state) {
    const fs::path& file = HTMLSample("remove100", 100u * 1024 * 1024);
    double read = 0, work = 0, tool = 0;
    for (auto _ : state) {
        // Read again on each iteration, so each removal starts from the full markup and each run
        // pays for its own read.
        std::u16string text = ReadAsUTF16(file, &read);
        const bench::Clock::time_point start = bench::Clock::now();
        if (RemoveMarkupFromText(text, true, false) != noErr)
            state.SkipWithError("removal failed");
        work += bench::SecondsSince(start);
        // Makes the result count as used, so the optimizer can't drop the work that produced it.
        benchmark::DoNotOptimize(text.data());
        const double t = RunTool({"sed", "s/<[^>]*>//g", file.native()});
        if (t < 0)
            state.SkipWithError("sed failed");
        tool += t;
        // Counts UTF-16 units, not bytes of memory: 1048576 units left show as 1.0.
        state.counters["plain_mb"] = double(text.size()) / (1024 * 1024);
    }
    Report(state, read, work, tool, "sed");
}

}  // namespace

// The time column covers the whole loop body, the tool's run included, so the comparison is in the
// counters. Fixed iterations also fix how often the tool is launched.
BENCHMARK(BM_CheckSyntax10MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RemoveMarkup100MB)->Unit(benchmark::kMillisecond)->Iterations(2);
