/*
 * Keeps a file's URL together with what is derived from it: a cached FSRef, the classic type and
 * the creator. Setting a new URL or FSRef replaces the URL, renews or drops the cached reference
 * and then reads type and creator again. The create methods first look for an existing item at the
 * URL and accept it where its kind fits. Otherwise they split the URL into parent folder and leaf
 * name, make the item there and cache its reference. Callers own the results of the Copy methods.
 */
#include "scripting/AEFileRecord.h"

#include "CoreFoundation/CFData.h"
#include "CoreServices/FileErrors.h"
#include "foundation/FileTypeTests.h"
#include "foundation/FileUtilities.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectRef.h"

#include <cstring>

namespace {

void Zero(FSRef* ref) {
    if (ref)
        std::memset(ref, 0, sizeof *ref);
}

// Runs before any early return in the create methods, so a caller that gets an error finds a
// zeroed reference and created false. Either pointer may be null.
void ResetOutputs(FSRef* out, bool* created) {
    Zero(out);
    if (created)
        *created = false;
}

bool HasName(NSString* name) { return name && CFStringGetLength(name) > 0; }

}  // namespace

AEFileRecord::AEFileRecord() = default;

AEFileRecord::AEFileRecord(NSURL* newURL) { SetURL(newURL); }

AEFileRecord::AEFileRecord(const AEFileRecord& other) { *this = other; }

AEFileRecord& AEFileRecord::operator=(const AEFileRecord& other) {
    if (this == &other)
        return *this;
    // The copy holds the absolute form of the URL, so it no longer depends on a base.
    // CopyAbsoluteURL hands over a retained object, which Adopt takes without retaining again.
    url = Adopt(other.CopyAbsoluteURL());
    fsRefValid = other.fsRefValid;
    fsRef = other.fsRef;
    // Type and creator are copied, not read again, so a type set through SetFileType survives the
    // copy.
    fileType = other.fileType;
    creator = other.creator;
    return *this;
}

AEFileRecord::~AEFileRecord() = default;

void AEFileRecord::Clear() {
    url = nullptr;
    ForgetFSRef();
    ResetTypeAndCreator();
}

AEFileRecord& AEFileRecord::ResetTypeAndCreator() {
    fileType = typeWildCard;
    creator = 0;
    return *this;
}

void AEFileRecord::UpdateTypeAndCreator() { ReadTypeAndCreator(); }

bool AEFileRecord::IsValidFile() const { return NSURLExtensions::isValidFileURL(url, nullptr); }

NSURL* AEFileRecord::CopyAbsoluteURL() const {
    if (!url)
        return nullptr;
    NSURL* absolute = url->absoluteURL();
    // absoluteURL does not give ownership; the retain provides the reference the caller must
    // release.
    if (absolute)
        absolute->retain();
    return absolute;
}

NSString* AEFileRecord::CopyLeafName(OSErr* err) const {
    NSString* name = url ? NSURLExtensions::leafName(url) : nullptr;
    if (!HasName(name)) {
        if (err)
            *err = fnfErr;
        return nullptr;
    }
    if (err)
        *err = noErr;
    name->retain();
    return name;
}

const FSRef* AEFileRecord::GetFSRef() {
    if (!fsRefValid) {
        // Failure is not remembered: while the item does not exist, each call tries again, so a
        // file created later is found.
        fsRefValid = NSURLExtensions::isValidFileURL(url, &fsRef);
        if (!fsRefValid)
            Zero(&fsRef);
    }
    return &fsRef;
}

