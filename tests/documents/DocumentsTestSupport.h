#pragma once
// Files and URLs for the documents tests.

#include "CoreFoundation/CFURL.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace doctest {

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file URL for the path (+1 wrapped: released with the holder).
class URL {
public:
    explicit URL(const std::filesystem::path& path)
        : fURL(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                       static_cast<CFIndex>(path.native().size()), false)) {}
    ~URL() {
        if (fURL)
            CFRelease(fURL);
    }
    URL(const URL&) = delete;
    URL& operator=(const URL&) = delete;
    operator CFURLRef() const { return fURL; }

private:
    CFURLRef fURL;
};

// UTF-8 literal -> UTF-16.
std::u16string U16(const std::string& utf8);

}  // namespace doctest
