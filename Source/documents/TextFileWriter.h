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
// A file that a rename would harm (several hard links, a folder the user
// cannot write) is rewritten in place instead, its old contents kept aside
// until the new ones are complete (StInPlaceFileRewrite); it keeps its
// identity, links and mode then.
//
// Nothing is written when a character cannot be represented in the encoding
// (kTECUnmappableElementErr). The caller has already turned the LF
// breaks into the wanted style (ConvertLineBreaksToData, ...).

#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "CoreServices/TextEncodingConverter.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class StAtomicFileReplacement;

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

// The text of a file to write, handed out in chunks of whole characters, in
// order; Restart begins again at the start (the writer reads the text twice:
// once to check that it converts, once to write it).
class TextFileChunks {
public:
    virtual ~TextFileChunks() = default;
    virtual void Restart() = 0;
    // The next chunk, valid until the next call; false after the last.
    virtual bool Next(std::u16string_view* chunk) = 0;
};

// Writes the text to the file at the URL (which may not exist yet), as
// WriteTextToURL does, reading it in chunks. The whole text is checked first:
// kTECUnmappableElementErr, with the first such character's index in the
// record, and nothing written. Then the bytes are converted and written a
// chunk at a time, so that the save takes memory for a chunk rather than for
// the file, when the format allows it (no compression or gzip, no property
// list, an encoding converted character by character); otherwise the text is
// gathered whole and written as WriteTextToURL writes it.
OSErr WriteTextChunksToURL(TextFileChunks& text, UInt32 format, CFURLRef url, TextEncoding encoding,
                           TextFileConversionRecord* record);

OSErr WriteTextToFile(const UniChar* text, long length, UInt32 format, const FSRef* file, TextEncoding encoding);
// The same for a file that may not exist yet.
OSErr WriteTextToURL(const UniChar* text, long length, UInt32 format, CFURLRef url, TextEncoding encoding);

// The conversion without writing: noErr, or kTECUnmappableElementErr when a character cannot be
// represented (its index in the record). The file reference may be null.
OSErr CheckTextFileConversion(const UniChar* text, long length, UInt32 format, const FSRef* file,
                              TextEncoding encoding, TextFileConversionRecord* record);

// One file of a save of many files at once, written as WriteTextToURL writes
// it but committed in steps, so that the files' flushes overlap: Write puts
// the new bytes into a temporary file beside the file, MakeDurable flushes
// them, Commit renames them over the file (beforeRename may veto that with an
// errno value) without flushing the folder: the caller flushes each folder once
// afterwards (SyncFolderOfSavedFile). Until Commit succeeds the file stays as
// it was; a save dropped before it leaves nothing behind.
class StPendingTextFileSave {
public:
    StPendingTextFileSave();
    ~StPendingTextFileSave();
    StPendingTextFileSave(const StPendingTextFileSave&) = delete;
    StPendingTextFileSave& operator=(const StPendingTextFileSave&) = delete;

    OSErr Write(const UniChar* text, long length, UInt32 format, CFURLRef url, TextEncoding encoding);
    OSErr MakeDurable();
    OSErr Commit(const std::function<int()>& beforeRename);
    // Drops the save: the file stays as it was.
    void Discard();
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
    std::unique_ptr<StAtomicFileReplacement> fReplacement;
};

// Flushes the folder of a file saved by StPendingTextFileSave::Commit.
void SyncFolderOfSavedFile(const std::string& path);
