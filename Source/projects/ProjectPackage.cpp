/*
 * Creates, reads, checks, backs up and rewrites projects on disk, either a folder of members or an
 * older single property-list file. ReadProjectFile hands folders to ReadProjectPackage; both fill
 * a local ProjectPackageContents and move it to the caller only once ValidateProjectData has
 * accepted the data, so a failed read leaves the caller's copy as it was. New packages and backups
 * are built in a StStagingFolder beside their target and renamed into place, while saves to an
 * existing package go through ReplaceMember. The functions share no mutable state, and errno
 * values become statuses through StatusOfErrno.
 */
#include "projects/ProjectPackage.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/FileErrors.h"
#include "Posix/AtomicFileReplacement.h"
#include "Posix/StFileDescriptor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const CFStringRef kProjectPackageExtension = CFSTR("xqprojectd");
const char* const kProjectDataMemberName = "project.xqprojectdata";
const char* const kScratchpadMemberName = "Scratchpad.txt";
const char* const kWorksheetMemberName = "Unix Worksheet.worksheet";

namespace {

const CFStringRef kDocumentTypeKey = CFSTR("com.orvane.DocumentType");
const CFStringRef kFormatVersionKey = CFSTR("com.orvane.DocumentFormatVersion");
const CFStringRef kProjectItemsKey = CFSTR("ProjectItems");
const CFStringRef kHierarchyDataKey = CFSTR("HierarchyData");

// Shifts errno into a status range of its own: ENOENT, which is 2, becomes kPOSIXErrorStatusBase +
// 2. An error of 0 would give the base and not noErr, so callers test for success first.
OSStatus StatusOfErrno(int error) { return kPOSIXErrorStatusBase + error; }

// A package is named with the extension "xqprojectd", in any case.
bool HasPackageName(const std::string& path) {
    // The extension comes with its dot and from the last path component only, so "Site.XQProjectD"
    // is lowered to ".xqprojectd" and matches. A path ending in a slash has an empty last
    // component and does not.
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "." + CFStringGetUTF8(kProjectPackageExtension);
}

std::string Member(const std::string& package, const std::string& name) { return package + "/" + name; }

// The bytes of the list as an XML property list (+1), or null.
CFDataRef CreateXMLData(CFPropertyListRef list) {
    return CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
}

// A new file with the bytes, flushed to disk; 0 or errno.
int WriteNewFile(const std::string& path, const void* bytes, size_t length) {
    // O_EXCL makes an existing name an error, so this can only create a file, never overwrite one.
    StFileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.IsOpen())
        return errno;
    const char* next = static_cast<const char*>(bytes);
    // One write may take fewer bytes than asked, so next and length advance by what was taken. An
    // interrupted call is repeated, and a write of 0 bytes is turned into EIO, as it would
    // otherwise loop forever.
    while (length > 0) {
        const ssize_t written = write(file.Get(), next, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        next += written;
        length -= size_t(written);
    }
    if (fsync(file.Get()) != 0)
        return errno;
    // Closed here and not left to the destructor, so that the result of closing reaches the
    // caller.
    return file.Close();
}

// Flushing a file does not necessarily store its name. The folder holding a new or renamed entry
// needs its own fsync for the entry to survive a crash.
int SyncFolder(const std::string& path) {
    StFileDescriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        return errno;
    return fsync(folder.Get()) == 0 ? 0 : errno;
}

// The hidden folder a new package is built in before it takes its place.
class StStagingFolder {
public:
    explicit StStagingFolder(const std::filesystem::path& target) {
        // For "/a/Site.xqprojectd" the pattern is "/a/.Site.xqprojectd.XXXXXX". Staying in the
        // target's own folder normally keeps both on one file system, which a rename requires.
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer with
        // its own terminating zero.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()))
            fPath = name.data();
        else
            fError = errno;
    }
    ~StStagingFolder() {
        // The path is empty when the folder could not be made or MoveTo has given it away. In
        // other cases the folder and whatever was built in it are removed, which cleans up after
        // every early return.
        if (fPath.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    StStagingFolder(const StStagingFolder&) = delete;
    StStagingFolder& operator=(const StStagingFolder&) = delete;

    int Error() const { return fError; }
    const std::string& Path() const { return fPath; }
    // Moves the folder to target unless something is there; 0 or errno.
    int MoveTo(const std::string& target) {
        // RENAME_NOREPLACE makes the check and the move one step, so an item that appears at the
        // target at the last moment is not overwritten.
        if (renameat2(AT_FDCWD, fPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
            return errno;
        // The folder now belongs to the target; a path kept here would make the destructor look
        // for it under its old name.
        fPath.clear();
        return 0;
    }

private:
    std::string fPath;
    int fError = 0;
};

// Fills the staging folder and stops at the first errno. Members already written are not removed
// here, since the caller's StStagingFolder deletes them with the folder.
int WriteEmptyMembers(const std::string& package) {
    ObjectRef<CFDictionaryRef> data = Adopt(CreateEmptyProjectData());
    ObjectRef<CFDataRef> bytes = Adopt(data ? CreateXMLData(data) : nullptr);
    if (!bytes)
        return ENOMEM;
    if (int error = WriteNewFile(Member(package, kProjectDataMemberName), CFDataGetBytePtr(bytes),
                                 size_t(CFDataGetLength(bytes))))
        return error;
    for (const char* name : {kScratchpadMemberName, kWorksheetMemberName})
        if (int error = WriteNewFile(Member(package, name), "", 0))
            return error;
    return SyncFolder(package);
}

CFDictionaryRef CreateDictionaryFromFile(const std::string& path) {
    return static_cast<CFDictionaryRef>(
        _CFPropertyListCreateFromFilePathOfType(path, kCFPropertyListImmutable, CFDictionaryGetTypeID()));
}

// The data's format version, 0 when it has none.
SInt32 FormatVersionOf(CFDictionaryRef data) {
    SInt32 version = 0;
    auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(data, kFormatVersionKey));
    if (number && CFGetTypeID(number) == CFNumberGetTypeID())
        CFNumberGetValue(number, kCFNumberSInt32Type, &version);
    return version;
}

// Tells a stored version 0 from no version at all, which FormatVersionOf reports alike.
// ReadProjectPackage needs the difference to decide whether the package is of an older format.
bool HasFormatVersion(CFDictionaryRef data) {
    auto number = CFDictionaryGetValue(data, kFormatVersionKey);
    return number && CFGetTypeID(number) == CFNumberGetTypeID();
}

// Falls back to a second key when the first is absent. The cast proves nothing about the type, so
// ValidateProjectData checks it before using the result, which still belongs to data.
CFDictionaryRef ItemsOf(CFDictionaryRef data) {
    if (auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(data, kProjectItemsKey)))
        return items;
    return static_cast<CFDictionaryRef>(CFDictionaryGetValue(data, CFSTR("FileGroupItems")));
}

// Older projects kept the user's settings inside their data.
ObjectRef<CFDictionaryRef> CopyDocumentMetadata(CFDictionaryRef data) {
    auto metadata = data ? CFDictionaryGetValue(data, CFSTR("DocumentMetadata")) : nullptr;
    if (!metadata || CFGetTypeID(metadata) != CFDictionaryGetTypeID())
        return {};
    // The value was only looked up and data owns it, so it is not adopted as the created objects
    // are.
    return ObjectRef<CFDictionaryRef>(static_cast<CFDictionaryRef>(metadata));
}

// Whether every element of the tree names an item (strings) or is a
// collection naming one, with children that do.
bool TreeNamesItems(CFTypeRef tree, CFDictionaryRef items) {
    // With items A and B, the tree [A, {CollectionID: B, CollectionItems: [C]}] fails: A and B are
    // keys, but the nested call finds no C and its false travels up. An empty array passes.
    if (CFGetTypeID(tree) != CFArrayGetTypeID())
        return false;
    auto array = static_cast<CFArrayRef>(tree);
    for (CFIndex i = 0, n = CFArrayGetCount(array); i < n; ++i) {
        CFTypeRef element = CFArrayGetValueAtIndex(array, i);
        if (CFGetTypeID(element) == CFStringGetTypeID()) {
            if (!CFDictionaryContainsKey(items, element))
                return false;
        } else if (CFGetTypeID(element) == CFDictionaryGetTypeID()) {
            auto collection = static_cast<CFDictionaryRef>(element);
            CFTypeRef id = CFDictionaryGetValue(collection, CFSTR("CollectionID"));
            CFTypeRef children = CFDictionaryGetValue(collection, CFSTR("CollectionItems"));
            // Types are tested before use, as the data comes from a file. A collection needs both
            // an identifier present in items and a child list, even if that list is empty.
            if (!id || CFGetTypeID(id) != CFStringGetTypeID() || !CFDictionaryContainsKey(items, id) || !children ||
                !TreeNamesItems(children, items))
                return false;
        }
    }
    return true;
}

bool FileLooksLikePropertyList(const std::string& path) {
    StFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file.IsOpen())
        return false;
    char head[4096];
    size_t length = 0;
    // A read may return less than asked, so the head is collected until 4096 bytes are there. End
    // of file or an error ends the loop, and the bytes gathered so far are judged.
    while (length < sizeof head) {
        const ssize_t got = read(file.Get(), head + length, sizeof head - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += size_t(got);
    }
    return BytesLookLikePropertyList(head, length);
}

// A single-file project: an XML list may be in UTF-16 of either byte order,
// which is read as the same list in UTF-8.
CFDictionaryRef CreateDictionaryFromSingleFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first two bytes decide the path: FE FF marks big-endian UTF-16 and FF FE little-endian.
    // Files with neither mark, binary lists among them, are left to the ordinary reader.
    const bool bigEndian = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
    const bool littleEndian = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    if (!bigEndian && !littleEndian)
        return CreateDictionaryFromFile(path);
    // Starts two bytes in, because the byte order mark is not part of the text.
    auto text = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()) + 2,
                                              CFIndex(bytes.size() - 2),
                                              bigEndian ? kCFStringEncodingUTF16BE : kCFStringEncodingUTF16LE, false));
    if (!text)
        return nullptr;
    std::string utf8 = CFStringGetUTF8(text);
    // The declaration no longer says what the bytes are.
    if (const size_t declared = utf8.find("encoding=\"UTF-16\""); declared != std::string::npos)
        utf8.replace(declared, 16, "encoding=\"UTF-8\"");
    auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(utf8.data()), CFIndex(utf8.size())));
    if (!data)
        return nullptr;
    CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
    // Callers cast and use the result as a dictionary, so a list with another kind of root is
    // released, being +1, and reported as null.
    if (list && CFGetTypeID(list) != CFDictionaryGetTypeID()) {
        CFRelease(list);
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(list);
}

