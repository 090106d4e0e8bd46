#include "HIToolbox/Menus.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QMenu>
#include <QString>

#include <memory>
#include <vector>

struct OpaqueMenuRef {
    struct Item {
        QAction* action;  // owned by the menu
        MenuItemAttributes attributes;
        MenuCommand command;
        CharParameter mark;
    };

    MenuID menuID = 0;
    int references = 1;
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
    std::vector<Item> items;

    Item* itemAt(MenuItemIndex index) {
        if (index < 1 || index > items.size())
            return nullptr;
        return &items[index - 1];
    }
};

namespace {

QString ToQString(CFStringRef text) {
    std::u16string_view units = text ? text->view() : std::u16string_view();
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

CFStringRef FromQString(const QString& text) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.utf16()),
                                        static_cast<CFIndex>(text.size()));
}

// A mark character drawn as the item's icon.
QIcon MarkIcon(CharParameter markChar) {
    if (!qGuiApp)
        return QIcon();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(static_cast<char16_t>(markChar))));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes, MenuRef* outMenu) {
    if (!outMenu)
        return paramErr;
    auto* menu = new OpaqueMenuRef;
    menu->menuID = menuID;
    *outMenu = menu;
    return noErr;
}

OSStatus RetainMenu(MenuRef menu) {
    if (!menu)
        return paramErr;
    ++menu->references;
    return noErr;
}

OSStatus ReleaseMenu(MenuRef menu) {
    if (!menu)
        return paramErr;
    if (--menu->references == 0)
        delete menu;
    return noErr;
}

MenuID GetMenuID(MenuRef menu) { return menu ? menu->menuID : 0; }

UInt16 CountMenuItems(MenuRef menu) { return menu ? static_cast<UInt16>(menu->items.size()) : 0; }

void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
    if (!menu || !menu->itemAt(item))
        return;
    QAction* action = menu->items[item - 1].action;
    menu->menu->removeAction(action);
    delete action;
    menu->items.erase(menu->items.begin() + (item - 1));
}

OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems) {
    if (!menu)
        return paramErr;
    for (ItemCount i = 0; i < numItems && menu->itemAt(firstItem); ++i)
        DeleteMenuItem(menu, firstItem);
    return noErr;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand command, MenuItemIndex* outNewItem) {
    if (!menu)
        return paramErr;
    // Qt reads "&" as a mnemonic marker; the item shows the text literally.
    QString shown = ToQString(text);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction* action = menu->menu->addAction(shown);
    action->setSeparator((attributes & kMenuItemAttrSeparator) != 0);
    action->setEnabled(!(attributes & kMenuItemAttrDisabled));
    menu->items.push_back({action, attributes, command, noMark});
    if (outNewItem)
        *outNewItem = static_cast<MenuItemIndex>(menu->items.size());
    return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString) {
    if (!menu || !outString)
        return paramErr;
    auto* record = menu->itemAt(item);
    if (!record)
        return menuItemNotFoundErr;
    QString text = record->action->text();
    text.replace(QLatin1String("&&"), QLatin1String("&"));
    *outString = FromQString(text);
    return noErr;
}

OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    if (!record || !outAttributes)
        return record ? OSStatus(paramErr) : OSStatus(menuItemNotFoundErr);
    *outAttributes = record->attributes;
    return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommand) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    if (!record || !outCommand)
        return record ? OSStatus(paramErr) : OSStatus(menuItemNotFoundErr);
    *outCommand = record->command;
    return noErr;
}

void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter markChar) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    if (!record)
        return;
    record->mark = markChar;
    const bool check = markChar == checkMark;
    record->action->setCheckable(check);
    record->action->setChecked(check);
    record->action->setIcon(check || markChar == noMark ? QIcon() : MarkIcon(markChar));
}

bool IsMenuItemSeparator(MenuRef menu, MenuItemIndex item) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    return record && record->action->isSeparator();
}

void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* markChar) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    if (markChar)
        *markChar = record ? record->mark : CharParameter(noMark);
}
