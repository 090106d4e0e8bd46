#pragma once
// What the program does to files outside the text engine: temporary files and
// folders, folder paths, writing a buffer to a file, copying, moving to the
// Trash and deleting, reading and changing permissions, telling why a file
// cannot be written, and what kind of volume a file lives on. Names are in
// foundation/FileNames.h, recognising compressed files and property lists in
// foundation/FileContentRecognition.h.
//
// Every function answers a status and leaves nothing half made on failure. A
// POSIX failure is its error number plus kPOSIXErrorStatusBase; coreFoundationUnknownErr means a string, URL or
// data could not be made, paramErr a bad argument.
//
// Files are replaced, never rewritten in place: WriteDataToFSRef and
// WriteStringToFSRef write a temporary file beside the old one, flush it and
// rename it over the old one, keeping its permissions and extended
// attributes, so that a failed write leaves the old file as it was. The new
// file is a new item: references made to the old one no longer name it (make
// a new one from the path). A file in a folder where no new file can be made
// therefore cannot be written.
//
// Temporary files live in the user's private temporary folder (0700) and are
// made with O_CREAT | O_EXCL | O_NOFOLLOW and mode 0600.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "foundation/FileContentRecognition.h"
#include "foundation/FileNames.h"

#include <sys/types.h>

// An error of a domain that is neither POSIX nor OS status, when writing.
enum : OSStatus {
    kUnknownWriteDomainErr = 13950,
};

// The states FileLockState answers.
enum FileLockStateValue : SInt32 {
    kFileLockStateWritable = 0,        // writable, or not decidable
    kFileLockStateLocked = 1,          // the item is immutable
    kFileLockStateReadOnlyVolume = 2,  // the volume is mounted read-only
    kFileLockStateNotInGroup = 4,      // not writable: the user is not in the item's group
    kFileLockStateNotWritable = 6,     // not writable for another reason
};

// ---------------------------------------------------------------------------
// Folders and temporary files.

// The user's private temporary folder; dirNFErr when it is not an existing folder.
OSStatus GetTemporaryFolder(FSRef* outFolder);
// Makes an empty file of that name (mode 0600) in the temporary folder; when
// the name is taken (dupFNErr) and makeUnique is set, under the next unique name.
// The out reference is zeroed first. bdNamErr for a name that is not one item's name.
OSStatus CreateTemporaryFile(CFStringRef name, bool makeUnique, FSRef* outFile);
// The temporary-items folder of the domain, the folder named by the main
// bundle's identifier in it, and the subfolder (when given and not empty) in
// that; each made (0700) when missing and create is set. coreFoundationUnknownErr without a
// bundle identifier.
OSStatus GetApplicationTemporaryFolder(SInt16 domain, bool create, CFStringRef subfolder, FSRef* outFolder);
// The folder of that name in the parent: an existing item must be a folder
// (else errFSNotAFolder); a missing one gives dirNFErr, or is made with owner-only access
// (0700 set, 0077 cleared) when create is set.
OSStatus FindOrCreateSubfolder(const HFSUniStr255* name, const FSRef* parent, bool create, FSRef* outFolder);
// Finds or makes every folder of the relative path below the root ("." and
// empty components skipped, ".." refused with paramErr). Without lastIsFolder the
// last component names a file and is left out; when nothing remains the
// answer is noErr and the out reference is not touched. On failure it is zeroed.
OSStatus FindOrCreateFolderPath(const FSRef* root, CFStringRef relativePath, bool lastIsFolder, FSRef* outFolder);

// ---------------------------------------------------------------------------
// Writing, copying and removing.

// Replaces the file's contents with the data (see above); paramErr for nil data.
OSStatus WriteDataToFSRef(const FSRef* file, CFDataRef data);
// The same with the text as UTF-8.
OSStatus WriteStringToFSRef(const FSRef* file, CFStringRef text);
// The reference of the existing item of that name in the parent; paramErr for a
// null name, bdNamErr for a name that is not one item's name.
OSStatus FSRefMakeChild(const FSRef* parent, CFStringRef name, FSRef* outChild);
// Copies the item (a folder with its contents) into the folder, under the new
// name or its own. bdNamErr when the name is missing, empty or not one item's
// name; a failed copy gives its error's status; fnfErr when the copy asked for
// cannot be found afterwards.
OSStatus FSRefCopyToFolder(const FSRef* item, const FSRef* folder, CFStringRef newName, FSRef* outCopy);
// Moves the item to the Trash (CoreServices/Trash.h).
OSStatus FSRefMoveToTrash(const FSRef* item, FSRef* outTrashedItem);
// Moves the item to the Trash; when that fails with afpAccessDenied, dirNFErr or fnfErr and
// this is not a background task, asks whether to delete it at once (string
// list 501) and does so (the deletion's status) or answers userCanceledErr. An error in
// asking is logged and the Trash's status answered.
OSStatus MoveToTrashAskingToDelete(const FSRef* item);
// Deletes the file or empty folder; a busy item (fBsyErr) is unlinked instead.
OSStatus FSRefDelete(const FSRef* item);
// unlink() of the item's path.
OSStatus FSRefUnlinkPath(const FSRef* item);

// ---------------------------------------------------------------------------
// Questions about an item.

// The parent folder; zeroed for the root folder of a volume. paramErr for a null out.
OSStatus FSRefGetParent(const FSRef* item, FSRef* outParent);
bool FSRefIsFolder(const FSRef* item);
bool FSRefIsPackage(const FSRef* item);
// Whether the item opens as a bundle of package type 'APPL'; its creator code
// (0 when it is not a bundle).
bool FSRefIsApplication(const FSRef* item, OSType* outCreator);
// stat() of the path (links followed): the whole mode.
OSStatus FSRefGetPOSIXMode(const FSRef* item, UInt16* outMode);
bool FSRefIsRegularFile(const FSRef* item);
OSStatus FSRefGetContentModificationDate(const FSRef* item, CFAbsoluteTime* outDate);
OSStatus FSRefSetContentModificationDate(const FSRef* item, CFAbsoluteTime date);
// The whole mode (zeroed first) and the owner and group numbers.
OSStatus FSRefGetPermissions(const FSRef* item, UInt16* outMode, UInt32* outUserID, UInt32* outGroupID);
// mode = (mode | setBits) & ~clearBits.
OSStatus FSRefChangePermissionMode(const FSRef* item, UInt16 setBits, UInt16 clearBits);
// The owner's and group's names (+1; the number when the account has no
// name), and whether the process's user owns the item and the process's
// primary group is the item's. Any out may be null, but not all (paramErr).
OSStatus FSRefCopyOwnerAndGroupNames(const FSRef* item, NSString** outOwner, NSString** outGroup,
                                     bool* outUserIsOwner, bool* outUserIsInGroup);
// The process's file-creation mask, as the kernel reports it (the mask is
// never changed to read it, so no other thread creates a file unmasked).
mode_t GetUmask();
// True only when the volume is known to be reached over the network.
bool FSRefIsOnRemoteVolume(const FSRef* item);
// True when the item's volume is of the kind "strongfuse".
bool FSRefIsOnStrongfuseVolume(const FSRef* item);
// Why the item cannot be written (FileLockStateValue).
SInt32 FileLockState(CFURLRef url);

// The URL resource keys callers read ahead when they judge a file's kind:
// name, regular-file flag, type identifier, file size, Finder information.
// Made once; not retained for the caller.
CFArrayRef GetFileKindResourceKeys();