// The first bytes of the text, at most length, never cutting a character in two.
std::string TruncatedUTF8(const std::string& text, size_t length) {
    if (text.size() <= length)
        return text;
    // Continuation bytes have the form 10xxxxxx, so the cut moves back until it stands before the
    // start of a character. For "aé" (61 C3 A9) and length 2, byte 2 is A9, so length drops to 1,
    // where C3 starts a character, and "a" remains. The index is valid because the text is longer
    // than length.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

OSStatus ReplaceMember(const std::string& path, CFPropertyListRef list) {
    // The bytes are made before the file is touched, so a list that cannot be written as XML
    // leaves the old member in place.
    ObjectRef<CFDataRef> bytes = Adopt(CreateXMLData(list));
    if (!bytes)
        return coreFoundationUnknownErr;
    const int error = ReplaceFileAtomically(path, CFDataGetBytePtr(bytes), size_t(CFDataGetLength(bytes)));
    return error ? StatusOfErrno(error) : OSStatus(noErr);
}

}  // namespace

// The result is +1 for the caller. The dictionary retains its values through the callbacks, so the
// local references may let go of theirs on return. An empty items dictionary and an empty tree
// also satisfy ValidateProjectData.
CFDictionaryRef CreateEmptyProjectData() {
    const SInt32 version = kProjectFormatVersion;
    ObjectRef<CFNumberRef> number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &version));
    ObjectRef<CFDictionaryRef> items =
        Adopt(CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                 &kCFTypeDictionaryValueCallBacks));
    ObjectRef<CFArrayRef> tree = Adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    if (!number || !items || !tree)
        return nullptr;
    const void* keys[] = {kDocumentTypeKey, kFormatVersionKey, kProjectItemsKey, kHierarchyDataKey};
    const void* values[] = {CFSTR("Project"), number.Get(), items.Get(), tree.Get()};
    return CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

