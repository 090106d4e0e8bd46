#pragma once
// The project package on disk: a folder "<name>.xqprojectd" holding
//   "project.xqprojectdata"      the project data, an XML property list shared
//                                by every user of the project;
//   "<login>.xqprojectsettings"  one user's settings, an XML property list;
//   "Scratchpad.txt", "Unix Worksheet.worksheet"  the project's scratchpad
//                                and worksheet, created empty.
// Other members belong to someone else and are left alone.
//
// The project data's root dictionary: "com.orvane.DocumentType" "Project",
// "com.orvane.DocumentFormatVersion" 5, "ProjectItems" (item ID -> item
// dictionary) and "HierarchyData" (the ordered tree: item IDs, and for a
// collection {"CollectionID", "CollectionItems"}).
//
// A new package is made whole or not at all: it is built in a hidden folder
// beside its place and renamed into that place in one step, which fails
// (dupFNErr) when something is there by then; what is there is never
// replaced. Members are written over atomically (the old member or the new
// one, whole). Statuses: the named codes below, or errno + kPOSIXErrorStatusBase.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"

#include <string>

enum : OSStatus {
    kNotAProjectFileErr = 20023,        // neither a package nor a property-list project file
    kDamagedProjectDataErr = 20031,     // items not a dictionary, the tree not an array
    kNewerProjectFormatErr = 20032,     // written by a newer format version (6 or more)
    kNoProjectDataErr = 20033,          // a lookup asked of a project without project data
    kNoProjectDataToSaveErr = 13214,    // a save found no project data
    kEmptyLoginNameErr = -4960,         // the user's login name is empty
};

constexpr int kProjectFormatVersion = 5;
extern const CFStringRef kProjectPackageExtension;  // "xqprojectd"
extern const char* const kProjectDataMemberName;     // "project.xqprojectdata"
extern const char* const kScratchpadMemberName;      // "Scratchpad.txt"
extern const char* const kWorksheetMemberName;       // "Unix Worksheet.worksheet"

// What a project file holds for this program: the project data and this user's settings.
struct ProjectPackageContents {
    ObjectRef<CFDictionaryRef> projectData;  // null: the package has no data member (an empty project)
    ObjectRef<CFDictionaryRef> settings;     // this user's member of a current package, else "DocumentMetadata"
    bool olderFormat = false;                // version below 5 (a single file without version too)
    bool versionFromPackage = false;         // the version was read from a package's data member
    bool singleFile = false;                 // the older single-file form
    SInt32 version = 0;                      // "com.orvane.DocumentFormatVersion", 0 when absent
};

// The project data of an empty project (+1).
CFDictionaryRef CreateEmptyProjectData();

// Makes a new package at path: the empty project data, an empty scratchpad
// and worksheet. dupFNErr when anything is at path, kNotAProjectFileErr for a
// name without the package extension; nothing is left behind on failure.
OSStatus CreateProjectPackage(const std::string& path);

// Reads the package at path. A folder without a data member is an empty
// project; a data member that is not a property-list dictionary answers
// kDamagedProjectDataErr; a version of 6 or more kNewerProjectFormatErr;
// anything but a folder named with the package extension kNotAProjectFileErr. Settings that cannot be read are
// left out. out is unchanged on failure.
OSStatus ReadProjectPackage(const std::string& path, ProjectPackageContents* out);

// Reads a project of either form: a package (as ReadProjectPackage), or the
// older single file, which must look like a property list (XML in 8-bit text
// or UTF-16 of either byte order within its first 4096 bytes, or a binary
// list) or kNotAProjectFileErr. A single file without a readable version is
// of the older format; its "DocumentMetadata" dictionary is its settings.
// The data's structure is checked as ValidateProjectData does. Nothing on
// disk changes; out is unchanged on failure.
OSStatus ReadProjectFile(const std::string& path, ProjectPackageContents* out);

// Whether the bytes begin a property list file (the single-file test above).
bool BytesLookLikePropertyList(const void* bytes, size_t length);

// kDamagedProjectDataErr unless the items ("ProjectItems", else
// "FileGroupItems") are a dictionary of dictionaries and "HierarchyData",
// when present, an array whose elements name items ("CollectionID" and
// "CollectionItems" for a collection); noErr for null.
OSStatus ValidateProjectData(CFDictionaryRef projectData);

// The name of the backup copy of a project named name: "<base>-backup.<ext>"
// ("<base>-backup" without extension), the base shortened so that the whole
// name has at most 255 characters.
std::string ProjectBackupName(const std::string& name);
// name, or "<base> 2.<ext>", "<base> 3.<ext>"... the first not taken in folder.
std::string UniqueNameInFolder(const std::string& folder, const std::string& name);
// Copies the package (or file) at path beside itself under its unique backup
// name; *backupPath the copy's path. Nothing is left behind on failure.
OSStatus CopyProjectAside(const std::string& path, std::string* backupPath);
// Where the package converted from the single-file project at path goes:
// "<base>.xqprojectd", made unique in the same folder.
std::string ConvertedPackagePath(const std::string& singleFilePath);

// Writes the project data member (XML) over the old one; kNoProjectDataToSaveErr without data.
OSStatus WriteProjectData(const std::string& packagePath, CFDictionaryRef projectData);
// Writes this user's settings member; without settings the member is removed.
OSStatus WriteProjectSettings(const std::string& packagePath, CFDictionaryRef settings);

// This user's login name ("" when it cannot be had).
std::string CurrentLoginName();
// "<login>.xqprojectsettings" for this user; kEmptyLoginNameErr when the login name is empty.
OSStatus ProjectSettingsMemberName(std::string* out);

// The file URL of the absolute path (+1), a folder's with a final slash; null for an empty path.
CFURLRef NewFileURL(const std::string& path, bool isFolder);
