// The menu bar on the toolkit: the root menu and its menus, key equivalents,
// the status of items before a menu opens, choosing an item, and the toolkit
// menu bars that show the root menu in windows.

#include "HIToolbox/Menus.h"

#include "CoreFoundation/CFBundle.h"

#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/MacWindowInternal.h"
#include "HIToolbox/MenusInternal.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>

namespace {

constexpr UInt8 kFunctionKeyCharacter = 16;  // the character code of a function key's event

// A null string gives an empty QString. The units are copied, so the result doesn't depend on the
// CFString staying alive.
QString ToQString(CFStringRef text) {
    std::u16string_view units = text ? text->view() : std::u16string_view();
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

// Qt reads "&" as a mnemonic marker; menus show their texts literally.
QString Literal(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

// The text without its markers: "&&" is "&", "&F" is "F".
QString WithoutMarkers(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skipping the marker and then appending whatever follows handles both cases, since the
        // second "&" of "&&" is appended as text. An "&" at the very end has nothing to mark and
        // is kept.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text.at(i);
    }
    return plain;
}

// Only ASCII letters qualify, so a title written entirely in another script gets no mnemonic.
bool IsMnemonicLetter(QChar c) { return c.unicode() < 0x80 && c.isLetter(); }

// A bar title with the mnemonic of its first letter that no title before it
// took (none when every letter is taken); the letters taken grow by it.
QString TitleWithMnemonic(const QString& title, QString* taken) {
    for (qsizetype i = 0; i < title.size(); ++i) {
        // Letters are compared and stored in lower case, so "F" and "f" count as one. After "File"
        // has taken "f", "Format" skips to "o" and becomes "F&ormat".
        const QChar letter = title.at(i).toLower();
        if (!IsMnemonicLetter(letter) || taken->contains(letter))
            continue;
        taken->append(letter);
        // Both halves are escaped separately so that the one single "&" in the result is the
        // mnemonic marker: "A&B" becomes "&A&&B".
        return Literal(title.left(i)) + QLatin1Char('&') + Literal(title.mid(i));
    }
    return Literal(title);
}

// Created on first use by Root(), so code here goes through Root() unless it can cope with null.
// The creation reference stays with this variable.
MenuRef gRootMenu = nullptr;
std::vector<MenuRef> gHierarchicalMenus;  // each holds one reference
// Set through NoteContextualMenuTracking; while it is true, ItemChosen sends no command.
bool gChoosingContextually = false;        // a contextual menu answers its choice instead
// Read whenever a window asks for a bar, so it also decides for windows that come after the
// switch.
bool gBarsInDocumentWindows = false;

MenuRef Root() {
    if (!gRootMenu)
        CreateNewMenu(0, 0, &gRootMenu);
    return gRootMenu;
}

// Bars belong to their windows' widgets and can go away with them. The guarded pointers then turn
// null, and RebuildBars sweeps them out before using the list.
std::vector<QPointer<QMenuBar>>& Bars() {
    static std::vector<QPointer<QMenuBar>> bars;
    return bars;
}

// The titles of the root menu's menus: with mnemonics while the PC
// keyboard's meanings are on (Alt and the letter opens the menu on a bar).
void ShowBarTitles() {
    QString taken;
    for (const OpaqueMenuRef::Item& item : Root()->items) {
        if (!item.submenu)
            continue;
        QAction* action = item.submenu->menu->menuAction();
        // The action may still carry a mnemonic from an earlier pass. Going back to the plain
        // title first keeps markers from piling up and lets the letters be dealt out afresh.
        const QString title = WithoutMarkers(action->text());
        // A hidden menu takes no letter, which leaves that letter free for the menus a person can
        // see.
        const bool shown = !(item.submenu->attributes & kMenuAttrHidden);
        action->setText(PCKeyboardMeaningsOn() && shown ? TitleWithMnemonic(title, &taken) : Literal(title));
    }
}

// Each toolkit bar shows the root menu's visible menus, in order.
void RebuildBars() {
    // The bars show the menus' own actions, so setting the titles once changes them on every bar.
    ShowBarTitles();
    auto& bars = Bars();
    bars.erase(std::remove_if(bars.begin(), bars.end(), [](const QPointer<QMenuBar>& bar) { return bar.isNull(); }),
               bars.end());
    for (const QPointer<QMenuBar>& bar : bars) {
        // Emptying and refilling is what picks up a changed order as well as menus that were
        // added, removed, hidden or shown. The actions belong to the menus and outlive the
        // clearing.
        bar->clear();
        for (const OpaqueMenuRef::Item& item : Root()->items)
            if (item.submenu && !(item.submenu->attributes & kMenuAttrHidden))
                bar->addAction(item.submenu->menu->menuAction());
    }
}

// The names of key glyphs, as shortcuts are written.
constexpr struct {
    SInt16 glyph;
    const char* name;
} kGlyphNames[] = {{kMenuTabRightGlyph, "Tab"},        {kMenuEnterGlyph, "Enter"},
                   {kMenuSpaceGlyph, "Space"},         {kMenuDeleteRightGlyph, "Del"},
                   {kMenuReturnGlyph, "Return"},       {kMenuDownwardArrowGlyph, "Down"},
                   {kMenuDeleteLeftGlyph, "Backspace"}, {kMenuLeftArrowGlyph, "Left"},
                   {kMenuUpArrowGlyph, "Up"},          {kMenuRightArrowGlyph, "Right"},
                   {kMenuEscapeGlyph, "Esc"},          {kMenuPageUpGlyph, "PgUp"},
                   {kMenuNorthwestArrowGlyph, "Home"}, {kMenuHelpGlyph, "Help"},
                   {kMenuSoutheastArrowGlyph, "End"},  {kMenuPageDownGlyph, "PgDown"}};

// The function key number (1 to 19) of a glyph; 0 for other glyphs.
int FunctionKeyOfGlyph(SInt16 glyph) {
    // The glyphs come in three separate runs, so each has its own base. The glyph after
    // kMenuF13Glyph, for instance, gives 1 + 13 = 14.
    if (glyph >= kMenuF1Glyph && glyph <= kMenuF12Glyph)
        return glyph - kMenuF1Glyph + 1;
    if (glyph >= kMenuF13Glyph && glyph <= kMenuF15Glyph)
        return glyph - kMenuF13Glyph + 13;
    if (glyph >= kMenuF16Glyph && glyph <= kMenuF19Glyph)
        return glyph - kMenuF16Glyph + 16;
    return 0;
}

// The inverse of FunctionKeyOfGlyph over the same three runs. Numbers outside 1 to 19 give the
// null glyph, so callers may pass any parsed number.
SInt16 GlyphOfFunctionKey(int number) {
    if (number >= 1 && number <= 12)
        return SInt16(kMenuF1Glyph + number - 1);
    if (number >= 13 && number <= 15)
        return SInt16(kMenuF13Glyph + number - 13);
    if (number >= 16 && number <= 19)
        return SInt16(kMenuF16Glyph + number - 16);
    return kMenuNullGlyph;
}

// The display name of a key glyph; empty for glyphs without one.
QString GlyphName(SInt16 glyph) {
    // Function keys are named by number here, which is why kGlyphNames has no entries for them.
    if (const int function = FunctionKeyOfGlyph(glyph))
        return QStringLiteral("F%1").arg(function);
    for (const auto& entry : kGlyphNames)
        if (entry.glyph == glyph)
            return QString::fromLatin1(entry.name);
    return QString();
}

// The key equivalent as the toolkit writes shortcuts: Command is Ctrl,
// Option is Alt and Control is Meta.
QString ShortcutText(const OpaqueMenuRef::Item& item) {
    QString key = GlyphName(item.glyph);
    // The glyph's name wins over the character. Space and control characters are left out because
    // they have no visible form, so a space key shows only through its glyph.
    if (key.isEmpty() && item.commandKey > 0x20)
        key = QString(QChar(char16_t(item.commandKey))).toUpper();
    if (key.isEmpty())
        return QString();
    QString text;
    if (item.modifiers & kMenuControlModifier)
        text += QStringLiteral("Meta+");
    // The flag is inverted: Command is part of the shortcut unless the item opts out. Key "s" with
    // only the Shift modifier reads "Ctrl+Shift+S", while the F5 glyph with only the no-Command
    // flag reads "F5".
    if (!(item.modifiers & kMenuNoCommandModifier))
        text += QStringLiteral("Ctrl+");
    if (item.modifiers & kMenuOptionModifier)
        text += QStringLiteral("Alt+");
    if (item.modifiers & kMenuShiftModifier)
        text += QStringLiteral("Shift+");
    return text + key;
}

// Item indexes count from 1, which leaves 0 to mean that the action is not one of this menu's
// items.
MenuItemIndex IndexOfAction(MenuRef menu, const QAction* action) {
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].action == action)
            return MenuItemIndex(i + 1);
    return 0;
}

