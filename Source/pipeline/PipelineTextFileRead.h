#pragma once
// PipelineTextFileRead: a text file's characters for the batch stages, read
// the way a document reads them (the same encoding and form, every break
// made LF) but without what only an open document needs (the digest of the
// bytes, the record of each line's break).
//
// The common file, uncompressed UTF-8 or plain ASCII, is read with one read
// into one buffer and decoded straight into the text. Anything else (a
// byte-order mark of UTF-16, compressed or property-list contents, bytes
// that are not UTF-8, a file the user gave an encoding of its own, an ASCII
// default that does not read ASCII as itself) goes through the documents'
// text-file reader and its whole detection chain. Plain ASCII text is the
// same in every encoding the program would choose for it: its encoding is
// then only the default one and marked provisional, and a save that writes
// the file asks the whole chain first (ResolveProvisionalEncoding).
//
// A read never replaces a byte it cannot decode: the chain either decodes
// every byte or refuses the file. Statuses: those of opening and reading
// (fnfErr for a missing file), EINVAL (as an OSStatus) for what is not a
// regular file, kTextFileTooLargeErr past 2 GB of bytes, past what memory
// holds or, for compressed contents, past the bound of text they may grow to, kFileChangedWhileReadErr
// when the file changed size or date while it was read (twice in a row),
// and those of the documents' reader. Any thread.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "documents/TextFileReader.h"
#include "foundation/ObjectRef.h"

#include <ctime>
#include <sys/stat.h>

enum : OSStatus {
    kTextFileTooLargeErr = 13720,      // the file holds more text than the stages take
    kFileChangedWhileReadErr = 13721,  // the file changed while it was read
    kFileChangedSinceReadErr = 13722,  // the file changed after it was read; it is not written
    kProvisionalEncodingDiffersErr = 13724,  // the file's encoding reads its ASCII bytes as other characters
};

// The most bytes of a file the stages read: its characters must be countable in 32 bits.
constexpr SInt64 kPipelineMaximumFileBytes = 0x7FFFFFFF;

// Which file was read, as it was then.
struct FileReadStamp {
    dev_t device = 0;
    ino_t inode = 0;
    SInt64 size = -1;
    timespec modified{};
    static FileReadStamp Of(const struct stat& info);
    bool IsSet() const { return size >= 0; }
    bool Matches(const struct stat& info) const;
    // The file at the path is still the one read, unchanged as far as its
    // identity, size and modification time tell.
    bool MatchesFileAt(const char* path) const;
};

struct PipelineFileText {
    TextUnitBlock units;  // malloc block; length units of LF text
    size_t length = 0;
    SInt32 kind = 0;      // the file kind, the compression in bits 16-23
    UInt32 encoding = 0;  // the record's encoding code (TextFileReader's encodingFound)
    bool foundLineBreak = false;
    int lineBreakStyle = 1;  // of the first break: 0 CR, 1 LF, 2 CRLF, 3 Unicode
    bool provisionalEncoding = false;
    FileReadStamp stamp;
    ObjectRef<CFStringRef> message;  // words for a refusal, when the status needs them
};

// A string (+1) that takes the block over: its units are the text's, not a
// copy; the block is freed with the string. Null (the block freed) when no
// string can be made.
CFStringRef CreateStringAdoptingText(TextUnitBlock units, size_t length);

// Reads the file at the URL (a file URL); noErr with *out filled, else the
// status (with out->message when there is more to say) and no text.
OSStatus ReadTextFileForPipeline(CFURLRef url, PipelineFileText* out);

// The encoding and kind the documents' whole chain chooses for the file,
// which must still be the one the stamp describes (kFileChangedSinceReadErr
// otherwise) and read ASCII as itself (kProvisionalEncodingDiffersErr
// otherwise: the text read is not the file's text in it); noErr with both
// set, else the read's status.
OSStatus ResolveProvisionalEncoding(CFURLRef url, const FileReadStamp& stamp, UInt32* encoding, SInt32* kind);