OSStatus CreateProjectPackage(const std::string& path) {
    if (!HasPackageName(path))
        return kNotAProjectFileErr;
    struct stat existing;
    // An early answer that saves building a package in vain. It does not reserve the name; the
    // rename in MoveTo settles that.
    if (lstat(path.c_str(), &existing) == 0)
        return dupFNErr;
    StStagingFolder staging{std::filesystem::path(path)};
    if (staging.Error())
        return StatusOfErrno(staging.Error());
    if (int error = WriteEmptyMembers(staging.Path()))
        return StatusOfErrno(error);
    // The members are complete and flushed before the package gets its real name, so nobody finds
    // a half-filled package there. A name taken in the meantime gives the same dupFNErr as the
    // check above.
    if (int error = staging.MoveTo(path))
        return error == EEXIST || error == ENOTEMPTY ? OSStatus(dupFNErr) : StatusOfErrno(error);
    if (int error = SyncFolder(std::filesystem::path(path).parent_path().string()))
        return StatusOfErrno(error);
    return noErr;
}

OSStatus ReadProjectPackage(const std::string& path, ProjectPackageContents* out) {
    struct stat info;
    // stat follows symbolic links, so a link to a package folder is read like the folder, provided
    // the link's own name has the extension.
    if (stat(path.c_str(), &info) != 0)
        return StatusOfErrno(errno);
    if (!S_ISDIR(info.st_mode) || !HasPackageName(path))
        return kNotAProjectFileErr;
    ProjectPackageContents contents;
    const std::string dataPath = Member(path, kProjectDataMemberName);
    // A package without the data member is still readable and leaves projectData null. A member
    // that exists but yields no dictionary is damage.
    if (access(dataPath.c_str(), F_OK) == 0) {
        contents.projectData = Adopt(CreateDictionaryFromFile(dataPath));
        if (!contents.projectData)
            return kDamagedProjectDataErr;
        if (HasFormatVersion(contents.projectData)) {
            contents.version = FormatVersionOf(contents.projectData);
            // Tested before validation, so that a newer layout is reported as newer and not as
            // damaged.
            if (contents.version > kProjectFormatVersion)
                return kNewerProjectFormatErr;
            contents.olderFormat = contents.version < kProjectFormatVersion;
            contents.versionFromPackage = true;
        }
        if (OSStatus status = ValidateProjectData(contents.projectData))
            return status;
    }
    // An older package takes its settings from inside the data; the others have one settings
    // member per login. Absent settings, or no login name, leave settings null and do not fail the
    // read.
    if (contents.olderFormat) {
        contents.settings = CopyDocumentMetadata(contents.projectData);
    } else {
        std::string settingsName;
        if (ProjectSettingsMemberName(&settingsName) == noErr)
            contents.settings = Adopt(CreateDictionaryFromFile(Member(path, settingsName)));
    }
    *out = std::move(contents);
    return noErr;
}

