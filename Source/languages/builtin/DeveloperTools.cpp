#include "languages/builtin/DeveloperTools.h"

#include "CoreFoundation/NSLog.h"
#include "Posix/ChildProcess.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const kPreferredToolFolders[] = {"/opt/subversion/bin/", "/opt/local/bin/", "/sw/bin/",
                                             "/usr/local/bin/", "/Developer/usr/bin/", nullptr};
const char* const kSystemToolFolders[] = {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/", nullptr};

namespace {

constexpr std::chrono::milliseconds kToolFinderTimeLimit{350};
constexpr size_t kToolFinderOutputLimit = 64 * 1024;
constexpr size_t kLongestPreferredPath = 2048;

const char* const kApplicationName = "Quillet";

// What the tool printed when it ran to its end; nothing otherwise.
std::optional<std::string> RunToolFinder(std::vector<std::string> arguments) {
    ChildProcess tool(std::move(arguments));
    tool.SetStandardError(ChildStream::kDiscard)
        .SetTimeLimit(kToolFinderTimeLimit)
        .SetOutputLimit(kToolFinderOutputLimit);
    ChildProcessResult result = tool.Run();
    if (result.ending != ChildEnding::kExited)
        return std::nullopt;
    return std::move(result.standardOutput);
}

std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

void CopyOut(const std::string& text, char* path, size_t size) {
    if (!path || size == 0)
        return;
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(path, text.data(), length);
    path[length] = '\0';
}

std::string HomeOfRealUser() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

enum class Override { kNone, kFound, kRefused };

// The preference's say: none (search on), the tool it names, or a refusal
// (switched off or nothing eligible there, logged).
Override ToolFromPreference(CFStringRef preference, std::string* found) {
    CPrefManager* prefs = preference ? CPrefManager::Shared() : nullptr;
    auto value = Adopt(prefs ? prefs->CopyString(preference, nullptr) : nullptr);
    if (!value || CFStringGetLength(value.Get()) == 0)
        return Override::kNone;
    if (CFStringCompare(value.Get(), CFSTR("/dev/null"), 0) == kCFCompareEqualTo) {
        NSLog(NSSTR("The %@ preference is set to %@; %s will not use this tool."), preference, value.Get(),
              kApplicationName);
        return Override::kRefused;
    }
    char utf8[kLongestPreferredPath + 1];
    if (!CFStringGetCString(value.Get(), utf8, sizeof utf8, kCFStringEncodingUTF8))
        return Override::kNone;
    const std::string path = ExpandTildePath(utf8);
    if (path.empty())
        return Override::kNone;
    if (!IsExecutableFile(path)) {
        NSLog(NSSTR("The %@ preference specified a tool at %@, but nothing eligible was at that location."),
              preference, value.Get());
        return Override::kRefused;
    }
    *found = path;
    return Override::kFound;
}

// "xcrun --find": an absolute path it prints, when that is an executable.
OSErr AskToolFinder(const char* name, char* path, size_t size) {
    CopyOut("", path, size);
    if (!CheckDeveloperDirectory())
        return userCanceledErr;
    std::optional<std::string> output = RunToolFinder({"/usr/bin/xcrun", "--find", name});
    if (!output)
        return fnfErr;
    if (output->empty() || output->front() != '/')
        return fnfErr;
    const std::string tool = Trimmed(*output);
    CopyOut(tool, path, size);
    return IsExecutableFile(tool) ? OSErr(noErr) : OSErr(fnfErr);
}

OSErr FindInHelpers(const char* name, char* path, size_t size) {
    auto text = Adopt(CFStringCreateWithUTF8(name));
    std::vector<char> helper(4096);
    if (!text || GetHelperPath(text.Get(), helper.data(), int(helper.size())) != noErr ||
        !IsExecutableFile(helper.data())) {
        CopyOut("", path, size);
        return fnfErr;
    }
    CopyOut(helper.data(), path, size);
    return noErr;
}

}  // namespace

std::string ExpandTildePath(const std::string& path) {
    if (path != "~" && path.rfind("~/", 0) != 0)
        return path;
    return HomeOfRealUser() + path.substr(1);
}

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool CheckDeveloperDirectory() {
    static std::once_flag once;
    static bool available = false;
    std::call_once(once, [] {
        std::optional<std::string> output = RunToolFinder({"/usr/bin/xcode-select", "--print-path"});
        const std::string folder = output ? Trimmed(*output) : std::string();
        struct stat info;
        available = !folder.empty() && ::lstat(folder.c_str(), &info) == 0 &&
                    (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode) || S_ISREG(info.st_mode));
    });
    return available;
}

CFStringRef CopyUserLoginShell() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_shell &&
        *found->pw_shell)
        return CFStringCreateWithUTF8(found->pw_shell);
    return CFStringCreateWithUTF8("/bin/bash");
}

OSErr FindToolInFolderList(char* path, const char* name, size_t size, const char* const* folders) {
    for (const char* const* folder = folders; folder && *folder; ++folder) {
        const std::string candidate = ExpandTildePath(std::string(*folder) + name);
        if (IsExecutableFile(candidate)) {
            CopyOut(candidate, path, size);
            return noErr;
        }
    }
    return kToolNotInFolderList;
}

OSErr FindDeveloperTool(CFStringRef preference, const char* name, char* path, size_t size, UInt32 flags) {
    CopyOut("", path, size);
    if (!name || !*name)
        return paramErr;
    std::string chosen;
    switch (ToolFromPreference(preference, &chosen)) {
        case Override::kFound:
            CopyOut(chosen, path, size);
            return noErr;
        case Override::kRefused:
            return fnfErr;
        case Override::kNone:
            break;
    }
    // A name with a slash would reach outside the folders searched.
    if (std::strchr(name, '/'))
        return fnfErr;
    OSErr result = FindToolInFolderList(path, name, size, kPreferredToolFolders);
    if (result != noErr && (flags & kToolLookupMayAskToolFinder))
        result = AskToolFinder(name, path, size);
    if (result != noErr && !(flags & kToolLookupSkipSystemFolders))
        result = FindToolInFolderList(path, name, size, kSystemToolFolders);
    if (result != noErr && (flags & kToolLookupUseHelpers))
        result = FindInHelpers(name, path, size);
    return result;
}

OSErr FindDeveloperToolNamed(CFStringRef preference, CFStringRef name, char* path, size_t size, UInt32 flags) {
    if (!name) {
        CopyOut("", path, size);
        return paramErr;
    }
    return FindDeveloperTool(preference, CFStringGetUTF8(name).c_str(), path, size, flags);
}

std::string FindDeveloperTool(const char* name, CFStringRef preference) {
    std::string chosen;
    switch (ToolFromPreference(preference, &chosen)) {
        case Override::kFound:
            return chosen;
        case Override::kRefused:
            return {};
        case Override::kNone:
            break;
    }
    if (!name || !*name || std::strchr(name, '/'))
        return {};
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
