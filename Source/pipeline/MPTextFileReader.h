#pragma once
// MPTextFileReader: the stage that turns a record naming a source into one
// carrying the source's text and how it is stored. Sources: a file
// ("FSRef"), an open document ("DocumentObjectRef"), a window
// ("WindowObjectRef": its focus view's text, the encoding and line breaks of
// the document the view shows), a scriptable text object ("AETextObjectRef"), a string ("String") and an entry of a zip
// archive ("URL").
//
// The record passed on is new: "SourceData" as it came, then what was read:
// "TextFileContents" (LF breaks; a string source's text as it is) or
// "TextContainer" (the open document or text object that holds the text),
// "TextFileEncoding", "TextFileLineEnds", "TextFileKind", "TextFileWasOpen"
// (where the source could be open) and "MemoryUsage" (2 bytes per unit of
// text read into memory, added to the pipeline's count). A file read for a
// save to check later also carries kPipelineFileReadStampKey and, for plain
// ASCII whose encoding is only the default, kPipelineProvisionalEncodingKey
// (PipelineTextFileRead.h). Every other key of the incoming record is left
// behind.
//
// A file open in a text document is not read: its document is the container.
// A source that cannot be read gives a record with "SourceData",
// "MemoryUsage" 0 and "ErrorData" (kUnknownSourceTypeErr for a type not
// named above or a reference of the wrong kind, kNotArchiveEntryErr for a
// URL that is no zip archive's entry, the reader's status and words
// otherwise). A cancelled run, or a record with "ErrorData", goes on as it
// came. The environment variable MPFileReaderPrintPaths (empty, or starting
// with 1, y, Y, t or T) logs every file read.

#include "pipeline/MPTransformTask.h"

#include <atomic>

enum : OSStatus {
    kUnknownSourceTypeErr = 13704,  // a source type no stage knows, or a reference of the wrong kind
    kNotArchiveEntryErr = 13707,    // a "URL" source that is not an entry of a zip archive
};

// The identity of the file read (CFData of a FileReadStamp), and for plain
// ASCII the encoding code recorded as only the default (a number: a save
// that finds "TextFileEncoding" still holding it asks the whole chain).
extern const CFStringRef kPipelineFileReadStampKey;       // "TextFileReadStamp"
extern const CFStringRef kPipelineProvisionalEncodingKey;  // "TextFileEncodingProvisional"

// The reader waits for the pipeline's memory count before its first record
// and then once it has added this many bytes since its last wait, so the
// text in flight passes the limit by at most this much (and by what its
// workers read at once). A worker holding the oldest record never waits:
// the records its fellows read after it cannot leave before it.
constexpr SInt64 kReaderMemoryWaitSlack = SInt64(16) << 20;

class MPTextFileReader : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag);
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                       CFDictionaryRef record) override;
    // Files are read by several workers at once (TextStageWorkerCount); the
    // records go on in the order they came.
    int WorkerCount() const override { return TextStageWorkerCount(); }

private:
    void WaitForMemoryWhenDue();

    std::atomic<SInt64> addedSinceWait{kReaderMemoryWaitSlack};
};

// The record's locator: the file's URL as the scanner gave it
// ("SourceDataLocation"), else CopySourceDataURL's (+1, or null).
CFURLRef CopyRecordLocator(CFDictionaryRef sourceData);

// The record's encoding code for a file kind (bits 16-23 ignored) and the
// encoding a read reported: '16nb', '61nb', '08nb', 'ut16', '61tu', 'utf8'
// for the Unicode forms, 0 for Mac OS Roman, the reported one otherwise.
UInt32 EncodingCodeForFileKind(SInt32 kind, UInt32 reportedEncoding);
