/*
 * Models a menu as a list of item records, each paired with a QAction of the menu's QMenu. A
 * setter finds the record by its index from 1, changes it, and where the change is visible brings
 * the action into line, so the record holds the plain values and the action a form derived from
 * them. Menus are shared by reference count, and an item holds a counted reference to its submenu.
 * For a contextual menu, the alternates are settled first, then a process-wide chooser or the Qt
 * popup picks, and a picked action is traced back to its menu ID and index.
 */
#include "HIToolbox/Menus.h"

#include "AppleEvents/AETransport.h"
#include "CoreFoundation/ModalAnswers.h"
#include "HIToolbox/ClassicToolboxCalls.h"

#include <algorithm>

#include "Graphics/CGImageQt.h"

#include "HIToolbox/CarbonEvents.h"
#include "CoreServices/Events.h"
#include "HIToolbox/HelpTags.h"
#include "HIToolbox/MenusInternal.h"

#include <QAction>
#include <QHelpEvent>
#include <QToolTip>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QMenu>
#include <QGuiApplication>
#include <QString>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// The length is passed along, so embedded null characters and surrogate pairs come through
// unchanged. Null text gives an empty string.
QString ToQString(CFStringRef text) {
    std::u16string_view units = text ? text->view() : std::u16string_view();
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

// Answers a new string that the caller must release.
CFStringRef FromQString(const QString& text) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.utf16()),
                                        static_cast<CFIndex>(text.size()));
}

// A mark other than the check mark, drawn as the item's icon; over the
// item's own icon, in its lower left corner.
QIcon MarkIcon(CharParameter markChar, const QIcon& own) {
    // A QPixmap needs a running QGuiApplication. Without one the menu can still be built and
    // changed, only with no mark drawn.
    if (!qGuiApp)
        return QIcon();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QString mark(QChar(static_cast<char16_t>(MenuMarkCharacter(markChar))));
    if (own.isNull()) {
        painter.drawText(pixmap.rect(), Qt::AlignCenter, mark);
    } else {
        own.paint(&painter, pixmap.rect());
        painter.drawText(pixmap.rect(), Qt::AlignLeft | Qt::AlignBottom, mark);
    }
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

// The item's icon as shown: its own, with its mark unless that is none or
// the check mark (shown by the action's check).
void ShowItemIcon(OpaqueMenuRef::Item& item) {
    const bool plain = item.mark == checkMark || item.mark == noMark;
    item.action->setIcon(plain ? item.icon : MarkIcon(item.mark, item.icon));
}

// Shows the help tag of the item under the mouse when the toolkit asks for a
// tool tip over an open menu: the menu's content callback supplies it.
class MenuHelpTagFilter : public QObject {
public:
    MenuHelpTagFilter(MenuRef menu, QObject* parent) : QObject(parent), fMenu(menu) {}

    bool eventFilter(QObject*, QEvent* event) override {
        // Other events go on to the menu untouched, so clicks and keys work as usual.
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        QMenu* shown = fMenu->menu.get();
        const MenuItemIndex item = ItemOf(shown->actionAt(help->pos()));
        if (!item || !ShowTag(item, help->globalPos()))
            QToolTip::hideText();
        // The event counts as handled even when no tag was shown, so the menu does not show a tool
        // tip of its own.
        return true;
    }

private:
    // Finds the record by its action's address and answers its position plus one, which leaves 0
    // free for "no item". A null action, as when the mouse is over no item, skips the loop.
    MenuItemIndex ItemOf(const QAction* action) const {
        for (size_t i = 0; action && i < fMenu->items.size(); ++i)
            if (fMenu->items[i].action == action)
                return static_cast<MenuItemIndex>(i + 1);
        return 0;
    }

    bool ShowTag(MenuItemIndex item, const QPoint& globalMouse) {
        QMenu* shown = fMenu->menu.get();
        const QRect area = shown->actionGeometry(fMenu->items[item - 1].action);
        const QPoint topLeft = shown->mapToGlobal(area.topLeft());
        // The order is top, left, bottom, right, so y comes before x. An item 120 wide and 20 high
        // at global x 200, y 50 gives {50, 200, 70, 320}.
        const QDRect itemRect = {static_cast<SInt16>(topLeft.y()), static_cast<SInt16>(topLeft.x()),
                                 static_cast<SInt16>(topLeft.y() + area.height()),
                                 static_cast<SInt16>(topLeft.x() + area.width())};
        HMHelpContentRec content;
        HMContentProvidedType provided = kHMContentNotProvided;
        if (HMRequestMenuItemHelpContent(fMenu, item, itemRect, &provided, &content) != noErr ||
            provided != kHMContentProvided)
            return false;
        CFStringRef text = HMCopyTagText(content);
        if (text) {
            QToolTip::showText(globalMouse, ToQString(text), shown, area);
            CFRelease(text);
        }
        // Content that was provided is handed back whether or not it held text. The string was
        // released above, so from here on its pointer is only compared with null.
        HMDisposeMenuItemHelpContent(fMenu, item, &content);
        return text != nullptr;
    }

    // Not retained: the filter is a child of this menu's QMenu and goes away with it. A reference
    // held here would keep the menu's count from reaching zero.
    MenuRef fMenu;
};

}  // namespace

