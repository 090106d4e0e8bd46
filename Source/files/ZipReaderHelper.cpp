#include "files/ZipReaderHelper.h"

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/FileErrors.h"
#include "files/OwnedCF.h"

#include <unzip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <memory>
#include <utility>

const CFStringRef kZipEntryPathKey = CFSTR("com.orvane.zipreader.Path");
const CFStringRef kZipEntryNameKey = CFSTR("com.orvane.zipreader.Name");
const CFStringRef kZipEntryTypeKey = CFSTR("com.orvane.zipreader.Type");
const CFStringRef kZipEntryModificationDateKey = CFSTR("com.orvane.zipreader.ModificationDate");
const CFStringRef kZipEntryArchivePositionKey = CFSTR("ArchivePosition");
const CFStringRef kZipEntryArchiveIndexKey = CFSTR("ArchiveIndex");
const CFStringRef kZipTypeDirectory = CFSTR("com.orvane.zipreader.Directory");
const CFStringRef kZipTypeSymlink = CFSTR("com.orvane.zipreader.Symlink");
const CFStringRef kZipTypeFile = CFSTR("com.orvane.zipreader.File");
const CFStringRef kZipItemsKey = CFSTR("com.orvane.zipreader.Items");

namespace {

constexpr size_t kNameBufferSize = 1024;
constexpr int kUnzipSystemError = -1;  // UNZ_ERRNO
std::atomic<uint64_t> gEntrySizeLimit{ZipReaderHelper::kDefaultEntrySizeLimit};

void SetStatus(OSStatus* status, OSStatus value) {
    if (status)
        *status = value;
}

unzFile ArchiveOf(void* handle) { return static_cast<unzFile>(handle); }

CFStringRef TypeOfExternalAttributes(uLong attributes) {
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
    std::tm made = wanted;
    std::time_t seconds = std::mktime(&made);
    bool valid = seconds != static_cast<std::time_t>(-1) && made.tm_year == wanted.tm_year &&
                 made.tm_mon == wanted.tm_mon && made.tm_mday == wanted.tm_mday && made.tm_hour == wanted.tm_hour &&
                 made.tm_min == wanted.tm_min && made.tm_sec == wanted.tm_sec;
    if (!valid)
        return CFAbsoluteTimeGetCurrent();
    return static_cast<CFAbsoluteTime>(seconds) - kCFAbsoluteTimeIntervalSince1970;
}

CFNumberRef CreateSInt32(SInt32 value) { return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value); }

bool GetSInt32(CFDictionaryRef record, CFStringRef key, SInt32* out) {
    CFTypeRef value = CFDictionaryGetValue(record, key);
    return value && CFGetTypeID(value) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, out);
}

bool IsString(CFTypeRef value) { return value && CFGetTypeID(value) == CFStringGetTypeID(); }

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
    CFDictionaryRef copy = CFDictionaryCreateCopy(kCFAllocatorDefault, found);
    SetStatus(status, copy ? noErr : coreFoundationUnknownErr);
    return copy;
}

uint64_t ZipReaderHelper::EntrySizeLimit() { return gEntrySizeLimit.load(); }
void ZipReaderHelper::SetEntrySizeLimit(uint64_t bytes) { gEntrySizeLimit.store(bytes); }

namespace {

// Opens the archive for minizip as a regular file only (a FIFO or device
// would hold the reader up), with a large stdio buffer: the central
// directory is read in many small pieces.
voidpf OpenRegularFileBuffered(voidpf, const void* filename, int) {
    const int fd = open(static_cast<const char*>(filename), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return nullptr;
    }
    setvbuf(file, nullptr, _IOFBF, 1 << 18);
    return file;
}

}  // namespace

