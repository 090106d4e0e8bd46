/*
 * Keeps the menu shortcuts as a table of menu and command entries, stores it and puts it into the
 * live menus. The table is packed into a fixed big-endian layout, which is wrapped as data in a
 * property list file. Loading tries that file, then the older defaults key, then builds a table
 * from the menu bar resource. At update time a table of a lower version is merged with the
 * built-in one and saved before it is applied. Applying matches table entries to menu items by
 * command, through a list that must be sorted by command.
 */
#include "app/MenuKeyTable.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Menus.h"
#include "app/CMenuManager.h"
#include "app/MenuBarResource.h"
#include "app/SupportFolders.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/KeyEventCharCode.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// The header is two bytes left at zero, then version and entry count with two bytes each.
constexpr size_t kHeaderSize = 6;
// An entry is kind 2, level 2, command 4, modifiers 2, key code 1, character 1 and title 32 bytes:
// 44 in all. Encoder and decoder use these offsets as literals, so a change has to be made in
// both.
constexpr size_t kEntrySize = 44;
constexpr size_t kTitleSize = 32;  // a length byte and 31 characters
// The built-in table's version: a user's table of a lower one is merged with it.
constexpr UInt16 kBuiltInVersion = 1;
const char* const kFileName = "Menu Shortcuts.plist";
// Where an earlier version kept the user's table: 'KBnd' and 129 as "%@:%d".
const CFStringRef kOlderDefaultsKey = CFSTR("KBnd:129");

// Writes the low bytes of the value, highest first: 0x0102 in two bytes gives 01 02. The vector
// must already be large enough, as nothing is appended.
void PutBig(std::vector<UInt8>& out, size_t at, UInt32 value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        out[at + i] = UInt8(value >> (8 * (bytes - 1 - i)));
}

UInt32 GetBig(const std::vector<UInt8>& in, size_t at, size_t bytes) {
    UInt32 value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value = value << 8 | in[at + i];
    return value;
}

// Gives exactly 32 bytes: the length, up to 31 Mac Roman characters, and zeros. Longer titles are
// cut and characters outside Mac Roman become "?", so a title may not survive a round trip
// unchanged.
std::vector<UInt8> MacRomanTitle(const std::string& title) {
    auto text = Adopt(CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8));
    std::vector<UInt8> bytes(kTitleSize, 0);
    CFIndex used = 0;
    if (text)
        CFStringGetBytes(text, CFRangeMake(0, std::min<CFIndex>(CFStringGetLength(text), kTitleSize - 1)),
                         kCFStringEncodingMacRoman, '?', false, bytes.data() + 1, kTitleSize - 1, &used);
    bytes[0] = UInt8(used);
    return bytes;
}

std::string TitleOfMacRoman(const UInt8* bytes) {
    // The length byte comes from stored data and is capped to the field: a value of 200 reads 31
    // characters and stays out of the next entry.
    const CFIndex length = std::min<CFIndex>(bytes[0], kTitleSize - 1);
    auto text = Adopt(CFStringCreateWithBytes(nullptr, bytes + 1, length, kCFStringEncodingMacRoman, false));
    return text ? CFStringGetUTF8(text) : std::string();
}

// An empty result means that there is no support folder; ReadStoredTable and SaveKeyBindings both
// test for it.
std::string ShortcutsPath() {
    NSURL* folder = SupportFolderURL(true);
    if (!folder)
        return std::string();
    return CFStringGetUTF8(static_cast<CFStringRef>(static_cast<const void*>(folder->path()))) + "/" + kFileName;
}

// The entries with the keystroke's shortcut lose it.
void TakeShortcutAway(MenuKeyTable& table, const MenuKeyEntry& holder) {
    // Modifiers, key code and character must all agree. Only the shortcut is cleared; the entry
    // itself stays in the table.
    for (MenuKeyEntry& entry : table.entries)
        if (entry.kind == kMenuKeyCommandEntry && entry.HasShortcut() && entry.modifiers == holder.modifiers &&
            entry.keyCode == holder.keyCode && entry.character == holder.character)
            entry.SetKeystroke(KeystrokeRecord());
}