// A section header is never chosen; other items as their disabled bit says.
void ShowItemEnabled(OpaqueMenuRef::Item& entry) {
    entry.action->setEnabled(
        !(entry.attributes & (MenuItemAttributes(kMenuItemAttrDisabled) | kMenuItemAttrSectionHeader)));
}

// Looks only at the item's own hidden bit. An alternate that ShowDynamicAlternates had hidden
// therefore becomes visible again until that function next runs.
void ShowItemState(OpaqueMenuRef::Item& entry) {
    ShowItemEnabled(entry);
    entry.action->setVisible(!(entry.attributes & kMenuItemAttrHidden));
}

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu) {
    if (!outMenu)
        return paramErr;
    auto* menu = new OpaqueMenuRef;
    menu->menuID = menuID;
    menu->attributes = attributes;
    // Qt collapses separators unless told otherwise, so the setting is written in both cases and
    // not just when the attribute is present.
    menu->menu->setSeparatorsCollapsible((attributes & kMenuAttrCondenseSeparators) != 0);
    menu->menu->installEventFilter(new MenuHelpTagFilter(menu, menu->menu.get()));
    ConnectMenu(menu);
    *outMenu = menu;
    return noErr;
}

OSStatus RetainMenu(MenuRef menu) {
    if (!menu)
        return paramErr;
    ++menu->references;
    return noErr;
}

// The last release destroys the menu and, with its item records, the references they hold to
// submenus. The caller must not use the pointer after giving up its own reference.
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
    // The action is fetched first, because erasing the record loses the pointer. Afterwards the
    // later items move down by one, so an index a caller kept may name another item.
    QAction* action = menu->items[item - 1].action;
    menu->menu->removeAction(action);
    delete action;
    menu->items.erase(menu->items.begin() + (item - 1));
}

OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems) {
    if (!menu)
        return paramErr;
    // The same index is deleted each time, since the next item moves into the gap: in a menu of
    // five, firstItem 2 with numItems 2 removes the old items 2 and 3. Running out of items ends
    // the loop early and still counts as success.
    for (ItemCount i = 0; i < numItems && menu->itemAt(firstItem); ++i)
        DeleteMenuItem(menu, firstItem);
    return noErr;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand command, MenuItemIndex* outNewItem) {
    if (!menu)
        return paramErr;
    // Qt reads "&" as a mnemonic marker; the item shows the text literally.
    QAction* action = menu->menu->addAction(QString());
    action->setSeparator((attributes & kMenuItemAttrSeparator) != 0);
    // The record keeps the text as given, and CopyMenuItemTextAsCFString answers from it, not from
    // what the action displays.
    menu->items.push_back({action, attributes, command, noMark, kMenuNoModifiers, nullptr, 0, {}, ToQString(text)});
    ShowItemState(menu->items.back());
    ShowMenuItem(menu->items.back());
    // With items counted from 1, the new item's index equals the new count.
    if (outNewItem)
        *outNewItem = static_cast<MenuItemIndex>(menu->items.size());
    return noErr;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand command) {
    if (!menu)
        return paramErr;
    // An index counted from 1 is also the zero-based place just after that item: afterItem 2 puts
    // the new item third, and 0 puts it first. Anything past the end is cut to the count and
    // handled as an append.
    const size_t index = std::min<size_t>(afterItem, menu->items.size());
    if (index == menu->items.size())
        return AppendMenuItemTextWithCFString(menu, text, attributes, command, nullptr);
    auto* action = new QAction(menu->menu.get());
    // Qt inserts before an existing action, so this must run while items[index] still holds the
    // item that will follow. Once the record is inserted below, that place holds the new item.
    menu->menu->insertAction(menu->items[index].action, action);
    action->setSeparator((attributes & kMenuItemAttrSeparator) != 0);
    action->setEnabled(!(attributes & kMenuItemAttrDisabled));
    menu->items.insert(menu->items.begin() + long(index),
                       OpaqueMenuRef::Item{action, attributes, command, noMark, kMenuNoModifiers, nullptr, 0, {},
                                           ToQString(text)});
    ShowMenuItem(menu->items[index]);
    return noErr;
}

