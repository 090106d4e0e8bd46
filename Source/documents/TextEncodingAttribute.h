#pragma once
// The "com.apple.TextEncoding" extended attribute, in which a text file's
// encoding is recorded: the encoding's character-set name and its number in
// decimal, separated by ";" (for example "utf-8;134217984"). The text-file
// reader consults it when it guesses an encoding; the text document's save
// sets or removes it.

#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "CoreServices/TextEncodingConverter.h"

extern const CFStringRef kTextEncodingAttributeName;  // "com.apple.TextEncoding"

// Reads the attribute of the item itself (a link's own, not its target's).
// *out is 0xFFFF unless an encoding is found: by the name (the program's
// names, then the IANA names), else by the leading digits of the number.
// paramErr for a null URL, fnfErr for one that is not a file URL, the read's status
// when the attribute cannot be read (a missing one: the "no attribute"
// errno + kPOSIXErrorStatusBase), coreFoundationUnknownErr for a value that is not ASCII; 0 otherwise, also for
// a value too short or without ";".
OSStatus ReadTextEncodingAttribute(NSURL* url, TextEncoding* out);
// Writes "<charset name>;<number>" ("" for an encoding without a name): paramErr
// for a null file or the encoding 0xFFFF, coreFoundationUnknownErr when the value cannot be
// made, else the write's status.
OSStatus WriteTextEncodingAttribute(const FSRef* file, TextEncoding encoding);
// paramErr for a null file, else the removal's status (the "no attribute"
// errno + kPOSIXErrorStatusBase when it was not there).
OSStatus RemoveTextEncodingAttribute(const FSRef* file);

// After a text file was written with the kind (bits 16-23, the compression,
// ignored) and encoding: when the extended-attribute policy allows it for the
// file, sets the attribute for the encoding of the bytes written, removes it
// for the forms with a byte-order mark, and leaves it alone for the encoding
// 0xFFFF. The attribute's status is not a failure of the save.
void UpdateTextEncodingAttributeAfterWrite(const FSRef* file, UInt32 kind, UInt32 encoding);
