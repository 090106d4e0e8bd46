/*
 * Shows the view's magnification as a percentage and fills a pop-up menu with fixed factors. The
 * text is set at construction and again on each magnification message, while the menu asks the
 * view for its factor whenever it is populated. Both use the same formatter, so equal factors read
 * alike.
 */
#include "editingwindow/DocumentMagnificationStatusBarItem.h"

#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "textview/CTextView.h"

namespace {

constexpr SInt16 kMagnificationMenuID = 140;
constexpr float kFactors[] = {8, 5, 4, 3, 2, 1.75f, 1.5f, 1.25f, 1, 0.75f, 0.5f, 0.33f, 0.25f, 0.1f};

}  // namespace

// Rounds to a whole percent: 0.33f gives "33%" and 1.254 gives "125%".
CFStringRef CopyMagnificationText(float factor) {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%.0f%%"), double(factor) * 100);
}

DocumentMagnificationStatusBarItem::DocumentMagnificationStatusBarItem(OSStatus* status, MStatusBarItemManager* bar,
                                                                       CTextView* view)
    : CNamedPopupStatusItem(status, bar, view, 'Mgni', kMagnificationMenuID, PopulateMenu, kMsgTextStatusBarMagnificationPopupMsg, 11368,
                            CFSTR("STATUSBAR_MAGNIFICATION"), false) {
    UpdateText(false);
}

void DocumentMagnificationStatusBarItem::UpdateText(bool layout) {
    CTextView* view = GetTextView();
    SetText(view ? CopyMagnificationText(view->GetMagnification()) : nullptr, layout);
}

void DocumentMagnificationStatusBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // The new text may differ in width, as "75%" and "100%" do, so this update asks for layout.
    if (message == kMsgTextViewMagnificationDidChange) {
        UpdateText(true);
        return;
    }
    CNamedPopupStatusItem::ListenToMessage(message, object, param);
}

OSStatus DocumentMagnificationStatusBarItem::PopulateMenu(CStatusBarPopupItem* popup, MenuRef menu,
                                                          SInt16* popupItem, void*) {
    // The cast holds because only this class's constructor hands out this callback.
    CTextView* view = static_cast<DocumentMagnificationStatusBarItem*>(popup)->GetTextView();
    if (!view)
        return noErr;
    const float current = view->GetMagnification();
    for (float factor : kFactors) {
        auto title = Adopt(CopyMagnificationText(factor));
        MenuItemIndex item = 0;
        if (OSStatus err = AppendStatusMenuItem(menu, title, 0, &item))
            return err;
        if (OSStatus err =
                SetMenuItemProperty(menu, item, kMagnificationItemCreator, kMagnificationItemTag, sizeof factor, &factor))
            return err;
        // An exact float comparison: a view at 0.9 matches no factor, and *popupItem then keeps
        // the caller's value.
        if (factor == current)
            *popupItem = SInt16(item);
    }
    return noErr;
}
