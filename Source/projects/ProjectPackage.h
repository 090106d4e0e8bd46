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
#include "foundation/ObjectRef.h"

#include <string>

enum : OSStatus {
    kNotAProjectFileErr = 20023,        // neither a package nor a property-list project file
    kDamagedProjectDataErr = 20031,     // items not a dictionary, the tree not an array
    kNewerProjectFormatErr = 20032,     // written by a newer format version (6 or more)
    kNoProjectDataToSaveErr = 13214,    // a save found no project data
    kEmptyLoginNameErr = -4960,         // the user's login name is empty
};

constexpr int kProjectFormatVersion = 5;
extern const CFStringRef kProjectPackageExtension;  // "xqprojectd"
extern const char* const kProjectDataMemberName;     // "project.xqprojectdata"
extern const char* const kScratchpadMemberName;      // "Scratchpad.txt"
extern const char* const kWorksheetMemberName;       // "Unix Worksheet.worksheet"

// What a package holds for this program: the project data and this user's settings.
struct ProjectPackageContents {
    ObjectRef<CFDictionaryRef> projectData;  // null: the package has no data member (an empty project)
    ObjectRef<CFDictionaryRef> settings;     // null: this user has no settings member
    bool olderFormat = false;                // version below 5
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

// Writes the project data member (XML) over the old one; kNoProjectDataToSaveErr without data.
OSStatus WriteProjectData(const std::string& packagePath, CFDictionaryRef projectData);
// Writes this user's settings member; without settings nothing is written.
OSStatus WriteProjectSettings(const std::string& packagePath, CFDictionaryRef settings);

// "<login>.xqprojectsettings" for this user; kEmptyLoginNameErr when the login name is empty.
OSStatus ProjectSettingsMemberName(std::string* out);
