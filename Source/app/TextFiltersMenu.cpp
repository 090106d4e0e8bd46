/*
 * Fills the Text Filters menu from the support folder and applies the chosen file to the front
 * text view. The tree decides which files are listed and whether they can be chosen; the menu
 * built on it shows them. Both live in one shared holder: the tree is made on first use and
 * outlasts a rebuilt menu bar, while the menu is replaced each time.
 */
#include "app/TextFiltersMenu.h"

#include "app/CMenuManager.h"
#include "app/SupportFolders.h"
#include "documents/DocumentTextView.h"
#include "editingwindow/FrontDocumentScriptCommands.h"
#include "foundation/FileTypeTests.h"
#include "foundation/ObjectRef.h"
#include "pipeline/CTextFactory.h"
#include "textview/CTextView.h"
#include "HIToolbox/MacWindows.h"
#include "windows/CWindow.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

FolderMenuHolder<CTextFiltersFolderTree>& State() { return FolderMenuHolder<CTextFiltersFolderTree>::Shared(); }

// The focus window's text view; with a palette in focus (the Text Filters
// palette itself), the front document window's.
CTextView* FrontTextView() {
    CWindow* front = GetFrontCommandWindow();
    // A focus that is not a text view gives null from the cast and falls through to the front
    // document window.
    if (auto* view = front ? dynamic_cast<CTextView*>(front->GetFocusTextView()) : nullptr)
        return view;
    CWindow* document = GetCWindowFromWindowRef(GetFrontWindowOfClass(kDocumentWindowClass, true));
    return document ? dynamic_cast<CTextView*>(document->GetFocusTextView()) : nullptr;
}

ObjectRef<CFURLRef> URLOfPath(const std::string& path) {
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                         CFIndex(path.size()), false));
}

// Follows links, and leaves out folders, whose execute bit means something else.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

CTextFiltersFolderTree::CTextFiltersFolderTree()
    : CHierFolderTree(kSupportFolderNamesList, kTextFiltersFolderName, 213, 5, CFSTR("Filters"), true, false, false) {}

// Asked of the same view OpenItem will use, so a read-only text or no text view at all makes the
// items unavailable.
bool CTextFiltersFolderTree::CanOpenItems() {
    CTextView* view = FrontTextView();
    return view && view->CanModifyText();
}

OSStatus CTextFiltersFolderTree::OpenItem(CHierFolderTreeItem* item, UInt32) {
    if (!item)
        return paramErr;
    CTextView* view = FrontTextView();
    if (!view)
        return kNoFrontTextViewErr;
    auto url = URLOfPath(item->GetPath());
    return url ? view->ApplyFilterFile(url.Get()) : OSStatus(paramErr);
}

bool CTextFiltersFolderTree::ShouldIncludeFile(const std::string& path, const std::string& name) {
    // The base class's refusal is final; the tests below only narrow the list further.
    if (!CHierFolderTree::ShouldIncludeFile(path, name))
        return false;
    auto url = URLOfPath(path);
    if (!url)
        return false;
    // Text factories are listed here so that they can be applied to a selection.
    if (IsTextFactoryFile(url.Get()) || IsExecutableFile(path))
        return true;
    // Reached only by files that are neither factories nor executable. A binary program would fail
    // this test, which is why it comes last.
    return FileLooksLikeText((NSURL*)url.Get(), nullptr, true);
}

void InstallTextFiltersMenu() {
    MenuRef menu = GetMenuRef(kTextFiltersMenuID);
    // Comes before the test for a menu, so the earlier object ends even when the new bar has none,
    // and before the new one is built, so that two never exist at once.
    State().menu.reset();  // a bar built again gets a menu of its own
    if (!menu)
        return;
    State().menu = std::make_unique<CHierFolderMenu>(GetTextFiltersFolderTree(), menu, CFSTR("Text Filters"),
                                                     kCommandTextFilterItem, kCommandOpenTextFiltersFolder,
                                                     kCommandToggleLocalTextFilters);
}

void RemoveTextFiltersMenu() { State().Reset(); }

CTextFiltersFolderTree* GetTextFiltersFolderTree() {
    if (!State().tree)
        State().tree = CHierFolderTree::Make<CTextFiltersFolderTree>();
    return State().tree.get();
}

// Null before InstallTextFiltersMenu, after RemoveTextFiltersMenu, and when the bar has no such
// menu; unlike the tree, it is not made on demand.
CHierFolderMenu* GetTextFiltersMenu() { return State().menu.get(); }
