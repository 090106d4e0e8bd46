#pragma once
// Finding the external tools the built-in languages run (ctags, readtags,
// perldoc, pydoc, ri, checkers).
//
// FindDeveloperTool (the std::string form): a path a preference names, else
// the first executable of that name in the folders of PATH.
//
// FindDeveloperTool (the OSErr form): a path a preference names; else the
// first executable in the fixed folder lists: kPreferredToolFolders, then
// (kToolLookupMayAskToolFinder) the developer tool finder
// "/usr/bin/xcrun --find", then (unless kToolLookupSkipSystemFolders)
// kSystemToolFolders, then (kToolLookupUseHelpers) the application's
// Helpers folder. Results: noErr; fnfErr not found, rejected or switched
// off; kToolNotInFolderList not in a folder list; userCanceledErr without
// a developer folder for the tool finder; paramErr for no name.
//
// In both forms a preference set to "/dev/null" switches the tool off, and
// one naming anything but an executable file means there is no tool (the
// standard places are not searched then); both are logged. A value starting
// with "~/" is taken in the user's home folder.
//
// Any thread; nothing raises. Child processes run by argument vector, with
// a time limit.

#include "CoreFoundation/CFString.h"

#include <string>

enum : UInt32 {
    kToolLookupMayAskToolFinder = 1u << 0,
    kToolLookupSkipSystemFolders = 1u << 1,
    kToolLookupUseHelpers = 1u << 2,
};

enum : OSErr { kToolNotInFolderList = 13306 };

// Null-terminated lists of folders, each ending in "/".
extern const char* const kPreferredToolFolders[];
extern const char* const kSystemToolFolders[];

// The tool's absolute path; preference may be null (no override).
std::string FindDeveloperTool(const char* name, CFStringRef preference);

// The tool's path as a NUL-terminated UTF-8 string in path (size bytes,
// cleared to "" first; a longer path is cut to fit).
OSErr FindDeveloperTool(CFStringRef preference, const char* name, char* path, size_t size, UInt32 flags);
// The same with the name as a string; paramErr for null.
OSErr FindDeveloperToolNamed(CFStringRef preference, CFStringRef name, char* path, size_t size, UInt32 flags);
// The first folder of the list holding an executable of that name:
// noErr with its path, or kToolNotInFolderList.
OSErr FindToolInFolderList(char* path, const char* name, size_t size, const char* const* folders);

// The path with a leading "~" or "~/" standing for the real user's home
// folder (from the password database); anything else unchanged.
std::string ExpandTildePath(const std::string& path);
// A regular file we may execute.
bool IsExecutableFile(const std::string& path);
// Whether "/usr/bin/xcode-select --print-path" names an existing item;
// asked once a process.
bool CheckDeveloperDirectory();
// The current user's login shell (+1); "/bin/bash" without one.
CFStringRef CopyUserLoginShell();
