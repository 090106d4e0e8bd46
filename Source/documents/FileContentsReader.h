#pragma once
// Reading a file's contents the same way whether it is plain, gzip or bzip2
// data: the kind is told by the first bytes, compressed data is inflated as
// it is read, and damage (a stream cut short, corrupt data) is reported, not
// hidden.
//
// Only regular files are read: the file is opened without blocking and
// examined before a byte is read, so a FIFO or a device never holds the
// caller up (EINVAL, as an OSStatus, for anything else).

#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "foundation/Digests.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

enum : int {
    kFileCompressionNone = 0,
    kFileCompressionGzip = 1,
    kFileCompressionBzip2 = 2,
};

// The file a reader read, as it was when it was opened, and the SHA-1 of its
// own bytes (compressed ones as they are on disk) once every byte to the end
// of the file has been read; sha1 is empty until then.
struct FileReadDigest {
    std::string sha1;
    dev_t device = 0;
    ino_t inode = 0;
    SInt64 size = -1;
    timespec modified{};
    // Whether the file described by `info` (stat) is the one read, unchanged
    // as far as its identity, size and modification time tell.
    bool Describes(const struct stat& info) const;
};

// Bytes read into memory that was never filled before (a read writes each
// byte once); `size` of them are the contents.
struct ContentBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    size_t capacity = 0;
    std::string_view View() const { return {data.get(), size}; }
};

// Bounds on what compressed contents grow to, checked as they are inflated
// (and, before a byte is inflated, against the gzip trailer's size hint):
// past askPast bytes, or past askRatio times the compressed bytes read once
// there are ratioFrom bytes, ask is called once (true: go on; without it the
// reader goes on); past refusePast every read is refused at once.
struct InflationBounds {
    SInt64 askPast = INT64_MAX;
    double askRatio = 0;  // 0: no bound on the ratio
    SInt64 ratioFrom = 0;
    SInt64 refusePast = INT64_MAX;
    std::function<bool(SInt64 expanded, SInt64 compressed)> ask;
};

// Why a reader stopped inflating.
enum class InflationStop { none, declined, pastMemory };

class FileContentsReader {
public:
    FileContentsReader();
    ~FileContentsReader();
    FileContentsReader(const FileContentsReader&) = delete;
    FileContentsReader& operator=(const FileContentsReader&) = delete;

    // Opens the file; noErr or the status (fnfErr for a missing file).
    OSStatus Open(const std::string& path);
    OSStatus Open(CFURLRef url);
    OSStatus Open(const FSRef* file);
    void Close();
    bool IsOpen() const;

    // Reads up to size bytes of the (uncompressed) contents. eofErr when fewer
    // than size bytes were left (*read tells how many were read);
    // ioErr when compressed data is damaged (the bytes before the damage are
    // given; IsDamaged then answers true).
    OSStatus Read(void* destination, size_t size, size_t* read);
    // Moves the read position: SEEK_SET (0 rewinds), SEEK_CUR, or SEEK_END
    // with a negative offset (clamped to the start). For compressed data the
    // reader inflates up to the place.
    OSStatus Seek(SInt64 offset, int whence);
    SInt64 GetPosition() const { return fPosition; }
    // The size of the (uncompressed) contents; for compressed data this reads
    // the stream through once (the position is kept). -1 when damaged data
    // stops the count.
    SInt64 GetTotalSize();
    // The whole rest of the contents (at most limit bytes; memFullErr when
    // there are more) appended to out.
    OSStatus ReadToEnd(ContentBytes& out, size_t limit);
    // The size the (uncompressed) contents are expected to have, without
    // reading them: the file's for plain files, the gzip trailer's hint, or
    // 0 when unknown. Only a hint for compressed data.
    SInt64 GetExpectedSize() const { return fDecompressor ? fSizeHint : fFileSize; }

    // The bounds compressed contents are read within (none until set).
    void SetInflationBounds(InflationBounds bounds) { fBounds = std::move(bounds); }
    // noErr while the contents are within the bounds; userCanceledErr once
    // the question was declined, memFullErr past refusePast (every read then
    // answers the same, with nothing read).
    OSStatus CheckInflationBounds();
    InflationStop GetInflationStop() const { return fInflationStop; }
    // The size the contents were known to reach (read, or the size hint).
    SInt64 GetExpandedSize() const { return std::max(fPosition, fSizeHint); }

    int GetCompression() const { return fCompression; }
    bool IsDamaged() const { return fDamaged; }
    // The size of the file itself on disk.
    SInt64 GetFileSize() const { return fFileSize; }
    // The file's identity and, once its bytes have all been read, their
    // SHA-1 (the digest is taken as the bytes are read, in no extra pass).
    FileReadDigest GetDigest() const;

    class Decompressor;

private:
    // The file's own bytes: every read and move of the descriptor goes
    // through these, so that the bytes that extend those hashed so far are
    // hashed as they pass.
    ssize_t ReadFileBytes(void* buffer, size_t size);
    OSStatus MoveInFile(SInt64 offset);
    OSStatus ReadPlain(void* destination, size_t size, size_t* read);
    OSStatus Inflate(UInt8* destination, size_t size, size_t* read);
    OSStatus Rewind();
    SInt64 GzipSizeHint() const;

    int fDescriptor = -1;
    int fCompression = kFileCompressionNone;
    SInt64 fPosition = 0;
    SInt64 fFileSize = 0;
    SInt64 fTotalSize = -1;
    SInt64 fSizeHint = 0;
    bool fDamaged = false;
    std::unique_ptr<Decompressor> fDecompressor;
    FileReadDigest fIdentity;
    std::unique_ptr<PipelinedSHA1Stream> fSHA1;
    SInt64 fFileOffset = 0;  // of the descriptor
    SInt64 fHashed = 0;      // bytes from the start of the file hashed
    std::string fDigest;     // once the end was read with every byte hashed
    InflationBounds fBounds;
    bool fInflationAsked = false;
    InflationStop fInflationStop = InflationStop::none;
};
