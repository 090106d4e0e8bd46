/*
 * Works on files and folders named by FSRef: finds or creates folders and temporary files, writes,
 * copies, trashes and deletes items, and answers questions about kind, permissions, owner, volume
 * and lock state. Results come back as an OSStatus with the value in an out parameter, while the
 * yes-or-no questions turn a failed lookup into a plain answer. Where the File Manager calls do
 * not suffice, a reference is turned into a path for POSIX calls, and errno comes back as a
 * status. Folder creation goes through FindOrCreateSubfolder one level at a time, so the
 * application's temporary folder and longer relative paths share its checks and its private mode.
 * The code keeps no changing state of its own; the one cached object is a constant array of
 * resource keys.
 */
#include "foundation/FileUtilities.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFStream.h"
#include "CoreServices/DateTimeUtils.h"
#include "CoreServices/LaunchServicesItemInfo.h"
#include "CoreServices/Trash.h"
#include "DiskArbitration/DiskArbitration.h"
#include "HIToolbox/Dialogs.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSFileManagerCopying.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSURLResourceValues.h"
#include "Foundation/NSURLVolumeValues.h"
#include "Multiprocessing/Multiprocessing.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/FSRefHolder.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The string list behind the delete alert: item 1 is the question with a place for the name, 2 the
// explanation, 3 the delete button, 4 the cancel button.
constexpr SInt16 kDeleteQuestionList = 501;
// FSRefUnlinkPath works only for paths that fit here with their terminating zero; a longer one
// comes back as FSRefMakePath's error.
constexpr size_t kUnlinkPathBufferSize = 2048;

// Shifts an errno value into the status range kept for POSIX errors, so it cannot be mistaken for
// a File Manager code. Passing 0 would give the bare base, which is not noErr.
OSStatus POSIXStatus(int error) { return kPOSIXErrorStatusBase + error; }

// Accepts null, so functions with an optional reference can call it without testing first.
void ZeroRef(FSRef* ref) {
    if (ref)
        memset(ref, 0, sizeof *ref);
}

// The path of a reference, or "" with the reference's status.
std::string PathOf(const FSRef* item, OSStatus* status, size_t bufferSize = PATH_MAX) {
    // The buffer bounds the path: FSRefMakePath fails rather than cut a path short, so a caller
    // sees the whole path or an error status.
    std::vector<UInt8> buffer(bufferSize);
    *status = FSRefMakePath(item, buffer.data(), static_cast<UInt32>(buffer.size()));
    return *status == noErr ? std::string(reinterpret_cast<const char*>(buffer.data())) : std::string();
}

// A name given as a string, checked to be one item's name.
OSStatus SingleName(CFStringRef name, HFSUniStr255* out) {
    // Refusing anything but a single name keeps a string with a path in it from reaching outside
    // the folder it is meant for.
    if (!IsSingleFileName(name))
        return bdNamErr;
    return FSGetHFSUniStrFromString(name, out);
}

// Replaces a file's contents atomically; its permissions, owner and extended
// attributes stay (see _CFWriteWholeFile).
OSStatus ReplaceFileContents(const FSRef* file, const void* bytes, CFIndex length) {
    OSStatus status;
    const std::string path = PathOf(file, &status);
    if (status != noErr)
        return status;
    // A failure that left errno at 0 is reported as EIO, so the caller still gets a real error
    // number on top of the base.
    if (!_CFWriteWholeFile(path, bytes, length))
        return POSIXStatus(errno ? errno : EIO);
    return noErr;
}

// ---------------------------------------------------------------------------
// Lock state.

bool IsImmutable(const std::string& path) {
    // The mask tells whether the file system reports the immutable attribute at all. Without that
    // bit a clear attribute means "unknown", not "unlocked", so the code goes on to the ioctl.
    struct statx extended;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &extended) == 0 &&
        (extended.stx_attributes_mask & STATX_ATTR_IMMUTABLE))
        return extended.stx_attributes & STATX_ATTR_IMMUTABLE;
    // The older way asks an open descriptor; only files and folders are asked.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return false;
    // O_NONBLOCK and O_NOCTTY cover the moment between stat and open, when something else could
    // take the path: the open then neither waits on a FIFO nor acquires a terminal.
    int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return false;
    int flags = 0;
    // A file system that does not know this request makes ioctl fail, which counts as not
    // immutable.
    bool immutable = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
    close(descriptor);
    return immutable;
}

