/*
 * Computes MD5 and SHA-1 digests and writes them as hex text. Blocks in memory go through one
 * template that takes the digest function as a parameter, while data in pieces goes through a
 * stream object that owns a running context. The pipelined stream wraps the plain one and moves
 * its hashing to a dispatch queue, with a group wait as the only thing that keeps the pieces in
 * order. The file digest reads chunk by chunk into a guard object, so an early return still ends
 * its context.
 */
#include "foundation/Digests.h"

#include "Posix/StFileDescriptor.h"
#include "foundation/AppUtilities.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

namespace {

constexpr size_t kFileChunkSize = 0x20000;
constexpr UInt32 kMaxPathSize = 1024;

// The buffer must hold 2 * length + 1 bytes, which callers check or size beforehand. The high four
// bits come first: 0xAF gives 'A' then 'F'.
void WriteHex(const unsigned char* digest, size_t length, char* buffer) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < length; ++i) {
        buffer[2 * i] = kDigits[digest[i] >> 4];
        buffer[2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    buffer[2 * length] = 0;
}

// A running SHA-1 that is always ended.
class StSHA1 {
public:
    StSHA1() : fStarted(CC_SHA1_Init(&fContext) == 1) {}
    ~StSHA1() {
        // Reached with fStarted still set when the file digest returns early, for example on a
        // read error. After finish() the flag is clear and the context is not ended twice.
        if (fStarted) {
            unsigned char ignored[CC_SHA1_DIGEST_LENGTH];
            CC_SHA1_Final(ignored, &fContext);
        }
    }
    StSHA1(const StSHA1&) = delete;
    StSHA1& operator=(const StSHA1&) = delete;

    bool started() const { return fStarted; }
    // The cast narrows to 32 bits, so a call must stay below 4 GB; the one caller passes at most
    // kFileChunkSize.
    void update(const void* data, size_t length) { CC_SHA1_Update(&fContext, data, static_cast<CC_LONG>(length)); }
    void finish(unsigned char* digest) {
        CC_SHA1_Final(digest, &fContext);
        fStarted = false;
    }

private:
    CC_SHA1_CTX fContext;
    bool fStarted;
};

}  // namespace

namespace {

// The digest of the data as hex text in the buffer, when the buffer holds it
// and its terminator; the buffer either way.
template <size_t kDigestLength>
char* CopyHexDigest(unsigned char* (*digestOf)(const void*, CC_LONG, unsigned char*), const void* data,
                    CC_LONG length, char* buffer, size_t bufferSize) {
    // Equality is refused too, because the terminator needs one byte more: 40 is too small for
    // SHA-1, 41 is enough.
    if (!buffer || bufferSize <= 2 * kDigestLength)
        return buffer;
    // The digest goes to a local array first, so the caller's buffer stays untouched when digestOf
    // answers null.
    unsigned char digest[kDigestLength];
    if (digestOf(data, length, digest))
        WriteHex(digest, sizeof digest, buffer);
    return buffer;
}

}  // namespace

char* CopyMD5HexString(const void* data, CC_LONG length, char* buffer, size_t bufferSize) {
    return CopyHexDigest<CC_MD5_DIGEST_LENGTH>(CC_MD5, data, length, buffer, bufferSize);
}

char* CopySHA1HexString(const void* data, CC_LONG length, char* buffer, size_t bufferSize) {
    return CopyHexDigest<CC_SHA1_DIGEST_LENGTH>(CC_SHA1, data, length, buffer, bufferSize);
}

SHA1Stream::SHA1Stream() : fOpen(CC_SHA1_Init(&fContext) == 1) {}

SHA1Stream::~SHA1Stream() {
    if (fOpen) {
        unsigned char ignored[CC_SHA1_DIGEST_LENGTH];
        CC_SHA1_Final(ignored, &fContext);
    }
}

void SHA1Stream::Update(const void* data, size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // CC_LONG counts 32 bits; larger pieces go in parts.
    constexpr size_t kMostAtOnce = size_t(1) << 30;
    // A length of 2.5 GB goes in as 1, 1 and 0.5 GB. A stream that failed to start or is finished
    // ignores the data.
    while (fOpen && length > 0) {
        const size_t part = std::min(length, kMostAtOnce);
        CC_SHA1_Update(&fContext, bytes, static_cast<CC_LONG>(part));
        bytes += part;
        length -= part;
    }
}

std::string SHA1Stream::FinishHex() {
    // A second call, or a stream that never started, answers an empty string.
    if (!fOpen)
        return {};
    unsigned char digest[CC_SHA1_DIGEST_LENGTH];
    CC_SHA1_Final(digest, &fContext);
    fOpen = false;
    char hex[2 * CC_SHA1_DIGEST_LENGTH + 1];
    WriteHex(digest, sizeof digest, hex);
    return hex;
}

// The group doubles as the mode flag: null means hashing in the calling thread.
PipelinedSHA1Stream::PipelinedSHA1Stream(bool onWorker) : fPending(onWorker ? dispatch_group_create() : nullptr) {}

PipelinedSHA1Stream::~PipelinedSHA1Stream() {
    // A queued block still uses fStream and fPiece through this, so it must end before the members
    // are destroyed.
    WaitForPiece();
    if (fPending)
        dispatch_release(fPending);
}

void PipelinedSHA1Stream::WaitForPiece() {
    if (fPending)
        dispatch_group_wait(fPending, DISPATCH_TIME_FOREVER);
}

void PipelinedSHA1Stream::Update(const void* data, size_t length) {
    if (!fPending) {
        fStream.Update(data, length);
        return;
    }
    // Must come before the assignment below, since the worker may still be reading fPiece.
    WaitForPiece();
    const auto* bytes = static_cast<const unsigned char*>(data);
    fPiece.assign(bytes, bytes + length);
    // The global queue is concurrent and promises no order by itself. The block holds a plain
    // pointer to this object.
    dispatch_group_async(fPending, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0),
                         [this] { fStream.Update(fPiece.data(), fPiece.size()); });
}

std::string PipelinedSHA1Stream::FinishHex() {
    WaitForPiece();
    return fStream.FinishHex();
}

OSStatus ComputeFileSHA1(const FSRef* file, char* buffer, size_t bufferSize) {
    if (!buffer || bufferSize <= 2 * CC_SHA1_DIGEST_LENGTH)
        return paramErr;
    std::unique_ptr<UInt8[]> chunk(new (std::nothrow) UInt8[kFileChunkSize]);
    if (!chunk)
        return memFullErr;
    UInt8 path[kMaxPathSize];
    OSStatus status = FSRefMakePath(file, path, sizeof path);
    if (status != noErr)
        return status;
    StFileDescriptor descriptor(open(reinterpret_cast<const char*>(path), O_RDONLY | O_CLOEXEC));
    if (!descriptor.IsOpen())
        return errno + kPOSIXErrorStatusBase;
    StSHA1 sha1;
    if (!sha1.started())
        return memFullErr;
    for (;;) {
        ssize_t got = read(descriptor.Get(), chunk.get(), kFileChunkSize);
        if (got == 0)
            break;
        if (got < 0) {
            // A signal interrupted the read before any bytes arrived, so the same read is simply
            // tried again.
            if (errno == EINTR)
                continue;
            return errno + kPOSIXErrorStatusBase;
        }
        sha1.update(chunk.get(), static_cast<size_t>(got));
    }
    unsigned char digest[CC_SHA1_DIGEST_LENGTH];
    sha1.finish(digest);
    WriteHex(digest, sizeof digest, buffer);
    return noErr;
}
