// The user's key bindings and hidden menu items with the real application
// object in this process: a stored table older than the built-in one is
// merged with it and applied, its shortcuts then work as real key presses
// through the menu bar's key matching, hidden commands and menus leave the
// bar (and their keys stop), the built-in table comes back on request, an
// earlier version's table is moved out of the user defaults, and the
// preferences' tree of entries shows and stores all of it.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/KeyPressSimulation.h"
#include "HIToolbox/Menus.h"
#include "app/CApplication.h"
#include "app/CMenuManager.h"
#include "app/HiddenMenuItems.h"
#include "app/MenuKeyEntries.h"
#include "app/MenuKeyTable.h"
#include "app/SupportFolders.h"
#include "documents/MAEDocManager.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "textview/CClipboardManager.h"
#include "windows/CWindow.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

using apptest::ItemKeystroke;
using apptest::Keystroke;
using apptest::UTF8;

constexpr UInt32 kFindNext = 402, kFindPrevious = 403, kNewWithClipboard = 10108;

std::string ShortcutsFile() {
    return UTF8(static_cast<CFStringRef>(static_cast<const void*>(SupportFolderURL(true)->path()))) +
           "/Menu Shortcuts.plist";
}

long DocumentCount() { return MAEDocManager::Get() ? MAEDocManager::Get()->CountDocuments('TxtD') : -1; }

MenuKeyEntry* FindEntry(MenuKeyTable& table, UInt32 command) {
    for (MenuKeyEntry& entry : table.entries)
        if (entry.kind == kMenuKeyCommandEntry && entry.command == command)
            return &entry;
    return nullptr;
}

void SetNumbers(CFStringRef key, std::vector<SInt32> numbers) {
    auto array = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (SInt32 number : numbers)
        CFArrayAppendValue(array, Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &number)));
    CPrefManager::Shared()->SetArray(key, array);
}

class MenuKeyBindings : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ignored;
        std::filesystem::remove(ShortcutsFile(), ignored);
        apptest::StartTestApplication(fApplication, "menukeys");
        ASSERT_TRUE(fApplication);
        fApplication->NewUntitledDocument(nullptr);
        RunMainLoopFor(std::chrono::milliseconds(20));
        ASSERT_TRUE(GetFrontCommandWindow());
    }
    void TearDown() override {
        ShowAllMenusAndCommands();
        CPrefManager::Shared()->RemovePref(CFSTR("KBnd:129"));
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(300));
        std::error_code ignored;
        std::filesystem::remove(ShortcutsFile(), ignored);
    }
    // Presses the key on the front window; whether a new document came of it.
    bool KeyMakesDocument(char16_t character, UInt32 modifiers) {
        const long before = DocumentCount();
        if (HIWindowSimulateKeyPress(GetFrontCommandWindow()->GetWindowRef(), character, modifiers) != noErr)
            return false;
        return RunMainLoopUntil([&] { return DocumentCount() > before; }, std::chrono::milliseconds(400));
    }
    SmartPtr<CApplication> fApplication;
};