// Whether the volume value can be read; its value in *value.
bool VolumeValue(CFURLRef url, NSString* key, bool* value) {
    // When the value cannot be read, *value is left alone, so the caller's initial value stands. A
    // value that is not a number counts as read and gives false.
    id number = nullptr;
    if (!NSURLVolumeValues::getResourceValue(url, &number, key, nullptr) || !number)
        return false;
    *value = NSDynamicCast<NSNumber>(number) ? NSDynamicCast<NSNumber>(number)->boolValue() : false;
    return true;
}

// Compares the real and effective group first, because getgroups need not list the effective one,
// then the supplementary groups.
bool ProcessIsInGroup(gid_t group) {
    if (group == getgid() || group == getegid())
        return true;
    int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // The count is taken again because this call returns how many were really stored. If it fails
    // it returns -1, the loop does not run, and the answer is false.
    count = getgroups(count, groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Accounts.

NSString* CopyUserName(uid_t user) {
    // The caller owns the returned string. Any failed lookup, including an entry too big for the
    // buffer, falls back to the number in decimal, so an account with id 1234 and no name gives
    // "1234".
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return const_cast<NSString*>(CFStringCreateWithUTF8(found->pw_name));
    return const_cast<NSString*>(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%lu"),
                                                          static_cast<unsigned long>(user)));
}

// Follows CopyUserName for groups, with the same decimal fallback and the same ownership.
NSString* CopyGroupName(gid_t group) {
    struct group entry;
    struct group* found = nullptr;
    std::vector<char> buffer(16384);
    if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
        return const_cast<NSString*>(CFStringCreateWithUTF8(found->gr_name));
    return const_cast<NSString*>(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%lu"),
                                                          static_cast<unsigned long>(group)));
}

// Packs a four-character string with the first character in the highest byte: "APPL" goes 0x41,
// 0x4150, 0x415050, 0x4150504C. Anything that is not a string of exactly four units gives 0, which
// GetPackageInfo takes as "no type".
OSType FourCharCodeOf(CFTypeRef value) {
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return 0;
    std::u16string_view units = static_cast<CFStringRef>(value)->view();
    if (units.size() != 4)
        return 0;
    OSType code = 0;
    // Each unit must fit one byte, so one above 0xFF becomes '?' instead of spilling into its
    // neighbours.
    for (char16_t unit : units)
        code = (code << 8) | (unit < 256 ? static_cast<OSType>(unit) : OSType('?'));
    return code;
}

