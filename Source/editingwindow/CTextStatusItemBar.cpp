/*
 * Runs the status bar of one text view: it creates the items, answers whether each is shown, and
 * passes layout, drawing and clicks from the view to the item manager base class. The constructor
 * installs the bar in the view, and AddStatusBarItems must follow to fill it. Choices made in the
 * items' pop-ups come back through ListenToMessage and go on to the view. The bar and its items
 * hold the view without owning it, and drop it through ForgetViewGoingAway.
 */
#include "editingwindow/CTextStatusItemBar.h"

#include "documents/CTextDocument.h"
#include "editingwindow/CCursorPositionStatusBarItem.h"
#include "editingwindow/CLanguageNameStatusBarItem.h"
#include "editingwindow/CLineEndingsStatusBarItem.h"
#include "editingwindow/CTextEncodingStatusBarItem.h"
#include "editingwindow/CTextStatisticsStatusBarItem.h"
#include "editingwindow/DocumentDateStatusBarItem.h"
#include "editingwindow/DocumentLockStateStatusBarItem.h"
#include "editingwindow/DocumentMagnificationStatusBarItem.h"
#include "editingwindow/ShellServerStatusItem.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "textview/CTextView.h"
#include "windows/CStatusBarItem.h"

#include <utility>

namespace {

bool Same(CFStringRef a, CFStringRef b) { return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo; }

// The preference each item's code is shown by, read for the view's language.
const std::pair<OSType, CFStringRef> kItemPreferences[] = {
    {'Curs', CFSTR("TextStatusBarShowCursorPosition")},   {'ShLn', CFSTR("TextStatusBarShowLanguageMenu")},
    {'TxtE', CFSTR("TextStatusBarShowTextEncodingMenu")}, {'SLBT', CFSTR("TextStatusBarShowLineBreakMenu")},
    {'DLck', CFSTR("TextStatusBarShowDocumentLockState")}, {'DDat', CFSTR("TextStatusBarShowDocumentDate")},
    {'STXS', CFSTR("TextStatusBarShowDocumentStatistics")}, {'Mgni', CFSTR("TextStatusBarShowMagnification")},
};

// The bar owns the item even when its status reports an error, so it is not deleted before
// raising. The cast through CStatusBarItem finds at run time whether the item is also a
// CBroadcaster; those that are not are simply not listened to.
template <class Item>
void MakeItem(CTextStatusItemBar* bar, CTextView* view) {
    OSStatus status = noErr;
    auto* item = new Item(&status, bar, view);  // owned by the bar from here on
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
    if (auto* popup = dynamic_cast<CBroadcaster*>(static_cast<CStatusBarItem*>(item)))
        popup->AddListener(bar);
}

}  // namespace

// Clears the caller's own pointer through the reference. If both messages arrive, the first
// returns true and the second false, since the view is null by then.
bool ForgetViewGoingAway(CFStringRef message, void* param, CTextView*& view) {
    if (!view || !param)
        return false;
    // A view deleted without leaving its view manager first only says it died.
    const bool going = Same(message, kMsgTextViewGoingAway) && param == view;
    // Here param points to a pointer to the broadcaster, not to the view itself, so it may be read
    // only once the message has matched. The view is cast to CBroadcaster before comparing because
    // that base can lie at a different address.
    const bool died = Same(message, kMsgBroadcasterDied) &&
                      *static_cast<CBroadcaster* const*>(param) == static_cast<CBroadcaster*>(view);
    if (!going && !died)
        return false;
    view = nullptr;
    return true;
}

CTextStatusItemBar::CTextStatusItemBar(CTextView* view) : fView(view) {
    SetHostView(view);
    if (fView) {
        fView->AddListener(this);
        fView->SetStatusBarItems(this);
    }
}

CTextStatusItemBar::~CTextStatusItemBar() {
    // Skipped once the view has gone, since fView is then null.
    if (fView)
        fView->SetStatusBarItems(nullptr);
}

void CTextStatusItemBar::AddStatusBarItems() {
    MakeItem<CCursorPositionStatusBarItem>(this, fView);
    MakeItem<ShellServerStatusItem>(this, fView);
    MakeItem<CLanguageNameStatusBarItem>(this, fView);
    MakeItem<CTextEncodingStatusBarItem>(this, fView);
    MakeItem<CLineEndingsStatusBarItem>(this, fView);
    MakeItem<DocumentLockStateStatusBarItem>(this, fView);
    MakeItem<DocumentDateStatusBarItem>(this, fView);
    MakeItem<CTextStatisticsStatusBarItem>(this, fView);
    MakeItem<DocumentMagnificationStatusBarItem>(this, fView);
    // One layout after the last item is made; it is not reached when MakeItem raises.
    if (fView)
        fView->LayoutStatusBarItems(true);
}

bool CTextStatusItemBar::GetItemVisibility(OSType code) {
    if (!fView)
        return false;
    // The shell item follows the kind of document, not a preference.
    if (code == 'Shel') {
        CTextDocument* document = fView->GetDocument();
        return document && document->IsKindOfClass(kShellWorksheetDocumentKind);
    }
    for (const auto& [itemCode, key] : kItemPreferences)
        if (itemCode == code)
            return fView->GetBooleanPreference(key);
    // A code missing from kItemPreferences stays hidden, so a new item needs an entry there.
    return false;
}

void CTextStatusItemBar::LayoutItems(const Rect& strip, bool redraw) {
    // Stored before the base class lays out, because GetStatusBarRect answers from it.
    fStrip = strip;
    MStatusBarItemManager::LayoutItems(redraw, nullptr);
}

void CTextStatusItemBar::DrawItems(CGContextRef context) {
    if (fView)
        MStatusBarItemManager::DrawItems(context);
}

bool CTextStatusItemBar::ClickItems(float v, float h, UInt32 modifiers) {
    return fView && HandleClick(FloatPoint{v, h}, modifiers);
}

void CTextStatusItemBar::ActiveStateChanged(bool active) { SetActiveState(active ? 1 : 0); }

void CTextStatusItemBar::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (ForgetViewGoingAway(message, param, fView)) {
        // The host view is the same view, so it has to be dropped together with fView.
        SetHostView(nullptr);
        return;
    }
    // The entries chosen from the items' pop-ups are the view's to apply.
    if (fView && param && CTextView::IsPopupChoiceMessage(message))
        fView->ListenToMessage(message, object, param);
}
