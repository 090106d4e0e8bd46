/*
 * Tells whether a file is text, HTML, XML, an image, a script or a Mach-O executable from its
 * catalog data, name, content type and, where needed, its bytes. The FSRef and URL entry points
 * gather the same TextFacts from different sources and pass them to LooksLikeText, which turns to
 * the file itself only when the facts leave the answer open. Reads go through StRegularFileReader,
 * so a path that is not a regular file yields no bytes. The excluded types, read from the
 * preferences, and the language lookup, installed by SetFileNameLanguageLookup, are shared by the
 * whole process and affect later answers.
 */
#include "foundation/FileTypeTests.h"

#include "Posix/DescriptorIO.h"
#include "Posix/StFileDescriptor.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/LaunchServices.h"
#include "CoreServices/UTType.h"
#include "Foundation/NSURLResourceValues.h"
#include "foundation/AppUtilities.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/FileUtilities.h"
#include "foundation/FolderScanning.h"
#include "foundation/ObjectRef.h"
#include "foundation/ProjectFiles.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The execute bits of owner, group and others together; any one of them is enough for the tests
// below.
constexpr mode_t kAnyExecuteBit = 0111;
// A longer path is treated like a file that cannot be opened.
constexpr size_t kMaxPathLength = 1024;
constexpr OSType kUnknownFileType = 0x3F3F3F3F;  // four question marks

// The Finder data is a plain byte array in the catalog record, so it is copied into the structure
// rather than read through a cast pointer.
OSType FileTypeOf(const FSCatalogInfo* info) {
    FileInfo finder;
    memcpy(&finder, info->finderInfo, sizeof finder);
    return finder.fileType;
}

UInt16 FinderFlagsOf(const FSCatalogInfo* info) {
    FileInfo finder;
    memcpy(&finder, info->finderInfo, sizeof finder);
    return finder.finderFlags;
}

bool IsTextFileType(OSType type) {
    static constexpr OSType kTextTypes[] = {'TEXT', 'utxt', 'TUTX', 'UTF8', 'crlf'};
    for (OSType text : kTextTypes)
        if (type == text)
            return true;
    return false;
}

// Zero and four question marks both mean that no type was set, so they must not count as evidence
// against text.
bool HasFileType(OSType type) { return type != 0 && type != kUnknownFileType; }

// The caller owns the string; a null name gives null.
CFStringRef NameString(const HFSUniStr255* name) {
    return name ? CFStringCreateWithCharacters(kCFAllocatorDefault, name->unicode, name->length) : nullptr;
}

// ---------------------------------------------------------------------------
// Reading the start of a regular file.

// A regular file opened for reading without blocking; anything else (a
// FIFO, a device, a folder) is closed again before a byte is read.
class StRegularFileReader {
public:
    // There is no error to collect: on any failure the reader stays closed, IsOpen answers false
    // and ReadAt answers -1.
    explicit StRegularFileReader(const std::string& path) {
        if (path.empty() || path.size() > kMaxPathLength)
            return;
        // Without O_NONBLOCK, opening a FIFO would wait for a writer. O_NOCTTY keeps a terminal
        // from becoming the process's controlling one, and O_CLOEXEC keeps the descriptor out of
        // programs started meanwhile.
        fDescriptor.Reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info;
        // The open descriptor is examined, not the path, so the answer is about the very file that
        // will be read, even if the path is replaced in between.
        if (fDescriptor.IsOpen() && (fstat(fDescriptor.Get(), &info) != 0 || !S_ISREG(info.st_mode)))
            fDescriptor.Reset();
    }

    bool IsOpen() const { return fDescriptor.IsOpen(); }

    // Up to `length` bytes from the offset: the count read, or -1.
    ssize_t ReadAt(off_t offset, void* buffer, size_t length) const {
        // Because a closed reader answers -1, callers can compare the count with what they need
        // and skip a separate IsOpen test.
        return !fDescriptor.IsOpen() ? -1 : ReadFullyAt(fDescriptor.Get(), offset, buffer, length);
    }

