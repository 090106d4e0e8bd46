#pragma once
// Small value types the file code passes around: a file reference with a
// flag, a reference's POSIX path for the length of a scope, the record in
// which browsers and project lists keep an item, and the Finder's name order.

#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "foundation/ObjectRef.h"

// A file reference and whether one was stored. Copied by value.
struct FSRefHolder {
    FSRef ref;
    bool valid;

    FSRefHolder();
    explicit FSRefHolder(const FSRef* fileRef);

    // The held reference's address (also when none is held).
    operator const FSRef*() const { return &ref; }

    void Set(const FSRef* fileRef);
    // The item's name from the catalog (autoreleased), or nil.
    NSString* GetName() const;
    // The same, owned by the caller, or null.
    CFStringRef CopyName() const;
};

// The POSIX path of a reference, made once and owned for a scope.
class FSRefPathString {
public:
    FSRefPathString();
    FSRefPathString(const FSRef* fileRef, bool abbreviateWithTilde);
    FSRefPathString(const FSRefPathString&) = delete;
    FSRefPathString& operator=(const FSRefPathString&) = delete;

    // Makes the path, with the home folder as "~" when asked; coreFoundationUnknownErr when the
    // URL or the path cannot be made (the path is then null).
    OSStatus Set(const FSRef* fileRef, bool abbreviateWithTilde);
    // The path, not retained; the empty string when there is none.
    CFStringRef GetString() const;
    // An owned copy of the path, or of the empty string.
    CFStringRef CopyString() const;
    // An owned copy of the path as a menu shows it: the home folder as "~",
    // "name — folder" with the folder truncated in the middle; the empty
    // string when that cannot be made. The argument is not used.
    CFStringRef CopyMenuString(int unused = 0) const;

private:
    ObjectRef<CFStringRef> fPath;
};

// What the disk browser, folder browser and project lists keep of an item.
// Zero-filled before it is filled in; copied by value.
struct FileInfoRecord {
    FSRef ref;
    FSCatalogInfo info;
    HFSUniStr255 name;
    UInt8 finderInfo[16];
};

// The catalog fields a record holds.
constexpr FSCatalogInfoBitmap kFileInfoRecordCatalogInfo = kFSCatInfoNodeFlags | kFSCatInfoVolume |
                                                           kFSCatInfoParentDirID | kFSCatInfoNodeID |
                                                           kFSCatInfoPermissions | kFSCatInfoFinderInfo;

// Reads the item's catalog information and name into the record (zeroed
// first); on a catalog error the record is left as it was.
OSStatus GetFileInfoRecord(const FSRef* fileRef, FileInfoRecord* out);
// Builds the record from values already at hand (a bulk catalog read).
OSStatus MakeFileInfoRecord(const FSRef* fileRef, const HFSUniStr255* name, const FSCatalogInfo* info,
                            FileInfoRecord* out);
// The Finder's order of names (< 0, 0, > 0): case, width and composition do
// not count, punctuation does, and digits compare as numbers.
SInt32 CompareHFSNames(const HFSUniStr255* a, const HFSUniStr255* b);
