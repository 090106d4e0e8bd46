/*
 * Turns the flat key-binding table into the tree that the preferences edit, and writes the hidden
 * states of that tree back to the preferences. The table's order carries the structure: an entry
 * belongs to the menu entry last seen before it at the level above. For each entry the title is
 * localized, the shortcut text looked up and the hidden state asked of the menu manager, whose
 * hidden commands have to be read beforehand. Saving walks the same three levels, so it depends on
 * the shape that the building step gives.
 */
#include "app/MenuKeyEntries.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "app/CMenuManager.h"
#include "foundation/CPrefManager.h"

#include <set>

namespace {

ObjectRef<CFStringRef> Empty() { return Adopt(CFStringCreateCopy(nullptr, CFSTR(""))); }

// Whether the entry is hidden, and whether that cannot change, as the
// menu manager and "HiddenMenus" say.
void DecideHiddenState(const MenuKeyEntry& entry, const std::set<UInt32>& hiddenMenus, bool* hidden,
                       bool* disabled) {
    CMenuManager* manager = CMenuManager::Get();
    *hidden = false;
    *disabled = false;
    switch (entry.kind) {
    case kMenuKeyCommandEntry:
        // Without a command there is nothing to hide by, so the entry is shown and its state
        // locked.
        if (!entry.command) {
            *disabled = true;
            return;
        }
        *hidden = manager->IsCommandHidden(entry.command);
        *disabled = !CMenuManager::IsCommandHideable(entry.command);
        return;
    case kMenuKeyMenuEntry:
        // A menu entry with a command is hidden through that command, like an ordinary item. Here
        // a command that is not hideable is reported as shown even if the manager lists it as
        // hidden.
        if (entry.command) {
            *hidden = CMenuManager::IsCommandHideable(entry.command) && manager->IsCommandHidden(entry.command);
            *disabled = !CMenuManager::IsCommandHideable(entry.command);
            return;
        }
        // From here on the entry has no command, and its modifiers field holds the menu ID, which
        // is also what "HiddenMenus" stores. ID 0 identifies no menu.
        if (entry.modifiers == 0 || CMenuManager::IsMenuNeverHidden(SInt16(entry.modifiers))) {
            *disabled = true;
            return;
        }
        *hidden = hiddenMenus.count(entry.modifiers) != 0;
        return;
    case kMenuKeyDynamicEntry:
        *disabled = true;
        return;
    default:
        *hidden = true;
        return;
    }
}

// Expects the manager's hidden commands to be loaded already, because DecideHiddenState asks for
// them.
ObjectRef<XQMenuKeyEntry*> MakeEntry(const MenuKeyEntry& entry, const std::set<UInt32>& hiddenMenus) {
    auto made = Adopt(XQMenuKeyEntry::init());
    made->setCommand(entry.command);
    made->setModifiers(entry.modifiers);
    made->setKeyCode(entry.keyCode);
    made->setCharCode(entry.character);
    made->setTitle(Adopt(CopyKeyBindingTitle(entry)));
    made->setShortcut(Adopt(CopyShortcutForCommand(entry.command)));
    bool hidden = false, disabled = false;
    DecideHiddenState(entry, hiddenMenus, &hidden, &disabled);
    made->setHidden(hidden);
    made->setDisabled(disabled);
    made->setDynamic(entry.kind == kMenuKeyDynamicEntry);
    return made;
}

CFArrayRef CreateNumberArray(const std::vector<UInt32>& values) {
    auto array = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (UInt32 value : values) {
        // Widened to 64 signed bits so that large commands stay positive: 0xFFFFFFFF is stored as
        // 4294967295, where a 32-bit signed number would give -1.
        const SInt64 number = value;
        auto item = Adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &number));
        CFArrayAppendValue(array, item);
    }
    return array.Detach();
}

}  // namespace

XQMenuKeyEntry* XQMenuKeyEntry::init() {
    auto* entry = new XQMenuKeyEntry;
    entry->fTitle = Empty();
    entry->fShortcut = Empty();
    return entry;
}