const MenuKeyEntry* FindCommandEntry(const MenuKeyTable& table, UInt32 command) {
    for (const MenuKeyEntry& entry : table.entries)
        if (entry.kind == kMenuKeyCommandEntry && entry.command == command)
            return &entry;
    return nullptr;
}

// The built-in table with the user's shortcuts in it.
MenuKeyTable Merged(const MenuKeyTable& user, MenuKeyTable builtIn) {
    // The first pass frees the keystrokes the user has taken. If the user gave Command-K to one
    // command and the new built-in table gives it to another, the other loses it and no shortcut
    // is held twice.
    for (const MenuKeyEntry& entry : user.entries)
        if (entry.kind == kMenuKeyCommandEntry && entry.HasShortcut())
            TakeShortcutAway(builtIn, entry);
    for (MenuKeyEntry& entry : builtIn.entries) {
        if (entry.kind != kMenuKeyCommandEntry)
            continue;
        const MenuKeyEntry* mine = FindCommandEntry(user, entry.command);
        // A command the user's table lacks keeps its built-in shortcut. One the user's table has
        // without a shortcut loses the built-in one, since an empty shortcut there is a choice
        // too.
        if (mine && (mine->HasShortcut() || entry.HasShortcut()))
            entry.SetKeystroke(mine->Keystroke());
    }
    return builtIn;
}

// The application menu's system items: their shortcuts are set wherever they are.
bool IsSystemApplicationCommand(UInt32 command) {
    return command == 'hide' || command == 'hido' || command == 'quit';
}

}  // namespace

KeystrokeRecord MenuKeyEntry::Keystroke() const {
    KeystrokeRecord keystroke;
    keystroke.modifiers = SInt16(modifiers);
    keystroke.character = character;
    // The key code matters only for function keys, which share one character code; for other keys
    // it is given as 0, so the character alone identifies them.
    keystroke.keyCode = character == kFunctionKeyCharCode ? SInt16(keyCode) : 0;
    return keystroke;
}

void MenuKeyEntry::SetKeystroke(const KeystrokeRecord& keystroke) {
    modifiers = UInt16(keystroke.modifiers);
    character = keystroke.character;
    keyCode = UInt8(keystroke.keyCode);
}

std::vector<UInt8> EncodeMenuKeyTable(const MenuKeyTable& table) {
    // Zero-filled at full size, since PutBig only overwrites. Two entries take 6 + 2 * 44 = 94
    // bytes.
    std::vector<UInt8> bytes(kHeaderSize + kEntrySize * table.entries.size(), 0);
    PutBig(bytes, 2, table.version, 2);
    PutBig(bytes, 4, UInt32(table.entries.size()), 2);
    size_t at = kHeaderSize;
    for (const MenuKeyEntry& entry : table.entries) {
        PutBig(bytes, at, entry.kind, 2);
        PutBig(bytes, at + 2, entry.level, 2);
        PutBig(bytes, at + 4, entry.command, 4);
        PutBig(bytes, at + 8, entry.modifiers, 2);
        bytes[at + 10] = entry.keyCode;
        bytes[at + 11] = entry.character;
        const std::vector<UInt8> title = MacRomanTitle(entry.title);
        std::copy(title.begin(), title.end(), bytes.begin() + ptrdiff_t(at + 12));
        at += kEntrySize;
    }
    return bytes;
}

