#include "app/ApplicationMain.h"

#include "HIToolbox/HIViewExtras.h"

#include "CoreFoundation/CFURL.h"
#include "Runtime/PlatformRuntime.h"
#include "app/CApplication.h"
#include "app/CrashLogOffer.h"
#include "app/LaunchFiles.h"
#include "app/URLSchemeDesktopEntry.h"
#include "find/GrepPattern.h"
#include "languages/XQLanguageMap.h"
#include "pipeline/MainThreadCalls.h"
#include "CoreFoundation/CFBundle.h"
#include "foundation/AppIdentity.h"
#include "foundation/AppUtilities.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"
#include "scripting/CAERecord.h"

#include "CoreFoundation/CFUserNotification.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/CPrefManager.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {


// The alert says what the failure's record says in words ('errs'), else what the status means.
void DisplayException(Exception* exception) {
    if (!exception)
        return;
    ObjectRef<CFStringRef> message;
    if (exception->HasErrorParam(keyErrorString))
        message = Adopt(exception->CopyErrorString());
    ShowErrorAlertWithException((NSString*)message.Get(), exception->GetError(), exception);
}

bool gStartupInProgress = false;

using Clock = std::chrono::steady_clock;

// A localized text of the start-up notices (the key itself when missing).
ObjectRef<CFStringRef> StartupText(CFStringRef key) {
    return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("StartupErrors")));
}

// The notice of a start or a run that failed: a heading naming the program
// and a message with the status and where it was raised; also written on
// standard error, where a user who started the program from a shell looks.
void ShowStartupErrorNotice(const Exception* exception) {
    auto name = Adopt(CopyApplicationName());
    auto headingFormat = StartupText(gStartupInProgress ? CFSTR("StartupErrorMain") : CFSTR("RuntimeErrorMain"));
    auto heading = Adopt(CFStringCreateWithFormat(nullptr, nullptr, headingFormat, name.Get()));
    ObjectRef<CFStringRef> message;
    if (exception) {
        const LocationInCode& where = exception->GetLocation();
        char location[256];
        std::snprintf(location, sizeof location, "%s:%u", where.FileName() ? where.FileName() : "?",
                      unsigned(where.line));
        message = Adopt(CFStringCreateWithFormat(nullptr, nullptr, StartupText(CFSTR("ErrorSubWithException")),
                                                 long(exception->GetError()), location));
    } else {
        message = StartupText(CFSTR("ErrorSubNoException"));
    }
    std::fprintf(stderr, "quillet: %s %s\n", CFStringGetUTF8(heading).c_str(), CFStringGetUTF8(message).c_str());
    CFUserNotificationDisplayNotice(0, kCFUserNotificationStopAlertLevel, nullptr, nullptr, nullptr, heading, message,
                                    nullptr);
}

// A failure that ends the program: quiet for 0 (a wanted early end) and for
// a cancellation, else the notice.
void ReportFailure(const Exception& e) {
    if (e.GetError() == noErr || e.GetError() == userCanceledErr)
        return;
    e.Log(true);
    ShowStartupErrorNotice(&e);
}

// "LogLaunchTime": the time from the entry to here, and later to the first
// window drawn; then, only with it, "QuitImmediatelyAfterInit" ends the
// program (true).
bool LogLaunchTimeAndCheckEarlyQuit(Clock::time_point launched) {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs || !prefs->GetBoolean(CFSTR("LogLaunchTime")))
        return false;
    const double seconds = std::chrono::duration<double>(Clock::now() - launched).count();
    auto name = Adopt(CopyApplicationName());
    NSLog(NSSTR("%@ initialization took %.2f seconds."), name.Get(), seconds);
    HIViewSetFirstPaintObserver([launched] {
        const double painted = std::chrono::duration<double>(Clock::now() - launched).count();
        auto product = Adopt(CopyApplicationName());
        NSLog(NSSTR("%@ drew its first window after %.3f seconds."), product.Get(), painted);
    });
    return prefs->GetBoolean(CFSTR("QuitImmediatelyAfterInit"));
}

}  // namespace

std::vector<std::string> PathsFromCommandLine(int argc, char** argv) {
    std::vector<std::string> paths;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--") == 0)
        first = 2;
    for (int i = first; i < argc; ++i)
        paths.emplace_back(argv[i]);
    return paths;
}

