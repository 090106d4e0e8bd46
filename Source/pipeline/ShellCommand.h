#pragma once
// ShellCommand: one program run as a child process for a script: its
// argument vector (the program's path first), its whole environment (the
// process's own at the start), its working directory ("/" at the start, PWD
// set with it), the bytes on its standard input and its captured standard
// output and error. The child is started from the argument vector through
// the one child-process runner (Posix/ChildProcess.h): never through a
// shell, so no argument is ever read as shell syntax.
//
// Execute runs the child on a thread of its own and returns once it has
// ended; meanwhile the calling thread calls the idle procedure every 50 ms,
// and a status other than noErr from it ends the child (its whole process
// group is killed) and is the result. A time limit (none by default) ends
// the child with userCanceledErr.
//
// Life: made for one run (usually on the caller's stack), configured,
// executed once, then read. Statuses: paramErr for a null or unconvertible
// argument or a second program path; kShellCommandArgumentsTooLongErr when
// the arguments would pass 65535 bytes (nothing added); from Execute
// kShellCommandCannotExecuteErr when the program cannot be started (the exit
// status is that too), the idle procedure's status, userCanceledErr at the
// time limit, ioErr when the exchange with the child failed. A child ended by
// a signal is not a success in disguise: its exit status is 128 plus the
// signal's number and EndingSignal names the signal.
//
// Main thread for SetDocumentEnvironment; otherwise one thread at a time.

#include "CoreFoundation/CFString.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CDocument;
class CTextDocument;

// The POSIX path of the document's file ("" without one).
std::string DocumentFilePath(CDocument* document);

enum : OSStatus {
    kShellCommandCannotExecuteErr = 13501,
    kShellCommandArgumentsTooLongErr = 13502,
};

// The language's name and Emacs mode name for XQ_DOC_LANGUAGE and
// XQ_DOC_MODE (false: the language has no name). Installed by the layer
// that knows the languages; without one neither variable is set.
using ShellLanguageNamer = std::function<bool(OSType language, std::string* name, std::string* emacsMode)>;
void SetShellLanguageNamer(ShellLanguageNamer namer);

class ShellCommand {
public:
    using IdleProc = std::function<OSStatus()>;

    ShellCommand();
    virtual ~ShellCommand() = default;

    // The program to run (argument 0); paramErr for null or a second path.
    OSStatus SetCommandPath(const char* path);
    OSStatus AddArgument(const char* argument);
    OSStatus AddArgument(const std::string& argument) { return AddArgument(argument.c_str()); }
    // paramErr for null or a string without a UTF-8 form.
    OSStatus AddArgumentFromCFString(CFStringRef argument);
    const std::vector<std::string>& GetArguments() const { return fArguments; }

    OSStatus SetEnvironmentVariable(const std::string& name, const std::string& value);
    void RemoveEnvironmentVariable(const std::string& name);
    const std::map<std::string, std::string>& GetEnvironment() const { return fEnvironment; }
    // The directory the child starts in; PWD is set to it.
    OSStatus SetWorkingDirectory(const std::string& path);
    const std::string& GetWorkingDirectory() const { return fWorkingDirectory; }
    void SetStdinString(std::string bytes) { fInput = std::move(bytes); }
    // 0: no limit (the default).
    void SetTimeLimit(std::chrono::milliseconds limit) { fTimeLimit = limit; }

    // The variables of the user's login shell (its profile read), replacing
    // those of the same name; ZENDREL_CLIENT_INTERACTIVE is removed. The
    // shell prints its environment NUL-separated, so no value can add a
    // variable; a shell that fails or takes over 750 ms changes nothing.
    // Always noErr.
    OSStatus ApplyLoginEnvironment();
    // XQ_DOC_NAME, XQ_DOC_PATH (with a file), XQ_DOC_LANGUAGE and XQ_DOC_MODE
    // (with a namer), the selection of the document's active text view
    // (XQ_DOC_SELSTART, XQ_DOC_SELEND and their _LINE and _COLUMN forms, from
    // 1) and PYTHONIOENCODING; nothing for a null document.
    OSStatus SetDocumentEnvironment(CTextDocument* document);

    OSStatus Execute(const IdleProc& idle);

    int GetExitStatus() const { return fExitStatus; }
    int GetEndingSignal() const { return fEndingSignal; }
    const std::string& GetStandardOutput() const { return fStandardOutput; }
    const std::string& GetStandardError() const { return fStandardError; }

private:
    std::vector<std::string> EnvironmentVariables() const;

    bool fHasCommandPath = false;
    std::vector<std::string> fArguments;
    size_t fArgumentBytes = 0;
    std::map<std::string, std::string> fEnvironment;
    std::string fWorkingDirectory;
    std::string fInput;
    std::chrono::milliseconds fTimeLimit{0};
    int fExitStatus = 0;
    int fEndingSignal = 0;
    std::string fStandardOutput;
    std::string fStandardError;
};
