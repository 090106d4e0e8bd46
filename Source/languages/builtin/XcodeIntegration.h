#pragma once
// Working beside Xcode: the script bridge that asks a running Xcode which
// project files go with a name or path, the list of recently used Xcode
// projects, and the reader of a project's "project.pbxproj".
//
// Xcode never runs beside this program here, so every bridge operation
// fails quietly with code 0 after checking its arguments (paramErr for an
// empty one): the file-reference operations answer true with nothing
// appended, the tests false; the recent-projects list stays empty.
//
// The reader walks the project's group tree from its main group and resolves
// every file reference to a file URL: "<group>" paths against the enclosing
// group's folder, "SOURCE_ROOT" against the folder holding the project
// bundle, "<absolute>" and "BUILT_PRODUCTS_DIR" as they stand, other source
// trees as they stand too (no build settings of Xcode are known here). The
// project file is the old text property-list form (dictionaries, arrays,
// quoted and bare strings, hex data, comments) or XML. Failures: the codes
// below through *error and a null result; malformed children are logged and
// skipped.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "foundation/VArray.h"

#include <string>

enum : OSStatus {
    kXcodeNoObjectsErr = 20049,
    kXcodeNoRootObjectErr = 20050,
    kXcodeBadRootObjectErr = 20051,
    kXcodeNoMainGroupErr = 20052,
    kXcodeBadMainGroupErr = 20053,
    kXcodeGroupWithoutChildrenErr = 20054,
    kXcodeChildWithoutKindErr = 20057,
    kXcodeItemWithoutSourceTreeErr = 20058,
    kXcodeFileWithoutPathErr = 20060,
};

// Reader options.
enum : UInt32 {
    kXcodeReadNestedProjects = 2,  // follow "PBXProject" children
    kXcodeReadTextFilesOnly = 4,   // keep only files that look like text
};

// --- The script bridge (Xcode is not running: code 0).
OSErr RunXcodeScriptHandler(CFStringRef handler, CFStringRef scriptFile, CFStringRef argument);
bool XcodeCopyFileRefsForName(CFStringRef name, VArray<FSRef>& out);
bool XcodeCopyFileRefsForBaseName(CFStringRef name, VArray<FSRef>& out);
bool XcodeTestFilePath(const std::string& path, OSErr* error);
bool XcodeTestFileRef(const FSRef& file, OSErr* error);
CFArrayRef XcodeCopyStringList(CFStringRef string, OSErr* error);  // +1, or null
CFURLRef XcodeCopyLocation();                                        // +1, or null

// --- Recent projects.
void StartRecentXcodeProjectsQuery();
CFArrayRef CopyRecentXcodeProjects();  // +1, at most 10 file URLs
OSErr AddRecentXcodeProjectsToList(VArray<FSRef>& list);
// A folder named "*.xcodeproj".
bool IsXcodeProject(CFURLRef url);

// --- The reader.
// The file URLs of the project's files (+1, order not defined), or null with *error.
CFArrayRef ReadXcodeProjectFiles(CFURLRef project, UInt32 options, OSStatus* error);
// One {"Location", "LeafName"} dictionary per file, without duplicates (+1), or null.
CFArrayRef CopyXcodeProjectFileEntries(CFURLRef project, UInt32 options, OSStatus* error);
// The old text form of a property list (+1), or null when the text is not one.
CFPropertyListRef CreatePropertyListFromOldStyleText(const std::string& text);