    // Tells the system the bytes read need not stay in its cache.
    void DropFromCache() const {
        // Offset 0 with length 0 means the whole file. This is advice only, so its result is
        // ignored.
        if (fDescriptor.IsOpen())
            posix_fadvise(fDescriptor.Get(), 0, 0, POSIX_FADV_DONTNEED);
    }

private:
    StFileDescriptor fDescriptor;
};

// A null reference gives an empty path, which the reader refuses, so callers need no null test of
// their own. The URL version does the same for a URL that is not a file's.
std::string PathOf(const FSRef* ref) { return ref ? _FSRefGetPath(ref) : std::string(); }

std::string PathOf(NSURL* url) { return url && url->isFileURL() ? _CFURLGetFileSystemPath(url) : std::string(); }

bool PathHasShebang(const std::string& path) {
    StRegularFileReader file(path);
    char bytes[2];
    // A file shorter than two bytes fails the count test before the bytes are looked at.
    return file.IsOpen() && file.ReadAt(0, bytes, 2) == 2 && bytes[0] == '#' && bytes[1] == '!';
}

// The verdict of the file's first bytes; false when it cannot be read or is empty.
bool PathSniffsAsText(const std::string& path) {
    StRegularFileReader file(path);
    // At most kTextSniffLength bytes are judged, however long the file is.
    std::vector<UInt8> bytes(kTextSniffLength);
    ssize_t got = file.ReadAt(0, bytes.data(), bytes.size());
    file.DropFromCache();
    // Covers both -1 for an unreadable file and 0 for an empty one, before the count is cast to an
    // unsigned type.
    return got > 0 && DataLooksLikeText(bytes.data(), static_cast<size_t>(got));
}

bool StartsWithIgnoringCase(const UInt8* bytes, size_t length, const char* prefix) {
    size_t prefixLength = strlen(prefix);
    if (length < prefixLength)
        return false;
    for (size_t i = 0; i < prefixLength; ++i) {
        UInt8 c = bytes[i];
        // Only ASCII letters are folded, on both sides, so the result does not depend on the
        // locale.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<UInt8>(c - 'A' + 'a');
        UInt8 p = static_cast<UInt8>(prefix[i]);
        if (p >= 'A' && p <= 'Z')
            p = static_cast<UInt8>(p - 'A' + 'a');
        if (c != p)
            return false;
    }
    return true;
}

// Tab, line feed, form feed and carriage return. Other controls, such as NUL, vertical tab and
// escape, speak against text.
bool IsAllowedControlCharacter(UInt8 c) { return c == 9 || c == 10 || c == 12 || c == 13; }

// ---------------------------------------------------------------------------
// Mach-O headers.

constexpr UInt32 kFatMagic = 0xCAFEBABE;
constexpr UInt32 kMachMagic32 = 0xFEEDFACE;
constexpr UInt32 kMachMagic64 = 0xFEEDFACF;
constexpr UInt32 kMachExecuteFileType = 2;
// The size of the 32-bit header. The 64-bit one is longer, but both hold the file type at offset
// 12, so these bytes serve for either.
constexpr size_t kMachHeaderSize = 28;
// Five 4-byte fields; the architecture's offset in the file is the third, at byte 8.
constexpr size_t kFatArchSize = 20;

// Copied rather than cast, since the bytes need not be aligned for a 32-bit read.
UInt32 HostWord(const UInt8* bytes) {
    UInt32 word;
    memcpy(&word, bytes, sizeof word);
    return word;
}

UInt32 BigEndianWord(const UInt8* bytes) {
    // Each byte is widened before the shift, since a first byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | UInt32(bytes[3]);
}

// The swapped forms belong to files written for the other byte order.
bool IsMachMagic(UInt32 magic) {
    return magic == kMachMagic32 || magic == kMachMagic64 || magic == __builtin_bswap32(kMachMagic32) ||
           magic == __builtin_bswap32(kMachMagic64);
}

