#pragma once
// Helpers every test suite shares.

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CoreFoundation/CFURL.h"
#include "Graphics/CGDisplay.h"

namespace testsupport {

// A file's bytes (empty when it cannot be read), and a file written with the
// bytes given (replacing what it held).
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// A file URL of a path (a folder URL when the path is a folder), held for the
// holder's life.
class FileURL {
public:
    explicit FileURL(const std::filesystem::path& path);
    ~FileURL();
    FileURL(const FileURL&) = delete;
    FileURL& operator=(const FileURL&) = delete;
    operator CFURLRef() const { return fURL; }

private:
    CFURLRef fURL;
};

// The temporary HOME the test main made for this run (removed at exit).
const std::filesystem::path& TemporaryHome();

// A fresh, empty folder under the temporary HOME.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix = "t");

// Runs the main loop until `done` answers true or the time-out passes;
// answers `done()`.
bool RunMainLoopUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the main loop for the given time.
void RunMainLoopFor(std::chrono::milliseconds duration);

// Runs a function once, `seconds` from now, on the main loop (a press that
// tracks the mouse, say, can then be given its release while it waits).
void Later(double seconds, std::function<void()> fn);

// Path of a fixture under tests/fixtures.
std::filesystem::path Fixture(const std::string& name);

// The inputs a fuzz target once crashed on, kept under
// tests/fixtures/fuzz-regressions/<target>/ (sorted by name; none when the
// folder is missing): each file's name and bytes.
struct FuzzRegressionInput {
    std::string name;
    std::string bytes;
};
std::vector<FuzzRegressionInput> FuzzRegressionInputs(const std::string& target);

// The active displays and their bounds now, as CGDisplayApplyArrangement takes them.
std::vector<CGDisplayArrangementEntry> CurrentDisplayArrangement();

// Binary property-list bytes made by hand: one string "x", then `levels`
// arrays, each referring `width` times to the one before; the last is the
// top. Its tree holds width^levels copies of the string in a few bytes.
std::string SharedReferenceBinaryPropertyList(int levels, int width);

// Files of this process may not grow past `bytes` while it lives; a write
// beyond fails (EFBIG) instead of raising SIGXFSZ.
class StFileSizeLimit {
public:
    explicit StFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &fPrevious);
        fPreviousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = fPrevious;
        limited.rlim_cur = bytes;
        fApplied = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    bool IsApplied() const { return fApplied; }
    ~StFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &fPrevious);
        signal(SIGXFSZ, fPreviousHandler);
    }
    StFileSizeLimit(const StFileSizeLimit&) = delete;
    StFileSizeLimit& operator=(const StFileSizeLimit&) = delete;

private:
    rlimit fPrevious{};
    sighandler_t fPreviousHandler = SIG_DFL;
    bool fApplied = false;
};

// An environment variable set (or unset, for null) while the scope lasts.
class StEnvironmentVariable {
public:
    StEnvironmentVariable(const char* name, const char* value) : fName(name) {
        if (const char* before = getenv(name)) {
            fBefore = before;
            fHadValue = true;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~StEnvironmentVariable() {
        if (fHadValue)
            setenv(fName.c_str(), fBefore.c_str(), 1);
        else
            unsetenv(fName.c_str());
    }
    StEnvironmentVariable(const StEnvironmentVariable&) = delete;
    StEnvironmentVariable& operator=(const StEnvironmentVariable&) = delete;

private:
    std::string fName, fBefore;
    bool fHadValue = false;
};

}  // namespace testsupport