// The bundle's package type and creator: the Info.plist's, else its PkgInfo file's.
bool GetPackageInfo(CFURLRef bundleURL, OSType* type, OSType* creator) {
    // True means only that a bundle object could be made; type and creator may both still be 0.
    ObjectRef<CFBundleRef> bundle = Adopt(CFBundleCreate(kCFAllocatorDefault, bundleURL));
    if (!bundle)
        return false;
    *type = FourCharCodeOf(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundlePackageType")));
    *creator = FourCharCodeOf(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleSignature")));
    // Only a missing type sends the code to PkgInfo, which then replaces the creator as well. A
    // file of "APPLabcd" gives type 'APPL' and creator 'abcd'.
    if (*type == 0) {
        std::ifstream pkgInfo(_CFURLGetFileSystemPath(bundleURL) + "/Contents/PkgInfo", std::ios::binary);
        unsigned char bytes[8];
        // All eight bytes must be there; a shorter or absent file leaves the Info.plist's values
        // in place.
        if (pkgInfo.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
            *type = (OSType(bytes[0]) << 24) | (OSType(bytes[1]) << 16) | (OSType(bytes[2]) << 8) | bytes[3];
            *creator = (OSType(bytes[4]) << 24) | (OSType(bytes[5]) << 16) | (OSType(bytes[6]) << 8) | bytes[7];
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Asking to delete.

// Asks whether to delete the item at once; the deletion's status or -128.
OSStatus AskToDelete(const FSRef* item) {
    // Every failure before the answer is thrown, not returned, so MoveToTrashAskingToDelete can
    // tell "could not ask" from the deletion's own status.
    FSRefHolder holder(item);
    NSString* name = holder.GetName();
    ObjectRef<CFStringRef> format =
        Adopt(CFStringCreateFromStringListResource(kCFAllocatorDefault, kDeleteQuestionList, 1));
    ObjectRef<CFStringRef> explanation =
        Adopt(CFStringCreateFromStringListResource(kCFAllocatorDefault, kDeleteQuestionList, 2));
    ObjectRef<CFStringRef> deleteTitle =
        Adopt(CFStringCreateFromStringListResource(kCFAllocatorDefault, kDeleteQuestionList, 3));
    ObjectRef<CFStringRef> cancelTitle =
        Adopt(CFStringCreateFromStringListResource(kCFAllocatorDefault, kDeleteQuestionList, 4));
    // The explanation is left out of this check, so the alert can appear without it; the question
    // and both button titles are required.
    for (CFStringRef text : {format.Get(), deleteTitle.Get(), cancelTitle.Get()})
        if (!text || CFStringGetLength(text) == 0)
            throw StdException(CODE_LOCATION, coreFoundationUnknownErr);
    if (!name)
        throw StdException(CODE_LOCATION, fnfErr);
    ObjectRef<CFStringRef> message = Adopt(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, format, name));
    if (!message)
        throw StdException(CODE_LOCATION, coreFoundationUnknownErr);
    AlertStdCFStringAlertParamRec parameters;
    OSStatus status = GetStandardAlertDefaultParams(&parameters, kStdCFStringAlertVersionOne);
    if (status != noErr)
        throw StdException(CODE_LOCATION, status);
    parameters.defaultText = deleteTitle;
    parameters.cancelText = cancelTitle;
    parameters.defaultButton = kAlertStdAlertOKButton;
    parameters.cancelButton = kAlertStdAlertCancelButton;
    DialogRef alert = nullptr;
    status = CreateStandardAlert(kAlertNoteAlert, message, explanation, &parameters, &alert);
    if (status != noErr)
        throw StdException(CODE_LOCATION, status);
    // Starts as the cancel button, so a run that reports no button cannot lead to a deletion.
    DialogItemIndex hit = kAlertStdAlertCancelButton;
    status = RunStandardAlert(alert, GetEscapeKeyAlertFilter(), &hit);
    if (status != noErr)
        throw StdException(CODE_LOCATION, status);
    // Only the OK button deletes; the other one, or a dismissed alert, keeps the item.
    if (hit != kAlertStdAlertOKButton)
        return userCanceledErr;
    return FSRefDelete(item);
}

}  // namespace

// ---------------------------------------------------------------------------
// Folders and temporary files.

OSStatus GetTemporaryFolder(FSRef* outFolder) {
    // The folder must already exist: a missing path and a path that is not a folder both give
    // dirNFErr, with the reference zeroed.
    if (!outFolder)
        return paramErr;
    NSString* path = NSTemporaryDirectory();
    if (!path)
        return dirNFErr;
    Boolean isFolder = false;
    if (_FSPathMakeRef(CFStringGetUTF8(path), kFSPathMakeRefDefaultOptions, outFolder, &isFolder) != noErr ||
        !isFolder) {
        ZeroRef(outFolder);
        return dirNFErr;
    }
    return noErr;
}

// The wanted name is tried first, even with makeUnique; another name is looked for only when that
// one is taken. On failure outFile is zeroed and no new file stays behind.
OSStatus CreateTemporaryFile(CFStringRef name, bool makeUnique, FSRef* outFile) {
    ZeroRef(outFile);
    if (!name)
        return paramErr;
    HFSUniStr255 candidate;
    OSStatus status = SingleName(name, &candidate);
    if (status != noErr)
        return status;
    FSRef folder;
    status = GetTemporaryFolder(&folder);
    if (status != noErr)
        return status;
    const std::string folderPath = _FSRefGetPath(&folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        ObjectRef<CFStringRef> leaf =
            Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, candidate.unicode, candidate.length));
        const std::string path = folderPath + "/" + CFStringGetUTF8(leaf);
        // O_CREAT with O_EXCL makes the test for the name and the creation one step, so an
        // existing file or symbolic link is never opened or overwritten.
        int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            if (errno != EEXIST)
                return OSStatusFromErrno(errno);
            if (!makeUnique)
                return dupFNErr;
            // MakeUniqueFileNameInFolder reads the old name while it writes the new one, so the
            // old name is copied out of candidate first.
            HFSUniStr255 taken = candidate;
            status = MakeUniqueFileNameInFolder(&folder, &taken, &candidate);
            if (status != noErr)
                return status;
            continue;  // someone may take that name first: try again
        }
        // Whatever the file-creation mask: owner read and write, nothing for others.
        struct stat info;
        // With a umask of 0277 the file is created as 0400; adding 0600 and clearing 0077 makes it
        // 0600. The status is worked out before close, which could change errno.
        status = fstat(descriptor, &info) == 0 && fchmod(descriptor, ((info.st_mode | 0600) & ~0077) & 07777) == 0
                     ? OSStatus(noErr)
                     : OSStatusFromErrno(errno);
        close(descriptor);
        if (status == noErr)
            status = _FSPathMakeRef(path, kFSPathMakeRefDoNotFollowLeafSymlink, outFile, nullptr);
        if (status != noErr) {
            // Without a reference the caller could not find the file to remove it, so it is
            // removed here.
            unlink(path.c_str());
            ZeroRef(outFile);
        }
        return status;
    }
    // Reached only when 100 names in a row were taken by the time they were opened.
    return dupFNErr;
}

