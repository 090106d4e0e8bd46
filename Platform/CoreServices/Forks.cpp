/*
 * Gives read-only access to the resource forks of files. FSOpenFork reads the whole fork into
 * memory, from an extended attribute or else from the "._" companion file, and files it in a
 * process-wide table under a reference number. FSGetForkSize, FSReadFork and FSCloseFork look that
 * number up and never return to the disk, so they see the fork as it was when opened. One lock
 * guards the table and the read positions, and a number that is not in the table gives rfNumErr.
 */
#include "CoreServices/Forks.h"

#include "Posix/DescriptorIO.h"
#include "Posix/StFileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kResourceForkAttribute = "user.com.apple.ResourceFork";
constexpr char16_t kResourceForkName[] = u"RESOURCE_FORK";

// AppleDouble companion files.
constexpr UInt32 kAppleDoubleMagic = 0x00051607;
constexpr UInt32 kAppleDoubleVersion1 = 0x00010000;
constexpr UInt32 kAppleDoubleVersion2 = 0x00020000;
constexpr size_t kAppleDoubleHeaderSize = 26;  // magic, version, 16 filler bytes, entry count
constexpr size_t kAppleDoubleEntrySize = 12;   // id, offset, length
constexpr UInt32 kAppleDoubleResourceForkID = 2;

using Bytes = std::vector<UInt8>;

// The bytes do not change after opening; mark is where the next read relative to the mark starts,
// and each open has its own.
struct OpenFork {
    std::shared_ptr<const Bytes> bytes;
    SInt64 mark = 0;
};

// The lock covers the map, the counter and the mark of each fork in the map.
struct ForkTable {
    std::mutex lock;
    std::map<FSIORefNum, OpenFork> forks;
    FSIORefNum next = 1;
};

ForkTable& Forks() {
    // The table is never deleted, so calls made while static objects are being destroyed still
    // find a live lock and map.
    static ForkTable* table = new ForkTable;
    return *table;
}

UInt32 BigEndian32(const UInt8* p) {
    // Each byte is widened to UInt32 before the shift, since 0x80 or more shifted by 24 would not
    // fit a signed int. The bytes 00 05 16 07 give 0x00051607.
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}
UInt16 BigEndian16(const UInt8* p) { return static_cast<UInt16>((p[0] << 8) | p[1]); }

OSErr SetName(HFSUniStr255* name, std::u16string_view text) {
    if (!name)
        return paramErr;
    // The name is counted, not terminated: RESOURCE_FORK gives length 13. The text must fit the
    // 255 units of the name, as nothing here checks it.
    name->length = static_cast<UInt16>(text.size());
    std::copy(text.begin(), text.end(), name->unicode);
    return noErr;
}

// The attribute's bytes: noErr, errFSForkNotFound when absent, or the failure.
OSErr ReadForkAttribute(const std::string& path, Bytes* out) {
    for (;;) {
        // A null buffer of size 0 asks only for the attribute's length. The l form looks at a
        // symbolic link itself, not at its target.
        ssize_t size = lgetxattr(path.c_str(), kResourceForkAttribute, nullptr, 0);
        if (size < 0) {
            // No attribute, no attributes on this file system, or none allowed on a link.
            if (errno == ENODATA || errno == ENOTSUP || errno == EPERM)
                return errFSForkNotFound;
            return OSStatusFromErrno(errno);
        }
        out->resize(static_cast<size_t>(size));
        ssize_t got = lgetxattr(path.c_str(), kResourceForkAttribute, out->data(), out->size());
        if (got >= 0) {
            // The attribute may have shrunk between the two calls, so the size really read counts.
            out->resize(static_cast<size_t>(got));
            return noErr;
        }
        if (errno != ERANGE)  // ERANGE: the attribute grew meanwhile; ask again
            return OSStatusFromErrno(errno);
    }
}

bool ReadFully(int fd, off_t offset, UInt8* buffer, size_t length) {
    // A short read counts as failure, for example when the file was cut after its size was taken.
    return ReadFullyAt(fd, offset, buffer, length) == static_cast<ssize_t>(length);
}

std::string AppleDoublePath(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // "/a/b.txt" gives "/a/._b.txt".
    return folder + "._" + leaf;
}

