#include "languages/ModuleCommands.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "Posix/ChildProcess.h"
#include "foundation/CFUtilities.h"
#include "languages/CPlugInLanguageModule.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

const CFStringRef kCheckSyntaxCommandName = CFSTR("CheckSyntax");
const CFStringRef kRunCommandName = CFSTR("Run");
const CFStringRef kDebugCommandName = CFSTR("Debug");
const CFStringRef kShowDocumentationCommandName = CFSTR("ShowDocumentation");

namespace {

// The longest tool path the lookup accepts, in bytes.
constexpr size_t kMaxToolPathBytes = 1023;
// How long a preview script may take, and how much it may write.
constexpr std::chrono::milliseconds kPreviewTimeLimit{20000};

CFDictionaryRef Options(CFDictionaryRef command) {
    return static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(command, CFSTR("XQLMCommandOptions"), CFDictionaryGetTypeID()));
}

bool Option(CFDictionaryRef options, const std::string& key) {
    auto name = Adopt(CFStringCreateWithUTF8(key));
    return CFDictionaryGetBoolean(options, name, false);
}

CFStringRef OptionString(CFDictionaryRef options, const std::string& key) {
    auto name = Adopt(CFStringCreateWithUTF8(key));
    return CFDictionaryGetString(options, name);
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A name on PATH, or a path that names an executable file.
std::string FindTool(const std::string& nameOrPath) {
    if (nameOrPath.empty() || nameOrPath.size() > kMaxToolPathBytes)
        return {};
    if (nameOrPath.find('/') != std::string::npos)
        return nameOrPath.front() == '/' && IsExecutableFile(nameOrPath) ? nameOrPath : std::string();
    const char* path = getenv("PATH");
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = folder + "/" + nameOrPath;
            if (IsExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::string FileSystemPath(CFURLRef url) {
    char buffer[PATH_MAX] = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer))
        return {};
    return buffer;
}

// The real path of an item, or empty.
std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX] = {};
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool IsInside(const std::string& item, const std::string& folder) {
    return !folder.empty() && item.size() > folder.size() && item.compare(0, folder.size(), folder) == 0 &&
           item[folder.size()] == '/';
}

std::string LastPathComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

CFStringRef TypeOf(CFDictionaryRef command) { return CFDictionaryGetString(command, CFSTR("XQLMCommandType")); }

}  // namespace

bool ModuleCommand::IsShowDocumentation() const { return name == "ShowDocumentation"; }

bool ModuleCommands::HasCommand(CFStringRef name) const { return FindCommand(name) != nullptr; }

CFDictionaryRef ModuleCommands::FindCommand(CFStringRef name) const {
    if (!name || CFStringGetLength(name) == 0 || !fModule)
        return nullptr;
    CFArrayRef commands = CFDictionaryGetArray(fModule->GetPropertyList(), CFSTR("XQLMBuiltInCommands"));
    for (CFIndex i = 0; commands && i < CFArrayGetCount(commands); ++i) {
        auto command = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(commands, i));
        if (!command || CFGetTypeID(command) != CFDictionaryGetTypeID())
            continue;
        CFStringRef commandName = CFDictionaryGetString(command, CFSTR("XQLMCommandName"));
        if (commandName && CFStringGetLength(commandName) > 0 && CFEqual(commandName, name))
            return command;
    }
    return nullptr;
}

CFDictionaryRef ModuleCommands::ChooseAlternative(CFDictionaryRef command) const {
    CFArrayRef alternatives = CFDictionaryGetArray(command, CFSTR("XQLMCommandAlternatives"));
    for (CFIndex i = 0; alternatives && i < CFArrayGetCount(alternatives); ++i) {
        auto alternative = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(alternatives, i));
        if (!alternative || CFGetTypeID(alternative) != CFDictionaryGetTypeID())
            continue;
        std::string path, tool;
        if (CopyCommandPath(alternative, &path, &tool) == noErr)
            return alternative;
    }
    return command;
}

std::string ModuleCommands::BundleResourcePath(CFStringRef name) const {
    CFBundleRef bundle = fModule ? fModule->GetBundle() : nullptr;
    if (!bundle || !name || CFStringGetLength(name) == 0)
        return {};
    for (auto folderURL : {Adopt(CFBundleCopySharedSupportURL(bundle)), Adopt(CFBundleCopyResourcesDirectoryURL(bundle))}) {
        const std::string folder = RealPath(FileSystemPath(folderURL));
        if (folder.empty())
            continue;
        const std::string item = RealPath(folder + "/" + CFStringGetUTF8(name));
        if (IsInside(item, folder) && IsFile(item))
            return item;
    }
    return {};
}

std::string ModuleCommands::CopyResolvedPath(CFStringRef pathOrName) const {
    if (!pathOrName || CFStringGetLength(pathOrName) == 0)
        return {};
    std::string found = FindTool(CFStringGetUTF8(pathOrName));
    return found.empty() ? BundleResourcePath(pathOrName) : found;
}

