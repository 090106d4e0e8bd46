#pragma once
// MPTextFileReplacer: the stage of a multi-file replace (and of the text
// factory's "ReplaceAll"). It replaces every match in each record's text
// with its own parameters ("SearchString", "ReplaceString" (a grep
// replacement template with "UseGrep"), "CaseSensitive", "MatchWords",
// "RecordReplaceResults") and passes on a copy of the record with the new
// text as "TextFileContents" and "ContentsChanged" true; a text without a
// match goes on without either, so the saver leaves its file alone. With
// "RecordReplaceResults" a note per changed file tells how many
// replacements it took. The count of replacements in the run goes to the
// status queue ('Cmpl') as the replacing goes on.
//
// Several workers replace at once (TextStageWorkerCount); the notes, the
// counts posted at the end of each file and the records leave in the order
// the records came (the counts while a file is worked on come from the
// worker of the oldest record only).
//
// While it works the stage counts 4 bytes per unit of the text towards the
// pipeline's memory limit. A failure (no text, a bad pattern, memory, a
// cancelled run) goes on as "ErrorData"; the text is then left as it was.

#include "pipeline/MPTransformTask.h"

#include <atomic>

class MPTextFileReplacer : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag);
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                       CFDictionaryRef record) override;

    // The new text (+1), or null when nothing was replaced (*err noErr) or on
    // failure (*err: paramErr for a missing text, search string or
    // replacement; memFullErr; the grep status; userCanceledErr).
    CFStringRef ReplaceText(CFURLRef locator, CFStringRef text, CFStringRef search, CFStringRef replacement,
                            bool useGrep, bool caseSensitive, bool matchWords, bool recordResults, OSErr* err,
                            CFMutableArrayRef results);
    SInt32 ReplacementCount() const { return replacementCount; }
    int WorkerCount() const override { return TextStageWorkerCount(); }

private:
    std::atomic<SInt32> replacementCount{0};
};

// The note's words for a file with that many replacements (+1).
CFStringRef CopyReplacementCountNote(long replacements);
