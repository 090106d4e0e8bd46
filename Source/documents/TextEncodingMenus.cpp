/*
 * Fills menus from the shared list of encodings and goes back from an item to its encoding or from
 * an encoding to its item. All filling runs through AppendEncodingMenuItems; the other builders
 * only choose its arguments, one of them clearing the menu first. Looking up an item tries the
 * commands, then the item texts, which TextEncodingFromName turns back into encodings, so item
 * texts must stay names it can resolve.
 */
#include "documents/TextEncodingMenus.h"

#include "foundation/ObjectRef.h"

namespace {

// Bounds the walk over a hide list that lacks its 0xFFFF end; entries beyond this count are not
// looked at.
constexpr size_t kLongestHideList = 4096;

}  // namespace

UInt32 AppendEncodingMenuItems(MenuRef menu, MenuCommand command, UInt32 current, const UInt32* hide, OSStatus* err) {
    if (err)
        *err = noErr;
    if (!menu) {
        if (err)
            *err = paramErr;
        return 0;
    }
    const TextEncodingsList* list = GetEnabledTextEncodingsList();
    if (!list) {
        if (err)
            *err = memFullErr;
        return 0;
    }
    UInt32 appended = 0;
    bool inUnicodeGroup = false;
    for (SInt32 i = 0; i < list->GetCount(); ++i) {
        TextEncodingListEntry entry = list->GetItemAt(i);
        UInt32 encoding = UInt32(entry.encoding);
        if (!entry.isEnabled || IsEncodingHidden(encoding, hide))
            continue;
        // Hidden and disabled entries were skipped above, so the separator appears only between
        // two shown groups and a menu with one group has none. It is not counted in the result.
        if (entry.isPseudoEncoding)
            inUnicodeGroup = true;
        else if (inUnicodeGroup) {
            AppendMenuItemTextWithCFString(menu, CFSTR("-"), kMenuItemAttrSeparator, 0, nullptr);
            inUnicodeGroup = false;
        }
        MenuItemIndex item = 0;
        // With command 0 the item carries its encoding, so Mac OS Roman, whose number is 0, ends
        // up with command 0.
        OSStatus status = AppendMenuItemTextWithCFString(menu, entry.displayName, 0, command ? command : encoding, &item);
        if (status != noErr) {
            if (err)
                *err = status;
            break;
        }
        if (encoding == current)
            SetItemMark(menu, item, checkMark);
        ++appended;
    }
    return appended;
}

bool IsEncodingHidden(UInt32 encoding, const UInt32* hide) {
    for (size_t i = 0; hide && i < kLongestHideList && hide[i] != kNoTextEncoding; ++i)
        if (hide[i] == encoding)
            return true;
    return false;
}

UInt32 AppendEncodingsToMenu(MenuRef menu, UInt32 current, const UInt32* hide) {
    return AppendEncodingMenuItems(menu, 0, current, hide, nullptr);
}

OSStatus BuildTextEncodingMenu(MenuRef menu, void*, UInt32 selected, const UInt32* hide) {
    if (!menu)
        return paramErr;
    if (OSStatus status = DeleteMenuItems(menu, 1, CountMenuItems(menu)))
        return status;
    OSStatus status = noErr;
    // Items appended before a failure stay in the menu.
    AppendEncodingMenuItems(menu, 0, selected, hide, &status);
    return status;
}

bool GetEncodingOfMenuItem(MenuRef menu, MenuItemIndex item, UInt32* outEncoding) {
    if (outEncoding)
        *outEncoding = kNoTextEncoding;
    if (!menu || !outEncoding || item < 1 || item > CountMenuItems(menu) || IsMenuItemSeparator(menu, item))
        return false;
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr || !text)
        return false;
    TextEncoding encoding = kNoTextEncoding;
    bool found = TextEncodingFromName(Adopt(text), &encoding);
    if (found)
        *outEncoding = encoding;
    return found;
}

bool FindEncodingMenuItem(MenuRef menu, UInt32 encoding, SInt16* outItem) {
    if (outItem)
        *outItem = 0;
    if (!menu || !outItem)
        return false;
    UInt16 count = CountMenuItems(menu);
    for (UInt16 item = 1; item <= count; ++item) {
        MenuCommand command = 0;
        if (!IsMenuItemSeparator(menu, item) && GetMenuItemCommandID(menu, item, &command) == noErr &&
            command == encoding && command != 0) {
            *outItem = SInt16(item);
            return true;
        }
    }
    // Reached for items that share one command and for Mac OS Roman, since the pass above passes
    // over command 0.
    for (UInt16 item = 1; item <= count; ++item) {
        UInt32 named = kNoTextEncoding;
        if (GetEncodingOfMenuItem(menu, item, &named) && named == encoding) {
            *outItem = SInt16(item);
            return true;
        }
    }
    return false;
}
