#include "CoreServices/URLSchemeHandlers.h"

#include "CoreServices/Folders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kMostEntriesPerFolder = 20000;
constexpr const char* kSchemeHandlerPrefix = "x-scheme-handler/";

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The applications folders, most important first.
std::vector<fs::path> ApplicationFolders() {
    std::vector<fs::path> folders;
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        folders.emplace_back(fs::path(dataHome) / "applications");
    else if (std::string home = Folders::HomeFolder(); !home.empty())
        folders.emplace_back(fs::path(home) / ".local/share/applications");
    const char* dataDirs = getenv("XDG_DATA_DIRS");
    std::string list = dataDirs && dataDirs[0] ? dataDirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/')
            folders.emplace_back(fs::path(entry) / "applications");
        start = end + 1;
    }
    return folders;
}

// The schemes a desktop entry handles; false for a hidden entry.
bool ReadHandledSchemes(const fs::path& file, std::vector<std::string>* schemes) {
    std::ifstream in(file);
    std::string line;
    bool inMainGroup = false;
    bool hidden = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        if (line.rfind("Hidden=", 0) == 0)
            hidden = line.substr(7) == "true";
        if (line.rfind("MimeType=", 0) != 0)
            continue;
        std::string types = line.substr(9);
        size_t at = 0;
        while (at < types.size()) {
            size_t end = types.find(';', at);
            if (end == std::string::npos)
                end = types.size();
            std::string type = Lowercase(types.substr(at, end - at));
            if (type.rfind(kSchemeHandlerPrefix, 0) == 0 && type.size() > std::char_traits<char>::length(kSchemeHandlerPrefix))
                schemes->push_back(type.substr(std::char_traits<char>::length(kSchemeHandlerPrefix)));
            at = end + 1;
        }
    }
    return !hidden;
}

struct HandlerIndex {
    std::vector<std::pair<fs::path, fs::file_time_type>> signature;
    std::map<std::string, std::vector<std::string>> handlers;  // scheme -> desktop ids
};

std::vector<std::pair<fs::path, fs::file_time_type>> CurrentSignature() {
    std::vector<std::pair<fs::path, fs::file_time_type>> signature;
    for (const fs::path& folder : ApplicationFolders()) {
        std::error_code ec;
        fs::file_time_type stamp = fs::last_write_time(folder, ec);
        signature.emplace_back(folder, ec ? fs::file_time_type::min() : stamp);
    }
    return signature;
}

void Rebuild(HandlerIndex& index) {
    index.handlers.clear();
    std::set<std::string> seenIds;
    for (const auto& [folder, stamp] : index.signature) {
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        size_t visited = 0;
        for (; !ec && it != end && visited < kMostEntriesPerFolder; it.increment(ec), ++visited) {
            const fs::path& path = it->path();
            if (path.extension() != ".desktop" || !it->is_regular_file(ec))
                continue;
            std::string id = fs::relative(path, folder, ec).generic_string();
            std::replace(id.begin(), id.end(), '/', '-');
            if (!seenIds.insert(id).second)
                continue;  // hidden by an earlier folder's entry
            std::vector<std::string> schemes;
            if (!ReadHandledSchemes(path, &schemes))
                continue;
            for (const std::string& scheme : schemes)
                index.handlers[scheme].push_back(id);
        }
    }
}

std::mutex gIndexLock;
HandlerIndex gIndex;
bool gIndexBuilt = false;

}  // namespace

CFArrayRef LSCopyAllHandlersForURLScheme(CFStringRef inURLScheme) {
    if (!inURLScheme)
        return nullptr;
    char buffer[256];
    if (!CFStringGetCString(inURLScheme, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return nullptr;
    const std::string scheme = Lowercase(buffer);
    std::lock_guard lock(gIndexLock);
    auto signature = CurrentSignature();
    if (!gIndexBuilt || signature != gIndex.signature) {
        gIndex.signature = std::move(signature);
        Rebuild(gIndex);
        gIndexBuilt = true;
    }
    auto found = gIndex.handlers.find(scheme);
    if (found == gIndex.handlers.end() || found->second.empty())
        return nullptr;
    CFMutableArrayRef ids = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const std::string& id : found->second) {
        CFStringRef name = CFStringCreateWithCString(nullptr, id.c_str(), kCFStringEncodingUTF8);
        if (name) {
            CFArrayAppendValue(ids, name);
            CFRelease(name);
        }
    }
    return ids;
}