// The header must hold at least 16 bytes. A swapped magic means the other fields are swapped too:
// an executable's type then reads as 0x02000000 and becomes 2 when turned round.
bool IsExecutableMachHeader(const UInt8* header) {
    UInt32 magic = HostWord(header);
    UInt32 fileType = HostWord(header + 12);
    if (magic == kMachMagic32 || magic == kMachMagic64)
        return fileType == kMachExecuteFileType;
    if (magic == __builtin_bswap32(kMachMagic32) || magic == __builtin_bswap32(kMachMagic64))
        return __builtin_bswap32(fileType) == kMachExecuteFileType;
    return false;
}

bool HeaderAtIsExecutable(const StRegularFileReader& file, off_t offset) {
    UInt8 header[kMachHeaderSize];
    // An offset past the end of the file gives a short read and so answers false; offsets from the
    // table need no check beforehand.
    return file.ReadAt(offset, header, sizeof header) == static_cast<ssize_t>(sizeof header) &&
           IsExecutableMachHeader(header);
}

bool FatFileHasExecutable(const StRegularFileReader& file, UInt32 architectureCount) {
    for (UInt32 i = 0; i < architectureCount; ++i) {
        UInt8 entry[kFatArchSize];
        // The table follows 8 bytes of magic and count, so entry 2 starts at 8 + 2 * 20 = 48. The
        // product is made in off_t because a large count would overflow 32 bits.
        off_t entryOffset = 8 + static_cast<off_t>(i) * static_cast<off_t>(kFatArchSize);
        if (file.ReadAt(entryOffset, entry, sizeof entry) != static_cast<ssize_t>(sizeof entry))
            return false;  // the table ends before its count: nothing more to look at
        // The table is big-endian whatever the machine, whereas the header it leads to may be in
        // either order. One executable architecture is enough.
        if (HeaderAtIsExecutable(file, static_cast<off_t>(BigEndianWord(entry + 8))))
            return true;
    }
    return false;
}

bool PathIsMachOExecutable(const std::string& path) {
    StRegularFileReader file(path);
    UInt8 start[8];
    if (file.ReadAt(0, start, sizeof start) != static_cast<ssize_t>(sizeof start))
        return false;
    UInt32 magic = HostWord(start);
    // On a little-endian machine the bytes CA FE BA BE read as 0xBEBAFECA, hence the swapped
    // comparison. The count comes from the file unchecked; a false one ends at the first short
    // read of the table.
    if (magic == kFatMagic || magic == __builtin_bswap32(kFatMagic))
        return FatFileHasExecutable(file, BigEndianWord(start + 4));
    if (IsMachMagic(magic))
        return HeaderAtIsExecutable(file, 0);
    return false;
}

// ---------------------------------------------------------------------------
// Content types.

CFArrayRef TextContentTypes() {
    // Made once and shared, so callers borrow the array and must not release it.
    static const CFArrayRef types = [] {
        const void* values[] = {kUTTypePlainText,
                                kUTTypeHTML,
                                kUTTypeXML,
                                CFSTR("com.apple.property-list"),
                                CFSTR("com.apple.xml-property-list"),
                                CFSTR("com.apple.xcode.configsettings"),
                                CFSTR("public.delimited-values-text")};
        // The count is written out, so it must change together with the list above.
        CFArrayRef made = CFArrayCreate(kCFAllocatorDefault, values, 7, &kCFTypeArrayCallBacks);
        made->makeImmortal();
        return made;
    }();
    return types;
}

// The strings of the preference, read once the preference store exists.
std::vector<ObjectRef<CFStringRef>> CopyExcludedTypes() {
    std::vector<ObjectRef<CFStringRef>> excluded;
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return excluded;
    OSStatus err = noErr;
    auto array = Adopt(prefs->CopyArray(CFSTR("TextFileUTIExclusions"), &err));
    if (!array.Get())
        return excluded;
    // Entries that are not strings are passed over.
    for (CFIndex i = 0, count = CFArrayGetCount(array.Get()); i < count; ++i)
        if (auto* uti = NSDynamicCast<NSString>(CFArrayGetValueAtIndex(array.Get(), i)))
            excluded.emplace_back(uti);
    return excluded;
}

