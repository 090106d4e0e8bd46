#pragma once
// CLanguageNameStatusBarItem ('ShLn'): the language of the view's text, and
// a menu of every language. Menu 155 gives its first items: 1 lets the file
// name and the text choose ("automatic"), 3 is no language; the languages
// follow, each carrying its code as the item property ('Q*lt', 'Lang').
// Item 1 is checked while the language was not set explicitly; the current
// language's item (item 3 when none is found) is checked. No item opens
// under the mouse. Follows "TextViewLanguageChanged" for its view.

#include "editingwindow/CNamedPopupStatusItem.h"
#include "textview/StatusBarPopupItems.h"

class CLanguageNameStatusBarItem : public CNamedPopupStatusItem {
public:
    CLanguageNameStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    void UpdateName(bool layout);
    static OSStatus PopulateMenu(CStatusBarPopupItem* item, MenuRef menu, SInt16* popupItem, void* refcon);
};


// The language the view's text takes when nobody chose one: its file
// name's, else the one its contents suggest ('null' for none).
OSType GuessLanguageForView(CTextView* view);
