#pragma once
// Writing text files: the text converted to the encoding in the save format's
// Unicode form and byte-order mark, optionally compressed (gzip, bzip2) or
// written as a binary property list, and put in place by an atomic
// replacement: the new bytes go to a temporary file beside the old one, which
// is renamed over it only when everything was written. The old file's
// permissions, owner and extended attributes carry over; when anything fails
// the old file stays as it was and the status says why. Note that the file
// then has a new identity: references made to the old file (FSRef) must be
// made again from its path.
//
// Nothing is written when a character cannot be represented in the encoding
// (kTECUnmappableElementErr). The caller has already turned the LF
// breaks into the wanted style (ConvertLineBreaksToData, ...).

#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "CoreServices/TextEncodingConverter.h"

#include <string>

// What the conversion of a text would be (or where it fails).
struct TextFileConversionRecord {
    TextEncoding converterEncoding = 0;
    bool byteOrderMark = false;
    int compression = 0;
    SInt32 unmappableCharacterIndex = -1;  // the first character the encoding cannot hold
};

// The file's bytes for the text in the format (kind | compression << 16) and
// encoding (0xFFFF: the format's own, else "WriteTextEncodingValue").
OSStatus EncodeTextFileContents(const UniChar* text, long length, UInt32 format, TextEncoding encoding,
                                std::string& outBytes, TextFileConversionRecord* record);

OSErr WriteTextToFile(const UniChar* text, long length, UInt32 format, const FSRef* file, TextEncoding encoding);
// The same for a file that may not exist yet.
OSErr WriteTextToURL(const UniChar* text, long length, UInt32 format, CFURLRef url, TextEncoding encoding);

// The conversion without writing: noErr, or kTECUnmappableElementErr when a character cannot be
// represented (its index in the record). The file reference may be null.
OSErr CheckTextFileConversion(const UniChar* text, long length, UInt32 format, const FSRef* file,
                              TextEncoding encoding, TextFileConversionRecord* record);