const std::vector<ObjectRef<CFStringRef>>& ExcludedTypes() {
    static std::mutex mutex;
    static bool read = false;
    static std::vector<ObjectRef<CFStringRef>> excluded;
    std::lock_guard<std::mutex> lock(mutex);
    // Until the preference store exists the list is empty and `read` stays false, so a later call
    // tries again. Once read, the list is kept, and later changes to the preference are not seen.
    if (!read && CPrefManager::Shared()) {
        excluded = CopyExcludedTypes();
        read = true;
    }
    return excluded;
}

bool ConformsToAny(CFStringRef uti, CFArrayRef types) {
    for (CFIndex i = 0, count = CFArrayGetCount(types); i < count; ++i)
        if (UTTypeConformsTo(uti, static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, i))))
            return true;
    return false;
}

ObjectRef<CFStringRef> ContentTypeOf(const FSRef* ref) {
    CFTypeRef value = nullptr;
    // The attribute comes back owned, so it is adopted before its class is checked; a value that
    // is not a string gives null.
    if (LSCopyItemAttribute(ref, kLSRolesAll, kLSItemContentType, &value) != noErr)
        return nullptr;
    auto held = Adopt(value);
    return ObjectRef<CFStringRef>(NSDynamicCast<NSString>(held.Get()));
}

