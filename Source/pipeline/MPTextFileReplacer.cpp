/*
 * Finds and replaces text in one record at a time and passes the record on with the result.
 * ProcessRecord reads the stage's options, fetches the record's text and hands both to
 * ReplaceText, which waits for memory, runs the replacing and then reports its count in record
 * order. What ReplaceText returns decides what leaves: a new text goes into a copy of the record
 * that is marked changed, null without an error sends the copy on unmarked, and an error sends on
 * an error record instead. The workers share the atomic replacementCount, to which a file adds its
 * count only after its replacing has succeeded.
 */
#include "pipeline/MPTextFileReplacer.h"

#include "find/GrepPattern.h"
#include "find/ReplaceAll.h"
#include "find/SearchParameters.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"
#include "pipeline/MPTextFileReader.h"
#include "pipeline/MPTextFileSearcher.h"
#include "pipeline/SearchTextForMatches.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

const CFStringRef kSearchStringKey = CFSTR("SearchString");
const CFStringRef kReplaceStringKey = CFSTR("ReplaceString");
const CFStringRef kUseGrepKey = CFSTR("UseGrep");
const CFStringRef kCaseSensitiveKey = CFSTR("CaseSensitive");
const CFStringRef kMatchWordsKey = CFSTR("MatchWords");
const CFStringRef kRecordReplaceResultsKey = CFSTR("RecordReplaceResults");

// The string must not be null; an empty one gives an empty result. ReplaceText checks its strings
// before it calls this.
std::u16string CharactersOf(CFStringRef string) {
    std::u16string units(static_cast<size_t>(CFStringGetLength(string)), u'\0');
    CFStringGetCharacters(string, CFRangeMake(0, CFStringGetLength(string)), reinterpret_cast<UniChar*>(units.data()));
    return units;
}

}  // namespace

// 1 gives "1 replacement made", 3 gives "3 replacements made".
CFStringRef CopyReplacementCountNote(long replacements) {
    return CFStringCreateWithUTF8(replacements == 1 ? std::string("1 replacement made")
                                                    : std::to_string(replacements) + " replacements made");
}

MPTransformTask* MPTextFileReplacer::Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                            MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
    return new (std::nothrow)
        MPTextFileReplacer(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
}

CFStringRef MPTextFileReplacer::ReplaceText(CFURLRef locator, CFStringRef text, CFStringRef search,
                                            CFStringRef replacement, bool useGrep, bool caseSensitive,
                                            bool matchWords, bool recordResults, OSErr* err,
                                            CFMutableArrayRef results) {
    *err = noErr;
    // Tested before any of the strings is measured or copied. An empty search string is not null
    // and passes this test.
    if (!text || !search || !replacement) {
        *err = paramErr;
        return nullptr;
    }
    // An empty text has nothing to replace: null with *err at noErr, before any memory is counted.
    const long length = CFStringGetLength(text);
    if (length == 0)
        return nullptr;
    // Counted once the memory is below the limit, or at once for the oldest
    // record: the later ones the other workers hold cannot leave before it.
    WaitForMemoryBelowLimitOrOldest(*this);
    // Widened before it is multiplied, so that a long text cannot overflow; 1,000,000 units count
    // as 4,000,000 bytes.
    const SInt64 workingBytes = 4 * static_cast<SInt64>(length);
    AddMemoryUsage(workingBytes);
    // Gives the counted bytes back on every way out, the early returns below included; otherwise
    // the other workers would wait for memory that is no longer in use.
    struct GiveBack {
        SInt64 bytes;
        ~GiveBack() { SubtractMemoryUsage(bytes); }
    } giveBack{workingBytes};
    // CFStringGetCharactersPtr may give null when the string does not hold its characters as
    // UTF-16; they are then copied. The copy is declared out here because characters points into
    // it until the replacing is done.
    std::vector<UniChar> copy;
    const UniChar* characters = CFStringGetCharactersPtr(text);
    if (!characters) {
        copy.resize(static_cast<size_t>(length));
        CFStringGetCharacters(text, CFRangeMake(0, length), copy.data());
        characters = copy.data();
    }
    const std::u16string target = CharactersOf(search);
    const std::u16string replacementUnits = CharactersOf(replacement);

    SearchParameters parameters = MultiFileSearchParameters(useGrep, caseSensitive, matchWords, cancelFlag);
    // The default context stands in for a plain search, so that pattern is not null in either
    // case. The grep pattern comes from a per-thread call and is not released here.
    RECntx literal;
    RECntx* pattern = &literal;
    if (useGrep) {
        OSStatus status = noErr;
        pattern = CompiledGrepPatternForThread(caseSensitive, target, &status);
        if (!pattern) {
            *err = static_cast<OSErr>(status);
            return nullptr;
        }
    }
    // The run's count when this file starts. With 10 before and 3 found so far, the progress call
    // posts 13; replacementCount itself does not change until the file is finished.
    const SInt32 before = replacementCount;
    auto progress = [this, before](long count) -> OSStatus {
        // The other workers stay silent here, so the running figure does not jump between files.
        if (IsOldestMessage())
            PostStatus(kPipelineStatusCompleted, reinterpret_cast<void*>(static_cast<intptr_t>(before + count)));
        return IsCancelled() ? userCanceledErr : noErr;
    };
    ReplaceAllRange range;
    range.rangeEnd = length;
    long count = 0;
    CFStringRef result = ReplaceAllInTextToString(
        parameters, pattern, &range, characters, length, reinterpret_cast<const UniChar*>(target.data()),
        static_cast<long>(target.size()), reinterpret_cast<const UniChar*>(replacementUnits.data()),
        static_cast<long>(replacementUnits.size()), progress, &count, err);
    // A result that came with an error is released here, and the file's replacements are not added
    // to the run's count.
    if (*err != noErr) {
        if (result)
            CFRelease(result);
        return nullptr;
    }
    ObjectRef<CFStringRef> note;
    // The note is made here, before the ordered step, and only for a file with replacements.
    if (results && count > 0 && recordResults) {
        note = Adopt(CopyReplacementCountNote(count));
        if (!note)
            *err = coreFoundationUnknownErr;
    }
    // The run's count, and the note, in the order of the files.
    InOrder([this, count, results, note, file = ObjectRef<CFURLRef>(locator)] {
        // The atomic addition returns the new sum: 10 and a file with 4 gives 14 for this file,
        // whatever is added afterwards.
        const SInt32 total = replacementCount += static_cast<SInt32>(count);
        if (results && count > 0) {
            PostStatus(kPipelineStatusCompleted, reinterpret_cast<void*>(static_cast<intptr_t>(total)));
            if (note)
                PostNote(results, file, note);
        }
        // Posted for a file without a match too, so the figure shown settles on the run's total.
        PostStatus(kPipelineStatusCompleted, reinterpret_cast<void*>(static_cast<intptr_t>(total)));
    });
    return count > 0 ? result : nullptr;
}