TEST_F(MenuKeyBindings, AnOlderUserTableIsMergedAppliedAsRealKeysHiddenAndRestored) {
    const MenuKeyTable builtIn = BuiltInMenuKeyTable();
    ASSERT_GT(builtIn.version, 0);
    MenuKeyTable user = builtIn;
    user.version = UInt16(builtIn.version - 1);
    // The user gave New Command-G and took Open's shortcut away; Find Next
    // (Command-G) and Find Previous are commands the newer table brings.
    FindEntry(user, kCommandNewDocument)->SetKeystroke(Keystroke(cmdKey, 'G'));
    FindEntry(user, kCommandOpen)->SetKeystroke(KeystrokeRecord());
    std::erase_if(user.entries, [](const MenuKeyEntry& e) { return e.command == kFindNext || e.command == kFindPrevious; });
    ASSERT_EQ(SaveKeyBindings(user), noErr);

    UpdateKeyBindingsFromDefaults();
    EXPECT_EQ(ItemKeystroke(kCommandNewDocument), Keystroke(cmdKey, 'G'));
    EXPECT_TRUE(ItemKeystroke(kFindNext).IsEmpty());
    EXPECT_TRUE(ItemKeystroke(kCommandOpen).IsEmpty());
    EXPECT_EQ(ItemKeystroke(kFindPrevious), Keystroke(cmdKey | shiftKey, 'G'));
    const MenuKeyTable stored = LoadKeyBindings();
    EXPECT_EQ(stored.version, builtIn.version);
    EXPECT_EQ(stored.entries.size(), builtIn.entries.size());
    // The same version again is applied as it stands.
    MenuKeyTable same = stored;
    FindEntry(same, kFindPrevious)->SetKeystroke(KeystrokeRecord());
    ASSERT_EQ(SaveKeyBindings(same), noErr);
    UpdateKeyBindingsFromDefaults();
    EXPECT_TRUE(ItemKeystroke(kFindPrevious).IsEmpty());

    // Real key presses: Command-G makes a document now, Command-N nothing.
    EXPECT_TRUE(KeyMakesDocument(u'g', cmdKey));
    EXPECT_FALSE(KeyMakesDocument(u'n', cmdKey));

    // Hiding New with Clipboard takes it out of the menu and its key stops;
    // New itself can never be hidden.
    ASSERT_TRUE(CClipboardManager::PutTextOnShared(CFSTR("from the clipboard")));
    EXPECT_TRUE(KeyMakesDocument(u'N', cmdKey));
    SetNumbers(CFSTR("HiddenCommands"), {SInt32(kNewWithClipboard), SInt32(kCommandNewDocument)});
    EXPECT_TRUE(apptest::CommandItemAttributes(kNewWithClipboard) & kMenuItemAttrHidden);
    EXPECT_FALSE(apptest::CommandItemAttributes(kCommandNewDocument) & kMenuItemAttrHidden);
    EXPECT_FALSE(KeyMakesDocument(u'N', cmdKey));
    // Hidden menus leave the bar, except those that never go.
    SetNumbers(CFSTR("HiddenMenus"), {1137, kFileMenuID});
    EXPECT_TRUE(GetMenuAttributes(GetMenuRef(1137)) & kMenuAttrHidden);
    EXPECT_FALSE(GetMenuAttributes(GetMenuRef(kFileMenuID)) & kMenuAttrHidden);
    // Showing everything again.
    ShowAllMenusAndCommands();
    EXPECT_FALSE(apptest::CommandItemAttributes(kNewWithClipboard) & kMenuItemAttrHidden);
    EXPECT_FALSE(GetMenuAttributes(GetMenuRef(1137)) & kMenuAttrHidden);
    EXPECT_TRUE(KeyMakesDocument(u'N', cmdKey));

    // The built-in table back, applied and stored.
    RestoreDefaultKeyBindings();
    EXPECT_EQ(ItemKeystroke(kCommandNewDocument), Keystroke(cmdKey, 'N'));
    EXPECT_EQ(ItemKeystroke(kFindNext), Keystroke(cmdKey, 'G'));
    EXPECT_TRUE(KeyMakesDocument(u'n', cmdKey));
    const MenuKeyEntry* storedNew = nullptr;
    MenuKeyTable restored = LoadKeyBindings();
    storedNew = FindEntry(restored, kCommandNewDocument);
    ASSERT_TRUE(storedNew);
    EXPECT_EQ(storedNew->Keystroke(), Keystroke(cmdKey, 'N'));
}