// On false, *table is untouched: the entries are collected in a local table and moved over only at
// the end.
bool DecodeMenuKeyTable(const std::vector<UInt8>& bytes, MenuKeyTable* table) {
    if (bytes.size() < kHeaderSize)
        return false;
    const size_t count = GetBig(bytes, 4, 2);
    // The count is checked against the real size before any entry is read: a count of 3 needs 138
    // bytes. Extra bytes at the end are accepted.
    if (bytes.size() < kHeaderSize + count * kEntrySize)
        return false;
    MenuKeyTable decoded;
    decoded.version = UInt16(GetBig(bytes, 2, 2));
    for (size_t i = 0, at = kHeaderSize; i < count; ++i, at += kEntrySize) {
        MenuKeyEntry entry;
        entry.kind = UInt16(GetBig(bytes, at, 2));
        entry.level = UInt16(GetBig(bytes, at + 2, 2));
        entry.command = GetBig(bytes, at + 4, 4);
        entry.modifiers = UInt16(GetBig(bytes, at + 8, 2));
        entry.keyCode = bytes[at + 10];
        entry.character = bytes[at + 11];
        entry.title = TitleOfMacRoman(bytes.data() + at + 12);
        decoded.entries.push_back(std::move(entry));
    }
    *table = std::move(decoded);
    return true;
}

// Walks the menus in bar order, each as a level 0 entry followed by its commands at level 1.
// Submenus are not descended into; an item that opens one is listed only if it has a command. A
// missing menu resource gives a table without entries.
MenuKeyTable BuiltInMenuKeyTable() {
    MenuKeyTable table;
    table.version = kBuiltInVersion;
    const MenuBarDefinition& bar = GetMenuBarDefinition();
    for (SInt16 id : bar.order) {
        auto found = bar.menus.find(id);
        // An ID in the bar order without a definition is passed over, as is the debug menu, so its
        // commands are not in BuiltInCommandSet unless another menu has them.
        if (found == bar.menus.end() || id == kDebugMenuID)
            continue;
        MenuKeyEntry menu;
        menu.kind = kMenuKeyMenuEntry;
        menu.modifiers = UInt16(id);
        menu.title = found->second.title;
        table.entries.push_back(menu);
        for (const MenuItemDefinition& item : found->second.items) {
            if (!item.command)
                continue;
            MenuKeyEntry entry;
            entry.level = 1;
            entry.command = item.command;
            entry.title = item.text;
            KeystrokeRecord keystroke;
            // A key glyph wins over a character and is turned into the character and key code that
            // a key press would give.
            if (item.glyph) {
                SInt16 keyCode = 0;
                MenuGlyphToKeyChar(UInt16(item.glyph), &keystroke.character, &keyCode);
                keystroke.keyCode = keyCode;
            } else {
                keystroke.character = UInt8(item.character);
            }
            // Modifiers are set only when there is a key; otherwise an item without an equivalent
            // would carry a bare Command. Command is implied unless the item says no: an item with
            // just the Shift modifier gets cmdKey | shiftKey, 0x100 + 0x200 = 0x300.
            if (keystroke.character) {
                keystroke.modifiers = SInt16((item.modifiers & kMenuNoCommandModifier ? 0 : cmdKey) |
                                             (item.modifiers & kMenuShiftModifier ? shiftKey : 0) |
                                             (item.modifiers & kMenuOptionModifier ? optionKey : 0) |
                                             (item.modifiers & kMenuControlModifier ? controlKey : 0));
            }
            entry.SetKeystroke(keystroke);
            table.entries.push_back(entry);
        }
    }
    return table;
}

namespace {

std::vector<UInt8> BytesOf(CFDataRef data) {
    return std::vector<UInt8>(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
}

bool ReadStoredTable(const std::string& path, MenuKeyTable* table) {
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file)
        return false;
    const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto data = Adopt(CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size())));
    auto list = Adopt(CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr));
    auto dictionary = static_cast<CFDictionaryRef>(list.Get());
    // The file may hold any kind of property list, so the type of the list and then of the value
    // is checked before either is used as what the cast says.
    auto blob = dictionary && CFGetTypeID(dictionary) == CFDictionaryGetTypeID()
                    ? static_cast<CFDataRef>(CFDictionaryGetValue(dictionary, CFSTR("KeyBindingsDataBlob")))
                    : nullptr;
    return blob && CFGetTypeID(blob) == CFDataGetTypeID() && DecodeMenuKeyTable(BytesOf(blob), table);
}

