/*
 * Runs a command-line comparison of two files or folders by asking the application to do it over
 * Apple events. RunCompareTool parses the arguments and settles the cases that need no
 * application, such as bad paths, help and version, then finds or launches it, sends the request
 * and reads the answer. BuildCompareRequest puts the file URLs and the options record into the
 * event, and ReadDifferencesFound takes the verdict from the reply. The exit status carries the
 * result: 0 for identical files and for calls with nothing to compare, 1 for differences, 253 to
 * 255 for problems.
 */
#include "CompareTool.h"

#include "CompareToolCommandLine.h"
#include "FindToolApplication.h"
#include "StAEDesc.h"

#include "AppleEvents/AEClient.h"
#include "AppleEvents/AESend.h"
#include "AppleEvents/AppleEvents.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kToolName = "qldiff";
constexpr const char* kToolVersion = "1.0.3";
constexpr double kToolBuildNumber = 27;
constexpr const char* kToolBuildDate = "Jul 27 2016";

constexpr int kSameFileExit = 253;
constexpr int kFailureExit = 254;
constexpr int kNoFolderExit = 255;
constexpr int kDifferencesExit = 1;

constexpr int kLongestLaunchDelay = 30;

constexpr AESendMode kRequestSendMode = kAEWaitReply | kAECanInteract | kAECanSwitchLayer;