// A person chose the item: its command goes to the user focus.
void ItemChosen(MenuRef menu, QAction* action) {
    const MenuItemIndex index = IndexOfAction(menu, action);
    const OpaqueMenuRef::Item* item = menu->itemAt(index);
    // Qt also emits triggered on the menus above the one that was used. The action is not among
    // their items, so their index is 0 and the command goes out once, from the menu that holds the
    // item.
    if (gChoosingContextually || !item || !item->command)
        return;
    HICommand command;
    command.attributes = kHICommandFromMenu;
    command.commandID = item->command;
    command.menu.menuRef = menu;
    command.menu.menuItemIndex = index;
    ProcessHICommand(&command);
}

// Sent to the menu's own target first; ConnectMenu makes the application target its parent.
OSStatus SendMenuEvent(MenuRef menu, UInt32 kind, UInt32 context) {
    StEventRef event(kEventClassMenu, kind);
    SetEventParameter(event, kEventParamDirectObject, typeMenuRef, sizeof menu, &menu);
    SetEventParameterValue(event, kEventParamMenuContext, typeUInt32, context);
    return SendEventToEventTarget(event, &menu->target);
}

// The request describes the item with the same HICommand fields that ItemChosen sends. It goes to
// the user focus, so whoever would carry out the command decides its status. The index counts from
// 1 and must be valid, as it is used unchecked.
OSStatus SendItemStatusRequest(MenuRef menu, MenuItemIndex index, UInt32 context) {
    HICommand command;
    command.attributes = kHICommandFromMenu;
    command.commandID = menu->items[index - 1].command;
    command.menu.menuRef = menu;
    command.menu.menuItemIndex = index;
    StEventRef event(kEventClassCommand, kEventCommandUpdateStatus);
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SetEventParameterValue(event, kEventParamMenuContext, typeUInt32, context);
    return SendEventToEventTarget(event, UserFocusEventTarget());
}

