/*
 * Tar archives, plain or compressed, are recognised, listed as a tree of dictionaries, and read
 * one member at a time into files. Bytes flow from a stream chosen by the file's first bytes,
 * through a registry that lets libtar reach it by number, into a reader that steps from header to
 * header. Since that stream is read only forwards, a member's data must be consumed before the
 * next header is read. Members are addressed by URLs that hold the archive's path and the member's
 * path, and both extraction functions split such a URL, then search the archive from its start.
 */
#include "files/TarArchiveReader.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFUUID.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "Posix/StFileDescriptor.h"
#include "files/OwnedCF.h"
#include "files/ZipReaderHelper.h"

#include <bzlib.h>
#include <fcntl.h>
#include <libtar.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The kTarType values are what stands under kTarTypeKey. The root record holds location,
// modification date and items; a member's holds path, name and raw header; a folder that is only
// implied by a longer path has just a name and a type, plus its items.
const CFStringRef kTarTypeKey = CFSTR("com.orvane.tarparser.Type");
const CFStringRef kTarLocationKey = CFSTR("com.orvane.tarparser.Location");
const CFStringRef kTarModificationDateKey = CFSTR("com.orvane.tarparser.ModificationDate");
const CFStringRef kTarItemsKey = CFSTR("com.orvane.tarparser.Items");
const CFStringRef kTarPathKey = CFSTR("com.orvane.tarparser.Path");
const CFStringRef kTarNameKey = CFSTR("com.orvane.tarparser.Name");
const CFStringRef kTarDataKey = CFSTR("com.orvane.tarparser.Data");
const CFStringRef kTarUnsafeCountKey = CFSTR("com.orvane.tarparser.UnsafeCount");
const CFStringRef kTarTypeRoot = CFSTR("com.orvane.tarparser.Root");
const CFStringRef kTarTypeDirectory = CFSTR("com.orvane.tarparser.Directory");
const CFStringRef kTarTypeFile = CFSTR("com.orvane.tarparser.File");
const CFStringRef kTarballURLScheme = CFSTR("x-zendrel-tarball");