TEST_F(MenuKeyBindings, AnEarlierVersionsTableMovesFromTheDefaultsIntoThePropertyList) {
    MenuKeyTable older = BuiltInMenuKeyTable();
    FindEntry(older, kCommandOpen)->SetKeystroke(Keystroke(cmdKey | optionKey, 'O'));
    const std::vector<UInt8> bytes = EncodeMenuKeyTable(older);
    CPrefManager::Shared()->SetValue(CFSTR("KBnd:129"),
                                     Adopt(CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()))));
    ASSERT_FALSE(std::filesystem::exists(ShortcutsFile()));
    MenuKeyTable loaded = LoadKeyBindings();
    EXPECT_EQ(FindEntry(loaded, kCommandOpen)->Keystroke(), Keystroke(cmdKey | optionKey, 'O'));
    EXPECT_TRUE(std::filesystem::exists(ShortcutsFile()));
    // A damaged block in the defaults is not read: the built-in table answers.
    std::filesystem::remove(ShortcutsFile());
    const UInt8 damaged[] = {0, 0, 0, 1, 0xFF, 0xFF, 1, 2};
    CPrefManager::Shared()->SetValue(CFSTR("KBnd:129"), Adopt(CFDataCreate(nullptr, damaged, sizeof damaged)));
    loaded = LoadKeyBindings();
    EXPECT_EQ(loaded.version, BuiltInMenuKeyTable().version);
    EXPECT_EQ(FindEntry(loaded, kCommandOpen)->Keystroke(), Keystroke(cmdKey, 'O'));
}

TEST_F(MenuKeyBindings, ThePreferencesTreeShowsEntriesAndStoresTheirHiddenStates) {
    SetNumbers(CFSTR("HiddenCommands"), {SInt32(kNewWithClipboard)});
    SetNumbers(CFSTR("HiddenMenus"), {1137});
    XQMenuKeyEntry::Entries menus = CopyMenuKeyEntries();
    ASSERT_FALSE(menus.empty());
    XQMenuKeyEntry* file = nullptr;
    XQMenuKeyEntry* view = nullptr;
    for (const auto& menu : menus) {
        if (menu->modifiers() == kFileMenuID)
            file = menu.Get();
        if (menu->modifiers() == 1137)
            view = menu.Get();
    }
    ASSERT_TRUE(file && view);
    EXPECT_EQ(UTF8(file->title()), "File");
    EXPECT_TRUE(file->disabled());  // never hidden
    EXPECT_TRUE(view->hidden());
    EXPECT_FALSE(view->disabled());
    XQMenuKeyEntry* newDocument = nullptr;
    XQMenuKeyEntry* withClipboard = nullptr;
    for (const auto& child : file->children()) {
        if (child->command() == kCommandNewDocument)
            newDocument = child.Get();
        if (child->command() == kNewWithClipboard)
            withClipboard = child.Get();
    }
    ASSERT_TRUE(newDocument && withClipboard);
    EXPECT_EQ(UTF8(newDocument->shortcut()), "\u2318N");
    EXPECT_TRUE(newDocument->disabled());
    EXPECT_FALSE(newDocument->hidden());
    EXPECT_TRUE(withClipboard->hidden());
    EXPECT_FALSE(withClipboard->disabled());
    EXPECT_EQ(file->count(), file->children().size() + 1);
    EXPECT_EQ(UTF8(Adopt(newDocument->copyDescription())), "title: New equivalent: \u2318N");
    EXPECT_EQ(UTF8(Adopt(CopyShortcutForCommand(0x7A7A7A7A))), "");

    // Edited in the preferences and stored: the menus follow.
    withClipboard->setHidden(false);
    view->setHidden(false);
    newDocument->setHidden(true);  // refused: it can never be hidden
    SaveHiddenMenusAndCommands(menus);
    EXPECT_EQ(CreateCommandSetFromPreference(CFSTR("HiddenCommands")), std::set<UInt32>{kCommandNewDocument});
    EXPECT_TRUE(CreateCommandSetFromPreference(CFSTR("HiddenMenus")).empty());
    EXPECT_FALSE(apptest::CommandItemAttributes(kNewWithClipboard) & kMenuItemAttrHidden);
    EXPECT_FALSE(apptest::CommandItemAttributes(kCommandNewDocument) & kMenuItemAttrHidden);
    EXPECT_FALSE(GetMenuAttributes(GetMenuRef(1137)) & kMenuAttrHidden);
}

}  // namespace
