#pragma once
// Property lists: trees of CFDictionary (string keys), CFArray, CFString,
// CFData, CFDate, CFNumber and CFBoolean, read from and written to the XML
// and binary ("bplist00") forms. The OpenStep form is not supported.
//
// Limits of this implementation, each reported as an error rather than
// answered wrongly: dates must lie between 1933 and 2069 (the range of the
// file reader's 32-bit seconds); strings holding U+0000 cannot be written;
// nesting deeper than 512 levels is refused; keyed-archiver UIDs are not read.
// A binary list whose shared objects (each copied at every reference) would
// make a tree far larger than the data is refused: the tree may hold 16
// objects and 16 bytes of strings and data per byte read, at least 4096
// objects and 64 KB, at most 4M objects and 64 MB, and always what a list
// without shared objects holds. A stream is read to at most 64 MB.
// Each refusal is kCFPropertyListReadCorruptError, with nothing built.
// Integers are 64-bit signed. Dates keep microseconds in the binary form and
// whole seconds (rounded down) in the XML form.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFError.h"
#include "CoreFoundation/CFStream.h"

using CFPropertyListRef = CFTypeRef;

using CFPropertyListFormat = CFIndex;
enum : CFPropertyListFormat {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200,
};

using CFPropertyListMutabilityOptions = CFOptionFlags;
enum : CFOptionFlags {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

// Error codes (in kCFErrorDomainCocoa).
enum : CFIndex {
    kCFPropertyListReadCorruptError = 3840,
    kCFPropertyListReadUnknownVersionError = 3841,
    kCFPropertyListReadStreamError = 3842,
    kCFPropertyListWriteStreamError = 3851,
    kCFPropertyListWriteInvalidError = 3852,
};

// Reads a property list in either form; format (when given) tells which one.
// Null with *error (+1, when asked for) when the data is not a property list.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error);
// The most a stream gives a property list.
constexpr CFIndex kCFPropertyListMaximumStreamLength = CFIndex(64) << 20;

// Reads from an open stream: streamLength bytes, or to its end when 0;
// kCFPropertyListReadStreamError when it cannot be read, and
// kCFPropertyListReadCorruptError past kCFPropertyListMaximumStreamLength.
CFPropertyListRef CFPropertyListCreateWithStream(CFAllocatorRef allocator, CFReadStreamRef stream,
                                                 CFIndex streamLength, CFOptionFlags options,
                                                 CFPropertyListFormat* format, CFErrorRef* error);
// The list in the XML or binary form; null with *error for an invalid list or another form.
CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags options, CFErrorRef* error);
// Writes to an open stream; the number of bytes written, 0 on failure.
CFIndex CFPropertyListWrite(CFPropertyListRef propertyList, CFWriteStreamRef stream, CFPropertyListFormat format,
                            CFOptionFlags options, CFErrorRef* error);
// A copy of the whole tree, containers (and leaves) mutable as asked.
CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption);
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);

// ---------------------------------------------------------------------------
// Ours: property-list files by path (Foundation's ...WithContentsOfFile / writeToFile).

// +1 property list read from the file (a regular file, read as a stream is);
// null when unreadable or not a property list.
CFPropertyListRef _CFPropertyListCreateFromFile(const NSString* path, CFOptionFlags options);
CFPropertyListRef _CFPropertyListCreateFromFilePath(const std::string& path, CFOptionFlags options);
// The same when the list is of the type (a CFTypeID); null for any other.
CFPropertyListRef _CFPropertyListCreateFromFileOfType(const NSString* path, CFOptionFlags options, CFTypeID type);
CFPropertyListRef _CFPropertyListCreateFromFilePathOfType(const std::string& path, CFOptionFlags options,
                                                          CFTypeID type);
// Writes the list to the file (always atomically); false on failure.
bool _CFPropertyListWriteToFile(CFPropertyListRef propertyList, const NSString* path, CFPropertyListFormat format,
                                bool atomically);
bool _CFPropertyListWriteToFilePath(CFPropertyListRef propertyList, const std::string& path,
                                    CFPropertyListFormat format);