OSStatus ReadProjectFile(const std::string& path, ProjectPackageContents* out) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return StatusOfErrno(errno);
    if (S_ISDIR(info.st_mode))
        return ReadProjectPackage(path, out);
    if (!S_ISREG(info.st_mode) || !FileLooksLikePropertyList(path))
        return kNotAProjectFileErr;
    ProjectPackageContents contents;
    contents.singleFile = true;
    contents.projectData = Adopt(CreateDictionaryFromSingleFile(path));
    if (!contents.projectData)
        return kDamagedProjectDataErr;
    // A file without a version counts as 0 here, so only a number above kProjectFormatVersion is
    // turned away.
    contents.version = FormatVersionOf(contents.projectData);
    if (contents.version > kProjectFormatVersion)
        return kNewerProjectFormatErr;
    contents.olderFormat = true;  // every single file is of an older form, whatever it says
    if (OSStatus status = ValidateProjectData(contents.projectData))
        return status;
    contents.settings = CopyDocumentMetadata(contents.projectData);
    *out = std::move(contents);
    return noErr;
}

bool BytesLookLikePropertyList(const void* bytes, size_t length) {
    const auto* data = static_cast<const char*>(bytes);
    // Caps the search, so a caller with the whole file in memory gets the same answer as one that
    // passes just the first 4096 bytes.
    length = std::min<size_t>(length, 4096);
    if (length >= 8 && std::memcmp(data, "bplist00", 8) == 0)
        return true;
    const std::string_view text(data, length);
    auto containsBoth = [&](const std::string& a, const std::string& b) {
        return text.find(a) != std::string_view::npos && text.find(b) != std::string_view::npos;
    };
    // Spells an ASCII word in UTF-16: "<p" becomes 00 3C 00 70 in big-endian order and 3C 00 70 00
    // in little-endian. A std::string carries its length, so the zero bytes take part in the
    // search.
    auto wide = [](const char* ascii, bool bigEndian) {
        std::string out;
        for (const char* c = ascii; *c; ++c) {
            out += bigEndian ? '\0' : *c;
            out += bigEndian ? *c : '\0';
        }
        return out;
    };
    return containsBoth("<?xml", "<plist") || containsBoth(wide("<?xml", true), wide("<plist", true)) ||
           containsBoth(wide("<?xml", false), wide("<plist", false));
}

