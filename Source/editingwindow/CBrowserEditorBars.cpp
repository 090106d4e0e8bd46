/*
 * Builds the quick-find and navigation bars for a browser window's editor and answers the
 * questions those bars ask of their host. The constructor puts both views into the container, the
 * quick-find bar is stacked over the navigation bar by PlaceBars, and the status items come and go
 * separately with the editor text view. The window is the single source for the editor and the
 * current document.
 */
#include "editingwindow/CBrowserEditorBars.h"

#include "browser/CBrowserWindow.h"
#include "documents/CDocument.h"
#include "editingwindow/CNavbarView.h"
#include "editingwindow/CTextStatusItemBar.h"
#include "editingwindow/NavigationBarItems.h"
#include "editingwindow/QuickFindView.h"
#include "windows/CViewManager.h"

#include <algorithm>

namespace {

std::unique_ptr<MBrowserEditorBars> MakeBars(CBrowserWindow* window, CView* container) {
    return std::make_unique<CBrowserEditorBars>(window, container);
}

}  // namespace

void InstallBrowserEditorBars() { SetBrowserEditorBarsMaker(MakeBars); }

CBrowserEditorBars::CBrowserEditorBars(CBrowserWindow* window, CView* container) : fWindow(window) {
    CViewManager* views = window->GetViewManager();
    auto* navigationBar = new CNavbarView(window);
    views->AddView(navigationBar, container, nullptr, false);
    SetNavigationBarView(navigationBar);
    ::AddNavigationBarItems(navigationBar, this);
    auto* quickFind = new QuickFindView(this, window);
    views->AddView(quickFind, container, nullptr, false);
    AttachQuickFindView(quickFind);
}

// Only lets go of the bar views, which are not deleted here; the status items are owned and go
// first.
CBrowserEditorBars::~CBrowserEditorBars() {
    fStatusBar.reset();
    SetNavigationBarView(nullptr);
    AttachQuickFindView(nullptr);
}

void CBrowserEditorBars::SetNavigationBarVisible(bool visible) {
    MNavigationBarHost::SetNavigationBarVisible(visible);
    fWindow->LayoutViews();
}

// The quick-find bar at the top of the area, the navigation bar right below it.
void CBrowserEditorBars::PlaceBars(const Rect& area) {
    float top = area.top;
    if (QuickFindView* quickFind = GetQuickFindView()) {
        Rect bar = area;
        // Clamped to the area, so a container shorter than the bar gives a cut-off frame and not
        // one reaching outside it.
        bar.bottom = std::min(area.bottom, area.top + QuickFindView::kBarHeight);
        quickFind->SetFrame(bar);
        // A hidden quick-find bar still gets its frame but takes no room. With area.top 0 and a
        // bar height of 30, the navigation bar would start at 31 when quick find is visible, else
        // at 0.
        if (quickFind->IsOwnVisible())
            top = bar.bottom + 1;
    }
    if (CNavbarView* navigationBar = GetNavigationBarView()) {
        Rect bar = area;
        bar.top = std::min(area.bottom, top);
        bar.bottom = std::min(area.bottom, top + kNavigationBarHeight);
        navigationBar->SetFrame(bar);
    }
}

void CBrowserEditorBars::AddStatusBarItems(CTextView* editor) {
    // The old items are removed before new ones are made, so two sets never exist side by side.
    fStatusBar.reset();
    // Held locally until its items are added; if that throws, fStatusBar stays empty.
    auto bar = std::make_unique<CTextStatusItemBar>(editor);
    bar->AddStatusBarItems();
    fStatusBar = std::move(bar);
}

void CBrowserEditorBars::RemoveStatusBarItems() { fStatusBar.reset(); }

CTextView* CBrowserEditorBars::GetSearchTextView() { return fWindow->GetEditorTextView(); }

CWindow* CBrowserEditorBars::GetNavbarWindow() { return fWindow; }

CDocument* CBrowserEditorBars::GetNavbarCurrentDocument() {
    CDocument* current = fWindow->GetCurrentDocument();
    // Gives back the reference before returning, so the caller gets a borrowed pointer and must
    // not release it.
    TObjectRelease(current);
    return current;
}

// Switches nothing: it succeeds only when the ID is that of the document already shown.
OSStatus CBrowserEditorBars::SelectDocumentFromMenu(UInt32 documentID) {
    CDocument* current = GetNavbarCurrentDocument();
    return current && current->GetUniqueID() == documentID ? noErr : OSStatus(errAENoSuchObject);
}
