// A text factory of three actions over 1,000 files (100 MB) beside the
// equivalent `find … -exec sed -i` pipeline, on two copies of the same
// generated tree in the same run; then both copies are compared byte for
// byte. The factory: a grep replace ("colour" to "color"), a grep replace
// that strips trailing blanks, and a "> " prefix on every line. Prints each
// side's best of QL_BENCH_ROUNDS runs (default 2) and the ratio.
//   QL_BENCH_FILES (1000), QL_BENCH_FILE_BYTES (100000)

#include "BenchSupport.h"

#include "CoreFoundation/CFNumber.h"
#include "Posix/ChildProcess.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"
#include "pipeline/CTextFactory.h"
#include "pipeline/MPTransformTask.h"
#include "pipeline/TextFactoryEngines.h"
#include "pipeline/TextFactoryRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// An unset or empty variable gives the fallback; other text goes through atol, so text without a
// leading number gives 0.
long EnvNumber(const char* name, long fallback) {
    const char* given = std::getenv(name);
    return given && *given ? std::atol(given) : fallback;
}

// The text depends only on the file's number and the size, so equal settings give equal trees. The
// remainder picks the folder: file 23 becomes dir3/file23.txt.
void GenerateTree(const fs::path& root, long files, long bytes) {
    static const char* const kLines[] = {
        "The colour of item %ld is blue   \n",
        "\tindented line with a tab and colour %ld\t\n",
        "plain text line number %ld without anything to change\n",
        "colour colour colour %ld  \n",
        "int handle_event(struct event *e) { return %ld; }\n",
    };
    for (long file = 0; file < files; ++file) {
        const fs::path folder = root / ("dir" + std::to_string(file % 20));
        fs::create_directories(folder);
        std::string text;
        // The loop stops only once the size is reached, so the last line may run past it; the
        // extra 128 bytes hold that overshoot without a reallocation.
        text.reserve(size_t(bytes) + 128);
        char line[160];
        for (long n = 0; long(text.size()) < bytes; ++n) {
            // The file number shifts the cycle of five templates, so neighbouring files differ:
            // file 7 starts at index 2, the plain line.
            std::snprintf(line, sizeof line, kLines[(n + file) % 5], n);
            text += line;
        }
        std::ofstream(folder / ("file" + std::to_string(file) + ".txt"), std::ios::binary) << text;
    }
}

ObjectRef<CFMutableDictionaryRef> Options(std::initializer_list<std::pair<CFStringRef, CFTypeRef>> values) {
    auto made = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks));
    for (const auto& [key, value] : values)
        CFDictionarySetValue(made, key, value);
    return made;
}

// The factory over the folder, from the owner's message to the terminal stage's end.
double RunFactory(const fs::path& folder) {
    CTextFactory factory;
    factory.AddAction(CFSTR("ReplaceAll"), Options({{CFSTR("SearchString"), CFSTR("colour")},
                                                    {CFSTR("ReplaceString"), CFSTR("color")},
                                                    {CFSTR("UseGrep"), kCFBooleanTrue}}));
    factory.AddAction(CFSTR("ReplaceAll"), Options({{CFSTR("SearchString"), CFSTR("[ \\t]+$")},
                                                    {CFSTR("ReplaceString"), CFSTR("")},
                                                    {CFSTR("UseGrep"), kCFBooleanTrue}}));
    // Prefixing comes last, as in the sed expressions: done before the stripping, it would turn an
    // empty line into "> " and then lose that blank.
    factory.AddAction(CFSTR("PrefixSuffixLines"), Options({{CFSTR("PrefixString"), CFSTR("> ")}}));
    const auto start = bench::Clock::now();
    OSStatus status = noErr;
    auto parameters = Adopt(CreateTextFactoryParameters(factory, {folder.string()}, &status));
    MPQueueID statusQueue = nullptr, termination = nullptr;
    MPCreateQueue(&statusQueue);
    MPCreateQueue(&termination);
    OSErr err = noErr;
    auto entries = Adopt(CreateTextFactoryChain(factory.Actions(), parameters, termination, &err));
    volatile UInt8 cancel = 0;
    MPQueueID head = entries ? StartEngineChain(entries, statusQueue, &cancel) : nullptr;
    if (!head) {
        std::fprintf(stderr, "the chain did not start (%d)\n", int(err));
        std::exit(1);
    }
    // The head gets a copy of its own, while this function keeps the dictionary it reads the
    // results from. The const_cast is there because message words are plain void pointers.
    MPNotifyQueue(head, const_cast<NSDictionary*>(CFDictionaryCreateCopy(nullptr, parameters)), nullptr, nullptr);
    // The saver asks the main thread which files are open; the loop answers.
    while (MPWaitOnQueue(termination, nullptr, nullptr, nullptr, kDurationImmediate) != noErr) {
        // Neither wait blocks, so the loop alternates between the main loop's work and emptying
        // the status queue until the termination queue has a message.
        StPlatformRuntime::runOnce(1);
        void *code, *value, *unused;
        while (MPWaitOnQueue(statusQueue, &code, &value, &unused, kDurationImmediate) == noErr) {
            // The first word is a number carried in a pointer. For the two kinds named here the
            // second word is a CF object the receiver must release; for others it is left alone.
            const auto kind = UInt32(reinterpret_cast<uintptr_t>(code));
            if (kind == kPipelineStatusCurrentName || kind == kPipelineStatusResults)
                CFRelease(static_cast<CFTypeRef>(value));
        }
    }
    const double seconds = bench::SecondsSince(start);
    // The head's copy was shallow, so the array under this key is the same object in both
    // dictionaries, and entries added to it are visible here.
    auto results = Adopt(CopyResultEntries(CFDictionaryGetArray(parameters, kPipelineResultsKey)));
    if (results && CFArrayGetCount(results) > 0)
        std::fprintf(stderr, "the factory left %ld result entries\n", long(CFArrayGetCount(results)));
    MPDeleteQueue(statusQueue);
    MPDeleteQueue(termination);
    return seconds;
}

