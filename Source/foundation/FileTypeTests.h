#pragma once
// Deciding what kind of file an item is before it is opened, searched or
// listed: text (by Finder type, name, content type and, on request, by its
// first 8192 bytes), executable scripts and Mach-O programs, and visible,
// HTML and image files.
//
// Files are only ever read when they are regular files: they are opened
// without blocking and examined with fstat first, so a FIFO or a device
// never holds up the caller.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

#include <cstddef>

// The number of bytes looked at when a file's content is sniffed.
constexpr size_t kTextSniffLength = 8192;

// The language of a file name ('null' when none): the language map's
// file-name lookup, which the language modules install (the lookup waits
// until the modules have loaded). Without it no name has a language.
using FileNameLanguageLookup = OSType (*)(CFStringRef name);
void SetFileNameLanguageLookup(FileNameLanguageLookup lookup);

// False for ".DS_Store" and "Icon\r" (any case); true when the language map
// knows a language for the name; else whether the name's extension maps to a
// text content type.
bool FileNameIsText(CFStringRef name);
// False when the type conforms to one of the preference
// "TextFileUTIExclusions"; true when it conforms to a text content type.
bool UTTypeIsText(CFStringRef uti);

bool FSRefLooksLikeText(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name, bool sniff);
// Reads the catalog information and name first; false when that fails.
bool FSRefLooksLikeTextWithInfo(const FSRef* ref, bool sniff);
// The same for a URL; the resource values are read when none are given.
bool FileLooksLikeText(NSURL* url, NSDictionary* resourceValues, bool sniff);

// The file's first two bytes are "#!".
bool FSRefHasShebang(const FSRef* ref);
bool URLHasShebang(NSURL* url);

// An executable Mach-O file, thin or universal (any slice of file type 2);
// false at once without an execute bit.
bool FSRefIsMachOExecutable(const FSRef* ref, const FSCatalogInfo* info);
bool FSRefIsMachOExecutableWithInfo(const FSRef* ref);
bool URLIsMachOExecutable(NSURL* url, NSDictionary* resourceValues);

// Not a Finder administration file, not invisible (Finder flag or a leading
// "."), and a regular file.
bool IsVisibleRegularFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name);
bool IsVisibleTextFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name);
bool IsTextFileByType(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name);
bool IsHTMLOrXMLFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name);
bool IsHTMLFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name);
bool IsImageFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name);

// The data's verdict when sniffed (steps after the type and name tests).
bool DataLooksLikeText(const UInt8* bytes, size_t length);
// Well-formed UTF-8; *outIsASCII tells whether every byte was below 0x80.
bool DataIsWellFormedUTF8(const UInt8* bytes, size_t length, bool* outIsASCII);
