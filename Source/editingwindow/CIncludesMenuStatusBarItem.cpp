/*
 * Puts a "#" in the bar and opens a menu that the text storage builds from the text. The item
 * listens to the storage of its current view, so SetTextView moves that registration along with
 * the view, and a language change there has the visibility worked out again. PopulateMenu is a
 * static callback and gets back to the object through its popup argument.
 */
#include "editingwindow/CIncludesMenuStatusBarItem.h"

#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"
#include "textview/CTextView.h"
#include "windows/MStatusBarItemManager.h"

namespace {

constexpr SInt16 kNoIncludesList = 2000;
constexpr SInt16 kNoIncludesIndex = 15;
constexpr SInt16 kBelowTheItem = -1;

}  // namespace

CIncludesMenuStatusBarItem::CIncludesMenuStatusBarItem(OSStatus* status, MStatusBarItemManager* bar,
                                                       CTextView* view)
    : CNavbarPopupItem(status, bar, 'IncP', nullptr, 1, PopulateMenu, kMsgTextStatusBarIncludePopupMsg, 11337) {
    // When the base reports a failure, no view is set and no storage listener is added.
    if (*status == noErr)
        SetTextView(view);
    SetStatusItemHelpText(this, CFSTR("NAVBAR_INCLUDES"));
}

bool CIncludesMenuStatusBarItem::IsShownFor(CTextView* view) {
    return ViewScansFunctions(view) && CNavbarPopupItem::IsShownFor(view);
}

void CIncludesMenuStatusBarItem::SetTextView(CTextView* view) {
    // The old storage must be left before the base call, after which GetTextView no longer gives
    // the old view.
    if (CTextView* old = GetTextView())
        old->GetTextStorage()->RemoveListener(this);
    CNavbarPopupItem::SetTextView(view);
    if (view)
        view->GetTextStorage()->AddListener(this);
}

void CIncludesMenuStatusBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (message == kMsgTextStorageLanguageChanged) {
        UpdateVisibility();
        return;
    }
    CNavbarPopupItem::ListenToMessage(message, object, param);
}

// Measures the same string that DrawTitle draws; the two must be changed together.
float CIncludesMenuStatusBarItem::GetTitleWidth() { return MeasureText(CFSTR("#"), true); }

void CIncludesMenuStatusBarItem::DrawTitle(Rect rect, float left, float right, bool, CGContextRef context) {
    if (GetTextView())
        DrawStatusItemText(CFSTR("#"), left, right, rect.top + 12, GetManager()->GetActiveState() != 0, context);
}

OSStatus CIncludesMenuStatusBarItem::PopulateMenu(CStatusBarPopupItem* popup, MenuRef menu, SInt16* popupItem,
                                                  void*) {
    auto* self = static_cast<CIncludesMenuStatusBarItem*>(popup);
    CTextView* view = self->GetTextView();
    if (!view)
        return noErr;
    // The storage also reports an item index, which is not used because this menu opens below the
    // bar item.
    SInt16 ignored = 0;
    if (OSErr err = view->GetTextStorage()->BuildFunctionMenu(true, false, menu, &ignored, self->SelectionStart()))
        return err;
    *popupItem = kBelowTheItem;
    // The explanatory line is added only to an empty menu, so it is item 1, the one disabled
    // below.
    if (CountMenuItems(menu) == 0) {
        auto none = Adopt(CFStringCreateFromStringListResource(nullptr, kNoIncludesList, kNoIncludesIndex));
        if (OSStatus err = AppendStatusMenuItem(menu, none, 0, nullptr))
            return err;
        DisableMenuItem(menu, 1);
    }
    return noErr;
}
