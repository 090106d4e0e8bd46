/*
 * Shows the language of a view's text and builds the menu for choosing another. The shared
 * language map supplies names and codes; each appended item stores its code, and FindLanguageItem
 * reads those codes back to find the item to check. UpdateName sets the title at construction and
 * again when the view's language changes. GuessLanguageForView stands apart from the item: it
 * works out a code from the file name or the text and returns it.
 */
#include "editingwindow/CLanguageNameStatusBarItem.h"

#include "Foundation/NSString.h"
#include "documents/CTextDocument.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "languages/XQLanguageMap.h"
#include "textview/CTextView.h"

namespace {

constexpr SInt16 kLanguageMenuID = 155;
constexpr OSType kUnreadableLanguageCode = 0x3F3F3F3F;  // "????"

constexpr SInt16 kNoLanguageList = 2000;
constexpr SInt16 kNoLanguageIndex = 16;

OSStatus AppendLanguages(MenuRef menu) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    // The count and the indexes below are read only after the map has loaded, as a list still
    // loading could be incomplete.
    map->waitForLoad();
    const NSUInteger count = map->count();
    for (NSUInteger i = 0; i < count; ++i) {
        const OSType code = map->languageCodeAtIndex(i);
        NSString* name = map->nameAtIndex(i);
        // Skipped entries make menu positions and map indexes drift apart, which is why the code
        // is stored on the item and not derived from its position.
        if (!name || code == kUnreadableLanguageCode)
            continue;
        MenuItemIndex item = 0;
        if (OSStatus err = AppendStatusMenuItem(menu, name, 0, &item))
            return err;
        if (OSStatus err = SetMenuItemProperty(menu, item, kLanguageItemCreator, kLanguageItemTag, sizeof code, &code))
            return err;
    }
    return noErr;
}

// The item carrying the code; kLanguageMenuNoneItem when an item without a
// code comes first, 0 when none carries it.
MenuItemIndex FindLanguageItem(MenuRef menu, OSType code) {
    MenuItemIndex current = 0;
    for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
        OSType itemCode = 0;
        if (GetMenuItemProperty(menu, item, kLanguageItemCreator, kLanguageItemTag, sizeof itemCode, nullptr,
                                &itemCode) != noErr) {
            // An item without a code sets the fallback, but the search goes on. With items 1 to 3
            // uncoded and the wanted code on item 7, current is 3 until item 7 is returned; if no
            // code matches, the answer is 3.
            current = kLanguageMenuNoneItem;
            continue;
        }
        if (itemCode == code)
            return item;
    }
    return current;
}

}  // namespace

CLanguageNameStatusBarItem::CLanguageNameStatusBarItem(OSStatus* status, MStatusBarItemManager* bar,
                                                       CTextView* view)
    : CNamedPopupStatusItem(status, bar, view, 'ShLn', kLanguageMenuID, PopulateMenu, kMsgTextStatusBarLanguagePopupMsg, 11339,
                            CFSTR("STATUSBAR_LANGUAGE"), true) {
    UpdateName(false);
}

void CLanguageNameStatusBarItem::UpdateName(bool layout) {
    CTextView* view = GetTextView();
    if (!view) {
        SetText(nullptr, layout);
        return;
    }
    const OSType code = view->GetTextStorage()->GetLanguageCode();
    // 'null' stands for no language and is not looked up. A code the map has no name for ends with
    // the same text from the string list.
    NSString* name = code == 'null' ? nullptr : XQLanguageMap::sharedLanguageMap()->languageName(code);
    SetText(name ? CFStringCreateCopy(nullptr, name)
                 : CFStringCreateFromStringListResource(nullptr, kNoLanguageList, kNoLanguageIndex),
            layout);
}

void CLanguageNameStatusBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // The message counts only when it names this item's own view; for another view it goes on to
    // the base.
    if (message == kMsgTextViewLanguageChanged && param == GetTextView()) {
        UpdateName(true);
        return;
    }
    CNamedPopupStatusItem::ListenToMessage(message, object, param);
}

OSStatus CLanguageNameStatusBarItem::PopulateMenu(CStatusBarPopupItem* popup, MenuRef menu, SInt16* popupItem,
                                                  void*) {
    auto* self = static_cast<CLanguageNameStatusBarItem*>(popup);
    CTextView* view = self->GetTextView();
    if (!view)
        return noErr;
    // The languages must be in the menu before FindLanguageItem can search it and before the last
    // item is known.
    if (OSStatus err = AppendLanguages(menu))
        return err;
    CTextStorage* storage = view->GetTextStorage();
    MenuItemIndex current = FindLanguageItem(menu, storage->GetLanguageCode());
    if (current == 0)
        current = kLanguageMenuNoneItem;
    // This mark is independent of the language mark, so two items can be checked: a language that
    // was not set explicitly checks the automatic item and its own. The loop below starts at the
    // none item and so leaves this mark alone.
    SetItemMark(menu, kLanguageMenuAutomaticItem, storage->IsLanguageExplicit() ? noMark : checkMark);
    for (MenuItemIndex item = kLanguageMenuNoneItem; item <= CountMenuItems(menu); ++item)
        SetItemMark(menu, item, item == current ? checkMark : noMark);
    *popupItem = SInt16(CountMenuItems(menu) + 1);  // past the end: nothing under the mouse
    return noErr;
}

OSType GuessLanguageForView(CTextView* view) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    if (CTextDocument* document = view->GetDocument()) {
        OSErr err = noErr;
        // The file name outranks the contents: a code found for it is returned before the text is
        // looked at. A document without a URL, or a name that gives 'null', falls through to the
        // guess from the text.
        if (auto url = Adopt(document->CopyFileURL(&err))) {
            auto name = Adopt(CFURLCopyLastPathComponent(url));
            if (OSType code = name ? map->languageCodeForFileName(const_cast<NSString*>(name.Get())) : 'null';
                code != 'null')
                return code;
        }
    }
    return map->guessLanguageCode(view->GetTextStorage(), 'null');
}
