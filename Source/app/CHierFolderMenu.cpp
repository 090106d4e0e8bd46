/*
 * Keeps the tail of a Carbon menu in step with a folder tree and carries out the commands of the
 * items it puts there. Tree messages delete the items and set the dirty flag; the menu's populate
 * and key-matching events call Rebuild, which waits briefly for the scan and then appends a block
 * per root, filling folders recursively. File and folder items share one command, so each also
 * carries a property with its tree item's address. Status and process events read that property
 * back, which is why menu items must go before the tree items they name.
 */
#include "app/CHierFolderMenu.h"

#include "CoreServices/Files.h"
#include "app/CMenuManager.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"

namespace {

constexpr OSType kTreeItemCreator = '!Qlt';
constexpr OSType kTreeItemTag = 'Item';
// Caps how long opening the menu or matching a key can block on an unfinished first scan.
constexpr double kScanWaitSeconds = 0.3;
// String list 205: the open-folder item and the toggle item's two texts.
constexpr SInt16 kOpenFolderText = 70, kShowLocalText = 71, kHideLocalText = 72;

// Each of these messages makes the built items out of date, a new keystroke included, because
// shortcuts are put on the items when they are appended.
bool IsTreeMessage(CFStringRef message) {
    return message && (CFEqual(message, kMsgCHierFolderTree_TreeChanged) ||
                       CFEqual(message, kMsgCHierFolderTree_NodeVisibilityChanged) ||
                       CFEqual(message, kMsgCHierFolderTree_NodeKeystrokeChanged));
}

bool ReadCommand(EventRef event, HICommand* command, UInt32* context) {
    *context = 0;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof *command, nullptr,
                          command) != noErr)
        return false;
    // The context is optional: when the event has none, the 0 set above stays, which reads as no
    // key matching.
    GetEventParameter(event, kEventParamMenuContext, typeUInt32, nullptr, sizeof *context, nullptr, context);
    return true;
}

// A file name whose bytes are not valid UTF-8 gives "?" instead of a null string, so its item
// still appears.
ObjectRef<CFStringRef> TextOf(const std::string& utf8) {
    auto text = Adopt(CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8));
    return text ? text : Adopt(CFStringCreateCopy(nullptr, CFSTR("?")));
}

bool MenuManagerIsModal() { return CMenuManager::Get()->GetModalStateCount() > 0; }

}  // namespace

CHierFolderTreeItem* GetMenuItemTreeItem(MenuRef menu, MenuItemIndex item) {
    // The size is checked before the value is read, so an item without the property, or with one
    // of another size, gives null.
    ByteCount size = 0;
    if (GetMenuItemPropertySize(menu, item, kTreeItemCreator, kTreeItemTag, &size) != noErr ||
        size != sizeof(CHierFolderTreeItem*))
        return nullptr;
    CHierFolderTreeItem* treeItem = nullptr;
    if (GetMenuItemProperty(menu, item, kTreeItemCreator, kTreeItemTag, sizeof treeItem, nullptr, &treeItem) != noErr)
        return nullptr;
    return treeItem;
}

// Stores the address itself and takes no ownership of the tree item.
OSStatus SetMenuItemTreeItem(MenuRef menu, MenuItemIndex item, CHierFolderTreeItem* treeItem) {
    return SetMenuItemProperty(menu, item, kTreeItemCreator, kTreeItemTag, sizeof treeItem, &treeItem);
}