// Goes down from the domain's temporary-items folder to one named by the main bundle's identifier,
// then to the subfolder if one is given. Fails when the program has no bundle identifier, and
// outFolder stays zeroed on every failure.
OSStatus GetApplicationTemporaryFolder(SInt16 domain, bool create, CFStringRef subfolder, FSRef* outFolder) {
    if (!outFolder)
        return paramErr;
    ZeroRef(outFolder);
    FSRef folder;
    OSStatus status = FSFindFolder(domain, kTemporaryItemsInCacheDataFolderType, create, &folder);
    if (status != noErr)
        return status;
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFStringRef identifier = bundle ? CFBundleGetIdentifier(bundle) : nullptr;
    if (!identifier)
        return coreFoundationUnknownErr;
    std::vector<CFStringRef> names{identifier};
    if (subfolder && CFStringGetLength(subfolder) > 0)
        names.push_back(subfolder);
    for (CFStringRef name : names) {
        HFSUniStr255 hfsName;
        status = SingleName(name, &hfsName);
        FSRef inner;
        if (status == noErr)
            status = FindOrCreateSubfolder(&hfsName, &folder, create, &inner);
        if (status != noErr)
            return status;
        // Each folder found becomes the parent for the next name, so the order of names is the
        // order of nesting.
        folder = inner;
    }
    *outFolder = folder;
    return noErr;
}

// An existing folder is returned with its permissions untouched; only the creation path sets the
// mode. A missing folder with create off gives dirNFErr, and an item of another kind gives
// errFSNotAFolder.
OSStatus FindOrCreateSubfolder(const HFSUniStr255* name, const FSRef* parent, bool create, FSRef* outFolder) {
    if (!name || !outFolder)
        return paramErr;
    FSRef found;
    OSStatus status = FSMakeFSRefUnicode(parent, name->length, name->unicode, kTextEncodingUnknown, &found);
    if (status == noErr) {
        if (!FSRefIsFolder(&found))
            return errFSNotAFolder;
        *outFolder = found;
        return noErr;
    }
    // Only "not found" leads to creation; any other lookup error is handed back, since it does not
    // show that the name is free.
    if (status != fnfErr)
        return status;
    if (!create)
        return dirNFErr;
    OSStatus pathStatus;
    const std::string parentPath = PathOf(parent, &pathStatus);
    if (pathStatus != noErr)
        return pathStatus;
    ObjectRef<CFStringRef> leaf = Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, name->unicode, name->length));
    // A parent of "/" is turned into "", so the result is "/name" and not "//name".
    const std::string path = (parentPath == "/" ? "" : parentPath) + "/" + CFStringGetUTF8(leaf);
    // EEXIST is accepted because another process may have made the folder since the lookup; the
    // second lookup below then decides whether it really is a folder.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return OSStatusFromErrno(errno);
    status = FSMakeFSRefUnicode(parent, name->length, name->unicode, kTextEncodingUnknown, &found);
    if (status != noErr)
        return status;
    if (!FSRefIsFolder(&found))
        return errFSNotAFolder;  // something else took the name meanwhile
    // mkdir's mode is cut by the umask, so 0277 would leave 0500. Setting 0700 and clearing 0077
    // gives 0700 whatever the mask.
    status = FSRefChangePermissionMode(&found, 0700, 0077);
    if (status == noErr)
        *outFolder = found;
    return status;
}

