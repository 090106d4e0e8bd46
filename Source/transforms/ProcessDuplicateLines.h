#pragma once
// The duplicate-lines engine behind Process Duplicate Lines: finds the lines
// of a text (internal form) whose keys (LineKeyTable.h) are equal under
// Unicode collation and splits the text into the matches (the duplicates)
// and the remainder (every other line), both in text order, every line
// followed by one line feed. Without processAllMatches the first line of each
// group stays in the remainder; with it, only the lines whose key occurs once.
// With a pattern a line without a key is never a duplicate. Knows nothing of
// documents, windows or the clipboard.
//
// Life, threads and progress as for the sort engine (SortLines.h).
//
// Failure: paramErr without an output slot; the line table's and the
// collator's statuses; userCanceledErr after a cancel. The slots are written
// only on success (both wanted texts) and after a cancel while writing (null).

#include "CoreFoundation/CFString.h"
#include "Multiprocessing/Multiprocessing.h"

#include <atomic>

class StProgressController;

struct DuplicateLinesOptions {
    bool processAllMatches = false;        // 'MMod' 'MAll'; 'Lev1' keeps the first of a group
    bool sortNumerically = false;          // 'MDNu'
    bool ignoreLeadingWhiteSpace = false;  // 'MtLS'
    bool usePattern = false;
    CFStringRef searchPattern = nullptr;   // 'SePa'
    bool caseSensitive = false;            // 'MDCS'; also how the pattern is compiled
    SInt16 subPatternMode = 0;
    CFStringRef replacePattern = nullptr;  // 'MSuP'
    StProgressController* progress = nullptr;
    const std::atomic<bool>* cancelFlag = nullptr;
    MPQueueID progressQueue = nullptr;
    bool deleteDuplicateLines = false;     // 'DlDP' (the caller's)
    bool matchesOnClipboard = false;       // 'SlMc' (the caller's)
    bool matchesInNewWindow = false;       // 'SlMw' (the caller's)
    bool remainderInNewWindow = false;     // 'SlRw' (the caller's)
    bool remainderOnClipboard = false;     // 'SlRc' (the caller's)
};

// The texts (+1 each) into the slots that are not null.
OSErr ProcessDuplicateLinesCore(const UniChar* text, UInt32 length, const DuplicateLinesOptions& options,
                                CFStringRef* outMatches, CFStringRef* outRemainder);