// fFirstItem marks the boundary: a menu that already has 3 items gives 4, and later deletions
// start there. Items that others append afterwards would be deleted with this object's own.
CHierFolderMenu::CHierFolderMenu(CHierFolderTree* tree, MenuRef menu, CFStringRef name, UInt32 itemCommand,
                                 UInt32 openFolderCommand, UInt32 toggleCommand)
    : fTree(tree),
      fMenu(menu),
      fFirstItem(MenuItemIndex(CountMenuItems(menu) + 1)),
      fName(Adopt(CFStringCreateCopy(nullptr, name ? name : CFSTR("")))),
      fItemCommand(itemCommand),
      fOpenFolderCommand(openFolderCommand),
      fToggleCommand(toggleCommand) {
    RetainMenu(fMenu);  // its handler lives on the menu's target
    static const EventTypeSpec kMenuEvents[] = {{kEventClassMenu, kEventMenuPopulate},
                                                {kEventClassMenu, kEventMenuMatchKey}};
    static const EventTypeSpec kCommandEvents[] = {{kEventClassCommand, kEventCommandUpdateStatus},
                                                   {kEventClassCommand, kEventCommandProcess}};
    // The command handler goes in only after the menu handler: without populate events no items
    // would be built for it to serve.
    if (InstallEventHandler(GetMenuEventTarget(fMenu), MenuEventHandler, GetEventTypeCount(kMenuEvents), kMenuEvents,
                            this, &fMenuHandler) == noErr)
        InstallApplicationEventHandler(CommandEventHandler, GetEventTypeCount(kCommandEvents), kCommandEvents, this,
                                       &fApplicationHandler);
    fTree->AddListener(this);
}

CHierFolderMenu::~CHierFolderMenu() {
    // Its items name tree items, which go with the tree after it.
    RemoveItems();
    // Either handler is null if its installation failed. Both were given this object's address, so
    // they must be off before it is gone.
    if (fApplicationHandler)
        RemoveEventHandler(fApplicationHandler);
    if (fMenuHandler)
        RemoveEventHandler(fMenuHandler);
    ReleaseMenu(fMenu);
}

void CHierFolderMenu::ListenToMessage(CFStringRef message, TObject*, void*) {
    if (!IsTreeMessage(message))
        return;
    fDirty = true;
    // The items go at once, not at the next opening, because a rescan replaces the tree items they
    // point to.
    RemoveItems();
}

void CHierFolderMenu::RemoveItems() {
    // With fFirstItem 4 and 10 items, 10 - 4 + 1 = 7 are deleted. A count below fFirstItem means
    // nothing is built, and the test keeps a negative number out of the unsigned ItemCount.
    const UInt16 count = CountMenuItems(fMenu);
    if (count >= fFirstItem)
        DeleteMenuItems(fMenu, fFirstItem, ItemCount(count - fFirstItem + 1));
    DrawMenuBar();
}

ObjectRef<CFStringRef> CHierFolderMenu::FormattedText(SInt16 index) const {
    return Adopt(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, 205, index, fName.Get()));
}

void CHierFolderMenu::Rebuild() {
    if (!fDirty)
        return;
    // A scan done in time broadcasts its change first: nothing is built yet.
    fTree->WaitForScan(kScanWaitSeconds);
    // Cleared after the wait, since a scan that finishes there sends a message that sets it again.
    // If the wait runs out, CountRoots gives 0 and the later message marks the menu dirty for the
    // next opening.
    fDirty = false;
    ChangeMenuAttributes(fMenu, kMenuAttrCondenseSeparators, 0);
    if (fOpenFolderCommand &&
        AppendMenuItemTextWithCFString(fMenu, FormattedText(kOpenFolderText), 0, fOpenFolderCommand, nullptr))
        return;
    if (fToggleCommand && fTree->RootHasChildren(kLocalDomain) &&
        AppendMenuItemTextWithCFString(fMenu, CFSTR("<placeholder>"), 0, fToggleCommand, nullptr))
        return;
    const int roots = fTree->CountRoots();
    for (int index = 0; index < roots; ++index) {
        // Slot 0 is the local domain, which Scan adds first.
        if (index == 0 && fTree->GetHideLocalDomain())
            continue;
        CHierFolderTreeItem* root = fTree->GetRoot(SInt16(index));
        if (!root)
            continue;
        if (AppendRootItems(root))
            break;
    }
    DrawMenuBar();
}

