/*
 * Turns inotify events on an open file or folder into vnode bits and runs a source's handler with
 * them on its dispatch queue. A single monitor reads the kernel's events on the main loop, finds
 * the sources of the watch, has them translate the event under their own mutex and posts the bits.
 * Posted bits pile up in the source until a delivery block hands them over in one go. The monitor
 * holds a reference to a source from creation until it is cancelled, so releasing a source without
 * cancelling it does not end it. The monitor's mutex and a source's mutex are not held together,
 * and handlers run with neither held. A source starts suspended and must be resumed before it
 * reports.
 */
#include "Dispatch/DispatchVnodeSource.h"
#include "Posix/StFileDescriptor.h"

#include "CoreFoundation/ThreadLoop.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct dispatch_source_type_s {
    const char* name;
};
// Its address is the identity: dispatch_source_create compares pointers and does not look at the
// name.
static const dispatch_source_type_s kVnodeType{"vnode"};
const dispatch_source_type_t DISPATCH_SOURCE_TYPE_VNODE = &kVnodeType;

namespace {

constexpr unsigned long kVnodeBits = 0x7F;
constexpr uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// The same set is used for every source, because adding a watch for an item that already has one
// replaces the kernel's mask; a narrower set for one source would deafen the others sharing the
// watch.
constexpr uint32_t kWatchedEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | kEntryEvents;

}  // namespace

// ---------------------------------------------------------------------------
// The source's state. Everything below the handlers is guarded by `mutex`.

struct dispatch_source_s::Impl {
    StFileDescriptor descriptor;  // our own duplicate of the caller's descriptor
    unsigned long mask = 0;
    dispatch_queue_t queue = nullptr;  // retained
    int watch = -1;                    // the inotify watch descriptor

    std::mutex mutex;
    dispatch_block_t eventHandler;
    dispatch_block_t cancelHandler;
    // Bits are OR-ed in, so several events before a delivery become one handler call.
    unsigned long pending = 0;  // bits not yet handed over
    unsigned long data = 0;     // bits of the delivery under way
    // Starts at 1, so the first dispatch_resume brings it to 0 and starts the source.
    int suspendCount = 1;
    // Set by the first resume and not cleared again. Before it, bits are dropped; after it, a
    // suspended source collects them.
    bool activated = false;
    bool cancelled = false;
    bool cancelHandlerDue = false;  // cancelled while suspended: runs on resume
    // True from the moment a delivery block is queued until Deliver has finished with it; while it
    // is true nobody else may queue one.
    bool deliveryQueued = false;
    bool deleteReported = false;
    // Link count and size as of the last look at the item; translate compares against them to tell
    // what has changed.
    nlink_t links = 0;
    off_t size = 0;

    // The vnode bits (within the mask) of inotify events on the item.
    unsigned long translate(uint32_t events);
};

