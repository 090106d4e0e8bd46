#pragma once
// Reading text files: the file's kind (byte-order mark, binary property list,
// compression), the choice of its encoding, and its characters with line
// breaks made LF.
//
// The encoding is chosen in this order, each step only when the earlier ones
// gave nothing that decodes the bytes:
//   1. a document open on the file (its text; unless skipped);
//   2. the encoding the caller names;
//   3. a byte-order mark, or the binary property-list signature;
//   4. the encoding the user chose for the file before ("ManualTextEncoding");
//   5. valid UTF-8 that is not plain ASCII;
//   6. the caller's guess (declared charsets, Emacs "coding");
//   7. the "com.apple.TextEncoding" extended attribute;
//   8. the EditorConfig "charset";
//   9. plain ASCII: the default encoding "WriteTextEncodingValue" (UTF-8 unset);
//  10. the preference "ReadTextEncodingFallbacks", in order;
//  11. Mac OS Roman, which decodes every byte.
// Steps 1 and 4 belong to the documents layer, which installs them with
// SetTextFileReaderHooks; without hooks they find nothing.
//
// What the reader found goes into the read description's account: the line
// breaks of each kind (mixed breaks are told), NUL characters, where an
// encoding refused the bytes, and damaged compressed data. A file whose
// compressed data is damaged is refused (ioErr) rather than opened short; a
// file the named encoding cannot decode is refused with kTextMalformedInputErr and the offset.
// Asked, the reader also hands out the form of every break of a file whose
// breaks are mixed.

#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "CoreServices/TextEncodingConverter.h"
#include "documents/FileContentsReader.h"
#include "documents/LineBreakUtilities.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

// Whether every byte is below 0x80 (the text reads the same in every encoding the reader could pick).
bool IsPlainASCII(std::string_view bytes);
// Whether every ASCII byte reads as the same character in the encoding, so
// that text decoded as ASCII is the text in it.
bool ReadsASCIIAsItself(UInt32 encoding);

// File kinds (and save formats: the same values, compression in bits 16-23).
enum : SInt32 {
    kTextFileKindMacRoman = 0,
    kTextFileKindUTF16BE = 1,
    kTextFileKindUTF16LE = 2,
    kTextFileKindUTF8 = 3,
    kTextFileKindOtherEncoding = 4,
    kTextFileKindBinaryPropertyList = 5,
    kTextFileKindUndetermined = 127,
    kTextFileKindUTF16BEWithBOM = 257,
    kTextFileKindUTF16LEWithBOM = 258,
    kTextFileKindUTF8WithBOM = 259,
    kTextFileCompressionShift = 16,
    kTextFileKindMask = 0xFFFF,
};

// The encoding-in value that asks for detection.
constexpr UInt32 kDetectTextEncoding = 127;

// The steps of the detection chain (which one chose the encoding).
enum : UInt32 {
    kEncodingFromOpenDocument = 1,
    kEncodingFromCaller = 2,
    kEncodingFromByteOrderMark = 3,
    kEncodingFromManualChoice = 4,
    kEncodingFromUTF8Test = 5,
    kEncodingFromGuess = 6,
    kEncodingFromAttribute = 7,
    kEncodingFromEditorConfig = 8,
    kEncodingFromASCIIDefault = 9,
    kEncodingFromFallbacks = 10,
    kEncodingFromMacRoman = 11,
};

// The encoding-guess callback: (context, file, reader, out encoding, out
// error) -> whether it found one. The reader must be left at the start.
using TextEncodingGuessCallback = bool (*)(void* context, CFURLRef file, FileContentsReader* reader,
                                           SInt32* outEncoding, OSStatus* outErr);

// What the reader saw.
struct TextFileReadAccount {
    UInt32 crBreaks = 0;
    UInt32 lfBreaks = 0;
    UInt32 crlfBreaks = 0;
    UInt32 unicodeBreaks = 0;  // U+2028 and U+2029
    bool mixedLineBreaks = false;
    UInt32 nulCharacters = 0;
    // Where an encoding that was tried (the caller's, a byte-order mark's,
    // the UTF-8 test) refused the bytes; -1 when none did.
    SInt64 firstInvalidByteOffset = -1;
    UInt32 refusedEncoding = 0xFFFF;
    bool compressedDataDamaged = false;
    // Why inflating compressed contents stopped short (the question past
    // CompressedTextFileLimits' bound declined, or more than memory holds),
    // and the size of text they were known to reach.
    InflationStop inflationStop = InflationStop::none;
    SInt64 expandedBytes = 0;
    SInt64 bytesRead = 0;  // of the (uncompressed) contents
    UInt32 encodingSource = 0;
};