// Null data is valid, as a package may have none. Otherwise the items must be a dictionary of
// dictionaries, and a tree, if there is one, may name only those items.
OSStatus ValidateProjectData(CFDictionaryRef data) {
    if (!data)
        return noErr;
    CFDictionaryRef items = ItemsOf(data);
    if (!items || CFGetTypeID(items) != CFDictionaryGetTypeID())
        return kDamagedProjectDataErr;
    bool allDictionaries = true;
    // The callback cannot stop the walk or return a value, so it clears a flag through the context
    // pointer. The lambda captures nothing, which lets it serve as a plain C function.
    CFDictionaryApplyFunction(
        items,
        [](const void*, const void* value, void* context) {
            if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID())
                *static_cast<bool*>(context) = false;
        },
        &allDictionaries);
    if (!allDictionaries)
        return kDamagedProjectDataErr;
    CFTypeRef tree = CFDictionaryGetValue(data, kHierarchyDataKey);
    if (!tree)
        return noErr;
    return TreeNamesItems(tree, items) ? OSStatus(noErr) : OSStatus(kDamagedProjectDataErr);
}

std::string ProjectBackupName(const std::string& name) {
    constexpr size_t kMaximumName = 255;
    const std::string suffix = "-backup";
    const size_t dot = name.rfind('.');
    // A dot in first place starts a hidden name and not an extension, so ".site" becomes
    // ".site-backup".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    std::string base = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot + 1) : std::string();
    // Room is counted in bytes. For "Site.xqprojectd" it is 255 - 1 - 10 - 7 = 237, so the base
    // stays whole and the result is "Site-backup.xqprojectd"; a longer base is shortened while
    // suffix and extension are kept.
    const size_t room = hasExtension ? kMaximumName - 1 - extension.size() - suffix.size()
                                     : kMaximumName - suffix.size();
    if (base.size() > room)
        base = TruncatedUTF8(base, room);
    return hasExtension ? base + suffix + "." + extension : base + suffix;
}