// No shell is involved, so the braces and the dollar need no quoting, and + lets one sed take many
// files. "The colour of item 0 is blue   " ends as "> The color of item 0 is blue". The time
// includes starting the processes; a failed run ends the benchmark instead of yielding a time.
double RunSed(const fs::path& folder) {
    const auto start = bench::Clock::now();
    const ChildProcessResult run =
        ChildProcess({"find", folder.string(), "-type", "f", "-name", "*.txt", "-exec", "sed", "-i", "-e",
                      "s/colour/color/g", "-e", "s/[ \\t]*$//", "-e", "s/^/> /", "{}", "+"})
            .SetSearchesPath(true)
            .SetTimeLimit(std::chrono::minutes(10))
            .Run();
    if (!run.ExitedWithStatusZero()) {
        std::fprintf(stderr, "find/sed failed: %s\n", run.standardError.c_str());
        std::exit(1);
    }
    return bench::SecondsSince(start);
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool SameTrees(const fs::path& a, const fs::path& b, long* differing) {
    *differing = 0;
    // The path relative to a finds the twin: a/dir3/file23.txt is compared with b/dir3/file23.txt.
    // Counting goes on after a mismatch, to give a total.
    for (const auto& entry : fs::recursive_directory_iterator(a))
        if (entry.is_regular_file() && ReadWhole(entry.path()) != ReadWhole(b / fs::relative(entry.path(), a)))
            ++*differing;
    return *differing == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already set in the environment. This has to precede the
    // runtime's start on the next line.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    StPlatformRuntime runtime(argc, argv);
    RegisterTextFactoryActions();
    const long files = EnvNumber("QL_BENCH_FILES", 1000), bytes = EnvNumber("QL_BENCH_FILE_BYTES", 100000);
    // At least one round, or the best times would keep their starting value of 1e9.
    const long rounds = std::max(1L, EnvNumber("QL_BENCH_ROUNDS", 2));
    const fs::path scratch = bench::Scratch("textfactory_vs_sed");
    const fs::path original = scratch / "original";
    GenerateTree(original, files, bytes);
    double factoryBest = 1e9, sedBest = 1e9;
    long differing = 0;
    bool same = true;
    for (long round = 0; round < rounds; ++round) {
        // Both tools edit in place, so each round needs fresh copies: a second pass would find no
        // "colour" left and add another "> ".
        const fs::path a = scratch / ("factory" + std::to_string(round)), b = scratch / ("sed" + std::to_string(round));
        fs::copy(original, a, fs::copy_options::recursive);
        fs::copy(original, b, fs::copy_options::recursive);
        // Alternate which side goes first, so neither always meets a warm cache.
        if (round % 2 == 0) {
            factoryBest = std::min(factoryBest, RunFactory(a));
            sedBest = std::min(sedBest, RunSed(b));
        } else {
            sedBest = std::min(sedBest, RunSed(b));
            factoryBest = std::min(factoryBest, RunFactory(a));
        }
        // SameTrees stands left of && so that it still runs after an earlier round has failed; one
        // mismatch keeps the result false to the end.
        same = SameTrees(a, b, &differing) && same;
        fs::remove_all(a);
        fs::remove_all(b);
    }
    std::printf("text factory (3 actions) over %ld files, %.1f MB: %.3f s\n", files, files * bytes / 1e6, factoryBest);
    std::printf("find -exec sed -i (3 expressions), same files:   %.3f s\n", sedBest);
    std::printf("ratio factory/sed: %.2f   outputs identical: %s", factoryBest / sedBest, same ? "yes" : "no");
    if (!same)
        std::printf(" (%ld files differ)", differing);
    std::printf("\n");
    return same ? 0 : 1;
}
