// The differences window as the compare commands reach it (the presenter),
// and the copy of a one-sided item of a folder comparison to the other side.
#include "compare/DiffWindow.h"

#include "scripting/CAEObjectSpecifier.h"
#include "scripting/TAEServerEvent.h"

#include <filesystem>
#include <system_error>


OSStatus DiffWindow::Present(DiffPresentation& presentation, AEDesc* windowSpecifier) {
    SmartPtr<DiffWindow> window;
    OSStatus status = noErr;
    if (!presentation.comparingFolders)
        if (DiffWindow* found = FindForPair(presentation.newURL, presentation.oldURL, true)) {
            window = SmartPtr<DiffWindow>(found);
            status = found->ShowPair(presentation.newURL, presentation.oldURL, true);
        }
    if (!window) {
        window = Create(presentation.newURL, presentation.oldURL, presentation.options, std::move(presentation.tree));
        if (!window)
            return memFullErr;
        window->Open(nullptr);
    }
    for (auto& action : presentation.whenDisposed)
        window->AddDisposeAction(std::move(action));
    presentation.whenDisposed.clear();
    if (presentation.waitingRequest)
        window->HoldReply(presentation.waitingRequest);
    if (presentation.bringToFront)
        window->Select();
    if (windowSpecifier) {
        CAEObjectSpecifier specifier;
        if (window->MakeSpecifier(specifier, 0, nullptr, nullptr))
            AEDuplicateDesc(specifier.Ptr(), windowSpecifier);
    }
    return status;
}


// --- Folder comparisons: copying to the other side ----------------------------------------------

OSStatus DiffWindow::CopyFileToOtherSide(DiffSourceListNode* item) {
    if (!item || !item->IsOneSided())
        return paramErr;
    auto* parent = dynamic_cast<DiffSourceListNode*>(item->GetParentNode());
    const bool fromNew = item->GetNewURL() != nullptr;
    CFURLRef sourceURL = fromNew ? item->GetNewURL() : item->GetOldURL();
    CFURLRef folderURL = parent ? (fromNew ? parent->GetOldURL() : parent->GetNewURL()) : nullptr;
    if (!folderURL)
        return noErr;
    const std::filesystem::path source = DiffPathOfURL(sourceURL), folder = DiffPathOfURL(folderURL);
    const std::filesystem::path destination = folder / source.filename();
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(destination, error)))
        return dupFNErr;
    std::filesystem::copy(source, destination,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          error);
    if (error)
        return OSStatus(100000 + error.value());
    auto destinationPath = Adopt(CFStringCreateWithFileSystemRepresentation(nullptr, destination.c_str()));
    auto destinationURL = Adopt(CFURLCreateWithFileSystemPath(nullptr, destinationPath, kCFURLPOSIXPathStyle,
                                                              std::filesystem::is_directory(destination, error)));
    DiffSourceListNode completed(nullptr, fromNew ? sourceURL : destinationURL.Get(),
                                 fromNew ? destinationURL.Get() : sourceURL);
    item->AssignFrom(completed);
    item->RedrawRow();
    return noErr;
}

