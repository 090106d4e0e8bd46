#pragma once
// CFolderSubscription: tells its listeners when the contents of a folder
// change (an item added, removed or renamed), by broadcasting
// "FolderSubscription_FolderModified" with the subscription as the pointer
// parameter, on the main thread.
//
// The folder is watched through the process-wide file-change queue (CKQueue)
// and/or polled: every 2 seconds and whenever the application is activated
// ("ApplicationDidActivate"), comparing the folder's listing with the last one
// seen. Deleting the subscription stops everything.

#include "CoreServices/Files.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CKQueue.h"
#include "foundation/CTimer.h"

#include <memory>
#include <string>
#include <vector>

class CListener;
class NSObject;

// Subscription flags.
enum : UInt32 {
    kFolderSubscriptionWatch = 1,               // watch through the file-change queue
    kFolderSubscriptionPollAlways = 4,          // poll every 2 seconds
    kFolderSubscriptionPollWhenWatchFails = 8,  // poll only when the watch cannot be set up
};

class CFolderSubscription : public CBroadcaster, public CKEventObserver, public CTimerTarget {
public:
    // A new subscription for the folder with the listener added; null when the
    // folder cannot be subscribed to (see Subscribe).
    static CFolderSubscription* Create(const FSRef* folder, UInt32 flags, CListener* listener);

    CFolderSubscription();
    ~CFolderSubscription() override;

    // Ends any earlier subscription and subscribes to the folder: noErr;
    // paramErr without a folder or without a watch or poll flag;
    // errFSBadFSRef for a reference that names nothing; errFSNotAFolder for a
    // file; ioErr when the watch cannot be set up and no polling was asked for.
    OSErr Subscribe(const FSRef* folder, UInt32 flags);
    // Stops watching and polling.
    void Unsubscribe();

    bool IsWatching() const { return fWatching; }
    bool IsPolling() const { return fPollTimer != nullptr; }
    // The subscribed folder's path ("" when none).
    const std::string& GetFolderPath() const { return fPath; }

    // Compares the folder's listing with the last one seen and broadcasts
    // when it changed (the poll).
    void CheckForChanges();

    void HandleFileEvent(NSURL* url, unsigned long events, long refCon) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

    // What the poll compares.
    struct Listing {
        bool exists = false;
        UInt64 inode = 0;
        SInt64 modificationSeconds = 0;
        SInt64 modificationNanoseconds = 0;
        std::vector<std::string> names;
        bool operator==(const Listing&) const = default;
    };

private:
    void StartPolling();
    void BroadcastModified();

    std::string fPath;
    bool fWatching = false;
    std::unique_ptr<CTimer> fPollTimer;
    NSObject* fActivationObserver = nullptr;
    Listing fLastListing;
};
