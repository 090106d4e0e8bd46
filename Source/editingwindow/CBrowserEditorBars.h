#pragma once
// CBrowserEditorBars: the bars of a browser window's editor side as the
// editing window makes them for its own text: the quick-find bar searching
// the embedded editor, the navigation bar with its items (text options,
// document, functions, markers, counterparts, includes, document icon) and
// the editor's status items (cursor position, language, encoding, line
// breaks, lock, date, statistics, magnification).
//
// The browser window has one document at most, so the navigation bar's
// document menu is empty and choosing from it names no document.
//
// Life: made by the browser window through the maker that
// InstallBrowserEditorBars installs; the window owns the object and the
// view tree owns the bars' views. Main thread.

#include "browser/MBrowserEditorBars.h"
#include "editingwindow/CNavbarDocumentPopupWidget.h"
#include "editingwindow/MNavigationBarHost.h"
#include "editingwindow/MQuickFindViewHost.h"

#include <memory>

class CTextStatusItemBar;

// Installs the maker of the browser windows' bars.
void InstallBrowserEditorBars();

class CBrowserEditorBars : public MBrowserEditorBars,
                           public MNavigationBarHost,
                           public MQuickFindViewHost,
                           public MNavbarDocumentSource {
public:
    // Adds both bars to the window's view tree inside the container; raises
    // the status of an item that cannot be made.
    CBrowserEditorBars(CBrowserWindow* window, CView* container);
    ~CBrowserEditorBars() override;

    // MBrowserEditorBars
    bool IsNavigationBarVisible() override { return MNavigationBarHost::IsNavigationBarVisible(); }
    void SetNavigationBarVisible(bool visible) override;
    float GetNavigationBarHeight() override { return MNavigationBarHost::GetNavigationBarHeight(); }
    bool IsQuickFindVisible() override { return MQuickFindViewHost::IsQuickFindVisible(); }
    void ShowQuickFind(bool show) override { MQuickFindViewHost::ShowQuickFind(show); }
    float GetQuickFindHeight() override { return MQuickFindViewHost::GetQuickFindHeight(); }
    void PlaceBars(const Rect& area) override;
    void SetNavigationBarInset(UInt16 width) override { MNavigationBarHost::SetNavigationBarInset(width); }
    void AddStatusBarItems(CTextView* editor) override;
    void RemoveStatusBarItems() override;

    // MQuickFindViewHost
    CTextView* GetSearchTextView() override;

    // MNavbarDocumentSource
    CWindow* GetNavbarWindow() override;
    CDocument* GetNavbarCurrentDocument() override;
    MenuRef CopyDocumentsMenu() override { return nullptr; }
    MenuItemIndex GetCurrentDocumentMenuItem() override { return 0; }
    OSStatus SelectDocumentFromMenu(UInt32 documentID) override;

private:
    CBrowserWindow* fWindow;
    std::unique_ptr<CTextStatusItemBar> fStatusBar;
};
