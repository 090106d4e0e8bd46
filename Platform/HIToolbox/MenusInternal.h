#pragma once
// Inside the platform layer: the menu record behind a MenuRef, on a Qt menu.

#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/Menus.h"

#include <QIcon>
#include <QMenu>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QAction;

struct OpaqueMenuRef;
// The toolkit menu of a menu record: it has custom-drawn items measured and
// drawn by the record's handlers (MenuItemDrawing.cpp).
std::unique_ptr<QMenu> NewMenuWidget(OpaqueMenuRef* owner);

struct OpaqueMenuRef {
    struct Item {
        QAction* action;  // owned by the menu
        MenuItemAttributes attributes;
        MenuCommand command;
        CharParameter mark;
        UInt8 modifiers = 0;                // kMenuNoModifiers ...
        std::shared_ptr<OpaqueMenuRef> submenu;  // holds one reference
        UInt32 indent = 0;
        std::map<std::pair<PropertyCreator, PropertyTag>, std::vector<UInt8>> properties;
        QString text;             // as the program set it (the action's carries the shortcut too)
        UInt16 commandKey = 0;    // the key equivalent's character; 0: none
        SInt16 glyph = 0;         // the key equivalent's glyph (kMenu...Glyph); 0: none
        QIcon icon{};             // the item's own (SetMenuItemIconImage); its mark is drawn over it
    };

    MenuID menuID = 0;
    MenuAttributes attributes = 0;
    int references = 1;
    std::unique_ptr<QMenu> menu = NewMenuWidget(this);
    std::vector<Item> items;
    // The properties of the menu itself (item 0).
    std::map<std::pair<PropertyCreator, PropertyTag>, std::vector<UInt8>> properties;
    bool enabled = true;  // the whole menu (item 0)
    // Menu events (kEventClassMenu) go here, then to the application.
    OpaqueEventTargetRef target;

    Item* itemAt(MenuItemIndex index) {
        if (index < 1 || index > items.size())
            return nullptr;
        return &items[index - 1];
    }
    // The properties of an item, or of the menu for item 0.
    std::map<std::pair<PropertyCreator, PropertyTag>, std::vector<UInt8>>* propertiesOf(MenuItemIndex index) {
        if (index == 0)
            return &properties;
        Item* item = itemAt(index);
        return item ? &item->properties : nullptr;
    }
};

// Reads one field of an item into out: menuItemNotFoundErr without the item,
// paramErr without out.
template <class Value, class Read>
OSStatus ReadItemField(MenuRef menu, MenuItemIndex item, Value* out, Read read) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    if (!record || !out)
        return record ? OSStatus(paramErr) : OSStatus(menuItemNotFoundErr);
    *out = read(*record);
    return noErr;
}

// Changes the item and shows it again: menuItemNotFoundErr without the item.
template <class Change> OSStatus ChangeShownItem(MenuRef menu, MenuItemIndex item, Change change);

// Shows the item's text and key equivalent on its action (Menus.cpp).
void ShowMenuItem(OpaqueMenuRef::Item& item);
// Shows the item enabled or not (and visible or not) as its attributes say (Menus.cpp).
void ShowItemEnabled(OpaqueMenuRef::Item& item);
void ShowItemState(OpaqueMenuRef::Item& item);
// A menu was made: its actions report choices and its opening asks for the
// items' status (MenuBar.cpp).
void ConnectMenu(MenuRef menu);
// While a contextual menu is shown, its choice is answered, not sent as a command.
void NoteContextualMenuTracking(bool tracking);
struct MacWindow;
// A new window gets the toolkit menu bar when document windows carry one.
void AttachMenuBarIfWanted(MacWindow* window);
// The bars' titles again, with mnemonics or without as the PC keyboard's
// meanings say (KeyTranslation.h).
void MenuBarMnemonicsChanged();

template <class Change> OSStatus ChangeShownItem(MenuRef menu, MenuItemIndex item, Change change) {
    OpaqueMenuRef::Item* entry = menu ? menu->itemAt(item) : nullptr;
    if (!entry)
        return menuItemNotFoundErr;
    change(*entry);
    ShowMenuItem(*entry);
    return noErr;
}