// The string is a new one made from the record, to be released by the caller. It is left unset
// when an error is returned.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString) {
    if (!menu || !outString)
        return paramErr;
    auto* record = menu->itemAt(item);
    if (!record)
        return menuItemNotFoundErr;
    *outString = FromQString(record->text);
    return noErr;
}

OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes) {
    return ReadItemField(menu, item, outAttributes, [](const OpaqueMenuRef::Item& r) { return r.attributes; });
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommand) {
    return ReadItemField(menu, item, outCommand, [](const OpaqueMenuRef::Item& r) { return r.command; });
}

UniChar MenuMarkCharacter(CharParameter markChar) {
    const auto code = static_cast<UInt16>(markChar);
    // Codes below 0x80 mean the same in Mac Roman and Unicode, so they need no conversion.
    if (code < 0x80 || code > 0xFF)
        return code;
    const UInt8 byte = static_cast<UInt8>(code);
    // The holder releases the string on return and does nothing for null, which CFRelease does not
    // accept. Byte 0xA5 becomes U+2022 here; if the conversion does not give exactly one unit, the
    // code itself is answered.
    const std::unique_ptr<std::remove_pointer_t<CFStringRef>, decltype(&CFRelease)> text(
        CFStringCreateWithBytes(kCFAllocatorDefault, &byte, 1, kCFStringEncodingMacRoman, false), &CFRelease);
    return text && CFStringGetLength(text.get()) == 1 ? CFStringGetCharacterAtIndex(text.get(), 0) : code;
}

void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter markChar) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    if (!record)
        return;
    // The mark is stored first because ShowItemIcon reads it from the record. Check state is
    // written for every mark, so going from the check mark to a bullet removes the check, and
    // going back removes the drawn bullet.
    record->mark = markChar;
    const bool check = markChar == checkMark;
    record->action->setCheckable(check);
    record->action->setChecked(check);
    ShowItemIcon(*record);
}

OSStatus SetMenuItemIconImage(MenuRef menu, MenuItemIndex item, CGImageRef image) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    if (!record)
        return menuItemNotFoundErr;
    // The item's own icon is kept apart from the drawn mark, so it can be shown alone again when
    // the mark is cleared.
    record->icon = image ? QIcon(QPixmap::fromImage(image->Image())) : QIcon();
    ShowItemIcon(*record);
    return noErr;
}

// Asks about the item's own image: an item with just a drawn mark answers false, though its action
// does carry an icon.
Boolean MenuItemHasIcon(MenuRef menu, MenuItemIndex item) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    return record && !record->icon.isNull();
}

bool IsMenuItemSeparator(MenuRef menu, MenuItemIndex item) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    return record && record->action->isSeparator();
}

void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* markChar) {
    auto* record = menu ? menu->itemAt(item) : nullptr;
    // An item that does not exist answers noMark, so the caller's variable is set either way.
    if (markChar)
        *markChar = record ? record->mark : CharParameter(noMark);
}

// ---------------------------------------------------------------------------
// Menu attributes, item modifiers, submenus and contextual menus

namespace {

// One chooser serves the whole process. It is made on first use and starts empty, which means the
// real popup is used.
ContextualMenuChooser& Chooser() {
    static ContextualMenuChooser chooser;
    return chooser;
}

// The menu and item of a chosen action, searching the submenus too.
bool FindAction(MenuRef menu, const QAction* action, MenuID* outMenuID, MenuItemIndex* outItem) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const auto& item = menu->items[i];
        if (item.action == action) {
            *outMenuID = menu->menuID;
            *outItem = MenuItemIndex(i + 1);
            return true;
        }
        // A match in a submenu reports that submenu's ID and the index within it, not those of the
        // parent item. The outputs stay untouched when nothing matches.
        if (item.submenu && FindAction(item.submenu.get(), action, outMenuID, outItem))
            return true;
    }
    return false;
}

}  // namespace