// Call with the mutex held: it reads and updates links, size and deleteReported. The event only
// says that something happened, so the current state is fetched with fstat and compared with the
// last one seen.
unsigned long dispatch_source_s::Impl::translate(uint32_t events) {
    struct stat info{};
    const bool haveInfo = fstat(descriptor.Get(), &info) == 0;
    unsigned long bits = 0;
    if (events & (IN_MODIFY | IN_CLOSE_WRITE | kEntryEvents))
        bits |= DISPATCH_VNODE_WRITE;  // a folder is written when its entries change
    // With size 100, an append of 20 bytes gives st_size 120 and so WRITE and EXTEND; a cut to 50
    // gives WRITE alone, and 50 becomes the new base.
    if ((events & IN_MODIFY) && haveInfo && info.st_size > size)
        bits |= DISPATCH_VNODE_EXTEND;
    if (events & IN_ATTRIB) {
        // Removing one of two names takes links from 2 to 1 and gives LINK; removing the last
        // gives 0, so LINK and DELETE. Our open descriptor keeps the item alive, so the kernel
        // does not send IN_DELETE_SELF at that point and the link count has to tell. A chmod
        // leaves the count alone and gives ATTRIB.
        if (haveInfo && info.st_nlink != links) {
            bits |= DISPATCH_VNODE_LINK;
            if (info.st_nlink == 0)
                bits |= DISPATCH_VNODE_DELETE;  // unlinked, or renamed over, while we hold it open
        } else {
            bits |= DISPATCH_VNODE_ATTRIB;
        }
    }
    if (events & IN_DELETE_SELF)
        bits |= DISPATCH_VNODE_DELETE;
    if (events & IN_MOVE_SELF)
        bits |= DISPATCH_VNODE_RENAME;
    if (events & IN_UNMOUNT)
        bits |= DISPATCH_VNODE_REVOKE;
    // Events were lost, so what happened is unknown; the broad bits make the handler look again.
    if (events & IN_Q_OVERFLOW)
        bits |= DISPATCH_VNODE_WRITE | DISPATCH_VNODE_ATTRIB;
    if (haveInfo) {
        links = info.st_nlink;
        size = info.st_size;
    }
    // The end of an item can show up twice, as a link count of 0 and later as IN_DELETE_SELF; only
    // the first is passed on.
    if (bits & DISPATCH_VNODE_DELETE) {
        if (deleteReported)
            bits &= ~DISPATCH_VNODE_DELETE;
        deleteReported = true;
    }
    // The mask is applied last, so that the records above stay current even for changes the source
    // did not ask for.
    return bits & mask;
}

namespace {

// ---------------------------------------------------------------------------
// Delivery.

void Deliver(dispatch_source_t source);

// Call with deliveryQueued already set and the mutex not held. The reference taken here keeps the
// source alive until the block has run, even if it is cancelled and released meanwhile.
void ScheduleDelivery(dispatch_source_t source) {
    source->retain();
    dispatch_async(source->impl().queue, [source] {
        Deliver(source);
        source->release();
    });
}

void Deliver(dispatch_source_t source) {
    auto& impl = source->impl();
    dispatch_block_t handler;
    {
        std::lock_guard<std::mutex> lock(impl.mutex);
        // The source may have been cancelled or suspended after this block was queued. Pending
        // bits stay where they are, and clearing the flag lets dispatch_resume queue a new
        // delivery for them.
        if (impl.cancelled || impl.suspendCount > 0) {
            impl.deliveryQueued = false;
            return;
        }
        // Taking the bits and clearing them in one locked step means that bits arriving while the
        // handler runs go to the next delivery. The data stays readable until then.
        impl.data = std::exchange(impl.pending, 0);
        handler = impl.eventHandler;
    }
    // Runs unlocked, because the handler may call dispatch_source_get_data, dispatch_suspend or
    // dispatch_source_cancel, which take the same non-recursive mutex. Without a handler the bits
    // are used up all the same.
    if (impl.data && handler)
        handler();
    bool again = false;
    {
        // Post and dispatch_resume queue nothing while deliveryQueued is set, so bits that came
        // during the handler must be picked up here. Queuing a new block instead of looping gives
        // other blocks on the queue their turn.
        std::lock_guard<std::mutex> lock(impl.mutex);
        again = impl.pending && !impl.cancelled && impl.suspendCount == 0;
        impl.deliveryQueued = again;  // one delivery at a time: handlers of a source never overlap
    }
    if (again)
        ScheduleDelivery(source);
}

void Post(dispatch_source_t source, unsigned long bits) {
    auto& impl = source->impl();
    {
        std::lock_guard<std::mutex> lock(impl.mutex);
        if (!bits || impl.cancelled || !impl.activated)
            return;
        impl.pending |= bits;
        // The bits are kept in both cases: dispatch_resume or the delivery already queued will
        // hand them over.
        if (impl.suspendCount > 0 || impl.deliveryQueued)
            return;
        impl.deliveryQueued = true;
    }
    ScheduleDelivery(source);
}

// Goes through the queue even without a cancel handler, since the block also drops the event
// handler. That breaks the cycle when the event handler itself holds a reference to the source.
void ScheduleCancelHandler(dispatch_source_t source, dispatch_block_t handler) {
    source->retain();
    dispatch_async(source->impl().queue, [source, handler] {
        if (handler)
            handler();
        {
            // The handlers go with the source's end: what they hold is let go now.
            std::lock_guard<std::mutex> lock(source->impl().mutex);
            source->impl().eventHandler = nullptr;
        }
        source->release();
    });
}

// ---------------------------------------------------------------------------
// The one inotify instance, read on the main loop.

class VnodeMonitor {
public:
    static VnodeMonitor& Shared() {
        static VnodeMonitor* monitor = new VnodeMonitor;  // lives for the process
        return *monitor;
    }

