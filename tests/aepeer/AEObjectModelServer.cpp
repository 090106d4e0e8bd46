// The object-model server: the application's scripting start-up around the
// test object model.

#include "AEObjectModelServer.h"

#include "TestObjectModel.h"

#include "AppleEvents/AEEventHandlers.h"
#include "AppleEvents/AETransport.h"
#include "CoreFoundation/CFString.h"
#include "Dispatch/Dispatch.h"
#include "Runtime/PlatformRuntime.h"
#include "app/UncaughtExceptions.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/StringEscaping.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEUtilities.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

constexpr AEEventClass kWildcardClass = '****';
constexpr AEEventID kWildcardID = '****';

// 'aevt'/'quit' ends the server once the reply is on its way.
OSErr HandleQuit(const AppleEvent*, AppleEvent*, SRefCon) {
    // Queued rather than called, so this handler returns before the main loop is told to stop. The
    // code 0 sets a requested end apart from the 2 of an expired lifetime.
    dispatch_async(dispatch_get_main_queue(), [] { StPlatformRuntime::quit(0); });
    return noErr;
}

// Flushed at once, because output to a pipe is buffered and a waiting test would not see the line
// while the server runs.
void Report(const char* what, int value) {
    std::printf("%s %d\n", what, value);
    std::fflush(stdout);
}

// The scripting hooks, as the application installs them: coercions, one
// handler routine for every event, the catch-all accessor.
class ScriptingHooks {
public:
    // A failed coercion install raises an exception, which ServeObjectModel turns into an error
    // line and exit code 1. No handler or accessor has been installed by then.
    ScriptingHooks() {
        if (OSErr err = AEInstallCoercionsOnce(nullptr, nullptr))
            RaiseOSErr(CODE_LOCATION, err);
        fDispatcher.InstallHandler(kWildcardClass, kWildcardID, 0);
        fAccessor = std::make_unique<AEAccessor>(kWildcardClass, kWildcardClass);
        fAccessor->ReadDebugPreference();
    }

private:
    AEDispatcher fDispatcher;
    std::unique_ptr<AEAccessor> fAccessor;
};

// A scriptable application on the real application base: files it opens
// and the end of its launch are printed for the test to read.
class OpenableServerApplication : public MAEApplication {
public:
    bool OpenFile(AEFileRecord& file, TAEServerEvent*, bool print) override {
        // The copied path is owned here and released below. A file without a URL or path prints
        // "?" and still counts as opened.
        CFStringRef path = file.GetURL() ? CFURLCopyFileSystemPath(file.GetURL(), kCFURLPOSIXPathStyle) : nullptr;
        std::printf("%s %s\n", print ? "printed" : "opened", path ? CFStringGetUTF8(path).c_str() : "?");
        std::fflush(stdout);
        if (path)
            CFRelease(path);
        return true;
    }
    bool HandlesURLScheme(CFStringRef) override { return false; }
    OSStatus OpenURL(TAEServerEvent*, CFStringRef, CFURLRef, UInt32) override { return errAEEventNotHandled; }
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                    AEResolveState* location) override {
        // Only the launch event is taken here; others go on to the base class. "launched" is
        // printed before the deferred open events are served, so files opened by that call are
        // listed after it.
        if (event.GetEventClass() == 'QLts' && event.GetEventID() == 'lnch') {
            event.CheckForMissedParams();
            std::printf("launched\n");
            std::fflush(stdout);
            ServeDeferredOpenEvents();
            return kAEValueStatusDone;
        }
        return MAEApplication::HandleEvent(event, target, flags, location);
    }
};

OSStatus StartServing(const char* identifier) {
    CFStringRef name = CFStringCreateWithUTF8(identifier);
    OSStatus err = AEStartEventServer(name);
    CFRelease(name);
    return err;
}

}  // namespace

// Sets everything up before the socket opens, then blocks in the main loop. A failed step prints
// "error" with its status and answers 1, without reaching "ready". Locals are destroyed in reverse
// order: the hooks go before the model or application, and the runtime goes last.
int ServeObjectModel(int& argc, char** argv, const AEObjectModelServerOptions& options) {
    StPlatformRuntime runtime(argc, argv);
    if (OSErr err = CPrefManager::MakeShared()) {
        Report("error", err);
        return 1;
    }
    InitErrorMessageCache();
    if (OSStatus err = InitTextUtilCharacterSets()) {
        Report("error", int(err));
        return 1;
    }
    InstallUncaughtExceptionHandler();

    // The model lives as long as the server.
    SmartPtr<test_om::TestApplication> application;
    // Just one of the two pointers is filled. Both are declared outside the branches so that the
    // chosen object survives until the function returns.
    SmartPtr<OpenableServerApplication> openable;
    if (options.openableApplication) {
        openable = SmartPtr<OpenableServerApplication>(new OpenableServerApplication);
    } else {
        application = test_om::TestApplication::New();
        application->AddDocument("Notes", {"one two", "three"});
        application->AddDocument("Letters", {"dear reader"});
    }

    // Declared outside the try block, or the dispatcher and accessor would be destroyed before
    // serving begins.
    std::unique_ptr<ScriptingHooks> hooks;
    try {
        hooks = std::make_unique<ScriptingHooks>();
    } catch (const Exception& e) {
        Report("error", int(e.GetError()));
        return 1;
    }
    // Quit has an exact handler beside the wildcard one; the Apple Event Manager prefers an exact
    // class and ID.
    AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, HandleQuit, nullptr, false);

    // Set before the server starts, so that no early peer can connect without being put to the
    // predicate.
    if (options.refusePeers) {
        AESetPeerPredicate([](uid_t uid, pid_t pid) {
            std::printf("refused %d %d\n", int(uid), int(pid));
            std::fflush(stdout);
            return false;
        });
    }
    if (OSStatus err = StartServing(options.identifier)) {
        Report("error", int(err));
        return 1;
    }
    // Printed only after the socket is served, so a test that has read this line can send at once.
    Report("ready", int(getpid()));

    // Never outlive whoever started us.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(options.lifetimeSeconds) * NSEC_PER_SEC),
                   dispatch_get_main_queue(), [] { StPlatformRuntime::quit(2); });
    // Returns once one of the quit calls has run. The server is stopped first, while the
    // preferences, hooks and model that its handlers may use still exist.
    int code = runtime.run();
    AEStopEventServer();
    CPrefManager::DisposeShared();
    return code;
}