OSStatus CHierFolderMenu::AppendRootItems(CHierFolderTreeItem* root) {
    MenuItemIndex separator = 0;
    if (OSStatus status = AppendMenuItemTextWithCFString(fMenu, CFSTR(""), kMenuItemAttrSeparator, 0, &separator))
        return status;
    MenuItemIndex header = 0;
    if (!root->GetName().empty()) {
        auto name = TextOf(root->GetName());
        if (OSStatus status = AppendMenuItemTextWithCFString(fMenu, name, kMenuItemAttrSectionHeader, 0, &header))
            return status;
    }
    if (OSStatus status = AddItems(fMenu, root, header ? 1 : 0, fFilter))
        return status;
    // A header that is still the last item has nothing under it, because the root is empty or the
    // filter refused its children. It is hidden with its separator, and RemoveItems deletes both
    // later.
    if (header && header == CountMenuItems(fMenu)) {
        ChangeMenuItemAttributes(fMenu, separator, kMenuItemAttrHidden, 0);
        ChangeMenuItemAttributes(fMenu, header, kMenuItemAttrHidden, 0);
    }
    return noErr;
}

// Submenus are filled with indent 0, so the indent reaches just the level under a section header.
// After a failure the items already appended stay.
OSStatus CHierFolderMenu::AddItems(MenuRef menu, const CHierFolderTreeItem* parent, UInt32 indent,
                                   const Filter& filter) {
    if (!parent)
        return memFullErr;
    for (const auto& owned : parent->GetChildren()) {
        CHierFolderTreeItem* child = owned.get();
        // A refused child takes its submenu and its following separator with it.
        if (filter && !filter(child))
            continue;
        // Ignoring metacharacters keeps names literal, where a character such as "(" could be read
        // as item formatting. A folder's item can be chosen itself as well as open its submenu.
        const MenuItemAttributes attributes =
            kMenuItemAttrIgnoreMeta |
            (child->IsDirectory() ? MenuItemAttributes(kMenuItemAttrSubmenuParentChoosable) : 0);
        auto text = TextOf(child->GetName());
        MenuItemIndex index = 0;
        if (OSStatus status = AppendMenuItemTextWithCFString(menu, text, attributes, fItemCommand, &index))
            return status;
        child->ApplyShortcutToMenuItem(menu, index);
        if (OSStatus status = SetMenuItemTreeItem(menu, index, child))
            return status;
        if (indent)
            SetMenuItemIndent(menu, index, indent);
        if (child->IsDirectory()) {
            MenuRef submenu = nullptr;
            if (OSStatus status = CreateNewMenu(0, kMenuAttrCondenseSeparators, &submenu))
                return status;
            SetMenuTitleWithCFString(submenu, text);
            OSStatus status = AddItems(submenu, child, 0, filter);
            if (!status)
                status = SetMenuItemHierarchicalMenu(menu, index, submenu);  // the item holds it
            // Released on success and failure alike: an attached submenu lives on through its
            // item, and a half-built one is freed here.
            ReleaseMenu(submenu);
            if (status)
                return status;
        }
        if (child->IsFollowedBySeparator())
            if (OSStatus status = AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr))
                return status;
    }
    return noErr;
}