struct TextFileReadInfo {
    // In.
    bool skipOpenDocuments = false;
    UInt32 encodingIn = kDetectTextEncoding;  // an encoding value, or 127 to detect
    UInt32 flavour = 0xFFFF;
    TextEncodingGuessCallback guessCallback = nullptr;
    void* guessContext = nullptr;
    bool recordLineBreakForms = false;  // fill lineBreakForms when the breaks are mixed
    // Asked whether to go on when compressed contents pass the bound of
    // CompressedTextFileLimits (file, bytes of text so far, compressed
    // bytes); null goes on. Past the limit of memory the read is refused
    // with memFullErr either way.
    bool (*confirmLargeExpansion)(CFURLRef file, SInt64 expanded, SInt64 compressed) = nullptr;
    // Out.
    SInt32 fileKind = 0;  // the kind, with the compression in bits 16-23
    UInt32 encodingFound = 0;
    UniCharCount length = 0;
    bool cameFromOpenDocument = false;
    bool foundLineBreak = false;
    int lineBreakStyle = 0;  // of the first break: 0 CR, 1 LF, 2 CRLF, 3 Unicode
    TextFileReadAccount account;
    // With recordLineBreakForms and mixed breaks: the form each break had in
    // the file, one per LF of the text in order; empty otherwise.
    std::vector<LineBreakForm> lineBreakForms;
    // The file read and the SHA-1 of its bytes, taken as they were read
    // (empty when the text came from an open document or the read stopped
    // short of the file's end).
    FileReadDigest fileDigest;
};

// A block of UTF-16 units from malloc, freed with free.
struct FreeTextUnits {
    void operator()(UniChar* units) const { std::free(units); }
};
using TextUnitBlock = std::unique_ptr<UniChar[], FreeTextUnits>;

// The text (new[]; the caller deletes it with delete[] unless it came from an
// open document), or null with *err.
UniChar* ReadTextFileFromURL(CFURLRef url, TextFileReadInfo* info, OSStatus* err);
UniChar* ReadTextFileFromFSRef(const FSRef* file, TextFileReadInfo* info, OSStatus* err);
// The program's own reading of a file it opens for the user, the one path
// that documents, text storages and the forms below all take: as above, with
// the program's guess (the declarations the preferences
// "LinkEncodingToCharset" and "HonorEmacsStateOnOpen" allow, see
// DeclaredEncodingGuess.h) unless the read description names its own.
// and, unless it names its own, the question of AskToOpenLargeExpansion
// (CompressedTextBounds.h) for compressed contents that grow past the bound.
UniChar* ReadTextFileFromURLWithDefaults(CFURLRef url, TextFileReadInfo* info, OSStatus* err);
UniChar* ReadTextFileFromFSRefWithDefaults(const FSRef* file, TextFileReadInfo* info, OSStatus* err);
// The same with the results handed out one by one.
UniChar* ReadTextFileFromFSRefWithDefaults(const FSRef* file, int* length, bool* handedOver, int* encoding,
                                           OSStatus* err);
UniChar* ReadTextFileFromURLWithDefaults(CFURLRef url, UniCharCount* length, bool* borrowed, TextEncoding* encoding,
                                         OSStatus* err);

// The program's reading of a file for a text storage to take over
// (CTextStorage::AdoptText): the text decoded straight into one malloc block
// of *capacity units, info->length units of text and at least `spare` units
// of room after them. UTF-8 (and plain ASCII) is decoded as it is read, a
// megabyte at a time, so that the file's bytes are never all in memory
// beside the text; other files are read whole and their bytes freed once
// decoded. A document open on the file gives a copy of its text. Null with
// *err on failure.
TextUnitBlock ReadTextFileBlockFromURLWithDefaults(CFURLRef url, TextFileReadInfo* info, size_t spare,
                                                   size_t* capacity, OSStatus* err);

// The words that say why the read the description tells of refused the
// file (+1), or null when nothing needs saying beyond the status.
CFStringRef CopyTextFileReadRefusal(CFURLRef url, const TextFileReadInfo& info);

// The kind the first bytes show: 257/258/259 for the byte-order marks of
// UTF-16 BE, UTF-16 LE and UTF-8, 5 for a binary property list, 127 for none;
// plus 0x10000 for gzip and 0x20000 for bzip2 data.
OSStatus ClassifyTextFileStart(CFURLRef url, SInt32* kind);

// The documents layer's steps of the chain.
struct TextFileReaderHooks {
    // The characters of a document open on the file (not copied; they stay
    // the document's), its encoding and kind; false when none is open.
    bool (*openDocumentText)(CFURLRef url, const UniChar** text, UniCharCount* length, UInt32* encoding,
                             SInt32* kind) = nullptr;
    // The encoding the user chose for the file ("ManualTextEncoding"); 0xFFFF when none.
    UInt32 (*manualEncoding)(CFURLRef url) = nullptr;
};
void SetTextFileReaderHooks(const TextFileReaderHooks& hooks);

// Makes CTextStorage::LoadFromFSRef read through this reader with the
// program's guess of declared encodings (DeclaredEncodingGuess.h); the
// application installs it at start-up.
void InstallTextStorageFileReader();

// The file kind and encoding code of a converter encoding with or without a
// byte-order mark (UTF-8 without one is '08nb', kind 3; ...).
void DescribeTextFileForm(TextEncoding converterEncoding, bool byteOrderMark, SInt32* kind, UInt32* encoding);