// The menu and item of the key equivalent (searched depth first), or false.
bool FindKeyEquivalent(MenuRef menu, UniChar character, UInt16 keyCode, UInt32 modifiers, MenuRef* outMenu,
                       MenuItemIndex* outItem);

bool MatchesKey(const OpaqueMenuRef::Item& item, UniChar character, UInt16 keyCode, UInt32 modifiers) {
    // An item with neither a character nor a glyph has no key equivalent, and a hidden item's key
    // is ignored. Disabled items do match here; IsMenuKeyEvent looks at their status afterwards.
    if ((!item.commandKey && !item.glyph) || (item.attributes & kMenuItemAttrHidden))
        return false;
    UInt32 wanted = item.modifiers & kMenuNoCommandModifier ? 0 : cmdKey;
    if (item.modifiers & kMenuShiftModifier)
        wanted |= shiftKey;
    if (item.modifiers & kMenuOptionModifier)
        wanted |= optionKey;
    if (item.modifiers & kMenuControlModifier)
        wanted |= controlKey;
    // The four modifiers must agree exactly, so Command-Shift-S does not choose an item whose key
    // is Command-S. Other bits, such as caps lock, are masked out.
    if ((modifiers & (cmdKey | shiftKey | optionKey | controlKey)) != wanted)
        return false;
    UInt8 glyphCharacter = 0;
    SInt16 glyphKeyCode = 0;
    // A known glyph decides alone, and the item's character is then not consulted. Every function
    // key shares one character code, so those are told apart by key code.
    if (item.glyph && KeyGlyphCharacter(item.glyph, &glyphCharacter, &glyphKeyCode))
        return glyphCharacter == kFunctionKeyCharacter ? glyphKeyCode == keyCode : glyphCharacter == character;
    const auto lower = [](UniChar c) { return c >= u'A' && c <= u'Z' ? UniChar(c - u'A' + u'a') : c; };
    // Case is ignored because Shift, already compared above, may have changed the typed letter.
    // The test for a nonzero key stops an item with only an unknown glyph from matching an event
    // without a character.
    return item.commandKey && lower(item.commandKey) == lower(character);
}

