/*
 * Keeps trees of menus and items, and shows one by building a parallel tree of toolbox menus for
 * the time of a pop-up. The two trees are matched by position alone: toolbox item n stands for
 * item n - 1 of the NSMenu. The choice comes back as a menu ID and an item index, which are traced
 * to an NSMenuItem, checked for being enabled and then performed. A menu retains its items and an
 * item its submenu, while the item's pointer back to its menu is not retained and is cleared when
 * the menu lets the item go.
 */
#include "AppKit/NSMenu.h"

#include "CoreFoundation/NSRetainedSlot.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"
#include "HIToolbox/Menus.h"

#include <algorithm>

namespace {

NSString* CopyOrNil(NSString* string) { return string ? static_cast<NSString*>(string->copy()) : nullptr; }

}  // namespace

// A nil title or key equivalent becomes an empty string, which lets the destructor and setTitle
// release these fields without testing them.
NSMenuItem::NSMenuItem(NSString* title, SEL action, NSString* keyEquivalent)
    : fTitle(CopyOrNil(title ? title : NSSTR(""))),
      fKeyEquivalent(CopyOrNil(keyEquivalent ? keyEquivalent : NSSTR(""))),
      fAction(action) {}

NSMenuItem::NSMenuItem(NSString* title, NSControlAction action) : NSMenuItem(title, nullptr, NSSTR("")) {
    fControlAction = action;
}

void NSMenuItem::setRepresentedObject(NSObject* object) { NSReplaceRetained(fRepresented, object); }

NSMenuItem::~NSMenuItem() {
    NSReplaceRetained(fRepresented, static_cast<NSObject*>(nullptr));
    fTitle->release();
    fKeyEquivalent->release();
    NSReplaceRetained(fFont, static_cast<NSFont*>(nullptr));
    NSReplaceRetained(fSubmenu, static_cast<NSMenu*>(nullptr));
}

NSMenuItem* NSMenuItem::separatorItem() {
    auto* item = new NSMenuItem(NSSTR(""), nullptr, NSSTR(""));
    item->fSeparator = true;
    item->fEnabled = false;
    return static_cast<NSMenuItem*>(item->autorelease());
}

// The copy belongs to no menu yet, since fMenu is left out, and so can be inserted in one. The
// target is shared and stays unretained. The submenu is copied in depth, and the local reference
// to it is given up once the new item holds it.
NSObject* NSMenuItem::copy() const {
    auto* item = new NSMenuItem(fTitle, fAction, fKeyEquivalent);
    NSReplaceRetained(item->fFont, fFont);
    item->fTarget = fTarget;
    item->fControlAction = fControlAction;
    item->setRepresentedObject(fRepresented);
    item->fEnabled = fEnabled;
    item->fSeparator = fSeparator;
    item->fTag = fTag;
    if (fSubmenu) {
        auto* submenu = static_cast<NSMenu*>(fSubmenu->copy());
        item->setSubmenu(submenu);
        submenu->release();
    }
    return item;
}

void NSMenuItem::setTitle(NSString* title) {
    // Copied before the old title is released, so that passing the item's own title() works.
    NSString* copy = CopyOrNil(title ? title : NSSTR(""));
    fTitle->release();
    fTitle = copy;
}

void NSMenuItem::setAttributedTitle(NSString* title, NSFont* font) {
    setTitle(title);
    NSReplaceRetained(fFont, font);
}

void NSMenuItem::setSubmenu(NSMenu* menu) { NSReplaceRetained(fSubmenu, menu); }

// ---------------------------------------------------------------------------

NSMenu::NSMenu(NSString* title) : fTitle(CopyOrNil(title ? title : NSSTR(""))) {}

// Items can outlive the menu when someone else retains them, so removeAllItems also clears their
// pointers back to it.
NSMenu::~NSMenu() {
    removeAllItems();
    fTitle->release();
    NSReplaceRetained(fFont, static_cast<NSFont*>(nullptr));
}

// Copies the items in order, through addItem, so that the new items point to the new menu. The
// delegate is not carried over.
NSObject* NSMenu::copy() const {
    auto* menu = new NSMenu(fTitle);
    menu->fAutoenables = fAutoenables;
    menu->setFont(fFont);
    for (NSMenuItem* item : fItems) {
        auto* copy = static_cast<NSMenuItem*>(item->copy());
        menu->addItem(copy);
        copy->release();
    }
    return menu;
}