// The second name is that of the Finder's custom icon file, which really ends in a carriage
// return.
bool IsNeverTextName(CFStringRef name) {
    return CFStringCompare(name, CFSTR(".DS_Store"), kCFCompareCaseInsensitive) == kCFCompareEqualTo ||
           CFStringCompare(name, CFSTR("Icon\r"), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// ---------------------------------------------------------------------------
// The shared decision, once the facts of the item are known.

struct TextFacts {
    // The default is false, so facts that were never filled in lead to "not text".
    bool isRegularFile = false;
    bool isFolder = false;
    bool isAlias = false;
    // Zero when the file has no type.
    OSType fileType = 0;
    // Borrowed: whoever fills in the facts must keep the string alive until the decision is made.
    CFStringRef name = nullptr;
    // Asked only when the type and the name have not decided.
    std::function<ObjectRef<CFStringRef>()> contentType;
};

// Steps up to the content type: true or false when they decide, else unknown.
enum class Verdict { kText, kNotText, kUndecided };

// The order matters. Positive evidence is tried first, from the cheapest to the dearest, and a
// foreign file type counts against text only at the end. A file of type 'PDF ' with a name known
// as text is therefore text, while the same type with an unknown name and content type is not.
Verdict DecideWithoutContent(const TextFacts& facts) {
    if (facts.isFolder || facts.isAlias || !facts.isRegularFile)
        return Verdict::kNotText;
    if (IsTextFileType(facts.fileType))
        return Verdict::kText;
    if (facts.name && FileNameIsText(facts.name))
        return Verdict::kText;
    if (facts.contentType && UTTypeIsText(facts.contentType().Get()))
        return Verdict::kText;
    if (HasFileType(facts.fileType))
        return Verdict::kNotText;
    return Verdict::kUndecided;
}

bool LooksLikeText(const TextFacts& facts, const std::string& path, mode_t mode, bool sniff) {
    switch (DecideWithoutContent(facts)) {
        case Verdict::kText: return true;
        case Verdict::kNotText: return false;
        case Verdict::kUndecided: break;
    }
    // Without sniffing, the file is opened only if it has an execute bit, and then just for the
    // two bytes of "#!". With sniffing, the mode is not used.
    if (!sniff)
        return (mode & kAnyExecuteBit) != 0 && PathHasShebang(path);
    return PathSniffsAsText(path);
}

// The permissions are asked for because the callers need the execute bits and the symbolic link
// test.
bool ReadCatalog(const FSRef* ref, FSCatalogInfo* info, HFSUniStr255* name) {
    return ref && FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo | kFSCatInfoPermissions, info,
                                   name, nullptr, nullptr) == noErr;
}

// Given values are used as they are, so they must already hold the keys the tests ask for; a
// missing key reads as false, zero or null below.
NSDictionary* ResourceValuesOf(NSURL* url, NSDictionary* given) {
    if (given)
        return given;
    return NSURLResourceValues::resourceValuesForKeys(url, GetFileKindResourceKeys(), nullptr);
}

bool BoolValue(NSDictionary* values, NSString* key) {
    auto* number = NSDynamicCast<NSNumber>(values->objectForKey(key));
    return number && number->boolValue();
}

OSType FileTypeFromFinderInfo(NSDictionary* values) {
    auto* data = NSDynamicCast<NSData>(values->objectForKey(kNSURLFinderInfoKey));
    // Too little data counts as no type, which leaves the decision to the name and the content.
    if (!data || data->length() < 4)
        return 0;
    // The type is the first four bytes, high byte first: 54 45 58 54 gives 'TEXT'.
    return static_cast<OSType>(BigEndianWord(static_cast<const UInt8*>(data->bytes())));
}

bool StatMode(const std::string& path, mode_t* outMode) {
    // stat follows symbolic links, so the mode is that of the file a link leads to.
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return false;
    *outMode = info.st_mode;
    return true;
}

// Atomic, so the lookup may be installed while another thread is asking for a language. It is null
// until then.
std::atomic<FileNameLanguageLookup>& LanguageLookup() {
    static std::atomic<FileNameLanguageLookup> lookup{nullptr};
    return lookup;
}

OSType LanguageOfName(CFStringRef name) {
    FileNameLanguageLookup lookup = LanguageLookup().load();
    // Without a lookup or a name the answer is 'null', which callers treat as an unknown language.
    return lookup && name ? lookup(name) : OSType('null');
}

bool IsHTMLLikeFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name, bool orXML) {
    if (!IsVisibleRegularFile(ref, info, name))
        return false;
    auto nameString = Adopt(NameString(name));
    // The language known for the name is tried before the content type, which has to be fetched
    // for the item.
    switch (LanguageOfName(nameString.Get())) {
    case 'HTML':
    case 'JSP ':
    case 'PHTM':
    case 'RHTM':
        return true;
    case 'XML ':
        if (orXML)
            return true;
        // An XML name does not settle the HTML question, so the content type is still asked: it
        // may yet conform to HTML.
        break;
    default:
        break;
    }
    return FSRefConformsToUTI(ref, kUTTypeHTML) || (orXML && FSRefConformsToUTI(ref, kUTTypeXML));
}

}  // namespace

// ---------------------------------------------------------------------------

bool DataIsWellFormedUTF8(const UInt8* bytes, size_t length, bool* outIsASCII) {
    // Stays true while no byte of 0x80 or more is met, so empty data answers true and counts as
    // ASCII.
    bool ascii = true;
    size_t i = 0;
    while (i < length) {
        UInt8 lead = bytes[i++];
        if (lead < 0x80)
            continue;
        ascii = false;
        size_t following;
        if (lead < 0xC0)
            following = 0;  // a continuation byte cannot lead
        else if (lead < 0xE0)
            following = 1;
        else if (lead < 0xF0)
            following = 2;
        else
            following = 3;
        // `i` never passes `length`, so the subtraction cannot wrap. A sequence cut off by the end
        // of the data is refused.
        if (following == 0 || length - i < following) {
            if (outIsASCII)
                *outIsASCII = false;
            return false;
        }
        // `i` moves on with `k`, so the next round starts at the following lead byte: after E2 82
        // AC it stands 3 bytes further.
        for (size_t k = 0; k < following; ++k, ++i) {
            if ((bytes[i] & 0xC0) != 0x80) {
                if (outIsASCII)
                    *outIsASCII = false;
                return false;
            }
        }
    }
    if (outIsASCII)
        *outIsASCII = ascii;
    return true;
}

