/*
 * Decides whether a file can be run as a script and turns the values of a script's argument panel
 * into arguments and environment variables. The runnable test works from cheap to costly:
 * existence, then the program's magic bytes, then text with "#!", then the language of the name. A
 * run with arguments looks for the panel beside the script, shows it if there is one and hands the
 * values to a completion. The caller then gives them to AddUserArguments, which builds plain lists
 * first and moves them onto a task in its second form.
 */
#include "pipeline/ScriptFiles.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/FileTypeTests.h"
#include "foundation/ObjectRef.h"
#include "languages/XQLanguageMap.h"
#include "pipeline/BSDScriptTask.h"
#include "pipeline/XQUserScriptPanelController.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Any one of the three execute bits is enough: mode 0755 passes, 0644 gives 0 under the mask 0111
// and fails. A file shorter than four bytes cannot hold the ELF magic and is no program.
bool IsExecutableProgram(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0111) == 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char magic[4] = {};
    const size_t read = std::fread(magic, 1, sizeof magic, file);
    std::fclose(file);
    return read == 4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

bool StartsWithShebang(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char start[2] = {};
    const size_t read = std::fread(start, 1, 2, file);
    std::fclose(file);
    return read == 2 && start[0] == '#' && start[1] == '!';
}

// A URL gives its plain POSIX path, since its %@ form would not be a path a script can open. Other
// types go through %@, so the number 80 becomes "80"; null becomes empty text.
std::string TextOf(CFTypeRef value) {
    if (!value)
        return {};
    if (CFGetTypeID(value) == CFURLGetTypeID()) {
        auto path = Adopt(CFURLCopyFileSystemPath(static_cast<CFURLRef>(value), kCFURLPOSIXPathStyle));
        return path ? CFStringGetUTF8(path) : std::string();
    }
    auto described = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@"), value));
    return described ? CFStringGetUTF8(described) : std::string();
}

// Used to tell whether a flag is on. Text counts by its leading digits: "12 px" gives 12, and text
// that starts with no number gives 0.
long NumberOf(CFTypeRef value) {
    if (!value)
        return 0;
    if (CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        long number = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberLongType, &number);
        return number;
    }
    return std::atol(TextOf(value).c_str());
}

}  // namespace

// Execute bits matter for ELF programs only; text passes without them. The status stays noErr
// exactly when the file is runnable.
bool IsRunnableScriptPath(const std::string& path, OSStatus* err) {
    OSStatus status = noErr;
    bool runnable = false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        status = fnfErr;
    } else if (IsExecutableProgram(path)) {
        runnable = true;
    } else {
        FSRef ref{};
        const bool text = _FSPathMakeRef(path, 0, &ref, nullptr) == noErr && FSRefLooksLikeTextWithInfo(&ref, false);
        // The first line outranks the name: "notes.txt" that begins with "#!" is runnable without
        // a look at the language map.
        if (text && StartsWithShebang(path)) {
            runnable = true;
        } else if (text) {
            XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
            // The map gets the last path component alone, so folder names cannot sway the
            // language. Without a map the language is 0 and the file counts as text that is no
            // script.
            auto name = Adopt(CFStringCreateWithUTF8(std::filesystem::path(path).filename().string()));
            const OSType language = map ? map->languageCodeForFileName((NSString*)name.Get()) : 0;
            runnable = language == 'Perl' || language == 'Pyth' || language == 'Ruby';
            if (!runnable)
                status = kTextNotScriptErr;
        } else {
            status = kNotProgramOrTextErr;
        }
    }
    if (err)
        *err = status;
    return runnable;
}

bool IsRunnableScriptURL(CFURLRef url, OSStatus* err) {
    UInt8 path[4096];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) {
        if (err)
            *err = fnfErr;
        return false;
    }
    return IsRunnableScriptPath(reinterpret_cast<const char*>(path), err);
}