void NSMenu::setFont(NSFont* font) { NSReplaceRetained(fFont, font); }

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const {
    return index >= 0 && index < numberOfItems() ? fItems[size_t(index)] : nullptr;
}

void NSMenu::addItem(NSMenuItem* item) { insertItemAtIndex(item, numberOfItems()); }

void NSMenu::insertItemAtIndex(NSMenuItem* item, NSInteger index) {
    // An item sits in one menu at a time: one that already has a menu is ignored, and it is
    // neither moved nor retained again.
    if (!item || item->fMenu)
        return;
    item->retain();
    item->fMenu = this;
    // With 3 items, index 9 becomes 3 (append) and -1 becomes 0 (front).
    index = std::clamp<NSInteger>(index, 0, numberOfItems());
    fItems.insert(fItems.begin() + index, item);
}

NSMenuItem* NSMenu::addItemWithTitle(NSString* title, SEL action, NSString* keyEquivalent) {
    auto* item = new NSMenuItem(title, action, keyEquivalent);
    addItem(item);
    // The menu's own reference keeps the item alive after this release, so the returned pointer is
    // good for as long as the menu holds the item.
    item->release();
    return item;
}

void NSMenu::removeAllItems() {
    for (NSMenuItem* item : fItems) {
        item->fMenu = nullptr;
        item->release();
    }
    fItems.clear();
}

// The tests run in order of precedence. A separator can never be chosen; without automatic
// enabling the item's flag decides; a validating target decides even for an item without an
// action; otherwise an action of either kind or a submenu is enough, and the item's flag is not
// consulted.
bool NSMenu::isItemEnabled(NSMenuItem* item) const {
    if (!item || item->isSeparatorItem())
        return false;
    if (!fAutoenables)
        return item->isEnabled();
    if (auto* validation = dynamic_cast<NSMenuItemValidation*>(item->target()))
        return validation->validateMenuItem(item);
    return item->action() != nullptr || item->controlAction() != nullptr || item->submenu() != nullptr;
}

void NSMenu::performActionForItem(NSMenuItem* item) {
    if (!item)
        return;
    // The function takes precedence over the selector and is called even with a nil target. A
    // selector needs a target that is an NSActionTarget; without one nothing happens.
    if (item->controlAction())
        item->controlAction()(item->target(), item);
    else if (auto* target = dynamic_cast<NSActionTarget*>(item->target()); target && item->action())
        target->performAction(item->action(), item);
}

void NSMenu::performActionForItemAtIndex(NSInteger index) {
    NSMenuItem* item = itemAtIndex(index);
    if (!item || !item->isEnabled() || item->isSeparatorItem())
        return;
    // The action may remove the item from its menu, which could drop the last reference while the
    // item is still in use as the sender.
    item->retain();
    performActionForItem(item);
    item->release();
}