bool FindKeyEquivalent(MenuRef menu, UniChar character, UInt16 keyCode, UInt32 modifiers, MenuRef* outMenu,
                       MenuItemIndex* outItem) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const OpaqueMenuRef::Item& item = menu->items[i];
        if (item.submenu) {
            // An item with a submenu stands only for what is inside it. Its own key equivalent is
            // never tested.
            if (FindKeyEquivalent(item.submenu.get(), character, keyCode, modifiers, outMenu, outItem))
                return true;
            continue;
        }
        if (MatchesKey(item, character, keyCode, modifiers)) {
            *outMenu = menu;
            *outItem = MenuItemIndex(i + 1);
            return true;
        }
    }
    return false;
}

// Finds the occurrence that *remaining counts down to. The counter is shared through the
// recursion, so matches inside a submenu count before those in the items after it. It must start
// at 1 or more, since 0 would wrap round.
bool FindCommand(MenuRef menu, MenuCommand command, UInt32* remaining, MenuRef* outMenu, MenuItemIndex* outItem) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const OpaqueMenuRef::Item& item = menu->items[i];
        if (item.command == command && --*remaining == 0) {
            *outMenu = menu;
            *outItem = MenuItemIndex(i + 1);
            return true;
        }
        // The item itself was counted above, so a parent item comes before its submenu's items in
        // the numbering.
        if (item.submenu && FindCommand(item.submenu.get(), command, remaining, outMenu, outItem))
            return true;
    }
    return false;
}

// The menu and its submenus, depth first, each retained by the list.
void CollectMenus(MenuRef menu, std::vector<MenuRef>* menus) {
    // The list keeps its own references because handlers run while it is being walked, and one of
    // them may drop a menu that is still to come.
    RetainMenu(menu);
    menus->push_back(menu);
    for (const OpaqueMenuRef::Item& item : menu->items)
        if (item.submenu)
            CollectMenus(item.submenu.get(), menus);
}

// Each menu that will be searched hears kEventMenuMatchKey first, so that
// menus filled late have their items (and keys) before the search.
void SendMatchKeyEvents(MenuRef start, EventRef keyEvent) {
    std::vector<MenuRef> menus;
    CollectMenus(start, &menus);
    // The list was gathered beforehand, so a submenu that a handler adds now is searched later but
    // does not get this event itself.
    for (MenuRef menu : menus) {
        StEventRef event(kEventClassMenu, kEventMenuMatchKey);
        SetEventParameter(event, kEventParamDirectObject, typeMenuRef, sizeof menu, &menu);
        SetEventParameter(event, kEventParamEventRef, typeEventRef, sizeof keyEvent, &keyEvent);
        SetEventParameterValue(event, kEventParamMenuContext, typeUInt32, UInt32(kMenuContextKeyMatching));
        SendEventToEventTarget(event, &menu->target);
    }
    for (MenuRef menu : menus)
        ReleaseMenu(menu);
}

// Every item carrying the command, in the menu and its submenus.
template <class Visit> void ForEachItemWithCommand(MenuRef menu, MenuCommand command, Visit visit) {
    // Plain indexes are used because the visitor gets the menu and a position counted from 1, not
    // the item. An item's own command is visited before its submenu.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (menu->items[i].command == command)
            visit(menu, MenuItemIndex(i + 1));
        if (menu->items[i].submenu)
            ForEachItemWithCommand(menu->items[i].submenu.get(), command, visit);
    }
}

void AttachBar(MacWindow* window) {
    // A window gets one bar at most, so attaching again does nothing.
    if (window->menuBar)
        return;
    auto* bar = new QMenuBar(window->widget);
    // On platforms with a bar at the top of the screen, Qt would otherwise move the menus there
    // instead of showing them in the window.
    bar->setNativeMenuBar(false);
    // The bar has to be in the list before RebuildBars so that it is filled with menus. The
    // measurements below depend on those titles.
    Bars().push_back(bar);
    RebuildBars();
    window->menuBar = bar;
    // Polishing applies the style and font before the bar is measured, since it has not been shown
    // yet.
    bar->ensurePolished();
    bar->resize(window->content.width(), bar->sizeHint().height());
    // The minimum of one text line plus 8 keeps a usable height when the root menu has nothing to
    // show. With a font 16 high, the bar is at least 24 high.
    window->menuBarHeight = std::max(bar->heightForWidth(window->content.width()), bar->fontMetrics().height() + 8);
    window->widget->setGeometry(window->WidgetGeometry());
    bar->setGeometry(0, 0, window->content.width(), window->menuBarHeight);
    // Qt does not show a child by itself when it is added to a parent that is already visible.
    bar->show();
    WindowViewsFollowContent(window);
}

}  // namespace

