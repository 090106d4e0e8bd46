#pragma once
// The hex dump: bytes as a listing of offsets, hexadecimal byte values and
// characters, one row per bytesPerRow bytes, opened in a new untitled window.
//
// FormatHexDumpCore writes the listing into one buffer sized in advance; it
// runs on any thread. FormatHexDump runs it on the dispatch pool under a
// cancellable progress sheet (main thread).

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

struct HexDumpOptions {
    UInt32 conversionEncoding = 0;  // the front document's text is converted into it first
    UInt16 bytesPerRow = 16;
    bool blankLines = false;
    UInt16 blankLineInterval = 0;
    bool dotForControlCharacters = false;
    bool dotFor8bitCharacters = false;
};

// The six keys "HexDump_ConversionEncoding" ... ; a missing key reads 0 or false.
void HexDumpOptionsFromSettings(CFDictionaryRef settings, HexDumpOptions* out);

// The listing; userCanceledErr when the flag was found set before a row (the
// output is then to be discarded), paramErr for bytesPerRow 0 or blank lines
// every 0 rows, memFullErr when the buffer cannot be had. rowsDone (may be
// null) counts the rows written.
OSErr FormatHexDumpCore(std::string_view bytes, const HexDumpOptions& options, const std::atomic<bool>* cancel,
                        std::atomic<uint64_t>* rowsDone, std::u16string* out);

// The listing of the bytes on the dispatch pool under a progress sheet; null
// with *status: paramErr for null bytes, userCanceledErr when the user
// stopped it, memFullErr.
CFStringRef FormatHexDump(CFDataRef bytes, const HexDumpOptions& options, OSErr* status);  // +1

// The listing in a new untitled window titled after the name; an empty
// listing opens nothing.
OSErr HexDumpDataAndShow(CFStringRef name, CFDataRef bytes, const HexDumpOptions& options);

// The text (every line break a line feed) in the encoding: '08nb'/'utf8'
// UTF-8, '16nb'/'ut16' UTF-16 big-endian, '61nb'/'61tu' little-endian (no
// byte-order mark), else a platform encoding; null with -8754 when a
// character cannot be represented.
CFDataRef CreateHexDumpBytes(CFStringRef text, UInt32 encoding, OSErr* status);  // +1

class CTextView;
// The whole text of the view converted and dumped, titled after its window.
OSErr HexDumpFrontDocumentText(CTextView* view, const HexDumpOptions& options);
