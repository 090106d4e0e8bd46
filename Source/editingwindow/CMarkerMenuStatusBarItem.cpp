/*
 * Draws the marker image in the bar and fills its menu, with a fixed set of commands first. What
 * follows depends on the view: a CZendrelTextView completes the menu itself through
 * UpdateMarkerPopup, while for another view AppendMarkers lists the markers of its storage. The
 * first menu call that fails ends the filling, and its status is returned.
 */
#include "editingwindow/CMarkerMenuStatusBarItem.h"

#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"
#include "textview/CZendrelTextView.h"
#include "windows/MStatusBarItemManager.h"

namespace {

constexpr SInt16 kMarkerCommandList = 2026;
constexpr SInt16 kBelowTheItem = -1;

OSStatus AppendMarkerCommands(MenuRef menu) {
    for (UInt32 i = 0; i < kMarkerCommandCount; ++i) {
        // String lists count from 1 and the commands from 0, so i = 0 takes string 1 and
        // kFirstMarkerCommand.
        auto text = Adopt(CFStringCreateFromStringListResource(nullptr, kMarkerCommandList, SInt16(i + 1)));
        if (!text || CFStringGetLength(text) == 0)
            return coreFoundationUnknownErr;
        MenuItemIndex item = 0;
        if (OSStatus err = AppendStatusMenuItem(menu, text, kFirstMarkerCommand + i, &item))
            return err;
        // Commands come in pairs, 0 with 1, 2 with 3: the odd one takes the place of the one
        // before it while Option is held.
        const bool alternate = i % 2 == 1;
        MenuItemAttributes attributes = kMenuItemAttrDynamic;
        // Neighbouring dynamic items without command keys would count as one group of alternates.
        // This attribute starts a new group at 2, 4 and so on; command 0 has none before it to
        // part from.
        if (!alternate && i > 0)
            attributes |= kMenuItemAttrNotPreviousAlternate;
        if (OSStatus err = ChangeMenuItemAttributes(menu, item, attributes, 0))
            return err;
        if (OSStatus err = SetMenuItemModifiers(menu, item, alternate ? kMenuOptionModifier : kMenuNoModifiers))
            return err;
    }
    return noErr;
}

OSStatus AppendMarkers(MenuRef menu, CTextStorage* storage) {
    bool separated = false;
    for (SInt32 index = 0; index < storage->CountMarkers(); ++index) {
        SInt32 start = 0, end = 0;
        CFStringRef name = nullptr;
        if (!storage->GetMarker(index, &start, &end, &name) || !name || CFStringGetLength(name) == 0)
            continue;
        // The separator waits for the first usable marker, so a text without one does not leave a
        // stray line at the end of the menu.
        if (!separated) {
            if (OSStatus err = AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr))
                return err;
            separated = true;
        }
        MenuItemIndex item = 0;
        // Ignoring meta characters keeps a dash in a marker's name from turning the item into a
        // separator line.
        if (OSStatus err = AppendMenuItemTextWithCFString(menu, name, kMenuItemAttrIgnoreMeta, 0, &item))
            return err;
        // The index in the storage is kept, not the place in the menu. If marker 0 has no name,
        // marker 1 is the first one listed and still stores 1.
        if (OSStatus err = SetMenuItemProperty(menu, item, kMarkerItemCreator, kMarkerItemTag, sizeof index, &index))
            return err;
    }
    return noErr;
}

}  // namespace

CMarkerMenuStatusBarItem::CMarkerMenuStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view)
    : CNavbarPopupItem(status, bar, 'MrkP', nullptr, 1, PopulateMenu, kMsgTextStatusBarMarkerPopupMsg, 11338) {
    if (*status == noErr)
        SetTextView(view);
    SetStatusItemHelpText(this, CFSTR("NAVBAR_MARKERS"));
}

void CMarkerMenuStatusBarItem::DrawTitle(Rect rect, float left, float, bool pressed, CGContextRef context) {
    if (!GetTextView())
        return;
    const StatusImageState state = StatusImageStateFor(pressed, GetManager()->GetActiveState() != 0);
    // The image is placed up from the bottom edge: a bottom of 20 puts it at 6.
    DrawMarkerImage(left, rect.bottom - 2 - 12, state, context);
}

OSStatus CMarkerMenuStatusBarItem::PopulateMenu(CStatusBarPopupItem* popup, MenuRef menu, SInt16* popupItem, void*) {
    CTextView* view = static_cast<CMarkerMenuStatusBarItem*>(popup)->GetTextView();
    if (!view)
        return noErr;
    *popupItem = kBelowTheItem;
    if (OSStatus err = AppendMarkerCommands(menu))
        return err;
    if (auto* documentView = dynamic_cast<CZendrelTextView*>(view))
        return documentView->UpdateMarkerPopup(menu);
    return AppendMarkers(menu, view->GetTextStorage());
}