// Leaves title, command, children and the dynamic flag as they were; a caller sets those
// separately.
void XQMenuKeyEntry::setPropertiesFromKeystroke(const KeystrokeRecord& keystroke, CHierFolderTreeItem* folderItem) {
    fHidden = false;
    fDisabled = true;
    fBackpointer = folderItem;
    fModifiers = UInt16(keystroke.modifiers);
    fKeyCode = UInt8(keystroke.keyCode);
    fCharCode = keystroke.character;
    fShortcut = KeystrokeDisplayString(keystroke);
}

CFStringRef XQMenuKeyEntry::copyDescription() const {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("title: %@ equivalent: %@"), fTitle.Get(),
                                    fShortcut.Get());
}

CFStringRef CopyKeyBindingTitle(const MenuKeyEntry& entry) {
    auto title = Adopt(CopyMenuKeyEntryName(entry));
    // The title serves as both key and default value, so a title that the table does not translate
    // comes back unchanged.
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), title, title, CFSTR("MenuCommandNames"));
}

CFStringRef CopyShortcutForCommand(UInt32 command) {
    // Loads the table anew on each call, so the text follows the last saved state.
    for (const MenuKeyEntry& entry : LoadKeyBindings().entries)
        if (entry.kind == kMenuKeyCommandEntry && entry.command == command)
            return KeystrokeDisplayString(entry.Keystroke()).Detach();
    return CFStringCreateCopy(nullptr, CFSTR(""));
}

XQMenuKeyEntry::Entries CopyMenuKeyEntries() {
    XQMenuKeyEntry::Entries result;
    CMenuManager* manager = CMenuManager::Get();
    // Must precede the loop: MakeEntry reads the hidden state of each command from the manager.
    manager->ReadHiddenCommands();
    const std::set<UInt32> hiddenMenus = CreateCommandSetFromPreference(CFSTR("HiddenMenus"));
    XQMenuKeyEntry::Entries* topLevel = nullptr;  // the current top-level menu's children
    XQMenuKeyEntry::Entries* submenu = nullptr;   // the current submenu's
    for (const MenuKeyEntry& entry : LoadKeyBindings().entries) {
        if (entry.command && manager->IsCommandWithheld(entry.command))
            continue;
        ObjectRef<XQMenuKeyEntry*> made = MakeEntry(entry, hiddenMenus);
        XQMenuKeyEntry::Entries* into = nullptr;
        if (entry.kind == kMenuKeyMenuEntry && entry.level == 0) {
            into = &result;
            // The pointer goes into the entry object on the heap, not into the result vector, so
            // it stays valid when the reference is moved and the vector grows.
            topLevel = &made->children();
            submenu = nullptr;
        } else if (entry.kind == kMenuKeyMenuEntry) {
            into = topLevel;
            submenu = &made->children();
        } else {
            // Level 1 goes under the top-level menu, a deeper level under the latest submenu. For
            // example, menu 0, command 1, submenu 1, command 2, command 1 gives the menu three
            // children, the second of which has one. Entries before any menu land in the result
            // itself.
            into = entry.level == 1 || !submenu ? topLevel : submenu;
        }
        (into ? into : &result)->push_back(std::move(made));
    }
    return result;
}

void SaveHiddenMenusAndCommands(const XQMenuKeyEntry::Entries& topLevel) {
    std::vector<UInt32> menus, commands;
    for (const auto& menu : topLevel) {
        // A top-level entry without children is no menu to hide, and its modifiers need not be a
        // menu ID.
        if (menu->children().empty())
            continue;
        if (menu->hidden())
            menus.push_back(menu->modifiers());
        for (const auto& child : menu->children()) {
            for (const auto& grandchild : child->children())
                if (grandchild->hidden())
                    commands.push_back(grandchild->command());
            if (child->hidden())
                commands.push_back(child->command());
        }
    }
    CPrefManager* preferences = CPrefManager::Shared();
    if (!preferences)
        return;
    // Both arrays are written even when empty; otherwise showing the last hidden item again would
    // leave the old list in force.
    preferences->SetArray(CFSTR("HiddenCommands"), Adopt(CreateNumberArray(commands)));
    preferences->SetArray(CFSTR("HiddenMenus"), Adopt(CreateNumberArray(menus)));
}
