/*
 * Reads zip archives through minizip and presents their entries as CoreFoundation objects. Create
 * opens an archive by way of ArchiveFile, a buffered reader plugged into minizip as a set of
 * callbacks. The first request for entries walks the central directory and keeps the list; later
 * lookups search that list. Each record holds the entry's position in the directory, and
 * CopyEntryData uses it to go straight back there, check the declared sizes and inflate the bytes.
 * The library handle has one current entry at a time, so one helper object must not be used by two
 * threads at once.
 */
#include "files/ZipReaderHelper.h"

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/FileErrors.h"
#include "Posix/StFileDescriptor.h"
#include "files/OwnedCF.h"

#include <unzip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <memory>
#include <utility>
#include <vector>

const CFStringRef kZipEntryPathKey = CFSTR("com.orvane.zipreader.Path");
const CFStringRef kZipEntryNameKey = CFSTR("com.orvane.zipreader.Name");
const CFStringRef kZipEntryTypeKey = CFSTR("com.orvane.zipreader.Type");
const CFStringRef kZipEntryModificationDateKey = CFSTR("com.orvane.zipreader.ModificationDate");
// With ArchiveIndex this is all CopyEntryData takes from a record; the path, name, type and date
// there are for callers and lookups.
const CFStringRef kZipEntryArchivePositionKey = CFSTR("ArchivePosition");
const CFStringRef kZipEntryArchiveIndexKey = CFSTR("ArchiveIndex");
const CFStringRef kZipTypeDirectory = CFSTR("com.orvane.zipreader.Directory");
const CFStringRef kZipTypeSymlink = CFSTR("com.orvane.zipreader.Symlink");
const CFStringRef kZipTypeFile = CFSTR("com.orvane.zipreader.File");
// FindInArray searches the array under this key in directory records; the lists made by
// BuildEntries are flat and do not set it.
const CFStringRef kZipItemsKey = CFSTR("com.orvane.zipreader.Items");

namespace {

constexpr size_t kNameBufferSize = 1024;
constexpr int kUnzipSystemError = -1;  // UNZ_ERRNO
// One limit for the whole process, read anew by each CopyEntryData call, so a change also affects
// helpers already open.
std::atomic<uint64_t> gEntrySizeLimit{ZipReaderHelper::kDefaultEntrySizeLimit};

void SetStatus(OSStatus* status, OSStatus value) {
    if (status)
        *status = value;
}

unzFile ArchiveOf(void* handle) { return static_cast<unzFile>(handle); }

CFStringRef TypeOfExternalAttributes(uLong attributes) {
    // The upper 16 bits hold the Unix mode when the archiver stored one, and its top four bits the
    // file type. 0x41ED0000 shifts to 0x41ED and masks to 0x4000, a directory; 0x81A40000 gives
    // 0x8000 and counts as a file, as does an entry whose upper bits are zero.
    switch ((attributes >> 16) & 0xF000) {
    case 0x4000:
        return kZipTypeDirectory;
    case 0xA000:
        return kZipTypeSymlink;
    default:
        return kZipTypeFile;
    }
}

// The stored date in the system time zone; the current time when any of its
// units is out of range (mktime would otherwise carry it into the next unit).
CFAbsoluteTime DateOfEntry(const tm_unz& stored) {
    std::tm wanted{};
    wanted.tm_year = static_cast<int>(stored.tm_year) - 1900;
    wanted.tm_mon = static_cast<int>(stored.tm_mon);
    wanted.tm_mday = static_cast<int>(stored.tm_mday);
    wanted.tm_hour = static_cast<int>(stored.tm_hour);
    wanted.tm_min = static_cast<int>(stored.tm_min);
    wanted.tm_sec = static_cast<int>(stored.tm_sec);
    wanted.tm_isdst = -1;
    // mktime normalises its argument, so it works on a copy: 30 February 2023 comes back as 2
    // March, the units differ and the date is rejected. tm_isdst of -1 leaves daylight saving to
    // the system's rules.
    std::tm made = wanted;
    std::time_t seconds = std::mktime(&made);
    bool valid = seconds != static_cast<std::time_t>(-1) && made.tm_year == wanted.tm_year &&
                 made.tm_mon == wanted.tm_mon && made.tm_mday == wanted.tm_mday && made.tm_hour == wanted.tm_hour &&
                 made.tm_min == wanted.tm_min && made.tm_sec == wanted.tm_sec;
    if (!valid)
        return CFAbsoluteTimeGetCurrent();
    return static_cast<CFAbsoluteTime>(seconds) - kCFAbsoluteTimeIntervalSince1970;
}

// Null when the bytes are not valid in the encoding; CreateCurrentEntryRecord relies on that to
// notice a name that is not UTF-8.
CFStringRef CreateStringOfBytes(std::string_view bytes, CFStringEncoding encoding) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                   static_cast<CFIndex>(bytes.size()), encoding, false);
}

