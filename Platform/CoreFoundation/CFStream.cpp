/*
 * Moves bytes synchronously between callers and memory or files. A status field governs both
 * stream classes: open works once, from the not-open state, and reads and writes need the open
 * state. A failure records a POSIX code and turns the status to error, which close and discard
 * leave in place so that the cause can still be read. File output goes either straight to a
 * descriptor or to a replacement that takes the target's place at close. The C functions forward
 * to the classes, and two helpers at the end read or write a whole file in one call.
 */
#include "CoreFoundation/CFStream.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFError.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "Posix/AtomicFileReplacement.h"
#include "Posix/DescriptorIO.h"
#include "Posix/StFileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

const CFStringRef kCFStreamPropertyDataWritten = CFSTR("kCFStreamPropertyDataWritten");
const CFStringRef kCFStreamPropertyAppendToFile = CFSTR("kCFStreamPropertyAppendToFile");

// ---------------------------------------------------------------------------
// NSStream

void NSStream::fail(int posixError) {
    fStatus = kCFStreamStatusError;
    fError = {kCFStreamErrorDomainPOSIX, posixError};
}

// Null means no error was recorded; otherwise the caller owns the result. The code is kept apart
// from the status, so this still answers after the stream is closed.
NSError* NSStream::copyStreamError() const {
    if (fError.error == 0)
        return nullptr;
    CFStringRef domain = fError.domain == kCFStreamErrorDomainPOSIX ? kCFErrorDomainPOSIX : kCFErrorDomainOSStatus;
    return CFErrorCreate(nullptr, domain, fError.error, nullptr);
}

// ---------------------------------------------------------------------------
// NSInputStream

NSInputStream::NSInputStream(const UInt8* bytes, CFIndex length, bool copyBytes) : fLength(length) {
    // Without a copy the caller's bytes must outlive the stream. fFreeBytes stays false either
    // way: the vector frees its own storage, and borrowed bytes are not ours to free.
    if (copyBytes) {
        fOwnedBytes.assign(bytes, bytes + length);
        fBytes = fOwnedBytes.data();
    } else {
        fBytes = bytes;
    }
}

// Any deallocator but kCFAllocatorNull, a null pointer included, makes the destructor pass the
// bytes to std::free, so they must come from malloc.
NSInputStream::NSInputStream(const UInt8* bytes, CFIndex length, CFAllocatorRef bytesDeallocator)
    : fBytes(bytes), fLength(length), fFreeBytes(bytesDeallocator != kCFAllocatorNull) {}

// Just records the path; the file is not touched until open, which is where a bad path shows.
NSInputStream::NSInputStream(std::string path) : fIsFile(true), fPath(std::move(path)) {}

// close() resets the descriptor to -1, so a stream closed earlier is not closed twice here.
NSInputStream::~NSInputStream() {
    if (fDescriptor >= 0)
        ::close(fDescriptor);
    if (fFreeBytes)
        std::free(const_cast<UInt8*>(fBytes));
}

// The static registers the type on the first call, and later calls return the same ID.
CFTypeID NSInputStream::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFReadStream");
    return typeID;
}

CFTypeID NSInputStream::typeID() const { return TypeID(); }

