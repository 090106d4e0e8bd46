#pragma once
// CCounterpartStatusBarItem (shown by "NavbarShowCounterpartButton"): a
// pair of pages, and the menu of the document's counterparts (the files of
// its folder with the same name and another extension, "(no counterparts)"
// when there are none), then "Also in <folder>:" with the regular files of
// its folder (hidden files skipped, and backups whose file is there too),
// at most kMaxFolderEntries of them followed by a disabled "…" note. Each
// file item carries its path ('!Qlt', 'CtpU', UTF-8 bytes). The menu drops
// below the item. An untitled document has no folder section.

#include "editingwindow/CNavbarPopupItem.h"
#include "textview/StatusBarPopupItems.h"

#include <string>
#include <vector>

class CCounterpartStatusBarItem : public CNavbarPopupItem {
public:
    static constexpr size_t kMaxFolderEntries = 300;

    CCounterpartStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    float GetContentWidth() override { return 31; }
    float GetTitleWidth() override { return 12; }
    void DrawTitle(Rect rect, float left, float right, bool pressed, CGContextRef context) override;

private:
    static OSStatus PopulateMenu(CStatusBarPopupItem* item, MenuRef menu, SInt16* popupItem, void* refcon);
};

// The files of path's folder with path's name and another extension, by name.
std::vector<std::string> FindCounterpartFiles(const std::string& path);
