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

#include <memory>
#include <string>

enum : int {
    kFileCompressionNone = 0,
    kFileCompressionGzip = 1,
    kFileCompressionBzip2 = 2,
};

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
    // The whole rest of the contents (at most limit bytes) appended to out.
    OSStatus ReadToEnd(std::string& out, size_t limit);

    int GetCompression() const { return fCompression; }
    bool IsDamaged() const { return fDamaged; }
    // The size of the file itself on disk.
    SInt64 GetFileSize() const { return fFileSize; }

    class Decompressor;

private:
    OSStatus ReadPlain(void* destination, size_t size, size_t* read);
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
};
