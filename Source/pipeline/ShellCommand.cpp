/*
 * Gathers what a child process needs, runs it through ChildProcess and keeps its output and the
 * way it ended. The setters fill members that Execute hands over; Execute waits on a second
 * thread's run while the calling thread polls the idle procedure. Later environment values replace
 * earlier ones, so the order of calls counts: SetWorkingDirectory belongs after
 * ApplyLoginEnvironment, which runs a login shell at once and may bring in another PWD. The
 * language namer is shared by all commands.
 */
#include "pipeline/ShellCommand.h"

#include "Posix/ChildProcess.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

#include <climits>
#include <cstring>
#include <future>
#include <pwd.h>
#include <unistd.h>

// POSIX leaves the declaration of this array to the program.
extern char** environ;

namespace {

// Counted with the closing NUL of each argument: a single argument of 65534 bytes fills it
// exactly.
constexpr size_t kMostArgumentBytes = 0xFFFF;
constexpr std::chrono::milliseconds kIdleInterval{50};
// A run without a limit of its own still has the runner's bound: a month.
constexpr std::chrono::milliseconds kUnlimitedRun = std::chrono::hours(24 * 31);
constexpr std::chrono::milliseconds kLoginShellTimeLimit{750};
// What the login shell prints before its environment, so that whatever its
// profile prints first is not taken for variables.
constexpr char kEnvironmentMarker[] = "QL-ENVIRONMENT";

// Built at first use, so a namer can be installed even during static initialisation.
ShellLanguageNamer& LanguageNamer() {
    static ShellLanguageNamer namer;
    return namer;
}

// Drops listing entries that are no plain variables, such as the functions bash exports, whose
// names hold other characters.
bool IsVariableName(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// "NAME=value" entries separated by NUL, after the marker.
std::map<std::string, std::string> ParseEnvironmentListing(const std::string& listing) {
    std::map<std::string, std::string> variables;
    // The closing NUL belongs to the marker, so that parsing starts exactly at the first entry.
    const std::string marker = std::string(kEnvironmentMarker) + '\0';
    const size_t start = listing.find(marker);
    if (start == std::string::npos)
        return variables;
    size_t at = start + marker.size();
    while (at < listing.size()) {
        size_t end = listing.find('\0', at);
        if (end == std::string::npos)
            end = listing.size();
        const std::string entry = listing.substr(at, end - at);
        // Only the first equals sign divides: A=b=c gives A the value b=c.
        const size_t equals = entry.find('=');
        if (equals != std::string::npos && IsVariableName(entry.substr(0, equals)))
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
        at = end + 1;
    }
    return variables;
}

std::string UserShell() {
    const passwd* entry = getpwuid(getuid());
    std::string shell = entry && entry->pw_shell ? entry->pw_shell : "";
    return shell.empty() ? std::string("/bin/bash") : shell;
}

// A HOME that is set and not empty wins over the account's home folder.
std::string UserHome() {
    const passwd* entry = getpwuid(getuid());
    const char* home = getenv("HOME");
    return home && *home ? home : (entry && entry->pw_dir ? entry->pw_dir : "/");
}

// 1 + the column of the offset in its hard line, tabs advancing to the next stop.
SInt32 ColumnOf(CTextView* view, SInt32 offset) {
    const SInt32 lineStart = view->GetHardLineOffset(view->GetHardLineIndex(offset));
    const SInt32 tabWidth = std::max<SInt32>(1, view->GetTabWidth());
    OSStatus err = noErr;
    auto text = Adopt(view->GetTextStorage()->CopyTextRange(lineStart, offset - lineStart, &err));
    // With a tab width of 4, a tab after two characters moves the column from 2 to (2 / 4 + 1) * 4
    // = 4, and the answer is 5. When the text cannot be copied the answer is 1.
    SInt32 column = 0;
    for (CFIndex i = 0; text && i < CFStringGetLength(text); ++i)
        column = CFStringGetCharacterAtIndex(text, i) == '\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
    return column + 1;
}

}  // namespace

std::string DocumentFilePath(CDocument* document) {
    OSErr err = noErr;
    auto url = Adopt(document && document->HasFile() ? document->CopyFileURL(&err) : nullptr);
    char path[PATH_MAX] = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

void SetShellLanguageNamer(ShellLanguageNamer namer) { LanguageNamer() = std::move(namer); }

ShellCommand::ShellCommand() {
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string variable = *entry;
        const size_t equals = variable.find('=');
        if (equals != std::string::npos)
            fEnvironment[variable.substr(0, equals)] = variable.substr(equals + 1);
    }
    // Comes after the copying, so that the inherited PWD gives way to the directory the child will
    // start in.
    SetWorkingDirectory("/");
}

// Arguments may be added before the path: it is appended, which applies the size check, and then
// moved to the front, so {"-l"} becomes {"/bin/ls", "-l"}. A failed add leaves the flag off, and a
// path can still be set.
OSStatus ShellCommand::SetCommandPath(const char* path) {
    if (!path || fHasCommandPath)
        return paramErr;
    if (OSStatus err = AddArgument(path))
        return err;
    fArguments.insert(fArguments.begin(), fArguments.back());
    fArguments.pop_back();
    fHasCommandPath = true;
    return noErr;
}

OSStatus ShellCommand::AddArgument(const char* argument) {
    if (!argument)
        return paramErr;
    const size_t size = std::strlen(argument) + 1;
    if (fArgumentBytes + size > kMostArgumentBytes)
        return kShellCommandArgumentsTooLongErr;
    fArguments.emplace_back(argument);
    fArgumentBytes += size;
    return noErr;
}

OSStatus ShellCommand::AddArgumentFromCFString(CFStringRef argument) {
    if (!argument)
        return paramErr;
    const std::string bytes = CFStringGetUTF8(argument);
    // No bytes from a string that has characters means the conversion failed; an empty string is a
    // valid argument.
    if (bytes.empty() && CFStringGetLength(argument) > 0)
        return paramErr;
    return AddArgument(bytes);
}

// The child gets name=value ending in NUL, so an equals sign in the name would move the split and
// a NUL in either part would cut the entry short. An empty value is allowed.
OSStatus ShellCommand::SetEnvironmentVariable(const std::string& name, const std::string& value) {
    if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos ||
        value.find('\0') != std::string::npos)
        return paramErr;
    fEnvironment[name] = value;
    return noErr;
}