namespace {

// Sends the event built from the format and waits for the reply: the
// handler's status, and its words for a failure into *failure.
OSErr SendToSelfReadingFailure(AEEventClass eventClass, AEEventID eventID, std::string* failure, const char* format,
                               const AEDescList* list) {
    // Always to interact: each file that fails is told where it fails, and the others open.
    CAETempDesc reply;
    const AESendMode mode = kAEDontRecord | kAEAlwaysInteract;
    OSErr err = format ? AESendToSelf(eventClass, eventID, mode, reply.Ptr(), format, list)
                       : AESendToSelf(eventClass, eventID, mode, reply.Ptr(), nullptr);
    const CAERecord& answer = CAERecord::Over(*reply.Ptr());
    if (reply.GetType() != typeNull) {
        if (SInt32 replied = answer.GetSInt32(keyErrorNumber, 0, kAEFlagQuiet | kAEFlagCoercionQuiet))
            err = OSErr(replied);
        if (err && failure)
            if (auto words = Adopt(answer.CopyCFString(keyErrorString, kAEFlagQuiet | kAEFlagCoercionQuiet)))
                *failure = CFStringGetUTF8(words);
    }
    return err;
}

}  // namespace

OSErr SendLaunchEventToSelf(const std::vector<std::string>& paths, const std::vector<std::string>& urls,
                            std::string* failure) {
    if (!urls.empty()) {
        CAETempDesc list;
        if (OSErr err = MakeURLList(urls, list.Ptr()))
            return err;
        if (OSErr err = SendToSelfReadingFailure('GURL', 'GURL', failure, "'----':@", list.Ptr()))
            return err;
        if (paths.empty())
            return noErr;
    }
    if (paths.empty())
        return SendToSelfReadingFailure(kCoreEventClass, kAEOpenApplication, failure, nullptr, nullptr);
    CAETempDesc list;
    OSErr err = AECreateList(nullptr, 0, false, list.Ptr());
    for (const std::string& path : paths)
        if (!err)
            err = AppendFileURLOfPath(path, list.Ptr());
    if (err)
        return err;
    return SendToSelfReadingFailure(kCoreEventClass, kAEOpenDocuments, failure, "'----':@", list.Ptr());
}

void ReportOpenFailure(OSErr err, const std::string& failure) {
    if (err == noErr || IsSilentErrorCode(err))
        return;
    if (failure.empty()) {
        std::fprintf(stderr, "quillet: the files given could not be opened (error %d).\n", int(err));
        ShowErrorAlert(err);
        return;
    }
    std::fprintf(stderr, "quillet: %s\n", failure.c_str());
    auto words = Adopt(CFStringCreateWithUTF8(failure));
    ShowErrorAlertWithMessage(err, (NSString*)words.Get());
}

int ApplicationMain(int& argc, char** argv, const ApplicationMainOptions& options) {
    const Clock::time_point launched = Clock::now();
    StPlatformRuntime runtime(argc, argv);
    if (options.responder)
        SetModalResponder(options.responder);
    const LaunchFiles files = SortLaunchFiles(PathsFromCommandLine(argc, argv));
    PrintLaunchProblems(files);
    CFStringRef identifier =
        options.serverIdentifier ? options.serverIdentifier : CFBundleGetIdentifier(CFBundleGetMainBundle());
    // A second start hands its files to the instance that runs and ends.
    if (std::optional<int> handed = HandFilesToRunningInstance(identifier, files.toOpen, files.urls))
        return files.problems.empty() ? *handed : 1;
    StartCrashReporting();
    InitTickConversion();
    InitMacRomanTables();
    gStartupInProgress = true;
    SetExceptionDisplayProc(DisplayException);

    SmartPtr<CApplication> application;
    try {
        CApplication::SetEventServerIdentifier(options.serverIdentifier);
        CreateApplication(application);
    } catch (const Exception& e) {
        application = SmartPtr<CApplication>();
        ReportFailure(e);
        gStartupInProgress = false;
        return e.GetError() == noErr || e.GetError() == userCanceledErr ? 0 : 1;
    }
    gStartupInProgress = false;
    if (int err = WriteURLSchemeDesktopEntry())
        NSLog(NSSTR("The desktop entry for Quillet's URL schemes could not be written: %s"), std::strerror(err));
    // Both run in the background; what needs them waits for them.
    XQLanguageMap::sharedLanguageMap()->loadXQLMs(nullptr);
    StartPCREInitialization();
    if (LogLaunchTimeAndCheckEarlyQuit(launched)) {
        // The modules still loading in the background must not meet the exit's unloading.
        XQLanguageMap::sharedLanguageMap()->waitForLoad();
        application = SmartPtr<CApplication>();
        return 0;
    }
    QueueLaunchProblemsAlert(files);
    QueueCrashLogOffer();
    std::string failure;
    ReportOpenFailure(SendLaunchEventToSelf(files.toOpen, files.urls, &failure), failure);
    if (options.started)
        options.started();
    int status = 0;
    CreateMainThreadCallGroup();
    try {
        application->Run();
    } catch (const Exception& e) {
        ReportFailure(e);
        status = 1;
    }
    ReleaseMainThreadCallGroup();
    const int signalNumber = application->GetTerminatingSignal();
    application = SmartPtr<CApplication>();
    return signalNumber ? 128 + signalNumber : status;
}