namespace {

// Atomic, so that the test can be installed while another thread is recognising files; null means
// there is no test.
std::atomic<TarNameClaimedByLanguage> gLanguageTest{nullptr};

void SetStatus(OSStatus* status, OSStatus value) {
    if (status)
        *status = value;
}

// Only the text is folded to lower case, and only for ASCII letters, so the suffix must be given
// in lower case.
bool EndsWith(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[text.size() - length + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The byte streams under libtar: plain, gzip or bzip2, chosen by the first
// bytes. libtar knows a stream by an int; the registry maps it to ours.

class ArchiveStream {
public:
    virtual ~ArchiveStream() = default;
    // Bytes read, 0 at the end, -1 on error (errno set).
    virtual ssize_t Read(void* buffer, size_t length) = 0;
};

class PlainStream : public ArchiveStream {
public:
    explicit PlainStream(int fd) : fFile(fd) {}
    ssize_t Read(void* buffer, size_t length) override {
        // A read interrupted by a signal is repeated, so callers don't see EINTR as a damaged
        // archive.
        for (;;) {
            ssize_t got = read(fFile.Get(), buffer, length);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    StFileDescriptor fFile;
};

class GzipStream : public ArchiveStream {
public:
    // zlib accepts a new buffer size only before the first read, hence the call in the
    // constructor. The size is 256 KiB.
    explicit GzipStream(gzFile file) : fFile(file) { gzbuffer(fFile, 0x40000); }
    ~GzipStream() override { gzclose(fFile); }
    ssize_t Read(void* buffer, size_t length) override {
        int got = gzread(fFile, buffer, unsigned(length));
        int error = Z_OK;
        gzerror(fFile, &error);
        // A stream cut short ends with an error, not as an archive's end.
        if (got < 0 || (got == 0 && error != Z_OK && error != Z_STREAM_END)) {
            // zlib reports damaged data through its own codes, while the code above this class
            // builds its status from errno.
            errno = EIO;
            return -1;
        }
        return got;
    }

private:
    gzFile fFile;
};

class Bzip2Stream : public ArchiveStream {
public:
    explicit Bzip2Stream(BZFILE* file) : fFile(file) {}
    ~Bzip2Stream() override { BZ2_bzclose(fFile); }
    ssize_t Read(void* buffer, size_t length) override {
        int got = BZ2_bzread(fFile, buffer, int(length));
        if (got < 0)
            errno = EIO;
        return got;
    }

private:
    BZFILE* fFile;
};

// Opens the regular file at the path (never a FIFO or device) as its stream.
std::unique_ptr<ArchiveStream> OpenStream(const std::string& path, OSStatus* status) {
    // With O_NONBLOCK, opening a FIFO returns at once instead of waiting for a writer, so the file
    // type can be checked below.
    StFileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.IsOpen() || fstat(file.Get(), &info) != 0) {
        *status = errno == ENOENT ? fnfErr : OSStatus(kZipSystemErrorBase + errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *status = paramErr;
        return nullptr;
    }
    // The flag was needed only for the open; later reads are to block as usual.
    fcntl(file.Get(), F_SETFL, fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    unsigned char magic[3] = {};
    // pread leaves the file position at 0, so the decoder chosen below still sees the first bytes.
    const ssize_t got = pread(file.Get(), magic, sizeof magic, 0);
    *status = noErr;
    if (got >= 2 && magic[0] == 0x1F && magic[1] == 0x8B) {
        gzFile gz = gzdopen(file.Get(), "rb");
        if (gz) {
            // Ownership moves only after the handle exists. If gzdopen fails, the descriptor is
            // still held here and is closed on return; if it succeeds, it must not be closed
            // twice.
            static_cast<void>(file.Release());  // the gzip handle closes it
            return std::make_unique<GzipStream>(gz);
        }
    } else if (got == 3 && magic[0] == 'B' && magic[1] == 'Z' && magic[2] == 'h') {
        // The bzip2 handle takes the descriptor and closes it with itself.
        BZFILE* bz = BZ2_bzdopen(file.Get(), "rb");
        if (bz) {
            static_cast<void>(file.Release());
            return std::make_unique<Bzip2Stream>(bz);
        }
    } else {
        // Whatever has neither signature is read as it is, including a file too short to hold one.
        return std::make_unique<PlainStream>(file.Release());
    }
    *status = kZipSystemErrorBase + EIO;
    // Reached only when the signature matched but the decoder's handle could not be made.
    return nullptr;
}

// Maps numbers to streams without owning them. The lock covers the map only: a stream that was
// found is used after the lock is released, so its owner must keep it alive until it has been
// removed and no read is running.
class StreamRegistry {
public:
    static StreamRegistry& Shared() {
        static StreamRegistry registry;
        return registry;
    }
    int Add(ArchiveStream* stream) {
        std::lock_guard<std::mutex> hold(fLock);
        // Numbers start at 1 and are not handed out again after removal, so 0 can stand for "not
        // registered" in TarReader.
        const int id = ++fLast;
        fStreams[id] = stream;
        return id;
    }
    void Remove(int id) {
        std::lock_guard<std::mutex> hold(fLock);
        fStreams.erase(id);
    }
    ArchiveStream* Find(int id) {
        std::lock_guard<std::mutex> hold(fLock);
        auto found = fStreams.find(id);
        return found == fStreams.end() ? nullptr : found->second;
    }

private:
    std::mutex fLock;
    int fLast = 0;
    std::map<int, ArchiveStream*> fStreams;
};

// The stream is already open when libtar gets its number, so opening through this table is an
// error.
int RefuseOpen(const char*, int, ...) {
    errno = EINVAL;
    return -1;
}
// tar_close calls this; the stream belongs to TarReader, so there is nothing to close here.
int KeepOpen(int) { return 0; }
ssize_t ReadRegistered(int id, void* buffer, size_t length) {
    ArchiveStream* stream = StreamRegistry::Shared().Find(id);
    if (!stream) {
        errno = EBADF;
        return -1;
    }
    return stream->Read(buffer, length);
}
ssize_t RefuseWrite(int, const void*, size_t) {
    errno = EBADF;
    return -1;
}

// libtar's table takes the functions in the order open, close, read, write.
tartype_t gStreamType = {RefuseOpen, KeepOpen, ReadRegistered, RefuseWrite};

// One archive open for reading headers; closes everything when it goes.
class TarReader {
public:
    OSStatus Open(const std::string& path) {
        OSStatus status = noErr;
        fStream = OpenStream(path, &status);
        if (!fStream)
            return status;
        // The stream must be registered before tar_fdopen, because the number is all that libtar
        // gets to read by.
        fID = StreamRegistry::Shared().Add(fStream.get());
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        if (tar_fdopen(&fTar, fID, name.data(), &gStreamType, O_RDONLY, 0, TAR_GNU) != 0) {
            // Null keeps the destructor from closing an archive that did not open; the registered
            // number is still removed there.
            fTar = nullptr;
            return kZipSystemErrorBase + (errno ? errno : EIO);
        }
        return noErr;
    }
    // The order matters: libtar lets go first, then the number is removed, and the stream itself
    // is destroyed last, with the members.
    ~TarReader() {
        if (fTar)
            tar_close(fTar);
        if (fID)
            StreamRegistry::Shared().Remove(fID);
    }
    TAR* Get() const { return fTar; }
    // Skips (or hands to `sink`) the current member's data; 0, or a status.
    template <class Sink> OSStatus ReadData(size_t size, Sink sink) {
        char block[T_BLOCKSIZE];
        size_t left = size;
        // Data comes in whole blocks of 512 bytes, the last one padded. A size of 1000 takes two
        // reads, and the sink gets 512 and then 488 bytes, so the padding is not passed on. Size 0
        // reads nothing.
        while (left > 0) {
            ssize_t got = tar_block_read(fTar, block);
            if (got == -1)
                return kZipSystemErrorBase + EIO;
            // A short or missing block means that the archive ends inside the member, which is
            // told apart from a read error.
            if (got != T_BLOCKSIZE)
                return kTarTruncatedMemberErr;
            const size_t take = left < size_t(T_BLOCKSIZE) ? left : size_t(T_BLOCKSIZE);
            // Any status other than 0 from the sink stops the reading and goes back to the caller.
            if (OSStatus status = sink(block, take))
                return status;
            left -= take;
        }
        return noErr;
    }

private:
    std::unique_ptr<ArchiveStream> fStream;
    int fID = 0;
    TAR* fTar = nullptr;
};

enum class MemberKind { kFile, kDirectory, kOther };

MemberKind KindOf(TAR* tar, const std::string& path) {
    const char type = tar->th_buf.typeflag;
    // Old archives mark a folder only by a slash at the end of a regular entry's name, so "docs/"
    // with type '0' is a directory too.
    if (type == '5' || ((type == '\0' || type == '0') && EndsWith(path, "/")))
        return MemberKind::kDirectory;
    // Type '7', a contiguous file, is read like a regular one.
    if (type == '\0' || type == '0' || type == '7')
        return MemberKind::kFile;
    return MemberKind::kOther;
}

// Whether a member of another kind still has data blocks after its header
// (extended headers, sparse and vendor records do; links and devices not).
bool OtherKindHasData(TAR* tar) {
    const char type = tar->th_buf.typeflag;
    return !(type >= '1' && type <= '6');
}

// The header's path: the GNU long name, else prefix "/" name.
std::string StoredPath(TAR* tar) {
    if (tar->th_buf.gnu_longname)
        return tar->th_buf.gnu_longname;
    // A field that is filled completely has no terminating zero, so the length is limited by the
    // field's size.
    std::string name(tar->th_buf.name, strnlen(tar->th_buf.name, sizeof tar->th_buf.name));
    std::string prefix(tar->th_buf.prefix, strnlen(tar->th_buf.prefix, sizeof tar->th_buf.prefix));
    return prefix.empty() ? name : prefix + "/" + name;
}

// Empty and "." parts are dropped, but ".." is kept for the callers to judge: "./a//b/" gives "a"
// and "b".
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start && path.compare(start, end - start, ".") != 0)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A path that would name something outside the archive's own folder.
bool IsUnsafePath(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return true;
    // Any ".." part counts, even in "a/../b", which would stay inside; a name such as "a..b" is
    // not affected.
    for (const std::string& part : Components(path))
        if (part == "..")
            return true;
    return false;
}

CFStringRef CreateNameString(const std::string& bytes) {
    CFStringRef text = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                               CFIndex(bytes.size()), kCFStringEncodingUTF8, false);
    // Tar headers don't name their encoding. Bytes that are not UTF-8 are taken as Latin-1, where
    // each byte is a character, so the member still gets a name.
    if (!text)
        text = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                       CFIndex(bytes.size()), kCFStringEncodingISOLatin1, false);
    return text;
}

OwnedCF<CFMutableDictionaryRef> MakeDictionary() {
    return Own(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
}

// The listing's tree while it is built: children by name, in first-seen order.
struct TreeNode {
    OwnedCF<CFMutableDictionaryRef> record;
    // The map finds a child quickly but sorts by name; this list keeps the archive's order for the
    // listing.
    std::vector<std::string> order;
    std::map<std::string, std::unique_ptr<TreeNode>> children;
};

TreeNode* Child(TreeNode* parent, const std::string& name) {
    auto& slot = parent->children[name];
    if (!slot) {
        slot = std::make_unique<TreeNode>();
        parent->order.push_back(name);
    }
    return slot.get();
}

// The parts must not be empty. For "a/b/c.txt" the nodes "a" and "b" get plain directory records
// unless they have one already, and the given record goes to "c.txt".
bool Place(TreeNode* root, const std::vector<std::string>& parts, OwnedCF<CFMutableDictionaryRef> record) {
    TreeNode* node = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        node = Child(node, parts[i]);
        if (!node->record) {
            node->record = MakeDictionary();
            // An implied folder has no header of its own, so its record carries no path or header
            // data.
            auto name = Own(CreateNameString(parts[i]));
            if (!node->record || !name)
                return false;
            CFDictionarySetValue(node->record.get(), kTarNameKey, name.get());
            CFDictionarySetValue(node->record.get(), kTarTypeKey, kTarTypeDirectory);
        }
    }
    TreeNode* leaf = Child(node, parts.back());
    // A later entry of the same name takes the place; an implied folder's
    // children stay with the folder entry that comes after them.
    leaf->record = std::move(record);
    return true;
}

CFArrayRef CreateItems(const TreeNode& node) {
    auto items = Own(CFArrayCreateMutable(kCFAllocatorDefault, CFIndex(node.order.size()), &kCFTypeArrayCallBacks));
    if (!items)
        return nullptr;
    for (const std::string& name : node.order) {
        // Place gives a record to each node it passes through, so the record read here is not
        // null.
        const TreeNode& child = *node.children.at(name);
        CFDictionaryRef record = child.record.get();
        CFTypeRef type = CFDictionaryGetValue(record, kTarTypeKey);
        // Children are listed only below a directory. If a file entry has replaced a folder of the
        // same name, what was collected under it does not appear.
        if (type && CFEqual(type, kTarTypeDirectory)) {
            auto nested = Own(CreateItems(child));
            if (!nested)
                return nullptr;
            // An empty folder gets an empty array, not a missing key.
            CFDictionarySetValue(child.record.get(), kTarItemsKey, nested.get());
        }
        CFArrayAppendValue(items.get(), record);
    }
    return items.release();
}

// Each round handles one header; members that are not listed still have their data skipped. A
// failure ends the listing with a status, while a member with an unsafe path is only counted.
OSStatus ListInto(TarReader& reader, TreeNode* root, long* unsafe) {
    for (;;) {
        // Cleared so that a failure below does not report an old error; if th_read fails without
        // setting errno, EIO stands in.
        errno = 0;
        const int read = th_read(reader.Get());
        if (read == 1)
            return noErr;  // the end
        if (read != 0)
            return kZipSystemErrorBase + (errno ? errno : EIO);
        TAR* tar = reader.Get();
        const std::string path = StoredPath(tar);
        const MemberKind kind = KindOf(tar, path);
        // The data has to be passed over before anything is decided about the member, since
        // otherwise the next th_read would take file contents for a header.
        if (kind == MemberKind::kFile || (kind == MemberKind::kOther && OtherKindHasData(tar)))
            if (OSStatus status = reader.ReadData(th_get_size(tar), [](const char*, size_t) { return noErr; }))
                return status;
        if (kind == MemberKind::kOther)
            continue;
        if (IsUnsafePath(path)) {
            ++*unsafe;
            continue;
        }
        const std::vector<std::string> parts = Components(path);
        // An entry such as "./" names the archive's own top folder and gets no record.
        if (parts.empty())
            continue;
        auto record = MakeDictionary();
        auto pathText = Own(CreateNameString(path));
        auto nameText = Own(CreateNameString(parts.back()));
        // The header is still in th_buf here, because ReadData reads into a block of its own.
        auto header = Own(CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(&tar->th_buf), T_BLOCKSIZE));
        if (!record || !pathText || !nameText || !header)
            return coreFoundationUnknownErr;
        CFDictionarySetValue(record.get(), kTarTypeKey, kind == MemberKind::kDirectory ? kTarTypeDirectory : kTarTypeFile);
        CFDictionarySetValue(record.get(), kTarPathKey, pathText.get());
        CFDictionarySetValue(record.get(), kTarNameKey, nameText.get());
        CFDictionarySetValue(record.get(), kTarDataKey, header.get());
        if (!Place(root, parts, std::move(record)))
            return coreFoundationUnknownErr;
    }
}

// Slashes stay readable, while ";", "?" and "#" are escaped because they separate the parts of the
// URL: "a;b" becomes "a%3Bb".
CFStringRef CreateEscapedPart(CFStringRef part) {
    return CFURLCreateStringByAddingPercentEscapes(kCFAllocatorDefault, part, CFSTR("/"), CFSTR(";?#"),
                                                   kCFStringEncodingUTF8);
}

// Finds the member with the path and hands its bytes to `sink`.
template <class Sink> OSStatus ReadMember(const std::string& archive, const std::string& member, Sink sink) {
    // The archive is opened anew for each member and searched from the start, so the cost grows
    // with the member's position.
    TarReader reader;
    if (OSStatus status = reader.Open(archive))
        return status;
    for (;;) {
        errno = 0;
        const int read = th_read(reader.Get());
        // The archive ended without a match.
        if (read == 1)
            return fnfErr;
        if (read != 0)
            return kZipSystemErrorBase + (errno ? errno : EIO);
        TAR* tar = reader.Get();
        const std::string path = StoredPath(tar);
        const MemberKind kind = KindOf(tar, path);
        // Folders, links and devices count as size 0, so the skip below reads nothing for them.
        const size_t size =
            kind == MemberKind::kFile || (kind == MemberKind::kOther && OtherKindHasData(tar)) ? th_get_size(tar) : 0;
        // The stored path is compared byte for byte, so "./a" is not found as "a". The first match
        // is taken.
        if (kind == MemberKind::kFile && path == member && !IsUnsafePath(path)) {
            // The size in the header is checked before any byte reaches the sink, so a member that
            // is too large writes nothing.
            if (size > ZipReaderHelper::EntrySizeLimit())
                return memFullErr;
            return reader.ReadData(size, sink);
        }
        if (OSStatus status = reader.ReadData(size, [](const char*, size_t) { return noErr; }))
            return status;
    }
}

OSStatus WriteAll(int descriptor, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t wrote = write(descriptor, bytes, length);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure; otherwise the loop could run forever.
        if (wrote <= 0)
            return ioErr;
        bytes += wrote;
        length -= size_t(wrote);
    }
    return noErr;
}

struct MemberParts {
    std::string archive, member, name;
};

// Splits a member URL for extraction. It answers paramErr for a URL of another kind, for an empty
// member path, and for one that ends in "/" and so names a folder.
OSStatus PartsOf(CFURLRef url, MemberParts* out) {
    CFStringRef archive = nullptr, member = nullptr;
    if (!CopyTarballURLParts(url, &archive, &member))
        return paramErr;
    // These holders release both strings on each return below.
    auto heldArchive = Own(archive);
    auto heldMember = Own(member);
    out->archive = CFStringGetUTF8(archive);
    out->member = CFStringGetUTF8(member);
    if (out->member.empty() || EndsWith(out->member, "/"))
        return paramErr;
    std::vector<std::string> parts = Components(out->member);
    out->name = parts.empty() ? std::string() : parts.back();
    // A member path made only of "." parts and slashes leaves no name to write to.
    return out->name.empty() ? paramErr : noErr;
}

// Writes the member into the file opened by `open`, which is removed again on failure.
OSStatus ExtractInto(const MemberParts& parts, int fd) {
    // Blocks go to the descriptor as they are read, so a large member is not held in memory. The
    // descriptor stays the caller's to close.
    return ReadMember(parts.archive, parts.member, [fd](const char* bytes, size_t length) {
        return WriteAll(fd, bytes, length);
    });
}

std::string TemporaryName(const std::string& member) {
    auto uuid = Own(CFUUIDCreate(kCFAllocatorDefault));
    // If no UUID can be made, the process ID stands in for it.
    auto text = Own(uuid ? CFUUIDCreateString(kCFAllocatorDefault, uuid.get()) : nullptr);
    std::string name = "Quillet-tar-" + (text ? CFStringGetUTF8(text.get()) : std::to_string(getpid()));
    const size_t dot = member.rfind('.');
    // The member's extension is kept, so that the file's type can still be told by its name. It
    // has to have at least one character after the dot and be at most 32 bytes long with the dot;
    // "notes.txt" passes on ".txt".
    if (dot != std::string::npos && dot > 0 && dot + 1 < member.size() && member.size() - dot <= 32)
        name += member.substr(dot);
    return name;
}

}  // namespace

