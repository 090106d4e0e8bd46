#include "app/MenuScripts.h"

#include "foundation/CFStringUtilities.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

MenuScriptReply RunWithoutScriptingComponent(const std::string&, const char*, CFArrayRef) {
    MenuScriptReply reply;
    reply.status = unimpErr;
    return reply;
}

MenuScriptRunner& Runner() {
    static MenuScriptRunner runner;
    return runner;
}

bool EndsWith(const std::string& text, const char* end) {
    const size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

}  // namespace

void SetMenuScriptRunner(MenuScriptRunner runner) { Runner() = std::move(runner); }

MenuScriptReply RunMenuScriptHandler(const std::string& script, const char* handler, CFArrayRef parameters) {
    return Runner() ? Runner()(script, handler, parameters) : RunWithoutScriptingComponent(script, handler, parameters);
}

CFStringRef CreateMenuScriptName(CFStringRef menuTitle, CFStringRef itemText) {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%C%@"), menuTitle, UniChar(0x2022), itemText);
}

bool FSRefIsAppleScriptFile(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        return EndsWith(path, ".scptd");
    if (!std::filesystem::is_regular_file(status))
        return false;
    if (EndsWith(path, ".scpt"))
        return true;
    char mark[7] = {};
    std::ifstream file(path, std::ios::binary);
    return file.read(mark, sizeof mark) && std::memcmp(mark, "FasdUAS", sizeof mark) == 0;
}

std::string FindMenuScript(const std::string& folder, CFStringRef scriptName) {
    if (folder.empty() || !scriptName)
        return std::string();
    const std::string name = CFStringGetUTF8(scriptName);
    if (name.empty() || name.find('/') != std::string::npos)
        return std::string();
    for (const char* extension : {".scpt", ".scptd", ""}) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / (name + extension);
        std::error_code error;
        if (!std::filesystem::exists(candidate, error))
            continue;
        const std::filesystem::path resolved = std::filesystem::canonical(candidate, error);
        return !error && FSRefIsAppleScriptFile(resolved.string()) ? resolved.string() : std::string();
    }
    return std::string();
}
