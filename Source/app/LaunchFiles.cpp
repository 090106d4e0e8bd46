/*
 * Sorts the command line's arguments into files to open, URLs and problems, and passes files and
 * URLs on to an instance that is already running. SortLaunchFiles makes the three lists; the
 * problems can then be printed at once or queued for an alert on the main queue.
 * HandFilesToRunningInstance sends one Apple event for the files and another for the URLs, waits
 * for each reply and boils the outcome down to an exit status, or to no value when nobody answers
 * to the identifier.
 */
#include "app/LaunchFiles.h"

#include "AppleEvents/AEClient.h"
#include "AppleEvents/AESend.h"
#include "CoreFoundation/CFURL.h"
#include "app/InstallableItems.h"
#include "Dispatch/Dispatch.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAEDesc.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

constexpr const char* kProgramName = "quillet";

std::string Quoted(const std::string& path) { return "\u201C" + path + "\u201D"; }

// What the other instance said, in words.
std::string DescribeFailure(const AEReplyContents& answer, OSStatus sendStatus) {
    // A send status is described before the reply is looked at, so the caller clears the status
    // when the reply carries its own error; the reply's text is preferred to its bare number.
    if (sendStatus == errAETimeout)
        return "the running Quillet did not answer in time";
    if (sendStatus)
        return "the running Quillet could not be reached (error " + std::to_string(sendStatus) + ")";
    if (!answer.errorString.empty())
        return answer.errorString;
    return "the running Quillet reported error " + std::to_string(answer.errorNumber);
}

// Hands the files (or, asURLs, the URLs) over as in HandFilesToRunningInstance.
std::optional<int> HandEventToRunningInstance(CFStringRef identifier, const std::vector<std::string>& items,
                                              bool asURLs);

}  // namespace

OSErr AppendFileURLOfPath(const std::string& path, AEDescList* list) {
    auto relative = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false));
    if (!relative)
        return coreFoundationUnknownErr;
    auto absolute = Adopt(CFURLCopyAbsoluteURL(relative));
    if (!absolute)
        return coreFoundationUnknownErr;
    std::string text = CFStringGetUTF8(CFURLGetString(absolute));
    CAETempDesc file;
    OSErr err = AECreateDesc(typeFileURL, text.data(), Size(text.size()), file.Ptr());
    if (!err)
        err = AEPutDesc(list, 0, file.Ptr());
    return err;
}

std::string ReasonPathCannotBeOpened(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link whose target is gone counts as missing. ENOTDIR means
    // that a part before the last one is not a folder, which is the same to the user.
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return "there is no such file or folder";
        return std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode))
        return {};  // a disk browser, a project or an installable folder
    if (!S_ISREG(info.st_mode))
        return "it is not a file whose contents can be read";
    return {};
}