// For memory this merely changes the status. A failed open leaves the status at error, so a second
// attempt returns false without trying the file again.
bool NSInputStream::open() {
    if (fStatus != kCFStreamStatusNotOpen)
        return false;
    if (fIsFile) {
        // Opened without blocking and kept only when regular: a FIFO would
        // block the open until a writer came, a device might never end.
        int descriptor = ::open(fPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (descriptor < 0) {
            fail(errno);
            return false;
        }
        struct stat info {};
        // Gives fstat's errno if it failed, 0 for a regular file and EINVAL for anything else. It
        // is saved before the close below, which could overwrite errno.
        const int error = ::fstat(descriptor, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
        if (error != 0) {
            ::close(descriptor);
            fail(error);
            return false;
        }
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        // Stored once all checks have passed and blocking reads are restored, so a failed open
        // leaves -1 here and nothing for the destructor to close.
        fDescriptor = descriptor;
    }
    fStatus = kCFStreamStatusOpen;
    return true;
}

// Closing a stream that was not yet opened also makes it closed, after which open refuses it.
void NSInputStream::close() {
    if (fDescriptor >= 0) {
        ::close(fDescriptor);
        fDescriptor = -1;
    }
    if (fStatus != kCFStreamStatusError)
        fStatus = kCFStreamStatusClosed;
}

CFIndex NSInputStream::read(UInt8* buffer, CFIndex maxLength) {
    if (fStatus == kCFStreamStatusAtEnd)
        return 0;
    // This -1 records no error: streamError may still be zero when the stream is not open or the
    // length is negative.
    if (fStatus != kCFStreamStatusOpen || maxLength < 0)
        return -1;
    if (!fIsFile) {
        // With 10 bytes and the position at 8, a request for 4 yields 2. The end is noted on the
        // following read, which gets 0; reads after that return 0 from the check at the top.
        CFIndex count = std::min(maxLength, fLength - fPosition);
        std::memcpy(buffer, fBytes + fPosition, static_cast<size_t>(count));
        fPosition += count;
        if (count == 0)
            fStatus = kCFStreamStatusAtEnd;
        return count;
    }
    // Repeats only when a signal interrupted the call before any byte came. A short count is
    // returned as it is, so callers wanting more must read again.
    for (;;) {
        ssize_t n = ::read(fDescriptor, buffer, static_cast<size_t>(maxLength));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(errno);
            return -1;
        }
        // A request for 0 bytes also returns 0, hence the test of maxLength: it does not mean the
        // end of the file.
        if (n == 0 && maxLength > 0)
            fStatus = kCFStreamStatusAtEnd;
        return n;
    }
}

// Exact for memory. An open file answers true until a read has found its end, so true may be
// followed by a read of 0.
bool NSInputStream::hasBytesAvailable() const {
    if (fStatus != kCFStreamStatusOpen)
        return false;
    return fIsFile || fPosition < fLength;
}

// ---------------------------------------------------------------------------
// NSOutputStream

NSOutputStream::NSOutputStream() : fKind(Kind::growingMemory) {}

// The buffer is borrowed: it must outlive the stream and is not freed by it.
NSOutputStream::NSOutputStream(UInt8* buffer, CFIndex capacity)
    : fKind(Kind::fixedBuffer), fBuffer(buffer), fCapacity(capacity) {}

NSOutputStream::NSOutputStream(std::string path) : fKind(Kind::file), fPath(std::move(path)) {}

// The second branch serves a stream whose write failed: its status is error, yet it still holds a
// descriptor or a replacement. An error from the commit made here can no longer be reported, so
// callers who care close first and check the status.
NSOutputStream::~NSOutputStream() {
    // A stream let go while open keeps what was written, as a close would.
    if (fStatus == kCFStreamStatusOpen)
        close();
    else if (fDescriptor >= 0 || fReplacement)
        discard();
}

CFTypeID NSOutputStream::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFWriteStream");
    return typeID;
}

CFTypeID NSOutputStream::typeID() const { return TypeID(); }

