#pragma once
// What every fuzz target shares.
//
// Initialize (from LLVMFuzzerInitialize, once per process) makes a private
// temporary folder and points HOME, the XDG folders and TMPDIR into it, so
// that nothing a target reaches (preferences, caches, sockets) is written
// outside it; the folder is removed when the process exits normally. With
// `withRuntime` it also starts the platform runtime on Qt's offscreen
// platform, for targets whose code needs the main loop's objects, and makes
// the program's preference store (in the temporary home).
//
// Targets never open sockets to the world: at most a socketpair or the
// user's private socket folder inside the temporary home.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport {

void Initialize(bool withRuntime);

// The temporary folder made by Initialize.
const std::string& TemporaryFolder();

// Writes the bytes to the file of that name inside the temporary folder,
// replacing what was there, and answers its path. Aborts when it cannot be
// written: an input that is never read would only waste the run.
std::string WriteTemporaryFile(std::string_view name, const uint8_t* data, size_t size);

// Tells a broken property of the code under test on standard error and
// aborts, so that the fuzzer keeps the input.
[[noreturn]] void Fail(const char* what);

// Reads bytes off the front of a fuzz input, for choices the target makes.
class InputCursor {
public:
    InputCursor(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    // The next byte, or 0 when none is left.
    uint8_t TakeByte();
    // The next two bytes, big-endian (0 for missing ones).
    uint16_t TakeUInt16();
    const uint8_t* Rest() const { return fData; }
    size_t RestSize() const { return fSize; }

private:
    const uint8_t* fData;
    size_t fSize;
};

}  // namespace fuzzsupport
