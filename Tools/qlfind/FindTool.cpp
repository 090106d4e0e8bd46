/*
 * Runs one search from the arguments to the exit status. RunFindTool takes its stages in a fixed
 * order and returns at the first failure: parsing, which already resolves paths through a
 * callback, then the help and version answers, then paths from standard input, then the
 * application, the request and the reply. The stages share the command line and the path list, to
 * which ResolvePath appends whichever way a path arrives. No application is started until at least
 * one path has resolved.
 */
#include "FindTool.h"

#include "FindToolApplication.h"
#include "FindToolCommandLine.h"
#include "FindToolRequest.h"
#include "FindToolResults.h"
#include "StAEDesc.h"

#include "AppleEvents/AEClient.h"
#include "AppleEvents/AppleEvents.h"
#include "CoreServices/Files.h"
#include "Posix/PathComponents.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <unistd.h>

namespace {

constexpr const char* kToolVersion = "1.0.3";
constexpr const char* kToolBuildNumber = "21";
constexpr const char* kToolBuildDate = "Jul 27 2016";
constexpr int kFailureStatus = 1;
// Bytes for the current folder with its terminating NUL; a longer one makes getcwd fail with
// ERANGE, which ResolvePath returns.
constexpr size_t kCurrentFolderBufferSize = 1024;

constexpr AESendMode kRequestSendMode = kAEWaitReply | kAECanInteract | kAECanSwitchLayer;

// Makes the argument an absolute path and checks that it names an item;
// records it. noErr, or the status that ends the program.
OSStatus ResolvePath(const std::string& argument, const FindToolCommandLine& line, std::vector<FindToolPath>& paths) {
    std::string tried = argument;
    if (argument.empty() || argument[0] != '/') {
        char folder[kCurrentFolderBufferSize];
        if (!::getcwd(folder, sizeof folder))
            return errno;
        tried = std::string(folder) + "/" + argument;
    }
    // Printed before the lookup, so a path that fails is shown too. On the command line only paths
    // after --debug are printed, because they are resolved while parsing is still under way.
    if (line.debug)
        std::fprintf(stderr, "%s\n", tried.c_str());
    FSRef ref;
    Boolean isFolder = false;
    if (OSStatus err = FSPathMakeRef(reinterpret_cast<const UInt8*>(tried.c_str()), &ref, &isFolder)) {
        std::fprintf(stderr, "%s: could not resolve file argument \"%s\" (tried \"%s\")\n", line.programPath.c_str(),
                     argument.c_str(), tried.c_str());
        return err;
    }
    paths.push_back({tried, bool(isFolder)});
    return noErr;
}

// The paths on standard input: NUL-separated (empty pieces skipped), or one
// a line up to the first empty line.
std::vector<std::string> ReadPathsFromInput(bool nulSeparated) {
    std::vector<std::string> pieces;
    if (nulSeparated) {
        const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        size_t start = 0;
        // With a, NUL, NUL, b (4 bytes) the pieces end at 1, 2 and 4; the empty one at 2 is
        // skipped, and start becomes 5, which ends the loop. The last piece needs no NUL after it.
        while (start <= input.size()) {
            size_t end = input.find('\0', start);
            if (end == std::string::npos)
                end = input.size();
            if (end > start)
                pieces.push_back(input.substr(start, end - start));
            start = end + 1;
        }
        return pieces;
    }
    std::string line;
    while (std::getline(std::cin, line) && !line.empty())
        pieces.push_back(line);
    return pieces;
}

// ApplicationForVersion looks at the last path component alone, so the application named here can
// differ from the one a search would use, which ApplicationForProgramPath picks from the whole
// path.
void PrintVersion(const std::string& programPath) {
    const FindToolApplication& application = ApplicationForVersion(programPath);
    std::printf("\n    %s tool version %s (v%s) %s\n", LastPathComponent(programPath).c_str(), kToolVersion,
                kToolBuildNumber, kToolBuildDate);
    std::printf("    %s application version %s\n", application.name, ApplicationVersionString(application).c_str());
    std::printf("\n    Searches files and folders with the %s application and prints what it finds.\n\n",
                application.name);
}

// Prints one line, with the application's own error text added when the reply holds one. Pass null
// for reply when the failure did not come from sending the request. The descriptor type is tested
// first, since a null descriptor has nothing to read.
void ReportFailure(const std::string& programPath, const char* what, OSStatus err, const AppleEvent* reply) {
    std::fprintf(stderr, "%s: %s (error %d)", programPath.c_str(), what, int(err));
    AEReplyContents contents;
    if (reply && reply->descriptorType != typeNull && AEReadReply(reply, &contents) == noErr &&
        !contents.errorString.empty())
        std::fprintf(stderr, ": %s", contents.errorString.c_str());
    std::fputc('\n', stderr);
}

// Asks the application to come to the front; it need not answer.
void ActivateApplication(pid_t pid) {
    StAEDesc target, event;
    const SInt32 process = pid;
    if (AECreateDesc(typeKernelProcessID, &process, sizeof process, target.Ptr()) == noErr &&
        AECreateAppleEvent(FourCharCodeFromText("misc"), FourCharCodeFromText("actv"), target.Ptr(),
                           kAutoGenerateReturnID, kAnyTransactionID, event.Ptr()) == noErr)
        AESendMessage(event.Ptr(), nullptr, kAENoReply | kAECanSwitchLayer, kAEDefaultTimeout);
}

}  // namespace

