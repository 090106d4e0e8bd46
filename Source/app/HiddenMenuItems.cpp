/*
 * Brings the menu bar in line with the preferences for hidden commands and menus. Commands are
 * handled by first collecting a flat list of items and then changing them one by one; menus are
 * walked directly in the root menu. The first command pass also records the alternates'
 * attributes, which later passes need to restore an item. Both passes raise on failure, and the
 * public functions turn an Exception into a displayed error.
 */
#include "app/HiddenMenuItems.h"

#include "CoreFoundation/CFArray.h"
#include "HIToolbox/Menus.h"
#include "app/CMenuManager.h"
#include "app/MenuKeyTable.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"

#include <optional>
#include <vector>

namespace {

constexpr MenuItemAttributes kAlternateAttributes = kMenuItemAttrDynamic | kMenuItemAttrNotPreviousAlternate;
constexpr OSStatus kNoRootMenuErr = 10003;

// The alternates' attributes as the items had them at the first application.
std::optional<MenuItemAttributeRecord>& FirstAttributes() {
    static std::optional<MenuItemAttributeRecord> record;
    return record;
}

// The record is kept by command, so items sharing a command get the same attributes back. A
// command in neither set yields 0, and nothing is added when its item is shown.
MenuItemAttributes RecordedAlternateAttributes(UInt32 command) {
    const std::optional<MenuItemAttributeRecord>& record = FirstAttributes();
    if (!record)
        return 0;
    return (record->dynamic.count(command) ? MenuItemAttributes(kMenuItemAttrDynamic) : 0) |
           (record->notPreviousAlternate.count(command) ? MenuItemAttributes(kMenuItemAttrNotPreviousAlternate) : 0);
}

void HideCommands() {
    MenuRef menu = AcquireRootMenu();
    if (!menu)
        RaiseOSErr(CODE_LOCATION, kNoRootMenuErr);
    std::vector<MenuItemEntry> items;
    MenuItemAttributeRecord record;
    // The attributes must be recorded before the loop below first hides something; a later
    // recording would find them already cleared on hidden items.
    const bool first = !FirstAttributes();
    const OSStatus status = CollectMenuItemList(menu, &items, first ? &record : nullptr);
    ReleaseMenu(menu);
    if (first)
        FirstAttributes() = std::move(record);
    if (status)
        RaiseOSErr(CODE_LOCATION, status);
    CMenuManager* manager = CMenuManager::Get();
    // Reads the preference again before the loop asks about single commands, so that a change made
    // since the last pass counts.
    manager->ReadHiddenCommands();
    for (const MenuItemEntry& item : items) {
        if (manager->IsCommandWithheld(item.command))
            continue;
        // The third argument is the attributes to set, the fourth those to clear. Hiding sets the
        // hidden bit and clears the alternate bits; showing does the reverse with the recorded
        // bits.
        const OSStatus changed =
            manager->IsCommandHidden(item.command)
                ? ChangeMenuItemAttributes(item.menu, item.index, kMenuItemAttrHidden, kAlternateAttributes)
                : ChangeMenuItemAttributes(item.menu, item.index, RecordedAlternateAttributes(item.command),
                                           kMenuItemAttrHidden);
        if (changed)
            RaiseOSErr(CODE_LOCATION, changed);
    }
}

void HideMenus() {
    MenuRef root = AcquireRootMenu();
    if (!root)
        RaiseOSErr(CODE_LOCATION, kNoRootMenuErr);
    const std::set<UInt32> hidden = CreateCommandSetFromPreference(CFSTR("HiddenMenus"));
    OSStatus status = noErr;
    for (MenuItemIndex index = 1; index <= CountMenuItems(root) && !status; ++index) {
        MenuRef menu = nullptr;
        if (GetMenuItemHierarchicalMenu(root, index, &menu) != noErr || !menu)
            continue;
        const SInt16 menuID = SInt16(GetMenuID(menu));
        if (CMenuManager::IsMenuNeverHidden(menuID))
            continue;
        // Menu IDs are signed 16-bit, the set holds unsigned 32-bit numbers. Going through UInt16
        // avoids sign extension: -5 is looked up as 65531, not 4294967291.
        const bool hide = hidden.count(UInt32(UInt16(menuID))) != 0;
        status = ChangeMenuAttributes(menu, hide ? MenuAttributes(kMenuAttrHidden) : 0,
                                      hide ? 0 : MenuAttributes(kMenuAttrHidden));
    }
    // A failing change ends the loop through its condition instead of raising there, so the root
    // menu is released on that path too.
    ReleaseMenu(root);
    if (status)
        RaiseOSErr(CODE_LOCATION, status);
}

// Catches Exception and types derived from it; anything else thrown by the step passes through to
// the caller.
void ShowingErrors(void (*step)()) {
    try {
        step();
    } catch (Exception& error) {
        error.Display();
    }
}

}  // namespace

void ApplyHiddenCommands() { ShowingErrors(HideCommands); }

void ApplyHiddenMenus() { ShowingErrors(HideMenus); }

void ShowAllMenusAndCommands() {
    CPrefManager* preferences = CPrefManager::Shared();
    if (!preferences)
        return;
    auto none = Adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    preferences->SetArray(CFSTR("HiddenCommands"), none);
    preferences->SetArray(CFSTR("HiddenMenus"), none);
}
