/*
 * Searches each record's text for matches and turns the outcome into status messages, shared
 * results and a passed-on record. A worker fetches the text and normally searches it at once, in
 * parallel with other records; the counting, posting and appending are handed to InOrder, which
 * runs them in the records' order. That order is what lets the match counters go without a lock.
 * With an accumulated-text buffer the search itself moves into the ordered step too. Failed
 * records leave with error data, and records that arrive with an error skip the search altogether.
 */
#include "pipeline/MPTextFileSearcher.h"

#include "Foundation/NSValue.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"
#include "pipeline/MPTextFileReader.h"
#include "pipeline/SearchTextForMatches.h"

#include <cstdint>
#include <memory>
#include <new>

namespace {

const CFStringRef kSearchStringKey = CFSTR("SearchString");
const CFStringRef kUseGrepKey = CFSTR("UseGrep");
const CFStringRef kCaseSensitiveKey = CFSTR("CaseSensitive");
const CFStringRef kMatchWordsKey = CFSTR("MatchWords");
const CFStringRef kExcludeMatchesKey = CFSTR("ExcludeMatches");
const CFStringRef kAccumulatedTextKey = CFSTR("AccumulatedText");

bool CountMatchOf(void* searcher) { return static_cast<MPTextFileSearcher*>(searcher)->CountMatch(); }

// While several workers search, the entries are counted afterwards, in turn.
bool GoOnUnlessCancelled(void* searcher) { return !static_cast<MPTextFileSearcher*>(searcher)->IsCancelled(); }

// How often the count is posted once there are many.
SInt32 ReportIntervalFor(SInt32 count) {
    if (count < 100)
        return 10;
    if (count < 1000)
        return 50;
    if (count < 5000)
        return 100;
    return 500;
}

}  // namespace

// Answers null when the parameters are null, the key is missing or its value is not an NSValue;
// ProcessRecord then searches without collecting text. The buffer stays its owner's: nothing here
// retains or frees it.
VBuffer* AccumulatedTextBuffer(CFDictionaryRef parameters) {
    CFTypeRef value = parameters ? CFDictionaryGetValue(parameters, kAccumulatedTextKey) : nullptr;
    auto* boxed = value ? dynamic_cast<const NSValue*>(static_cast<const NSObject*>(value)) : nullptr;
    return boxed ? static_cast<VBuffer*>(boxed->pointerValue()) : nullptr;
}

CFDictionaryRef CreateRecordWithError(CFDictionaryRef record, OSStatus status, CFStringRef message) {
    // The copy keeps the record's other entries, its memory usage among them, so the terminal
    // stage can still subtract the right amount.
    CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(nullptr, 0, record);
    if (!copy)
        return static_cast<CFDictionaryRef>(CFRetain(record));
    auto* source = static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(record, kPipelineSourceDataKey, CFDictionaryGetTypeID()));
    ObjectRef<CFDictionaryRef> error = Adopt(CreateErrorData(source, status, message ? message : CFSTR("")));
    if (error)
        CFDictionarySetValue(copy, kPipelineErrorDataKey, error);
    return copy;
}

MPTransformTask* MPTextFileSearcher::Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                            MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
    return new (std::nothrow)
        MPTextFileSearcher(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
}

bool MPTextFileSearcher::CountMatch() {
    ++matchCount;
    // The interval stays 1 until eleven matches have been counted. The 12th call sees
    // lastReportedCount 11 and switches to 10, so 12 to 19 go unposted and 20 is posted. At 100
    // the interval becomes 50, and 100 % 50 is 0, so that count is posted as well.
    if (lastReportedCount >= 11)
        reportInterval = ReportIntervalFor(matchCount);
    lastReportedCount = matchCount;
    if (reportInterval == 1 || matchCount % reportInterval == 0)
        PostStatus(kPipelineStatusCompleted, reinterpret_cast<void*>(static_cast<intptr_t>(matchCount)));
    return !IsCancelled();
}

OSErr MPTextFileSearcher::SearchText(CFURLRef locator, CFStringRef text, CFStringRef search, bool useGrep,
                                     bool caseSensitive, bool matchWords, bool excludeMatches,
                                     CFMutableArrayRef entries, VBuffer* accumulated) {
    // A null text is searched as length 0. Matches are counted through CountMatchOf during the
    // search, so this call changes the counters directly and must not overlap with a record's
    // turn.
    const OSErr err = SearchTextForMatches(locator, text, 0, text ? CFStringGetLength(text) : 0, search, useGrep,
                                           caseSensitive, matchWords, excludeMatches, CountMatchOf, this, cancelFlag,
                                           entries, accumulated);
    PostStatus(kPipelineStatusCompleted, reinterpret_cast<void*>(static_cast<intptr_t>(matchCount)));
    return err;
}

