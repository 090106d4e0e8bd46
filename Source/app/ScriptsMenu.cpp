#include "app/ScriptsMenu.h"

#include "app/CApplication.h"
#include "app/SupportFolders.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/ObjectRef.h"
#include "pipeline/ScriptFiles.h"

namespace {

// The tree and its menu, from InstallScriptsMenu to RemoveScriptsMenu.
FolderMenuHolder<CScriptsFolderTree>& State() { return FolderMenuHolder<CScriptsFolderTree>::Shared(); }

}  // namespace

CScriptsFolderTree::CScriptsFolderTree()
    : CHierFolderTree(kSupportFolderNamesList, kScriptsFolderName, 213, 5, CFSTR("Scripts"), true, false, false) {}

// A script with an argument panel asks for its arguments first; cancelling
// the panel runs nothing.
OSStatus CScriptsFolderTree::OpenItem(CHierFolderTreeItem* item, UInt32) {
    CApplication* application = CApplication::Get();
    if (!item || !application)
        return paramErr;
    const std::string path = item->GetPath();
    if (UserScriptPanelPath(path).empty())
        return application->RunScriptFileDefault(path);
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    OSStatus ran = noErr;
    const OSStatus shown = RunWithUserArguments(nullptr, url, [&](CFURLRef script, CFDictionaryRef values,
                                                                  CFDictionaryRef descriptions) {
        if (!script)
            return;
        UserScriptArguments extra;
        AddUserArguments(descriptions, values, &extra);
        ran = application->RunScriptFileWithArguments(path, extra.arguments, extra.environment);
    });
    return shown ? shown : ran;
}

void InstallScriptsMenu() {
    MenuRef menu = GetMenuRef(kScriptsMenuID);
    RemoveScriptsMenu();  // a bar built again gets a menu and a tree of its own
    if (!menu)
        return;
    GetScriptsFolderTree();
    // The resource's "Open Scripts Folder" is the menu manager's (its shortcut is in the key table).
    State().menu = std::make_unique<CHierFolderMenu>(State().tree.get(), menu, CFSTR("Scripts"),
                                                     kCommandFolderMenuItem, 0, kCommandToggleLocalScripts);
}

void RemoveScriptsMenu() { State().Reset(); }

CHierFolderTree* GetScriptMenuFolderTree() { return State().tree.get(); }

CScriptsFolderTree* GetScriptsFolderTree() {
    if (!State().tree)
        State().tree = CHierFolderTree::Make<CScriptsFolderTree>();
    return State().tree.get();
}
CHierFolderMenu* GetScriptsMenu() { return State().menu.get(); }

bool OpenFolderMenuItem(MenuRef menu, MenuItemIndex index, UInt32 modifiers, OSStatus* status) {
    CHierFolderTreeItem* item = menu ? GetMenuItemTreeItem(menu, index) : nullptr;
    if (!item)
        return false;
    item->GetTree()->OpenItemWithModifiers(item, modifiers);
    *status = noErr;  // shown already
    return true;
}