// With a name "width" and the value 80, StandardArgument adds the two arguments "-width" and "80",
// StandardAssignment the single "-width=80". Nothing is quoted or split here, so a text with
// spaces stays one argument. Results are appended; what *out already holds is kept.
void AddUserArguments(CFDictionaryRef descriptions, CFDictionaryRef values, UserScriptArguments* out) {
    if (!values)
        return;
    const CFIndex count = CFDictionaryGetCount(values);
    std::vector<const void*> keys(static_cast<size_t>(count)), items(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(values, keys.data(), items.data());
    for (CFIndex index = 0; index < count; ++index) {
        auto key = static_cast<CFStringRef>(keys[size_t(index)]);
        if (!key || CFGetTypeID(key) != CFStringGetTypeID())
            continue;
        CFTypeRef value = items[size_t(index)];
        const std::string name = CFStringGetUTF8(key), text = TextOf(value);
        auto description = descriptions ? static_cast<CFDictionaryRef>(CFDictionaryGetValue(descriptions, key)) : nullptr;
        // Both lookups are checked by type ID before use, because the casts check nothing. A
        // description that is no dictionary, or a type that is no string, leaves the type empty
        // and so falls to the StandardArgument form.
        CFStringRef typeName = description && CFGetTypeID(description) == CFDictionaryGetTypeID()
                                   ? static_cast<CFStringRef>(CFDictionaryGetValue(description, CFSTR("ArgumentType")))
                                   : nullptr;
        std::string type = typeName && CFGetTypeID(typeName) == CFStringGetTypeID() ? CFStringGetUTF8(typeName) : "";
        const bool on = NumberOf(value) != 0;
        // The two plain flags speak by their presence: off adds nothing. The explicit flags add an
        // argument either way, ending in YES or NO.
        if (type == "StandardFlag") {
            if (on)
                out->arguments.push_back("-" + name);
        } else if (type == "VerboseFlag") {
            if (on)
                out->arguments.push_back("--" + name);
        } else if (type == "ExplicitFlag") {
            out->arguments.push_back("-" + name + "=" + (on ? "YES" : "NO"));
        } else if (type == "VerboseExplicitFlag") {
            out->arguments.push_back("--" + name + "=" + (on ? "YES" : "NO"));
        } else if (type == "VerboseArgument") {
            out->arguments.insert(out->arguments.end(), {"--" + name, text});
        } else if (type == "StandardAssignment") {
            out->arguments.push_back("-" + name + "=" + text);
        } else if (type == "VerboseAssignment") {
            out->arguments.push_back("--" + name + "=" + text);
        } else if (type == "EnvironmentVariable") {
            out->environment.emplace_back(name, text);
        } else {
            if (!type.empty() && type != "StandardArgument")
                NSLog(NSSTR("Unknown argument type (%@) for argument “%@”, assuming StandardArgument."), typeName, key);
            out->arguments.insert(out->arguments.end(), {"-" + name, text});
        }
    }
}

// Stops at the first variable that is refused. The arguments and the earlier variables are on the
// task by then and stay there, so a task that got an error here is only partly set up.
OSStatus AddUserArguments(CFDictionaryRef descriptions, CFDictionaryRef values, BSDScriptTask* task) {
    if (!task)
        return paramErr;
    UserScriptArguments made;
    AddUserArguments(descriptions, values, &made);
    for (std::string& argument : made.arguments)
        task->AddArgument(std::move(argument));
    for (const auto& [name, value] : made.environment)
        if (OSStatus err = task->GetCommand().SetEnvironmentVariable(name, value))
            return err;
    return noErr;
}

// Only the last extension is replaced: "/A/Scripts/Tidy.sh" leads to "/A/Resources/Tidy.ui", and
// "a.b.sh" to "a.b.ui".
std::string UserScriptPanelPath(const std::string& scriptPath) {
    const std::filesystem::path script(scriptPath);
    const std::filesystem::path panel =
        script.parent_path().parent_path() / "Resources" / (script.stem().string() + ".ui");
    std::error_code error;
    // With the error code given, a missing or unreachable folder answers false instead of
    // throwing.
    return std::filesystem::is_regular_file(panel, error) ? panel.string() : std::string();
}

// Without a panel the completion runs before this returns. When an error is returned from here
// before a panel is shown, the completion is not called, so the caller must handle both ways out.
OSStatus RunWithUserArguments(CWindow* window, CFURLRef script, UserArgumentsCompletion completion) {
    UInt8 path[4096];
    if (!script || !CFURLGetFileSystemRepresentation(script, true, path, sizeof path))
        return fnfErr;
    const std::string scriptPath = reinterpret_cast<const char*>(path);
    const std::string panel = UserScriptPanelPath(scriptPath);
    if (panel.empty()) {
        completion(script, nullptr, nullptr);
        return noErr;
    }
    auto initial = Adopt(XQUserScriptPanelController::CopyRememberedArguments(scriptPath));
    auto panelURL = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(panel.data()), CFIndex(panel.size()), false));
    XQUserScriptPanelController* controller = XQUserScriptPanelController::Make(panelURL, initial);
    if (!controller)
        return kUserScriptPanelNotCompiledErr;
    // The closure holds its own reference, as a sheet may be answered after this function has
    // returned. A null script tells the completion of a cancel; a script with null values means
    // there was no panel.
    ObjectRef<CFURLRef> kept(script);
    auto done = [kept, completion](bool ok, CFDictionaryRef values, CFDictionaryRef descriptions) {
        if (ok)
            completion(kept.Get(), values, descriptions);
        else
            completion(nullptr, nullptr, nullptr);
    };
    return window ? controller->RunModalForWindow(window, done) : controller->RunModalWithCompletion(done);
}