OSErr MPTextFileSearcher::CountEntries(OSErr err, CFArrayRef entries) {
    // An error on entry skips the loop, so a failed search adds nothing to the count. A cancel
    // seen partway stops the counting and turns the success into userCanceledErr.
    for (CFIndex index = 0; entries && index < CFArrayGetCount(entries) && err == noErr; ++index)
        if (!CountMatch())
            err = userCanceledErr;
    PostStatus(kPipelineStatusCompleted, reinterpret_cast<void*>(static_cast<intptr_t>(matchCount)));
    return err;
}

namespace {

// One record's search: what it needs, and what it found.
struct RecordSearch {
    ObjectRef<CFDictionaryRef> parameters, record;
    ObjectRef<CFURLRef> locator;
    ObjectRef<CFStringRef> text, search;
    ObjectRef<CFMutableArrayRef> entries;
    CFMutableArrayRef results = nullptr;  // the run's, held by the parameters
    VBuffer* accumulated = nullptr;
    bool useGrep = false, caseSensitive = false, matchWords = false, excludeMatches = false;
    bool searched = false;
    OSErr err = noErr;
};

}  // namespace

void MPTextFileSearcher::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                                       CFDictionaryRef record) {
    if (!record || RecordHasError(record)) {
        PassOn(parameters, record);
        return;
    }
    NSAutoreleasePool pool;
    // Shared because the ordered step may run after this method has returned, and on another
    // worker's thread. By then the message's own references may be released, so the job holds the
    // parameters, record and text itself.
    auto job = std::make_shared<RecordSearch>();
    job->parameters = parameters;
    job->record = record;
    auto* source = static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(record, kPipelineSourceDataKey, CFDictionaryGetTypeID()));
    job->locator = Adopt(CopyRecordLocator(source));
    job->results = static_cast<CFMutableArrayRef>(const_cast<void*>(
        CFDictionaryGetValueOfType(parameters, kPipelineResultsKey, CFArrayGetTypeID())));
    job->entries = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (CFStringRef name = source ? CFDictionaryGetString(source, kSourceDataNameKey) : nullptr)
        PostStatusString(kPipelineStatusCurrentName, name);

    job->useGrep = CFDictionaryGetBoolean(stageParameters, kUseGrepKey, false);
    job->caseSensitive = CFDictionaryGetBoolean(stageParameters, kCaseSensitiveKey, false);
    job->matchWords = CFDictionaryGetBoolean(stageParameters, kMatchWordsKey, false);
    job->excludeMatches = CFDictionaryGetBoolean(parameters, kExcludeMatchesKey, false);
    job->accumulated = AccumulatedTextBuffer(parameters);
    job->search = CFDictionaryGetString(stageParameters, kSearchStringKey);

    job->text = Adopt(CopyRecordText(record, &job->err));
    job->searched = job->text && job->err == noErr;
    // A null text without an error still counts as a failure, otherwise the record would go on as
    // if it had been searched.
    if (!job->searched && job->err == noErr)
        job->err = paramErr;
    auto search = [this](RecordSearch& each) {
        if (each.searched)
            each.err = SearchTextForMatches(each.locator, each.text, 0, CFStringGetLength(each.text), each.search,
                                            each.useGrep, each.caseSensitive, each.matchWords, each.excludeMatches,
                                            GoOnUnlessCancelled, this, cancelFlag, each.entries, each.accumulated);
    };
    // The matched texts go to the one buffer in the records' order.
    if (!job->accumulated)
        search(*job);
    // Handed over even when the text could not be read, since FinishRecord is also what passes the
    // record on.
    InOrder([this, job, search] {
        if (job->accumulated)
            search(*job);
        FinishRecord(job->parameters, job->record, job->searched, job->err, job->entries, job->results);
    });
}

void MPTextFileSearcher::FinishRecord(CFDictionaryRef parameters, CFDictionaryRef record, bool searched, OSErr err,
                                      CFMutableArrayRef entries, CFMutableArrayRef results) {
    if (searched)
        err = CountEntries(err, entries);
    // After a cancel or a failed search the entries found so far are dropped: neither posted nor
    // appended.
    if (err == noErr && entries && CFArrayGetCount(entries) > 0) {
        PostStatus(kPipelineStatusResults, const_cast<void*>(CFRetain(entries)));
        if (results) {
            // One hold for the whole append keeps a file's entries together when other threads add
            // to the same array.
            StResultsArrayLock hold;
            CFArrayAppendArray(results, entries, CFRangeMake(0, CFArrayGetCount(entries)));
        }
    }
    if (err != noErr) {
        ObjectRef<CFDictionaryRef> failed = Adopt(CreateRecordWithError(record, err, nullptr));
        PassOn(parameters, failed);
        return;
    }
    PassOn(parameters, record);
}