namespace {

// The toolbox menu showing the menu's items (+1); items map to the menu's
// items by index, submenus alike, each (sub)menu with an ID of its own.
MenuRef MakeMenuRef(const NSMenu* menu, MenuID& nextID) {
    // The ID counter is passed by reference through the recursion, so IDs are handed out depth
    // first: the root gets 1, its first submenu 2, a submenu inside that 3, and the root's next
    // submenu 4.
    MenuRef ref = nullptr;
    if (CreateNewMenu(nextID++, 0, &ref) != noErr)
        return nullptr;
    SetMenuTitleWithCFString(ref, menu->title());
    for (NSMenuItem* item : menu->itemArray()) {
        AppendMenuItemTextWithCFString(ref, item->title(), item->isSeparatorItem() ? MenuItemAttributes(kMenuItemAttrSeparator) : MenuItemAttributes(0), 0,
                                       nullptr);
        // The item was just appended, so the count is its index, starting from 1.
        const MenuItemIndex index = CountMenuItems(ref);
        // Enabling is worked out here, once per pop-up, so validating targets are asked while the
        // menu is being built.
        if (!menu->isItemEnabled(item))
            DisableMenuItem(ref, index);
        if (item->submenu()) {
            if (MenuRef submenu = MakeMenuRef(item->submenu(), nextID)) {
                SetMenuItemHierarchicalMenu(ref, index, submenu);
                // The parent item keeps its own reference to the submenu, so releasing the parent
                // later frees the whole tree.
                ReleaseMenu(submenu);
            }
        }
    }
    return ref;
}

// The item of the menu (or its submenus) at the chosen place of the toolbox menu.
NSMenuItem* ItemChosen(const NSMenu* menu, MenuRef ref, MenuRef chosen, MenuItemIndex index) {
    // Toolbox indexes start at 1 and those of NSMenu at 0: choosing item 3 gives itemAtIndex(2).
    // The search walks both trees in step, so the NSMenu must not have changed since the toolbox
    // menu was built from it.
    if (ref == chosen)
        return menu->itemAtIndex(NSInteger(index) - 1);
    for (size_t i = 0; i < menu->itemArray().size(); ++i) {
        NSMenuItem* item = menu->itemArray()[i];
        MenuRef submenu = nullptr;
        if (item->submenu() && GetMenuItemHierarchicalMenu(ref, MenuItemIndex(i + 1), &submenu) == noErr && submenu)
            if (NSMenuItem* found = ItemChosen(item->submenu(), submenu, chosen, index))
                return found;
    }
    return nullptr;
}

// Finds the toolbox menu for the ID the selection reports, looking at the menu itself and then
// depth first through its submenus; null when none has it.
MenuRef MenuWithID(MenuRef ref, MenuID id) {
    if (GetMenuID(ref) == id)
        return ref;
    for (UInt16 i = 1; i <= CountMenuItems(ref); ++i) {
        MenuRef submenu = nullptr;
        if (GetMenuItemHierarchicalMenu(ref, i, &submenu) == noErr && submenu)
            if (MenuRef found = MenuWithID(submenu, id))
                return found;
    }
    return nullptr;
}

}  // namespace

bool NSMenu::popUpMenuPositioningItem(NSMenuItem*, NSPoint location, NSView* view) {
    NSWindow* window = view ? view->window() : nullptr;
    HIRect content = CGRectMake(0, 0, 0, 0);
    if (window)
        HIWindowGetBounds(window->windowRef(), kWindowContentRgn, kHICoordSpace72DPIGlobal, &content);
    const NSPoint inContent = view ? view->convertPointToView(location, nullptr) : location;
    // Point takes the vertical coordinate first. With the content area at (100, 50) and the point
    // at (20, 30) inside it, this is {80, 120}. Without a window the origin stays zero and the
    // location is taken as global.
    const Point global = {SInt16(content.origin.y + inContent.y), SInt16(content.origin.x + inContent.x)};
    MenuID firstID = 1;
    MenuRef ref = MakeMenuRef(this, firstID);
    if (!ref)
        return false;
    UInt32 selectionType = 0;
    MenuID menuID = 0;
    MenuItemIndex index = 0;
    const OSStatus status =
        ContextualMenuSelect(ref, global, false, 0, nullptr, nullptr, &selectionType, &menuID, &index);
    NSMenuItem* chosen = nullptr;
    // Index 0 means nothing was picked, so chosen stays nil and the caller gets false.
    if (status == noErr && index > 0)
        if (MenuRef chosenMenu = MenuWithID(ref, menuID))
            chosen = ItemChosen(this, ref, chosenMenu, index);
    // Released only after the lookup, which still needs the toolbox menus; the chosen item belongs
    // to the NSMenu tree and is unaffected.
    ReleaseMenu(ref);
    // The item's own menu is asked, which may be a submenu with a different automatic enabling
    // setting from this one.
    if (!chosen || !chosen->menu() || !chosen->menu()->isItemEnabled(chosen))
        return false;
    chosen->retain();
    performActionForItem(chosen);
    chosen->release();
    return true;
}

bool NSMenu::popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view) {
    if (!menu || !event)
        return false;
    // The event's location is in window coordinates, and popUpMenuPositioningItem expects those of
    // the view, which it converts back itself.
    const NSPoint location = view ? view->convertPointFromView(event->locationInWindow(), nullptr)
                                  : event->locationInWindow();
    return menu->popUpMenuPositioningItem(nullptr, location, view);
}
