#pragma once
// Memory Manager handles: relocatable blocks with a size.
//
// A Handle points to a master pointer that points to the block's bytes; the
// master pointer stays where it is for the handle's life while the bytes may
// move when the size changes, so code keeps the handle and dereferences it
// again after a resize. A handle knows its size. Calls that fail leave the
// handle as it was and record the status for MemError (one per thread).

#include "CoreFoundation/CFBase.h"

using Handle = char**;

enum : OSErr {
    nilHandleErr = -109,  // a null handle, or one that is not a live handle
    memSCErr = -116,      // a negative size
};

// A new handle of the size (bytes undefined: zero-filled here), or null with
// MemError memFullErr / memSCErr.
Handle NewHandle(Size byteCount);
// The same, the bytes cleared.
Handle NewHandleClear(Size byteCount);
// Frees the handle and its bytes; nothing for null.
void DisposeHandle(Handle h);
// The size of the handle's bytes; 0 (and nilHandleErr) for a null handle.
Size GetHandleSize(Handle h);
// Changes the size, keeping the bytes that fit; new bytes are zero-filled.
// On failure the handle is unchanged and MemError tells why.
void SetHandleSize(Handle h, Size newSize);
// Appends size bytes from ptr to the handle; answers the status (also kept for MemError).
OSErr PtrAndHand(const void* ptr, Handle h, Size size);
// A new handle holding a copy of size bytes from ptr (in *dstHndl; null on failure).
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size);
// Locking is a no-op here (blocks never move behind the caller's back); kept
// so that code that brackets a dereference reads as written.
void HLock(Handle h);
void HUnlock(Handle h);
// The status of the calling thread's last Memory Manager call.
OSErr MemError();

// Hands the free pages of every heap back to the system: after a large
// piece of work has released its memory, the process's size shrinks again
// (the allocator keeps freed memory for reuse otherwise). Takes a moment on a
// large heap; call it when the work is over, not in a loop.
void ReturnFreeMemoryToSystem();

// Owns one handle and disposes of it when it goes out of scope.
class StHandle {
public:
    explicit StHandle(Handle h = nullptr) : fHandle(h) {}
    StHandle(const StHandle&) = delete;
    StHandle& operator=(const StHandle&) = delete;
    ~StHandle() { DisposeHandle(fHandle); }

    Handle get() const { return fHandle; }
    Handle release() {
        Handle h = fHandle;
        fHandle = nullptr;
        return h;
    }
    void reset(Handle h = nullptr) {
        if (h != fHandle)
            DisposeHandle(fHandle);
        fHandle = h;
    }

private:
    Handle fHandle;
};
