#pragma once
// CIncludesMenuStatusBarItem ('IncP'): "#", and the menu of the files the
// text includes (item 15 of string list 2000, disabled, when there are
// none); the menu drops below the item. Shown only when the view's
// language module lists functions; follows "TextStorageLanguageChanged".

#include "editingwindow/CNavbarPopupItem.h"

class CIncludesMenuStatusBarItem : public CNavbarPopupItem {
public:
    CIncludesMenuStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    float GetContentWidth() override { return 27; }
    float GetTitleWidth() override;
    void DrawTitle(Rect rect, float left, float right, bool pressed, CGContextRef context) override;
    void SetTextView(CTextView* view) override;

protected:
    bool IsShownFor(CTextView* view) override;

private:
    static OSStatus PopulateMenu(CStatusBarPopupItem* item, MenuRef menu, SInt16* popupItem, void* refcon);
};