ZipReaderHelper* ZipReaderHelper::Create(const FSRef* archive, OSStatus* status) {
    auto* handle = new ZipReaderHelper();
    SetStatus(status, noErr);
    char path[kNameBufferSize + 1] = {};
    OSStatus made = archive ? FSRefMakePath(archive, reinterpret_cast<UInt8*>(path), kNameBufferSize) : paramErr;
    if (made != noErr) {
        SetStatus(status, made);
        return handle;
    }
    zlib_filefunc64_def io{};
    fill_fopen64_filefunc(&io);
    io.zopen64_file = OpenRegularFileBuffered;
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

CFArrayRef ZipReaderHelper::CopyEntries(OSStatus* status) {
    if (!fEntries) {
        OSStatus built = noErr;
        fEntries = BuildEntries(&built);
        if (!fEntries) {
            SetStatus(status, built);
            return nullptr;
        }
    }
    CFArrayRef copy = CFArrayCreateCopy(kCFAllocatorDefault, fEntries);
    SetStatus(status, copy ? noErr : coreFoundationUnknownErr);
    return copy;
}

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
    while (result == UNZ_OK) {
        auto record = Own(CreateCurrentEntryRecord(status));
        if (!record)
            return nullptr;
        CFArrayAppendValue(entries.get(), record.get());
        result = unzGoToNextFile(ArchiveOf(fArchive));
    }
    if (result != UNZ_END_OF_LIST_OF_FILE) {
        SetStatus(status, ZipErrorToOSStatus(result));
        return nullptr;
    }
    CFArrayRef kept = CFArrayCreateCopy(kCFAllocatorDefault, entries.get());
    SetStatus(status, kept ? noErr : coreFoundationUnknownErr);
    return kept;
}

CFDictionaryRef ZipReaderHelper::CreateCurrentEntryRecord(OSStatus* status) {
    unz_file_info info{};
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
    auto path = Own(CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(name),
                                            static_cast<CFIndex>(std::strlen(name)), kCFStringEncodingUTF8, false));
    if (!path)
        path = Own(CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(name),
                                           static_cast<CFIndex>(std::strlen(name)), kCFStringEncodingISOLatin1, false));
    auto entryName = Own(path ? CopyZipEntryName(path.get()) : nullptr);
    auto date = Own(CFDateCreate(kCFAllocatorDefault, DateOfEntry(info.tmu_date)));
    auto archivePosition = Own(CreateSInt32(static_cast<SInt32>(position.pos_in_zip_directory)));
    auto archiveIndex = Own(CreateSInt32(static_cast<SInt32>(position.num_of_file)));
    auto record = Own(CFDictionaryCreateMutable(kCFAllocatorDefault, 6, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks));
    if (!path || !entryName || !date || !archivePosition || !archiveIndex || !record) {
        SetStatus(status, coreFoundationUnknownErr);
        return nullptr;
    }
    CFDictionarySetValue(record.get(), kZipEntryPathKey, path.get());
    CFDictionarySetValue(record.get(), kZipEntryNameKey, entryName.get());
    CFDictionarySetValue(record.get(), kZipEntryTypeKey, TypeOfExternalAttributes(info.external_fa));
    CFDictionarySetValue(record.get(), kZipEntryModificationDateKey, date.get());
    CFDictionarySetValue(record.get(), kZipEntryArchivePositionKey, archivePosition.get());
    CFDictionarySetValue(record.get(), kZipEntryArchiveIndexKey, archiveIndex.get());
    return record.release();
}

CFDictionaryRef ZipReaderHelper::CopyEntryForPath(CFStringRef path, OSStatus* status) {
    auto entries = Own(CopyEntries(status));
    if (!entries)
        return nullptr;
    return FindZipEntryForPath(entries.get(), path, status);
}

bool IsSuspectRatio(uint64_t uncompressed, uint64_t compressed) {
    return uncompressed > kZipRatioCheckedSize && uncompressed / (compressed ? compressed : 1) > kZipLargestRatio;
}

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
    OpenEntry entry(archive);
    const size_t size = info.uncompressed_size;
    std::unique_ptr<UInt8, FreeBytes> bytes(static_cast<UInt8*>(std::calloc(size ? size : 1, 1)));
    if (!bytes) {
        SetStatus(status, memFullErr);
        return nullptr;
    }
    size_t done = 0;
    while (done < size) {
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
    result = entry.Close();
    if (result != UNZ_OK) {
        SetStatus(status, ZipErrorToOSStatus(result));
        return nullptr;
    }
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
