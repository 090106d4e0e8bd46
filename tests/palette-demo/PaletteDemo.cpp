// The windows palette and the save-colour-scheme sheet on a display (not a
// test, not installed): two document windows, one of them listing its three
// documents, the palette beside them, and the sheet over a third window with
// a name that clashes with a saved scheme. The loop runs for the seconds
// given (default 3), then the program quits. With --snapshot PREFIX it
// saves PREFIX-palette.png and PREFIX-sheet.png just before quitting:
//   xvfb-run -a build/tests/palette_demo 2 --snapshot /tmp/palette

#include "AppKit/NSWindow.h"
#include "HIToolbox/MacWindowInternal.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/CPrefManager.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindowListFloater.h"
#include "windows/CWindowManager.h"
#include "windows/WindowClassNames.h"
#include "windows/XQSaveColorSetController.h"
#include "windows/XQWindowListPanelController.h"

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The least an application object can be here: it turns down each file and URL scheme and answers
// unimpErr to a URL event, so main can register it with AEValue without giving the demo any way to
// open things.
class DemoApplication : public MAEApplication {
public:
    bool OpenFile(AEFileRecord&, TAEServerEvent*, bool) override { return false; }
    bool HandlesURLScheme(CFStringRef) override { return false; }
    OSStatus OpenURL(TAEServerEvent*, CFStringRef, CFURLRef, UInt32) override { return unimpErr; }
};

// A window that keeps its documents in a plain vector and answers the document queries from it.
// The flag passed to the constructor is the one difference in setup between the two windows main
// makes.
class DemoWindow : public CWindow {
public:
    DemoWindow(const QDRect& bounds, bool listsChildren) {
        Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds);
        SetListsDocumentsAsMenuChildren(listsChildren);
    }
    // Each call makes an untitled document, makes it the current one and gives its name to the
    // window as well. After main.c, the long header name and Makefile, the window is called
    // Makefile and all three remain in the list.
    void AddDocument(const char* name) {
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        document->SetUntitledName(Adopt(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8)));
        // The document joins the list before it becomes current, so the current document can
        // already be found by index.
        fDocuments.emplace_back(document.Get());
        SetCurrentDocument(document.Get());
        SetName(Adopt(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8)));
    }
    long CountDocumentsOfClass(OSType) override { return long(fDocuments.size()); }
    // Indices start at 1: with three documents, 1 to 3 give elements 0 to 2, while 0 and 4 give an
    // empty pointer. The class asked for is ignored here and in the count, so the two answers
    // agree.
    SmartPtr<MAEDocument> GetDocument(OSType, long index) override {
        return index >= 1 && index <= long(fDocuments.size()) ? SmartPtr<MAEDocument>(fDocuments[size_t(index - 1)].Get())
                                                               : SmartPtr<MAEDocument>();
    }

private:
    std::vector<SmartPtr<CDocument>> fDocuments;
};

// Grabs the widget's own drawing and not the screen, so a window lying over it does not show in
// the picture. A failed save prints a line and leaves the exit status at 0.
void Save(WindowRef window, const std::string& path) {
    if (MacWindow* w = MacWindowOf(window)) {
        const bool saved = w->widget->grab().toImage().save(QString::fromStdString(path), "PNG");
        std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", path.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The seconds have to be the first argument: atof gives 0 for text that is not a number.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3;
    std::string prefix;
    // Stopping at i + 1 < argc keeps the value in range, so a trailing --snapshot is ignored.
    // Given twice, the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--snapshot") == 0)
            prefix = argv[i + 1];
    // Constructed before the application, manager and windows below and therefore destroyed after
    // them.
    StPlatformRuntime runtime(argc, argv);
    CPrefManager::MakeShared();
    SmartPtr<DemoApplication> application(new DemoApplication);
    AEValue::SetApplication(application.Get());
    CWindowManager manager;
    // The code 'Wlst' ties the name, the preference key base and the factory together. All three
    // are registered before the palette is asked for below.
    RegisterWindowClassName(CFSTR("WindowListFloater"), 'Wlst');
    RegisterWindowPrefKeyBase('Wlst', CFSTR("WindowListFloater"));
    manager.RegisterWindowClass('Wlst', CreateWindowListFloater, 0);

    std::vector<SmartPtr<DemoWindow>> windows;
    windows.emplace_back(new DemoWindow({60, 300, 360, 760}, false));
    windows.back()->AddDocument("notes.txt");
    windows.emplace_back(new DemoWindow({120, 340, 420, 800}, true));
    for (const char* name : {"main.c", "a rather long header file name indeed.h", "Makefile"})
        windows.back()->AddDocument(name);
    // The manager is told of each window by hand, added first and then activated. The window with
    // three documents comes last, so it is the last to be selected.
    for (auto& window : windows) {
        window->Show();
        SelectWindow(window->GetWindowRef());
        manager.WindowAdded(window.Get());
        manager.WindowActivated(window.Get());
    }
    CWindowListFloater* floater = GetWindowListFloater();
    floater->Show();

    // A saved scheme whose name the sheet's field then shows.
    NSURL* folder = CPrefManager::SupportItemURL(NSSTR("Color Schemes"), true);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // sheet opens.
    std::ofstream(std::string(CFStringGetUTF8(folder->path())) + "/Dusk.xqColorScheme") << "<plist/>";
    NSWindow* parent = NSWindow::windowWithContentRect(NSMakeRect(840, 200, 420, 300), NSWindowStyleMaskTitled);
    parent->makeKeyAndOrderFront();
    NSMutableDictionary* colors = NSMutableDictionary::dictionary();
    colors->setObject(NSSTR("#202020"), NSSTR("BackgroundColor"));
    // The sheet opens with a name that has no file written for it here; the clash comes from
    // setting Dusk afterwards.
    XQSaveColorSetController* sheet =
        XQSaveColorSetController::beginSaveColorSetSheet(parent, colors, NSSTR("Night"), [](NSURL*) {});
    sheet->setColorSetName(NSSTR("Dusk"));

    // The snapshots wait until the loop has run, so that events raised by the calls above can be
    // handled before the widgets are grabbed.
    RunCurrentEventLoop(seconds);
    if (!prefix.empty()) {
        Save(floater->controller()->window()->windowRef(), prefix + "-palette.png");
        Save(sheet->window()->windowRef(), prefix + "-sheet.png");
    }
    // The palette is held by a plain pointer, unlike the document windows, so its reference is
    // given up by hand, after its last use in the snapshot.
    floater->Release();
    return 0;
}
