#pragma once
// Learning when a file changes on disk behind the program's back.
//
// CKQueue is the one process-wide watcher. A caller registers an observer for
// a file (or folder) and a mask of vnode events (Dispatch/DispatchVnodeSource.h):
// delete 0x1, write 0x2, attribute change 0x8, rename 0x20, revoke 0x40.
// The queue calls the observer on the main thread whenever one of those
// happens to that file, with the URL as registered and the bits that fired;
// events that come together are handed over in one call. A watch follows the
// file across renames.
//
// An observer's registrations end when it is destroyed (its destructor removes
// it from every queue), so that no event ever reaches a destroyed observer.
// Registering and removing happen on the main thread.

#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "Dispatch/DispatchVnodeSource.h"
#include "foundation/ObjectRef.h"
#include "foundation/VArray.h"

// The vnode events the callers ask for.
enum : unsigned long {
    kCKEventDelete = 0x1,
    kCKEventWrite = 0x2,
    kCKEventAttributes = 0x8,
    kCKEventRename = 0x20,
    kCKEventRevoke = 0x40,
    kCKDocumentEvents = 0x6B,      // all five
    kCKFolderListingEvents = 0xA,  // write and attribute change
};

class CKEventObserver {
public:
    CKEventObserver() = default;
    CKEventObserver(const CKEventObserver&) = delete;
    CKEventObserver& operator=(const CKEventObserver&) = delete;
    // Ends the observer's registrations with every queue.
    virtual ~CKEventObserver();

    virtual void HandleFileEvent(NSURL* url, unsigned long events, long refCon) = 0;
};

class CKQueue {
public:
    // The process-wide queue, made on first use and never destroyed.
    static CKQueue* GetShared();

    CKQueue();
    CKQueue(const CKQueue&) = delete;
    CKQueue& operator=(const CKQueue&) = delete;
    // Ends every registration at once.
    virtual ~CKQueue();

    // True when the file is being watched: the URL must name an existing
    // file or folder. Nothing is kept on failure.
    bool AddObserverForURL(NSURL* fileURL, unsigned long eventMask, CKEventObserver* observer, long refCon);
    bool AddObserverForFSRef(const FSRef* file, unsigned long eventMask, CKEventObserver* observer, long refCon);
    // Ends every registration of the observer, or only those for URLs that
    // name the same file as the given one.
    void RemoveObserver(CKEventObserver* observer, NSURL* url);
    void RemoveObserverForFSRef(CKEventObserver* observer, const FSRef* file);

    // One registration; owned by its dispatch source once registered.
    struct _ObserverInfo {
        ObjectRef<NSURL*> url;
        int descriptor;
        dispatch_source_t source;
        CKEventObserver* observer;
        long refCon;
    };

private:
    VArray<_ObserverInfo*> fObservers;
};