// Creates each missing folder of a slash-separated path below root. With lastIsFolder false the
// last component is taken as a file name and dropped. Folders made before a failure are left in
// place.
OSStatus FindOrCreateFolderPath(const FSRef* root, CFStringRef relativePath, bool lastIsFolder, FSRef* outFolder) {
    if (!root || !outFolder || !relativePath || CFStringGetLength(relativePath) == 0)
        return paramErr;
    std::u16string_view path = relativePath->view();
    std::vector<std::u16string_view> components;
    // Splits at every slash and keeps empty pieces: "a//b/c.txt" gives "a", "", "b", "c.txt".
    // Without a slash the whole path is one component, so the list has at least one entry.
    for (size_t start = 0;;) {
        size_t slash = path.find(u'/', start);
        components.push_back(path.substr(start, slash == std::u16string_view::npos ? std::u16string_view::npos
                                                                                    : slash - start));
        if (slash == std::u16string_view::npos)
            break;
        start = slash + 1;
    }
    if (!lastIsFolder)
        components.pop_back();
    // A lone file name needs no folder: nothing is created and outFolder is not written.
    if (components.empty())
        return noErr;
    FSRef current = *root;
    for (std::u16string_view component : components) {
        // Skipping empty components also means a leading slash is ignored, so "/a/b" is still
        // taken from root.
        if (component.empty() || component == u".")
            continue;
        // A ".." component keeps this paramErr and ends the walk, so a path cannot climb out of
        // root by name.
        OSStatus status = paramErr;
        if (component != u"..") {
            ObjectRef<CFStringRef> name = Adopt(CFStringCreateWithCharacters(
                kCFAllocatorDefault, reinterpret_cast<const UniChar*>(component.data()),
                static_cast<CFIndex>(component.size())));
            HFSUniStr255 hfsName;
            status = name ? FSGetHFSUniStrFromString(name, &hfsName) : OSStatus(coreFoundationUnknownErr);
            FSRef next;
            if (status == noErr)
                status = FindOrCreateSubfolder(&hfsName, &current, true, &next);
            if (status == noErr)
                current = next;
        }
        if (status != noErr) {
            ZeroRef(outFolder);
            return status;
        }
    }
    *outFolder = current;
    return noErr;
}

// ---------------------------------------------------------------------------
// Writing, copying and removing.

OSStatus WriteDataToFSRef(const FSRef* file, CFDataRef data) {
    if (!data)
        return paramErr;
    return ReplaceFileContents(file, CFDataGetBytePtr(data), CFDataGetLength(data));
}

// Writes the text as UTF-8. The string is held in a local because ReplaceFileContents takes a bare
// pointer into it.
OSStatus WriteStringToFSRef(const FSRef* file, CFStringRef text) {
    if (!text)
        return paramErr;
    const std::string bytes = CFStringGetUTF8(text);
    return ReplaceFileContents(file, bytes.data(), static_cast<CFIndex>(bytes.size()));
}

// Makes a reference to an item that already exists in the parent; FSMakeFSRefUnicode gives fnfErr
// when there is none.
OSStatus FSRefMakeChild(const FSRef* parent, CFStringRef name, FSRef* outChild) {
    if (!name || !outChild)
        return paramErr;
    HFSUniStr255 hfsName;
    OSStatus status = SingleName(name, &hfsName);
    if (status != noErr)
        return status;
    return FSMakeFSRefUnicode(parent, hfsName.length, hfsName.unicode, kTextEncodingUnknown, outChild);
}