bool DataLooksLikeText(const UInt8* bytes, size_t length) {
    if (!bytes || length == 0)
        return false;
    // A binary property list is accepted on purpose and must be tested first, since its bytes
    // could fail the checks below.
    if (length > 7 && memcmp(bytes, "bplist00", 8) == 0)
        return true;
    // The UTF-16 byte order marks. They are tested ahead of the UTF-8 check because neither is
    // valid UTF-8.
    if (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return true;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return true;
    // These openings decide at once, so a page or script in another 8-bit encoding is still
    // accepted although its later bytes may not be UTF-8.
    for (const char* prefix : {"<!DOCTYPE", "<?xml", "<?php", "<html", "#!"})
        if (StartsWithIgnoringCase(bytes, length, prefix))
            return true;
    // This signature is refused even if the bytes after it would pass as text.
    if (length >= 4 && memcmp(bytes, "8BPS", 4) == 0)
        return false;
    bool ascii = false;
    if (!DataIsWellFormedUTF8(bytes, length, &ascii))
        return false;
    // Well-formed sequences beyond ASCII are strong evidence by themselves, so control characters
    // are looked for only in pure ASCII. The bytes 41 00 42 are valid UTF-8 but fail below on the
    // zero.
    if (!ascii)
        return true;
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] < 0x20 && !IsAllowedControlCharacter(bytes[i]))
            return false;
    return true;
}

bool UTTypeIsText(CFStringRef uti) {
    if (!uti)
        return false;
    // Exclusions come first, so they win over the list of text types, and they cover subtypes of
    // an excluded type as well.
    for (const auto& excluded : ExcludedTypes())
        if (UTTypeConformsTo(uti, excluded.Get()))
            return false;
    return ConformsToAny(uti, TextContentTypes());
}

void SetFileNameLanguageLookup(FileNameLanguageLookup lookup) { LanguageLookup().store(lookup); }

bool FileNameIsText(CFStringRef name) {
    // Comes before the language map, so these names are refused whatever the lookup says.
    if (!name || IsNeverTextName(name))
        return false;
    // A name the language map knows a language for (a makefile, say) is text
    // before the extension is looked at.
    const OSType language = LanguageOfName(name);
    if (language != 'null' && language != 0)
        return true;
    auto extension = Adopt(CFStringCopyPathExtension(name));
    if (!extension.Get() || CFStringGetLength(extension.Get()) == 0)
        return false;
    auto uti = Adopt(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension.Get(), nullptr));
    // The exclusions apply to a type found through the extension too, but not to a name accepted
    // by its language above.
    return UTTypeIsText(uti.Get());
}

bool FSRefLooksLikeText(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name, bool sniff) {
    if (!ref || !info)
        return false;
    // Held here for the whole call, because the facts only borrow the string.
    auto nameString = Adopt(NameString(name));
    bool isFolder = (info->nodeFlags & kFSNodeIsDirectoryMask) != 0;
    TextFacts facts;
    facts.isFolder = isFolder;
    // A symbolic link is this system's alias.
    facts.isAlias = (FinderFlagsOf(info) & kIsAlias) != 0 || S_ISLNK(info->permissions.mode);
    facts.isRegularFile = !isFolder;  // sniffing reads regular files only
    facts.fileType = FileTypeOf(info);
    facts.name = nameString.Get();
    // A function rather than a value, so Launch Services is asked only when the file type and the
    // name have not decided.
    facts.contentType = [ref] { return ContentTypeOf(ref); };
    return LooksLikeText(facts, PathOf(ref), info->permissions.mode, sniff);
}

bool FSRefLooksLikeTextWithInfo(const FSRef* ref, bool sniff) {
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    // A null reference or a failed catalog read answers false, the same as "not text".
    return ReadCatalog(ref, &info, &name) && FSRefLooksLikeText(ref, &info, &name, sniff);
}

