// FindAllInTextStorage: the match loop over the storage's characters.

#include "editingwindow/FindAllInTextStorage.h"

#include "Foundation/NSOperation.h"
#include "find/GrepPattern.h"
#include "find/SearchParameters.h"
#include "scripting/CAERecord.h"
#include "textengine/CTextStorage.h"

#include <algorithm>
#include <vector>

namespace {

// A literal scan looks at this many units between two looks at the cancel flag.
constexpr long kLiteralSliceUnits = 1 << 20;

SearchParameters ParametersFromOptions(const AEDesc* options, NSOperation* operation) {
    SearchParameters parameters;
    if (options) {
        const CAERecord& record = CAERecord::Over(*options);
        parameters.mode = record.GetEnum('SMod', kSearchModeLiteral, kAEFlagQuiet);
        parameters.caseSensitive = record.GetBoolean('Case', false, kAEFlagQuiet);
        parameters.entireWord = record.GetBoolean('Wrds', false, kAEFlagQuiet);
    }
    // Every mode but grep is searched as literal text, so an unfamiliar value in the record falls
    // back to the default.
    if (parameters.mode != kSearchModeGrep)
        parameters.mode = kSearchModeLiteral;
    parameters.startAtTop = true;
    // The flag is borrowed from the operation, which must outlive each search made with these
    // parameters.
    parameters.cancelFlag = operation ? operation->cancelledFlag() : nullptr;
    return parameters;
}

bool IsCancelled(NSOperation* operation) { return operation && operation->isCancelled(); }

// A literal search in slices: a match is taken from a slice when it ends
// inside it (so the entire-word test saw the unit after it), or the slice
// reaches the end of the text.
bool FindLiteralInSlices(const SearchParameters& parameters, const UniChar* text, long textLength,
                         const UniChar* target, long targetLength, NSOperation* operation, long* position,
                         long* matchEnd, OSErr* err) {
    long from = *position;
    while (from <= textLength) {
        const long limit = std::min(textLength, from + kLiteralSliceUnits);
        long start = from;
        if (parameters.FindMatch(nullptr, text, limit, target, targetLength, &start, matchEnd, err)) {
            // A match that ends before the limit had its following unit in view, and one at the
            // real end of the text has none. Only a match ending exactly at an inner limit is
            // still undecided.
            if (*matchEnd < limit || limit == textLength) {
                *position = start;
                return true;
            }
            // A match at the slice's end: decided over the whole text.
            start = from;
            const bool found = parameters.FindMatch(nullptr, text, textLength, target, targetLength, &start,
                                                    matchEnd, err);
            *position = start;
            return found;
        }
        // An error ends the scan, and so does a last slice without a match; err tells the caller
        // which it was.
        if (*err != noErr || limit == textLength)
            return false;
        if (IsCancelled(operation)) {
            *err = userCanceledErr;
            return false;
        }
        // Steps back so that a match lying across the limit is not missed. With from 0, limit
        // 1048576 and a target of 5 units, the next slice starts at 1048572; a match starting one
        // unit earlier would have ended at the limit and been seen. from + 1 guarantees progress
        // when the target is longer than a slice.
        from = std::max(from + 1, limit - targetLength + 1);
    }
    return false;
}

}  // namespace

OSErr FindAllInTextStorage(CTextStorage* storage, CFStringRef pattern, const AEDesc* options,
                           NSOperation* operation, CRangeList* results) {
    // The order of the tests decides the answer: an empty pattern succeeds with nothing found even
    // for a null storage, and a cancelled operation is reported before a null storage is.
    if (!pattern || !results)
        return paramErr;
    if (CFStringGetLength(pattern) == 0)
        return noErr;
    if (IsCancelled(operation))
        return userCanceledErr;
    if (!storage)
        return paramErr;
    StTextCharacters characters(storage);  // holds the storage until the end
    OSErr err = noErr;
    const UniChar* text = characters.GetCharacters(&err);
    // Missing characters without an error code are reported as a memory failure, so the caller
    // never takes them for an empty result.
    if (!text)
        return err != noErr ? err : memFullErr;
    return FindAllInCharacters(text, characters.GetLength(), pattern, options, operation, results);
}

OSErr FindAllInCharacters(const UniChar* text, SInt32 textLength, CFStringRef pattern, const AEDesc* options,
                          NSOperation* operation, CRangeList* results) {
    if (!pattern || !results)
        return paramErr;
    const CFIndex patternLength = CFStringGetLength(pattern);
    if (patternLength == 0)
        return noErr;
    if (IsCancelled(operation))
        return userCanceledErr;
    const SearchParameters parameters = ParametersFromOptions(options, operation);
    // Without this, touching matches could join: "a" in "aa" must give 0–1 and 1–2, not 0–2. It is
    // set before the empty-text return, so the list's mode changes even when nothing is searched.
    results->SetMerge(false);
    if (textLength <= 0 || !text)
        return noErr;

    std::vector<UniChar> patternCopy;
    // The direct pointer is null when the string does not expose its contents as UTF-16. The
    // characters are then copied into patternCopy, which is declared outside the branch because
    // target points into it for the whole search.
    const UniChar* target = CFStringGetCharactersPtr(pattern);
    if (!target) {
        try {
            patternCopy.resize(static_cast<size_t>(patternLength) + 1, 0);
        } catch (const std::bad_alloc&) {
            return memFullErr;
        }
        CFStringGetCharacters(pattern, CFRangeMake(0, patternLength), patternCopy.data());
        target = patternCopy.data();
    }
    RECntx compiled;
    const bool grep = parameters.mode == kSearchModeGrep;
    if (grep) {
        if (OSStatus status = GrepPatternCompile(parameters.caseSensitive, false,
                                                 std::u16string_view(reinterpret_cast<const char16_t*>(target),
                                                                     static_cast<size_t>(patternLength)),
                                                 &compiled);
            status != noErr)
            return static_cast<OSErr>(status);
    }

    OSErr result = noErr;
    long position = 0;
    // -1 matches no real end, so an empty match at offset 0 is still recorded.
    long lastEnd = -1;
    for (;;) {
        long end = 0;
        OSErr err = noErr;
        const bool found =
            grep ? parameters.FindMatch(&compiled, text, textLength, target, patternLength, &position, &end, &err)
                 : FindLiteralInSlices(parameters, text, textLength, target, patternLength, operation, &position,
                                       &end, &err);
        if (!found) {
            result = err;
            break;
        }
        if (IsCancelled(operation)) {
            result = userCanceledErr;
            break;
        }
        // Searching "x*" in "xxa" records 0–2, then finds an empty match at 2 whose end equals
        // lastEnd. It is skipped and the search goes on from 3; without that step it would find
        // the same place forever.
        if (end == lastEnd) {  // an empty match right behind the one before
            position = lastEnd + 1;
            continue;
        }
        if (OSErr added = results->AddRange(static_cast<SInt32>(position), static_cast<SInt32>(end));
            added != noErr) {
            result = added;
            break;
        }
        position = end;
        lastEnd = end;
    }
    // A matcher stopped by the flag may return its own code, which becomes userCanceledErr here. A
    // search that had already finished keeps noErr even if the cancel came late.
    if (IsCancelled(operation) && result != noErr)
        result = userCanceledErr;
    return result;
}
