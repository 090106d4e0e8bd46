/*
 * Turns a regular file into one stream of uncompressed bytes and hashes its raw bytes on the way.
 * Open reads the first four bytes, picks a decoder and goes back to the start; Read then copies
 * from the descriptor or has a Decompressor pull its input through ReadFileBytes, which feeds the
 * SHA-1. fPosition is the place in the uncompressed contents, fFileOffset the place of the
 * descriptor in the raw file. For compressed data, Seek and GetTotalSize are built on Rewind and
 * Read, so the same bounds and damage checks apply to them. Open must come first, and bounds are
 * set after it.
 */
#include "documents/FileContentsReader.h"

#include "CoreServices/FileErrors.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// 262,144 bytes: the raw input buffer of a Decompressor, the scratch buffers of Seek and
// GetTotalSize, and the least chunk ReadToEnd starts with.
constexpr size_t kInputChunk = 0x40000;

// Compressed contents are inflated at most this much between checks of their bounds.
constexpr size_t kInflationStep = size_t(4) << 20;

// Files of this many bytes or more are hashed on a worker thread.
constexpr off_t kHashOnWorkerFrom = off_t(4) << 20;

// Reads from the descriptor, retrying interrupted reads; -1 on error.
ssize_t ReadSome(int descriptor, void* buffer, size_t size) {
    for (;;) {
        ssize_t n = ::read(descriptor, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Answers an empty string for a null URL or one that gives no path; Open turns that into paramErr
// before it tries the file system.
std::string PathOfURL(CFURLRef url) {
    char path[PATH_MAX];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

std::string PathOfFSRef(const FSRef* file) {
    char path[PATH_MAX];
    if (!file || FSRefMakePath(file, reinterpret_cast<UInt8*>(path), sizeof path) != noErr)
        return {};
    return path;
}

}  // namespace

// ---------------------------------------------------------------------------
// Inflating: one interface over zlib and libbz2. Concatenated streams are
// read as one (as gzip -d and bzip2 -d do); bytes after the last stream that
// do not start another are ignored.

class FileContentsReader::Decompressor {
public:
    // The reader is borrowed, not owned: it holds this object in fDecompressor and drops it in
    // Close. Being a nested class is what gives access to the reader's private ReadFileBytes.
    explicit Decompressor(FileContentsReader* file) : fFile(file), fInput(kInputChunk) {}
    virtual ~Decompressor() = default;
    // Fills up to size bytes; sets *damaged for a cut or corrupt stream.
    // Answers the count, or -1 when the file cannot be read.
    ssize_t Fill(UInt8* out, size_t size, bool* damaged);
    virtual void Reset() = 0;

protected:
    // One step of the library: consumes from fNext/fAvail, produces into out.
    // Answers the bytes produced and sets *ended at a stream end, *failed on
    // corrupt data.
    virtual size_t Step(UInt8* out, size_t size, bool* ended, bool* failed) = 0;
    virtual bool StartsStream(const UInt8* bytes, size_t length) const = 0;
    // Called with the buffer used up, since it overwrites it from the front. False means either
    // the end of the file or an error; fReadError tells them apart.
    bool Refill() {
        ssize_t n = fFile->ReadFileBytes(fInput.data(), fInput.size());
        if (n < 0) {
            fReadError = true;
            return false;
        }
        fNext = fInput.data();
        fAvail = static_cast<size_t>(n);
        fAtEOF = n == 0;
        return n > 0;
    }

    // Moves what is left to the front and reads until n bytes are there or
    // the file ends.
    void EnsureAvailable(size_t n) {
        // Needed because a stream can end just before the buffer does, leaving too few bytes to
        // recognise the next one. With 2 bytes left, they move to the front and up to 262,142 more
        // are read behind them. The move must come before fNext is set back, as it copies from
        // there.
        if (fAvail >= n || fAtEOF)
            return;
        std::memmove(fInput.data(), fNext, fAvail);
        fNext = fInput.data();
        while (fAvail < n) {
            ssize_t got = fFile->ReadFileBytes(fInput.data() + fAvail, fInput.size() - fAvail);
            if (got <= 0) {
                fAtEOF = got == 0;
                fReadError = got < 0;
                return;
            }
            fAvail += static_cast<size_t>(got);
        }
    }

    FileContentsReader* fFile;
    std::vector<UInt8> fInput;
    UInt8* fNext = nullptr;
    size_t fAvail = 0;
    bool fAtEOF = false;
    bool fFinished = false;
    bool fReadError = false;
};

// Runs Step until out is full or fFinished is set, so a count below size means that nothing more
// will come from this object. Damage does not discard the bytes produced before it.
ssize_t FileContentsReader::Decompressor::Fill(UInt8* out, size_t size, bool* damaged) {
    size_t produced = 0;
    while (produced < size && !fFinished) {
        // At the end of the file Step still runs, with no input, because the library may hold
        // output it has not yet given. A return of -1 relies on errno being untouched since the
        // failed read, as Inflate reports from it.
        if (fAvail == 0 && !fAtEOF && !Refill() && fReadError)
            return -1;
        bool ended = false, failed = false;
        produced += Step(out + produced, size - produced, &ended, &failed);
        if (failed) {
            *damaged = true;
            fFinished = true;
            break;
        }
        if (ended) {
            // Another stream may follow; a short tail that starts none is ignored.
            EnsureAvailable(4);
            // Four bytes are what the bzip2 test needs; gzip is content with two. EnsureAvailable
            // may also meet the end of the file here, which lets ReadFileBytes finish the digest.
            if (fAvail > 0 && StartsStream(fNext, fAvail)) {
                Reset();
                continue;
            }
            fFinished = true;
            break;
        }
        // An intact stream reports its end and leaves the loop body above, so having no input and
        // no end here means the stream was cut.
        if (fAvail == 0 && fAtEOF) {
            // The input ran out inside a stream.
            *damaged = true;
            fFinished = true;
        }
    }
    return static_cast<ssize_t>(produced);
}

namespace {

class GzipDecompressor final : public FileContentsReader::Decompressor {
public:
    explicit GzipDecompressor(FileContentsReader* file) : Decompressor(file) {
        // zlib reads its allocator fields and next_in during inflateInit2; zeros select its
        // default allocator and say that no input is there yet.
        std::memset(&fStream, 0, sizeof fStream);
        // 15 is the largest window, and adding 16 makes zlib accept the gzip wrapper only and
        // check its trailer.
        fReady = inflateInit2(&fStream, 15 + 16) == Z_OK;
    }
    ~GzipDecompressor() override {
        if (fReady)
            inflateEnd(&fStream);
    }
    void Reset() override {
        if (fReady)
            inflateReset(&fStream);
    }

protected:
    size_t Step(UInt8* out, size_t size, bool* ended, bool* failed) override {
        if (!fReady) {
            *failed = true;
            return 0;
        }
        // fNext and fAvail hold the input position between calls and are copied in and out around
        // each one. That is why Reset can restart the library without losing the input of the next
        // stream.
        fStream.next_in = fNext;
        fStream.avail_in = static_cast<uInt>(fAvail);
        fStream.next_out = out;
        // zlib counts in unsigned int, so a larger size is cut here and Fill comes back for the
        // rest.
        fStream.avail_out = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
        int result = inflate(&fStream, Z_NO_FLUSH);
        size_t produced = static_cast<size_t>(fStream.next_out - out);
        fNext = fStream.next_in;
        fAvail = fStream.avail_in;
        // Z_BUF_ERROR with no input left just means that no progress was possible. It is not taken
        // as corrupt data; Fill refills, or reports a cut stream at the end of the file.
        if (result == Z_STREAM_END)
            *ended = true;
        else if (result != Z_OK && !(result == Z_BUF_ERROR && fAvail == 0))
            *failed = true;
        return produced;
    }
    bool StartsStream(const UInt8* bytes, size_t length) const override {
        return length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
    }

private:
    z_stream fStream;
    bool fReady = false;
};

class Bzip2Decompressor final : public FileContentsReader::Decompressor {
public:
    explicit Bzip2Decompressor(FileContentsReader* file) : Decompressor(file) { Start(); }
    ~Bzip2Decompressor() override { Stop(); }
    // libbz2 has no call to restart a stream, so the state is freed and made again. Input left in
    // fNext is not touched.
    void Reset() override {
        Stop();
        Start();
    }

protected:
    size_t Step(UInt8* out, size_t size, bool* ended, bool* failed) override {
        if (!fReady) {
            *failed = true;
            return 0;
        }
        fStream.next_in = reinterpret_cast<char*>(fNext);
        fStream.avail_in = static_cast<unsigned>(fAvail);
        fStream.next_out = reinterpret_cast<char*>(out);
        fStream.avail_out = static_cast<unsigned>(std::min<size_t>(size, UINT_MAX));
        int result = BZ2_bzDecompress(&fStream);
        size_t produced = static_cast<size_t>(reinterpret_cast<UInt8*>(fStream.next_out) - out);
        fNext = reinterpret_cast<UInt8*>(fStream.next_in);
        fAvail = fStream.avail_in;
        // Unlike zlib, libbz2 answers BZ_OK when it merely runs out of input, so no exception is
        // needed here; Fill notices the cut stream.
        if (result == BZ_STREAM_END)
            *ended = true;
        else if (result != BZ_OK)
            *failed = true;
        return produced;
    }
    bool StartsStream(const UInt8* bytes, size_t length) const override {
        return length >= 4 && std::memcmp(bytes, "BZh", 3) == 0 && bytes[3] >= '1' && bytes[3] <= '9';
    }

private:
    void Start() {
        std::memset(&fStream, 0, sizeof fStream);
        fReady = BZ2_bzDecompressInit(&fStream, 0, 0) == BZ_OK;
    }
    // Clearing fReady keeps the destructor from ending the same state twice if a following Start
    // fails.
    void Stop() {
        if (fReady)
            BZ2_bzDecompressEnd(&fStream);
        fReady = false;
    }

    bz_stream fStream;
    bool fReady = false;
};

// Looks at content only, never at the file's name. The tests are the same as in the two
// StartsStream methods and need to stay in step with them. Fewer bytes than a test needs count as
// plain.
int CompressionOfStart(const UInt8* bytes, size_t length) {
    if (length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B)
        return kFileCompressionGzip;
    if (length >= 4 && std::memcmp(bytes, "BZh", 3) == 0 && bytes[3] >= '1' && bytes[3] <= '9')
        return kFileCompressionBzip2;
    return kFileCompressionNone;
}

}  // namespace

// ---------------------------------------------------------------------------

FileContentsReader::FileContentsReader() = default;

FileContentsReader::~FileContentsReader() { Close(); }

// Brings every field back to its starting value, and may be called on a closed reader. Open begins
// with it, so a failed Open leaves the reader closed rather than on the former file.
void FileContentsReader::Close() {
    fDecompressor.reset();
    if (fDescriptor >= 0)
        ::close(fDescriptor);
    fDescriptor = -1;
    fCompression = kFileCompressionNone;
    fPosition = 0;
    fFileSize = 0;
    fTotalSize = -1;
    fSizeHint = 0;
    fDamaged = false;
    fIdentity = FileReadDigest{};
    fSHA1.reset();
    fFileOffset = 0;
    fHashed = 0;
    fDigest.clear();
    // Bounds do not outlive the file: set before Open, they would be cleared here, so
    // SetInflationBounds belongs after it.
    fBounds = InflationBounds{};
    fInflationAsked = false;
    fInflationStop = InflationStop::none;
}

bool FileContentsReader::IsOpen() const { return fDescriptor >= 0; }

ssize_t FileContentsReader::ReadFileBytes(void* buffer, size_t size) {
    ssize_t n = ReadSome(fDescriptor, buffer, size);
    if (n < 0)
        return n;
    const SInt64 end = fFileOffset + n;
    // Only the bytes right after those hashed extend the digest; bytes read
    // again after a rewind were hashed the first time.
    if (fSHA1 && fFileOffset <= fHashed && end > fHashed) {
        // Example: Open hashes 4 bytes and rewinds, so a next read of 262,144 bytes starts at
        // offset 0 with fHashed at 4; the first 4 are stepped over and 262,140 added. A read that
        // starts past fHashed leaves a gap and adds nothing.
        fSHA1->Update(static_cast<const UInt8*>(buffer) + (fHashed - fFileOffset), size_t(end - fHashed));
        fHashed = end;
    }
    // A read of 0 bytes with room in the buffer is the end of the file. The digest is finished
    // only if no byte before it was skipped. For an empty file this happens during Open.
    if (fSHA1 && n == 0 && size > 0 && fFileOffset == fHashed) {
        fDigest = fSHA1->FinishHex();
        fSHA1.reset();
    }
    fFileOffset = end;
    return n;
}

OSStatus FileContentsReader::MoveInFile(SInt64 offset) {
    if (::lseek(fDescriptor, offset, SEEK_SET) < 0)
        return OSStatusFromErrno(errno);
    fFileOffset = offset;
    return noErr;
}

FileReadDigest FileContentsReader::GetDigest() const {
    FileReadDigest digest = fIdentity;
    digest.sha1 = fDigest;
    return digest;
}

// A digest that was never filled has size -1, which no regular file has, so it describes none.
bool FileReadDigest::Describes(const struct stat& info) const {
    return info.st_dev == device && info.st_ino == inode && SInt64(info.st_size) == size &&
           info.st_mtim.tv_sec == modified.tv_sec && info.st_mtim.tv_nsec == modified.tv_nsec;
}

OSStatus FileContentsReader::Open(const std::string& path) {
    Close();
    if (path.empty())
        return paramErr;
    int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return OSStatusFromErrno(errno);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        int error = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(descriptor);
        return OSStatusFromErrno(error);
    }
    // Regular files do not block; reads go back to the ordinary mode.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    fDescriptor = descriptor;
    fFileSize = info.st_size;
    fIdentity.device = info.st_dev;
    fIdentity.inode = info.st_ino;
    fIdentity.size = info.st_size;
    fIdentity.modified = info.st_mtim;
    // A large file is hashed on a worker while its bytes are decoded.
    fSHA1 = std::make_unique<PipelinedSHA1Stream>(info.st_size >= kHashOnWorkerFrom);
    // These bytes pass through the hash like any others, so fSHA1 has to exist by now. The Rewind
    // at the end gives them to the first Read again.
    UInt8 start[4];
    ssize_t n = ReadFileBytes(start, sizeof start);
    if (n < 0) {
        // Kept first, because closing the descriptor may change errno.
        int error = errno;
        Close();
        return OSStatusFromErrno(error);
    }
    fCompression = CompressionOfStart(start, static_cast<size_t>(n));
    if (fCompression == kFileCompressionNone)
        fTotalSize = fFileSize;
    if (fCompression == kFileCompressionGzip)
        fSizeHint = GzipSizeHint();
    return Rewind();
}

SInt64 FileContentsReader::GzipSizeHint() const {
    // The trailer holds the size modulo 2^32 of the last member only: a hint
    // for the buffer, believed only within deflate's largest ratio.
    UInt8 trailer[4];
    // 18 bytes are the smallest gzip wrapper, a 10-byte header and an 8-byte trailer. pread leaves
    // the descriptor where it is, so fFileOffset stays true and the trailer is not hashed out of
    // order.
    if (fFileSize < 18 || ::pread(fDescriptor, trailer, sizeof trailer, fFileSize - 4) != 4)
        return 0;
    SInt64 size = static_cast<SInt64>(trailer[0]) | (static_cast<SInt64>(trailer[1]) << 8) |
                  (static_cast<SInt64>(trailer[2]) << 16) | (static_cast<SInt64>(trailer[3]) << 24);
    // For a 1,000-byte file, hints up to 1,032,000 are believed; trailer bytes 00 00 10 00 say
    // 1,048,576 and give 0, meaning unknown.
    return size <= fFileSize * 1032 ? size : 0;
}

OSStatus FileContentsReader::Open(CFURLRef url) { return Open(PathOfURL(url)); }

OSStatus FileContentsReader::Open(const FSRef* file) { return Open(PathOfFSRef(file)); }

// Makes a new decoder instead of resetting the old one, whose buffered input and end flags belong
// to the former place. The hash and fInflationStop are left as they are.
OSStatus FileContentsReader::Rewind() {
    if (fDescriptor < 0)
        return paramErr;
    if (OSStatus status = MoveInFile(0))
        return status;
    fPosition = 0;
    fDamaged = false;
    if (fCompression == kFileCompressionGzip)
        fDecompressor = std::make_unique<GzipDecompressor>(this);
    else if (fCompression == kFileCompressionBzip2)
        fDecompressor = std::make_unique<Bzip2Decompressor>(this);
    return noErr;
}

OSStatus FileContentsReader::ReadPlain(void* destination, size_t size, size_t* read) {
    auto* out = static_cast<UInt8*>(destination);
    size_t total = 0;
    while (total < size) {
        ssize_t n = ReadFileBytes(out + total, size - total);
        if (n < 0)
            return OSStatusFromErrno(errno);
        if (n == 0)
            break;
        total += static_cast<size_t>(n);
    }
    *read = total;
    return total < size ? OSStatus(eofErr) : OSStatus(noErr);
}

OSStatus FileContentsReader::Read(void* destination, size_t size, size_t* read) {
    size_t ignored = 0;
    if (!read)
        read = &ignored;
    *read = 0;
    if (fDescriptor < 0 || (!destination && size))
        return paramErr;
    if (fDecompressor)
        return Inflate(static_cast<UInt8*>(destination), size, read);
    OSStatus status = ReadPlain(destination, size, read);
    // Only plain data is counted here. Inflate moves fPosition after each step itself, since the
    // bounds check between steps depends on it.
    fPosition += static_cast<SInt64>(*read);
    return status;
}

OSStatus FileContentsReader::Inflate(UInt8* destination, size_t size, size_t* read) {
    while (*read < size) {
        if (OSStatus bounds = CheckInflationBounds())
            return bounds;
        // A read of 10 MiB runs as steps of 4, 4 and 2 MiB, so a bound is overrun by one step at
        // most, however large the request.
        const size_t step = std::min(size - *read, kInflationStep);
        ssize_t n = fDecompressor->Fill(destination + *read, step, &fDamaged);
        if (n < 0)
            return OSStatusFromErrno(errno);
        *read += static_cast<size_t>(n);
        fPosition += n;
        // Fill comes back short only once it has finished. fDamaged stays set, so reading on from
        // here gives ioErr again and not a plain end of file.
        if (static_cast<size_t>(n) < step)
            return fDamaged ? OSStatus(ioErr) : OSStatus(eofErr);
    }
    return CheckInflationBounds();
}

OSStatus FileContentsReader::CheckInflationBounds() {
    if (fInflationStop == InflationStop::none && fDecompressor) {
        const SInt64 expanded = GetExpandedSize();
        // With askRatio 100 and 262,144 raw bytes read, the ratio is passed above 26,214,400
        // bytes. Raw bytes include input still waiting in the decoder's buffer; the floor of 1
        // keeps the product from being zero.
        const auto pastRatio = [this](SInt64 bytes, SInt64 compressed) {
            return fBounds.askRatio > 0 && bytes >= fBounds.ratioFrom &&
                   double(bytes) > fBounds.askRatio * double(std::max<SInt64>(compressed, 1));
        };
        if (expanded > fBounds.refusePast) {
            fInflationStop = InflationStop::pastMemory;
        } else if (!fInflationAsked &&
                   (expanded > fBounds.askPast || pastRatio(fPosition, fFileOffset) || pastRatio(fSizeHint, fFileSize))) {
            // Set before the call, so the question is put once per opened file, whatever the
            // answer, and not again by a check made from inside ask.
            fInflationAsked = true;
            if (fBounds.ask && !fBounds.ask(expanded, fFileSize))
                fInflationStop = InflationStop::declined;
        }
    }
    // The stop holds until Close: neither a rewind nor new bounds lift it.
    switch (fInflationStop) {
    case InflationStop::declined:
        return userCanceledErr;
    case InflationStop::pastMemory:
        return memFullErr;
    case InflationStop::none:
        break;
    }
    return noErr;
}

OSStatus FileContentsReader::Seek(SInt64 offset, int whence) {
    if (fDescriptor < 0)
        return paramErr;
    SInt64 target = offset;
    if (whence == SEEK_CUR) {
        target = fPosition + offset;
    } else if (whence == SEEK_END) {
        SInt64 total = GetTotalSize();
        if (total < 0)
            return ioErr;
        target = total + offset;
    } else if (whence != SEEK_SET) {
        return paramErr;
    }
    if (target < 0)
        target = 0;
    if (!fDecompressor) {
        // A plain file may be placed past its end, and the next read then answers eofErr.
        // Compressed data stops at its end instead.
        if (OSStatus status = MoveInFile(target))
            return status;
        fPosition = target;
        return noErr;
    }
    // A decoder cannot run backwards. Going from 1,000,000 to 300,000 means starting over and
    // throwing away reads of 262,144 and 37,856 bytes.
    if (target < fPosition) {
        OSStatus status = Rewind();
        if (status != noErr)
            return status;
    }
    std::vector<UInt8> scratch(kInputChunk);
    while (fPosition < target) {
        size_t want = static_cast<size_t>(std::min<SInt64>(target - fPosition, static_cast<SInt64>(scratch.size())));
        size_t got = 0;
        OSStatus status = Read(scratch.data(), want, &got);
        if (status != noErr)
            return status == eofErr ? noErr : status;
    }
    return noErr;
}

// Open already set the answer for plain files. Otherwise the count runs from fPosition to the end,
// and Seek then inflates from the start back to the old place, about one full pass together. Only
// a count that reaches a proper end is remembered; after an error the next call tries again.
SInt64 FileContentsReader::GetTotalSize() {
    if (fTotalSize >= 0 || fDescriptor < 0)
        return fTotalSize;
    SInt64 keep = fPosition;
    bool wasDamaged = fDamaged;
    std::vector<UInt8> scratch(kInputChunk);
    OSStatus status = noErr;
    while (status == noErr) {
        size_t got = 0;
        status = Read(scratch.data(), scratch.size(), &got);
    }
    if (status == eofErr)
        fTotalSize = fPosition;
    Seek(keep, SEEK_SET);
    // Going back runs Rewind, which clears fDamaged; damage known before the count is put back.
    fDamaged = fDamaged || wasDamaged;
    return fTotalSize;
}

namespace {

// Makes room for `more` bytes after what out holds (copying into a larger
// block when it must grow).
bool MakeRoom(ContentBytes& out, size_t more) {
    // The subtraction relies on size never exceeding capacity, which ReadToEnd keeps by making
    // room before each read.
    if (out.capacity - out.size >= more)
        return true;
    // A full block of 262,144 bytes asked for as much again becomes 524,288; for small requests
    // the block grows by half, so that copies stay rare.
    const size_t capacity = std::max(out.size + more, out.capacity + out.capacity / 2);
    std::unique_ptr<char[]> larger(new (std::nothrow) char[capacity]);
    if (!larger)
        return false;
    if (out.size)
        std::memcpy(larger.get(), out.data.get(), out.size);
    out.data = std::move(larger);
    out.capacity = capacity;
    return true;
}

}  // namespace

// Example: a plain file of 1,000,000 bytes under a larger limit gets a chunk of 1,000,001, so one
// Read brings it all together with eofErr. On an error, out keeps the bytes read until then.
OSStatus FileContentsReader::ReadToEnd(ContentBytes& out, size_t limit) {
    if (fDescriptor < 0)
        return paramErr;
    size_t expected = 0;
    const SInt64 known = GetExpectedSize();
    if (known > fPosition)
        expected = static_cast<size_t>(std::min<SInt64>(known - fPosition, static_cast<SInt64>(limit)));
    // One byte over the expected size finds the end in the first read.
    size_t chunk = std::max<size_t>(kInputChunk, expected + 1);
    for (;;) {
        // The limit includes what out held on entry. The inner min gives 0 instead of wrapping
        // round when out is already past the limit.
        size_t want = std::min(chunk, limit - std::min(limit, out.size));
        if (want == 0) {
            // At the limit: more bytes mean the contents are too large.
            UInt8 probe = 0;
            size_t more = 0;
            OSStatus status = Read(&probe, 1, &more);
            // Contents that end exactly at the limit are accepted. A byte that does come is
            // consumed without being added to out.
            if (more == 0)
                return status == eofErr ? noErr : status;
            return memFullErr;
        }
        if (!MakeRoom(out, want))
            return memFullErr;
        size_t got = 0;
        OSStatus status = Read(out.data.get() + out.size, want, &got);
        out.size += got;
        if (status == eofErr)
            return noErr;
        if (status != noErr)
            return status;
        // Without a useful hint the chunks run 262,144, 262,144, 524,288, 1,048,576, so large
        // contents need few reads.
        chunk = std::max(chunk, out.size);  // grow geometrically
    }
}
