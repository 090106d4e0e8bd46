#pragma once
// AEFileRecord: the file reference of a document or of a file parameter of a
// scripting command. It holds a URL that may name a file that does not exist
// yet, the FSRef resolved from it on demand, and the file's classic type and
// creator. It can create the file or folder it names (with Finder flags) and
// put itself into an event as a file URL ('furl': raw FSRefs never travel in
// descriptors).
//
// The operations answer statuses and never raise: paramErr (no URL), fnfErr (no
// name), dirNFErr (parent folder missing), coreFoundationUnknownErr (URL conversion), kAEFileRecordNotAFolderErr (an
// existing object is not a folder where a folder was asked for), and the File
// Manager's own statuses. Main thread only.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "foundation/ObjectRef.h"

enum : OSErr {
    kAEFileRecordNotAFolderErr = 13218,
};

// The creator given to text files whose name does not say they are text.
constexpr OSType kAEFileRecordTextCreator = FourCharCodeFromText("!Qlt");

class AEFileRecord {
public:
    AEFileRecord();
    explicit AEFileRecord(NSURL* url);
    AEFileRecord(const AEFileRecord& other);
    AEFileRecord& operator=(const AEFileRecord& other);
    virtual ~AEFileRecord();

    void Clear();
    AEFileRecord& ResetTypeAndCreator();
    // ReadTypeAndCreator under its earlier name.
    void UpdateTypeAndCreator();

    bool IsSet() const { return url != nullptr; }
    bool IsValidFile() const;
    NSURL* GetURL() const { return url; }
    NSURL* CopyAbsoluteURL() const;  // +1; null without URL
    // +1; null with *err fnfErr when the URL has no last component.
    NSString* CopyLeafName(OSErr* err) const;
    // The cached reference; all zero while the item does not exist.
    const FSRef* GetFSRef();
    UInt16 GetFinderFlags();
    OSType GetFileType() const { return fileType; }
    OSType GetCreator() const { return creator; }
    bool IsFSRefValid() const { return fsRefValid; }

    void SetURL(NSURL* newURL);
    void SetFSRef(const FSRef* ref);

    OSErr PutAsFileURLParam(AERecord* target, AEKeyword key) const;

    OSErr CreateFile(OSType newCreator, OSType newFileType, UInt16 setFlags, UInt16 clearFlags, FSRef* out,
                     bool* created);
    OSErr CreateTextFile(UInt16 setFlags, UInt16 clearFlags, FSRef* out, bool* created);
    OSErr CreateFolder(UInt16 setFlags, UInt16 clearFlags, FSRef* out, bool* created);

    static OSErr SetFinderFlags(const FSRef* ref, UInt16 set, UInt16 clear);

private:
    void ForgetFSRef();
    OSErr ParentAndName(FSRef* parent, HFSUniStr255* name) const;

    ObjectRef<NSURL*> url;
    bool fsRefValid = false;
    FSRef fsRef{};
    OSType fileType = typeWildCard;
    OSType creator = 0;

public:
    // --- Server events: the file type given by a command's 'fltp' parameter.
    void SetFileType(OSType type) { fileType = type; }

    // --- The type and creator of the item the URL names (its Finder
    // information): '****' and 0 first; a folder, a record without URL and an
    // item whose information cannot be read keep them.
    void ReadTypeAndCreator();
};
