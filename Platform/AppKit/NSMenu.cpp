#include "AppKit/NSMenu.h"

NSMenuItem::NSMenuItem(NSString* title, NSControlAction action) : fAction(action) { setTitle(title); }

NSMenuItem* NSMenuItem::separatorItem() {
    auto* item = new NSMenuItem(NSSTR(""), nullptr);
    item->fSeparator = true;
    item->fEnabled = false;
    return static_cast<NSMenuItem*>(item->autorelease());
}

void NSMenuItem::setTitle(NSString* title) {
    fTitle.reset(static_cast<NSString*>((title ? title : NSSTR(""))->copy()));
}

void NSMenuItem::setRepresentedObject(NSObject* object) {
    if (object)
        CFRetain(object);
    fRepresented.reset(object);
}

NSMenu::NSMenu(NSString*) : fItems(static_cast<NSMutableArray*>(NSMutableArray::array()->retain())) {}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const {
    if (index < 0 || index >= numberOfItems())
        return nullptr;
    return static_cast<NSMenuItem*>(fItems->objectAtIndex(NSUInteger(index)));
}

void NSMenu::addItem(NSMenuItem* item) {
    if (item)
        fItems->addObject(item);
}

void NSMenu::performActionForItemAtIndex(NSInteger index) {
    NSMenuItem* item = itemAtIndex(index);
    if (item && item->isEnabled() && item->action())
        item->action()(item->target(), item);
}