void ShowMenuItem(OpaqueMenuRef::Item& item) {
    const QString shortcut = ShortcutText(item);
    // QMenu puts the text after a tab in the shortcut column. This is display only: no QAction
    // shortcut is set, and key presses are matched by IsMenuKeyEvent.
    item.action->setText(shortcut.isEmpty() ? Literal(item.text) : Literal(item.text) + QLatin1Char('\t') + shortcut);
}

void ConnectMenu(MenuRef menu) {
    menu->target.parent = [] { return GetApplicationEventTarget(); };
    // Naming the QMenu as the context ties both connections to its lifetime, so the captured menu
    // pointer is not used through them once the QMenu is gone.
    QObject::connect(menu->menu.get(), &QMenu::triggered, menu->menu.get(),
                     [menu](QAction* action) { ItemChosen(menu, action); });
    QObject::connect(menu->menu.get(), &QMenu::aboutToShow, menu->menu.get(),
                     [menu] { UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown); });
}

void NoteContextualMenuTracking(bool tracking) { gChoosingContextually = tracking; }

void MenuBarMnemonicsChanged() { RebuildBars(); }

// ---------------------------------------------------------------------------
// The root menu

MenuRef AcquireRootMenu() {
    MenuRef root = Root();
    // The caller gets a reference of its own and has to release it; the one in gRootMenu is
    // untouched.
    RetainMenu(root);
    return root;
}

OSStatus InsertMenu(MenuRef menu, MenuID beforeID) {
    if (!menu)
        return paramErr;
    // Inserting a menu that is already in place succeeds without moving it or taking a second
    // reference.
    if (GetMenuRef(GetMenuID(menu)) == menu)
        return noErr;
    // This one reference goes either to gHierarchicalMenus or to the root item's shared pointer,
    // whose deleter gives it back.
    RetainMenu(menu);
    if (beforeID == kInsertHierarchicalMenu) {
        gHierarchicalMenus.push_back(menu);
        return noErr;
    }
    // The root's item holds the reference; the bars show the menu's own action
    // (which carries its title), so the item's action does not take the menu.
    MenuRef root = Root();
    AppendMenuItemTextWithCFString(root, nullptr, 0, 0, nullptr);
    root->items.back().submenu = std::shared_ptr<OpaqueMenuRef>(menu, [](OpaqueMenuRef* m) { ReleaseMenu(m); });
    auto& items = root->items;
    // The search stops short of the new item, which is last. An ID of 0 or one that isn't found
    // ends on that item, and the rotation then leaves it at the end.
    auto before = std::find_if(items.begin(), items.end() - 1, [beforeID](const OpaqueMenuRef::Item& item) {
        return beforeID != 0 && item.submenu && item.submenu->menuID == beforeID;
    });
    // Moves the new item in front of the one found and keeps the rest in order: A, B, C, new with
    // B found becomes A, new, B, C.
    std::rotate(before, items.end() - 1, items.end());
    RebuildBars();
    return noErr;
}

void DeleteMenu(MenuID menuID) {
    MenuRef root = Root();
    // The bar is searched before the hierarchical list and only the first match is removed, in the
    // same order as GetMenuRef.
    for (size_t i = 0; i < root->items.size(); ++i)
        if (root->items[i].submenu && root->items[i].submenu->menuID == menuID) {
            DeleteMenuItem(root, MenuItemIndex(i + 1));
            RebuildBars();
            return;
        }
    auto found = std::find_if(gHierarchicalMenus.begin(), gHierarchicalMenus.end(),
                              [menuID](MenuRef menu) { return menu->menuID == menuID; });
    if (found != gHierarchicalMenus.end()) {
        MenuRef menu = *found;
        // Taken out of the list before the release, which may free the menu.
        gHierarchicalMenus.erase(found);
        ReleaseMenu(menu);
    }
}

void ClearMenuBar() {
    if (gRootMenu)
        DeleteMenuItems(gRootMenu, 1, CountMenuItems(gRootMenu));
    // Gives back the reference that InsertMenu took for each of these menus.
    for (MenuRef menu : gHierarchicalMenus)
        ReleaseMenu(menu);
    gHierarchicalMenus.clear();
    RebuildBars();
}