bool LooksLikeURL(const std::string& argument) {
    const size_t colon = argument.find(':');
    // The test for a missing colon comes first and also covers an empty argument, so argument[0]
    // exists when it is read. A colon at index 1, as in "c:notes", is too early for a scheme.
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(argument[0])))
        return false;
    // Passing this loop is not enough: "notes.txt:12" has only scheme characters before its colon,
    // and is still taken for a path because neither "://" nor "editor:" follows from it.
    for (size_t i = 1; i < colon; ++i) {
        const char c = argument[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    // "name:1" is more likely a file name than a URL: a scheme needs "//" or to be "editor".
    return argument.compare(colon, 3, "://") == 0 || argument.compare(0, colon + 1, "editor:") == 0;
}

OSErr MakeURLList(const std::vector<std::string>& urls, AEDescList* list) {
    OSErr err = AECreateList(nullptr, 0, false, list);
    // After the first failure the remaining URLs are skipped and that status is returned; the list
    // may then be partly filled, and disposing of it is left to the caller.
    for (const std::string& url : urls)
        if (!err)
            err = AEPutPtr(list, 0, typeUTF8Text, url.data(), Size(url.size()));
    return err;
}

LaunchFiles SortLaunchFiles(const std::vector<std::string>& paths) {
    LaunchFiles files;
    for (const std::string& path : paths) {
        const std::string reason = ReasonPathCannotBeOpened(path);
        struct stat info {};
        // The disk decides first: something that exists under a URL-like name is opened or
        // reported as a file. The second stat tells a missing name from one that exists but cannot
        // be opened, so a missing "editor:open" goes to the URLs and a missing "notes.txt:12" to
        // the problems.
        if (!reason.empty() && stat(path.c_str(), &info) != 0 && LooksLikeURL(path))
            files.urls.push_back(path);
        else if (reason.empty())
            files.toOpen.push_back(path);
        else
            files.problems.push_back(Quoted(path) + " could not be opened: " + reason + ".");
    }
    return files;
}

void PrintLaunchProblems(const LaunchFiles& files) {
    for (const std::string& problem : files.problems)
        std::fprintf(stderr, "%s: %s\n", kProgramName, problem.c_str());
}

void QueueLaunchProblemsAlert(const LaunchFiles& files) {
    if (files.problems.empty())
        return;
    std::string text;
    for (const std::string& problem : files.problems)
        text += (text.empty() ? "" : "\n") + problem;
    auto message = Adopt(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
    // The block runs after this function has returned, so it captures a reference of its own that
    // keeps the text alive until the alert is shown.
    ObjectRef<CFStringRef> held = message;
    dispatch_async(dispatch_get_main_queue(), [held] {
        ShowErrorAlertWithMessage(fnfErr, static_cast<NSString*>(const_cast<void*>(static_cast<const void*>(held.Get()))));
    });
}

std::optional<int> HandFilesToRunningInstance(CFStringRef identifier, const std::vector<std::string>& paths,
                                              const std::vector<std::string>& urls) {
    if (!identifier)
        return std::nullopt;
    // With neither files nor URLs this branch still runs, and the empty list makes
    // HandEventToRunningInstance send 'rapp'. URLs alone skip it, so that no such event goes out
    // before them.
    if (!paths.empty() || urls.empty()) {
        std::optional<int> handed = HandEventToRunningInstance(identifier, paths, false);
        // The URLs follow only when the files were taken with status 0; otherwise the first
        // outcome is the answer.
        if (!handed || *handed != 0 || urls.empty())
            return handed;
    }
    return HandEventToRunningInstance(identifier, urls, true);
}

namespace {

std::optional<int> HandEventToRunningInstance(CFStringRef identifier, const std::vector<std::string>& items,
                                              bool asURLs) {
    const std::vector<std::string>& paths = items;
    const std::string bundle = CFStringGetUTF8(identifier);
    // The null type marks that no reply has arrived; the tests below rely on it to tell an answer
    // from a failed send.
    AppleEvent reply{typeNull, nullptr};
    OSStatus status = noErr;
    if (asURLs) {
        CAETempDesc list;
        status = MakeURLList(items, list.Ptr());
        // The format string makes the list the event's direct object. The interaction flag lets
        // the receiver put questions to the user while it handles the event.
        if (!status)
            status = AESendEventToApplication(bundle.c_str(), 'GURL', 'GURL', &reply, kAEWaitReply | kAEAlwaysInteract,
                                              kAEDefaultTimeout, "'----':@", list.Ptr());
    } else if (paths.empty()) {
        status = AESendEventToApplication(bundle.c_str(), kCoreEventClass, 'rapp', &reply, kAEWaitReply,
                                          kAEDefaultTimeout, nullptr);
    } else {
        CAETempDesc list;
        status = AECreateList(nullptr, 0, false, list.Ptr());
        for (const std::string& path : paths)
            if (!status)
                status = AppendFileURLOfPath(path, list.Ptr());
        if (!status)
            status = AESendEventToApplication(bundle.c_str(), kCoreEventClass, kAEOpenDocuments, &reply,
                                              kAEWaitReply | kAEAlwaysInteract, kAEDefaultTimeout, "'----':@",
                                              list.Ptr());
    }
    const bool answered = reply.descriptorType != typeNull;
    AEReplyContents answer;
    // The contents are copied out before the reply is disposed of, since the error number and text
    // are needed further down.
    if (answered)
        AEReadReply(&reply, &answer);
    AEDisposeDesc(&reply);
    // No process serves the identifier, which is not a failure: the missing value tells the caller
    // so. The same status together with a reply came from an instance that did answer, and is
    // reported below.
    if (status == procNotFound && !answered)
        return std::nullopt;
    if (answered && answer.errorNumber == 0 && (status == noErr || status == answer.errorNumber))
        return 0;
    if (answered && answer.errorNumber != 0)
        status = noErr;  // the reply tells
    const std::string failure = DescribeFailure(answer, status);
    // The other instance's text may already end with a full stop; the words made here do not.
    const bool endsSentence = !failure.empty() && failure.back() == '.';
    std::fprintf(stderr, "%s: %s%s\n", kProgramName, failure.c_str(), endsSentence ? "" : ".");
    return 1;
}

}  // namespace
