/*
 * Gives a fuzz target its private home and small helpers for input and failure. Initialize makes
 * the folder and redirects the environment first, because the runtime and the preference store
 * started after it must already see the new paths. The folder's path is the shared state: empty
 * until set-up, it also marks set-up as done, so a second Initialize returns at once.
 * WriteTemporaryFile needs it set.
 */
#include "FuzzSupport.h"

#include "Runtime/PlatformRuntime.h"
#include "foundation/CPrefManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzzsupport {

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

void RemoveFolder() {
    std::error_code ignored;
    if (!Folder().empty())
        std::filesystem::remove_all(Folder(), ignored);
}

void MakeTemporaryHome() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the X's in place, so afterwards the pattern holds the real path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillet-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    Folder() = pattern;
    // Registered after Folder()'s string was constructed, so at exit the handler runs before that
    // string is destroyed.
    std::atexit(RemoveFolder);
    const std::filesystem::path home = pattern;
    for (const char* sub : {".config", ".local/share", ".cache", "runtime", "files"})
        std::filesystem::create_directories(home / sub);
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
}

void StartRuntime() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static, because Qt's application object needs argc and argv to live as long as it does.
    static int argc = 1;
    static char name[] = "quillet-fuzz";
    static char* argv[] = {name, nullptr};
    // Never taken down: libFuzzer leaves through exit(), when Qt's own
    // statics may already be gone; the process's end frees it.
    static StPlatformRuntime* const runtime = new StPlatformRuntime(argc, argv);
    (void)runtime;
}

}  // namespace

void Initialize(bool withRuntime) {
    if (!Folder().empty())
        return;
    MakeTemporaryHome();
    if (withRuntime)
        StartRuntime();
    // The preference store of the program, as at its start-up: its defaults
    // also keep raised errors out of the log ("LogExceptions").
    if (CPrefManager::MakeShared() != noErr) {
        std::fprintf(stderr, "fuzz: no preference store\n");
        std::abort();
    }
}

const std::string& TemporaryFolder() { return Folder(); }

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

std::string WriteTemporaryFile(std::string_view name, const uint8_t* data, size_t size) {
    std::string path = Folder() + "/files/" + std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // Closing flushes the buffer, so the check below also catches a late write error, besides a
    // failed open.
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

uint8_t InputCursor::TakeByte() {
    if (fSize == 0)
        return 0;
    --fSize;
    return *fData++;
}

// The high byte is taken in its own statement, since the operands of | have no fixed order. Bytes
// 0x12 0x34 give 0x1234; a lone 0x12 gives 0x1200.
uint16_t InputCursor::TakeUInt16() {
    uint16_t high = TakeByte();
    return uint16_t((high << 8) | TakeByte());
}

}  // namespace fuzzsupport