UInt16 AEFileRecord::GetFinderFlags() {
    const FSRef* ref = GetFSRef();
    // The answer 0 can mean either that no flag is set or that the flags could not be read.
    if (!FSIsFSRefValid(ref))
        return 0;
    FSCatalogInfo info{};
    if (FSGetCatalogInfo(ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    return reinterpret_cast<const FileInfo*>(info.finderInfo)->finderFlags;
}

void AEFileRecord::SetURL(NSURL* newURL) {
    // The URL is stored first because the type and creator are read from the item it names, and
    // the old reference belongs to the previous URL.
    url = newURL;
    ForgetFSRef();
    UpdateTypeAndCreator();
}

void AEFileRecord::SetFSRef(const FSRef* ref) {
    // ref may be the pointer GetFSRef returned, which points into this record; it is used here
    // before fsRef is touched.
    url = ref ? NSURLExtensions::URLFromFSRef(ref) : nullptr;
    // A reference is cached only together with a URL, so the two cannot name different items after
    // this call.
    if (ref && url) {
        fsRef = *ref;
        fsRefValid = true;
    } else {
        ForgetFSRef();
    }
    UpdateTypeAndCreator();
}

OSErr AEFileRecord::PutAsFileURLParam(AERecord* target, AEKeyword key) const {
    if (!url || !target)
        return paramErr;
    // The absolute URL: the bytes of a relative one would lose its base.
    NSURL* absolute = url->absoluteURL();
    if (!absolute)
        return coreFoundationUnknownErr;
    auto bytes = Adopt(CFURLCreateData(kCFAllocatorDefault, absolute, kCFStringEncodingUTF8, true));
    if (!bytes)
        return coreFoundationUnknownErr;
    return AEPutParamPtr(target, key, typeFileURL, CFDataGetBytePtr(bytes), CFDataGetLength(bytes));
}

// The item itself need not exist, but its parent must, and must be a folder. Both outputs are what
// the File Manager's create calls take.
OSErr AEFileRecord::ParentAndName(FSRef* parent, HFSUniStr255* name) const {
    NSURL* parentURL = NSURLExtensions::parentURL(url);
    if (!parentURL || !NSURLExtensions::isValidFileURL(parentURL, parent) || !FSRefIsFolder(parent))
        return dirNFErr;
    NSString* leaf = NSURLExtensions::leafName(url);
    if (!HasName(leaf))
        return coreFoundationUnknownErr;
    return FSGetHFSUniStrFromString(leaf, name);
}

OSErr AEFileRecord::CreateFile(OSType newCreator, OSType newFileType, UInt16 setFlags, UInt16 clearFlags,
                               FSRef* out, bool* created) {
    ResetOutputs(out, created);
    if (!url)
        return paramErr;
    FSRef existing{};
    // An item already there counts as success: created stays false, and the requested type and
    // creator are not applied to it.
    if (NSURLExtensions::isValidFileURL(url, &existing)) {
        if (SetFinderFlags(&existing, setFlags, clearFlags) == noErr) {
            fsRef = existing;
            fsRefValid = true;
            if (out)
                *out = existing;
        }
        return noErr;
    }
    FSRef parent{};
    HFSUniStr255 name{};
    if (OSErr err = ParentAndName(&parent, &name); err != noErr)
        return err;
    // The wildcard asks for the type held by the record, for example one given through
    // SetFileType. A type of 0 is not replaced, which lets CreateTextFile ask for no type at all.
    if (newFileType == typeWildCard)
        newFileType = fileType;
    FSCatalogInfo info{};
    auto* finder = reinterpret_cast<FileInfo*>(info.finderInfo);
    finder->fileType = newFileType;
    finder->fileCreator = newCreator;
    // A flag in both masks ends up clear: set 0x0006 with clear 0x0002 gives 0x0004.
    finder->finderFlags = setFlags & ~clearFlags;
    // With type, creator and flags all zero there is nothing to store, so the file is created
    // without Finder information.
    const bool withInfo = finder->fileType || finder->fileCreator || finder->finderFlags;
    FSRef made{};
    OSErr err = FSCreateFileUnicode(&parent, name.length, name.unicode, withInfo ? kFSCatInfoFinderInfo : kFSCatInfoNone,
                                    withInfo ? &info : nullptr, &made, nullptr);
    if (err == noErr) {
        fsRef = made;
        fsRefValid = true;
        if (out)
            *out = made;
        if (created)
            *created = true;
    }
    return err;
}

OSErr AEFileRecord::CreateTextFile(UInt16 setFlags, UInt16 clearFlags, FSRef* out, bool* created) {
    ResetOutputs(out, created);
    if (!url)
        return paramErr;
    OSErr err = noErr;
    // A null name means CopyLeafName has put fnfErr into err, which is then returned.
    auto name = Adopt(CopyLeafName(&err));
    if (!name)
        return err;
    const bool namedAsText = FileNameIsText(name);
    if (namedAsText) {
        // Neither type nor creator: the name says what the file is.
        return CreateFile(0, 0, setFlags, clearFlags, out, created);
    }
    return CreateFile(kAEFileRecordTextCreator, FourCharCodeFromText("TEXT"), setFlags, clearFlags, out, created);
}

OSErr AEFileRecord::CreateFolder(UInt16 setFlags, UInt16 clearFlags, FSRef* out, bool* created) {
    ResetOutputs(out, created);
    if (!url)
        return paramErr;
    FSRef existing{};
    if (NSURLExtensions::isValidFileURL(url, &existing)) {
        // The reference is cached before the folder test, so after kAEFileRecordNotAFolderErr it
        // still names the file that was found.
        fsRef = existing;
        fsRefValid = true;
        if (!FSRefIsFolder(&existing))
            return kAEFileRecordNotAFolderErr;
        if (SetFinderFlags(&existing, setFlags, clearFlags) == noErr && out)
            *out = existing;
        return noErr;
    }
    FSRef parent{};
    HFSUniStr255 name{};
    if (OSErr err = ParentAndName(&parent, &name); err != noErr)
        return err;
    FSCatalogInfo info{};
    auto* finder = reinterpret_cast<FolderInfo*>(info.finderInfo);
    finder->finderFlags = setFlags & ~clearFlags;
    const bool withInfo = finder->finderFlags != 0;
    FSRef made{};
    OSErr err = FSCreateDirectoryUnicode(&parent, name.length, name.unicode,
                                         withInfo ? kFSCatInfoFinderInfo : kFSCatInfoNone, withInfo ? &info : nullptr,
                                         &made, nullptr, nullptr);
    if (err == noErr) {
        fsRef = made;
        fsRefValid = true;
        if (out)
            *out = made;
        if (created)
            *created = true;
    }
    return err;
}

OSErr AEFileRecord::SetFinderFlags(const FSRef* ref, UInt16 set, UInt16 clear) {
    FSCatalogInfo info{};
    // The whole Finder information is read first because it is written back as a block; type,
    // creator and the other fields thus keep their values.
    if (OSErr err = FSGetCatalogInfo(ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr); err != noErr)
        return err;
    // The flags sit at the same offset in file and folder information.
    auto* finder = reinterpret_cast<FileInfo*>(info.finderInfo);
    // Clearing comes last and wins. Flags 0x0100 with set 0x0040 and clear 0x0100 become 0x0040;
    // if nothing changes, the write is skipped.
    const UInt16 flags = UInt16((finder->finderFlags | set) & ~clear);
    if (flags == finder->finderFlags)
        return noErr;
    finder->finderFlags = flags;
    return FSSetCatalogInfo(ref, kFSCatInfoFinderInfo, &info);
}

// Flag and bytes are reset together, since GetFSRef hands out the address of fsRef and callers
// would otherwise see the old reference.
void AEFileRecord::ForgetFSRef() {
    fsRefValid = false;
    Zero(&fsRef);
}