// On success exactly one of fDescriptor and fReplacement is set, which write and commitFile rely
// on to choose their route; on failure neither is, and fail has recorded the cause.
bool NSOutputStream::openFile() {
    // Appended bytes reach the file with each write, so discard cannot take them back. O_APPEND
    // puts every write at the current end, even if another process has extended the file
    // meanwhile.
    if (fAppend) {
        fDescriptor = ::open(fPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fDescriptor < 0) {
            fail(errno);
            return false;
        }
        return true;
    }
    auto replacement = std::make_unique<StAtomicFileReplacement>(fPath);
    struct stat existing{};
    // A stat that fails, as for a file that does not exist yet, falls through to the replacement,
    // which then reports any real obstacle.
    if (stat(replacement->targetPath().c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        // A device or a pipe cannot be replaced: write to it.
        fDescriptor = ::open(replacement->targetPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fDescriptor < 0) {
            fail(errno);
            return false;
        }
        return true;
    }
    if (int error = replacement->begin()) {
        fail(error);
        return false;
    }
    // Handed to the member only after begin succeeded; on an earlier return the local owner
    // destroys it.
    fReplacement = std::move(replacement);
    return true;
}

bool NSOutputStream::open() {
    if (fStatus != kCFStreamStatusNotOpen)
        return false;
    if (fKind == Kind::file && !openFile())
        return false;
    fStatus = kCFStreamStatusOpen;
    return true;
}

// Needs a descriptor or a replacement to be held, which close checks first. Both are given up
// before the outcome is known, so a second close cannot commit again.
bool NSOutputStream::commitFile() {
    if (!fReplacement) {
        int descriptor = fDescriptor;
        fDescriptor = -1;
        // close can report a write error that was delayed until now. The comma expression records
        // it and yields false.
        return ::close(descriptor) == 0 || (fail(errno), false);
    }
    auto replacement = std::move(fReplacement);
    // A failed write has left the status at error, so an incomplete file does not take the
    // target's place.
    if (fStatus != kCFStreamStatusOpen)
        return false;  // the replacement's destructor removes its temporary file
    if (int error = replacement->commit()) {
        fail(error);
        return false;
    }
    return true;
}

// The result of commitFile is not needed: on failure it has set the error status, which the test
// below preserves. Callers learn of a failed commit from the status after closing.
void NSOutputStream::close() {
    if (fDescriptor >= 0 || fReplacement)
        commitFile();
    if (fStatus != kCFStreamStatusError)
        fStatus = kCFStreamStatusClosed;
}

// Drops the pending replacement, so the target stays as it was. Bytes already written by appending
// or to a device remain. The status becomes closed, not error, unless something had failed before.
void NSOutputStream::discard() {
    if (fDescriptor >= 0) {
        ::close(fDescriptor);
        fDescriptor = -1;
    }
    fReplacement.reset();
    if (fStatus != kCFStreamStatusError)
        fStatus = kCFStreamStatusClosed;
}

CFIndex NSOutputStream::write(const UInt8* buffer, CFIndex length) {
    if (fStatus != kCFStreamStatusOpen || length < 0)
        return -1;
    switch (fKind) {
    case Kind::growingMemory:
        fWritten.insert(fWritten.end(), buffer, buffer + length);
        break;
    case Kind::fixedBuffer: {
        // With a capacity of 10 and 8 bytes written, a write of 5 stores 2 and returns 2. The next
        // non-empty write finds no room, fails with ENOSPC and puts the stream in error.
        CFIndex room = fCapacity - fBytesWritten;
        if (room == 0 && length > 0) {
            fail(ENOSPC);
            return -1;
        }
        length = std::min(length, room);
        std::memcpy(fBuffer + fBytesWritten, buffer, static_cast<size_t>(length));
        break;
    }
    case Kind::file:
        // Unlike the fixed buffer, a file takes the whole length or the write fails. Some bytes
        // may have gone out before the failure, but the error status keeps a replacement from
        // being committed.
        if (int error = WriteFully(fReplacement ? fReplacement->descriptor() : fDescriptor, buffer,
                                   static_cast<size_t>(length))) {
            fail(error);
            return -1;
        }
        break;
    }
    // Reached only by successful writes. For a fixed buffer this count is also the offset of the
    // next write.
    fBytesWritten += length;
    return length;
}

// Memory that grows and files answer true whenever open; a full disk shows only in the write
// itself.
bool NSOutputStream::canAcceptBytes() const {
    if (fStatus != kCFStreamStatusOpen)
        return false;
    return fKind != Kind::fixedBuffer || fBytesWritten < fCapacity;
}

// The caller owns any non-null result, so the shared booleans are retained to match the newly
// created data. The data is a snapshot, available in any state, and later writes do not change it.
CFTypeRef NSOutputStream::copyProperty(CFStringRef name) const {
    if (fKind == Kind::growingMemory && CFEqual(name, kCFStreamPropertyDataWritten))
        return CFDataCreate(nullptr, fWritten.data(), static_cast<CFIndex>(fWritten.size()));
    if (CFEqual(name, kCFStreamPropertyAppendToFile))
        return CFRetain(fAppend ? kCFBooleanTrue : kCFBooleanFalse);
    return nullptr;
}

bool NSOutputStream::setProperty(CFStringRef name, CFTypeRef value) {
    // openFile consults fAppend once, so a change after opening would have no effect and is
    // refused.
    if (fKind == Kind::file && fStatus == kCFStreamStatusNotOpen && CFEqual(name, kCFStreamPropertyAppendToFile)) {
        // Any value not equal to kCFBooleanTrue turns appending off again.
        fAppend = CFEqual(value, kCFBooleanTrue);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// C functions

CFTypeID CFReadStreamGetTypeID() { return NSInputStream::TypeID(); }
CFTypeID CFWriteStreamGetTypeID() { return NSOutputStream::TypeID(); }

// The allocator is ignored. A null URL becomes an empty path, so creation still succeeds and the
// failure comes from open.
CFReadStreamRef CFReadStreamCreateWithFile(CFAllocatorRef, CFURLRef fileURL) {
    return new NSInputStream(fileURL ? _CFURLGetFileSystemPath(fileURL) : std::string());
}

CFWriteStreamRef CFWriteStreamCreateWithFile(CFAllocatorRef, CFURLRef fileURL) {
    return new NSOutputStream(fileURL ? _CFURLGetFileSystemPath(fileURL) : std::string());
}

// The deallocator decides who frees the bytes, as in the constructor: pass kCFAllocatorNull to
// keep them.
CFReadStreamRef CFReadStreamCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                                                  CFAllocatorRef bytesDeallocator) {
    return new NSInputStream(bytes, length, bytesDeallocator);
}

CFWriteStreamRef CFWriteStreamCreateWithBuffer(CFAllocatorRef, UInt8* buffer, CFIndex bufferCapacity) {
    return new NSOutputStream(buffer, bufferCapacity);
}

// Both allocators are ignored: the bytes gather in the stream's own vector and are fetched through
// kCFStreamPropertyDataWritten.
CFWriteStreamRef CFWriteStreamCreateWithAllocatedBuffers(CFAllocatorRef, CFAllocatorRef) { return new NSOutputStream(); }

Boolean CFReadStreamOpen(CFReadStreamRef stream) { return stream->open(); }
void CFReadStreamClose(CFReadStreamRef stream) { stream->close(); }
CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8* buffer, CFIndex bufferLength) {
    return stream->read(buffer, bufferLength);
}
Boolean CFReadStreamHasBytesAvailable(CFReadStreamRef stream) { return stream->hasBytesAvailable(); }
CFStreamStatus CFReadStreamGetStatus(CFReadStreamRef stream) { return stream->streamStatus(); }
CFStreamError CFReadStreamGetError(CFReadStreamRef stream) { return stream->streamError(); }
NSError* CFReadStreamCopyError(CFReadStreamRef stream) { return stream->copyStreamError(); }

Boolean CFWriteStreamOpen(CFWriteStreamRef stream) { return stream->open(); }
void CFWriteStreamClose(CFWriteStreamRef stream) { stream->close(); }
CFIndex CFWriteStreamWrite(CFWriteStreamRef stream, const UInt8* buffer, CFIndex bufferLength) {
    return stream->write(buffer, bufferLength);
}
Boolean CFWriteStreamCanAcceptBytes(CFWriteStreamRef stream) { return stream->canAcceptBytes(); }
CFStreamStatus CFWriteStreamGetStatus(CFWriteStreamRef stream) { return stream->streamStatus(); }
CFStreamError CFWriteStreamGetError(CFWriteStreamRef stream) { return stream->streamError(); }
NSError* CFWriteStreamCopyError(CFWriteStreamRef stream) { return stream->copyStreamError(); }
CFTypeRef CFWriteStreamCopyProperty(CFWriteStreamRef stream, CFStreamPropertyKey propertyName) {
    return stream->copyProperty(propertyName);
}
Boolean CFWriteStreamSetProperty(CFWriteStreamRef stream, CFStreamPropertyKey propertyName, CFTypeRef propertyValue) {
    return stream->setProperty(propertyName, propertyValue);
}

CFReadStreamRef _CFReadStreamCreateWithFilePath(CFAllocatorRef, const std::string& path) {
    return new NSInputStream(path);
}

CFWriteStreamRef _CFWriteStreamCreateWithFilePath(CFAllocatorRef, const std::string& path) {
    return new NSOutputStream(path);
}

void _CFWriteStreamDiscard(CFWriteStreamRef stream) { stream->discard(); }

// The largest file _CFReadWholeFile reads (CFStream.h).
constexpr size_t kCFMaximumWholeFileSize = size_t(256) << 20;

// The result is built in a local vector and moved out at the end, so every failure leaves bytes
// empty rather than half filled.
bool _CFReadWholeFile(const std::string& path, std::vector<UInt8>& bytes) {
    bytes.clear();
    // Opened without blocking (a FIFO would wait for a writer) and read only
    // when regular (a device might never end), up to the bound.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return false;
    StFileDescriptor file(descriptor);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        // fstat succeeded, so errno has to be set by hand for the caller.
        errno = EINVAL;
        return false;
    }
    // Turns a file away before allocating for it. The bound is 268435456 bytes, and a file of
    // exactly that size passes.
    if (info.st_size > off_t(kCFMaximumWholeFileSize)) {
        errno = EFBIG;
        return false;
    }
    // The file may change while it is read: one byte more than it had shows growth.
    std::vector<UInt8> contents(static_cast<size_t>(info.st_size) + 1);
    // For a file of 100 bytes the buffer holds 101: reading 100 means it did not grow, 101 means
    // there may be more. Fewer means it shrank, and the final resize trims the rest.
    ssize_t got = ReadFullyAt(file.Get(), 0, contents.data(), contents.size());
    if (got < 0)
        return false;
    if (static_cast<size_t>(got) == contents.size()) {
        // It grew: read on to its end, within the bound.
        for (;;) {
            // Checked before growing: a full buffer of the bound plus one byte proves the file too
            // large.
            if (contents.size() > kCFMaximumWholeFileSize) {
                errno = EFBIG;
                return false;
            }
            size_t had = contents.size();
            // Doubles, but stops one byte past the bound. From 200 MiB it goes to 256 MiB plus 1;
            // a file ending at exactly 256 MiB leaves that last byte unfilled and is accepted.
            contents.resize(std::min(had * 2, kCFMaximumWholeFileSize + 1));
            ssize_t more = ReadFullyAt(file.Get(), off_t(had), contents.data() + had, contents.size() - had);
            if (more < 0)
                return false;
            got = ssize_t(had) + more;
            // An unfilled buffer means the end was reached; a full one needs another round.
            if (static_cast<size_t>(got) < contents.size())
                break;
        }
    }
    contents.resize(static_cast<size_t>(got));
    bytes = std::move(contents);
    return true;
}

bool _CFWriteWholeFile(const std::string& path, const void* bytes, CFIndex length) {
    auto* stream = new NSOutputStream(path);
    // A failed open skips the write, and both failures lead to discard, which leaves a regular
    // target unreplaced.
    bool written = stream->open() && stream->write(static_cast<const UInt8*>(bytes), length) == length;
    if (written)
        stream->close();
    else
        stream->discard();
    // The commit happens in close and may fail after a good write, so success is known only from
    // the status afterwards.
    written = written && stream->streamStatus() == kCFStreamStatusClosed;
    // Copied out now, because the release below may destroy the stream.
    int error = stream->streamError().error;
    stream->release();
    // Set after the release, since system calls made while the stream is destroyed could overwrite
    // errno.
    if (!written && error)
        errno = error;
    return written;
}