// What CopyZipEntryName answers, on the stored bytes.
std::string_view LastComponentOf(std::string_view path) {
    // One trailing slash is dropped first, so a folder entry "a/b/" is named "b". The view
    // returned points into the caller's bytes.
    if (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

CFNumberRef CreateSInt32(SInt32 value) { return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value); }

bool GetSInt32(CFDictionaryRef record, CFStringRef key, SInt32* out) {
    CFTypeRef value = CFDictionaryGetValue(record, key);
    return value && CFGetTypeID(value) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, out);
}

bool IsString(CFTypeRef value) { return value && CFGetTypeID(value) == CFStringGetTypeID(); }

// Searches from the end, so of several entries with one path the last wins. Case is ignored:
// "readme.txt" finds "README.TXT". This whole level is tried before any nested one. The record
// returned is borrowed from the array.
CFDictionaryRef FindInArray(CFArrayRef records, CFStringRef path) {
    for (CFIndex i = CFArrayGetCount(records) - 1; i >= 0; --i) {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i));
        if (!record || CFGetTypeID(record) != CFDictionaryGetTypeID())
            continue;
        CFTypeRef entryPath = CFDictionaryGetValue(record, kZipEntryPathKey);
        if (IsString(entryPath) &&
            CFStringCompare(static_cast<CFStringRef>(entryPath), path, kCFCompareCaseInsensitive) == kCFCompareEqualTo)
            return record;
    }
    for (CFIndex i = CFArrayGetCount(records) - 1; i >= 0; --i) {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i));
        if (!record || CFGetTypeID(record) != CFDictionaryGetTypeID())
            continue;
        CFTypeRef type = CFDictionaryGetValue(record, kZipEntryTypeKey);
        CFTypeRef items = CFDictionaryGetValue(record, kZipItemsKey);
        if (!IsString(type) ||
            CFStringCompare(static_cast<CFStringRef>(type), kZipTypeDirectory, kCFCompareCaseInsensitive) !=
                kCFCompareEqualTo ||
            !items || CFGetTypeID(items) != CFArrayGetTypeID())
            continue;
        if (CFDictionaryRef found = FindInArray(static_cast<CFArrayRef>(items), path))
            return found;
    }
    return nullptr;
}

// Closes the open entry when it goes, unless told the entry is closed.
class OpenEntry {
public:
    explicit OpenEntry(unzFile archive) : fArchive(archive) {}
    ~OpenEntry() {
        if (fArchive)
            unzCloseCurrentFile(fArchive);
    }
    // Gives the result of closing, which is where minizip reports a CRC mismatch. The pointer is
    // cleared in the same step so that the destructor does not close again.
    int Close() { return unzCloseCurrentFile(std::exchange(fArchive, nullptr)); }

private:
    unzFile fArchive;
};

struct FreeBytes {
    void operator()(UInt8* bytes) const { std::free(bytes); }
};

}  // namespace

// ---------------------------------------------------------------------------

OSStatus ZipErrorToOSStatus(int unzipResult) {
    switch (unzipResult) {
    case UNZ_OK:
        return noErr;
    case UNZ_END_OF_LIST_OF_FILE:
        return kZipEndOfEntryListErr;
    case UNZ_PARAMERROR:
        return paramErr;
    case UNZ_BADZIPFILE:
        return kZipBadArchiveErr;
    case UNZ_INTERNALERROR:
        return kZipInternalErr;
    case UNZ_CRCERROR:
        return kZipCRCErr;
    case kUnzipSystemError:
        // errno is read here, so this has to run before another call can change it.
        return kZipSystemErrorBase + errno;
    default:
        return unzipResult;
    }
}

CFStringRef CopyZipEntryName(CFStringRef path) {
    std::string text = path ? CFStringGetUTF8(path) : std::string();
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    size_t slash = text.rfind('/');
    return CFStringCreateWithUTF8(slash == std::string::npos ? text : text.substr(slash + 1));
}