void SetTarNameClaimedByLanguage(TarNameClaimedByLanguage test) { gLanguageTest.store(test); }

// The checks run from cheap to costly: file type, the installed language test, the name's suffix,
// and only then the contents.
bool PathIsTarArchive(const char* path) {
    if (!path)
        return false;
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::string name = path;
    if (size_t slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    // A claim by the language test overrides both suffix and contents, so a claimed file is not
    // treated as an archive.
    if (TarNameClaimedByLanguage test = gLanguageTest.load()) {
        auto text = Own(CFStringCreateWithUTF8(name));
        if (text && test(text.get()))
            return false;
    }
    // The suffix alone decides; such a file is not opened here, and damage shows only when it is
    // listed.
    if (EndsWith(name, ".tar") || EndsWith(name, ".tgz") || EndsWith(name, ".tbz") || EndsWith(name, ".tar.gz") ||
        EndsWith(name, ".tar.bz2"))
        return true;
    OSStatus status = noErr;
    // The test reads the decompressed bytes, so a compressed archive is found under any name.
    std::unique_ptr<ArchiveStream> stream = OpenStream(path, &status);
    if (!stream)
        return false;
    char block[T_BLOCKSIZE];
    size_t have = 0;
    // A stream may return less than was asked for, so reading goes on until a whole header block
    // is there. A file that ends earlier is no archive.
    while (have < sizeof block) {
        ssize_t got = stream->Read(block + have, sizeof block - have);
        if (got <= 0)
            return false;
        have += size_t(got);
    }
    // The magic stands at offset 257 of a header. Archives in the old format without it are
    // recognised only by their suffix.
    return std::memcmp(block + 257, "ustar", 5) == 0;
}

bool IsTarArchive(const FSRef* file, const HFSUniStr255*) {
    if (!file)
        return false;
    const std::string path = _FSRefGetPath(file);
    return PathIsTarArchive(path.c_str());
}

// The result is owned by the caller (+1). The status, when asked for, is set on each way out, and
// a failure in the middle gives null rather than a partial tree.
CFDictionaryRef CopyTarArchiveListing(const FSRef* archive, OSStatus* status) {
    if (!archive) {
        SetStatus(status, paramErr);
        return nullptr;
    }
    const std::string path = _FSRefGetPath(archive);
    struct stat info {};
    // Paths over 2048 bytes are answered as not found.
    if (path.empty() || path.size() > 2048 || stat(path.c_str(), &info) != 0) {
        SetStatus(status, fnfErr);
        return nullptr;
    }
    TarReader reader;
    if (OSStatus opened = reader.Open(path)) {
        SetStatus(status, opened);
        return nullptr;
    }
    TreeNode root;
    long unsafe = 0;
    if (OSStatus listed = ListInto(reader, &root, &unsafe)) {
        SetStatus(status, listed);
        return nullptr;
    }
    auto items = Own(CreateItems(root));
    auto url = Own(CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                           reinterpret_cast<const UInt8*>(path.data()),
                                                           CFIndex(path.size()), false));
    // CoreFoundation counts seconds from 2001 and stat from 1970, so the difference of 978307200
    // is taken off: 978307201.5 becomes 1.5.
    const CFAbsoluteTime modified =
        CFAbsoluteTime(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9 - kCFAbsoluteTimeIntervalSince1970;
    auto date = Own(CFDateCreate(kCFAllocatorDefault, modified));
    auto listing = MakeDictionary();
    if (!items || !url || !date || !listing) {
        SetStatus(status, coreFoundationUnknownErr);
        return nullptr;
    }
    CFDictionarySetValue(listing.get(), kTarTypeKey, kTarTypeRoot);
    CFDictionarySetValue(listing.get(), kTarLocationKey, CFURLGetString(url.get()));
    CFDictionarySetValue(listing.get(), kTarModificationDateKey, date.get());
    CFDictionarySetValue(listing.get(), kTarItemsKey, items.get());
    // The key is present only when members were left out. If the number cannot be made, the
    // listing is still returned without it.
    if (unsafe > 0) {
        auto count = Own(CFNumberCreate(kCFAllocatorDefault, kCFNumberLongType, &unsafe));
        if (count)
            CFDictionarySetValue(listing.get(), kTarUnsafeCountKey, count.get());
    }
    SetStatus(status, noErr);
    return listing.release();
}

bool SchemeIsTarballScheme(CFStringRef scheme) {
    return scheme && CFStringCompare(scheme, kTarballURLScheme, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

bool URLIsTarballURL(CFURLRef url) {
    auto scheme = Own(url ? CFURLCopyScheme(url) : nullptr);
    // A null URL or one without a scheme gives a null string here, which the scheme test answers
    // with false.
    return SchemeIsTarballScheme(scheme.get());
}

bool TarballURLIsMemberFile(CFURLRef url) {
    if (!URLIsTarballURL(url))
        return false;
    auto parameters = Own(CFURLCopyParameterString(url, nullptr));
    // A folder member is told from a file by the slash at its end, and a URL without a member part
    // is the archive alone.
    return parameters && CFStringGetLength(parameters.get()) > 0 && !CFStringHasSuffix(parameters.get(), CFSTR("/"));
}

// The archive's path becomes the URL's path, the member its parameter, and the optional name its
// query: "/tmp/a.tar", "d/x.txt" and "x.txt" give "x-zendrel-tarball:/tmp/a.tar;d/x.txt?x.txt".
// The caller owns the result.
CFURLRef CreateTarballMemberURL(CFURLRef archive, CFStringRef memberPath, CFStringRef memberName, OSStatus* status) {
    if (!archive || !memberPath) {
        SetStatus(status, paramErr);
        return nullptr;
    }
    auto archivePath = Own(CFURLCopyFileSystemPath(archive, kCFURLPOSIXPathStyle));
    auto escapedArchive = Own(archivePath ? CreateEscapedPart(archivePath.get()) : nullptr);
    auto escapedMember = Own(CreateEscapedPart(memberPath));
    auto escapedName = Own(memberName ? CreateEscapedPart(memberName) : nullptr);
    OwnedCF<CFStringRef> text;
    // A name that was given but could not be escaped fails the call, rather than giving a URL
    // without it.
    if (escapedArchive && escapedMember && (escapedName || !memberName))
        text = Own(memberName ? CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@:%@;%@?%@"),
                                                         kTarballURLScheme, escapedArchive.get(), escapedMember.get(),
                                                         escapedName.get())
                              : CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@:%@;%@"),
                                                         kTarballURLScheme, escapedArchive.get(), escapedMember.get()));
    CFURLRef url = text ? CFURLCreateWithString(kCFAllocatorDefault, text.get(), nullptr) : nullptr;
    SetStatus(status, url ? noErr : coreFoundationUnknownErr);
    return url;
}

// The reverse of CreateTarballMemberURL, leaving out the name. Both results are null unless it
// returns true, and then the caller must release them.
bool CopyTarballURLParts(CFURLRef member, CFStringRef* outArchivePath, CFStringRef* outMemberPath) {
    *outArchivePath = *outMemberPath = nullptr;
    if (!URLIsTarballURL(member))
        return false;
    auto escapedPath = Own(CFURLCopyPath(member));
    auto archivePath = Own(escapedPath ? CFURLCreateStringByReplacingPercentEscapes(kCFAllocatorDefault,
                                                                                    escapedPath.get(), CFSTR(""))
                                       : nullptr);
    auto memberPath = Own(CFURLCopyParameterString(member, CFSTR("")));
    if (!archivePath || CFStringGetLength(archivePath.get()) == 0 || !memberPath)
        return false;
    *outArchivePath = archivePath.release();
    *outMemberPath = memberPath.release();
    return true;
}

OSStatus ExtractTarballMemberToTemporaryFile(CFURLRef member, FSRef* outFile) {
    if (!outFile)
        return paramErr;
    MemberParts parts;
    if (OSStatus status = PartsOf(member, &parts))
        return status;
    const std::string folder = Folders::TemporaryItemsFolder();
    if (folder.empty())
        return fnfErr;
    const std::string path = folder + "/" + TemporaryName(parts.name);
    // O_EXCL makes the open fail if anything of that name exists, so no other file is overwritten,
    // and mode 0600 keeps the contents to the user.
    StFileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.IsOpen())
        return ioErr;
    OSStatus status = ExtractInto(parts, file.Get());
    // The first failure is the one reported; an error on closing counts only when the extraction
    // went well.
    if (file.Close() != 0 && status == noErr)
        status = ioErr;
    if (status == noErr)
        status = _FSPathMakeRef(path, kFSPathMakeRefDoNotFollowLeafSymlink, outFile, nullptr);
    // Removes a half-written file, and also a complete one for which no FSRef could be made.
    if (status != noErr)
        unlink(path.c_str());
    return status;
}