void ShellCommand::RemoveEnvironmentVariable(const std::string& name) { fEnvironment.erase(name); }

OSStatus ShellCommand::SetWorkingDirectory(const std::string& path) {
    fWorkingDirectory = path;
    return SetEnvironmentVariable("PWD", path);
}

// The commands reach the login shell on its standard input, so they run after its profile has been
// read. The time limit keeps a profile that hangs from holding up the caller.
OSStatus ShellCommand::ApplyLoginEnvironment() {
    ChildProcess shell({UserShell(), "-l"});
    shell.SetWorkingFolder(UserHome())
        .SetStandardInput(std::string("printf '") + kEnvironmentMarker + "\\000'; env -0\n")
        .SetStandardError(ChildStream::kDiscard)
        .SetTimeLimit(kLoginShellTimeLimit);
    const ChildProcessResult run = shell.Run();
    // The shell's exit status is not looked at: output without the marker simply yields no
    // variables. After a timeout nothing is taken, not even output that came in time.
    if (run.ending == ChildEnding::kExited || run.ending == ChildEnding::kSignalled)
        for (const auto& [name, value] : ParseEnvironmentListing(run.standardOutput))
            fEnvironment[name] = value;
    RemoveEnvironmentVariable("ZENDREL_CLIENT_INTERACTIVE");
    return noErr;
}

