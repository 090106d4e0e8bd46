#pragma once
// The File Manager: file references (FSRef), catalog information, making and
// deleting items, and the standard folders.
//
// An FSRef keeps the platform's size (80 bytes) and is copied by value. Inside
// it holds the item's device and inode, an id into a process-wide table of
// canonical paths, and a check value keyed with a secret of the process, so a
// reference made elsewhere (or made up) is refused. A reference stays valid as
// long as its path still names the same device and inode: a deleted item, an
// item renamed away, or a file replaced by another at the same path (a new
// inode) all make it invalid; the code must then make a new one from the path.
//
// Finder information (types, creators, flags) is read from the extended
// attribute "user.com.apple.FinderInfo" when present and is zero otherwise.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/DateTimeUtils.h"
#include "CoreServices/FileErrors.h"

#include <string>

using FSVolumeRefNum = SInt16;
using UniCharCount = unsigned long;
using TextEncoding = UInt32;
using FSCatalogInfoBitmap = UInt32;
using ByteCount = unsigned long;
struct FSSpec;
using FSSpecPtr = FSSpec*;

struct FSRef {
    UInt8 hidden[80];
};
using FSRefPtr = FSRef*;
static_assert(sizeof(FSRef) == 80);

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};
using ConstHFSUniStr255Param = const HFSUniStr255*;

struct FSPermissionInfo {
    UInt32 userID;
    UInt32 groupID;
    UInt8 reserved1;
    UInt8 userAccess;
    UInt16 mode;  // the whole st_mode, type bits included
    UInt32 reserved2;
};

// The Finder information of a file, as it sits in FSCatalogInfo.finderInfo
// (host byte order there; big-endian in the extended attribute).
struct FileInfo {
    OSType fileType;
    OSType fileCreator;
    UInt16 finderFlags;
    SInt16 locationV;
    SInt16 locationH;
    UInt16 reservedField;
};
struct FolderInfo {
    SInt16 windowBounds[4];
    UInt16 finderFlags;
    SInt16 locationV;
    SInt16 locationH;
    UInt16 reservedField;
};
static_assert(sizeof(FileInfo) == 16 && sizeof(FolderInfo) == 16);

struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt8 sharingFlags;
    UInt8 userPrivileges;
    UInt8 reserved1;
    UInt8 reserved2;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    FSPermissionInfo permissions;
    UInt8 finderInfo[16];
    UInt8 extFinderInfo[16];
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
    UInt64 rsrcLogicalSize;
    UInt64 rsrcPhysicalSize;
    UInt32 valence;
    TextEncoding textEncodingHint;
};
using FSCatalogInfoPtr = FSCatalogInfo*;

enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoTextEncoding = 0x00000001,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoAttrMod = 0x00000080,
    kFSCatInfoAccessDate = 0x00000100,
    kFSCatInfoBackupDate = 0x00000200,
    kFSCatInfoPermissions = 0x00000400,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoFinderXInfo = 0x00001000,
    kFSCatInfoValence = 0x00002000,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
    kFSCatInfoSharingFlags = 0x00010000,
    kFSCatInfoUserPrivs = 0x00020000,
    kFSCatInfoUserAccess = 0x00080000,
    kFSCatInfoAllDates = 0x000003E0,
    kFSCatInfoGettableInfo = 0x0003FFFF,
    kFSCatInfoSettableInfo = 0x00001FE3,
};

enum : UInt16 {
    kFSNodeLockedMask = 0x0001,
    kFSNodeIsDirectoryMask = 0x0010,
    kFSNodeHardLinkMask = 0x0020,
};

// Finder flags.
enum : UInt16 {
    kIsOnDesk = 0x0001,
    kColor = 0x000E,
    kIsShared = 0x0040,
    kHasNoINITs = 0x0080,
    kHasBeenInited = 0x0100,
    kHasCustomIcon = 0x0400,
    kIsStationery = 0x0800,
    kNameLocked = 0x1000,
    kHasBundle = 0x2000,
    kIsInvisible = 0x4000,
    kIsAlias = 0x8000,
};

