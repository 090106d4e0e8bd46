// The differences window as the compare commands reach it (the presenter),
// and the copy of a one-sided item of a folder comparison to the other side.
#include "compare/DiffWindow.h"

#include "CoreFoundation/CFBundle.h"
#include "Foundation/NSFileManager.h"
#include "foundation/StProgressController.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/TAEServerEvent.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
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

namespace {

// The status of a failed copy: an existing destination is a duplicate name,
// any other POSIX error its number beyond the toolbox's range.
OSStatus StatusOfCopyError(CFErrorRef error) {
    if (!error)
        return ioErr;
    const CFIndex code = CFErrorGetCode(error);
    return code == EEXIST ? OSStatus(dupFNErr) : OSStatus(100000 + code);
}

// Copies on a thread of its own while the main thread waits in slices of 0.3
// seconds, servicing the progress sheet (its button reads Stop): each item's
// name becomes the sheet's subtitle, and a stop leaves out every item not yet
// begun.
struct CopyToOtherSide {
    ObjectRef<CFErrorRef> error;
    std::atomic<bool> stopped{false};
    std::atomic<long> stopsSeen{0};
    bool succeeded = false;

    void Run(CFURLRef source, CFURLRef destination) {
        StProgressController progress(Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("Copying…"),
                                                                         CFSTR(""), nullptr))
                                          .Get(),
                                      -1);
        ProgressDisplay* display = progress.GetController();
        progress.SetCancelButtonToStop();
        std::atomic<bool> done{false};
        std::thread worker([&] {
            ObjectRef<NSFileManager*> manager = Adopt(NSFileManager::newManager());
            manager->setShouldCopyItem([&](const NSURL* from, const NSURL*) {
                if (stopped) {
                    ++stopsSeen;
                    return false;
                }
                if (display) {
                    auto name = Adopt(CFURLCopyLastPathComponent(from));
                    display->setProgressSubtitle(const_cast<NSString*>(static_cast<const NSString*>(name.Get())));
                }
                return true;
            });
            NSError* failure = nullptr;
            succeeded = manager->copyItemAtURL(source, destination, &failure);
            if (!succeeded && failure)
                error = ObjectRef<CFErrorRef>(failure);
            done = true;
        });
        bool cancellable = true;
        while (!done) {
            for (int i = 0; i < 30 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done && cancellable && progress.DoProgress(0)) {
                stopped = true;
                progress.AllowCancellation(false);
                cancellable = false;
            }
        }
        worker.join();
    }
};

}  // namespace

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
    auto destinationPath = Adopt(CFStringCreateWithFileSystemRepresentation(nullptr, destination.c_str()));
    auto destinationURL = Adopt(CFURLCreateWithFileSystemPath(nullptr, destinationPath, kCFURLPOSIXPathStyle,
                                                              std::filesystem::is_directory(source, error)));
    CopyToOtherSide copy;
    copy.Run(sourceURL, destinationURL);
    if (!copy.succeeded)
        return StatusOfCopyError(copy.error.Get());
    if (copy.stopped && copy.stopsSeen > 0)
        return userCanceledErr;  // what was copied stays; the row stays one-sided
    DiffSourceListNode completed(nullptr, fromNew ? sourceURL : destinationURL.Get(),
                                 fromNew ? destinationURL.Get() : sourceURL);
    item->AssignFrom(completed);
    item->RedrawRow();
    return noErr;
}

