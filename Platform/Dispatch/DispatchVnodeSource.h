#pragma once
// Dispatch sources of the vnode type: the changes of one file (or folder),
// handed to an event handler on a queue.
//
// A source watches the item its descriptor refers to, not a path: it follows
// the item across renames, and an item that is deleted or replaced by another
// under its name reports the deletion. Open the descriptor with O_EVTONLY
// (below); it must stay open until the source's cancel handler has run.
//
// Underneath is inotify, one instance for the process, read on the main loop;
// the events become the vnode bits thus:
//
//   DISPATCH_VNODE_WRITE   the contents were modified, or a writer closed it;
//                          for a folder: an item was added, removed or renamed
//   DISPATCH_VNODE_EXTEND  a modification made the file longer
//   DISPATCH_VNODE_ATTRIB  permissions, owner, times or extended attributes
//   DISPATCH_VNODE_LINK    the link count changed
//   DISPATCH_VNODE_DELETE  the last link is gone (removed, or renamed over)
//   DISPATCH_VNODE_RENAME  the item itself was renamed or moved
//   DISPATCH_VNODE_REVOKE  its file system was unmounted
//
// When the kernel's event queue overflows, every source is told of a write
// and an attribute change (within its mask), so that nobody misses a change.
//
// Events coalesce as the platform's do: the bits that arrive while a handler
// is pending are or-ed together and handed over in one call, which reads them
// with dispatch_source_get_data. A source starts suspended; events before its
// first dispatch_resume are not reported, events while it is suspended again
// wait for the resume. After dispatch_source_cancel the event handler is not
// called again and the cancel handler runs once, on the source's queue, after
// any delivery already queued there.

#include "Dispatch/Dispatch.h"

#include <fcntl.h>

// Opens an item for event notification only: no read permission is needed,
// nothing is read, and a FIFO or device does not block.
inline constexpr int O_EVTONLY = O_PATH | O_CLOEXEC;

struct dispatch_source_type_s;
using dispatch_source_type_t = const dispatch_source_type_s*;
extern const dispatch_source_type_t DISPATCH_SOURCE_TYPE_VNODE;

using dispatch_source_vnode_flags_t = unsigned long;
enum : dispatch_source_vnode_flags_t {
    DISPATCH_VNODE_DELETE = 0x1,
    DISPATCH_VNODE_WRITE = 0x2,
    DISPATCH_VNODE_EXTEND = 0x4,
    DISPATCH_VNODE_ATTRIB = 0x8,
    DISPATCH_VNODE_LINK = 0x10,
    DISPATCH_VNODE_RENAME = 0x20,
    DISPATCH_VNODE_REVOKE = 0x40,
};

class dispatch_source_s : public dispatch_object_s {
public:
    struct Impl;
    dispatch_source_s(int descriptor, unsigned long mask, dispatch_queue_t queue);
    Impl& impl() { return *fImpl; }

protected:
    ~dispatch_source_s() override;

private:
    std::unique_ptr<Impl> fImpl;
};
using dispatch_source_t = dispatch_source_s*;

// A new (+1), suspended source of the type for the descriptor and the event
// mask, whose handlers run on the queue (null: the default global queue).
// Null for a type other than the vnode type, a descriptor that is not open,
// a mask without any vnode bit, or when the item cannot be watched.
dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t handle, unsigned long mask,
                                         dispatch_queue_t queue);

void dispatch_source_set_event_handler(dispatch_source_t source, dispatch_block_t handler);
void dispatch_source_set_cancel_handler(dispatch_source_t source, dispatch_block_t handler);

// Ends the watch (asynchronously, see above). Calling it again does nothing.
void dispatch_source_cancel(dispatch_source_t source);
// Non-zero once the source has been cancelled.
long dispatch_source_testcancel(dispatch_source_t source);

// Inside the event handler: the bits of this delivery.
unsigned long dispatch_source_get_data(dispatch_source_t source);
unsigned long dispatch_source_get_mask(dispatch_source_t source);
uintptr_t dispatch_source_get_handle(dispatch_source_t source);

// Suspension counts of a source (it starts at one). Resuming a source that is
// not suspended is a programming error: it is reported on stderr and ignored.
void dispatch_suspend(dispatch_source_t source);
void dispatch_resume(dispatch_source_t source);
