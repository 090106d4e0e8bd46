/*
 * Watches files through dispatch vnode sources and passes their events to observers. Registering
 * opens the file, builds a source on the main queue, lists its record and then resumes the source.
 * Removing takes the record off the list and cancels the source, whose cancel handler frees the
 * record and closes the descriptor; the queue's destructor frees the records itself instead. A
 * separate list of live queues, under its own mutex, lets a dying observer reach them.
 */
#include "foundation/CKQueue.h"

#include "Foundation/NSURLResourceValues.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/VArrayIterator.h"

#include <algorithm>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// Every queue that lives, so that a dying observer can leave them all.
std::mutex gQueuesMutex;
// The vector is allocated once and not deleted, so observers destroyed while the process exits can
// still use it.
std::vector<CKQueue*>& LiveQueues() {
    static std::vector<CKQueue*>* queues = new std::vector<CKQueue*>;
    return *queues;
}

// The path of an existing file URL, or "".
std::string ExistingPath(NSURL* url) {
    if (!NSURLExtensions::isValidFileURL(url, nullptr))
        return {};
    id value = nullptr;
    if (!NSURLResourceValues::getResourceValue(url, &value, NSURLPathKey, nullptr) || !value ||
        CFGetTypeID(value) != CFStringGetTypeID())
        return {};
    return CFStringGetUTF8(static_cast<CFStringRef>(value));
}

// A descriptor of -1 marks a record whose file was not opened, so there is nothing to close.
void CloseDescriptor(int descriptor) {
    if (descriptor >= 0)
        close(descriptor);
}

// Frees a registration that never started or that its queue ends at once.
void FreeInfo(CKQueue::_ObserverInfo* info) {
    if (info->source)
        dispatch_release(info->source);
    CloseDescriptor(info->descriptor);
    delete info;
}

// The new URL goes to the autorelease pool: callers must not release it, and must retain it to
// keep it longer. A null ref gives null.
NSURL* URLOfRef(const FSRef* file) {
    CFURLRef url = file ? CFURLCreateFromFSRef(kCFAllocatorDefault, file) : nullptr;
    return url ? const_cast<NSURL*>(static_cast<const NSURL*>(CFAutorelease(url))) : nullptr;
}

}  // namespace

CKEventObserver::~CKEventObserver() {
    std::vector<CKQueue*> queues;
    {
        std::lock_guard<std::mutex> lock(gQueuesMutex);
        // The list is copied so that the mutex is free while RemoveObserver takes each queue's own
        // lock. The queues in the copy must stay alive until the loop below ends.
        queues = LiveQueues();
    }
    for (CKQueue* queue : queues)
        queue->RemoveObserver(this, nullptr);
}

CKQueue* CKQueue::GetShared() {
    static CKQueue* shared = new CKQueue;  // lives until the process ends
    return shared;
}

CKQueue::CKQueue() {
    std::lock_guard<std::mutex> lock(gQueuesMutex);
    LiveQueues().push_back(this);
}

CKQueue::~CKQueue() {
    {
        // Leaving the live list comes first, so that an observer dying from here on no longer
        // finds this queue.
        std::lock_guard<std::mutex> lock(gQueuesMutex);
        auto& queues = LiveQueues();
        queues.erase(std::remove(queues.begin(), queues.end(), this), queues.end());
    }
    std::lock_guard<VArrayLock> lock(fObservers.GetLock());
    for (SInt32 index = 0; index < fObservers.GetCount(); ++index) {
        _ObserverInfo* info = fObservers.GetItemAt(index);
        // The handlers hold the record: take them away before it goes.
        dispatch_source_set_event_handler(info->source, nullptr);
        dispatch_source_set_cancel_handler(info->source, nullptr);
        dispatch_source_cancel(info->source);
        FreeInfo(info);
    }
    fObservers.RemoveAllItems();
}

bool CKQueue::AddObserverForURL(NSURL* fileURL, unsigned long eventMask, CKEventObserver* observer, long refCon) {
    if (!observer)
        return false;
    const std::string path = ExistingPath(fileURL);
    if (path.empty())
        return false;
    auto* info = new _ObserverInfo{nullptr, -1, nullptr, observer, refCon};
    // O_EVTONLY opens the file for event notices alone, which does not keep its volume from being
    // unmounted.
    info->descriptor = open(path.c_str(), O_EVTONLY);
    if (info->descriptor == -1) {
        FreeInfo(info);
        return false;
    }
    info->source = dispatch_source_create(DISPATCH_SOURCE_TYPE_VNODE, static_cast<uintptr_t>(info->descriptor),
                                          eventMask, dispatch_get_main_queue());
    if (!info->source) {
        FreeInfo(info);
        return false;
    }
    info->url = fileURL;
    dispatch_source_t source = info->source;
    // The handler holds a bare pointer to the record, so the record must outlive it; that is why
    // freeing is left to the cancel handler.
    dispatch_source_set_event_handler(source, [info, source] {
        info->observer->HandleFileEvent(info->url, dispatch_source_get_data(source), info->refCon);
    });
    dispatch_source_set_cancel_handler(source, [info] { FreeInfo(info); });
    if (fObservers.AppendItem(info) != noErr) {
        dispatch_source_set_event_handler(source, nullptr);
        dispatch_source_set_cancel_handler(source, nullptr);
        dispatch_source_cancel(source);
        FreeInfo(info);
        return false;
    }
    // A new source is suspended. Resuming it last means that no event can arrive before the
    // handlers are set and the record is listed.
    dispatch_resume(source);
    return true;
}

bool CKQueue::AddObserverForFSRef(const FSRef* file, unsigned long eventMask, CKEventObserver* observer,
                                  long refCon) {
    NSURL* url = URLOfRef(file);
    return url && AddObserverForURL(url, eventMask, observer, refCon);
}

void CKQueue::RemoveObserver(CKEventObserver* observer, NSURL* url) {
    std::lock_guard<VArrayLock> lock(fObservers.GetLock());
    VArrayIterator<_ObserverInfo*> iterator(fObservers);
    _ObserverInfo* info = nullptr;
    while (iterator.Next(&info)) {
        if (info->observer != observer || (url && !NSURLExtensions::isEqualToURL(info->url, url)))
            continue;
        // The list holds pointers, so info can still be used once its entry is gone.
        fObservers.RemoveItemAt(iterator.GetCurrentIndex());
        // The record is freed by the cancel handler, after any delivery already queued.
        dispatch_source_cancel(info->source);
    }
}

void CKQueue::RemoveObserverForFSRef(CKEventObserver* observer, const FSRef* file) {
    NSURL* url = URLOfRef(file);
    if (url)
        RemoveObserver(observer, url);
}
