/*
 * Watches one folder by file-change events, by polling, or by both, and turns either source into
 * one broadcast. Subscribe picks the sources from the flags; Unsubscribe takes them down again and
 * is run by Subscribe and the destructor too. The timer and the activation observer both lead to
 * CheckForChanges, which compares a fresh listing with fLastListing. File events broadcast
 * directly but refresh fLastListing while polling is on, so both routes share that one baseline.
 */
#include "documents/CFolderSubscription.h"

#include "Foundation/NSNotification.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr double kPollInterval = 2.0;
constexpr UInt32 kPollMessage = 'poll';

// A missing path or a non-folder gives a default listing with exists false, so deleting the folder
// compares as a change, and so does its return.
CFolderSubscription::Listing ReadListing(const std::string& path) {
    CFolderSubscription::Listing listing;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return listing;
    listing.exists = true;
    listing.inode = info.st_ino;
    listing.modificationSeconds = info.st_mtim.tv_sec;
    listing.modificationNanoseconds = info.st_mtim.tv_nsec;
    if (DIR* folder = opendir(path.c_str())) {
        while (dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                listing.names.push_back(std::move(name));
        }
        closedir(folder);
    }
    // readdir promises no order, and the comparison is element by element, so unsorted names could
    // look like a change.
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

}  // namespace

CFolderSubscription* CFolderSubscription::Create(const FSRef* folder, UInt32 flags, CListener* listener) {
    auto subscription = std::make_unique<CFolderSubscription>();
    // On failure the unique_ptr deletes the half-made subscription; on success release() passes
    // ownership to the caller.
    if (subscription->Subscribe(folder, flags) != noErr)
        return nullptr;
    if (listener)
        subscription->AddListener(listener);
    return subscription.release();
}

CFolderSubscription::CFolderSubscription() = default;

CFolderSubscription::~CFolderSubscription() { Unsubscribe(); }

OSErr CFolderSubscription::Subscribe(const FSRef* folder, UInt32 flags) {
    // Runs before the arguments are checked, so a refused call still ends the earlier
    // subscription.
    Unsubscribe();
    if (!folder || !(flags & (kFolderSubscriptionWatch | kFolderSubscriptionPollAlways |
                              kFolderSubscriptionPollWhenWatchFails)))
        return paramErr;
    std::string path = _FSRefGetPath(folder);
    FSCatalogInfo info{};
    if (path.empty() || FSGetCatalogInfo(folder, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr)
        return errFSBadFSRef;
    if (!(info.nodeFlags & kFSNodeIsDirectoryMask))
        return errFSNotAFolder;
    fPath = path;
    if (flags & kFolderSubscriptionWatch)
        fWatching = CKQueue::GetShared()->AddObserverForFSRef(folder, kCKFolderListingEvents, this, 0);
    // With flags 9 (1 + 8) polling starts only if the watch failed; with 5 (1 + 4) both run; with
    // 1 a failed watch ends in ioErr below.
    if ((flags & kFolderSubscriptionPollAlways) || (!fWatching && (flags & kFolderSubscriptionPollWhenWatchFails)))
        StartPolling();
    if (!fWatching && !IsPolling()) {
        fPath.clear();
        return ioErr;
    }
    return noErr;
}

void CFolderSubscription::Unsubscribe() {
    if (fWatching)
        CKQueue::GetShared()->RemoveObserver(this, nullptr);
    fWatching = false;
    fPollTimer.reset();
    if (fActivationObserver) {
        // The observer's block captures this, so it must be removed before the object goes.
        NSNotificationCenter::defaultCenter()->removeObserver(fActivationObserver);
        fActivationObserver = nullptr;
    }
    fPath.clear();
    fLastListing = Listing();
}

void CFolderSubscription::StartPolling() {
    // Taken before the timer starts, so what is already in the folder is not reported as a change.
    fLastListing = ReadListing(fPath);
    fPollTimer.reset(CTimer::NewTimer(this, kPollMessage, nullptr, kPollInterval, true));
    fActivationObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
        const_cast<NSString*>(kMsgApplicationDidActivate), nullptr, [this](NSNotification*) { CheckForChanges(); });
}

void CFolderSubscription::CheckForChanges() {
    if (fPath.empty())
        return;
    Listing listing = ReadListing(fPath);
    if (listing == fLastListing)
        return;
    // Stored before the broadcast, so a listener that calls CheckForChanges again does not get the
    // same change twice.
    fLastListing = std::move(listing);
    BroadcastModified();
}

void CFolderSubscription::HandleFileEvent(NSURL*, unsigned long, long) {
    if (IsPolling())
        fLastListing = ReadListing(fPath);  // the poll need not report this change again
    BroadcastModified();
}

void CFolderSubscription::TimerFired(CTimer*, UInt32 message, void*) {
    if (message == kPollMessage)
        CheckForChanges();
}

void CFolderSubscription::BroadcastModified() {
    BroadcastMessageWithPointer(kMsgFolderSubscription_FolderModified, this);
}
