#include "TestSupport.h"

#include "Runtime/PlatformRuntime.h"

#include <atomic>

namespace testsupport {

std::filesystem::path gTemporaryHome;

const std::filesystem::path& TemporaryHome() { return gTemporaryHome; }

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
    static std::atomic<int> counter{0};
    auto folder = gTemporaryHome / "work" / (prefix + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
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
    CGGetActiveDisplayList(0, nullptr, &count);
    std::vector<CGDirectDisplayID> ids(count);
    CGGetActiveDisplayList(count, ids.data(), &count);
    std::vector<CGDisplayArrangementEntry> entries;
    for (CGDirectDisplayID id : ids)
        entries.push_back({id, CGDisplayBounds(id)});
    return entries;
}

}  // namespace testsupport
