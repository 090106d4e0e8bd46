#pragma once
// DocumentMagnificationStatusBarItem ('Mgni'): the view's magnification in
// percent ("%.0f%%"), and a menu of the factors 8 to 0.1 (after the items
// of menu 140), each item carrying its factor as a 4-byte float property
// ('!Qlt', 'TMAG'); the item of the view's factor opens under the mouse.
// Follows "TextViewMagnificationDidChange".

#include "editingwindow/CNamedPopupStatusItem.h"
#include "textview/StatusBarPopupItems.h"

class DocumentMagnificationStatusBarItem : public CNamedPopupStatusItem {
public:
    DocumentMagnificationStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    void UpdateText(bool layout);
    static OSStatus PopulateMenu(CStatusBarPopupItem* item, MenuRef menu, SInt16* popupItem, void* refcon);
};


// "%.0f%%" of factor x 100 (+1).
CFStringRef CopyMagnificationText(float factor);
