// CApplication: running a script file for the Scripts menu and palette and
// for text commands. A script here is a program: it runs by its path as the
// first word of its argument vector, never through a shell, in its own
// folder, while the menus wait in their modal state. What it wrote on
// standard error when it failed is the error the user is shown.

#include "app/CApplication.h"

#include "AppleEvents/AESend.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "Posix/ChildProcess.h"
#include "app/CMenuManager.h"
#include "app/MenuScripts.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "scripting/CAERecord.h"
#include "textview/CClipboardManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <unistd.h>

namespace {

constexpr SInt16 kErrorFormatsList = 26666;
constexpr SInt16 kScriptErrorMessage = 6;
constexpr std::chrono::minutes kScriptTimeLimit{10};
constexpr std::chrono::milliseconds kScriptWaitSlice{50};

// How a script ended: its error number (0 for success) and the text that
// tells what went wrong (empty when nothing did, or nothing was said).
struct ScriptOutcome {
    OSStatus errorNumber = noErr;
    std::string errorText;
    std::string output;
};

std::string Named(const std::string& path) {
    return "\u201C" + std::filesystem::path(path).filename().string() + "\u201D";
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// What the program's ending says about its run.
ScriptOutcome OutcomeOf(const std::string& path, const ChildProcessResult& result) {
    ScriptOutcome outcome;
    outcome.output = result.standardOutput;
    if (result.ExitedWithStatusZero())
        return outcome;
    outcome.errorNumber = errAEEventFailed;
    outcome.errorText = Trimmed(result.standardError);
    if (!outcome.errorText.empty())
        return outcome;
    switch (result.ending) {
    case ChildEnding::kExited:
        outcome.errorText = Named(path) + " ended with status " + std::to_string(result.exitStatus) + ".";
        break;
    case ChildEnding::kSignalled:
        outcome.errorText = Named(path) + " was ended by signal " + std::to_string(result.signal) + ".";
        break;
    case ChildEnding::kTimedOut:
        outcome.errorText = Named(path) + " did not finish in time and was stopped.";
        break;
    default:
        outcome.errorText = Named(path) + " could not be run (" + std::string(strerror(result.error)) + ").";
        break;
    }
    return outcome;
}

// Runs the program: its path, then the handler's name and the parameters when
// a handler is named. A file that cannot run here says why without running.
ScriptOutcome RunScriptProgram(const std::string& path, const char* handler,
                               const std::vector<std::string>& parameters,
                               const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    if (FSRefIsAppleScriptFile(path))
        return {unimpErr, Named(path) + " is a compiled AppleScript, which cannot run on this system.", {}};
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || access(path.c_str(), X_OK) != 0)
        return {errAEEventFailed, Named(path) + " is not an executable file; a script must be executable to run.", {}};
    std::vector<std::string> arguments{path};
    if (handler) {
        arguments.emplace_back(handler);
        arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    }
    ChildProcess program(std::move(arguments));
    if (!environment.empty()) {
        std::vector<std::string> variables;
        for (char** variable = environ; variable && *variable; ++variable) {
            const std::string entry(*variable);
            const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const auto& added) {
                return entry.compare(0, added.first.size() + 1, added.first + "=") == 0;
            });
            if (!replaced)
                variables.push_back(entry);
        }
        for (const auto& [name, value] : environment)
            variables.push_back(name + "=" + value);
        program.SetEnvironment(std::move(variables));
    }
    program.SetWorkingFolder(std::filesystem::path(path).parent_path().string()).SetTimeLimit(kScriptTimeLimit);
    // The program runs on its own thread while this one goes on serving
    // events: windows are drawn, and a script that scripts this program
    // through its socket is answered instead of waiting out the time limit.
    std::future<ChildProcessResult> running = std::async(std::launch::async, [&program] { return program.Run(); });
    while (running.wait_for(kScriptWaitSlice) != std::future_status::ready)
        RunCurrentEventLoop(0);
    return OutcomeOf(path, running.get());
}

// The menus wait in their modal state while a script runs.
class StRunningScript {
public:
    StRunningScript() : fMenus(CMenuManager::Get()) {
        if (fMenus)
            fMenus->EnterModalState();
    }
    ~StRunningScript() {
        if (fMenus)
            fMenus->ExitModalState();
    }
    StRunningScript(const StRunningScript&) = delete;
    StRunningScript& operator=(const StRunningScript&) = delete;

private:
    CMenuManager* fMenus;
};

void ShowScriptError(const std::string& errorText) {
    auto message = Adopt(CFStringCreateFromStringListResource(nullptr, kErrorFormatsList, kScriptErrorMessage));
    auto text = Adopt(CFStringCreateWithUTF8(errorText));
    RunSimpleAlert(message ? message.Get() : CFSTR("The script reported an error."), text.Get());
}

}  // namespace

OSStatus CApplication::RunScriptFileWithArguments(const std::string& file, const std::vector<std::string>& arguments,
                                                  const std::vector<std::pair<std::string, std::string>>& environment) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical(file, error);
    if (error)
        return fnfErr;
    ScriptOutcome outcome;
    {
        StRunningScript running;
        // The arguments follow the path as a handler and its parameters do.
        outcome = arguments.empty()
                      ? RunScriptProgram(path.string(), nullptr, {}, environment)
                      : RunScriptProgram(path.string(), arguments[0].c_str(),
                                         std::vector<std::string>(arguments.begin() + 1, arguments.end()), environment);
    }
    if (outcome.errorNumber != userCanceledErr && !outcome.errorText.empty()) {
        ShowScriptError(outcome.errorText);
        return noErr;
    }
    return outcome.errorNumber;
}

OSStatus CApplication::RunScriptFile(const std::string& file, const char* handler,
                                     const std::vector<std::string>& parameters, AppleEvent* reply) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical(file, error);  // links followed
    if (error)
        return fnfErr;
    ScriptOutcome outcome;
    {
        StRunningScript running;
        outcome = RunScriptProgram(path.string(), handler, parameters);
    }
    if (handler && reply && outcome.errorNumber == noErr)
        CAERecord::Over(*reply).PutCFString(keyDirectObject, Adopt(CFStringCreateWithUTF8(Trimmed(outcome.output))), 0);
    OSStatus status = noErr;
    if (outcome.errorNumber != userCanceledErr && !outcome.errorText.empty())
        ShowScriptError(outcome.errorText);  // told: the caller has nothing more to show
    else
        status = outcome.errorNumber;
    if (CClipboardManager* clipboards = CClipboardManager::Shared())
        clipboards->SetVerifyMarker();  // the script may have changed the system clipboard
    return status;
}

OSStatus CApplication::RunScriptFileDefault(const std::string& file) {
    return RunScriptFile(file, nullptr, {}, nullptr);
}
