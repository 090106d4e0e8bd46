#include "app/ApplicationMain.h"

#include "CoreFoundation/CFURL.h"
#include "Runtime/PlatformRuntime.h"
#include "app/CApplication.h"
#include "foundation/AppIdentity.h"
#include "foundation/AppUtilities.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"

#include <cstdio>
#include <cstring>

namespace {


void DisplayException(Exception* exception) {
    if (exception)
        ShowErrorAlertWithException(nullptr, exception->GetError(), exception);
}

// The path as an absolute file URL descriptor ('furl').
OSErr AppendFileURL(const std::string& path, AEDescList* list) {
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

void ShowStartupError(const Exception& e) {
    if (e.GetError() == userCanceledErr)
        return;
    std::fprintf(stderr, "Quillet could not start (error %d).\n", int(e.GetError()));
    e.Log(true);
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

OSErr SendLaunchEventToSelf(const std::vector<std::string>& paths) {
    if (paths.empty())
        return AESendToSelf(kCoreEventClass, kAEOpenApplication, kAEDontRecord, nullptr, nullptr);
    CAETempDesc list;
    OSErr err = AECreateList(nullptr, 0, false, list.Ptr());
    for (const std::string& path : paths)
        if (!err)
            err = AppendFileURL(path, list.Ptr());
    if (err)
        return err;
    return AESendToSelf(kCoreEventClass, kAEOpenDocuments, kAEDontRecord, nullptr, "'----':@", list.Ptr());
}

int ApplicationMain(int& argc, char** argv, const ApplicationMainOptions& options) {
    StPlatformRuntime runtime(argc, argv);
    std::vector<std::string> paths = PathsFromCommandLine(argc, argv);
    if (options.responder)
        SetModalResponder(options.responder);
    InitTickConversion();
    InitMacRomanTables();
    SetExceptionDisplayProc(DisplayException);

    SmartPtr<CApplication> application;
    try {
        CApplication::SetEventServerIdentifier(options.serverIdentifier);
        CreateApplication(application);
    } catch (const Exception& e) {
        ShowStartupError(e);
        return 1;
    }
    if (OSErr err = SendLaunchEventToSelf(paths))
        std::fprintf(stderr, "Quillet could not open the files it was given (error %d).\n", int(err));
    if (options.started)
        options.started();
    try {
        application->Run();
    } catch (const Exception& e) {
        e.Log(true);
    }
    const int signalNumber = application->GetTerminatingSignal();
    application = SmartPtr<CApplication>();
    return signalNumber ? 128 + signalNumber : 0;
}
