#pragma once
// FindCounterpartFiles: the files that belong with a source file (the
// header of an implementation file and the like): files of the same base
// name in the file's own folder and in its conventionally named sibling
// folders ("inc*", "source", "src", "*priv*", "Resources", and those the
// preference "CounterpartSiblingSearchNames" adds, comma-separated), the most
// likely first. Only those folders are read, one level each; a sibling that
// is a symbolic link is not followed.
//
// Preferences: "StrictCounterpartMatchingForCLanguages" (with
// kCounterpartStrictLanguage: a C-family file gets C-family counterparts
// only), "CounterpartSiblingSearchNames".
//
// Any thread (the language map answers file names); nothing raises.

#include "CoreFoundation/CFString.h"

#include <string>
#include <vector>

enum : UInt32 {
    kCounterpartExactBaseName = 1u << 0,  // name without extension == base name
    kCounterpartStrictLanguage = 1u << 1,
};

// The counterparts' paths. baseName: null to derive it from the file name
// (up to its first "."); given, only files of exactly that name qualify.
// *index (may be null): where the file itself stood in the list before it
// was taken out, -1 when it was not in it. *err: noErr, paramErr for an
// empty path, dirNFErr when the file's folder cannot be reached.
std::vector<std::string> FindCounterpartFiles(const std::string& path, UInt32 options, CFStringRef baseName,
                                              int* index, OSErr* err);
