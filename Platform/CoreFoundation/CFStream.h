#pragma once
// CFReadStream / CFWriteStream (NSInputStream / NSOutputStream): synchronous
// byte streams over memory and files.
//
// A file write stream replaces its file atomically: it writes a temporary
// file in the same folder and, when closed after writing without error,
// flushes it and renames it over the target (keeping the old file's
// permissions, owner and extended attributes; see Posix/AtomicFileReplacement.h).
// Until then the old file stays as it was. With
// kCFStreamPropertyAppendToFile set before opening, it appends in place.

#include "CoreFoundation/CFBase.h"

#include <memory>
#include <string>
#include <vector>

class NSError;
class StAtomicFileReplacement;
class NSURL;
using CFURLRef = const NSURL*;
class NSInputStream;
class NSOutputStream;
using CFReadStreamRef = NSInputStream*;
using CFWriteStreamRef = NSOutputStream*;
using CFStreamPropertyKey = CFStringRef;

using CFStreamStatus = CFIndex;
enum : CFStreamStatus {
    kCFStreamStatusNotOpen = 0,
    kCFStreamStatusOpening = 1,
    kCFStreamStatusOpen = 2,
    kCFStreamStatusReading = 3,
    kCFStreamStatusWriting = 4,
    kCFStreamStatusAtEnd = 5,
    kCFStreamStatusClosed = 6,
    kCFStreamStatusError = 7,
};

using CFStreamErrorDomain = CFIndex;
enum : CFStreamErrorDomain {
    kCFStreamErrorDomainCustom = -1,
    kCFStreamErrorDomainPOSIX = 1,
    kCFStreamErrorDomainMacOSStatus = 2,
};

struct CFStreamError {
    CFIndex domain;
    SInt32 error;
};

// The bytes a memory write stream has taken (a CFData).
extern const CFStringRef kCFStreamPropertyDataWritten;
// Set to kCFBooleanTrue before opening a file write stream to append to the file.
extern const CFStringRef kCFStreamPropertyAppendToFile;

class NSStream : public NSObject {
public:
    CFStreamStatus streamStatus() const { return fStatus; }
    CFStreamError streamError() const { return fError; }
    // The error as an NSError (POSIX domain), or null.
    NSError* copyStreamError() const;

protected:
    ~NSStream() override = default;
    void fail(int posixError);

    CFStreamStatus fStatus = kCFStreamStatusNotOpen;
    CFStreamError fError{0, 0};
};

class NSInputStream : public NSStream {
public:
    // Over a copy of the bytes, over the caller's bytes (kCFAllocatorNull), or
    // taking malloc'ed bytes over (any other deallocator).
    NSInputStream(const UInt8* bytes, CFIndex length, bool copyBytes);
    NSInputStream(const UInt8* bytes, CFIndex length, CFAllocatorRef bytesDeallocator);
    // Over a regular file, opened when the stream is; an empty path fails to
    // open, and so does anything else than a regular file (EINVAL), at once.
    explicit NSInputStream(std::string path);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;

    bool open();
    void close();
    // Bytes read, 0 at the end, -1 on error.
    CFIndex read(UInt8* buffer, CFIndex maxLength);
    bool hasBytesAvailable() const;

protected:
    ~NSInputStream() override;

private:
    std::vector<UInt8> fOwnedBytes;
    const UInt8* fBytes = nullptr;
    CFIndex fLength = 0;
    CFIndex fPosition = 0;
    bool fFreeBytes = false;
    bool fIsFile = false;
    std::string fPath;
    int fDescriptor = -1;
};

class NSOutputStream : public NSStream {
public:
    enum class Kind { growingMemory, fixedBuffer, file };

    // Into memory that grows as needed (kCFStreamPropertyDataWritten gives it).
    NSOutputStream();
    // Into the caller's buffer of the given capacity.
    NSOutputStream(UInt8* buffer, CFIndex capacity);
    // Into a file (see the note at the top).
    explicit NSOutputStream(std::string path);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;

    bool open();
    // Commits a file stream (rename over the target) unless something failed.
    void close();
    // Closes a file stream without touching the target.
    void discard();
    // Bytes written, -1 on error.
    CFIndex write(const UInt8* buffer, CFIndex length);
    bool canAcceptBytes() const;
    CFIndex bytesWritten() const { return fBytesWritten; }

