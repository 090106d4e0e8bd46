/*
 * Implements a handle as the address of a small heap block that holds the data pointer and the
 * size, so the data can move while the handle stays valid. Handle operations record their result
 * in a per-thread status that MemError reads; the copying calls build on NewHandle and
 * SetHandleSize and pass on the status those leave.
 */
#include "Memory/MacMemory.h"

#include <cstdlib>
#include <malloc.h>
#include <cstring>
#include <limits>

namespace {

// The master pointer and what the handle knows about its bytes. The master
// pointer is the first member, so a Handle is the block's address.
struct MasterBlock {
    char* bytes;
    Size size;
};

thread_local OSErr gMemError = noErr;

OSErr Report(OSErr err) {
    gMemError = err;
    return err;
}

// Callers must rule out null first.
MasterBlock* BlockOf(Handle h) { return reinterpret_cast<MasterBlock*>(h); }

// Zero-filled bytes of the size (at least one byte is allocated, so that an
// empty handle still has a master pointer to a block).
char* AllocateBytes(Size size) { return static_cast<char*>(std::calloc(static_cast<size_t>(size ? size : 1), 1)); }

}  // namespace

Handle NewHandle(Size byteCount) { return NewHandleClear(byteCount); }

Handle NewHandleClear(Size byteCount) {
    if (byteCount < 0) {
        Report(memSCErr);
        return nullptr;
    }
    auto* block = static_cast<MasterBlock*>(std::calloc(1, sizeof(MasterBlock)));
    // One test covers both allocations: without a block no bytes are requested, and free accepts
    // null.
    char* bytes = block ? AllocateBytes(byteCount) : nullptr;
    if (!bytes) {
        std::free(block);
        Report(memFullErr);
        return nullptr;
    }
    block->bytes = bytes;
    block->size = byteCount;
    Report(noErr);
    return &block->bytes;
}

void DisposeHandle(Handle h) {
    if (!h) {
        Report(nilHandleErr);
        return;
    }
    MasterBlock* block = BlockOf(h);
    std::free(block->bytes);
    std::free(block);
    Report(noErr);
}

Size GetHandleSize(Handle h) {
    if (!h) {
        Report(nilHandleErr);
        return 0;
    }
    Report(noErr);
    return BlockOf(h)->size;
}

void SetHandleSize(Handle h, Size newSize) {
    if (!h) {
        Report(nilHandleErr);
        return;
    }
    if (newSize < 0) {
        Report(memSCErr);
        return;
    }
    MasterBlock* block = BlockOf(h);
    if (newSize != block->size) {
        // A failed realloc leaves the old bytes in place, so the handle stays usable. Size 0 asks
        // for one byte, since realloc to zero may free the block and return null.
        void* moved = std::realloc(block->bytes, static_cast<size_t>(newSize ? newSize : 1));
        if (!moved) {
            Report(memFullErr);
            return;
        }
        block->bytes = static_cast<char*>(moved);
        // realloc leaves the added part undefined. Growing from 4 to 10 clears 6 bytes at offset
        // 4, so block->size must still hold the old size here.
        if (newSize > block->size)
            std::memset(block->bytes + block->size, 0, static_cast<size_t>(newSize - block->size));
        block->size = newSize;
    }
    Report(noErr);
}

OSErr PtrAndHand(const void* ptr, Handle h, Size size) {
    if (!h)
        return Report(nilHandleErr);
    if (size < 0)
        return Report(memSCErr);
    if (size > 0 && !ptr)
        return Report(paramErr);
    Size oldSize = BlockOf(h)->size;
    // Compares by subtraction because the sum itself could overflow a signed Size.
    if (size > std::numeric_limits<Size>::max() - oldSize)
        return Report(memFullErr);
    // The resize may move the bytes, so ptr must not point into this handle.
    SetHandleSize(h, oldSize + size);
    if (gMemError != noErr)
        return gMemError;
    // Reads *h only after the resize. Appending 3 bytes to 5 fills offsets 5 to 7.
    if (size > 0)
        std::memcpy(*h + oldSize, ptr, static_cast<size_t>(size));
    return Report(noErr);
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size) {
    if (!dstHndl)
        return Report(paramErr);
    *dstHndl = nullptr;
    if (size > 0 && !srcPtr)
        return Report(paramErr);
    // A negative size is refused in here, with memSCErr.
    Handle h = NewHandle(size);
    if (!h)
        return gMemError;
    if (size > 0)
        std::memcpy(*h, srcPtr, static_cast<size_t>(size));
    *dstHndl = h;
    return Report(noErr);
}

void HLock(Handle h) { Report(h ? OSErr(noErr) : OSErr(nilHandleErr)); }

void HUnlock(Handle h) { Report(h ? OSErr(noErr) : OSErr(nilHandleErr)); }

OSErr MemError() { return gMemError; }

void ReturnFreeMemoryToSystem() { malloc_trim(0); }
