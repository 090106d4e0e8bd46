// A folder-backed menu over the scripts folders of both domains (the local
// one under $XDG_DATA_DIRS, the user's in the test's support folder), with
// the real application object: built only when the menu opens or a key is
// matched, its open-folder and show/hide-local items acting, its sections,
// submenus and filter, and a file item's shortcut found by a real key event
// before the menu was ever opened again.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Menus.h"
#include "app/CApplication.h"
#include "app/CHierFolderMenu.h"
#include "app/ScriptsMenu.h"
#include "app/SupportFolders.h"
#include "foundation/CPrefManager.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

using apptest::Keystroke;
using apptest::OpenedURLs;
using apptest::UTF8;

constexpr UInt32 kItemCommand = 'tItm', kOpenCommand = 'tOpn', kToggleCommand = 'tTgl';

std::string UserScripts() {
    return UTF8(static_cast<CFStringRef>(static_cast<const void*>(SupportFolderURL(true)->path()))) + "/Scripts";
}

// The texts of the menu's items as a person sees them when it opens
// ("-" a separator; hidden items left out).
std::vector<std::string> Opened(MenuRef menu) {
    UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
    return apptest::ItemTexts(menu, 1, true);
}

MenuItemIndex IndexOf(MenuRef menu, const std::string& text) { return apptest::IndexOfText(menu, text); }

class FolderMenus : public ::testing::Test {
protected:
    void SetUp() override {
        fLocal = MakeTemporaryFolder("localdomain");
        setenv("XDG_DATA_DIRS", fLocal.c_str(), 1);
        // The local support folder is named as the user's.
        const std::filesystem::path product = std::filesystem::path(UserScripts()).parent_path().filename();
        std::filesystem::create_directories(fLocal / "quillet" / product / "Scripts");
        WriteFile(fLocal / "quillet" / product / "Scripts/Shared.sh", "#!/bin/sh\n");
        std::error_code ignored;
        std::filesystem::remove_all(UserScripts(), ignored);
        std::filesystem::create_directories(UserScripts() + "/Sub");
        WriteFile(UserScripts() + "/Mine.sh", "#!/bin/sh\n");
        WriteFile(UserScripts() + "/skip.txt", "");
        WriteFile(UserScripts() + "/Sub/Deep.sh", "#!/bin/sh\n");
        apptest::StartTestApplication(fApplication, "foldermenus");
        ASSERT_TRUE(fApplication);
        fTree = CHierFolderTree::Make<CScriptsFolderTree>();
        ASSERT_EQ(CreateNewMenu(4242, 0, &fMenu), noErr);
        AppendMenuItemTextWithCFString(fMenu, CFSTR("Fixed"), 0, 0, nullptr);
        fFolderMenu = std::make_unique<CHierFolderMenu>(fTree.get(), fMenu, CFSTR("Scripts"), kItemCommand,
                                                        kOpenCommand, kToggleCommand);
    }
    void TearDown() override {
        if (fTree)
            fTree->SetHideLocalDomain(false);
        fFolderMenu.reset();
        fTree.reset();
        if (fMenu)
            ReleaseMenu(fMenu);
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(300));
        unsetenv("XDG_DATA_DIRS");
        std::error_code ignored;
        std::filesystem::remove_all(fLocal, ignored);
    }
    std::filesystem::path fLocal;
    SmartPtr<CApplication> fApplication;
    std::unique_ptr<CScriptsFolderTree> fTree;
    MenuRef fMenu = nullptr;
    std::unique_ptr<CHierFolderMenu> fFolderMenu;
};

