#include "app/ScriptsMenu.h"

#include "app/SupportFolders.h"
#include "app/SupportPrograms.h"
#include "foundation/BroadcastMessages.h"

#include <cstdlib>

namespace {

// The tree and its menu, from InstallScriptsMenu to RemoveScriptsMenu. The
// holder itself lives for the process (never destroyed at exit, when the
// menu manager and the folder watches it would unregister from are gone).
struct ScriptsMenuState {
    std::unique_ptr<CScriptsFolderTree> tree;
    std::unique_ptr<CHierFolderMenu> menu;
};

ScriptsMenuState& State() {
    static ScriptsMenuState* state = [] {
        // A program that ends while the first scan runs lets it finish first.
        std::atexit([] {
            if (State().tree)
                State().tree->WaitForScan();
        });
        return new ScriptsMenuState;
    }();
    return *state;
}

constexpr MenuItemIndex kScriptsMenuFixedItems = 2;  // "Open Scripts Folder" and a separator

}  // namespace

CScriptsFolderTree::CScriptsFolderTree()
    : CHierFolderTree(kSupportFolderNamesList, kScriptsFolderName, 213, 5, CFSTR("Scripts"), true, false, false) {}

OSStatus CScriptsFolderTree::OpenItem(CHierFolderTreeItem* item, UInt32) {
    return item ? LaunchSupportProgram(item->GetPath()) : OSStatus(paramErr);
}

CHierFolderMenu::CHierFolderMenu(CHierFolderTree* tree, MenuRef menu, MenuItemIndex fixedItems)
    : fTree(tree), fMenu(menu), fFixedItems(fixedItems) {
    RetainMenu(fMenu);
    fTree->AddListener(this);
    Rebuild();
}

CHierFolderMenu::~CHierFolderMenu() { ReleaseMenu(fMenu); }

void CHierFolderMenu::ListenToMessage(CFStringRef message, TObject*, void* param) {
    if (param == fTree && message &&
        (CFEqual(message, kMsgCHierFolderTree_TreeChanged) || CFEqual(message, kMsgCHierFolderTree_NodeVisibilityChanged)))
        Rebuild();
    else if (message && CFEqual(message, kMsgCHierFolderTree_NodeKeystrokeChanged))
        for (const auto& [where, item] : fItems)
            if (item == param)
                item->ApplyShortcutToMenuItem(where.first, where.second);
}

void CHierFolderMenu::Rebuild() {
    if (CountMenuItems(fMenu) > fFixedItems)
        DeleteMenuItems(fMenu, MenuItemIndex(fFixedItems + 1), ItemCount(CountMenuItems(fMenu) - fFixedItems));
    fItems.clear();
    fTree->ForEachRoot([&](SInt16 index, CHierFolderTreeItem* root, bool*) {
        if (root && !(index == 0 && fTree->GetHideLocalDomain()))
            AppendItems(fMenu, root);
    });
    DrawMenuBar();
}

void CHierFolderMenu::AppendItems(MenuRef menu, CHierFolderTreeItem* parent) {
    for (const auto& child : parent->GetChildren()) {
        auto text = Adopt(CFStringCreateWithCString(nullptr, child->GetName().c_str(), kCFStringEncodingUTF8));
        MenuItemIndex index = 0;
        AppendMenuItemTextWithCFString(menu, CFSTR("x"), 0, kCommandFolderMenuItem, &index);
        SetMenuItemTextWithCFString(menu, index, text ? text.Get() : CFSTR("?"));
        fItems[{menu, index}] = child.get();
        if (child->IsDirectory()) {
            MenuRef submenu = nullptr;
            if (CreateNewMenu(0, 0, &submenu) == noErr) {
                SetMenuTitleWithCFString(submenu, text ? text.Get() : CFSTR("?"));
                AppendItems(submenu, child.get());
                SetMenuItemHierarchicalMenu(menu, index, submenu);  // the item holds it
                ReleaseMenu(submenu);
            }
        } else {
            child->ApplyShortcutToMenuItem(menu, index);
        }
        if (child->IsFollowedBySeparator())
            AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
    }
}

CHierFolderTreeItem* CHierFolderMenu::ItemAt(MenuRef menu, MenuItemIndex index) const {
    auto found = fItems.find({menu, index});
    return found == fItems.end() ? nullptr : found->second;
}

void InstallScriptsMenu() {
    MenuRef menu = GetMenuRef(kScriptsMenuID);
    RemoveScriptsMenu();  // a bar built again gets a menu of its own
    if (!menu)
        return;
    State().tree = std::make_unique<CScriptsFolderTree>();
    State().menu = std::make_unique<CHierFolderMenu>(State().tree.get(), menu, kScriptsMenuFixedItems);
}

void RemoveScriptsMenu() {
    State().menu.reset();
    State().tree.reset();
}

CHierFolderTree* GetScriptMenuFolderTree() { return State().tree.get(); }
CHierFolderMenu* GetScriptsMenu() { return State().menu.get(); }

bool OpenFolderMenuItem(MenuRef menu, MenuItemIndex index, UInt32 modifiers, OSStatus* status) {
    CHierFolderTreeItem* item = State().menu ? State().menu->ItemAt(menu, index) : nullptr;
    if (!item)
        return false;
    item->GetTree()->OpenItemWithModifiers(item, modifiers);
    *status = noErr;  // shown already
    return true;
}

