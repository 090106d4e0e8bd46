/*
 * Shows the current document's place in the navigation bar and lets the user switch documents from
 * a menu. The widget stores only its host and asks it for the document at each measuring and
 * drawing, so the title needs no cache to keep up to date. Click places the host's menu, reads the
 * document ID from the chosen entry and passes it back to the host. Messages about selection, the
 * document list and document state decide between a new layout and a mere redraw.
 */
#include "editingwindow/CNavbarDocumentPopupWidget.h"

#include "HIToolbox/HITheme.h"
#include "documents/CDocument.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/ErrorAlerts.h"
#include "windows/CView.h"
#include "windows/CWindow.h"
#include "windows/MStatusBarItemManager.h"

#include <memory>

namespace {

constexpr UInt16 kSmallSystemFontSize = 11;  // points, as the bar's titles
constexpr float kNarrowest = 75;
constexpr float kTitleMargins = 15;

// A null string matches nothing, not even another null.
bool Same(CFStringRef a, CFStringRef b) { return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo; }

bool IsDocumentChange(CFStringRef message) {
    return Same(message, kMsgDocContentChanged) || Same(message, kMsgDocStateChanged) ||
           Same(message, kMsgDocumentSaved) || Same(message, kMsgDocumentReverted);
}

}  // namespace

CNavbarDocumentPopupWidget::CNavbarDocumentPopupWidget(OSStatus* status, MStatusBarItemManager* bar,
                                                       MNavbarDocumentSource* host)
    : CStatusBarItem(status, bar, 'DNav', nullptr, false, false, 11342), fHost(host) {
    SetStatusItemHelpText(this, CFSTR("NAVBAR_OPENDOCS"));
    if (CWindow* window = fHost ? fHost->GetNavbarWindow() : nullptr)
        window->AddListener(this);
}

// The display path is preferred, then the file's path, then the title. The caller owns the result;
// the constant empty string tolerates the release that comes with this.
CFStringRef CNavbarDocumentPopupWidget::CopyDocumentTitle(CDocument* document) {
    if (!document)
        return CFSTR("");
    if (CFStringRef shown = document->GetDisplayPath(); shown && CFStringGetLength(shown) > 0)
        return CFStringCreateCopy(nullptr, shown);
    if (document->HasFile()) {
        bool shortened = false;
        return document->CopyDisplayPath(0, &shortened);
    }
    return document->CopyTitle();
}

// Without a current document the item may shrink to nothing; with one it keeps at least 75.
float CNavbarDocumentPopupWidget::GetWidth() { return fHost && fHost->GetNavbarCurrentDocument() ? kNarrowest : 0; }

// The 15 added here are the 5 on the left and 10 on the right that Draw keeps free of text: a
// title 40 wide asks for 55. Change both places together.
float CNavbarDocumentPopupWidget::GetContentWidth() {
    auto title = Adopt(CopyDocumentTitle(fHost ? fHost->GetNavbarCurrentDocument() : nullptr));
    return StatusItemTextWidth(title, false) + kTitleMargins;
}

void CNavbarDocumentPopupWidget::Draw(Rect rect, bool, CGContextRef context) {
    if (!(rect.right > rect.left) || !fHost)
        return;
    CDocument* document = fHost->GetNavbarCurrentDocument();
    auto title = Adopt(CopyDocumentTitle(document));
    const bool active = GetManager()->GetActiveState() != 0;
    // In an item from 100 to 200 the text runs from 105 to 190 and the arrow from 191 to 198, so
    // they do not overlap.
    DrawStatusItemText(title, rect.left + 5, rect.right - 10, rect.top + 12, active, context);
    if (!document)
        return;
    HIThemePopupArrowDrawInfo info;
    info.state = active ? kThemeStateActive : kThemeStateInactive;
    const HIRect arrow = CGRectMake(rect.right - 9, rect.top, 7, rect.bottom - rect.top);
    HIThemeDrawPopupArrow(&arrow, &info, context, kHIThemeOrientationNormal);
}

// With an item from 0 to 300 and a menu 120 wide, a click at 250 gives 180, at 100 gives 0 and at
// 150 gives 150. The right edge is tested first, so a menu wider than its item can start left of
// it: an item from 0 to 100 gives -20.
float CNavbarDocumentPopupWidget::PopupMenuLeft(Rect item, float mouse, float menuWidth) {
    if (mouse + menuWidth > item.right)
        return item.right - menuWidth;
    if (mouse - item.left <= menuWidth)
        return item.left;
    return mouse;
}

void CNavbarDocumentPopupWidget::Click(Rect rect, FloatPoint where, UInt32) {
    if (!fHost)
        return;
    // The host keeps its menu: it is not released here.
    MenuRef menu = fHost->CopyDocumentsMenu();
    if (!menu || CountMenuItems(menu) == 0)
        return;
    // The font affects the menu's size, so it is set before CalcMenuSize, and GetMenuWidth is read
    // only after both.
    SetMenuFont(menu, 0, kSmallSystemFontSize);
    CalcMenuSize(menu);
    HIPoint place = CGPointMake(PopupMenuLeft(rect, where.h, GetMenuWidth(menu)), rect.top);
    // The position is in window content coordinates until this conversion, while the menu call
    // expects screen coordinates.
    if (CView* host = GetManager()->GetHostView(); host && host->GetWindowRef())
        place = ConvertContentPointToScreen(host->GetWindowRef(), place);
    UInt32 selectionType = 0;
    MenuID menuID = 0;
    MenuItemIndex entry = 0;
    // A Point takes the vertical coordinate first.
    const Point location{SInt16(place.y), SInt16(place.x)};
    if (ContextualMenuSelect(menu, location, false, 0, nullptr, nullptr, &selectionType, &menuID, &entry) !=
            noErr ||
        entry == 0)
        return;
    // An entry without a document ID ends the click without selecting anything.
    UInt32 documentID = 0;
    if (GetMenuItemProperty(menu, entry, kDocumentItemCreator, kDocumentItemTag, sizeof documentID, nullptr,
                            &documentID) != noErr)
        return;
    ShowErrorAlert(fHost->SelectDocumentFromMenu(documentID));
}

void CNavbarDocumentPopupWidget::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // The visibility is recomputed first, because a hidden item needs no layout. The help text
    // comes from the document in the message, not from the host.
    if (Same(message, kMsgTolvarEditingWindowDidSelectDocument)) {
        SetVisible(GetManager()->GetItemVisibility('DNav'));
        if (IsVisible())
            GetManager()->LayoutItems(true, this);
        auto title = Adopt(CopyDocumentTitle(static_cast<CDocument*>(param)));
        SetHelpText(title);
    } else if (Same(message, kMsgTolvarEditingWindowDidChangeDocumentList)) {
        // A document of the window renamed, or saved under a name at last:
        // the title, and so the room it takes, may have changed.
        if (IsVisible())
            GetManager()->LayoutItems(true, this);
    } else if (IsDocumentChange(message)) {
        // These changes redraw the item at its present width; they do not lay the bar out again.
        GetManager()->RedrawItem(this);
    }
    CStatusBarItem::ListenToMessage(message, object, param);
}