OSErr ModuleCommands::CopyCommandPath(CFDictionaryRef command, std::string* path, std::string* toolName) const {
    path->clear();
    toolName->clear();
    CFStringRef type = TypeOf(command);
    if (!type)
        return kXQLMIncompleteModuleErr;
    CFTypeRef given = command ? CFDictionaryGetValue(command, CFSTR("XQLMCommandPath")) : nullptr;
    if (CFEqual(type, CFSTR("UnixCommand"))) {
        if (given && CFGetTypeID(given) == CFArrayGetTypeID()) {
            auto candidates = static_cast<CFArrayRef>(given);
            for (CFIndex i = 0; i < CFArrayGetCount(candidates); ++i) {
                auto candidate = static_cast<CFStringRef>(CFArrayGetValueAtIndex(candidates, i));
                if (!candidate || CFGetTypeID(candidate) != CFStringGetTypeID())
                    continue;
                *path = CopyResolvedPath(candidate);
                if (!path->empty()) {
                    *toolName = CFStringGetUTF8(candidate);
                    return noErr;
                }
            }
            return kXQLMIncompleteModuleErr;
        }
        if (given && CFGetTypeID(given) == CFStringGetTypeID()) {
            *path = CopyResolvedPath(static_cast<CFStringRef>(given));
            if (path->empty())
                return kXQLMIncompleteModuleErr;
            *toolName = CFStringGetUTF8(static_cast<CFStringRef>(given));
            return noErr;
        }
        return kXQLMIncompleteModuleErr;
    }
    if (CFEqual(type, CFSTR("ScriptInBundleResource"))) {
        CFStringRef script = CFDictionaryGetString(command, CFSTR("XQLMCommandPath"), CFSTR(""));
        if (CFStringGetLength(script) == 0)
            return kXQLMEmptyScriptPathErr;
        *path = BundleResourcePath(script);
        if (path->empty())
            return fnfErr;
        *toolName = LastPathComponent(*path);
        return noErr;
    }
    return kXQLMUnsupportedCommandTypeErr;
}

OSErr ModuleCommands::MakeCommand(CFDictionaryRef command, ModuleCommand* out) const {
    *out = ModuleCommand();
    command = ChooseAlternative(command);
    std::string path;
    if (OSErr err = CopyCommandPath(command, &path, &out->toolName))
        return err;
    if (CFStringRef runner = CFDictionaryGetString(command, CFSTR("XQLMScriptRunner"))) {
        const std::string runnerPath = CopyResolvedPath(runner);
        if (runnerPath.empty())
            return fnfErr;
        out->argv.push_back(runnerPath);
    }
    out->argv.push_back(path);
    CFArrayRef arguments = CFDictionaryGetArray(command, CFSTR("XQLMCommandArguments"));
    for (CFIndex i = 0; arguments && i < CFArrayGetCount(arguments); ++i)
        if (auto argument = static_cast<CFStringRef>(CFArrayGetValueAtIndex(arguments, i));
            argument && CFGetTypeID(argument) == CFStringGetTypeID())
            out->argv.push_back(CFStringGetUTF8(argument));

    out->name = CFStringGetUTF8(CFDictionaryGetString(command, CFSTR("XQLMCommandName"), CFSTR("")));
    CFDictionaryRef options = Options(command);
    out->useStandardIO = Option(options, "XQLMCommandUseStdIO");
    out->wholeDocument = out->useStandardIO && Option(options, "XQLMCommandAlwaysRunWholeDocument");
    out->runInTerminal = Option(options, "XQLMCommandRunInTerminal");
    const std::string tool = "_" + out->toolName;
    if (Option(options, "XQLMParseErrorsFromSTDOUT") || Option(options, "XQLMParseErrorsFromSTDOUT" + tool))
        out->errorStream = ModuleCommandErrorStream::kStandardOutput;
    else if (Option(options, "XQLMParseErrorsFromSTDERR") || Option(options, "XQLMParseErrorsFromSTDERR" + tool))
        out->errorStream = ModuleCommandErrorStream::kStandardError;
    CFStringRef pattern = OptionString(options, "XQLMErrorParsePattern" + tool);
    out->errorPattern = pattern ? pattern : OptionString(options, "XQLMErrorParsePattern");
    out->noResultsMessage = OptionString(options, "XQLMCommandNoResultsMessage");
    if (Option(options, "XQLMCommandOutputErrorsByDefault"))
        out->resultOptions = 1;  // kCheckerDefaultsToErrors
    else if (Option(options, "XQLMCommandOutputWarningsByDefault"))
        out->resultOptions = 2;  // kCheckerDefaultsToWarnings
    return noErr;
}

CFStringRef ModuleCommands::CopyPreviewHTML(CFStringRef text, bool* direct, OSErr* err) const {
    *direct = false;
    *err = kXQLMIncompleteModuleErr;
    CFDictionaryRef generator = static_cast<CFDictionaryRef>(CFDictionaryGetValueOfType(
        fModule ? fModule->GetPropertyList() : nullptr, CFSTR("XQLMPreviewHTMLGenerator"), CFDictionaryGetTypeID()));
    CFStringRef type = CFDictionaryGetString(generator, CFSTR("XQLMPreviewCommandType"));
    if (!type || !text)
        return nullptr;
    if (CFEqual(type, CFSTR("DirectPreview"))) {
        *direct = true;
        *err = noErr;
        return CFStringCreateCopy(nullptr, text);
    }
    if (!CFEqual(type, CFSTR("ScriptInBundleResource")))
        return nullptr;
    const std::string script = BundleResourcePath(CFDictionaryGetString(generator, CFSTR("XQLMPreviewCommandPath")));
    if (script.empty())
        return nullptr;
    ChildProcessResult run = ChildProcess({script})
                                 .SetStandardInput(CFStringGetUTF8(text))
                                 .SetStandardError(ChildStream::kDiscard)
                                 .SetTimeLimit(kPreviewTimeLimit)
                                 .Run();
    if (run.ending == ChildEnding::kNotStarted) {
        *err = run.error == ENOENT ? fnfErr : ioErr;
        return nullptr;
    }
    if (run.ending != ChildEnding::kExited || run.standardOutput.empty())
        return nullptr;
    *err = noErr;
    return CFStringCreateWithUTF8(run.standardOutput);
}

std::string QuotedCommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& argument : argv) {
        if (!line.empty())
            line += ' ';
        line += '\'';
        for (char c : argument)
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}
