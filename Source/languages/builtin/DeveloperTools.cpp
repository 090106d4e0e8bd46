#include "languages/builtin/DeveloperTools.h"

#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindDeveloperTool(const char* name, CFStringRef preference) {
    if (CPrefManager* prefs = preference ? CPrefManager::Shared() : nullptr) {
        if (auto chosen = Adopt(prefs->CopyString(preference, nullptr)); chosen && CFStringGetLength(chosen.Get())) {
            const std::string path = CFStringGetUTF8(chosen.Get());
            return path != "/dev/null" && IsExecutableFile(path) ? path : std::string();
        }
    }
    const char* searchPath = std::getenv("PATH");
    const std::string folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/' && IsExecutableFile(folder + "/" + name))
            return folder + "/" + name;
        start = end + 1;
    }
    return {};
}