int RunFindTool(const std::vector<std::string>& arguments) {
    const std::string programPath = arguments.empty() ? std::string("qlfind") : arguments.front();
    if (arguments.size() < 2) {
        std::fputs(FindToolUsageText(programPath).c_str(), stdout);
        return 0;
    }
    FindToolCommandLine line;
    std::vector<FindToolPath> paths;
    // Refers to line rather than copying it, because the parser fills in programPath and debug,
    // which ResolvePath reads, while it runs.
    auto resolve = [&](const std::string& argument) { return ResolvePath(argument, line, paths); };
    if (OSStatus err = ParseFindToolCommandLine(arguments, resolve, stderr, &line))
        return err;
    // Checked before help, so an unknown option next to --help ends with status 1 and no usage
    // text.
    if (line.unrecognizedSeen || line.namePatternMissing)
        return kFailureStatus;
    if (line.help) {
        if (line.pathGiven || line.searchStringGiven || line.optionGiven)
            std::fprintf(stderr, "%s: \"-h\" or \"--help\" overrides all other inputs and options.\n",
                         programPath.c_str());
        std::fputs(FindToolUsageText(programPath).c_str(), stdout);
        return 0;
    }
    if (line.shortVersion) {
        std::printf("%s\n", kToolBuildNumber);
        return 0;
    }
    if (line.version) {
        PrintVersion(programPath);
        return 0;
    }
    // Standard input is read only when the command line gave no path; the first piece that does
    // not resolve ends the program.
    if (paths.empty()) {
        for (const std::string& argument : ReadPathsFromInput(line.nulSeparatedInput)) {
            if (OSStatus err = ResolvePath(argument, line, paths))
                return err;
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "%s: you must specify at least one file or folder to search.\n", programPath.c_str());
        std::fprintf(stderr, "Use \"%s --help\" or \"man %s\" for complete details.\n", programPath.c_str(),
                     programPath.c_str());
        return kFailureStatus;
    }
    bool guessed = false;
    const FindToolApplication& application = ApplicationForProgramPath(programPath, &guessed);
    if (guessed)
        std::fprintf(stderr, "%s: can't figure out which app to use, trying Zendrel.\n", programPath.c_str());
    pid_t pid = 0;
    if (OSStatus err = FindOrLaunchApplication(application, &pid)) {
        ReportFailure(programPath, (std::string("could not start ") + application.name).c_str(), err, nullptr);
        return err;
    }
    StAEDesc event, reply;
    if (OSStatus err = BuildFindRequest(line, paths, pid, &event)) {
        ReportFailure(programPath, "could not build the find request", err, nullptr);
        return err;
    }
    // Waits without a time limit, because a search may run long. The reply is passed on failure
    // too, as it can carry an error text.
    if (OSStatus err = AESendMessage(event.Ptr(), reply.Ptr(), kRequestSendMode, kNoTimeOut)) {
        ReportFailure(programPath, "the search failed", err, reply.Ptr());
        return err;
    }
    if (line.gui) {
        if (!line.background)
            ActivateApplication(pid);
        return 0;
    }
    const int status = PrintFindResults(*reply.Ptr(), line, application, stdout);
    // 0 and 1 are ordinary outcomes, 1 being that nothing matched; other values are error codes
    // and get a message.
    if (status != 0 && status != kFailureStatus)
        ReportFailure(programPath, "could not read the results", status, nullptr);
    return status;
}
