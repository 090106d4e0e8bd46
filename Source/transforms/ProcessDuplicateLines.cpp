/*
 * Splits a text into its duplicate lines and the rest by sorting a table of lines. The table is
 * sorted by collation key so that equal keys become neighbours, these are marked, and a second
 * sort by position restores text order before the lines are written. The mark sits in the table
 * element and so travels with its line through the second sort. One progress object serves all the
 * steps, and the first error ends the run. The entry point turns a lack of memory into a status
 * and fills the caller's slots last.
 */
#include "transforms/ProcessDuplicateLines.h"

#include "foundation/ObjectRef.h"
#include "foundation/StProgressController.h"
#include "transforms/LineCommandProgress.h"
#include "transforms/CollationKeySort.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr UInt32 kStepsBetweenProgressReports = 100;

UCCollateOptions DuplicateCollatorOptions(const DuplicateLinesOptions& options) {
    // Composition and width differences are ignored even when case counts, so a precomposed and a
    // decomposed accented letter still match. Punctuation stays significant.
    UCCollateOptions mask =
        kUCCollatePunctuationSignificantMask | kUCCollateComposeInsensitiveMask | kUCCollateWidthInsensitiveMask;
    if (!options.caseSensitive)
        mask |= kUCCollateCaseInsensitiveMask;
    if (options.sortNumerically)
        mask |= kUCCollateDigitsOverrideMask | kUCCollateDigitsAsNumberMask;
    return mask;
}

bool KeysEqual(const LineSortElement& earlier, const LineSortElement& later, bool sameCollationKey,
               bool usePattern) {
    // An empty key is settled here without looking at sameCollationKey: two of them match without
    // a pattern and never with one.
    if (earlier.keyLength == 0)
        return !usePattern && later.keyLength == 0;  // empty (or blank) lines are duplicates of each other
    return sameCollationKey;
}

// Neighbours in key order with equal keys are duplicates.
OSErr MarkDuplicates(LineKeyTable& table, const std::vector<bool>& sameKeyAsPrevious,
                     const DuplicateLinesOptions& options, LineCommandProgress& progress) {
    // Starts at 1 because each step looks back at its predecessor. For keys a, a, a, b the second
    // and third are marked; with processAllMatches the step at 1 also marks the first, and b stays
    // in the remainder either way.
    for (size_t i = 1; i < table.size(); ++i) {
        if (progress.CancelRequested())
            return userCanceledErr;
        if (KeysEqual(table[i - 1], table[i], sameKeyAsPrevious[i], options.usePattern)) {
            table[i].isDuplicate = true;
            if (options.processAllMatches)
                table[i - 1].isDuplicate = true;
        }
        if (i % kStepsBetweenProgressReports == 0)
            if (OSErr err = progress.Advance(SInt32(i)))
                return err;
    }
    return noErr;
}

// Back into text order (CompareLinePositions).
OSErr SortTableByPosition(LineKeyTable& table, LineCommandProgress& progress) {
    try {
        // std::sort cannot be stopped by a return value, so a cancel leaves it as an exception
        // from the comparison. The table is then only partly ordered and must not be written.
        std::sort(table.begin(), table.end(), [&](const LineSortElement& a, const LineSortElement& b) {
            progress.CheckSortComparison();
            return a.lineStart < b.lineStart;
        });
    } catch (const LineSortCancelled&) {
        return userCanceledErr;
    }
    return noErr;
}

OSErr WriteSplit(const LineKeyTable& table, const UniChar* text, UInt32 length, LineCommandProgress& progress,
                 std::u16string* matches, std::u16string* remainder) {
    // The extra unit is for the line feed added after a last line that had none.
    if (matches)
        matches->reserve(length + 1);
    if (remainder)
        remainder->reserve(length + 1);
    UInt32 count = 0;
    for (const LineSortElement& element : table) {
        if (progress.CancelRequested())
            return userCanceledErr;
        if (std::u16string* out = element.isDuplicate ? matches : remainder) {
            out->append(reinterpret_cast<const char16_t*>(text) + element.lineStart, element.lineLength);
            out->push_back(u'\n');
        }
        if (++count % kStepsBetweenProgressReports == 0)
            if (OSErr err = progress.Advance(SInt32(table.size() + count)))
                return err;
    }
    return noErr;
}

OSErr SplitDuplicates(const UniChar* text, UInt32 length, const DuplicateLinesOptions& options,
                      std::u16string* matches, std::u16string* remainder) {
    LineCommandProgress progress(options.progressQueue, options.progress, options.cancelFlag);
    progress.ShowTitle(2021);
    KeyedLines lines;
    if (OSErr err = BuildKeyedLines(options, text, length, lines))
        return err;
    LineKeyTable& table = lines.table;
    const LineKeyBuffer* keySource = lines.KeySource();
    progress.Subtitle(kLineCommandSortingSubtitle);
    std::vector<bool> sameKeyAsPrevious;
    if (OSErr err = SortLineTableByCollationKeys(table, text, keySource, DuplicateCollatorOptions(options), progress,
                                                 &sameKeyAsPrevious))
        return err;
    // Marking and writing each go once through the table. With 250 lines the total is 500: marking
    // reports 100 and 200, writing 350 and 450.
    if (OSErr err = progress.Announce(SInt32(2 * table.size())))
        return err;
    if (OSErr err = MarkDuplicates(table, sameKeyAsPrevious, options, progress))
        return err;
    if (OSErr err = SortTableByPosition(table, progress))
        return err;
    progress.Subtitle(kLineCommandWritingSubtitle);
    return WriteSplit(table, text, length, progress, matches, remainder);
}


}  // namespace

OSErr ProcessDuplicateLinesCore(const UniChar* text, UInt32 length, const DuplicateLinesOptions& options,
                                CFStringRef* outMatches, CFStringRef* outRemainder) {
    if (!outMatches && !outRemainder)
        return paramErr;
    std::u16string matches, remainder;
    OSErr status = noErr;
    try {
        status = SplitDuplicates(text, length, options, outMatches ? &matches : nullptr,
                                 outRemainder ? &remainder : nullptr);
    } catch (const std::bad_alloc&) {
        status = memFullErr;
    }
    // A cancel at any stage clears the slots, while other errors leave them as the caller had
    // them.
    if (status == userCanceledErr) {
        if (outMatches)
            *outMatches = nullptr;
        if (outRemainder)
            *outRemainder = nullptr;
    }
    if (status)
        return status;
    // Both strings are made before either slot is written; if one fails, the ObjectRef of the
    // other releases it and the caller gets no half result.
    ObjectRef<CFStringRef> madeMatches = outMatches ? Adopt(CreateEngineString(std::move(matches))) : ObjectRef<CFStringRef>();
    ObjectRef<CFStringRef> madeRemainder = outRemainder ? Adopt(CreateEngineString(std::move(remainder))) : ObjectRef<CFStringRef>();
    if ((outMatches && !madeMatches) || (outRemainder && !madeRemainder))
        return memFullErr;
    if (outMatches)
        *outMatches = madeMatches.Detach();
    if (outRemainder)
        *outRemainder = madeRemainder.Detach();
    return noErr;
}