MenuRef GetMenuRef(MenuID menuID) {
    // Looks at the bar's own menus and the hierarchical list, not inside submenus. A menu on the
    // bar wins over a hierarchical one with the same ID. The result is not retained for the
    // caller.
    for (const OpaqueMenuRef::Item& item : Root()->items)
        if (item.submenu && item.submenu->menuID == menuID)
            return item.submenu.get();
    for (MenuRef menu : gHierarchicalMenus)
        if (menu->menuID == menuID)
            return menu;
    return nullptr;
}

void DrawMenuBar() { RebuildBars(); }

OSStatus HMGetHelpMenu(MenuRef* outHelpMenu, MenuItemIndex* outFirstCustomItemIndex) {
    MenuRef menu = GetMenuRef(kHMHelpMenuID);
    // The menu is made on the first request and found by its ID after that, unless it has been
    // deleted in the meantime.
    if (!menu) {
        if (OSStatus status = CreateNewMenu(kHMHelpMenuID, 0, &menu))
            return status;
        SetMenuTitleWithCFString(menu, CFSTR("Help"));
        // The value comes from the bundle's information dictionary and may be missing or of
        // another type, so it is checked before being used as a string. It is borrowed and must
        // not be released.
        auto name = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(), kCFBundleNameKey));
        CFStringRef text = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ Help"),
                                                    name && CFGetTypeID(name) == CFStringGetTypeID() ? name : CFSTR("Application"));
        MenuItemIndex item = 0;
        AppendMenuItemTextWithCFString(menu, text, 0, kHICommandAppHelp, &item);
        CFRelease(text);
        // The 0 puts the menu after those already on the bar.
        InsertMenu(menu, 0);
        ReleaseMenu(menu);  // the bar holds it
    }
    if (outHelpMenu)
        *outHelpMenu = menu;
    // The position just past the current end, which is 2 right after the menu is created with its
    // single item.
    if (outFirstCustomItemIndex)
        *outFirstCustomItemIndex = MenuItemIndex(CountMenuItems(menu) + 1);
    return noErr;
}

OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title) {
    if (!menu || !title)
        return paramErr;
    menu->menu->setTitle(Literal(ToQString(title)));
    // The bars share the menu's action, so a new title needs no rebuild, but mnemonics may have to
    // be dealt out again.
    if (GetMenuRef(menu->menuID) == menu)
        ShowBarTitles();
    return noErr;
}

OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle) {
    if (!menu || !outTitle)
        return paramErr;
    // On a bar the title may carry a mnemonic, so "&File" has to be turned back into "File". The
    // string is created here and the caller releases it.
    const QString title = WithoutMarkers(menu->menu->title());
    *outTitle = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(title.utf16()),
                                             CFIndex(title.size()));
    return noErr;
}

OSStatus ChangeMenuAttributes(MenuRef menu, MenuAttributes setTheseAttributes, MenuAttributes clearTheseAttributes) {
    if (!menu)
        return paramErr;
    // Clearing comes last, so an attribute named in both arguments ends up cleared.
    menu->attributes = (menu->attributes | setTheseAttributes) & ~clearTheseAttributes;
    menu->menu->setSeparatorsCollapsible((menu->attributes & kMenuAttrCondenseSeparators) != 0);
    // The hidden attribute may have changed, which alters the set of menus on the bars and the
    // letters available to them.
    RebuildBars();
    return noErr;
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
    if (!menu)
        return false;
    // Index 0 asks about the menu as a whole. For other indexes the answer covers the item alone,
    // so callers that need both test menu->enabled as well.
    if (item == 0)
        return menu->enabled;
    const OpaqueMenuRef::Item* entry = menu->itemAt(item);
    return entry && !(entry->attributes & kMenuItemAttrDisabled);
}

// ---------------------------------------------------------------------------
// Commands and key equivalents of items

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand command) {
    return ChangeShownItem(menu, item, [command](OpaqueMenuRef::Item& entry) { entry.command = command; });
}

OSStatus SetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean virtualKey, UInt16 key) {
    // Keys are given by character or by glyph here, not by virtual key code.
    if (virtualKey)
        return menu && menu->itemAt(item) ? OSStatus(paramErr) : OSStatus(menuItemNotFoundErr);
    // A key of 0 takes the character away and leaves the item to be matched by its glyph, if it
    // has one.
    return ChangeShownItem(menu, item, [key](OpaqueMenuRef::Item& entry) { entry.commandKey = key; });
}