    // Watches the item of the descriptor for the source, which the monitor
    // keeps until RemoveWatch. The watch descriptor, or -1 (errno set).
    int AddWatch(dispatch_source_t source, int descriptor) {
        // inotify could not be started when the monitor was made; it is not tried again, and later
        // calls fail with the error saved then.
        if (fInotify < 0) {
            errno = fInotifyError;
            return -1;
        }
        // inotify wants a path. This one leads to the open item itself, so the right item is
        // watched even if its name has since changed or gone.
        const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
        // Held across the kernel call and the insertion, so that the main loop cannot look up an
        // event of the new watch before its record exists.
        std::lock_guard<std::mutex> lock(fMutex);
        int watch = inotify_add_watch(fInotify, path.c_str(), kWatchedEvents);
        if (watch < 0)
            return -1;
        // The kernel returns the same watch descriptor for an item already watched, so two sources
        // on one file share an entry.
        Watch& entry = fWatches[watch];
        entry.sources.push_back(source);
        source->retain();
        return watch;
    }

    // Forgets the source. The last source of a watch ends it; its record is
    // kept until the kernel confirms the end (IN_IGNORED), so that its events
    // still queued are never taken for another watch's.
    void RemoveWatch(dispatch_source_t source, int watch) {
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            auto entry = fWatches.find(watch);
            if (entry != fWatches.end()) {
                auto& sources = entry->second.sources;
                auto at = std::find(sources.begin(), sources.end(), source);
                if (at != sources.end()) {
                    sources.erase(at);
                    found = true;
                }
                if (found && sources.empty() && !entry->second.ending) {
                    entry->second.ending = true;
                    if (inotify_rm_watch(fInotify, watch) != 0)
                        fWatches.erase(entry);  // already gone in the kernel
                }
            }
        }
        // Gives back the reference from AddWatch, also when the record has already gone with
        // IN_IGNORED. Done outside the lock because it may destroy the source.
        source->release();
    }

private:
    struct Watch {
        std::vector<dispatch_source_t> sources;
        bool ending = false;
    };

