/*
 * Shows one cached text in an item of a text view's status bar and leaves the menu handling to the
 * base pop-up. SetText stores the text together with its measured width, and the width queries and
 * DrawTitle work from that pair without measuring again. The constructor starts listening to the
 * view, and ListenToMessage watches for its departure, after which GetDocument answers null.
 */
#include "editingwindow/CNamedPopupStatusItem.h"

#include "editingwindow/CTextStatusItemBar.h"
#include "editingwindow/StatusItemDrawing.h"
#include "textview/CTextView.h"
#include "windows/MStatusBarItemManager.h"

CNamedPopupStatusItem::CNamedPopupStatusItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view,
                                             OSType code, SInt16 menuID, StatusBarPopulateMenu populate,
                                             CFStringRef choiceMessage, UInt32 command, CFStringRef helpKey,
                                             bool narrowest)
    : CStatusBarPopupItem(status, bar, code, nullptr, false, 0, menuID, populate, this, choiceMessage, command),
      fView(view),
      fNarrowest(narrowest) {
    if (fView)
        fView->AddListener(this);
    SetStatusItemHelpText(this, helpKey);
}

CNamedPopupStatusItem::~CNamedPopupStatusItem() = default;

CTextDocument* CNamedPopupStatusItem::GetDocument() const { return fView ? fView->GetDocument() : nullptr; }

void CNamedPopupStatusItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // A message taken as the view's departure ends here; the others go on to the base.
    if (!ForgetViewGoingAway(message, param, fView))
        CStatusBarPopupItem::ListenToMessage(message, object, param);
}

// With a text 50 wide, the narrowest form may shrink to 20; otherwise the item keeps 70.
float CNamedPopupStatusItem::GetWidth() { return fNarrowest ? kMargins : GetContentWidth(); }

void CNamedPopupStatusItem::DrawTitle(Rect rect, float left, float right, bool, CGContextRef context) {
    DrawStatusItemText(fText, left, right, rect.top + 12, GetManager()->GetActiveState() != 0, context);
}

void CNamedPopupStatusItem::SetText(CFStringRef text, bool layout) {
    // Adopt takes over the caller's reference, so the caller must not release the text afterwards.
    fText = Adopt(text);
    fTextWidth = StatusItemTextWidth(fText, true);
    if (layout)
        GetManager()->LayoutItems(true, this);
}
