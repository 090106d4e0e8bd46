#pragma once
// CTextEncodingStatusBarItem ('TxtE'): the document's text encoding, and a
// menu of the enabled encodings (after the items of menu 146) with the
// current one checked and under the mouse, then a separator and "Other…"
// (command 11317, item 8 of string list 205). Empty without a document.
// Follows "DocumentDidChangeTextEncoding".

#include "editingwindow/CNamedPopupStatusItem.h"
#include "textview/StatusBarPopupItems.h"

class CTextEncodingStatusBarItem : public CNamedPopupStatusItem {
public:
    CTextEncodingStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    void UpdateName(bool layout);
    static OSStatus PopulateMenu(CStatusBarPopupItem* item, MenuRef menu, SInt16* popupItem, void* refcon);
};

