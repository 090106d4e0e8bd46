#pragma once
// Message digests as uppercase hexadecimal text: MD5 and SHA-1 of a block of
// memory, and SHA-1 of a whole file read in 128 KB chunks.

#include "CommonCrypto/CommonDigest.h"
#include "CoreServices/Files.h"
#include "Dispatch/Dispatch.h"

#include <cstddef>
#include <string>
#include <vector>

// The MD5 of the data as 32 digits and a NUL in the buffer; the buffer is
// left as it is when it is null or holds 32 bytes or fewer. Answers buffer.
char* CopyMD5HexString(const void* data, CC_LONG length, char* buffer, size_t bufferSize);
// The SHA-1 as 40 digits and a NUL; needs more than 40 bytes.
char* CopySHA1HexString(const void* data, CC_LONG length, char* buffer, size_t bufferSize);
// A running SHA-1 of data given piece by piece (any length), as 40 digits.
class SHA1Stream {
public:
    SHA1Stream();
    ~SHA1Stream();
    SHA1Stream(const SHA1Stream&) = delete;
    SHA1Stream& operator=(const SHA1Stream&) = delete;
    void Update(const void* data, size_t length);
    // The digest of everything given; the stream is done with after it.
    std::string FinishHex();

private:
    CC_SHA1_CTX fContext;
    bool fOpen;
};

// A running SHA-1 that, made `onWorker`, is taken on a worker thread:
// Update copies the piece and hands it on, so that the caller goes on with
// the bytes while they are hashed (worth it for megabytes, not for a few
// bytes). The next Update, FinishHex and the destructor first wait for the
// piece before, so pieces are hashed in order and one at a time. Made
// otherwise, it hashes each piece at once, as SHA1Stream does.
class PipelinedSHA1Stream {
public:
    explicit PipelinedSHA1Stream(bool onWorker);
    ~PipelinedSHA1Stream();
    PipelinedSHA1Stream(const PipelinedSHA1Stream&) = delete;
    PipelinedSHA1Stream& operator=(const PipelinedSHA1Stream&) = delete;
    void Update(const void* data, size_t length);
    std::string FinishHex();

private:
    void WaitForPiece();

    SHA1Stream fStream;
    std::vector<unsigned char> fPiece;
    dispatch_group_t fPending;  // null when hashing at once
};

// The SHA-1 of the file's bytes as 40 digits and a NUL. paramErr for a null or too
// small buffer, memFullErr without memory, the path's status when the reference
// has none, errno + kPOSIXErrorStatusBase when the file cannot be opened or read.
OSStatus ComputeFileSHA1(const FSRef* file, char* buffer, size_t bufferSize);
