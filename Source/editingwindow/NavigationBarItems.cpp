/*
 * Fills a navigation bar with its items and passes pop-up choices on to a text view. The items are
 * made in a fixed order, with no text view yet, and laid out once at the end. A choice is traced
 * through the item it came from to the view that item holds at that moment.
 */
#include "editingwindow/NavigationBarItems.h"

#include "editingwindow/CCounterpartStatusBarItem.h"
#include "editingwindow/CCurrentFunctionStatusBarItem.h"
#include "editingwindow/CIncludesMenuStatusBarItem.h"
#include "editingwindow/CMarkerMenuStatusBarItem.h"
#include "editingwindow/CNavbarDocumentIconWidget.h"
#include "editingwindow/CNavbarDocumentPopupWidget.h"
#include "editingwindow/CNavbarView.h"
#include "editingwindow/TextOptionsNavBarItem.h"
#include "foundation/Exception.h"
#include "textview/CTextView.h"
#include "windows/CStatusBarItem.h"
#include "windows/CWindow.h"

namespace {

void Check(OSStatus status) {
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
}

template <class Item, class... Arguments>
void MakeItem(CWindow* window, Arguments... arguments) {
    OSStatus status = noErr;
    auto* item = new Item(&status, arguments...);  // owned by the bar from here on
    // Checked before the item is added as a listener, so one whose constructor failed is never
    // registered.
    Check(status);
    if (window)
        window->AddListener(item);
}

}  // namespace

void AddNavigationBarItems(CNavbarView* bar, MNavbarDocumentSource* host) {
    CWindow* window = bar->GetWindow();
    // The cast gives the template a CTextView*; a plain nullptr would be deduced as
    // std::nullptr_t.
    MakeItem<TextOptionsNavBarItem>(window, bar, static_cast<CTextView*>(nullptr));
    MakeItem<CNavbarDocumentPopupWidget>(nullptr, bar, host);
    MakeItem<CCurrentFunctionStatusBarItem>(window, bar, static_cast<CTextView*>(nullptr));
    MakeItem<CMarkerMenuStatusBarItem>(window, bar, static_cast<CTextView*>(nullptr));
    MakeItem<CCounterpartStatusBarItem>(window, bar, static_cast<CTextView*>(nullptr));
    MakeItem<CIncludesMenuStatusBarItem>(window, bar, static_cast<CTextView*>(nullptr));
    MakeItem<CNavbarDocumentIconWidget>(nullptr, bar);
    bar->LayoutItems(true, nullptr);
}

void NavigationBarChoices::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // The message is tested first because param is cast to StatusBarPopupChoice without a check.
    if (!param || !CTextView::IsPopupChoiceMessage(message))
        return;
    auto* item = dynamic_cast<CNavbarPopupItem*>(static_cast<const StatusBarPopupChoice*>(param)->item);
    if (CTextView* view = item ? item->GetTextView() : nullptr)
        view->ListenToMessage(message, object, param);
}