TEST_F(FolderMenus, TheMenuIsBuiltWhenItOpensAndItsOwnItemsAct) {
    EXPECT_TRUE(fFolderMenu->IsDirty());
    EXPECT_EQ(CountMenuItems(fMenu), 1);  // nothing built before it opens
    const std::vector<std::string> both = {"Fixed", "Open Scripts Folder", "Hide Local Scripts", "-", "Shared",
                                           "-",     "Mine",                "Sub",                "skip"};
    ASSERT_TRUE(RunMainLoopUntil([&] { return Opened(fMenu) == both; }, std::chrono::seconds(20)))
        << ::testing::PrintToString(Opened(fMenu));
    EXPECT_FALSE(fFolderMenu->IsDirty());
    EXPECT_TRUE(GetMenuAttributes(fMenu) & kMenuAttrCondenseSeparators);
    // A folder is a submenu whose items are not indented; each item names its tree item.
    const MenuItemIndex sub = IndexOf(fMenu, "Sub");
    MenuRef submenu = nullptr;
    ASSERT_EQ(GetMenuItemHierarchicalMenu(fMenu, sub, &submenu), noErr);
    ASSERT_TRUE(submenu);
    EXPECT_EQ(Opened(submenu), (std::vector<std::string>{"Deep"}));
    UInt32 indent = 7;
    GetMenuItemIndent(submenu, 1, &indent);
    EXPECT_EQ(indent, 0u);
    ASSERT_TRUE(GetMenuItemTreeItem(submenu, 1));
    EXPECT_EQ(GetMenuItemTreeItem(submenu, 1)->GetName(), "Deep");
    EXPECT_EQ(GetMenuItemTreeItem(fMenu, 1), nullptr);

    // Hiding the local domain takes its section away and the item says so.
    ASSERT_TRUE(ChooseMenuItem(fMenu, IndexOf(fMenu, "Hide Local Scripts")));
    EXPECT_TRUE(fTree->GetHideLocalDomain());
    EXPECT_TRUE(fFolderMenu->IsDirty());
    EXPECT_EQ(Opened(fMenu), (std::vector<std::string>{"Fixed", "Open Scripts Folder", "Show Local Scripts", "-",
                                                       "Mine", "Sub", "skip"}));
    ASSERT_TRUE(ChooseMenuItem(fMenu, IndexOf(fMenu, "Show Local Scripts")));
    EXPECT_EQ(Opened(fMenu), both);

    // The open-folder item opens the user's folder.
    OpenedURLs().clear();
    ASSERT_TRUE(ChooseMenuItem(fMenu, IndexOf(fMenu, "Open Scripts Folder")));
    ASSERT_EQ(OpenedURLs().size(), 1u);
    EXPECT_NE(OpenedURLs()[0].find("/Scripts"), std::string::npos) << OpenedURLs()[0];

    // A filter takes effect at the next change; a root it empties shows no items.
    fFolderMenu->SetFilter([](CHierFolderTreeItem* item) { return item->GetName() != "skip"; });
    WriteFile(UserScripts() + "/New.sh", "#!/bin/sh\n");
    const std::vector<std::string> filtered = {"Fixed", "Open Scripts Folder", "Hide Local Scripts", "-", "Shared",
                                               "-",     "Mine",                "New",                "Sub"};
    EXPECT_TRUE(RunMainLoopUntil([&] { return Opened(fMenu) == filtered; }, std::chrono::seconds(20)))
        << ::testing::PrintToString(Opened(fMenu));
    fFolderMenu->SetFilter([](CHierFolderTreeItem* item) { return item->GetName() == "Shared"; });
    std::filesystem::remove(UserScripts() + "/New.sh");
    EXPECT_TRUE(RunMainLoopUntil([&] { return Opened(fMenu).size() == 6; }, std::chrono::seconds(20)));
    EXPECT_EQ(Opened(fMenu), (std::vector<std::string>{"Fixed", "Open Scripts Folder", "Hide Local Scripts", "-",
                                                       "Shared", "-"}));
}

TEST_F(FolderMenus, AnItemsShortcutIsMatchedBeforeTheMenuOpensAgain) {
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            Opened(fMenu);
            return IndexOf(fMenu, "Mine") != 0;
        },
        std::chrono::seconds(20)));
    CHierFolderTreeItem* mine = GetMenuItemTreeItem(fMenu, IndexOf(fMenu, "Mine"));
    ASSERT_TRUE(mine);
    ASSERT_TRUE(mine->SetShortcut(Keystroke(cmdKey | optionKey, 'M')));
    EXPECT_TRUE(fFolderMenu->IsDirty());
    EXPECT_EQ(CountMenuItems(fMenu), 1);
    // A raw key-down of Command-Option-M: matching the key builds the menu first.
    EventRef key = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &key), noErr);
    const UInt32 modifiers = cmdKey | optionKey, keyCode = 46;
    const UniChar character = u'm';
    SetEventParameter(key, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SetEventParameter(key, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    SetEventParameter(key, kEventParamKeyUnicodes, typeUnicodeText, sizeof character, &character);
    MenuRef found = nullptr;
    MenuItemIndex item = 0;
    EXPECT_TRUE(IsMenuKeyEvent(fMenu, key, 0, &found, &item));
    ReleaseEvent(key);
    EXPECT_EQ(found, fMenu);
    EXPECT_EQ(item, IndexOf(fMenu, "Mine"));
    EXPECT_FALSE(fFolderMenu->IsDirty());
    mine = GetMenuItemTreeItem(fMenu, item);
    ASSERT_TRUE(mine);
    mine->SetShortcut(KeystrokeRecord());
}

}  // namespace