OSStatus GetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, Boolean getVirtualKey, UInt16* outKey) {
    // A request for the virtual key passes no destination on, so *outKey is left unwritten.
    return ReadItemField(menu, item, getVirtualKey ? nullptr : outKey,
                         [](const OpaqueMenuRef::Item& entry) { return entry.commandKey; });
}

OSStatus SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16 glyph) {
    // Where the glyph is a known one, it takes precedence over the command character both in the
    // text shown and in matching.
    return ChangeShownItem(menu, item, [glyph](OpaqueMenuRef::Item& entry) { entry.glyph = glyph; });
}

OSStatus GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16* outGlyph) {
    return ReadItemField(menu, item, outGlyph, [](const OpaqueMenuRef::Item& entry) { return entry.glyph; });
}

// Translates a glyph into what a key event would carry. Both outputs are written even on failure,
// so neither pointer may be null.
bool KeyGlyphCharacter(SInt16 glyph, UInt8* outCharacter, SInt16* outKeyCode) {
    static constexpr struct {
        UInt8 character;
        SInt16 glyph;
    } kGlyphs[] = {{1, kMenuNorthwestArrowGlyph}, {3, kMenuEnterGlyph},          {4, kMenuSoutheastArrowGlyph},
                   {5, kMenuHelpGlyph},           {8, kMenuDeleteLeftGlyph},     {9, kMenuTabRightGlyph},
                   {11, kMenuPageUpGlyph},        {12, kMenuPageDownGlyph},      {13, kMenuReturnGlyph},
                   {27, kMenuEscapeGlyph},        {28, kMenuLeftArrowGlyph},     {29, kMenuRightArrowGlyph},
                   {30, kMenuUpArrowGlyph},       {31, kMenuDownwardArrowGlyph}, {32, kMenuSpaceGlyph},
                   {127, kMenuDeleteRightGlyph}};
    // The function keys' virtual key codes, F1 to F19.
    static constexpr SInt16 kFunctionKeys[] = {122, 120, 99,  118, 96,  97, 98, 100, 101, 109,
                                               103, 111, 105, 107, 113, 106, 64, 79,  80};
    *outCharacter = 0;
    *outKeyCode = 0;
    for (const auto& entry : kGlyphs)
        if (entry.glyph == glyph) {
            *outCharacter = entry.character;
            // The key code stays 0 here, because these keys are recognised by their character.
            return true;
        }
    // Function keys yield the shared character plus a key code from the table. F5 gives number 5,
    // so entry 4, which is 96.
    const int function = FunctionKeyOfGlyph(glyph);
    if (!function)
        return false;
    *outCharacter = kFunctionKeyCharacter;
    *outKeyCode = kFunctionKeys[function - 1];
    return true;
}

SInt16 MenuKeyGlyphNamed(const char* name) {
    // A null name is treated as empty and ends as the null glyph. The comparison is
    // case-sensitive, so "Tab" is found but "tab" is not.
    const QString wanted = QString::fromUtf8(name ? name : "");
    for (const auto& entry : kGlyphNames)
        if (wanted == QLatin1String(entry.name))
            return entry.glyph;
    bool number = false;
    // The whole rest of the name must be a number: "F5" gives 5, while "Foo" leaves the flag
    // false. "F20" does parse, but GlyphOfFunctionKey turns it into the null glyph.
    const int function = wanted.startsWith(QLatin1Char('F')) ? wanted.mid(1).toInt(&number) : 0;
    return number ? GlyphOfFunctionKey(function) : SInt16(kMenuNullGlyph);
}

OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand command, UInt32 index, MenuRef* outMenu,
                                     MenuItemIndex* outIndex) {
    MenuRef found = nullptr;
    MenuItemIndex item = 0;
    // Occurrences count from 1, and 0 is taken as 1. The countdown in FindCommand depends on this.
    UInt32 remaining = index ? index : 1;
    // With no menu given, the search covers the bar. Menus in the hierarchical list are reached
    // only where they are also an item's submenu.
    if (!FindCommand(menu ? menu : Root(), command, &remaining, &found, &item))
        return menuItemNotFoundErr;
    if (outMenu)
        *outMenu = found;
    if (outIndex)
        *outIndex = item;
    return noErr;
}

void EnableMenuCommand(MenuRef menu, MenuCommand command) {
    // Every item with the command changes, not just the first, so duplicates in different menus
    // stay in step.
    ForEachItemWithCommand(menu ? menu : Root(), command, [](MenuRef m, MenuItemIndex i) { EnableMenuItem(m, i); });
}