// The resource fork entry of the AppleDouble companion; every offset and
// length is checked against the companion's size.
OSErr ReadAppleDoubleFork(const std::string& path, Bytes* out) {
    // O_NONBLOCK keeps the open from waiting for a writer if the companion is a FIFO; the S_ISREG
    // test below then turns it away.
    StFileDescriptor file(open(AppleDoublePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsOpen())
        return errFSForkNotFound;
    struct stat info;
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return errFSForkNotFound;
    const UInt64 fileSize = static_cast<UInt64>(info.st_size);
    UInt8 header[kAppleDoubleHeaderSize];
    if (fileSize < sizeof header || !ReadFully(file.Get(), 0, header, sizeof header))
        return errFSForkNotFound;
    const UInt32 version = BigEndian32(header + 4);
    if (BigEndian32(header) != kAppleDoubleMagic || (version != kAppleDoubleVersion1 && version != kAppleDoubleVersion2))
        return errFSForkNotFound;
    const UInt16 count = BigEndian16(header + 24);
    // The whole entry table must lie within the file: two entries need 26 + 2 * 12 = 50 bytes. A
    // companion that fails this or the header tests counts as having no fork, while a failed read
    // further on gives ioErr.
    if (kAppleDoubleHeaderSize + UInt64(count) * kAppleDoubleEntrySize > fileSize)
        return errFSForkNotFound;
    for (UInt16 index = 0; index < count; ++index) {
        UInt8 entry[kAppleDoubleEntrySize];
        if (!ReadFully(file.Get(), static_cast<off_t>(kAppleDoubleHeaderSize + index * kAppleDoubleEntrySize), entry,
                       sizeof entry))
            return ioErr;
        if (BigEndian32(entry) != kAppleDoubleResourceForkID)
            continue;
        const UInt64 offset = BigEndian32(entry + 4), length = BigEndian32(entry + 8);
        // Both values come from 32-bit fields but are added in 64 bits, so the sum cannot wrap.
        // The test must precede the resize, so that a wrong length cannot ask for more memory than
        // the file has bytes.
        if (offset + length > fileSize)
            return errFSForkNotFound;
        out->resize(static_cast<size_t>(length));
        return ReadFully(file.Get(), static_cast<off_t>(offset), out->data(), out->size()) ? OSErr(noErr) : OSErr(ioErr);
    }
    return errFSForkNotFound;
}

OSErr ReadResourceFork(const FSRef* ref, Bytes* out) {
    UInt8 path[PATH_MAX];
    OSErr status = static_cast<OSErr>(FSRefMakePath(ref, path, sizeof path));
    if (status != noErr)
        return status;
    const std::string file(reinterpret_cast<const char*>(path));
    struct stat info;
    if (lstat(file.c_str(), &info) != 0)
        return OSStatusFromErrno(errno);
    if (S_ISDIR(info.st_mode))
        return notAFileErr;
    // The attribute takes precedence, even when it is empty. Only errFSForkNotFound leads to the
    // companion; other failures are returned, so that an unreadable attribute is not hidden by
    // older data beside the file.
    status = ReadForkAttribute(file, out);
    if (status == errFSForkNotFound)
        status = ReadAppleDoubleFork(file, out);
    return status;
}

}  // namespace

OSErr FSGetDataForkName(HFSUniStr255* dataForkName) { return SetName(dataForkName, u""); }

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName) { return SetName(resourceForkName, kResourceForkName); }

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum) {
    if (!ref || !forkRefNum || (forkNameLength && !forkName))
        return paramErr;
    // Forks are copies in memory with no way back to the disk, so requests for write access are
    // refused at opening.
    if (permissions != fsCurPerm && permissions != fsRdPerm)
        return wrPermErr;
    if (std::u16string_view(forkName, forkNameLength) != kResourceForkName)
        return paramErr;
    auto bytes = std::make_shared<Bytes>();
    // The file is read before the lock is taken, so a slow disk does not hold up calls on forks
    // already open.
    OSErr status = ReadResourceFork(ref, bytes.get());
    if (status != noErr)
        return status;
    ForkTable& table = Forks();
    std::lock_guard<std::mutex> guard(table.lock);
    FSIORefNum number = table.next++;
    if (table.next <= 0)
        table.next = 1;
    table.forks[number] = OpenFork{std::move(bytes), 0};
    *forkRefNum = number;
    return noErr;
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize) {
    if (!forkSize)
        return paramErr;
    ForkTable& table = Forks();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.forks.find(forkRefNum);
    if (found == table.forks.end())
        return rfNumErr;
    *forkSize = static_cast<SInt64>(found->second.bytes->size());
    return noErr;
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount) {
    if (actualCount)
        *actualCount = 0;
    if (!buffer && requestCount)
        return paramErr;
    ForkTable& table = Forks();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.forks.find(forkRefNum);
    if (found == table.forks.end())
        return rfNumErr;
    OpenFork& fork = found->second;
    const SInt64 size = static_cast<SInt64>(fork.bytes->size());
    SInt64 position;
    // Only the low two bits choose the starting point; the other mode bits are ignored. fsAtMark
    // ignores positionOffset, and the default case adds it to the mark.
    switch (positionMode & 3) {
    case fsAtMark:
        position = fork.mark;
        break;
    case fsFromStart:
        position = positionOffset;
        break;
    case fsFromLEOF:
        position = size + positionOffset;
        break;
    default:
        position = fork.mark + positionOffset;
        break;
    }
    // A position before the start fails with the mark unmoved. One past the end is allowed:
    // nothing is available there, but the mark still moves to it.
    if (position < 0)
        return posErr;
    const UInt64 available = position < size ? static_cast<UInt64>(size - position) : 0;
    const UInt64 count = std::min<UInt64>(requestCount, available);
    if (count > 0)
        memcpy(buffer, fork.bytes->data() + position, static_cast<size_t>(count));
    // With 100 bytes, the mark at 90 and 20 requested, 10 are copied, the mark becomes 100 and the
    // answer is eofErr with an actual count of 10. Callers must therefore look at the count even
    // on eofErr. A request for 0 bytes only moves the mark and gives noErr.
    fork.mark = position + static_cast<SInt64>(count);
    if (actualCount)
        *actualCount = static_cast<ByteCount>(count);
    return count == requestCount ? OSErr(noErr) : OSErr(eofErr);
}

OSErr FSCloseFork(FSIORefNum forkRefNum) {
    // It must be declared before the guard: locals are destroyed in reverse order, so the lock is
    // released first and other threads need not wait while a large fork is freed.
    std::shared_ptr<const Bytes> released;  // freed outside the lock
    ForkTable& table = Forks();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.forks.find(forkRefNum);
    if (found == table.forks.end())
        return rfNumErr;
    released = std::move(found->second.bytes);
    table.forks.erase(found);
    return noErr;
}
