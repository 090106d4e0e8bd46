#pragma once
// MPTextFileSearcher: the stage of a multi-file find. It searches each
// record's text (SearchTextForMatches) with its own parameters
// ("SearchString", "UseGrep", "CaseSensitive", "MatchWords") and the run's
// ("ExcludeMatches", "AccumulatedText"), posts the file's entries to the
// status queue ('Rslt', the array retained for the receiver) and appends
// them to the run's "ResultsVArray" in one step once the file is done. The
// count of matches goes to the status queue ('Cmpl'): each of the first
// eleven, then every 10th up to 100, every 50th up to 1000, every 100th up
// to 5000 and every 500th after that, and the count at the end of each file.
//
// Several workers search at once (TextStageWorkerCount); each file's
// entries are counted, posted and appended, and its record passed on, in the
// order the records came, so the results and the counts are those of one
// worker. With "AccumulatedText" the searching itself goes in that order too
// (the matched texts go to one buffer).
//
// A record that cannot be searched (no text, a bad pattern, a cancelled
// run) goes on with "ErrorData"; others go on as they came. The counters are
// the stage's, touched only in a record's turn.
//
// "AccumulatedText" is an NSValue holding the address of a VBuffer owned by
// the run's builder.

#include "pipeline/MPTransformTask.h"

class VBuffer;

class MPTextFileSearcher : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag);
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                       CFDictionaryRef record) override;

    // The whole text searched; then 'Cmpl' with the run's count.
    OSErr SearchText(CFURLRef locator, CFStringRef text, CFStringRef search, bool useGrep, bool caseSensitive,
                     bool matchWords, bool excludeMatches, CFMutableArrayRef entries, VBuffer* accumulated);
    // Counts one entry and posts the count when it is due; false once the run is cancelled.
    bool CountMatch();
    int WorkerCount() const override { return TextStageWorkerCount(); }
    SInt32 MatchCount() const { return matchCount; }

private:
    // After a search that ended with err: when it succeeded, its entries
    // counted (CountMatch each; userCanceledErr once cancelled); then 'Cmpl'
    // with the run's count. Answers the outcome.
    OSErr CountEntries(OSErr err, CFArrayRef entries);
    // In the record's turn: the entries counted, posted and appended, the record passed on.
    void FinishRecord(CFDictionaryRef parameters, CFDictionaryRef record, bool searched, OSErr err,
                      CFMutableArrayRef entries, CFMutableArrayRef results);

    SInt32 matchCount = 0;
    SInt32 lastReportedCount = 0;
    SInt32 reportInterval = 1;
};

// The buffer "AccumulatedText" points to, or null.
VBuffer* AccumulatedTextBuffer(CFDictionaryRef parameters);
// A copy of the record (+1) carrying "ErrorData" for the status; the record
// itself (retained) when no copy can be made.
CFDictionaryRef CreateRecordWithError(CFDictionaryRef record, OSStatus status, CFStringRef message);
