// The "#!" menu's Run with Options on a display (not a test, not
// installed): a shell script in an editing window and, a second later, the
// run options sheet on it; Run puts the output into the log or window
// chosen (logs in a scratch folder). Runs until quit; --quit-after SECONDS
// quits then.

#include "../support/DocumentFile.h"
#include "CoreFoundation/CFURL.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/CZendrelTextDocument.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "editingwindow/FrontDocumentScriptCommands.h"
#include "editingwindow/ScriptOutputLog.h"
#include "editingwindow/XQDocumentNavigationWindowController.h"
#include "foundation/CPrefManager.h"
#include "pipeline/BSDScriptTask.h"
#include "pipeline/ScriptOutput.h"
#include "textview/CTextView.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const char kSample[] = "#!/bin/sh\n# Says where it runs and for whom.\necho \"Hello from $XQ_DOC_NAME in $(pwd)\"\n";

void Quit(EventLoopTimerRef, void*) { StPlatformRuntime::quit(0); }

CTextView* gView = nullptr;

}  // namespace

int main(int argc, char** argv) {
    double quitAfter = -1;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc)
            quitAfter = std::atof(argv[++i]);
    StPlatformRuntime runtime(argc, argv);
    CPrefManager::MakeShared();
    char folderTemplate[] = "/tmp/script-options-demo-XXXXXX";
    static const std::string folder = mkdtemp(folderTemplate);
    std::ofstream(folder + "/hello.sh", std::ios::binary) << kSample;
    SetScriptOutputWriter([](CFStringRef text, CFURLRef script, CFStringRef name, CFDictionaryRef settings) {
        return WriteScriptOutputToLog(text, script, name, settings, folder + "/Logs");
    });
    SmartPtr<CZendrelTextDocument> script = OpenDocumentAt<CZendrelTextDocument>(folder + "/hello.sh");
    SmartPtr<CWindow> window = CTolvarEditingWindow::New(nullptr);
    window->SetDocument(script.Get());
    window->Show();
    SelectWindow(window->GetWindowRef());
    gView = ActiveTextViewOfDocument(script.Get());
    EventLoopTimerRef ask = nullptr;
    InstallEventLoopTimer(
        GetMainEventLoop(), 1.0, 0,
        [](EventLoopTimerRef, void*) {
            if (gView)
                RunFrontDocumentWithOptions(gView, kScriptRunDocumentEnvironment | kScriptRunInScriptFolder |
                                                       kScriptRunWithOptions);
        },
        nullptr, &ask);
    EventLoopTimerRef timer = nullptr;
    if (quitAfter >= 0)
        InstallEventLoopTimer(GetMainEventLoop(), quitAfter, 0, Quit, nullptr, &timer);
    const int result = runtime.run();
    if (timer)
        RemoveEventLoopTimer(timer);
    return result;
}