// The table an earlier version kept in the user defaults.
bool ReadTableFromDefaults(MenuKeyTable* table) {
    // A missing preference manager or key gives no data and thus false, which sends
    // LoadKeyBindings on to the built-in table.
    CPrefManager* preferences = CPrefManager::Shared();
    OSErr err = noErr;
    auto blob = Adopt(preferences ? preferences->CopyData(kOlderDefaultsKey, &err) : nullptr);
    return blob && DecodeMenuKeyTable(BytesOf(blob), table);
}

}  // namespace

MenuKeyTable LoadKeyBindings() {
    MenuKeyTable table;
    if (ReadStoredTable(ShortcutsPath(), &table))
        return table;
    if (ReadTableFromDefaults(&table)) {
        // Written to the file at once, so that the next load finds it there. The result is not
        // needed: if saving fails, the defaults are simply read again next time.
        SaveKeyBindings(table);
        return table;
    }
    // The built-in table is returned without being saved, so until something saves a table, each
    // load follows the menu resource.
    return BuiltInMenuKeyTable();
}

OSStatus SaveKeyBindings(const MenuKeyTable& table) {
    const std::string path = ShortcutsPath();
    if (path.empty())
        return fnfErr;
    const std::vector<UInt8> bytes = EncodeMenuKeyTable(table);
    auto blob = Adopt(CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size())));
    const void* keys[] = {CFSTR("KeyBindingsDataBlob")};
    const void* values[] = {blob.Get()};
    auto dictionary = Adopt(CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks));
    auto data = Adopt(CFPropertyListCreateData(nullptr, dictionary, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    if (!data)
        return coreFoundationUnknownErr;
    // Written beside it and moved over it, so that a failed write leaves the old table.
    const std::string written = path + ".new";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream file(written, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), std::streamsize(CFDataGetLength(data)));
        // The stream keeps its failed state, so this one test covers opening, writing and
        // flushing.
        if (!file.flush())
            return ioErr;
    }
    std::error_code error;
    std::filesystem::rename(written, path, error);
    return error ? OSStatus(ioErr) : OSStatus(noErr);
}

void UpdateKeyBindingsFromDefaults() {
    MenuKeyTable table = LoadKeyBindings();
    const MenuKeyTable builtIn = BuiltInMenuKeyTable();
    // A stored table of version 0 is merged with the built-in version 1. The merged table carries
    // the built-in version, so once it is saved the merge is not repeated at the next start.
    if (table.version < builtIn.version) {
        table = Merged(table, builtIn);
        SaveKeyBindings(table);
    }
    ApplyKeyBindings(table);
}

void ApplyKeyBindings(const MenuKeyTable& table) {
    CMenuManager* manager = CMenuManager::Get();
    // Paired with EndKeyTableUpdate at the bottom; a return added in between would leave the
    // update open.
    manager->BeginKeyTableUpdate();
    std::vector<MenuItemEntry> items;
    if (MenuRef root = AcquireRootMenu()) {
        // The list arrives sorted by command, which the binary search below relies on.
        CollectMenuItemList(root, &items, nullptr);
        ReleaseMenu(root);
    }
    for (const MenuKeyEntry& entry : table.entries) {
        if (entry.kind != kMenuKeyCommandEntry || !entry.command)
            continue;
        KeystrokeRecord keystroke = entry.Keystroke();
        // These go through the manager by command, because their items need not be among those
        // collected from the root menu.
        if (IsSystemApplicationCommand(entry.command)) {
            manager->SetCommandKeystroke(entry.command, keystroke, true);
            continue;
        }
        // An unusable keystroke is replaced by an empty one, which clears the item's shortcut. The
        // table keeps its value, as only the local copy changes.
        if (!keystroke.IsEmpty() && !CMenuManager::IsUsableMenuKeystroke(keystroke))
            keystroke = KeystrokeRecord();
        // Finds the whole run of items with this command, so a command that appears in several
        // menus gets the shortcut in each. A command in no menu gives an empty run and nothing
        // happens. Only the command of the probe entry is compared.
        auto [first, last] = std::equal_range(items.begin(), items.end(), MenuItemEntry{nullptr, 0, entry.command},
                                              [](const MenuItemEntry& a, const MenuItemEntry& b) {
                                                  return a.command < b.command;
                                              });
        for (auto item = first; item != last; ++item)
            CMenuManager::ApplyKeystrokeToMenuItem(item->menu, item->index, keystroke, false);
    }
    manager->EndKeyTableUpdate();
}

