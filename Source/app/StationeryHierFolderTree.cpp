/*
 * Holds the Stationery folder's tree and menu and opens their files as new documents. A chosen
 * menu item is handed to its tree; OpenItem there sends the application an open event marked as
 * stationery, or opens the file itself when Option is down. OpenStationeryFile takes the other end
 * of the work, reading a file's text and making an untitled document from it. The tree is made on
 * first use and shared by the functions here until DisposeStationery.
 */
#include "app/StationeryHierFolderTree.h"

#include "CoreFoundation/CFURL.h"
#include "app/CApplication.h"
#include "app/LaunchFiles.h"
#include "app/ScriptsMenu.h"
#include "app/SupportFolders.h"
#include "documents/TextFileReader.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "scripting/TAEServerEvent.h"

#include <memory>

namespace {

// The tree and its menu, from the first use to DisposeStationery.
FolderMenuHolder<StationeryHierFolderTree>& State() { return FolderMenuHolder<StationeryHierFolderTree>::Shared(); }


// Goes through an Apple event to the application itself, waiting for the reply. In the format
// string '@' is filled with the file list, and 'OSta' marks the request as one for stationery.
OSErr SendOpenAsStationery(const std::string& path) {
    CAETempDesc files;
    if (OSErr err = AECreateList(nullptr, 0, false, files.Ptr()))
        return err;
    if (OSErr err = AppendFileURLOfPath(path, files.Ptr()))
        return err;
    CAETempDesc reply;
    return AESendToSelf(kCoreEventClass, kAEOpenDocuments, kAEWaitReply | kAECanInteract, reply.Ptr(),
                        "'----':@, 'OSta':true()", files.Ptr());
}

}  // namespace

StationeryHierFolderTree::StationeryHierFolderTree()
    : CHierFolderTree(kSupportFolderNamesList, kStationeryFolderName, 0, 0, CFSTR("Stationery"), false, false,
                      false) {}

OSStatus StationeryHierFolderTree::OpenItem(CHierFolderTreeItem* item, UInt32 modifiers) {
    if (!item)
        return paramErr;
    if (modifiers & optionKey)
        return OpenItemAsDocument(item);
    return SendOpenAsStationery(item->GetPath());
}

// The inherited test runs first, so a file is classified only if that test accepts it. Without an
// application or a URL the file is left out.
bool StationeryHierFolderTree::ShouldIncludeFile(const std::string& path, const std::string& name) {
    if (!CHierFolderTree::ShouldIncludeFile(path, name))
        return false;
    CApplication* application = CApplication::Get();
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    return application && url &&
           CApplication::IsEditableDocumentClass(
               application->GetDocumentClassForFile(url.Get(), 0, 1 | 2));
}

// Makes the tree when there is none, so it can be called before the menu is installed and again
// after DisposeStationery.
StationeryHierFolderTree* GetStationeryTree() {
    if (!State().tree)
        State().tree = CHierFolderTree::Make<StationeryHierFolderTree>();
    return State().tree.get();
}

void InstallStationeryMenu() {
    // Reset before the new menu is made, because assigning alone would build the new one while the
    // old still exists on its menu. The tree is kept, so pointers to it stay good when the menu
    // bar is rebuilt.
    State().menu.reset();  // a bar built again gets a menu of its own
    if (MenuRef menu = GetMenuRef(kStationeryMenuID))
        State().menu = std::make_unique<CHierFolderMenu>(GetStationeryTree(), menu, CFSTR("Stationery"),
                                                         kCommandFolderMenuItem, 0, 0);
}

bool OpenStationeryMenuItem(MenuRef menu, MenuItemIndex index, UInt32 modifiers, OSStatus* status) {
    // Before the menu is installed, or for an item that has no tree item, the result is false and
    // *status is not written.
    CHierFolderTreeItem* item = State().menu && menu ? GetMenuItemTreeItem(menu, index) : nullptr;
    if (!item)
        return false;
    item->GetTree()->OpenItemWithModifiers(item, modifiers);
    *status = noErr;  // shown already
    return true;
}

void DisposeStationery() { State().Reset(); }

// Steps run in order and the first failure ends them, so no document is made unless the text was
// read and turned into a string.
OSStatus OpenStationeryFile(const FSRef* file, TAEServerEvent* event) {
    TextFileReadInfo info;
    info.skipOpenDocuments = true;
    OSStatus err = noErr;
    std::unique_ptr<UniChar[]> units(ReadTextFileFromFSRefWithDefaults(file, &info, &err));
    // A null buffer alone is no failure; only together with an error does it end the call.
    if (!units && err)
        return err;
    auto text = Adopt(CFStringCreateWithCharacters(nullptr, units.get(), CFIndex(info.length)));
    CApplication* application = CApplication::Get();
    // A missing string and a missing application give the same error.
    if (!text || !application)
        return coreFoundationUnknownErr;
    CAETempDesc made;
    if (OSStatus status = application->NewUntitledDocumentWithText(text.Get(), made.Ptr()))
        return status;
    // The event is optional: with null the document is still made, but its descriptor is not
    // reported.
    if (event)
        event->SetResultDesc(*made.Ptr(), false);
    return noErr;
}