MenuAttributes GetMenuAttributes(MenuRef menu) { return menu ? menu->attributes : 0; }

OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8 modifiers) {
    auto* entry = menu ? menu->itemAt(item) : nullptr;
    if (!entry)
        return menuItemNotFoundErr;
    entry->modifiers = modifiers;
    ShowMenuItem(*entry);
    return noErr;
}

OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8* outModifiers) {
    return ReadItemField(menu, item, outModifiers, [](const OpaqueMenuRef::Item& r) { return r.modifiers; });
}

OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu) {
    auto* entry = menu ? menu->itemAt(item) : nullptr;
    if (!entry)
        return menuItemNotFoundErr;
    if (submenu) {
        // Retaining first means that setting the same submenu again cannot drop its count to zero
        // in between. The shared pointer then owns that reference and gives it back through
        // ReleaseMenu, so other holders of the submenu are respected.
        RetainMenu(submenu);
        entry->submenu = std::shared_ptr<OpaqueMenuRef>(submenu, [](OpaqueMenuRef* m) { ReleaseMenu(m); });
    } else {
        entry->submenu.reset();
    }
    entry->action->setMenu(submenu ? submenu->menu.get() : nullptr);
    return noErr;
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu) {
    return ReadItemField(menu, item, outSubmenu, [](const OpaqueMenuRef::Item& r) { return r.submenu.get(); });
}

OSStatus SetMenuFont(MenuRef menu, SInt16, UInt16 fontSize) {
    if (!menu)
        return paramErr;
    // The font ID is ignored. Starting from the menu's present font keeps its family, and a size
    // of 0 keeps its size too.
    QFont font = menu->menu->font();
    if (fontSize)
        font.setPointSizeF(fontSize);
    menu->menu->setFont(font);
    return noErr;
}

void CalcMenuSize(MenuRef menu) {
    if (menu)
        menu->menu->ensurePolished();  // the size is measured when asked
}

SInt16 GetMenuWidth(MenuRef menu) { return menu ? static_cast<SInt16>(menu->menu->sizeHint().width()) : 0; }

SInt16 GetMenuHeight(MenuRef menu) { return menu ? static_cast<SInt16>(menu->menu->sizeHint().height()) : 0; }

namespace {

// Translates Carbon key bits to item modifier bits, which have other values: Option with Shift
// gives 2 | 1 = 3. Command is left out, so holding it does not affect which alternate shows.
UInt8 MenuModifiersOfKeys(UInt32 keyModifiers) {
    return UInt8(((keyModifiers & optionKey) ? kMenuOptionModifier : 0) |
                 ((keyModifiers & shiftKey) ? kMenuShiftModifier : 0) |
                 ((keyModifiers & controlKey) ? kMenuControlModifier : 0));
}

// Picks first and shows second, because the choice is known only after the whole run was compared.
// The first item is the fallback, and of several matches the last wins. In a run with modifiers 0
// and 2, holding Option (2) shows the second item, while Control (4) matches none and shows the
// first. If the chosen item has the hidden bit, nothing of the run shows.
void ShowAlternateOfRun(MenuRef menu, MenuItemIndex first, MenuItemIndex last, UInt8 wanted) {
    MenuItemIndex shown = first;
    for (MenuItemIndex i = first; i <= last; ++i)
        if ((menu->itemAt(i)->modifiers & (kMenuOptionModifier | kMenuShiftModifier | kMenuControlModifier)) == wanted)
            shown = i;
    for (MenuItemIndex i = first; i <= last; ++i) {
        OpaqueMenuRef::Item* entry = menu->itemAt(i);
        entry->action->setVisible(i == shown && !(entry->attributes & kMenuItemAttrHidden));
    }
}

}  // namespace

