#pragma once
// Recognising gzip, bzip2 and property-list files by their first bytes, and
// opening compressed files.
//
// A file is read only when it is a regular file: it is opened without
// blocking (O_NONBLOCK) and examined (fstat) before a byte is read, so that
// a FIFO or a device never holds up the caller. Every function closes what
// it opened on every path and answers false when the file cannot be read.

#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

#include <bzlib.h>
#include <cstddef>
#include <zlib.h>

// zlib's buffer for files opened here.
constexpr unsigned kGzipBufferSize = 0x40000;

// Whether the file is gzip data: a known type identifier (given, or the
// URL's own when null) that is neither a gzip archive nor a gzipped tar
// archive answers false without reading; otherwise the first two bytes must
// be 1F 8B. The uncompressed size, when asked, is the trailer's (the last
// four bytes, little-endian); false when they cannot be read.
bool URLIsGzipFile(CFURLRef url, CFStringRef typeIdentifier, UInt32* outUncompressedSize);
bool FSRefIsGzipFile(const FSRef* file, UInt32* outUncompressedSize);
// The same for bzip2 ("BZh" and a digit 1-9); the size is always unknown (-1).
bool URLIsBzip2File(CFURLRef url, CFStringRef typeIdentifier, UInt32* outUncompressedSize);
bool FSRefIsBzip2File(const FSRef* file, UInt32* outUncompressedSize);

// Archives the disk browser shows: a zip archive begins "PK" 03 04 (or 05 06
// when empty); a tar archive has "ustar" at offset 257 of its first block.
bool FSRefIsZipArchive(const FSRef* file);
bool FSRefIsTarArchive(const FSRef* file);

// zlib's handle of the file opened in the mode ("rb", "wb", "ab", ...), with
// its buffer set to 0x40000 bytes; null with *err: errno + kPOSIXErrorStatusBase when the
// file cannot be opened (EINVAL for a file that is not a regular file),
// coreFoundationUnknownErr when its path cannot be made.
gzFile GzipOpenFSRef(const FSRef* file, const char* mode, OSStatus* err);
// libbz2's handle of the file opened in the mode ("rb" or "wb"), as above.
BZFILE* Bzip2OpenFSRef(const FSRef* file, const char* mode, OSStatus* err);

// Whether the first 4096 bytes hold both "<?xml" and "<plist", as 8-bit text
// or as UTF-16 of either byte order.
bool FSRefIsXMLPropertyList(const FSRef* file);
// Whether the file starts with "bplist00".
bool FSRefIsBinaryPropertyList(const FSRef* file);
bool DataIsBinaryPropertyList(const void* bytes, size_t length);