// The same file: both can be looked at and have the same device and inode.
bool SameFile(const std::string& a, const std::string& b) {
    // stat follows links, so a link and its target count as the same file; a path that can't be
    // examined makes the answer false.
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Returns the same exit code for any status, so callers can write `return Fail(err)`; the status
// itself shows just in the printed text.
int Fail(OSStatus status) {
    std::fprintf(stderr, "%s: error: %hd\n", kToolName, short(status));
    switch (status) {
    case -5000:
        std::fprintf(stderr, "Sorry, the %s tool has experienced an error: %hd - Permission Denied\n", kToolName,
                     short(status));
        break;
    case -10814:
        std::fprintf(stderr, "    LaunchServices could not locate your copy of %s.\n", kQuilletApplication.name);
        break;
    case -43:
        std::fprintf(stderr, "    File not found. Use -c to create a file for editing.\n");
        break;
    case -120:
        std::fprintf(stderr, "    Directory not found. Check for valid file paths.\n");
        break;
    default:
        break;
    }
    return kFailureExit;
}

void PrintVersion() {
    std::printf("\n    Quillet diff helper version %s (v%.0lf) %s\n", kToolVersion, kToolBuildNumber, kToolBuildDate);
    std::printf("    %s application version %s\n", kQuilletApplication.name,
                ApplicationVersionString(kQuilletApplication).c_str());
    std::printf("\n    Compares files and folders in the %s application.\n\n", kQuilletApplication.name);
}

// The whole seconds to let a just-started application settle before a
// waiting request: ZENDREL_WAIT_LAUNCH_DELAY, 1 to 30 (1 when unset or out of range).
int LaunchDelaySeconds() {
    const char* value = std::getenv("ZENDREL_WAIT_LAUNCH_DELAY");
    if (!value)
        return 1;
    // Text that doesn't begin with a number parses as 0 and falls under the zero case. Values out
    // of range aren't clamped: 45 gives 1, not 30.
    const long seconds = std::strtol(value, nullptr, 10);
    if (seconds < 1) {
        std::fprintf(stderr, "Sleep delay value zero or negative, ignored: %s\n", value);
        return 1;
    }
    if (seconds > kLongestLaunchDelay) {
        std::fprintf(stderr, "Sleep delay value excessive, ignored: %s\n", value);
        return 1;
    }
    return int(seconds);
}

OSStatus PutFileURL(AppleEvent* event, AEKeyword key, const std::string& path) {
    // A relative path is taken against this tool's current folder and made absolute, because the
    // application has a working folder of its own. When no URL can be made, -43 leads to the
    // file-not-found hint in Fail.
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    if (!url)
        return -43;
    auto absolute = Adopt(CFURLCopyAbsoluteURL(url.Get()));
    const std::string text = CFStringGetUTF8(CFURLGetString(absolute ? absolute.Get() : url.Get()));
    return AEPutParamPtr(event, key, typeFileURL, text.data(), Size(text.size()));
}

OSStatus BuildOptions(const CompareToolCommandLine& line, bool ignoreRCSKeywords, AEDesc* options) {
    // The third argument asks for a record rather than a list, so entries are stored by key.
    if (OSErr err = AECreateList(nullptr, 0, true, options))
        return err;
    const std::pair<bool, AEKeyword> entries[] = {
        {line.ignoreLeadingSpaces, FourCharCodeFromText("LSpc")},
        {line.ignoreTrailingSpaces, FourCharCodeFromText("TSpc")},
        {line.ignoreExtraSpaces, FourCharCodeFromText("XSpc")},
        {line.caseSensitive, FourCharCodeFromText("Case")},
        {ignoreRCSKeywords, FourCharCodeFromText("!RCS")},
        {line.ignoreCurlyQuotes, AEKeyword(0x2120D2D3)},
        {line.showIdenticalFiles, FourCharCodeFromText("Iden")},
        {line.textFilesOnly, FourCharCodeFromText("TxtO")},
        {line.flattenFolders, FourCharCodeFromText("Flat")},
        {line.skipShieldedFolders, FourCharCodeFromText("(..)")},
    };
    for (auto [on, key] : entries) {
        // Options that are off are left out, so the record holds a key just for those that are on.
        if (!on)
            continue;
        if (OSErr err = AEPutKeyPtr(options, key, typeTrue, nullptr, 0))
            return err;
    }
    return noErr;
}

OSStatus BuildCompareRequest(const CompareToolCommandLine& line, bool ignoreRCSKeywords, pid_t pid,
                             StAEDesc* event) {
    // A process ID of 0 means that no application was found, so there is nothing to address the
    // event to.
    if (pid == 0)
        return -50;
    StAEDesc target, options;
    const SInt32 process = pid;
    if (OSErr err = AECreateDesc(typeKernelProcessID, &process, sizeof process, target.Ptr()))
        return err;
    if (OSErr err = AECreateAppleEvent(FourCharCodeFromText("Q*lt"), FourCharCodeFromText("FDif"), target.Ptr(),
                                       kAutoGenerateReturnID, kAnyTransactionID, event->Ptr()))
        return err;
    // The first file is the direct object and the second goes under "OldI", so swapping them for
    // --reverse changes their roles. The caller has already made sure that there are two.
    if (OSStatus err = PutFileURL(event->Ptr(), keyDirectObject, line.files[0]))
        return err;
    if (OSStatus err = PutFileURL(event->Ptr(), FourCharCodeFromText("OldI"), line.files[1]))
        return err;
    if (OSStatus err = BuildOptions(line, ignoreRCSKeywords, options.Ptr()))
        return err;
    if (OSErr err = AEPutParamDesc(event->Ptr(), FourCharCodeFromText("difO"), options.Ptr()))
        return err;
    if (OSErr err = AEPutParamPtr(event->Ptr(), FourCharCodeFromText("Fore"), typeTrue, nullptr, 0))
        return err;
    if (line.wait) {
        // The reply port: here the connection itself, held until the answer comes.
        const UInt32 port = UInt32(::getpid());
        if (OSErr err = AEPutParamPtr(event->Ptr(), FourCharCodeFromText("Wait"), typeTrue, nullptr, 0))
            return err;
        if (OSErr err = AEPutAttributePtr(event->Ptr(), FourCharCodeFromText("repp"), FourCharCodeFromText("port"),
                                          &port, sizeof port))
            return err;
    }
    return noErr;
}

// The reply's 'Dif?'; a status when the reply is an error or has none.
OSStatus ReadDifferencesFound(const AppleEvent& reply, bool* found) {
    AEReplyContents contents;
    if (OSErr err = AEReadReply(&reply, &contents))
        return err;
    // The application's own error is looked at before the record, which an error reply need not
    // have. *found is written just on success.
    if (contents.errorNumber)
        return contents.errorNumber;
    StAEDesc record;
    if (OSErr err = AEGetParamDesc(&reply, keyDirectObject, typeAERecord, record.Ptr()))
        return err;
    Boolean value = false;
    DescType type = 0;
    Size size = 0;
    if (OSErr err = AEGetKeyPtr(record.Ptr(), FourCharCodeFromText("Dif?"), typeBoolean, &type, &value, sizeof value,
                                &size))
        return err;
    *found = value != 0;
    return noErr;
}

// The application's words for a failed request, when it gave some.
void PrintReplyMessage(const AppleEvent& reply) {
    AEReplyContents contents;
    // A send that failed early can leave an empty reply, so its type is tested before it is read.
    if (reply.descriptorType != typeNull && AEReadReply(&reply, &contents) == noErr && !contents.errorString.empty())
        std::fprintf(stderr, "    %s\n", contents.errorString.c_str());
}

// Best effort: a failure is ignored and no reply is awaited, so the tool's exit status doesn't
// depend on it.
void ActivateApplication(pid_t pid) {
    StAEDesc target, event;
    const SInt32 process = pid;
    if (AECreateDesc(typeKernelProcessID, &process, sizeof process, target.Ptr()) == noErr &&
        AECreateAppleEvent(FourCharCodeFromText("misc"), FourCharCodeFromText("actv"), target.Ptr(),
                           kAutoGenerateReturnID, kAnyTransactionID, event.Ptr()) == noErr)
        AESendMessage(event.Ptr(), nullptr, kAENoReply | kAECanSwitchLayer, kAEDefaultTimeout);
}

}  // namespace