bool FileLooksLikeText(NSURL* url, NSDictionary* resourceValues, bool sniff) {
    NSDictionary* values = url ? ResourceValuesOf(url, resourceValues) : nullptr;
    if (!values)
        return false;
    std::string path = PathOf(url);
    mode_t mode = 0;
    // The mode matters only when not sniffing, so a sniffing call skips the stat; an unreadable
    // file then fails when it is opened.
    if (!sniff && !StatMode(path, &mode))
        return false;
    TextFacts facts;
    // isFolder and isAlias keep their defaults, since this one key already excludes folders and
    // links.
    facts.isRegularFile = BoolValue(values, NSURLIsRegularFileKey);
    facts.fileType = FileTypeFromFinderInfo(values);
    facts.name = NSDynamicCast<NSString>(values->objectForKey(NSURLNameKey));
    facts.contentType = [values] {
        return ObjectRef<CFStringRef>(NSDynamicCast<NSString>(values->objectForKey(NSURLTypeIdentifierKey)));
    };
    return LooksLikeText(facts, path, mode, sniff);
}

bool FSRefHasShebang(const FSRef* ref) { return PathHasShebang(PathOf(ref)); }

bool URLHasShebang(NSURL* url) { return PathHasShebang(PathOf(url)); }

bool FSRefIsMachOExecutable(const FSRef* ref, const FSCatalogInfo* info) {
    // The permission test comes first, so a file without an execute bit is never opened.
    if (!ref || !info || (info->permissions.mode & kAnyExecuteBit) == 0)
        return false;
    return PathIsMachOExecutable(PathOf(ref));
}

bool FSRefIsMachOExecutableWithInfo(const FSRef* ref) {
    FSCatalogInfo info{};
    // Only the permissions are fetched, as they are the one part of the record the test reads.
    return ref && FSGetCatalogInfo(ref, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr) == noErr &&
           FSRefIsMachOExecutable(ref, &info);
}

bool URLIsMachOExecutable(NSURL* url, NSDictionary* resourceValues) {
    NSDictionary* values = url ? ResourceValuesOf(url, resourceValues) : nullptr;
    // A missing or false regular-file value ends the test before the path is made.
    if (!values || !BoolValue(values, NSURLIsRegularFileKey))
        return false;
    std::string path = PathOf(url);
    mode_t mode = 0;
    if (!StatMode(path, &mode) || (mode & kAnyExecuteBit) == 0)
        return false;
    return PathIsMachOExecutable(path);
}

// What the record and the name can tell is checked before FSRefIsRegularFile is asked. A null name
// skips the leading-dot test but not the others.
bool IsVisibleRegularFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name) {
    if (!ref || !info || IsFinderAdminFile(ref, name))
        return false;
    if (FinderFlagsOf(info) & kIsInvisible)
        return false;
    if (name && name->length > 0 && name->unicode[0] == u'.')
        return false;
    return FSRefIsRegularFile(ref);
}

bool IsVisibleTextFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name) {
    // Sniffing is off, so contents are read only to look for "#!" in files with an execute bit.
    return IsVisibleRegularFile(ref, info, name) && FSRefLooksLikeText(ref, info, name, false);
}

// The same decision as IsVisibleTextFile without the visibility tests, so an invisible file or one
// whose name begins with a dot can pass.
bool IsTextFileByType(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name) {
    return FSRefLooksLikeText(ref, info, name, false);
}

bool IsHTMLOrXMLFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name) {
    return IsHTMLLikeFile(ref, info, name, true);
}

bool IsHTMLFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name) {
    return IsHTMLLikeFile(ref, info, name, false);
}

// Goes by the content type alone; neither the language map nor the file's bytes are consulted.
bool IsImageFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name) {
    return IsVisibleRegularFile(ref, info, name) && FSRefConformsToUTI(ref, kUTTypeImage);
}