void ShowDynamicAlternates(MenuRef menu, UInt32 keyModifiers) {
    if (!menu)
        return;
    const UInt8 wanted = MenuModifiersOfKeys(keyModifiers);
    const MenuItemIndex count = MenuItemIndex(menu->items.size());
    MenuItemIndex runStart = 0;
    // Goes one step past the last item, where the null entry closes a run that reaches the end of
    // the menu.
    for (MenuItemIndex i = 1; i <= count + 1; ++i) {
        const OpaqueMenuRef::Item* entry = i <= count ? menu->itemAt(i) : nullptr;
        const bool dynamic = entry && (entry->attributes & kMenuItemAttrDynamic);
        const bool startsRun = dynamic && (!runStart || (entry->attributes & kMenuItemAttrNotPreviousAlternate));
        // The old run is closed before a new one opens, as one item can do both. With items 2 and
        // 3 dynamic and 4 dynamic but starting a new run, i = 4 settles items 2 to 3 and then sets
        // runStart to 4.
        if (runStart && (!dynamic || startsRun)) {
            ShowAlternateOfRun(menu, runStart, MenuItemIndex(i - 1), wanted);
            runStart = 0;
        }
        if (startsRun)
            runStart = i;
    }
}

// Reads the action's present state, so for alternates the answer reflects the keys last given to
// ShowDynamicAlternates.
Boolean IsMenuItemShown(MenuRef menu, MenuItemIndex item) {
    const OpaqueMenuRef::Item* entry = menu ? menu->itemAt(item) : nullptr;
    return entry && entry->action->isVisible();
}

ContextualMenuChooser SetContextualMenuChooser(ContextualMenuChooser chooser) {
    // The old chooser is handed back so that a caller can install one for a while and then restore
    // the other.
    ContextualMenuChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

OSStatus ContextualMenuSelect(MenuRef menu, Point globalLocation, Boolean, UInt32, ConstStr255Param, const AEDesc*,
                              UInt32* outUserSelectionType, MenuID* outMenuID, MenuItemIndex* outMenuItem) {
    if (!menu || !outUserSelectionType || !outMenuID || !outMenuItem)
        return paramErr;
    *outUserSelectionType = kCMNothingSelected;
    *outMenuID = 0;
    *outMenuItem = 0;
    // Done before either way of choosing, so a chooser and a popup work on the same set of shown
    // items.
    ShowDynamicAlternates(menu, GetCurrentKeyModifiers());
    if (Chooser()) {
        MenuID chosenMenu = 0;
        MenuItemIndex chosenItem = 0;
        // Item 0 does not count as a choice. A chooser that declines gives noErr with
        // kCMNothingSelected, unlike a dismissed popup, which gives userCanceledErr.
        if (Chooser()(menu, globalLocation, &chosenMenu, &chosenItem) && chosenItem != 0) {
            *outUserSelectionType = kCMMenuItemSelected;
            *outMenuID = chosenMenu;
            *outMenuItem = chosenItem;
        }
        return noErr;
    }
    // Comes after the chooser, which therefore works without a display. Opening the popup here
    // would wait for a choice that cannot come.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || ModalQuestionsEnded())
        return userCanceledErr;  // nobody could choose: as if the menu was dismissed
    NoteContextualMenuTracking(true);
    const QAction* chosen;
    {
        // The events of other processes wait for the menu; a termination
        // signal dismisses it.
        const StAEIncomingEventsHeld eventsWait;
        const StModalSession session([menu] { menu->menu->close(); });
        // Runs its own event loop until the menu closes, and answers null when it is dismissed.
        // QPoint takes the horizontal coordinate first. Both guards end with this block, before
        // the end of tracking is noted.
        chosen = menu->menu->exec(QPoint(globalLocation.h, globalLocation.v));
    }
    NoteContextualMenuTracking(false);
    if (!chosen)
        return userCanceledErr;
    // The chosen action may belong to a submenu, so the whole tree is searched. If it is not
    // found, the selection type stays kCMNothingSelected.
    if (FindAction(menu, chosen, outMenuID, outMenuItem))
        *outUserSelectionType = kCMMenuItemSelected;
    return noErr;
}

// ---------------------------------------------------------------------------
// Item properties and indentation.

OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator, PropertyTag tag,
                             ByteCount size, const void* data) {
    auto* properties = menu ? menu->propertiesOf(item) : nullptr;
    if (!properties)
        return menuItemNotFoundErr;
    // Null data is allowed with size 0, which stores an empty value. Such a property exists and
    // has size 0, and is not the same as a missing one. Setting the same creator and tag again
    // replaces the value.
    if (size > 0 && !data)
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    (*properties)[{creator, tag}] = std::vector<UInt8>(bytes, bytes + size);
    return noErr;
}

OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, PropertyCreator creator, PropertyTag tag,
                                 ByteCount* outSize) {
    auto* properties = menu ? menu->propertiesOf(item) : nullptr;
    if (!properties)
        return menuItemNotFoundErr;
    auto found = properties->find({creator, tag});
    if (found == properties->end())
        return menuItemPropertyNotFoundErr;
    if (outSize)
        *outSize = found->second.size();
    return noErr;
}

OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator, PropertyTag tag,
                             ByteCount bufferSize, ByteCount* outActualSize, void* outData) {
    auto* properties = menu ? menu->propertiesOf(item) : nullptr;
    if (!properties)
        return menuItemNotFoundErr;
    auto found = properties->find({creator, tag});
    if (found == properties->end())
        return menuItemPropertyNotFoundErr;
    const std::vector<UInt8>& bytes = found->second;
    // The size is written before the buffer is checked, so a caller can learn it from a failed
    // call and try again. For a 12-byte value and an 8-byte buffer it answers 12 with an error,
    // and outData is untouched.
    if (outActualSize)
        *outActualSize = bytes.size();
    if (bufferSize < bytes.size())
        return -30591;  // errDataSizeMismatch
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes. A null outData is accepted and just skips the copy.
    if (outData && !bytes.empty())
        std::memcpy(outData, bytes.data(), bytes.size());
    return noErr;
}

OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator, PropertyTag tag) {
    auto* properties = menu ? menu->propertiesOf(item) : nullptr;
    if (!properties)
        return menuItemNotFoundErr;
    // erase answers how many entries it removed, so 0 means there was no such property.
    if (properties->erase({creator, tag}) == 0)
        return menuItemPropertyNotFoundErr;
    return noErr;
}

OSStatus SetMenuItemIndent(MenuRef menu, MenuItemIndex item, UInt32 indent) {
    OpaqueMenuRef::Item* entry = menu ? menu->itemAt(item) : nullptr;
    if (!entry)
        return menuItemNotFoundErr;
    entry->indent = indent;
    return noErr;
}

OSStatus GetMenuItemIndent(MenuRef menu, MenuItemIndex item, UInt32* outIndent) {
    OpaqueMenuRef::Item* entry = menu ? menu->itemAt(item) : nullptr;
    if (!entry)
        return menuItemNotFoundErr;
    // A null outIndent is accepted and leaves the call as a test of whether the item exists.
    if (outIndent)
        *outIndent = entry->indent;
    return noErr;
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text) {
    OpaqueMenuRef::Item* entry = menu ? menu->itemAt(item) : nullptr;
    if (!entry)
        return menuItemNotFoundErr;
    // Null text is stored as empty text, not refused.
    entry->text = ToQString(text);
    ShowMenuItem(*entry);
    return noErr;
}

void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (menu && item == 0) {
        // Item 0 switches the menu as a whole and leaves each item's own disabled bit alone, so
        // items that were disabled before remain so.
        menu->enabled = true;
        menu->menu->menuAction()->setEnabled(true);
    }
    if (OpaqueMenuRef::Item* entry = menu ? menu->itemAt(item) : nullptr) {
        entry->attributes &= ~kMenuItemAttrDisabled;
        // Goes through ShowItemEnabled because a section header must stay unavailable even with
        // its disabled bit cleared.
        ShowItemEnabled(*entry);
    }
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (menu && item == 0) {
        menu->enabled = false;
        menu->menu->menuAction()->setEnabled(false);
    }
    if (OpaqueMenuRef::Item* entry = menu ? menu->itemAt(item) : nullptr) {
        // The bit is kept in the record as well as shown, so GetMenuItemAttributes reports it and
        // later updates of the action preserve it.
        entry->attributes |= kMenuItemAttrDisabled;
        ShowItemEnabled(*entry);
    }
}

OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes setTheseAttributes,
                                  MenuItemAttributes clearTheseAttributes) {
    OpaqueMenuRef::Item* entry = menu ? menu->itemAt(item) : nullptr;
    if (!entry)
        return menuItemNotFoundErr;
    // Clearing comes last, so a bit named in both arguments ends up clear: attributes 0x01 with
    // 0x20 to set and 0x21 to clear gives 0.
    entry->attributes = (entry->attributes | setTheseAttributes) & ~clearTheseAttributes;
    ShowItemState(*entry);
    return noErr;
}