int RunCompareTool(const std::vector<std::string>& arguments) {
    CompareToolCommandLine line = ParseCompareToolCommandLine(arguments);
    if (!line.unresolvedArgument.empty()) {
        std::fprintf(stderr, "%s: %s: No such file or directory\n", kToolName, line.unresolvedArgument.c_str());
        return kNoFolderExit;
    }
    // Swapped before the messages and the request use the files, so the printed names follow the
    // reversed order too.
    if (line.reverse && line.files.size() == 2)
        std::swap(line.files[0], line.files[1]);
    // Comes before the status, help and version checks, so a /dev/null argument ends the run
    // silently with 0. SameFile also recognises other paths to the device.
    for (const std::string& file : line.files) {
        if (SameFile(file, "/dev/null"))
            return 0;
    }
    if (line.fileStatus)
        return Fail(line.fileStatus);
    Boolean valid = false;
    const bool preference = CFPreferencesGetAppBooleanValue(CFSTR("Diff_IgnoreRCSKeywords"),
                                                            CFSTR("com.orvane.quillet"), &valid);
    // An unset preference counts as true: valid false gives true whatever was returned, while a
    // stored false gives false.
    const bool ignoreRCSKeywords = !valid || preference;
    if (line.help) {
        std::fputs(CompareToolUsageText().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        PrintVersion();
        return 0;
    }
    if (line.shortVersion) {
        std::printf("%.0f\n", kToolBuildNumber);
        return 0;
    }
    if (line.files.size() < 2) {
        std::fputs(CompareToolUsageText().c_str(), stdout);
        return 0;
    }
    if (SameFile(line.files[0], line.files[1])) {
        std::fprintf(stderr, "%s and %s resolve to the same file.\n", line.files[1].c_str(), line.files[0].c_str());
        return kSameFileExit;
    }
    // --resume: this system gives no way to bring another program back to
    // the front, so the calling program is left as it is.
    const bool wasRunning = FindApplicationProcess(kQuilletApplication) != 0;
    pid_t pid = 0;
    if (OSStatus err = FindOrLaunchApplication(kQuilletApplication, &pid))
        return Fail(err);
    // wasRunning had to be read before the launch call, after which the application would be found
    // running in either case.
    if (!wasRunning && line.wait)
        std::this_thread::sleep_for(std::chrono::seconds(LaunchDelaySeconds()));
    StAEDesc event, reply;
    if (OSStatus err = BuildCompareRequest(line, ignoreRCSKeywords, pid, &event))
        return Fail(err);
    // With wait set the send has no time limit; otherwise the default limit applies, and running
    // into it is reported as a failure.
    if (OSStatus err = AESendMessage(event.Ptr(), reply.Ptr(), kRequestSendMode,
                                     line.wait ? kNoTimeOut : kAEDefaultTimeout)) {
        // Fail prints first, so that the application's own words follow the error line.
        const int exitStatus = Fail(err);
        PrintReplyMessage(reply.Get());
        return exitStatus;
    }
    bool differences = false;
    if (OSStatus err = ReadDifferencesFound(reply.Get(), &differences)) {
        const int exitStatus = Fail(err);
        PrintReplyMessage(reply.Get());
        return exitStatus;
    }
    if (differences) {
        ActivateApplication(pid);
        return kDifferencesExit;
    }
    std::fprintf(stderr, "%s and %s are identical.\n", line.files[1].c_str(), line.files[0].c_str());
    return 0;
}