    VnodeMonitor() {
        fInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fInotify < 0) {
            fInotifyError = errno;
            return;
        }
        // The notifier belongs to the thread that creates it and needs that thread's event loop,
        // so creation is posted to the main loop when the first source is made elsewhere. Events
        // wait in the kernel until then.
        auto start = [this] {
            fNotifier = new QSocketNotifier(fInotify, QSocketNotifier::Read);
            QObject::connect(fNotifier, &QSocketNotifier::activated, fNotifier, [this] { ReadEvents(); });
        };
        if (PlatformIsMainThread() && QCoreApplication::instance())
            start();
        else
            platform::ThreadLoop::main()->post(start);
    }

    void ReadEvents() {
        alignas(inotify_event) char buffer[16384];
        // Reads until the non-blocking descriptor has nothing left, which shows as a length of -1.
        for (;;) {
            ssize_t length = read(fInotify, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            if (length <= 0)
                return;
            for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                Dispatch(*event);
                // Records vary in length: the header is followed by len bytes of name, so a
                // 16-byte header with len 16 moves on by 32.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    // Takes a copy of the header so the mask can be trimmed; the name bytes are not copied, only
    // their length is known here.
    void Dispatch(inotify_event event) {
        // A watched folder also hears of the items inside it (the event then
        // carries a name); only its own entries changing concern it.
        if (event.len > 0) {
            // Writing to a file inside a watched folder sends IN_MODIFY with a name, which leaves
            // a mask of 0 and is ignored; creating one sends IN_CREATE, which stays and becomes
            // WRITE.
            event.mask &= kEntryEvents | IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT;
            if (!event.mask)
                return;
        }
        std::vector<dispatch_source_t> targets;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            // An overflow belongs to no particular watch, so it goes to the sources of all of
            // them.
            if (event.mask & IN_Q_OVERFLOW) {
                for (auto& entry : fWatches)
                    targets.insert(targets.end(), entry.second.sources.begin(), entry.second.sources.end());
            } else {
                auto entry = fWatches.find(event.wd);
                if (entry == fWatches.end())
                    return;
                targets = entry->second.sources;
                if (event.mask & IN_IGNORED)
                    fWatches.erase(entry);  // the watch has ended (asked for, or the item is gone)
            }
            // Retained before the lock goes, since another thread may cancel and release a source
            // while the copied list is being worked through.
            for (dispatch_source_t source : targets)
                source->retain();
        }
        for (dispatch_source_t source : targets) {
            unsigned long bits = 0;
            {
                std::lock_guard<std::mutex> lock(source->impl().mutex);
                if (!source->impl().cancelled)
                    bits = source->impl().translate(event.mask);
            }
            Post(source, bits);
            source->release();
        }
    }

    int fInotify = -1;
    int fInotifyError = 0;
    QSocketNotifier* fNotifier = nullptr;  // lives for the process, as the monitor does
    std::mutex fMutex;
    std::unordered_map<int, Watch> fWatches;
};

}  // namespace

// ---------------------------------------------------------------------------

dispatch_source_s::dispatch_source_s(int descriptor, unsigned long mask, dispatch_queue_t queue)
    : fImpl(std::make_unique<Impl>()) {
    fImpl->descriptor.Reset(descriptor);
    fImpl->mask = mask;
    fImpl->queue = queue;
    dispatch_retain(queue);
}

dispatch_source_s::~dispatch_source_s() {
    dispatch_release(fImpl->queue);
}

dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t handle, unsigned long mask,
                                         dispatch_queue_t queue) {
    // The upper limit also rejects a descriptor of -1, which turns into a huge value as uintptr_t.
    if (type != DISPATCH_SOURCE_TYPE_VNODE || !(mask & kVnodeBits) || handle > static_cast<uintptr_t>(INT32_MAX))
        return nullptr;
    struct stat info{};
    if (fstat(static_cast<int>(handle), &info) != 0)
        return nullptr;
    // A duplicate of our own keeps the item open for fstat even after the caller closes its
    // descriptor.
    int descriptor = fcntl(static_cast<int>(handle), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        return nullptr;
    if (!queue)
        queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    auto* source = new dispatch_source_s(descriptor, mask & kVnodeBits, queue);
    // The starting values must be in place before AddWatch, as the first event may be translated
    // on the main loop right after it.
    source->impl().links = info.st_nlink;
    source->impl().size = info.st_size;
    source->impl().watch = VnodeMonitor::Shared().AddWatch(source, descriptor);
    if (source->impl().watch < 0) {
        source->release();
        return nullptr;
    }
    return source;
}

void dispatch_source_set_event_handler(dispatch_source_t source, dispatch_block_t handler) {
    if (!source)
        return;
    std::lock_guard<std::mutex> lock(source->impl().mutex);
    if (!source->impl().cancelled)
        source->impl().eventHandler = std::move(handler);
}

void dispatch_source_set_cancel_handler(dispatch_source_t source, dispatch_block_t handler) {
    if (!source)
        return;
    std::lock_guard<std::mutex> lock(source->impl().mutex);
    if (!source->impl().cancelled)
        source->impl().cancelHandler = std::move(handler);
}

// Stops new deliveries at once but does not wait for a handler already running. The watch ends
// here even if the source is suspended; only the cancel handler then waits for the resume. Later
// calls do nothing.
void dispatch_source_cancel(dispatch_source_t source) {
    if (!source)
        return;
    auto& impl = source->impl();
    dispatch_block_t handler;
    int watch = -1;
    bool runNow = false;
    {
        std::lock_guard<std::mutex> lock(impl.mutex);
        if (impl.cancelled)
            return;
        impl.cancelled = true;
        impl.pending = 0;
        // Taken under the lock but removed after it, because RemoveWatch takes the monitor's
        // mutex. It also drops the monitor's reference, so the caller must still hold one of its
        // own.
        watch = std::exchange(impl.watch, -1);
        runNow = impl.suspendCount == 0;
        impl.cancelHandlerDue = !runNow;
        if (runNow)
            handler = std::move(impl.cancelHandler);
    }
    VnodeMonitor::Shared().RemoveWatch(source, watch);
    if (runNow)
        ScheduleCancelHandler(source, std::move(handler));
}

long dispatch_source_testcancel(dispatch_source_t source) {
    if (!source)
        return 0;
    std::lock_guard<std::mutex> lock(source->impl().mutex);
    return source->impl().cancelled ? 1 : 0;
}

unsigned long dispatch_source_get_data(dispatch_source_t source) {
    if (!source)
        return 0;
    std::lock_guard<std::mutex> lock(source->impl().mutex);
    return source->impl().data;
}

// Read without the lock, as the mask is not changed after construction.
unsigned long dispatch_source_get_mask(dispatch_source_t source) { return source ? source->impl().mask : 0; }

// Answers the source's own duplicate, not the number given to dispatch_source_create.
uintptr_t dispatch_source_get_handle(dispatch_source_t source) {
    return source ? static_cast<uintptr_t>(source->impl().descriptor.Get()) : 0;
}

// Suspensions count: two calls need two resumes. A handler already running carries on, and bits
// that arrive are kept.
void dispatch_suspend(dispatch_source_t source) {
    if (!source)
        return;
    std::lock_guard<std::mutex> lock(source->impl().mutex);
    ++source->impl().suspendCount;
}

void dispatch_resume(dispatch_source_t source) {
    if (!source)
        return;
    auto& impl = source->impl();
    bool deliver = false;
    dispatch_block_t cancelHandler;
    bool runCancel = false;
    {
        std::lock_guard<std::mutex> lock(impl.mutex);
        // One resume too many is reported and ignored, so the count never goes below 0.
        if (impl.suspendCount == 0) {
            fprintf(stderr, "dispatch_resume: the source is not suspended\n");
            return;
        }
        impl.activated = true;
        // Suspended once before its first resume, a source goes from 2 to 1 here: it stays silent,
        // but being activated it now collects bits.
        if (--impl.suspendCount > 0)
            return;
        if (impl.cancelHandlerDue) {
            impl.cancelHandlerDue = false;
            runCancel = true;
            cancelHandler = std::move(impl.cancelHandler);
        } else if (impl.pending && !impl.deliveryQueued) {
            // When a resume comes while a delivery is still under way, the flag is already set and
            // that delivery queues the next one itself.
            impl.deliveryQueued = true;
            deliver = true;
        }
    }
    if (runCancel)
        ScheduleCancelHandler(source, std::move(cancelHandler));
    else if (deliver)
        ScheduleDelivery(source);
}