void DisableMenuCommand(MenuRef menu, MenuCommand command) {
    ForEachItemWithCommand(menu ? menu : Root(), command, [](MenuRef m, MenuItemIndex i) { DisableMenuItem(m, i); });
}

Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand command) {
    MenuRef found = nullptr;
    MenuItemIndex item = 0;
    // Only the first item carrying the command is asked, and a command that no item carries counts
    // as disabled.
    return GetIndMenuItemWithCommandID(menu, command, 1, &found, &item) == noErr && IsMenuItemEnabled(found, item);
}

// The target is part of the menu itself, so the pointer is good only as long as the menu exists.
EventTargetRef GetMenuEventTarget(MenuRef menu) { return menu ? &menu->target : nullptr; }

// ---------------------------------------------------------------------------
// Opening, key matching and choosing

OSStatus UpdateMenuItemsStatus(MenuRef menu, UInt32 context) {
    if (!menu)
        return paramErr;
    // Handlers run below and may give up the last outside reference, so the menu is held until the
    // loop is done.
    RetainMenu(menu);
    // Populating comes first because it may add items, which the two later steps must then cover.
    SendMenuEvent(menu, kEventMenuPopulate, context);
    SendMenuEvent(menu, kEventMenuEnableItems, context);
    // The size is read again on each pass because a status handler may change the items. Items
    // without a command get no request.
    for (MenuItemIndex i = 1; i <= menu->items.size(); ++i)
        if (menu->items[i - 1].command)
            SendItemStatusRequest(menu, i, context);
    ReleaseMenu(menu);
    return noErr;
}

Boolean IsMenuKeyEvent(MenuRef startMenu, EventRef event, MenuEventOptions options, MenuRef* outMenu,
                       MenuItemIndex* outItem) {
    // The zeros stand if the event lacks a parameter, in which case it counts as having no
    // modifiers.
    UInt32 modifiers = 0;
    UInt32 keyCode = 0;
    UniChar typed[4] = {};
    ByteCount size = 0;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
    if (GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr, sizeof typed, &size, typed) !=
        noErr)
        typed[0] = 0;
    // This has to come before the search, or the keys of menus filled on demand would be missed.
    // It happens for a query too.
    SendMatchKeyEvents(startMenu ? startMenu : Root(), event);
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    if (!FindKeyEquivalent(startMenu ? startMenu : Root(), typed[0], UInt16(keyCode), modifiers, &menu, &item))
        return false;
    if (outMenu)
        *outMenu = menu;
    if (outItem)
        *outItem = item;
    // A query reports that the key belongs to an item, even a disabled one, and asks for no
    // status.
    if (options & kMenuEventQueryOnly)
        return true;
    // The item's status as the program says it now, for a key, not a shown menu.
    SendMenuEvent(menu, kEventMenuEnableItems, kMenuContextKeyMatching);
    if (menu->items[item - 1].command)
        SendItemStatusRequest(menu, item, kMenuContextKeyMatching);
    // The outputs are already set at this point, so a false result can still name the matching
    // item when it or its menu is disabled.
    return menu->enabled && IsMenuItemEnabled(menu, item);
}

Boolean ChooseMenuItem(MenuRef menu, MenuItemIndex item) {
    OpaqueMenuRef::Item* entry = menu ? menu->itemAt(item) : nullptr;
    if (!entry)
        return false;
    UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
    if (!menu->enabled || !IsMenuItemEnabled(menu, item))
        return false;
    entry->action->trigger();
    return true;
}

// ---------------------------------------------------------------------------
// Toolkit menu bars in windows

void ShowMenuBarInDocumentWindows(bool show) {
    // Set before the loop because AttachMenuBarIfWanted reads it. Switching it off removes no bar;
    // it only stops further windows from getting one.
    gBarsInDocumentWindows = show;
    if (!show)
        return;
    for (MacWindow* window : WindowOrder())
        AttachMenuBarIfWanted(window);
}

void AttachMenuBarIfWanted(MacWindow* window) {
    // Windows of other classes get no bar, and a null window is ignored.
    if (gBarsInDocumentWindows && window && window->windowClass == kDocumentWindowClass)
        AttachBar(window);
}

Boolean WindowHasMenuBar(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    return w && w->menuBar;
}