// Rebuilds the archive's own path below the folder, then the member's: "/tmp/a.tar" with "d/x.txt"
// is written to "tmp/a.tar/d/x.txt" inside it. This keeps members of the same name from different
// archives apart.
OSStatus ExtractTarballMemberIntoFolder(CFURLRef member, const FSRef* folder, FSRef* outFile) {
    if (!folder || !outFile)
        return paramErr;
    MemberParts parts;
    if (OSStatus status = PartsOf(member, &parts))
        return status;
    if (IsUnsafePath(parts.member))
        return paramErr;
    std::string path = _FSRefGetPath(folder);
    StFileDescriptor current(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.IsOpen())
        return fnfErr;
    std::vector<std::string> folders = Components(parts.archive);
    for (const std::string& part : Components(parts.member))
        folders.push_back(part);
    // The last part is the file's name, which is opened separately below.
    folders.pop_back();
    for (const std::string& part : folders) {
        // The member's parts were checked above, but the archive's path was not, so ".." is
        // refused here as well.
        if (part == "..")
            return paramErr;
        // An existing folder is used again, so a second member of the same archive shares the
        // tree.
        if (mkdirat(current.Get(), part.c_str(), 0700) != 0 && errno != EEXIST)
            return ioErr;
        // Each folder is opened relative to the one before and without following links, so a link
        // standing in a folder's place ends the extraction instead of leading out of the tree.
        StFileDescriptor inner(openat(current.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!inner.IsOpen())
            return ioErr;
        current = std::move(inner);
        path += "/" + part;
    }
    StFileDescriptor file(
        openat(current.Get(), parts.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.IsOpen())
        return ioErr;
    OSStatus status = ExtractInto(parts, file.Get());
    if (file.Close() != 0 && status == noErr)
        status = ioErr;
    // The path text follows the same steps as the descriptors and serves only to make the FSRef
    // and to remove the file after a failure.
    path += "/" + parts.name;
    if (status == noErr)
        status = _FSPathMakeRef(path, kFSPathMakeRefDoNotFollowLeafSymlink, outFile, nullptr);
    if (status != noErr)
        unlink(path.c_str());
    return status;
}