    // kCFStreamPropertyDataWritten (+1 CFData) for memory streams; null otherwise.
    CFTypeRef copyProperty(CFStringRef name) const;
    bool setProperty(CFStringRef name, CFTypeRef value);

protected:
    ~NSOutputStream() override;

private:
    bool openFile();
    bool commitFile();

    Kind fKind;
    std::vector<UInt8> fWritten;
    UInt8* fBuffer = nullptr;
    CFIndex fCapacity = 0;
    CFIndex fBytesWritten = 0;
    std::string fPath;
    std::unique_ptr<StAtomicFileReplacement> fReplacement;  // null when writing in place
    bool fAppend = false;
    int fDescriptor = -1;  // appending, or a target that is not a regular file
};

CFTypeID CFReadStreamGetTypeID();
CFTypeID CFWriteStreamGetTypeID();

// File streams; a URL that names no file gives a stream that fails to open.
CFReadStreamRef CFReadStreamCreateWithFile(CFAllocatorRef allocator, CFURLRef fileURL);
CFWriteStreamRef CFWriteStreamCreateWithFile(CFAllocatorRef allocator, CFURLRef fileURL);
CFReadStreamRef CFReadStreamCreateWithBytesNoCopy(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length,
                                                  CFAllocatorRef bytesDeallocator);
CFWriteStreamRef CFWriteStreamCreateWithBuffer(CFAllocatorRef allocator, UInt8* buffer, CFIndex bufferCapacity);
CFWriteStreamRef CFWriteStreamCreateWithAllocatedBuffers(CFAllocatorRef allocator, CFAllocatorRef bufferAllocator);

Boolean CFReadStreamOpen(CFReadStreamRef stream);
void CFReadStreamClose(CFReadStreamRef stream);
CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8* buffer, CFIndex bufferLength);
Boolean CFReadStreamHasBytesAvailable(CFReadStreamRef stream);
CFStreamStatus CFReadStreamGetStatus(CFReadStreamRef stream);
CFStreamError CFReadStreamGetError(CFReadStreamRef stream);
NSError* CFReadStreamCopyError(CFReadStreamRef stream);

Boolean CFWriteStreamOpen(CFWriteStreamRef stream);
void CFWriteStreamClose(CFWriteStreamRef stream);
CFIndex CFWriteStreamWrite(CFWriteStreamRef stream, const UInt8* buffer, CFIndex bufferLength);
Boolean CFWriteStreamCanAcceptBytes(CFWriteStreamRef stream);
CFStreamStatus CFWriteStreamGetStatus(CFWriteStreamRef stream);
CFStreamError CFWriteStreamGetError(CFWriteStreamRef stream);
NSError* CFWriteStreamCopyError(CFWriteStreamRef stream);
CFTypeRef CFWriteStreamCopyProperty(CFWriteStreamRef stream, CFStreamPropertyKey propertyName);
Boolean CFWriteStreamSetProperty(CFWriteStreamRef stream, CFStreamPropertyKey propertyName, CFTypeRef propertyValue);

// ---------------------------------------------------------------------------
// Ours: file streams by path (the URL forms build on these), and whole-file helpers.

CFReadStreamRef _CFReadStreamCreateWithFilePath(CFAllocatorRef allocator, const std::string& path);
CFWriteStreamRef _CFWriteStreamCreateWithFilePath(CFAllocatorRef allocator, const std::string& path);
// Closes a file write stream and leaves its target as it was.
void _CFWriteStreamDiscard(CFWriteStreamRef stream);
// Reads a whole regular file of at most 256 MiB; false
// (errno set, bytes empty) when it cannot be read: EINVAL for what is not a
// regular file (a FIFO, a device, a folder; opening one never waits), EFBIG
// for a larger file.
bool _CFReadWholeFile(const std::string& path, std::vector<UInt8>& bytes);
// Writes a whole file, replacing it atomically (see the note at the top); a
// non-regular target (a device, a pipe) is written in place. False (errno set)
// when it could not be written; the old file is then unchanged.
bool _CFWriteWholeFile(const std::string& path, const void* bytes, CFIndex length);