CFDictionaryRef FindZipEntryForPath(CFArrayRef records, CFStringRef path, OSStatus* status) {
    if (!records || !path) {
        SetStatus(status, paramErr);
        return nullptr;
    }
    CFDictionaryRef found = FindInArray(records, path);
    if (!found) {
        SetStatus(status, fnfErr);
        return nullptr;
    }
    // The match belongs to `records`; the copy lets the caller release the array and keep the
    // record.
    CFDictionaryRef copy = CFDictionaryCreateCopy(kCFAllocatorDefault, found);
    SetStatus(status, copy ? noErr : coreFoundationUnknownErr);
    return copy;
}

uint64_t ZipReaderHelper::EntrySizeLimit() { return gEntrySizeLimit.load(); }
void ZipReaderHelper::SetEntrySizeLimit(uint64_t bytes) { gEntrySizeLimit.store(bytes); }

namespace {

// The archive as minizip reads it: a regular file only (a FIFO or device
// would hold the reader up), read through a buffer of our own. The central
// directory is read a byte or two at a time, so each read must cost no more
// than a copy out of the buffer.
class ArchiveFile {
public:
    static constexpr size_t kBufferSize = 1 << 18;

    static std::unique_ptr<ArchiveFile> Open(const char* path) {
        // Without O_NONBLOCK, opening a FIFO for reading would wait for a writer before fstat
        // could turn it away. The flag is removed again once the file is known to be regular.
        StFileDescriptor file(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!file.IsOpen() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
            return nullptr;
        fcntl(file.Get(), F_SETFL, fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
        return std::unique_ptr<ArchiveFile>(new ArchiveFile(std::move(file), static_cast<uint64_t>(info.st_size)));
    }

    // Like fread: the bytes read, short at the end of the file or on an error.
    size_t Read(void* into, size_t size) {
        auto* out = static_cast<char*>(into);
        size_t done = 0;
        // Alternates between copying from the buffer and refilling it. With 262144 bytes buffered
        // from 0, a read of 10 at 262140 copies 4, refills at 262144 and copies 6.
        while (done < size) {
            if (fPosition >= fBufferStart && fPosition < fBufferStart + fBufferLength) {
                const size_t at = static_cast<size_t>(fPosition - fBufferStart);
                const size_t count = std::min(size - done, fBufferLength - at);
                std::memcpy(out + done, fBuffer.data() + at, count);
                done += count;
                fPosition += count;
            } else if (!Fill()) {
                break;
            }
        }
        return done;
    }
    uint64_t Tell() const { return fPosition; }
    // Only moves the position and keeps the buffer, so short jumps within it cost no system call.
    // Seeking past the end is not refused; the next Read just returns 0 bytes.
    bool Seek(uint64_t offset, int origin) {
        switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            fPosition = offset;
            return true;
        case ZLIB_FILEFUNC_SEEK_CUR:
            fPosition += offset;
            return true;
        case ZLIB_FILEFUNC_SEEK_END:
            fPosition = fSize + offset;
            return true;
        default:
            return false;
        }
    }
    // Stays set after one failed read. minizip asks for it through ArchiveFileError, to tell a
    // read error from the end of the file.
    bool Failed() const { return fFailed; }

private:
    ArchiveFile(StFileDescriptor file, uint64_t size) : fFile(std::move(file)), fSize(size), fBuffer(kBufferSize) {}

    // Reads the buffer's worth at the position; false at the end or on an error.
    bool Fill() {
        ssize_t got = -1;
        do
            got = pread(fFile.Get(), fBuffer.data(), fBuffer.size(), static_cast<off_t>(fPosition));
        while (got < 0 && errno == EINTR);
        if (got < 0)
            fFailed = true;
        // The range is updated even when nothing was read: a length of 0 matches no position, so
        // stale bytes are not served.
        fBufferStart = fPosition;
        fBufferLength = got > 0 ? static_cast<size_t>(got) : 0;
        return got > 0;
    }

    StFileDescriptor fFile;
    uint64_t fSize;
    std::vector<char> fBuffer;
    uint64_t fBufferStart = 0;
    size_t fBufferLength = 0;
    uint64_t fPosition = 0;
    bool fFailed = false;
};

ArchiveFile* FileOf(voidpf stream) { return static_cast<ArchiveFile*>(stream); }

voidpf OpenArchiveFile(voidpf, const void* filename, int) {
    return ArchiveFile::Open(static_cast<const char*>(filename)).release();  // CloseArchiveFile deletes it
}
uLong ReadArchiveFile(voidpf, voidpf stream, void* into, uLong size) { return FileOf(stream)->Read(into, size); }
uLong WriteArchiveFile(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T TellArchiveFile(voidpf, voidpf stream) { return FileOf(stream)->Tell(); }
long SeekArchiveFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    return FileOf(stream)->Seek(offset, origin) ? 0 : -1;
}
int CloseArchiveFile(voidpf, voidpf stream) {
    // Takes back the ownership that OpenArchiveFile released into minizip, and deletes the object
    // at the end of the scope.
    std::unique_ptr<ArchiveFile> closing(FileOf(stream));
    return 0;
}
int ArchiveFileError(voidpf, voidpf stream) { return FileOf(stream)->Failed() ? 1 : 0; }

zlib_filefunc64_def ArchiveFileFunctions() {
    zlib_filefunc64_def io{};
    io.zopen64_file = OpenArchiveFile;
    io.zread_file = ReadArchiveFile;
    io.zwrite_file = WriteArchiveFile;
    io.ztell64_file = TellArchiveFile;
    io.zseek64_file = SeekArchiveFile;
    io.zclose_file = CloseArchiveFile;
    io.zerror_file = ArchiveFileError;
    return io;
}

}  // namespace

ZipReaderHelper* ZipReaderHelper::Create(const FSRef* archive, OSStatus* status) {
    // The object is returned on failure too, so the caller must delete it even after an error. One
    // that opened nothing has a null fArchive, which CopyEntryData and BuildEntries answer with an
    // error.
    auto* handle = new ZipReaderHelper();
    SetStatus(status, noErr);
    char path[kNameBufferSize + 1] = {};
    OSStatus made = archive ? FSRefMakePath(archive, reinterpret_cast<UInt8*>(path), kNameBufferSize) : paramErr;
    if (made != noErr) {
        SetStatus(status, made);
        return handle;
    }
    // minizip copies this table on opening, so a local is enough.
    zlib_filefunc64_def io = ArchiveFileFunctions();
    handle->fArchive = unzOpen2_64(path, &io);
    if (!handle->fArchive)
        SetStatus(status, kZipBadArchiveErr);
    return handle;
}

ZipReaderHelper::~ZipReaderHelper() {
    if (fEntries)
        CFRelease(fEntries);
    if (fArchive)
        unzClose(ArchiveOf(fArchive));
}

OSStatus ZipReaderHelper::LoadEntries() {
    OSStatus built = noErr;
    // A list once built is kept; a failed build leaves fEntries null, and the next call tries
    // again.
    if (!fEntries)
        fEntries = BuildEntries(&built);
    return fEntries ? noErr : built;
}

CFArrayRef ZipReaderHelper::CopyEntries(OSStatus* status) {
    const OSStatus loaded = LoadEntries();
    if (loaded != noErr) {
        SetStatus(status, loaded);
        return nullptr;
    }
    CFArrayRef copy = CFArrayCreateCopy(kCFAllocatorDefault, fEntries);
    SetStatus(status, copy ? noErr : coreFoundationUnknownErr);
    return copy;
}

// One date object per distinct stored time in a listing: converting a local
// time reads the system time zone each time, and archives made in one go
// share a few stored times among many entries.
class ZipReaderHelper::EntryDates {
public:
    // Borrowed (the cache keeps it), or null when it cannot be made.
    CFDateRef DateOf(const tm_unz& stored) {
        // All six units form the key, so two entries share a date object only if every unit of
        // their stored times matches.
        const Key key{stored.tm_sec, stored.tm_min, stored.tm_hour, stored.tm_mday, stored.tm_mon, stored.tm_year};
        auto& date = fDates[key];
        if (!date)
            date = Own(CFDateCreate(kCFAllocatorDefault, DateOfEntry(stored)));
        return date.get();
    }

private:
    using Key = std::array<uInt, 6>;
    std::map<Key, OwnedCF<CFDateRef>> fDates;
};

// Walks the central directory from first to last and returns an owned array in archive order. One
// record that cannot be made fails the whole listing, so a list that exists is complete.
CFArrayRef ZipReaderHelper::BuildEntries(OSStatus* status) {
    // On a closed handle the library answers its parameter error.
    int result = unzGoToFirstFile(ArchiveOf(fArchive));
    if (result != UNZ_OK) {
        SetStatus(status, ZipErrorToOSStatus(result));
        return nullptr;
    }
    auto entries = Own(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    if (!entries) {
        SetStatus(status, coreFoundationUnknownErr);
        return nullptr;
    }
    EntryDates dates;
    std::vector<EntrySummary> summaries;
    while (result == UNZ_OK) {
        EntrySummary summary{};
        auto record = Own(CreateCurrentEntryRecord(dates, &summary, status));
        if (!record)
            return nullptr;
        // The array retains the record, so the borrowed pointers in the summary stay valid after
        // `record` lets go.
        CFArrayAppendValue(entries.get(), record.get());
        summaries.push_back(std::move(summary));
        result = unzGoToNextFile(ArchiveOf(fArchive));
    }
    if (result != UNZ_END_OF_LIST_OF_FILE) {
        SetStatus(status, ZipErrorToOSStatus(result));
        return nullptr;
    }
    CFArrayRef kept = CFArrayCreateCopy(kCFAllocatorDefault, entries.get());
    SetStatus(status, kept ? noErr : coreFoundationUnknownErr);
    // fSummaries changes only together with a successful list, so the two match entry for entry.
    if (kept)
        fSummaries = std::move(summaries);  // the records stay alive in `kept`
    return kept;
}

CFDictionaryRef ZipReaderHelper::CreateCurrentEntryRecord(EntryDates& dates, EntrySummary* summary,
                                                          OSStatus* status) {
    unz_file_info info{};
    // Zeroed and one byte longer than minizip is told, so strlen below finds a terminator even
    // when the name fills it.
    char name[kNameBufferSize] = {};
    int result = unzGetCurrentFileInfo(ArchiveOf(fArchive), &info, name, kNameBufferSize - 1, nullptr, 0, nullptr, 0);
    unz_file_pos position{};
    if (result == UNZ_OK)
        result = unzGetFilePos(ArchiveOf(fArchive), &position);
    if (result != UNZ_OK) {
        SetStatus(status, ZipErrorToOSStatus(result));
        return nullptr;
    }
    // A name that is not UTF-8 (an archiver of another system) reads as Latin-1.
    const std::string_view bytes(name, std::strlen(name));
    CFStringEncoding encoding = kCFStringEncodingUTF8;
    auto path = Own(CreateStringOfBytes(bytes, encoding));
    if (!path) {
        encoding = kCFStringEncodingISOLatin1;
        path = Own(CreateStringOfBytes(bytes, encoding));
    }
    // The last component is cut from the bytes: "/" is one byte in either
    // encoding, so it decodes as the same part of the path would.
    auto entryName = Own(path ? CreateStringOfBytes(LastComponentOf(bytes), encoding) : nullptr);
    CFDateRef date = dates.DateOf(info.tmu_date);
    // A position above 2147483647 turns negative here, and CopyEntryData undoes it through UInt32:
    // 3000000000 is kept as -1294967296 and comes back as 3000000000.
    auto archivePosition = Own(CreateSInt32(static_cast<SInt32>(position.pos_in_zip_directory)));
    auto archiveIndex = Own(CreateSInt32(static_cast<SInt32>(position.num_of_file)));
    if (!path || !entryName || !date || !archivePosition || !archiveIndex) {
        SetStatus(status, coreFoundationUnknownErr);
        return nullptr;
    }
    const void* keys[] = {kZipEntryPathKey,         kZipEntryNameKey,           kZipEntryTypeKey,
                          kZipEntryModificationDateKey, kZipEntryArchivePositionKey, kZipEntryArchiveIndexKey};
    const CFStringRef type = TypeOfExternalAttributes(info.external_fa);
    const void* values[] = {path.get(), entryName.get(), type, date, archivePosition.get(), archiveIndex.get()};
    auto record = Own(CFDictionaryCreate(kCFAllocatorDefault, keys, values, std::size(keys),
                                         &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (!record) {
        SetStatus(status, coreFoundationUnknownErr);
        return nullptr;
    }
    // Valid UTF-8 is its own UTF-8; a Latin-1 name is converted.
    summary->path = encoding == kCFStringEncodingUTF8 ? std::string(bytes) : CFStringGetUTF8(path.get());
    // Borrowed, not retained; BuildEntries keeps the record alive in its array, and the record
    // keeps the name.
    summary->record = record.get();
    summary->name = entryName.get();
    summary->isDirectory = type == kZipTypeDirectory;
    return record.release();
}

CFDictionaryRef ZipReaderHelper::CopyEntryForPath(CFStringRef path, OSStatus* status) {
    // The list is built on the first call and reused. `status` is then set by the search, so
    // fnfErr from there means a listed archive without such an entry.
    auto entries = Own(CopyEntries(status));
    if (!entries)
        return nullptr;
    return FindZipEntryForPath(entries.get(), path, status);
}

// Entries up to kZipRatioCheckedSize pass whatever their ratio. A compressed size of 0 counts as 1
// to avoid dividing by zero, and the division drops the remainder: 1000 over 3 is 333.
bool IsSuspectRatio(uint64_t uncompressed, uint64_t compressed) {
    return uncompressed > kZipRatioCheckedSize && uncompressed / (compressed ? compressed : 1) > kZipLargestRatio;
}

// Returns the entry's inflated bytes as a CFData the caller owns. Both size checks use the sizes
// the directory declares, and the reading loop never goes past the declared size, so the checks
// also bound the memory used for the contents.
CFDataRef ZipReaderHelper::CopyEntryData(CFDictionaryRef record, OSStatus* status) {
    if (!fArchive) {
        SetStatus(status, kZipArchiveNotOpenErr);
        return nullptr;
    }
    SInt32 archivePosition = 0;
    SInt32 archiveIndex = 0;
    if (!record || !GetSInt32(record, kZipEntryArchivePositionKey, &archivePosition) ||
        !GetSInt32(record, kZipEntryArchiveIndexKey, &archiveIndex)) {
        SetStatus(status, paramErr);
        return nullptr;
    }
    unzFile archive = ArchiveOf(fArchive);
    unz_file_pos position{static_cast<uLong>(static_cast<UInt32>(archivePosition)),
                          static_cast<uLong>(static_cast<UInt32>(archiveIndex))};
    unz_file_info info{};
    // Makes this entry current without walking the list; the library calls below act on the
    // current entry.
    int result = unzGoToFilePos(archive, &position);
    if (result == UNZ_OK)
        result = unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK) {
        SetStatus(status, ZipErrorToOSStatus(result));
        return nullptr;
    }
    // A zip bomb: refuse before inflating anything.
    if (info.uncompressed_size > EntrySizeLimit()) {
        SetStatus(status, memFullErr);
        return nullptr;
    }
    if (IsSuspectRatio(info.uncompressed_size, info.compressed_size)) {
        SetStatus(status, kZipSuspectRatioErr);
        return nullptr;
    }
    result = unzOpenCurrentFile(archive);
    if (result != UNZ_OK) {
        SetStatus(status, ZipErrorToOSStatus(result));
        return nullptr;
    }
    // Created only after the entry has opened; from here on it closes the entry on each early
    // return.
    OpenEntry entry(archive);
    const size_t size = info.uncompressed_size;
    // calloc of 0 bytes may return null, which would look like lack of memory, so an empty entry
    // gets one byte; the CFData is still given length 0.
    std::unique_ptr<UInt8, FreeBytes> bytes(static_cast<UInt8*>(std::calloc(size ? size : 1, 1)));
    if (!bytes) {
        SetStatus(status, memFullErr);
        return nullptr;
    }
    size_t done = 0;
    while (done < size) {
        // unzReadCurrentFile returns its count as an int, so one call asks for at most 1073741824
        // bytes; an entry of 2500000000 takes at least three.
        size_t wanted = std::min<size_t>(size - done, 1u << 30);
        int got = unzReadCurrentFile(archive, bytes.get() + done, static_cast<unsigned>(wanted));
        if (got < 0) {
            SetStatus(status, ZipErrorToOSStatus(got));
            return nullptr;
        }
        if (got == 0) {  // the data ended before its declared size
            SetStatus(status, kZipBadArchiveErr);
            return nullptr;
        }
        done += static_cast<size_t>(got);
    }
    // Closed by hand to see the result: minizip compares the CRC here, once all bytes have been
    // read, so damaged contents may be found only now.
    result = entry.Close();
    if (result != UNZ_OK) {
        SetStatus(status, ZipErrorToOSStatus(result));
        return nullptr;
    }
    // CFData adopts the buffer without copying and will free it through kCFAllocatorMalloc. Until
    // it exists `bytes` is still the owner, so a failure here frees the buffer; release comes only
    // afterwards, as otherwise it would be freed twice.
    CFDataRef data =
        CFDataCreateWithBytesNoCopy(kCFAllocatorDefault, bytes.get(), static_cast<CFIndex>(size), kCFAllocatorMalloc);
    if (!data) {
        SetStatus(status, coreFoundationUnknownErr);
        return nullptr;
    }
    bytes.release();
    SetStatus(status, noErr);
    return data;
}
