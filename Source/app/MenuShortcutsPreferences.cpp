/*
 * Connects the preferences pane to the menu manager through a table of functions. BuildTree copies
 * the manager's entry tree into the pane's own structs, and SaveHidden walks a fresh copy of that
 * tree in step with the pane's to carry the hidden flags back. Shortcuts are XQKeystroke on the
 * pane's side and KeystrokeRecord on the manager's, and are converted at each crossing. Both walks
 * must skip the same entries, because nothing but position ties the two trees together.
 */
#include "app/MenuShortcutsPreferences.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "app/CMenuManager.h"
#include "app/HiddenMenuItems.h"
#include "app/MenuKeyEntries.h"
#include "app/MenuKeyTable.h"
#include "app/MenuKeystrokes.h"
#include "foundation/CPrefManager.h"
#include "foundation/KeyEventCharCode.h"
#include "prefs/window/XQMenusAndShortcutsPreferenceModule.h"

#include <set>

namespace {

// The casts change only the signedness, not the bits: modifiers of 0x9000 turn negative here, and
// FromRecord's cast brings back 0x9000.
KeystrokeRecord ToRecord(const XQKeystroke& keystroke) {
    KeystrokeRecord record;
    record.modifiers = SInt16(keystroke.modifiers);
    record.character = keystroke.character;
    record.keyCode = SInt16(keystroke.keyCode);
    return record;
}

XQKeystroke FromRecord(const KeystrokeRecord& record) {
    XQKeystroke keystroke;
    keystroke.modifiers = UInt16(record.modifiers);
    keystroke.character = record.character;
    keystroke.keyCode = UInt16(record.keyCode);
    return keystroke;
}

std::string DisplayString(const XQKeystroke& keystroke) {
    ObjectRef<CFStringRef> text = KeystrokeDisplayString(ToRecord(keystroke));
    return text ? CFStringGetUTF8(text.Get()) : std::string();
}

std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string(); }

XQShortcutEntry Converted(const XQMenuKeyEntry& entry, bool isMenu) {
    XQShortcutEntry converted;
    converted.isMenu = isMenu;
    converted.title = UTF8(entry.title());
    // For a menu this field carries the entry's modifiers instead of a command, so a reader has to
    // look at isMenu first.
    converted.command = isMenu ? entry.modifiers() : entry.command();
    if (!isMenu) {
        converted.keystroke.modifiers = entry.modifiers();
        converted.keystroke.character = entry.charCode();
        converted.keystroke.keyCode = entry.keyCode();
        converted.shortcut = UTF8(entry.shortcut());
    }
    converted.hidden = entry.hidden();
    converted.disabled = entry.disabled();
    // Dynamic children are left out, and CopyHidden must leave out the same ones. A child counts
    // as a menu when it has children of its own, so an empty submenu is converted like a command.
    for (const auto& child : entry.children())
        if (!child->dynamic())
            converted.children.push_back(Converted(*child.Get(), !child->children().empty()));
    return converted;
}

// The menu manager's tree of the user's table, as the pane shows it.
std::vector<XQShortcutEntry> BuildTree() {
    std::vector<XQShortcutEntry> roots;
    for (const auto& menu : CopyMenuKeyEntries())
        roots.push_back(Converted(*menu.Get(), true));
    return roots;
}

// The pane's hidden states onto the manager's tree (the same order), then stored.
void CopyHidden(const XQShortcutEntry& from, XQMenuKeyEntry& to) {
    to.setHidden(from.hidden);
    // Counts only the children that are not dynamic. With children A, a dynamic D and B, A takes
    // index 0, D is passed over and B takes index 1.
    size_t next = 0;
    for (const auto& child : to.children()) {
        if (child->dynamic())
            continue;
        // When the pane's list is shorter, the remaining children keep the hidden state they
        // already have.
        if (next >= from.children.size())
            return;
        CopyHidden(from.children[next++], *child.Get());
    }
}

// Entries are matched by index, not by title or command, so the pane must return its roots and
// children in the order BuildTree gave them.
void SaveHidden(const std::vector<XQShortcutEntry>& roots) {
    XQMenuKeyEntry::Entries entries = CopyMenuKeyEntries();
    for (size_t i = 0; i < entries.size() && i < roots.size(); ++i)
        CopyHidden(roots[i], *entries[i].Get());
    SaveHiddenMenusAndCommands(entries);
}

void RestoreDefaults() {
    RestoreDefaultKeyBindings();
    ShowAllMenusAndCommands();
}

// Without a menu manager this returns false and leaves *conflicted as the caller set it.
bool Assign(UInt32 command, NSString* title, const XQKeystroke& keystroke, bool* conflicted) {
    CMenuManager* manager = CMenuManager::Get();
    return manager && manager->AssignKeystroke(command, title, ToRecord(keystroke), conflicted);
}

void Remove(const XQKeystroke& keystroke) {
    if (CMenuManager* manager = CMenuManager::Get())
        manager->ClearKeystroke(ToRecord(keystroke));
}

// The F1-F15 keys by their Mac key codes.
bool IsFunctionKeyCode(UInt16 keyCode) {
    static const std::set<UInt16> kCodes = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113};
    return kCodes.count(keyCode) != 0;
}

// There are two ways to get false: a character that is 0 or above 127 leaves *out untouched, while
// a keystroke the manager finds unusable has already been written to *out.
bool KeystrokeFromKey(UInt16 keyCode, UniChar character, UInt32 modifiers, XQKeystroke* out) {
    KeystrokeRecord record;
    record.modifiers = SInt16(modifiers & 0xFFFF);
    // Function keys all get the same character, so the key code is what tells them apart. The
    // other branch sets the character alone.
    if (IsFunctionKeyCode(keyCode) || character == kFunctionKeyCharCode) {
        record.character = UInt8(kFunctionKeyCharCode);
        record.keyCode = SInt16(keyCode);
    } else {
        // A control character typed with Control stands for its letter.
        if (character >= 1 && character <= 26)
            character = UniChar('A' + character - 1);
        // Letters end up in upper case whichever way they were typed: Control-C arrives as 3 and
        // gives 'A' + 3 - 1 = 'C', and a plain 'c' gives 'C' too. Shift therefore shows only in
        // the modifiers.
        if (character >= 'a' && character <= 'z')
            character = UniChar(character - 'a' + 'A');
        if (character == 0 || character > 127)
            return false;
        record.character = UInt8(character);
    }
    *out = FromRecord(record);
    return CMenuManager::IsUsableMenuKeystroke(record);
}

}  // namespace

void InstallMenuShortcutsServices(bool install) {
    XQMenuShortcutsServices services;
    if (install) {
        services.buildTree = BuildTree;
        services.saveHidden = SaveHidden;
        services.restoreDefaults = RestoreDefaults;
        services.assign = Assign;
        services.remove = Remove;
        services.keystrokeFromKey = KeystrokeFromKey;
        services.displayString = DisplayString;
    }
    // With install false the table goes out as constructed, with no function filled in, and so
    // takes the place of the earlier one.
    SetMenuShortcutsServices(services);
}
