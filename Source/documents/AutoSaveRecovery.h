#pragma once
// Auto-save recovery: the folder "Auto-Save Recovery" in the application
// support folder (with its "Data" subfolder), and in it one recovery file per
// document, "<document identifier>.autosave", a binary property list:
//
//   "com.orvane.DocumentType"  string      the document's class name (required)
//   "Version"                  integer 1   (required)
//   "Text"                     string      the document's text (required)
//   "TextEncoding"             integer     the text encoding
//   "LineBreaks"               integer     0 CR, 1 LF, 2 CRLF, 3 Unicode separators
//   "Format"                   integer     the save format
//   "Language"                 string      the four-character language code (an
//                                          integer when it is not printable)
//   "ExplicitLanguage"         boolean
//   "Location"                 dictionary (a file reference record) or string
//                              ("-unsaved-" or a remote URL)
//   "DisplayName"              string
//   "State"                    dictionary  the document state
//   "SelectionRanges", "FoldRanges"   arrays of {start, length}
//   "Markers"                  array of {start, end, name}
//   "Dirty"                    boolean
//
// The folders are made 0700, the files 0600, each file replaced atomically.
// A file that cannot be read as such a record is left alone and reported,
// never rewritten or removed by reading it.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"

#include <atomic>
#include <functional>

// The location of a document that never had a file.
extern const CFStringRef kAutoSaveUnsavedLocation;  // "-unsaved-"
// The extension of recovery files.
extern const CFStringRef kAutoSaveFileExtension;  // "autosave"

// Raised by one while the recovery folder is enumerated; documents do not
// auto-save while it is not 0.
extern std::atomic<SInt32> AutoSaveRecoveryEnumerationCount;

// Raises the counter for the life of the object.
class StAutoSaveRecoveryEnumeration {
public:
    StAutoSaveRecoveryEnumeration() { ++AutoSaveRecoveryEnumerationCount; }
    ~StAutoSaveRecoveryEnumeration() { --AutoSaveRecoveryEnumerationCount; }
    StAutoSaveRecoveryEnumeration(const StAutoSaveRecoveryEnumeration&) = delete;
    StAutoSaveRecoveryEnumeration& operator=(const StAutoSaveRecoveryEnumeration&) = delete;
};

// The folders (autoreleased file URLs): existing ones only, or made (0700,
// parents too) when asked; nil when unavailable.
NSURL* GetAutoSaveRecoveryFolder(bool create);
NSURL* GetAutoSaveRecoveryDataFolder(bool create);

// Whether the identifier can name a recovery file: not empty, no "/" or NUL,
// not starting with "." (which also refuses "." and ".."), and short enough
// for the file name.
bool IsValidAutoSaveDocumentID(CFStringRef identifier);

// The URL of the identifier's recovery file (autoreleased; whether or not it
// exists), or nil for an invalid identifier or without a recovery folder.
NSURL* AutoSaveFileURLForDocumentID(CFStringRef identifier);

// Calls the block with the URL of each recovery file: the items of the
// recovery folder whose extension is "autosave", skipping folders, hidden
// items and aliases (symbolic links); nothing when the folder does not exist.
// The enumeration counter is raised meanwhile; the block may throw (the
// counter is restored).
void EnumerateAutoSaveRecoveryFiles(const std::function<void(NSURL* file)>& block);

// What a recovery file holds. The fields a file leaves out (or gives in the
// wrong form, which is logged) keep these defaults.
struct AutoSaveRecord {
    ObjectRef<CFStringRef> documentType;  // the class name
    ObjectRef<CFStringRef> text;
    UInt32 textEncoding = 0;
    SInt32 lineBreaks = 1;
    UInt32 format = 0;
    OSType language = 0;
    bool explicitLanguage = false;
    ObjectRef<CFPropertyListRef> location;  // file reference record, "-unsaved-" or a URL string
    ObjectRef<CFStringRef> displayName;
    ObjectRef<CFDictionaryRef> state;
    ObjectRef<CFArrayRef> selectionRanges;
    ObjectRef<CFArrayRef> foldRanges;
    ObjectRef<CFArrayRef> markers;
    bool dirty = true;
};

// The record as its property list (+1), or null with *err: paramErr without a
// document type or text, or with ranges or markers not in their stored form.
CFDictionaryRef CreateAutoSaveRecordPropertyList(const AutoSaveRecord& record, OSStatus* err);
// The record a property list holds: noErr, or coreFoundationUnknownErr (the record is then left
// as it was) when it is not a recovery record of version 1.
OSStatus ReadAutoSaveRecordFromPropertyList(CFPropertyListRef list, AutoSaveRecord* record);

// Writes the record as the identifier's recovery file (the folder made when
// missing); the file's URL in *outFile (autoreleased) when asked. paramErr for an
// invalid identifier or record, fnfErr without a support folder, else the
// status of the write.
OSStatus WriteAutoSaveRecoveryFile(CFStringRef identifier, const AutoSaveRecord& record, NSURL** outFile = nullptr);
// Reads a recovery file: noErr; fnfErr when it is missing; an errno status
// when it cannot be read; coreFoundationUnknownErr when it is not a recovery record (logged).
// The record is changed only on success.
OSStatus ReadAutoSaveRecoveryFile(CFURLRef file, AutoSaveRecord* record);
// Removes the identifier's recovery file: noErr, also when there was none;
// paramErr for an invalid identifier; an errno status when it cannot be removed.
OSStatus RemoveAutoSaveRecoveryFile(CFStringRef identifier);