void RestoreDefaultKeyBindings() {
    const MenuKeyTable builtIn = BuiltInMenuKeyTable();
    // Without the menu resource the built-in table is empty, and saving it would wipe out the
    // user's shortcuts.
    if (builtIn.entries.empty())
        return;
    ApplyKeyBindings(builtIn);
    SaveKeyBindings(builtIn);
}

const std::set<UInt32>& BuiltInCommandSet() {
    // Built once, on the first call, and kept for the life of the program. Command 0 is left out,
    // so that CollectItems can look up items without a command and not find them.
    static const std::set<UInt32> commands = [] {
        std::set<UInt32> set;
        for (const MenuKeyEntry& entry : BuiltInMenuKeyTable().entries)
            if (entry.kind == kMenuKeyCommandEntry && entry.command)
                set.insert(entry.command);
        return set;
    }();
    return commands;
}

namespace {

// Appends to the list in menu order, going down into submenus. The record may be null when only
// the list is wanted.
OSStatus CollectItems(MenuRef menu, std::vector<MenuItemEntry>* list, MenuItemAttributeRecord* record) {
    const std::set<UInt32>& builtIn = BuiltInCommandSet();
    // Menu item indexes start at 1, so the count itself is the last valid index.
    for (MenuItemIndex index = 1; index <= CountMenuItems(menu); ++index) {
        MenuCommand command = 0;
        if (GetMenuItemCommandID(menu, index, &command) != noErr)
            command = 0;
        MenuRef submenu = nullptr;
        if (GetMenuItemHierarchicalMenu(menu, index, &submenu) != noErr)
            submenu = nullptr;
        // Items that are not built-in commands are skipped unless they open a submenu. Such an
        // item is followed even when its own command is unknown or 0, and is listed too if it has
        // a command.
        if (!builtIn.count(command) && !submenu)
            continue;
        if (command) {
            list->push_back({menu, index, command});
            MenuItemAttributes attributes = 0;
            if (record && GetMenuItemAttributes(menu, index, &attributes) == noErr) {
                if (attributes & kMenuItemAttrDynamic)
                    record->dynamic.insert(command);
                if (attributes & kMenuItemAttrNotPreviousAlternate)
                    record->notPreviousAlternate.insert(command);
            }
        }
        if (submenu)
            if (OSStatus status = CollectItems(submenu, list, record))
                return status;
    }
    return noErr;
}

}  // namespace

OSStatus CollectMenuItemList(MenuRef root, std::vector<MenuItemEntry>* list, MenuItemAttributeRecord* record) {
    // The list starts afresh, whereas a record keeps what it already holds and is only added to.
    list->clear();
    const OSStatus status = CollectItems(root, list, record);
    // A stable sort keeps items with the same command in menu order, so the first of a run is the
    // one met first in the menus.
    std::stable_sort(list->begin(), list->end(),
                     [](const MenuItemEntry& a, const MenuItemEntry& b) { return a.command < b.command; });
    return status;
}

CFStringRef CopyMenuKeyEntryName(const MenuKeyEntry& entry) {
    // The title is held as UTF-8, whether it came from the resource or was converted from Mac
    // Roman by the decoder. The caller owns the string.
    return CFStringCreateWithCString(nullptr, entry.title.c_str(), kCFStringEncodingUTF8);
}
