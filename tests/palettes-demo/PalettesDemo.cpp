// The navigation palettes and the character inspector beside an editing
// window (not a test, not installed): a C file (the one named on the
// command line, or a sample) in the window, the functions, markers and jump
// points panels following it, the caret in its last function, and the
// character inspector showing a selection with an astral character in a
// second document; the navigation bar shows the text options gear, each
// panel its search field. Runs until quit; --quit-after SECONDS quits then.

#include "../editingwindow/CodelessCModule.h"

#include "../support/DocumentFile.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/CZendrelTextDocument.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "editingwindow/NavigationPalettes.h"
#include "editingwindow/XQCharacterInspectorPanelController.h"
#include "foundation/CPrefManager.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const char kSample[] =
    "#include <stdio.h>\n\n"
    "static int square(int x)\n{\n\treturn x * x;\n}\n\n"
    "static int cube(int x)\n{\n\treturn x * square(x);\n}\n\n"
    "int main(void)\n{\n\tprintf(\"%d\\n\", cube(3));\n\treturn 0;\n}\n";

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void Quit(EventLoopTimerRef, void*) { StPlatformRuntime::quit(0); }

}  // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;
    double quitAfter = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc)
            quitAfter = std::atof(argv[++i]);
        else
            file = argv[i];
    }
    StPlatformRuntime runtime(argc, argv);
    CPrefManager::MakeShared();
    CPrefManager::Shared()->SetBoolean(CFSTR("NavbarShowDocumentNavigation"), true);
    CPrefManager::Shared()->SetBoolean(CFSTR("ToolbarShowTextOptionsMenu"), true);
    InstallLanguageHooks();
    char folderTemplate[] = "/tmp/palettes-demo-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    WriteFile(folder + "/C.plist", kCodelessCModule);
    const std::string source = file ? std::string(file) : folder + "/sample.c";
    if (!file)
        WriteFile(source, kSample);
    WriteFile(folder + "/face.txt", "smile: \xF0\x9F\x98\x80!\n");
    auto flag = Adopt(CFStringCreateWithUTF8("--debugLanguageModule"));
    auto plist = Adopt(CFStringCreateWithUTF8(folder + "/C.plist"));
    const id arguments[] = {const_cast<NSString*>(flag.Get()), const_cast<NSString*>(plist.Get())};
    XQLanguageMap::sharedLanguageMap()->loadXQLMs(NSArray::arrayWithObjects(arguments, 2));
    XQLanguageMap::sharedLanguageMap()->waitForLoad();

    auto* functions = new FunctionsFloaterWindowController;
    auto* markers = new MarkersFloaterWindowController;
    auto* jumps = new JumpPointsFloaterWindowController;
    auto* inspector = new XQCharacterInspectorPanelController;

    // Both documents in one window, the C file in front; the astral
    // character selected in the other one's view.
    SmartPtr<CZendrelTextDocument> face = OpenDocumentAt<CZendrelTextDocument>(folder + "/face.txt");
    SmartPtr<CZendrelTextDocument> code = OpenDocumentAt<CZendrelTextDocument>(source);
    SmartPtr<CWindow> window = CTolvarEditingWindow::New(nullptr);
    window->SetDocument(face.Get());
    window->SetDocument(code.Get());
    window->Show();
    SelectWindow(window->GetWindowRef());
    if (CTextView* view = ActiveTextViewOfDocument(code.Get())) {
        CTextStorage* storage = code->GetTextStorage();
        storage->AddMarker(0, 18, CFSTR("includes"), true);
        const SInt32 length = storage->GetTextLength();
        view->SetSelection(40, 40, -1, true, true);
        view->SetJumpMark();
        view->SetSelection(length / 2, length / 2, -1, true, true);
        view->SetJumpMark();
        view->SetSelection(length - 5, length - 5, -1, true, true);
    }
    // Once the window has settled: the astral character and "!" selected in
    // the view behind (which tells no one of it) and shown in the inspector.
    static CTextView* faceView = ActiveTextViewOfDocument(face.Get());
    static XQCharacterInspectorPanelController* shownIn = inspector;
    EventLoopTimerRef select = nullptr;
    InstallEventLoopTimer(
        GetMainEventLoop(), 1.0, 0,
        [](EventLoopTimerRef, void*) {
            if (!faceView)
                return;
            faceView->SetSelection(7, 10, -1, false, true);
            shownIn->updateCharacters(faceView);
        },
        nullptr, &select);
    // The panels to the right of the window, in front of it.
    const NSRect frames[] = {NSMakeRect(870, 560, 390, 300), NSMakeRect(870, 380, 390, 150),
                             NSMakeRect(870, 170, 390, 180), NSMakeRect(430, 20, 430, 150)};
    int index = 0;
    for (XQWindowController* panel : std::initializer_list<XQWindowController*>{functions, markers, jumps, inspector}) {
        panel->showWindow(nullptr);
        panel->window()->setFrame(frames[index++], true);
    }
    EventLoopTimerRef timer = nullptr;
    if (quitAfter >= 0)
        InstallEventLoopTimer(GetMainEventLoop(), quitAfter, 0, Quit, nullptr, &timer);
    const int result = runtime.run();
    if (timer)
        RemoveEventLoopTimer(timer);
    return result;
}
