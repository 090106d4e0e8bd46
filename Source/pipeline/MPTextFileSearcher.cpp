#include "pipeline/MPTextFileSearcher.h"

#include "Foundation/NSValue.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"
#include "pipeline/MPTextFileReader.h"
#include "pipeline/SearchTextForMatches.h"

#include <cstdint>
#include <new>

namespace {

const CFStringRef kSearchStringKey = CFSTR("SearchString");
const CFStringRef kUseGrepKey = CFSTR("UseGrep");
const CFStringRef kCaseSensitiveKey = CFSTR("CaseSensitive");
const CFStringRef kMatchWordsKey = CFSTR("MatchWords");
const CFStringRef kExcludeMatchesKey = CFSTR("ExcludeMatches");
const CFStringRef kAccumulatedTextKey = CFSTR("AccumulatedText");

bool CountMatchOf(void* searcher) { return static_cast<MPTextFileSearcher*>(searcher)->CountMatch(); }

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

VBuffer* AccumulatedTextBuffer(CFDictionaryRef parameters) {
    CFTypeRef value = parameters ? CFDictionaryGetValue(parameters, kAccumulatedTextKey) : nullptr;
    auto* boxed = value ? dynamic_cast<const NSValue*>(static_cast<const NSObject*>(value)) : nullptr;
    return boxed ? static_cast<VBuffer*>(boxed->pointerValue()) : nullptr;
}

CFDictionaryRef CreateRecordWithError(CFDictionaryRef record, OSStatus status, CFStringRef message) {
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
    const OSErr err = SearchTextForMatches(locator, text, 0, text ? CFStringGetLength(text) : 0, search, useGrep,
                                           caseSensitive, matchWords, excludeMatches, CountMatchOf, this, cancelFlag,
                                           entries, accumulated);
    PostStatus(kPipelineStatusCompleted, reinterpret_cast<void*>(static_cast<intptr_t>(matchCount)));
    return err;
}

void MPTextFileSearcher::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                                       CFDictionaryRef record) {
    if (!record || RecordHasError(record)) {
        PassOn(parameters, record);
        return;
    }
    NSAutoreleasePool pool;
    auto* source = static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(record, kPipelineSourceDataKey, CFDictionaryGetTypeID()));
    ObjectRef<CFURLRef> locator = Adopt(CopyRecordLocator(source));
    auto* results = static_cast<CFMutableArrayRef>(const_cast<void*>(
        CFDictionaryGetValueOfType(parameters, kPipelineResultsKey, CFArrayGetTypeID())));
    ObjectRef<CFMutableArrayRef> entries = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (CFStringRef name = source ? CFDictionaryGetString(source, kSourceDataNameKey) : nullptr)
        PostStatusString(kPipelineStatusCurrentName, name);

    const bool useGrep = CFDictionaryGetBoolean(stageParameters, kUseGrepKey, false);
    const bool caseSensitive = CFDictionaryGetBoolean(stageParameters, kCaseSensitiveKey, false);
    const bool matchWords = CFDictionaryGetBoolean(stageParameters, kMatchWordsKey, false);
    const bool excludeMatches = CFDictionaryGetBoolean(parameters, kExcludeMatchesKey, false);
    VBuffer* accumulated = AccumulatedTextBuffer(parameters);

    OSErr err = noErr;
    ObjectRef<CFStringRef> text = Adopt(CopyRecordText(record, &err));
    if (text && err == noErr)
        err = SearchText(locator, text, CFDictionaryGetString(stageParameters, kSearchStringKey), useGrep,
                         caseSensitive, matchWords, excludeMatches, entries, accumulated);
    else if (err == noErr)
        err = paramErr;
    if (err == noErr && entries && CFArrayGetCount(entries) > 0) {
        PostStatus(kPipelineStatusResults, const_cast<void*>(CFRetain(entries.Get())));
        if (results) {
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
