#pragma once
// ZipReaderHelper: the handle on one zip archive open for reading. It lists
// the archive's central directory as entry records, finds an entry by its
// path and reads an entry's bytes into memory. Create always answers a
// handle (the caller deletes it); its status tells whether the archive is
// open. A handle is used by one caller at a time. Nothing here throws: every
// operation answers null with a status.
//
// An entry record (a dictionary, one per central-directory entry):
//   kZipEntryPathKey              the stored name as UTF-8 text
//   kZipEntryNameKey              CopyZipEntryName of the path
//   kZipEntryTypeKey              kZipTypeDirectory, kZipTypeSymlink or kZipTypeFile
//   kZipEntryModificationDateKey  the stored date (the listing's time when invalid)
//   kZipEntryArchivePositionKey   32-bit: where its directory header is
//   kZipEntryArchiveIndexKey      32-bit: its number in the directory, from 0
//
// Entry data is bounded: an entry whose declared size passes the entry size
// limit is refused with memFullErr before anything is inflated, and inflating
// never writes past the declared size, so a forged header cannot make a read
// grow without end (its data then fails the CRC test). An entry over 64 MB
// that would inflate more than 100 times its stored size is refused too
// (kZipSuspectRatioErr).

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"

#include <cstdint>
#include <string>
#include <vector>

// Statuses of the zip handle.
enum : OSStatus {
    kZipArchiveNotOpenErr = 12501,     // the handle has no open archive
    kZipBadArchiveErr = 12502,         // not opened, a bad zip file, or entry data that ends early
    kZipInternalErr = 12503,           // internal error of the unzip library
    kZipCRCErr = 12504,                // an entry's data does not match its CRC
    kZipEndOfEntryListErr = 12505,     // the entry list ended where an entry was expected
    kZipSuspectRatioErr = 12506,       // an entry would inflate far past its compressed size (a zip bomb)
    kZipSystemErrorBase = 100000,      // plus errno: a system call inside the unzip library failed
};

extern const CFStringRef kZipEntryPathKey;
extern const CFStringRef kZipEntryNameKey;
extern const CFStringRef kZipEntryTypeKey;
extern const CFStringRef kZipEntryModificationDateKey;
extern const CFStringRef kZipEntryArchivePositionKey;
extern const CFStringRef kZipEntryArchiveIndexKey;
extern const CFStringRef kZipTypeDirectory;
extern const CFStringRef kZipTypeSymlink;
extern const CFStringRef kZipTypeFile;
// The key of a folder's children in the listing's tree (ZipArchiveReader.h).
extern const CFStringRef kZipItemsKey;

class ZipReaderHelper {
public:
    // Opens the archive; *status is noErr when it is open.
    static ZipReaderHelper* Create(const FSRef* archive, OSStatus* status);
    virtual ~ZipReaderHelper();
    ZipReaderHelper(const ZipReaderHelper&) = delete;
    ZipReaderHelper& operator=(const ZipReaderHelper&) = delete;

    bool IsOpen() const { return fArchive != nullptr; }
    // Reads the entry records (once per handle); noErr when they are there.
    OSStatus LoadEntries();
    // The entry records in directory order (+1), or null. Made once per handle.
    CFArrayRef CopyEntries(OSStatus* status);
    // CopyEntries, then FindZipEntryForPath.
    CFDictionaryRef CopyEntryForPath(CFStringRef path, OSStatus* status);
    // What a listing's tree reads of each entry, in directory order; made
    // with the records by LoadEntries and valid while the handle is.
    struct EntrySummary {
        CFDictionaryRef record;  // held by the handle
        std::string path;        // the record's path as UTF-8
        CFStringRef name;        // the record's name
        bool isDirectory;        // the record's type is kZipTypeDirectory
    };
    const std::vector<EntrySummary>& EntrySummaries() const { return fSummaries; }
    // The entry's uncompressed bytes (+1), or null.
    CFDataRef CopyEntryData(CFDictionaryRef record, OSStatus* status);

    // The largest entry read into memory (bytes); process-wide.
    static uint64_t EntrySizeLimit();
    static void SetEntrySizeLimit(uint64_t bytes);
    static constexpr uint64_t kDefaultEntrySizeLimit = 512ull << 20;

private:
    ZipReaderHelper() = default;
    CFArrayRef BuildEntries(OSStatus* status);
    class EntryDates;
    CFDictionaryRef CreateCurrentEntryRecord(EntryDates& dates, EntrySummary* summary, OSStatus* status);

    void* fArchive = nullptr;     // the unzip library's handle, or null
    CFArrayRef fEntries = nullptr;  // made by the first listing, then kept
    std::vector<EntrySummary> fSummaries;
};

// A zip bomb's mark: an entry over 64 MB that inflates more than 100 times.
constexpr uint64_t kZipRatioCheckedSize = 64ull << 20;
constexpr uint64_t kZipLargestRatio = 100;
bool IsSuspectRatio(uint64_t uncompressed, uint64_t compressed);

// A copy (+1) of the record whose path equals `path` without regard to case,
// the last such in `records`; then the same search inside the items of the
// folder records, last first. Null with fnfErr when none matches, paramErr
// without records.
CFDictionaryRef FindZipEntryForPath(CFArrayRef records, CFStringRef path, OSStatus* status);
OSStatus ZipErrorToOSStatus(int unzipResult);
// The last non-empty "/" component of the path ("docs/" gives "docs"), or "" (+1).
CFStringRef CopyZipEntryName(CFStringRef path);
