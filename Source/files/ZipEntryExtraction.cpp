// The extraction of one member of a zip archive: into a private temporary
// file, into a folder tree, or into text. A member's AppleDouble companion
// ("__MACOSX/…/._name"), when the archive has one, is written beside the
// member as "._name", where this system keeps a file's resource fork.

#include "files/ZipArchiveReader.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFUUID.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "Posix/StFileDescriptor.h"
#include "files/OwnedCF.h"
#include "files/ZipReaderHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Null until SetZipEntryTextReader stores a function. It is atomic, so one thread may store while
// another loads; CopyZipEntryText loads it once and uses that value for the whole call.
std::atomic<ZipEntryTextReader> gTextReader{nullptr};

void SetStatus(OSStatus* status, OSStatus value) {
    if (status)
        *status = value;
}

// What the three extractions share: the member's parts, record and bytes.
struct MemberContents {
    OwnedCF<CFStringRef> archivePath;
    OwnedCF<CFStringRef> entryPath;
    OwnedCF<CFStringRef> name;  // the URL's name, else the entry's
    OwnedCF<CFDictionaryRef> record;
    OwnedCF<CFDataRef> data;
    OwnedCF<CFDataRef> companion;  // null without one
};

// Cuts at each separator character and keeps empty parts: "/a//b" at "/" gives "", "a", "", "b",
// and an empty text gives one empty part. The result has at least one element, which lets
// ExtractZipEntryIntoFolder call pop_back without a check.
std::vector<std::string> SplitAt(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find_first_of(separators, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// An entry path that could lead out of the folder it is extracted into: a
// ".." component (between either separator, as archivers of other systems
// write them), or an absolute path, with or without a drive letter.
bool IsEscapingEntryPath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\')
        return true;
    if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return true;
    // Whole components are compared, so "a\..\b" is refused while "a..b" and "..a" pass.
    for (const std::string& component : SplitAt(path, "/\\"))
        if (component == "..")
            return true;
    return false;
}

// One plain file name: not empty, no separator, not "." or "..".
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Fills `out` from a member URL: splits the URL, opens the archive, finds the entry's record, then
// reads its bytes and those of the companion. After a failure `out` may be partly filled, and the
// callers drop it.
OSStatus ReadMember(CFURLRef member, MemberContents* out) {
    if (!URLIsZipFileURL(member))
        return paramErr;
    CFStringRef archivePath = nullptr;
    CFStringRef entryPath = nullptr;
    CFStringRef name = nullptr;
    bool parsed = CopyZipFileURLParts(member, &archivePath, &entryPath, &name);
    // Taken into owners before `parsed` is looked at, so that strings handed back by a failed
    // split are released too.
    out->archivePath = Own(archivePath);
    out->entryPath = Own(entryPath);
    out->name = Own(name ? name : (entryPath ? CopyZipEntryName(entryPath) : nullptr));
    if (!parsed || !out->name)
        return coreFoundationUnknownErr;
    FSRef archive;
    if (_FSPathMakeRef(CFStringGetUTF8(out->archivePath.get()), 0, &archive, nullptr) != noErr)
        return fnfErr;
    OSStatus status = noErr;
    // Create hands back a helper object even when it fails, so success is judged by the status,
    // and the pointer is owned from the start.
    std::unique_ptr<ZipReaderHelper> handle(ZipReaderHelper::Create(&archive, &status));
    if (status != noErr)
        return status;
    out->record = Own(handle->CopyEntryForPath(out->entryPath.get(), &status));
    if (!out->record)
        return status;
    out->data = Own(handle->CopyEntryData(out->record.get(), &status));
    if (!out->data)
        return status;
    // A missing companion is no error: the lookup reports into `found`, which nothing reads, and
    // `status` stays untouched. Once a companion record exists, though, failing to read its bytes
    // fails the whole member.
    auto companionPath = Own(AppleDoubleEntryPath(out->entryPath.get()));
    OSStatus found = noErr;
    auto companionRecord = Own(companionPath ? handle->CopyEntryForPath(companionPath.get(), &found) : nullptr);
    if (companionRecord) {
        out->companion = Own(handle->CopyEntryData(companionRecord.get(), &status));
        if (!out->companion)
            return status;
    }
    return noErr;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped: with 10 bytes
// left and 4 written, the next call gets the last 6. An interrupted call is repeated, and a return
// of zero counts as an error, as the loop could otherwise spin forever. Empty data succeeds
// without a write.
OSStatus WriteAll(int descriptor, CFDataRef data) {
    const UInt8* bytes = CFDataGetBytePtr(data);
    size_t left = static_cast<size_t>(CFDataGetLength(data));
    while (left > 0) {
        ssize_t wrote = write(descriptor, bytes, left);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return ioErr;
        bytes += wrote;
        left -= static_cast<size_t>(wrote);
    }
    return noErr;
}

// Writes the bytes into the file `name` of the open folder, never through a
// link; `exclusive` makes a new file only the user may read.
OSStatus WriteFileInFolder(int folder, const std::string& name, CFDataRef data, bool exclusive) {
    // O_EXCL fails on a name already taken, while O_TRUNC empties an existing file first, so no
    // tail of longer old contents remains. The umask still narrows the mode passed to openat.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    StFileDescriptor file(openat(folder, name.c_str(), flags, exclusive ? 0600 : 0666));
    if (!file.IsOpen())
        return ioErr;
    OSStatus status = WriteAll(file.Get(), data);
    // Closing can report a write error that came late, so its result counts, but it does not
    // replace an earlier error.
    if (file.Close() != 0 && status == noErr)
        status = ioErr;
    return status;
}

// The companion is written only after the member succeeded: "a.txt" is followed by "._a.txt" in
// the same folder, under the same `exclusive` rule.
OSStatus WriteMember(int folder, const MemberContents& member, bool exclusive) {
    std::string name = CFStringGetUTF8(member.name.get());
    OSStatus status = WriteFileInFolder(folder, name, member.data.get(), exclusive);
    if (status == noErr && member.companion)
        status = WriteFileInFolder(folder, "._" + name, member.companion.get(), exclusive);
    return status;
}

OSStatus ReferenceOf(const std::string& path, FSRef* out) {
    return _FSPathMakeRef(path, kFSPathMakeRefDoNotFollowLeafSymlink, out, nullptr);
}

// Opens (making it when missing) each folder of the path below `folder`,
// following no link; "" and "." are skipped. The innermost folder's
// descriptor and path.
OSStatus OpenFolderPath(const std::string& base, const std::vector<std::string>& components, StFileDescriptor* out,
                        std::string* outPath) {
    // Only `base` may be reached through links, since this open has no O_NOFOLLOW. From here each
    // folder is opened relative to its parent's descriptor, so renaming a folder higher up cannot
    // redirect the walk.
    StFileDescriptor current(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.IsOpen())
        return fnfErr;
    std::string path = base;
    for (const std::string& component : components) {
        if (component.empty() || component == ".")
            continue;
        if (component == "..")
            return paramErr;
        // EEXIST is accepted because the folder may be there from an earlier extraction. If the
        // name belongs to a plain file or a link instead, the openat below fails on O_DIRECTORY or
        // O_NOFOLLOW.
        if (mkdirat(current.Get(), component.c_str(), 0777) != 0 && errno != EEXIST)
            return ioErr;
        StFileDescriptor inner(openat(current.Get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!inner.IsOpen())
            return ioErr;
        current = std::move(inner);
        path += "/" + component;
    }
    *out = std::move(current);
    *outPath = path;
    return noErr;
}

// Joins an identifier, a dash and a fresh UUID, then the member's extension. If no UUID can be
// made the process id takes its place; such names can repeat, and the O_EXCL open then fails with
// ioErr.
std::string TemporaryFileName(CFStringRef memberName) {
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFStringRef identifier = bundle ? CFBundleGetIdentifier(bundle) : nullptr;
    auto uuid = Own(CFUUIDCreate(kCFAllocatorDefault));
    auto uuidText = Own(uuid ? CFUUIDCreateString(kCFAllocatorDefault, uuid.get()) : nullptr);
    std::string name = identifier ? CFStringGetUTF8(identifier) : std::string("Quillet");
    name += "-" + (uuidText ? CFStringGetUTF8(uuidText.get()) : std::to_string(getpid()));
    std::string member = CFStringGetUTF8(memberName);
    // The last dot decides: "a.tar.gz" keeps ".gz". ".profile" (dot at 0), "a." (nothing after the
    // dot) and an extension of more than 32 bytes, dot included, keep nothing.
    size_t dot = member.rfind('.');
    // Only an extension that is part of one plain name is kept.
    if (dot != std::string::npos && dot > 0 && dot + 1 < member.size() &&
        member.find('/', dot) == std::string::npos && member.size() - dot <= 32)
        name += member.substr(dot);
    return name;
}

// rmdir removes only an empty folder, so both files go first. Results are ignored: there may be no
// companion to unlink, and a folder in which something else was left just stays.
void DeleteExtracted(const std::string& folder, const std::string& name) {
    unlink((folder + "/" + name).c_str());
    unlink((folder + "/._" + name).c_str());
    rmdir(folder.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------

void SetZipEntryTextReader(ZipEntryTextReader reader) { gTextReader.store(reader); }

OSStatus ExtractZipEntryToTemporaryFile(CFURLRef member, FSRef* outFile, CFAbsoluteTime* outDate) {
    if (outDate)
        *outDate = 0;
    if (!outFile)
        return paramErr;
    MemberContents contents;
    OSStatus status = ReadMember(member, &contents);
    if (status != noErr)
        return status;
    std::string folderPath = Folders::TemporaryItemsFolder();
    // An empty path becomes descriptor -1 and so ends in the same fnfErr as a folder that cannot
    // be opened.
    StFileDescriptor folder(folderPath.empty() ? -1 : open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        return fnfErr;
    std::string name = TemporaryFileName(contents.name.get());
    StFileDescriptor file(openat(folder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.IsOpen())
        return ioErr;
    status = WriteAll(file.Get(), contents.data.get());
    if (file.Close() != 0 && status == noErr)
        status = ioErr;
    if (status == noErr && contents.companion)
        status = WriteFileInFolder(folder.Get(), "._" + name, contents.companion.get(), true);
    if (status == noErr)
        status = ReferenceOf(folderPath + "/" + name, outFile);
    if (status != noErr)
        return status;
    // The record's date comes first; the time of the file just written is only a fallback. st_mtim
    // counts from 1970 and CFAbsoluteTime from 2001, 978307200 seconds later, so 978307260 becomes
    // 60.
    if (outDate) {
        CFTypeRef date = CFDictionaryGetValue(contents.record.get(), kZipEntryModificationDateKey);
        struct stat info {};
        if (date && CFGetTypeID(date) == CFDateGetTypeID())
            *outDate = CFDateGetAbsoluteTime(static_cast<CFDateRef>(date));
        else if (stat((folderPath + "/" + name).c_str(), &info) == 0)
            *outDate = static_cast<CFAbsoluteTime>(info.st_mtim.tv_sec) - kCFAbsoluteTimeIntervalSince1970;
    }
    return noErr;
}

// Rebuilds the archive's own path and the entry's path as folders below `folder`: entry "t/x.txt"
// of "/Users/a/b.zip" lands in "Users/a/b.zip/t/x.txt" there. An existing file of that name is
// overwritten.
OSStatus ExtractZipEntryIntoFolder(CFURLRef member, const FSRef* folder, FSRef* outFile) {
    if (!folder || !outFile)
        return paramErr;
    MemberContents contents;
    OSStatus status = ReadMember(member, &contents);
    if (status != noErr)
        return status;
    std::string entryPath = CFStringGetUTF8(contents.entryPath.get());
    std::string name = CFStringGetUTF8(contents.name.get());
    if (IsEscapingEntryPath(entryPath) || !IsPlainFileName(name))
        return paramErr;
    std::vector<std::string> components =
        SplitAt(CFStringGetUTF8(contents.archivePath.get()) + "/" + entryPath, "/");
    components.pop_back();
    // IsEscapingEntryPath saw only the entry path, so this covers the archive path's components.
    // OpenFolderPath refuses ".." too, but by then it may have made the folders that come before
    // it.
    for (const std::string& component : components)
        if (component == "..")
            return paramErr;
    StFileDescriptor inner;
    std::string innerPath;
    status = OpenFolderPath(_FSRefGetPath(folder), components, &inner, &innerPath);
    if (status == noErr)
        status = WriteMember(inner.Get(), contents, false);
    if (status == noErr)
        status = ReferenceOf(innerPath + "/" + name, outFile);
    return status;
}

// Extracts the member into a folder of its own, lets the installed reader turn the file into text,
// deletes the file and the folder, then translates what the reader found into the out values. A
// null result comes with an error in `status`, if given.
CFStringRef CopyZipEntryText(CFURLRef member, const void*, UInt32* outEncoding, UInt32* outLineBreaks,
                             UInt32* outFormat, OSStatus* status) {
    if (outEncoding)
        *outEncoding = 0xFFFF;
    if (outLineBreaks)
        *outLineBreaks = 0;
    SetStatus(status, noErr);
    ZipEntryTextReader reader = gTextReader.load();
    if (!reader) {
        SetStatus(status, unimpErr);
        return nullptr;
    }
    MemberContents contents;
    OSStatus read = ReadMember(member, &contents);
    if (read != noErr) {
        SetStatus(status, read);
        return nullptr;
    }
    // Each read gets a folder of its own inside "ZipExtractor", so that two
    // reads of one member at once never write or delete each other's file.
    std::string extractor;
    if (Folders::TemporaryItemsFolder().empty()) {
        SetStatus(status, fnfErr);
        return nullptr;
    }
    extractor = Folders::TemporaryItemsFolder() + "/ZipExtractor";
    if (mkdir(extractor.c_str(), 0700) != 0 && errno != EEXIST) {
        SetStatus(status, ioErr);
        return nullptr;
    }
    std::string folderTemplate = extractor + "/read-XXXXXX";
    if (!mkdtemp(folderTemplate.data())) {
        SetStatus(status, ioErr);
        return nullptr;
    }
    const std::string& folderPath = folderTemplate;
    std::string name = CFStringGetUTF8(contents.name.get());
    // An unusable name is replaced here rather than refused, as the file lives only until the
    // reader has seen it.
    if (!IsPlainFileName(name))
        name = "member";
    contents.name = Own(CFStringCreateWithUTF8(name));
    StFileDescriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    OSStatus written = folder.IsOpen() ? WriteMember(folder.Get(), contents, true) : ioErr;
    FSRef file;
    if (written == noErr)
        written = ReferenceOf(folderPath + "/" + name, &file);
    CFStringRef text = nullptr;
    ZipEntryTextReading reading;
    if (written == noErr)
        text = reader(&file, &reading, &written);
    // Runs whether or not writing and reading succeeded, and before the returns below, so that
    // both outcomes pass through the cleanup.
    DeleteExtracted(folderPath, name);
    if (!text) {
        // A null text with noErr from the reader still has to reach the caller as a failure.
        SetStatus(status, written == noErr ? coreFoundationUnknownErr : written);
        return nullptr;
    }
    if (outLineBreaks)
        *outLineBreaks = reading.lineBreakKind;
    // Clears bits 16 to 23 for the choice of encoding below, so 0x00120103 is treated as 0x103;
    // outFormat gets the unmasked value.
    SInt32 format = reading.fileKind & ~0x00FF0000;
    if (outFormat)
        *outFormat = static_cast<UInt32>(reading.fileKind);
    if (outEncoding) {
        switch (format) {
        case 0: *outEncoding = 0; break;
        case 1: *outEncoding = '16nb'; break;
        case 2: *outEncoding = '61nb'; break;
        case 3:
        case 5: *outEncoding = '08nb'; break;
        case 0x101: *outEncoding = 'ut16'; break;
        case 0x102: *outEncoding = '61tu'; break;
        case 0x103: *outEncoding = 'utf8'; break;
        default: *outEncoding = reading.encodingFound; break;
        }
    }
    return text;
}
