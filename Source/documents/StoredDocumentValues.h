#pragma once
// The values the document state store and the auto-save recovery files keep,
// in their stored forms, and the checks that everything read back from disk
// goes through before anybody uses it.
//
//   a range    {"start": integer >= 0, "length": integer >= 0}
//   a marker   {"start": integer >= 0, "end": integer >= start, "name": string}
//
// Positions are UTF-16 offsets that fit an SInt32, and start + length fits too.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"

#include <string>
#include <string_view>

// A new (+1) stored range or marker; null when it cannot be made or the
// values are out of range.
CFDictionaryRef CreateStoredRange(SInt32 start, SInt32 length);
CFDictionaryRef CreateStoredMarker(SInt32 start, SInt32 end, CFStringRef name);

// Reading one element; false (outputs untouched) for anything but a valid one.
bool GetStoredRange(CFTypeRef value, SInt32* start, SInt32* length);
bool GetStoredMarker(CFTypeRef value, SInt32* start, SInt32* end, CFStringRef* name);

// Whether the value is an array of valid ranges / markers (empty arrays are valid).
bool IsStoredRangeArray(CFTypeRef value);
bool IsStoredMarkerArray(CFTypeRef value);

// The list in the binary form (+1), or null.
CFDataRef CreateBinaryPropertyListData(CFPropertyListRef list);
// The property list the bytes hold when it is of the type (+1, immutable), or null.
CFPropertyListRef CreatePropertyListOfTypeFromData(CFDataRef data, CFTypeID type);

// Integers in dictionaries: set as a 64-bit number; read back only when the
// value is a number whose integer value fits the type.
bool SetStoredInteger(CFMutableDictionaryRef dict, CFStringRef key, SInt64 value);
bool GetStoredUInt32(CFDictionaryRef dict, CFStringRef key, UInt32* value);
bool GetStoredSInt32(CFDictionaryRef dict, CFStringRef key, SInt32* value);
bool GetStoredUInt64(CFDictionaryRef dict, CFStringRef key, UInt64* value);

// The whole contents of a regular file (+1 in *data): noErr, fnfErr when it
// is missing, coreFoundationUnknownErr for an item that is not a regular file or is larger than
// 1 GiB, else the status of the failing call.
OSStatus ReadStoredFile(const std::string& path, CFDataRef* data);
// Replaces the file atomically with the bytes, as a new file 0600; noErr or
// the status of the failing step.
OSStatus WriteStoredFile(const std::string& path, CFDataRef data);

// Makes the folder and any missing folders above it (0700 each); noErr, or
// the status of the failing step (an item in the way that is no folder:
// errFSNotAFolder).
OSStatus MakeStoredFolder(const std::string& path);

// A warning about stored data that cannot be used, in the system log:
// "<what>: <detail>".
void LogStoredDataWarning(std::string_view what, std::string_view detail);