// Values are gathered first and stored at the end, so a failure to get the display name leaves the
// environment untouched.
OSStatus ShellCommand::SetDocumentEnvironment(CTextDocument* document) {
    if (!document)
        return noErr;
    std::map<std::string, std::string> variables;
    auto name = Adopt(document->CopyDisplayName());
    if (!name)
        return coreFoundationUnknownErr;
    variables["XQ_DOC_NAME"] = CFStringGetUTF8(name);
    if (document->HasFile())
        variables["XQ_DOC_PATH"] = DocumentFilePath(document);
    CTextStorage* storage = document->GetTextStorage();
    std::string language, mode;
    // The namer is tested before it is called, because an empty std::function throws.
    if (storage && storage->GetLanguageModule() && LanguageNamer() &&
        LanguageNamer()(storage->GetLanguageCode(), &language, &mode)) {
        variables["XQ_DOC_LANGUAGE"] = language;
        if (!mode.empty())
            variables["XQ_DOC_MODE"] = mode;
    }
    // A missing view and one that shows no text both fail the cast and leave the selection out.
    if (auto* view = dynamic_cast<CTextView*>(document->GetActiveView())) {
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        variables["XQ_DOC_SELSTART"] = std::to_string(start);
        variables["XQ_DOC_SELEND"] = std::to_string(end);
        // Line indexes count from 0, the variables from 1.
        variables["XQ_DOC_SELSTART_LINE"] = std::to_string(view->GetHardLineIndex(start) + 1);
        variables["XQ_DOC_SELEND_LINE"] = std::to_string(view->GetHardLineIndex(end) + 1);
        variables["XQ_DOC_SELSTART_COLUMN"] = std::to_string(ColumnOf(view, start));
        variables["XQ_DOC_SELEND_COLUMN"] = std::to_string(ColumnOf(view, end));
        // Makes Python use UTF-8 on its standard streams, whatever the locale says.
        variables["PYTHONIOENCODING"] = "utf_8";
    }
    for (const auto& [key, value] : variables)
        SetEnvironmentVariable(key, value);  // a value that cannot be passed is left out
    return noErr;
}

std::vector<std::string> ShellCommand::EnvironmentVariables() const {
    std::vector<std::string> variables;
    for (const auto& [name, value] : fEnvironment)
        variables.push_back(name + "=" + value);
    return variables;
}

// The thread uses child by reference, so the function must not leave before the run is over. The
// future is declared after child and, coming from std::async, waits in its destructor, which holds
// even if idle throws. The result follows how the child ended: one that exits by itself just as
// idle asks for a stop still gives noErr.
OSStatus ShellCommand::Execute(const IdleProc& idle) {
    if (fArguments.empty())
        return paramErr;
    ChildProcess child(fArguments);
    auto stop = std::make_shared<ChildStopHandle>();
    child.SetEnvironment(EnvironmentVariables())
        .SetWorkingFolder(fWorkingDirectory)
        .SetStandardInput(fInput)
        .SetTimeLimit(fTimeLimit.count() > 0 ? fTimeLimit : kUnlimitedRun)
        .SetStopHandle(stop);
    std::future<ChildProcessResult> running = std::async(std::launch::async, [&child] { return child.Run(); });
    OSStatus idleStatus = noErr;
    // After its first failure idle is not called again, but the loop waits on until the child has
    // really ended.
    while (running.wait_for(kIdleInterval) != std::future_status::ready)
        if (idle && idleStatus == noErr && (idleStatus = idle()) != noErr)
            stop->Stop();
    ChildProcessResult run = running.get();
    // Taken over before the ending is looked at, so output the runner returns can be read after a
    // stop or a timeout too.
    fStandardOutput += run.standardOutput;
    fStandardError += run.standardError;
    fInput.clear();
    switch (run.ending) {
    case ChildEnding::kExited:
        fExitStatus = run.exitStatus;
        return noErr;
    case ChildEnding::kSignalled:
        fEndingSignal = run.signal;
        // The convention of the shells: signal 9 gives 137.
        fExitStatus = 128 + run.signal;
        return noErr;
    case ChildEnding::kNotStarted:
        fExitStatus = kShellCommandCannotExecuteErr;
        return kShellCommandCannotExecuteErr;
    // Neither a timeout nor a stop sets the exit status, so callers have to go by the returned
    // status.
    case ChildEnding::kTimedOut:
        return userCanceledErr;
    case ChildEnding::kStopped:
        return idleStatus != noErr ? idleStatus : userCanceledErr;
    default:
        return ioErr;
    }
}
