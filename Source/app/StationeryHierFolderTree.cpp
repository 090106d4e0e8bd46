#include "app/StationeryHierFolderTree.h"

#include "CoreFoundation/CFURL.h"
#include "app/CApplication.h"
#include "app/ScriptsMenu.h"
#include "app/SupportFolders.h"
#include "documents/TextFileReader.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "scripting/TAEServerEvent.h"

#include <memory>

namespace {

std::unique_ptr<StationeryHierFolderTree> gStationeryTree;
std::unique_ptr<CHierFolderMenu> gStationeryMenu;

constexpr MenuItemIndex kStationeryMenuFixedItems = 2;  // "Open Stationery Folder" and a separator

OSErr SendOpenAsStationery(const std::string& path) {
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    if (!url)
        return coreFoundationUnknownErr;
    const std::string text = CFStringGetUTF8(CFURLGetString(url.Get()));
    CAETempDesc file;
    if (OSErr err = AECreateDesc(typeFileURL, text.data(), Size(text.size()), file.Ptr()))
        return err;
    CAETempDesc reply;
    return AESendToSelf(kCoreEventClass, kAEOpenDocuments, kAEWaitReply | kAECanInteract, reply.Ptr(),
                        "'----':[@], 'OSta':true()", file.Ptr());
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

StationeryHierFolderTree* GetStationeryTree() {
    if (!gStationeryTree)
        gStationeryTree = std::make_unique<StationeryHierFolderTree>();
    return gStationeryTree.get();
}

void InstallStationeryMenu() {
    gStationeryMenu.reset();  // a bar built again gets a menu of its own
    if (MenuRef menu = GetMenuRef(kStationeryMenuID))
        gStationeryMenu = std::make_unique<CHierFolderMenu>(GetStationeryTree(), menu, kStationeryMenuFixedItems);
}

bool OpenStationeryMenuItem(MenuRef menu, MenuItemIndex index, UInt32 modifiers, OSStatus* status) {
    CHierFolderTreeItem* item = gStationeryMenu ? gStationeryMenu->ItemAt(menu, index) : nullptr;
    if (!item)
        return false;
    item->GetTree()->OpenItemWithModifiers(item, modifiers);
    *status = noErr;  // shown already
    return true;
}

void DisposeStationery() {
    gStationeryMenu.reset();
    if (gStationeryTree)
        gStationeryTree->WaitForScan();
    gStationeryTree.reset();
}

OSStatus OpenStationeryFile(const FSRef* file, TAEServerEvent* event) {
    TextFileReadInfo info;
    info.skipOpenDocuments = true;
    OSStatus err = noErr;
    std::unique_ptr<UniChar[]> text(ReadTextFileFromFSRefWithDefaults(file, &info, &err));
    if (!text && err)
        return err;
    CAETempDesc contents;
    if (OSErr made = AECreateDesc(typeUnicodeText, text.get(), Size(info.length * sizeof(UniChar)), contents.Ptr()))
        return made;
    CAETempDesc reply;
    if (OSErr sent = AESendToSelf(kAECoreSuite, kAECreateElement, kAEWaitReply | kAEDontRecord, reply.Ptr(),
                                  "kocl:type(TxtD), prdt:{pcnt:@}", contents.Ptr()))
        return sent;
    CAETempDesc created;
    if (event && AEGetParamDesc(reply.Ptr(), keyDirectObject, typeWildCard, created.Ptr()) == noErr)
        event->SetResultDesc(*created.Ptr(), false);
    return noErr;
}