// Directory ids of the volume root and of its (notional) parent.
enum : UInt32 {
    fsRtParID = 1,
    fsRtDirID = 2,
};

enum : TextEncoding {
    kTextEncodingUnknown = 0xFFFF,
};

// FSPathMakeRefWithOptions
enum : OptionBits {
    kFSPathMakeRefDefaultOptions = 0,
    kFSPathMakeRefDoNotFollowLeafSymlink = 0x01,
};

// ---------------------------------------------------------------------------
// References and paths.

// A reference to the item at a POSIX path (UTF-8); the path's symbolic links
// are followed (the leaf too unless asked not to). fnfErr when it is missing.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
OSStatus FSPathMakeRefWithOptions(const UInt8* path, OptionBits options, FSRef* ref, Boolean* isDirectory);
// The item's POSIX path (UTF-8, terminated). paramErr when it does not fit.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// True when the reference was made by this process and still names its item.
Boolean FSIsFSRefValid(const FSRef* ref);
// noErr when both name the same item, errFSRefsDifferent when not.
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);
// A reference to the named item inside a folder (the item itself, not what a
// link points to). bdNamErr for "", ".", ".." and names holding "/" or NUL.
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);

// ---------------------------------------------------------------------------
// Catalog information.

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpecPtr fsSpec, FSRef* parentRef);
// Sets the permissions (mode bits), the Finder information and the content
// modification and access dates; other bits are ignored.
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);

// A name as an HFSUniStr255; paramErr when it is longer than 255 units.
OSErr FSGetHFSUniStrFromString(CFStringRef string, HFSUniStr255* name);

// ---------------------------------------------------------------------------
// Making and deleting items.

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpecPtr newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpecPtr newSpec, UInt32* newDirID);
// Deletes a file or an empty folder; fBsyErr for a folder that is not empty.
OSErr FSDeleteObject(const FSRef* ref);

// Symbolic links stand in for alias files: the reference is replaced by the
// link's target (the whole chain when asked). An item that is not a link is
// left as it is, with wasAliased false. fnfErr for a broken link.
OSErr FSResolveAliasFileWithMountFlags(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                                       Boolean* wasAliased, unsigned long mountFlags);
OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased);

// ---------------------------------------------------------------------------
// Standard folders (through the places module, CoreServices/Folders.h).

enum : SInt16 {
    kOnSystemDisk = -32768,
    kOnAppropriateDisk = -32767,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763,
};

enum : OSType {
    kDomainLibraryFolderType = 0x646C6962,             // 'dlib'
    kPreferencesFolderType = 0x70726566,               // 'pref'
    kApplicationSupportFolderType = 0x61737570,        // 'asup'
    kCachedDataFolderType = 0x63616368,                // 'cach'
    kTemporaryFolderType = 0x74656D70,                 // 'temp'
    kChewableItemsFolderType = 0x666C6E74,             // 'flnt'
    kTemporaryItemsInCacheDataFolderType = 0x76746D70, // 'vtmp'
    kCurrentUserFolderType = 0x63757372,               // 'cusr'
    kTrashFolderType = 0x74727368,                     // 'trsh'
};

// The folder of a type in a domain, created on request. Known domains are the
// user's and the local one (the system and network domains answer as local);
// a type this system has no place for gives fnfErr, as a missing folder does
// when `createFolder` is false.
OSErr FSFindFolder(SInt16 domainOrVRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

// ---------------------------------------------------------------------------
// Ours: the path of a reference without the buffer dance ("" when invalid).
std::string _FSRefGetPath(const FSRef* ref);

// The reference of the item a file URL names (a link itself, not its target).
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
// A file URL of the referenced item (a folder's ends in "/"); null when the
// reference names nothing.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef alloc, const FSRef* fsRef);
// Ours: a reference for a POSIX path given as text.
OSStatus _FSPathMakeRef(const std::string& path, OptionBits options, FSRef* ref, Boolean* isDirectory);