void MPTextFileReplacer::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                                       CFDictionaryRef record) {
    if (!record || RecordHasError(record)) {
        PassOn(parameters, record);
        return;
    }
    NSAutoreleasePool pool;
    ObjectRef<CFMutableDictionaryRef> copy = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, record));
    if (!copy) {
        PassOn(parameters, record);
        return;
    }
    // The source may be missing, so the name below is looked up only when there is one.
    auto* source = static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(record, kPipelineSourceDataKey, CFDictionaryGetTypeID()));
    ObjectRef<CFURLRef> locator = Adopt(CopyRecordLocator(source));
    auto* results = static_cast<CFMutableArrayRef>(const_cast<void*>(
        CFDictionaryGetValueOfType(parameters, kPipelineResultsKey, CFArrayGetTypeID())));
    if (CFStringRef name = source ? CFDictionaryGetString(source, kSourceDataNameKey) : nullptr)
        PostStatusString(kPipelineStatusCurrentName, name);

    // An option that is missing counts as false, while a missing search or replacement string
    // reaches ReplaceText as null and comes back as paramErr.
    const bool useGrep = CFDictionaryGetBoolean(stageParameters, kUseGrepKey, false);
    const bool caseSensitive = CFDictionaryGetBoolean(stageParameters, kCaseSensitiveKey, false);
    const bool matchWords = CFDictionaryGetBoolean(stageParameters, kMatchWordsKey, false);
    OSErr err = noErr;
    ObjectRef<CFStringRef> text = Adopt(CopyRecordText(record, &err));
    if (text && err == noErr) {
        ObjectRef<CFStringRef> replaced = Adopt(
            ReplaceText(locator, text, CFDictionaryGetString(stageParameters, kSearchStringKey),
                        CFDictionaryGetString(stageParameters, kReplaceStringKey), useGrep, caseSensitive, matchWords,
                        CFDictionaryGetBoolean(stageParameters, kRecordReplaceResultsKey, false), &err, results));
        // Both keys are set together, so a record this stage marks as changed carries its new
        // text.
        if (replaced && err == noErr) {
            CFDictionarySetValue(copy, kPipelineTextContentsKey, replaced);
            CFDictionarySetBoolean(copy, kPipelineContentsChangedKey, true);
        }
    } else if (err == noErr) {
        // No text and no reason given is still a failure; without this the record would go on as
        // if it had been searched.
        err = paramErr;
    }
    if (err != noErr) {
        // Built from the incoming record and not from the copy, so it carries no half-made change.
        ObjectRef<CFDictionaryRef> failed = Adopt(CreateRecordWithError(record, err, nullptr));
        PassOn(parameters, failed);
        return;
    }
    PassOn(parameters, copy);
}