std::string UniqueNameInFolder(const std::string& folder, const std::string& name) {
    struct stat info;
    if (lstat(Member(folder, name).c_str(), &info) != 0)
        return name;
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string base = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    // Numbering starts at 2 and goes before the extension: "Site.xqprojectd", then "Site
    // 2.xqprojectd", then "Site 3.xqprojectd". The name is only free at the moment of the check,
    // so whoever uses it must still create it without replacing.
    for (int n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n) + extension;
        if (lstat(Member(folder, candidate).c_str(), &info) != 0)
            return candidate;
    }
}

OSStatus CopyProjectAside(const std::string& path, std::string* backupPath) {
    const std::filesystem::path source(path);
    const std::string folder = source.parent_path().string();
    const std::string target = Member(folder, UniqueNameInFolder(folder, ProjectBackupName(source.filename().string())));
    // Built under a hidden name and renamed into place, so that a failed copy leaves nothing.
    StStagingFolder staging{std::filesystem::path(target)};
    if (staging.Error())
        return StatusOfErrno(staging.Error());
    std::error_code error;
    // The staging folder already exists and the project may be a single file, so the copy gets a
    // name of its own inside it.
    const std::string inside = staging.Path() + "/copy";
    std::filesystem::copy(source, inside,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          error);
    if (error)
        return StatusOfErrno(error.value());
    // Only the inner copy moves, so MoveTo is not used. The staging object keeps its path, and its
    // destructor removes the emptied folder, or the unmoved copy if the rename failed.
    if (renameat2(AT_FDCWD, inside.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        return errno == EEXIST ? OSStatus(dupFNErr) : StatusOfErrno(errno);
    if (backupPath)
        *backupPath = target;
    return noErr;
}

// Only works out a path and creates nothing. "Site.xml" gives "Site.xqprojectd" in the same
// folder, or "Site 2.xqprojectd" when that is taken.
std::string ConvertedPackagePath(const std::string& singleFilePath) {
    const std::filesystem::path source(singleFilePath);
    const std::string folder = source.parent_path().string();
    std::string base = source.filename().string();
    if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0)
        base.resize(dot);
    return Member(folder, UniqueNameInFolder(folder, base + "." + CFStringGetUTF8(kProjectPackageExtension)));
}

OSStatus WriteProjectData(const std::string& packagePath, CFDictionaryRef projectData) {
    // Null is refused here, whereas WriteProjectSettings takes it as a request to delete: a
    // project can do without settings, but its data is not dropped by a save.
    if (!projectData)
        return kNoProjectDataToSaveErr;
    return ReplaceMember(Member(packagePath, kProjectDataMemberName), projectData);
}

OSStatus WriteProjectSettings(const std::string& packagePath, CFDictionaryRef settings) {
    std::string name;
    if (OSStatus status = ProjectSettingsMemberName(&name))
        return status;
    // A settings member that is already gone counts as deleted, so ENOENT is success.
    if (!settings)
        return unlink(Member(packagePath, name).c_str()) == 0 || errno == ENOENT ? OSStatus(noErr)
                                                                                : StatusOfErrno(errno);
    return ReplaceMember(Member(packagePath, name), settings);
}

std::string CurrentLoginName() {
    // getpwuid_r puts the account's strings in this buffer, so it must live until pw_name has been
    // copied into the returned string.
    std::vector<char> buffer(16384);
    passwd account{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &account, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return found->pw_name;
}

OSStatus ProjectSettingsMemberName(std::string* out) {
    // The name keeps each user's settings apart in a shared package: login "user1" gives
    // "user1.xqprojectsettings". An empty login is an error, since all such users would otherwise
    // share one file.
    const std::string login = CurrentLoginName();
    if (login.empty())
        return kEmptyLoginNameErr;
    *out = login + ".xqprojectsettings";
    return noErr;
}

CFURLRef NewFileURL(const std::string& path, bool isFolder) {
    if (path.empty())
        return nullptr;
    auto string = Adopt(CFStringCreateWithUTF8(path));
    // The caller states whether the path is a folder, so the item need not exist yet. The URL is
    // +1, and null when no string could be made from the path.
    return string ? CFURLCreateWithFileSystemPath(nullptr, string, kCFURLPOSIXPathStyle, isFolder) : nullptr;
}
