#pragma once
// Zip archives seen as folders: the test that tells a zip archive, its
// listing as a tree of property-list records, the "x-zendrel-zipfile" URLs
// that name a member (the archive's file URL with the member's path as the
// parameter string), and the reading of a member's bytes or text.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

bool URLIsZipArchive(CFURLRef file, CFStringRef uti);
bool FSRefIsZipArchive(const FSRef* file, const HFSUniStr255* name);
// A new listing (the caller owns it), or null with *status.
CFDictionaryRef CopyZipArchiveListing(const FSRef* archive, OSStatus* status);
bool URLIsZipFileURL(CFURLRef url);
bool ZipFileURLNamesFile(CFURLRef url);
CFURLRef CreateZipFileURL(CFURLRef archive, CFStringRef entryPath, CFStringRef name, OSStatus* status);
OSStatus ExtractZipEntryToTemporaryFile(CFURLRef member, FSRef* outFile, CFAbsoluteTime* outDate);
OSStatus ExtractZipEntryIntoFolder(CFURLRef member, const FSRef* folder, FSRef* outFile);
// The member's text, decoded as a text file is; the second argument is not read.
CFStringRef CopyZipEntryText(CFURLRef member, const void* unused, UInt32* outEncoding, UInt32* outLineBreaks,
                             UInt32* outFormat, OSStatus* status);
CFStringRef AppleDoubleEntryPath(CFStringRef entryPath);
