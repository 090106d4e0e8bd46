#pragma once
// CLineEndingsStatusBarItem ('SLBT'): the document's line breaks by name
// ("LINE_END_CR", "LINE_END_LF", "LINE_END_CRLF", else "LINE_END_UNKNOWN"),
// and menu 134, whose items are those three in order: the document's is
// checked and under the mouse. Follows "DocumentDidChangeLineEndings".

#include "editingwindow/CNamedPopupStatusItem.h"
#include "textview/StatusBarPopupItems.h"

class CLineEndingsStatusBarItem : public CNamedPopupStatusItem {
public:
    CLineEndingsStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    void UpdateName(bool layout);
    static OSStatus PopulateMenu(CStatusBarPopupItem* item, MenuRef menu, SInt16* popupItem, void* refcon);
};