// Copies under newName, or under the source's own name when newName is null. A null item or folder
// gives coreFoundationUnknownErr.
OSStatus FSRefCopyToFolder(const FSRef* item, const FSRef* folder, CFStringRef newName, FSRef* outCopy) {
    ZeroRef(outCopy);
    ObjectRef<CFURLRef> source = Adopt(item ? CFURLCreateFromFSRef(kCFAllocatorDefault, item) : nullptr);
    ObjectRef<CFURLRef> destinationFolder = Adopt(folder ? CFURLCreateFromFSRef(kCFAllocatorDefault, folder) : nullptr);
    if (!source || !destinationFolder)
        return coreFoundationUnknownErr;
    ObjectRef<CFStringRef> name(newName);
    if (!name)
        name = Adopt(CFURLCopyLastPathComponent(source));
    // Also covers the name taken from the source, so the destination is always directly inside the
    // folder.
    if (!name || CFStringGetLength(name) == 0 || !IsSingleFileName(name))
        return bdNamErr;
    ObjectRef<CFURLRef> destination =
        Adopt(CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, destinationFolder, name, false));
    if (!destination)
        return coreFoundationUnknownErr;
    NSError* error = nullptr;
    if (!_NSFileManagerCopyItemAtURL(source, destination, &error))
        return error ? NSErrorOSStatus::asOSStatus(error) : OSStatus(coreFoundationUnknownErr);
    // The copy is already on disk here; fnfErr then says only that no reference to it could be
    // made.
    if (outCopy && FSRefMakeChild(folder, name, outCopy) != noErr) {
        ZeroRef(outCopy);
        return fnfErr;
    }
    return noErr;
}

OSStatus FSRefMoveToTrash(const FSRef* item, FSRef* outTrashedItem) {
    return FSMoveObjectToTrashSync(item, outTrashedItem, kFSFileOperationDefaultOptions);
}

// Falls back to asking for an immediate deletion when the Trash cannot take the item. After the
// question the status is that of the deletion, or userCanceledErr when the user keeps the item.
OSStatus MoveToTrashAskingToDelete(const FSRef* item) {
    OSStatus status = FSRefMoveToTrash(item, nullptr);
    // Only these three errors lead to the question; success and other failures go straight back to
    // the caller.
    if (status != afpAccessDenied && status != dirNFErr && status != fnfErr)
        return status;
    // An alert cannot be run from a preemptive task, so there the Trash's error is the answer.
    if (MPTaskIsPreemptive(MPCurrentTaskID()))
        return status;
    try {
        return AskToDelete(item);
    } catch (const Exception& exception) {
        // A question that could not be asked is logged, and the caller gets the original Trash
        // error, not the alert's.
        exception.Log(false);
    } catch (NSException* exception) {
        StdException(CODE_LOCATION, kNSErrorAttachedErr).Log(false);
        (void)exception;
    }
    return status;
}

// A busy item gets a second try through unlink, which removes the name while open descriptors keep
// the contents. Folders gain nothing from it, as unlink does not remove directories.
OSStatus FSRefDelete(const FSRef* item) {
    OSStatus status = FSDeleteObject(item);
    if (status == fBsyErr)
        status = FSRefUnlinkPath(item);
    return status;
}

OSStatus FSRefUnlinkPath(const FSRef* item) {
    OSStatus status;
    const std::string path = PathOf(item, &status, kUnlinkPathBufferSize);
    if (status != noErr)
        return status;
    return unlink(path.c_str()) == 0 ? OSStatus(noErr) : POSIXStatus(errno);
}

// ---------------------------------------------------------------------------
// Questions about an item.

OSStatus FSRefGetParent(const FSRef* item, FSRef* outParent) {
    // The root folder has no parent: for it the call succeeds with a zeroed reference, so code
    // climbing upwards must test for that and not only for an error.
    if (!outParent)
        return paramErr;
    FSCatalogInfo info;
    OSStatus status = FSGetCatalogInfo(item, kFSCatInfoNodeID, &info, nullptr, nullptr, outParent);
    if (status == noErr && info.nodeID == fsRtDirID)
        ZeroRef(outParent);
    return status;
}

