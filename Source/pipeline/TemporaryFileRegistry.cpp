/*
 * Holds the paths in one process-wide set made on first use, so a path given twice is kept once.
 * URLs are converted to paths first; deletion walks the set before emptying it.
 */
#include "pipeline/TemporaryFileRegistry.h"

#include <climits>
#include <filesystem>
#include <set>

namespace {

std::set<std::string>& Registry() {
    static std::set<std::string> registry;
    return registry;
}

}  // namespace

void RegisterTemporaryFile(CFURLRef url) {
    char path[PATH_MAX] = {};
    // The conversion fails for a path longer than the buffer, and nothing is registered.
    if (url && CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        RegisterTemporaryFilePath(path);
}

void RegisterTemporaryFilePath(const std::string& path) {
    if (!path.empty())
        Registry().insert(path);
}

void DeleteRegisteredTemporaryFiles() {
    for (const std::string& path : Registry()) {
        std::error_code ignored;  // an item already gone is what we wanted
        std::filesystem::remove_all(path, ignored);
    }
    Registry().clear();
}

size_t CountRegisteredTemporaryFiles() { return Registry().size(); }
