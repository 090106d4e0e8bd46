// A search results window of a find-all over a folder (not a test, not
// installed): every line of the folder's text files that holds the literal
// is a match; the window lists them by file with the summary of the search,
// the first match shown in the embedded editor under the navigation bar.
// It runs for the seconds given (default 60):
//   xvfb-run -a -s '-screen 0 1280x900x24' build/tests/results_demo FOLDER alpha 30

#include "../scripting/InertApplication.h"
#include "ObjectModelSupport.h"

#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/MacWindows.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/CTextDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileReader.h"
#include "editingwindow/CBrowserEditorBars.h"
#include "find/CResultsList.h"
#include "find/CResultsWindow.h"
#include "scripting/AEDispatcher.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "windows/MAEWindowManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

class DemoApplication : public InertApplication, public AEDispatcher {};

ObjectRef<CFStringRef> Text(const std::string& text) {
    return Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                                         kCFStringEncodingUTF8, false));
}

// Every line of the folder's regular files (sorted by path) holding the
// literal, as a match with its range in the file.
void FindAllInFolder(const std::filesystem::path& folder, const std::string& literal, XTResultsList& found) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(file.c_str()), CFIndex(file.string().size()), false));
        std::string line;
        long lineNumber = 0, offset = 0;
        while (std::getline(in, line)) {
            ++lineNumber;
            if (const size_t at = line.find(literal); at != std::string::npos)
                found.AddNoteInRange(lineNumber, offset + long(at), offset + long(at + literal.size()),
                                     Text(line).Get(), url.Get());
            offset += long(line.size()) + 1;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: results_demo FOLDER LITERAL [SECONDS]\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    const std::string literal = argv[2];
    const double seconds = argc > 3 ? std::atof(argv[3]) : 60;
    StPlatformRuntime runtime(argc, argv);
    testsupport::MakeObjectAccessorAndPreferences();
    // The bars' switches as a fresh installation has them.
    for (CFStringRef key : {CFSTR("NavbarShowDocumentNavigation"), CFSTR("NavbarShowFunctionMenu"),
                            CFSTR("NavbarShowDocumentIcon"), CFSTR("TextStatusBarShowCursorPosition"),
                            CFSTR("TextStatusBarShowLanguageMenu"), CFSTR("TextStatusBarShowTextEncodingMenu"),
                            CFSTR("TextStatusBarShowLineBreakMenu")})
        CPrefManager::Shared()->SetBoolean(key, true);
    SmartPtr<DemoApplication> application(new DemoApplication);
    AEValue::SetApplication(application.Get());
    application->InstallHandler(typeWildCard, typeWildCard, 0);
    MAEWindowManager windows;
    MAEDocManager documents;
    InstallTextStorageFileReader();
    InstallBrowserEditorBars();
    SmartPtr<CTextDocument> sample = CTextDocument::New();
    documents.RegisterDocumentType(sample->GetClass(), 'cwin', true,
                                   [] { return SmartPtr<CDocument>(CTextDocument::New().Get()); });

    XTResultsList found;
    FindAllInFolder(folder, literal, found);
    if (found.Entries().empty()) {
        std::fprintf(stderr, "no line of %s holds %s\n", folder.c_str(), literal.c_str());
        return 1;
    }
    CAETempRecord settings;
    settings.PutCFString(keyDirectObject, Text(literal).Get(), 0);
    auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Search results for “%@”"), Text(literal).Get()));
    if (OSErr err = found.ShowSearchResultsWindow(kResultsGrouped | kResultsOneLineRows | kResultsSummaryLine, title,
                                                  CFSTR("demo"), settings, false)) {
        std::fprintf(stderr, "no results window: %d\n", err);
        return 1;
    }
    CResultsWindow* results = CResultsWindow::FindByIdentifier(CFSTR("demo"));
    if (CBigListItem* first = results->List()->GetItem(1))
        first->SelectOnly();
    RunCurrentEventLoop(seconds);
    return 0;
}