bool FSRefIsFolder(const FSRef* item) {
    FSCatalogInfo info;
    return FSGetCatalogInfo(item, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
           (info.nodeFlags & kFSNodeIsDirectoryMask);
}

bool FSRefIsPackage(const FSRef* item) {
    LSItemInfoRecord info;
    return LSCopyItemInfoForRef(item, kLSRequestBasicFlagsOnly, &info) == noErr && (info.flags & kLSItemInfoIsPackage);
}

// An application here is a folder that forms a bundle of type 'APPL'; a plain executable file is
// not one. outCreator is also filled in for bundles of other types, so it says nothing without the
// result.
bool FSRefIsApplication(const FSRef* item, OSType* outCreator) {
    if (outCreator)
        *outCreator = 0;
    ObjectRef<CFURLRef> url = Adopt(item ? CFURLCreateFromFSRef(kCFAllocatorDefault, item) : nullptr);
    OSType type = 0, creator = 0;
    if (!url || !FSRefIsFolder(item) || !GetPackageInfo(url, &type, &creator))
        return false;
    if (outCreator)
        *outCreator = creator;
    return type == 'APPL';
}

OSStatus FSRefGetPOSIXMode(const FSRef* item, UInt16* outMode) {
    if (!outMode)
        return paramErr;
    OSStatus status;
    const std::string path = PathOf(item, &status);
    if (status != noErr)
        return status;
    struct stat info;
    // stat follows symbolic links, so the mode is the target's. It includes the file type bits,
    // such as 0100644 for a plain file, which FSRefIsRegularFile depends on.
    if (stat(path.c_str(), &info) != 0)
        return POSIXStatus(errno);
    *outMode = static_cast<UInt16>(info.st_mode);
    return noErr;
}

bool FSRefIsRegularFile(const FSRef* item) {
    UInt16 mode = 0;
    return FSRefGetPOSIXMode(item, &mode) == noErr && S_ISREG(mode);
}

OSStatus FSRefGetContentModificationDate(const FSRef* item, CFAbsoluteTime* outDate) {
    if (!outDate)
        return paramErr;
    *outDate = 0;
    FSCatalogInfo info;
    OSStatus status = FSGetCatalogInfo(item, kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr);
    if (status == noErr)
        status = UCConvertUTCDateTimeToCFAbsoluteTime(&info.contentModDate, outDate);
    return status;
}

// Only the field named by kFSCatInfoContentMod is filled in, and the same mask keeps the rest of
// the uninitialised record from being used.
OSStatus FSRefSetContentModificationDate(const FSRef* item, CFAbsoluteTime date) {
    FSCatalogInfo info;
    OSStatus status = UCConvertCFAbsoluteTimeToUTCDateTime(date, &info.contentModDate);
    if (status == noErr)
        status = FSSetCatalogInfo(item, kFSCatInfoContentMod, &info);
    return status;
}

// The mode is required, the two ids are optional. On a failed lookup the mode is 0 and the ids are
// not written.
OSStatus FSRefGetPermissions(const FSRef* item, UInt16* outMode, UInt32* outUserID, UInt32* outGroupID) {
    if (!outMode)
        return paramErr;
    *outMode = 0;
    FSCatalogInfo info;
    OSStatus status = FSGetCatalogInfo(item, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr);
    if (status != noErr)
        return status;
    *outMode = info.permissions.mode;
    if (outUserID)
        *outUserID = info.permissions.userID;
    if (outGroupID)
        *outGroupID = info.permissions.groupID;
    return noErr;
}

OSStatus FSRefChangePermissionMode(const FSRef* item, UInt16 setBits, UInt16 clearBits) {
    FSCatalogInfo info;
    OSStatus status = FSGetCatalogInfo(item, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr);
    if (status != noErr)
        return status;
    // Bits are set before they are cleared, so a bit in both arguments ends up clear. For example
    // 0755 with set 0700 and clear 0077 gives 0700.
    info.permissions.mode = static_cast<UInt16>((info.permissions.mode | setBits) & ~clearBits);
    return FSSetCatalogInfo(item, kFSCatInfoPermissions, &info);
}

// Each out parameter is optional, but at least one must be given. The caller owns the returned
// names.
OSStatus FSRefCopyOwnerAndGroupNames(const FSRef* item, NSString** outOwner, NSString** outGroup,
                                     bool* outUserIsOwner, bool* outUserIsInGroup) {
    if (!outOwner && !outGroup && !outUserIsOwner && !outUserIsInGroup)
        return paramErr;
    UInt16 mode;
    UInt32 owner, group;
    OSStatus status = FSRefGetPermissions(item, &mode, &owner, &group);
    if (status != noErr)
        return status;
    if (outOwner)
        *outOwner = CopyUserName(owner);
    if (outGroup)
        *outGroup = CopyGroupName(group);
    if (outUserIsOwner)
        *outUserIsOwner = getuid() == owner;
    // Compares the real primary group only; supplementary groups do not count here, unlike in
    // ProcessIsInGroup.
    if (outUserIsInGroup)
        *outUserIsInGroup = getgid() == group;
    return noErr;
}

mode_t GetUmask() {
    // The kernel tells it without changing it; setting it and putting it back
    // would leave other threads a moment of creating files unmasked.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        unsigned mask = 0;
        // The mask is printed in octal, so "0022" is read as 022, which is 18. The space in the
        // pattern also matches the tab after the colon.
        if (sscanf(line.c_str(), "Umask: %o", &mask) == 1)
            return static_cast<mode_t>(mask);
    }
    // umask can be read only by setting it, so this pair is kept for when /proc cannot tell.
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// A volume that cannot be asked counts as local, because isLocal starts as true and the lookup
// must succeed as well.
bool FSRefIsOnRemoteVolume(const FSRef* item) {
    ObjectRef<CFURLRef> url = Adopt(item ? CFURLCreateFromFSRef(kCFAllocatorDefault, item) : nullptr);
    bool isLocal = true;
    return url && VolumeValue(url, NSURLVolumeIsLocalKey, &isLocal) && !isLocal;
}

bool FSRefIsOnStrongfuseVolume(const FSRef* item) {
    ObjectRef<CFURLRef> url = Adopt(item ? CFURLCreateFromFSRef(kCFAllocatorDefault, item) : nullptr);
    if (!url)
        return false;
    ObjectRef<DASessionRef> session = Adopt(DASessionCreate(kCFAllocatorDefault));
    // Each step runs only if the one before gave an object, so a failure anywhere ends as a null
    // description and the answer false.
    ObjectRef<DADiskRef> disk = Adopt(session ? DADiskCreateFromVolumePath(kCFAllocatorDefault, session, url)
                                              : nullptr);
    ObjectRef<CFDictionaryRef> description = Adopt(disk ? DADiskCopyDescription(disk) : nullptr);
    if (!description)
        return false;
    CFTypeRef kind = CFDictionaryGetValue(description, kDADiskDescriptionVolumeKindKey);
    // The type is checked before the comparison because a description's values can be of different
    // Core Foundation types.
    return kind && CFGetTypeID(kind) == CFStringGetTypeID() && CFEqual(kind, CFSTR("strongfuse"));
}

// Finds why a file cannot be written, the first reason that applies winning: immutable flag,
// read-only volume, permissions, group. A URL without a file path, or a file that access allows,
// is writable at once.
SInt32 FileLockState(CFURLRef url) {
    const std::string path = url && url->isFileURL() ? _CFURLGetFileSystemPath(url) : std::string();
    if (path.empty() || access(path.c_str(), W_OK) == 0)
        return kFileLockStateWritable;
    struct stat info;
    const bool examined = stat(path.c_str(), &info) == 0;
    if (examined && IsImmutable(path))
        return kFileLockStateLocked;
    bool isLocal = true;
    // info holds nothing useful unless stat succeeded, so this return must stay ahead of the mode
    // tests. Files on remote volumes are reported as writable without looking at their mode bits.
    if (!examined || (VolumeValue(url, NSURLVolumeIsLocalKey, &isLocal) && !isLocal))
        return kFileLockStateWritable;
    bool isReadOnly = false;
    if (VolumeValue(url, NSURLVolumeIsReadOnlyKey, &isReadOnly) && isReadOnly)
        return kFileLockStateReadOnlyVolume;
    // The mode would let this user write and yet access refused, so the cause lies elsewhere and
    // the group is not to blame.
    if ((info.st_mode & S_IWOTH) || (info.st_uid == getuid() && (info.st_mode & S_IWUSR)))
        return kFileLockStateNotWritable;
    // For another user's file of mode 0664, a process outside the file's group stops here; with
    // mode 0644 a member of the group goes on and gets kFileLockStateNotWritable below.
    if (!ProcessIsInGroup(info.st_gid))
        return kFileLockStateNotInGroup;
    return (info.st_mode & S_IWGRP) ? kFileLockStateWritable : kFileLockStateNotWritable;
}

CFArrayRef GetFileKindResourceKeys() {
    // Built once, on the first call; C++ makes that safe when threads arrive together. The array
    // is made immortal and shared, so callers must not release it.
    static const CFArrayRef keys = [] {
        const void* values[] = {NSURLNameKey, NSURLIsRegularFileKey, NSURLTypeIdentifierKey, NSURLFileSizeKey,
                                kNSURLFinderInfoKey};
        // The 5 must match the number of keys listed above.
        CFArrayRef made = CFArrayCreate(kCFAllocatorDefault, values, 5, &kCFTypeArrayCallBacks);
        made->makeImmortal();
        return made;
    }();
    return keys;
}
