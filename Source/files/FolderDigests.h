#pragma once
// Digests of files and folder trees, AppleDouble companions and a few file
// conveniences.
//
// Digests are SHA-1 as 40 upper-case hexadecimal digits. A folder's per-file
// digests cover every file below it (links not followed, so a walk never
// leaves the folder), except the entries ".DS_Store", ".FolderManifest",
// ".FolderVersionInfo" and ".FolderHash" at its top; a file's digest takes in
// its AppleDouble stream when it has one. The tree digest is the digest of
// "path=<p>;hash=<h>;" for each file in path order.
//
// AppleDouble (version 2): the stream this system keeps for a file's Finder
// information and resource fork ("user.com.apple.FinderInfo" and
// "user.com.apple.ResourceFork" attributes). A companion is applied only when
// it is well formed: magic 00 05 16 07, version 00 02 00 00, 1 to 15 entries,
// each inside the data, after the entry table and not overlapping another;
// anything else is ignored (noErr, nothing applied).
//
// Nothing throws; any thread.

#include "CoreFoundation/CFBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

std::string SHA1DigestString(const void* bytes, size_t length);
std::string SHA1DigestString(const std::string& bytes);
// Relative path -> digest for every file below the folder.
std::map<std::string, std::string> HashesForFilesInDirectory(const std::string& folder);
// One digest for the tree (the digest of nothing for an empty folder).
std::string HashForDirectoryTree(const std::string& folder);

// The file's AppleDouble stream, or empty when it has no Finder type,
// creator or resource fork (or cannot be read).
std::vector<uint8_t> CopyAppleDoubleDataForPath(const std::string& path);
// Whether the companion is well formed (as above).
bool IsValidAppleDouble(const std::vector<uint8_t>& companion);
// Writes the file (folders made as needed) and applies a valid companion:
// paramErr when the folder cannot be made, ioErr when the file cannot be
// written; a malformed companion is not an error.
OSStatus WriteFileWithAppleDouble(const std::vector<uint8_t>& contents, const std::vector<uint8_t>& companion,
                                  const std::string& path);
// The path with "._" before its last component.
std::string AppleDoublePathForPath(const std::string& path);

// The name itself when the folder has nothing of that name; otherwise
// "root-N.ext" (N from 1, "root-N." without an extension), the first free one.
std::string UniqueFilenameFromName(const std::string& name, const std::string& folder);
