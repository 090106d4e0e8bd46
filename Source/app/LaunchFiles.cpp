#include "app/LaunchFiles.h"

#include "AppleEvents/AEClient.h"
#include "AppleEvents/AESend.h"
#include "CoreFoundation/CFURL.h"
#include "Dispatch/Dispatch.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAEDesc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

constexpr const char* kProgramName = "quillet";

std::string Quoted(const std::string& path) { return "\u201C" + path + "\u201D"; }

// What the other instance said, in words.
std::string DescribeFailure(const AEReplyContents& answer, OSStatus sendStatus) {
    if (sendStatus == errAETimeout)
        return "the running Quillet did not answer in time";
    if (sendStatus)
        return "the running Quillet could not be reached (error " + std::to_string(sendStatus) + ")";
    if (!answer.errorString.empty())
        return answer.errorString;
    return "the running Quillet reported error " + std::to_string(answer.errorNumber);
}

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
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return "there is no such file or folder";
        return std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode))
        return "it is a folder, and " + CFStringGetUTF8(GetFolderNotOpenedExplanation());
    if (!S_ISREG(info.st_mode))
        return "it is not a file whose contents can be read";
    return {};
}

CFStringRef GetFolderNotOpenedExplanation() {
    return CFSTR("folders open in a disk browser, which this version of Quillet does not have");
}

CFStringRef GetArchiveNotOpenedExplanation() {
    return CFSTR("archives open in a disk browser, which this version of Quillet does not have");
}

LaunchFiles SortLaunchFiles(const std::vector<std::string>& paths) {
    LaunchFiles files;
    for (const std::string& path : paths) {
        const std::string reason = ReasonPathCannotBeOpened(path);
        if (reason.empty())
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
    ObjectRef<CFStringRef> held = message;
    dispatch_async(dispatch_get_main_queue(), [held] {
        ShowErrorAlertWithMessage(fnfErr, static_cast<NSString*>(const_cast<void*>(static_cast<const void*>(held.Get()))));
    });
}

std::optional<int> HandFilesToRunningInstance(CFStringRef identifier, const std::vector<std::string>& paths) {
    if (!identifier)
        return std::nullopt;
    const std::string bundle = CFStringGetUTF8(identifier);
    AppleEvent reply{typeNull, nullptr};
    OSStatus status = noErr;
    if (paths.empty()) {
        status = AESendEventToApplication(bundle.c_str(), kCoreEventClass, 'rapp', &reply, kAEWaitReply,
                                          kAEDefaultTimeout, nullptr);
    } else {
        CAETempDesc list;
        status = AECreateList(nullptr, 0, false, list.Ptr());
        for (const std::string& path : paths)
            if (!status)
                status = AppendFileURLOfPath(path, list.Ptr());
        if (!status)
            status = AESendEventToApplication(bundle.c_str(), kCoreEventClass, kAEOpenDocuments, &reply, kAEWaitReply,
                                              kAEDefaultTimeout, "'----':@", list.Ptr());
    }
    const bool answered = reply.descriptorType != typeNull;
    AEReplyContents answer;
    if (answered)
        AEReadReply(&reply, &answer);
    AEDisposeDesc(&reply);
    if (status == procNotFound && !answered)
        return std::nullopt;
    if (answered && answer.errorNumber == 0 && (status == noErr || status == answer.errorNumber))
        return 0;
    if (answered && answer.errorNumber != 0)
        status = noErr;  // the reply tells
    std::fprintf(stderr, "%s: %s.\n", kProgramName, DescribeFailure(answer, status).c_str());
    return 1;
}
