/*
 * Backs the suites' helpers around two shared things: the temporary home, which the test main must
 * fill in before a test asks for a folder, and the main loop, which the waiting helpers run in
 * short slices. A function queued with Later runs while that loop is being run, so a test queues
 * first and waits afterwards. The rest turns files, displays and hand-made bytes into values a
 * test can compare.
 */
#include "TestSupport.h"

#include <algorithm>

#include "HIToolbox/CarbonEventLoop.h"
#include "Runtime/PlatformRuntime.h"

#include <fstream>
#include <memory>
#include <iterator>

#include <atomic>
#include <cstdint>

namespace testsupport {

std::filesystem::path gTemporaryHome;

const std::filesystem::path& TemporaryHome() { return gTemporaryHome; }

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
    // One counter serves every prefix, so two calls give, say, "t-1" and then "a-2", and no name
    // repeats within a run.
    static std::atomic<int> counter{0};
    auto folder = gTemporaryHome / "work" / (prefix + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        // The condition is asked once more at the deadline, so a change made during the last slice
        // still counts.
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        StPlatformRuntime::runOnce(10);
    }
    return true;
}

void RunMainLoopFor(std::chrono::milliseconds duration) {
    auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline)
        StPlatformRuntime::runOnce(5);
}

std::filesystem::path Fixture(const std::string& name) { return std::filesystem::path(QL_TEST_FIXTURES_DIR) / name; }

std::vector<CGDisplayArrangementEntry> CurrentDisplayArrangement() {
    uint32_t count = 0;
    // The first call has no room for ids and only asks for the count, which sizes the vector for
    // the second.
    CGGetActiveDisplayList(0, nullptr, &count);
    std::vector<CGDirectDisplayID> ids(count);
    CGGetActiveDisplayList(count, ids.data(), &count);
    std::vector<CGDisplayArrangementEntry> entries;
    for (CGDirectDisplayID id : ids)
        entries.push_back({id, CGDisplayBounds(id)});
    return entries;
}

// With levels 1 and width 2 the string sits at offset 8, the array (A2 00 00 00 00) at 10 and the
// offset table (00 08 00 0A) at 15. Offsets, references and long counts take two bytes, so the
// objects must start below 65536 and width must fit 16 bits.
std::string SharedReferenceBinaryPropertyList(int levels, int width) {
    auto bigEndian = [](std::string& out, uint64_t value, int size) {
        for (int i = size - 1; i >= 0; --i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::string bytes = "bplist00";
    std::vector<uint64_t> offsets{bytes.size()};
    bytes += "\x51x";  // an ASCII string of one character
    for (int level = 1; level <= levels; ++level) {
        offsets.push_back(bytes.size());
        // Counts up to 14 fit the marker's low four bits; 15 there means that a separate integer
        // holds the count.
        if (width < 15) {
            bytes.push_back(static_cast<char>(0xA0 | width));
        } else {
            bytes += "\xAF\x11";  // the count follows as a two-byte integer
            bigEndian(bytes, static_cast<uint64_t>(width), 2);
        }
        for (int i = 0; i < width; ++i)
            bigEndian(bytes, static_cast<uint64_t>(level - 1), 2);
    }
    const uint64_t tableOffset = bytes.size();
    for (uint64_t offset : offsets)
        bigEndian(bytes, offset, 2);
    // The trailer is 32 bytes: six zeros, two size bytes and three eight-byte numbers.
    bytes.append(6, '\0');
    bytes.push_back(2);  // offset size
    bytes.push_back(2);  // reference size
    bigEndian(bytes, offsets.size(), 8);
    bigEndian(bytes, offsets.size() - 1, 8);  // the top object
    bigEndian(bytes, tableOffset, 8);
    return bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed before the function returns and the
    // file can be read at once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

FileURL::FileURL(const std::filesystem::path& path)
    : fURL(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                   CFIndex(path.native().size()),
                                                   std::filesystem::is_directory(path))) {}

FileURL::~FileURL() {
    if (fURL)
        CFRelease(fURL);
}

std::vector<FuzzRegressionInput> FuzzRegressionInputs(const std::string& target) {
    std::vector<FuzzRegressionInput> inputs;
    std::error_code error;
    // Given an error code, a missing folder yields an empty iteration instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(Fixture("fuzz-regressions") / target, error))
        if (entry.is_regular_file())
            inputs.push_back({entry.path().filename().string(), ReadFile(entry.path())});
    // Folder iteration has no defined order; sorting keeps runs comparable.
    std::sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return inputs;
}

void Later(double seconds, std::function<void()> fn) {
    auto held = std::make_unique<std::function<void()>>(std::move(fn));
    EventLoopTimerRef timer = nullptr;
    // An interval of 0 makes the timer fire once. If it cannot be installed, `held` frees the
    // function, which then does not run.
    if (InstallEventLoopTimer(
            GetMainEventLoop(), seconds, 0,
            [](EventLoopTimerRef t, void* data) {
                std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(data));
                (*f)();
                RemoveEventLoopTimer(t);
            },
            held.get(), &timer) == noErr)
        held.release();  // the timer's callback owns it now
}

}  // namespace testsupport
