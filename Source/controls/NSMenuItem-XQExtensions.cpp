/*
 * Creates plain menu items and section headers, and supplies the one target that all headers
 * share. The header's action string links the two halves: it is set on the item and recognised
 * again in performAction.
 */
#include "controls/NSMenuItem-XQExtensions.h"

#include "foundation/AppIdentity.h"

#include <cstring>

namespace {

constexpr SEL kHeaderSelection = "sectionHeaderItemSelection:";

}  // namespace

namespace NSMenuItemXQExtensions {

NSMenuItem* menuItemWithTitle(NSString* title) {
    return static_cast<NSMenuItem*>((new NSMenuItem(title, nullptr, NSSTR("")))->autorelease());
}

NSMenuItem* menuItemWithTitle(NSString* title, NSFont* font) {
    NSMenuItem* item = menuItemWithTitle(title);
    if (font)
        item->setAttributedTitle(title, font);
    return item;
}

NSMenuItem* sectionHeaderItemWithTitle(NSString* title) {
    auto* item = new NSMenuItem(title, kHeaderSelection, NSSTR(""));
    item->setEnabled(false);
    item->setTarget(XQMenuHeaderItemDelegate::sharedDelegate());
    return static_cast<NSMenuItem*>(item->autorelease());
}

}  // namespace NSMenuItemXQExtensions

XQMenuHeaderItemDelegate* XQMenuHeaderItemDelegate::sharedDelegate() {
    // Created at the first call and never released, so headers can point at it for the life of the
    // program.
    static XQMenuHeaderItemDelegate* shared = new XQMenuHeaderItemDelegate;
    return shared;
}

void XQMenuHeaderItemDelegate::performAction(SEL action, NSObject*) {
    // Selectors are C strings here and are compared by content, since equal names may have
    // different addresses.
    if (action && std::strcmp(action, kHeaderSelection) == 0)
        PlayAlertSound();
}
