#pragma once
// Tar archives seen as folders: the test that tells a tar archive (plain,
// gzip or bzip2), its listing as a tree of property-list records, the
// "x-zendrel-tarball" URLs that name a member, and the extraction of one
// member's bytes.
//
// A member URL is "x-zendrel-tarball:" + archive path + ";" + member path
// [+ "?" + name], each part percent-escaped as UTF-8 (";", "?" and "#" inside
// a part too). A folder's member path ends with "/".
//
// The listing (a dictionary, the caller owns it):
//   kTarTypeKey "com.orvane.tarparser.Type"   Root, Directory or File
//   kTarLocationKey (top)                       the archive's file URL string
//   kTarModificationDateKey (top)               the archive's modification date
//   kTarItemsKey (top, folders)                 the children, in the order their
//                                               names first appear in the archive
//   kTarPathKey (members)                       the stored path (UTF-8, else Latin-1)
//   kTarNameKey (members, implied folders)      the path's last component
//   kTarDataKey (members)                       the raw 512-byte header
//   kTarUnsafeCountKey (top, when any)          how many members were left out
//                                               because their path was absolute or
//                                               held a ".." component
// Links, devices and FIFOs are not listed. Folders the archive implies but
// does not list appear with only Name, Type and Items.
//
// Reading is bounded: the member data is skipped block by block, a member
// extracted is refused past the entry size limit (ZipReaderHelper's) before
// a byte is written, and extraction writes only a new private file (0600,
// O_EXCL) in the user's temporary folder or below the folder it is given,
// never through a link and never outside it. No tool is run.
//
// Every operation reports a status and answers null (or false); nothing
// throws. All may run on any thread.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

// Statuses of the tar reader; an errno of reading is kZipSystemErrorBase + errno.
enum : OSStatus {
    kTarTruncatedMemberErr = 100022,  // a member's data ends before its size
};

extern const CFStringRef kTarTypeKey;
extern const CFStringRef kTarLocationKey;
extern const CFStringRef kTarModificationDateKey;
extern const CFStringRef kTarItemsKey;
extern const CFStringRef kTarPathKey;
extern const CFStringRef kTarNameKey;
extern const CFStringRef kTarDataKey;
extern const CFStringRef kTarUnsafeCountKey;
extern const CFStringRef kTarTypeRoot;
extern const CFStringRef kTarTypeDirectory;
extern const CFStringRef kTarTypeFile;
extern const CFStringRef kTarballURLScheme;  // "x-zendrel-tarball"

// Who says that a name belongs to a language (so that "x.tar" of a language
// is not an archive); the application installs the language map's test.
using TarNameClaimedByLanguage = bool (*)(CFStringRef name);
void SetTarNameClaimedByLanguage(TarNameClaimedByLanguage test);

// By name (".tar", ".tgz", ".tbz", ".tar.gz", ".tar.bz2"), else by content:
// "ustar" at offset 257 of the first 512 bytes, after undoing gzip or bzip2.
// The name is read from the file when none is given. Only regular files.
bool IsTarArchive(const FSRef* file, const HFSUniStr255* name);
bool PathIsTarArchive(const char* path);
// A new listing, or null with *status.
CFDictionaryRef CopyTarArchiveListing(const FSRef* archive, OSStatus* status);

bool URLIsTarballURL(CFURLRef url);
bool SchemeIsTarballScheme(CFStringRef scheme);
// The URL has a member path that does not end with "/".
bool TarballURLIsMemberFile(CFURLRef url);
// paramErr without archive or member path; coreFoundationUnknownErr when a
// string or the URL cannot be made.
CFURLRef CreateTarballMemberURL(CFURLRef archive, CFStringRef memberPath, CFStringRef memberName, OSStatus* status);
// The archive's POSIX path and the member path (+1 each); false for a URL
// that is not a member URL.
bool CopyTarballURLParts(CFURLRef member, CFStringRef* outArchivePath, CFStringRef* outMemberPath);

// The member's bytes in a new private file of the temporary folder (paramErr
// for a URL that is not a member file, fnfErr for an archive or member that
// is not there, memFullErr past the size limit).
OSStatus ExtractTarballMemberToTemporaryFile(CFURLRef member, FSRef* outFile);
// The member's bytes at folder/<archive path>/<member path> (folders made as
// needed, no link followed; a repeated extraction overwrites the file).
OSStatus ExtractTarballMemberIntoFolder(CFURLRef member, const FSRef* folder, FSRef* outFile);
