#pragma once
// Zip archives seen as folders: the test that tells a zip archive, its
// listing as a tree of property-list records, the "x-zendrel-zipfile" URLs
// that name a member (the archive's file URL with the member's path as the
// parameter string), and the reading of a member's bytes or text.
//
// A member URL is "x-zendrel-zipfile:" + archive path + ";" + entry path
// [+ "?" + name], each part percent-escaped as UTF-8; ";", "?" and "#" inside
// a part are escaped too, so that a URL always reads back as the parts it was
// made of.
//
// Extraction never leaves the folder it is given: an entry path with a ".."
// component (between "/" or "\"), an absolute entry path ("/x", "C:\x") and
// a name that is not one plain file name are refused with paramErr, and no
// link already in the folder is followed. Entry data is bounded as
// ZipReaderHelper.h tells.
//
// Every operation reports a status and answers null (or false); nothing
// throws. All may run on any thread.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

// Keys and values of the listing (the entry records' keys are in ZipReaderHelper.h).
extern const CFStringRef kZipListingLocationKey;  // the archive's file URL string
extern const CFStringRef kZipTypeRoot;            // the listing's own type
extern const CFStringRef kZipFileURLScheme;       // "x-zendrel-zipfile"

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

// The parts of a member URL: the archive's POSIX path, the entry path and the
// name when the URL has one (each +1; null when absent). False when the URL
// is not a member URL or lacks an archive or entry path.
bool CopyZipFileURLParts(CFURLRef member, CFStringRef* outArchivePath, CFStringRef* outEntryPath,
                         CFStringRef* outName);

// ---------------------------------------------------------------------------
// The reading of text, which belongs to the documents layer: the application
// installs the text-file reader here (encoding detected, the program's
// content-based guess, never the text of an open document). It answers the
// file's text (+1) or null with *status, and what it found. Without a reader
// CopyZipEntryText fails with unimpErr.

struct ZipEntryTextReading {
    SInt32 fileKind = 0;       // the text file kind, compression in bits 16-23
    UInt32 encodingFound = 0;  // the text encoding the reader chose
    UInt32 lineBreakKind = 0;  // of the first break: 0 CR, 1 LF, 2 CRLF, 3 Unicode
};
using ZipEntryTextReader = CFStringRef (*)(const FSRef* file, ZipEntryTextReading* reading, OSStatus* status);
void SetZipEntryTextReader(ZipEntryTextReader reader);
