#pragma once
// CMarkerMenuStatusBarItem ('MrkP'): a marker image, and the menu of the
// marker commands (string list 2026, items 1-6 with commands 10550-10555,
// the even ones Option alternates of the odd ones before them) followed by
// the text's markers, each carrying its index ('!Qlt', 'MrkI'). The menu
// drops below the item; a missing command text stops it (-4960).

#include "editingwindow/CNavbarPopupItem.h"
#include "textview/StatusBarPopupItems.h"

class CMarkerMenuStatusBarItem : public CNavbarPopupItem {
public:
    CMarkerMenuStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    float GetContentWidth() override { return 31; }
    float GetTitleWidth() override { return 12; }
    void DrawTitle(Rect rect, float left, float right, bool pressed, CGContextRef context) override;

private:
    static OSStatus PopulateMenu(CStatusBarPopupItem* item, MenuRef menu, SInt16* popupItem, void* refcon);
};
