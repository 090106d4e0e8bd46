// A differences window over two files, or two folders (not a test, not
// installed): the real engine compares them, the window lists the
// differences under the two texts, the first one selected. It runs for the
// seconds given (default 60):
//   xvfb-run -a -s '-screen 0 1280x900x24' build/tests/compare_demo NEW OLD 30

#include "../scripting/InertApplication.h"
#include "ObjectModelSupport.h"

#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/MacWindows.h"
#include "Runtime/PlatformRuntime.h"
#include "compare/DiffWindow.h"
#include "compare/FolderComparison.h"
#include "documents/CTextDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileReader.h"
#include "scripting/AEDispatcher.h"
#include "windows/MAEWindowManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// One object plays both parts: it is set as the scripting application and also receives the event
// handler.
class DemoApplication : public InertApplication, public AEDispatcher {};

// Whether the URL is marked as a folder is read from the disk, so a path that does not exist is
// treated as a file. The caller owns the URL through the returned reference.
ObjectRef<CFURLRef> URLOf(const std::filesystem::path& path) {
    const std::string text = path.string();
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                         CFIndex(text.size()), std::filesystem::is_directory(path)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: compare_demo NEW OLD [SECONDS]\n");
        return 2;
    }
    const std::filesystem::path newPath = std::filesystem::absolute(argv[1]), oldPath = std::filesystem::absolute(argv[2]);
    // Text that is not a number becomes 0, and the loop then ends at once.
    const double seconds = argc > 3 ? std::atof(argv[3]) : 60;
    StPlatformRuntime runtime(argc, argv);
    testsupport::MakeObjectAccessorAndPreferences();
    SmartPtr<DemoApplication> application(new DemoApplication);
    AEValue::SetApplication(application.Get());
    application->InstallHandler(typeWildCard, typeWildCard, 0);
    // The managers are declared before the window pointer, so they are destroyed after it.
    MAEWindowManager windows;
    MAEDocManager documents;
    InstallTextStorageFileReader();
    auto newURL = URLOf(newPath), oldURL = URLOf(oldPath);
    // Stays empty when two files are compared; only folders need their comparison made before the
    // window. The new path alone decides which case applies.
    DiffTree tree;
    if (std::filesystem::is_directory(newPath)) {
        OSStatus status = noErr;
        bool identicalLeftOut = false;
        tree = CompareFolders(newURL, oldURL, 0, nullptr, CompareOptions(), &identicalLeftOut, nullptr, &status);
        if (!tree) {
            std::fprintf(stderr, "the folders could not be compared: %d\n", int(status));
            return 1;
        }
    }
    // Takes over the tree, which must not be used here afterwards.
    SmartPtr<DiffWindow> window = DiffWindow::Create(newURL, oldURL, nullptr, std::move(tree));
    if (!window || !window->Open(nullptr)) {
        std::fprintf(stderr, "no differences window\n");
        return 1;
    }
    window->Show();
    SelectWindow(window->GetWindowRef());
    // Handles events for the given time and then returns by itself.
    RunCurrentEventLoop(seconds);
    // Changes made to the texts meanwhile are dropped, not saved.
    window->Close(kAESaveOptionDontSave, nullptr);
    return 0;
}