OSStatus CHierFolderMenu::UpdateCommandStatus(const HICommand& command, UInt32 menuContext) {
    const UInt32 id = command.commandID;
    // An ID of 0 must be refused first: a left-out open-folder or toggle command is stored as 0
    // and would match it.
    if (!id)
        return eventNotHandledErr;
    const bool fromMenu = (command.attributes & kHICommandFromMenu) && command.menu.menuRef;
    const MenuRef menu = fromMenu ? command.menu.menuRef : nullptr;
    const MenuItemIndex item = fromMenu ? command.menu.menuItemIndex : 0;
    if (id == fOpenFolderCommand || id == fToggleCommand) {
        if (menu) {
            MenuManagerIsModal() ? DisableMenuItem(menu, item) : EnableMenuItem(menu, item);
            // Key matching needs the enabled state but not the wording, which other updates set
            // from the current preference.
            if (id == fToggleCommand && !(menuContext & kMenuContextKeyMatching))
                SetMenuItemTextWithCFString(
                    menu, item, FormattedText(fTree->GetHideLocalDomain() ? kShowLocalText : kHideLocalText));
        }
        return noErr;
    }
    if (id != fItemCommand)
        return eventNotHandledErr;
    CHierFolderTreeItem* treeItem = menu ? GetMenuItemTreeItem(menu, item) : nullptr;
    if (!treeItem || treeItem->GetTree() != fTree)
        return eventNotHandledErr;  // another folder menu's item
    // A folder can be chosen whenever no modal state is up; a file also needs a tree that can open
    // items.
    const bool enabled = !MenuManagerIsModal() && (treeItem->IsDirectory() || fTree->CanOpenItems());
    enabled ? EnableMenuItem(menu, item) : DisableMenuItem(menu, item);
    return noErr;
}

OSStatus CHierFolderMenu::ProcessCommand(const HICommand& command, UInt32 menuContext) {
    const UInt32 id = command.commandID;
    if (!id)
        return eventNotHandledErr;
    // A shortcut's own keys are no instruction: one with Shift would otherwise make
    // OpenItemWithModifiers open the enclosing folder instead of the item.
    const UInt32 modifiers = menuContext & kMenuContextKeyMatching ? 0 : GetCurrentEventKeyModifiers();
    if (id == fOpenFolderCommand) {
        // The command counts as handled even when opening fails, so it is not passed on.
        ShowErrorAlert(fTree->OpenFolder());
        return noErr;
    }
    if (id == fToggleCommand) {
        // The tree's broadcast comes back through ListenToMessage, which deletes the items; the
        // next opening builds them with or without the local root.
        fTree->SetHideLocalDomain(!fTree->GetHideLocalDomain());
        return noErr;
    }
    if (id != fItemCommand || !(command.attributes & kHICommandFromMenu))
        return eventNotHandledErr;
    CHierFolderTreeItem* treeItem = GetMenuItemTreeItem(command.menu.menuRef, command.menu.menuItemIndex);
    if (!treeItem || treeItem->GetTree() != fTree)
        return eventNotHandledErr;
    fTree->OpenItemWithModifiers(treeItem, modifiers);  // shows its failure
    return noErr;
}

OSStatus CHierFolderMenu::MenuEventHandler(EventHandlerCallRef call, EventRef event, void* object) {
    auto* self = static_cast<CHierFolderMenu*>(object);
    if (GetEventKind(event) == kEventMenuMatchKey) {
        // The rebuild comes before the event is passed on, so that the matching done by the next
        // handler sees the new items.
        self->Rebuild();
        return CallNextEventHandler(call, event);
    }
    UInt32 context = 0;
    GetEventParameter(event, kEventParamMenuContext, typeUInt32, nullptr, sizeof context, nullptr, &context);
    // A search by command ID leaves a dirty menu dirty until it opens or matches a key.
    if (!(context & kMenuContextCommandIDSearch))
        self->Rebuild();
    return noErr;
}

OSStatus CHierFolderMenu::CommandEventHandler(EventHandlerCallRef, EventRef event, void* object) {
    auto* self = static_cast<CHierFolderMenu*>(object);
    HICommand command;
    UInt32 context = 0;
    if (!ReadCommand(event, &command, &context))
        return eventNotHandledErr;
    // Two event kinds are registered, so whatever is not a status update is a command to carry
    // out.
    return GetEventKind(event) == kEventCommandUpdateStatus ? self->UpdateCommandStatus(command, context)
                                                            : self->ProcessCommand(command, context);
}
