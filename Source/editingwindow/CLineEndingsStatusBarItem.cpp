/*
 * Shows the document's line-break style by name and checks it in the menu. UpdateName and
 * PopulateMenu both read the style afresh from the document, with -1 standing for no document, so
 * no copy of it can go stale here. The item registers with the document itself, and the
 * line-endings message makes it set its name again.
 */
#include "editingwindow/CLineEndingsStatusBarItem.h"

#include "documents/CTextDocument.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/DocumentTextServices.h"
#include "textview/CTextView.h"

namespace {

constexpr SInt16 kLineBreakMenuID = 134;

// The line-break names in menu order; the style is the index.
const CFStringRef kLineBreakKeys[] = {CFSTR("LINE_END_CR"), CFSTR("LINE_END_LF"), CFSTR("LINE_END_CRLF")};
// Bounds the index into kLineBreakKeys, so it must change with that array.
constexpr int kLineBreakNameCount = 3;

}  // namespace


CLineEndingsStatusBarItem::CLineEndingsStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view)
    : CNamedPopupStatusItem(status, bar, view, 'SLBT', kLineBreakMenuID, PopulateMenu, kMsgTextStatusBarLineBreakPopupMsg, 11341,
                            CFSTR("STATUSBAR_LINEBREAKS"), true) {
    if (CTextDocument* document = GetDocument())
        document->AddListener(this);
    UpdateName(false);
}

void CLineEndingsStatusBarItem::UpdateName(bool layout) {
    CTextDocument* document = GetDocument();
    const int style = document ? document->GetLineBreakStyle() : -1;
    // Guards the array: -1, or a style of 3 or more, shows the unknown text and is not used as an
    // index.
    const bool known = style >= kLineBreakStyleCR && style < kLineBreakNameCount;
    SetText(CopyStatusItemText(known ? kLineBreakKeys[style] : CFSTR("LINE_END_UNKNOWN")), layout);
}

void CLineEndingsStatusBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (message == kMsgDocumentDidChangeLineEndings) {
        UpdateName(true);
        return;
    }
    CNamedPopupStatusItem::ListenToMessage(message, object, param);
}

OSStatus CLineEndingsStatusBarItem::PopulateMenu(CStatusBarPopupItem* popup, MenuRef menu, SInt16* popupItem,
                                                 void*) {
    CTextDocument* document = static_cast<CLineEndingsStatusBarItem*>(popup)->GetDocument();
    const int style = document ? document->GetLineBreakStyle() : -1;
    for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
        // The test for style >= 0 keeps the -1 of a missing document from matching an item that
        // has no style. When no item matches, every mark is cleared and popupItem keeps the
        // caller's value.
        const bool current = LineBreakStyleOfMenuItem(SInt16(item)) == style && style >= 0;
        SetItemMark(menu, item, current ? checkMark : noMark);
        if (current)
            *popupItem = SInt16(item);
    }
    return noErr;
}
