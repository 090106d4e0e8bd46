#pragma once
// The sort engine behind Sort Lines: orders the lines of a text (internal
// form: UTF-16, line feeds only) by their keys (LineKeyTable.h) under Unicode
// collation and returns the sorted text, every line followed by one line feed.
// Lines with equal keys keep their text order (reversed in reverse order).
// With a pattern, the lines without a key come first, in text order, in both
// directions. Knows nothing of documents, windows or the clipboard.
//
// Life: everything made here lives for one call; the caller keeps the text,
// the options and the patterns unchanged until the call returns. Runs on the
// caller's thread; it touches a progress sheet only when given one (which only
// a main-thread caller does).
//
// Failure: null with the status: the line table's (paramErr, grep compile
// statuses, memFullErr), the collator's, userCanceledErr after a cancel.
// Nothing partial is returned.

#include "CoreFoundation/CFString.h"
#include "CoreServices/UnicodeUtilities.h"
#include "Multiprocessing/Multiprocessing.h"
#include "transforms/LineKeyTable.h"

#include <atomic>

class LineCommandProgress;
class StProgressController;

struct SortLinesOptions {
    bool sortNumerically = false;          // 'SDNu': digit runs compare by value
    bool ignoreLeadingWhiteSpace = false;  // 'SoLS'
    bool reverseOrder = false;             // 'SrtR'
    bool sortedLinesOnClipboard = false;   // 'SlPc' (the caller's)
    bool sortedLinesInNewWindow = false;   // 'SlNw' (the caller's)
    bool sortedLinesReplaceSelection = false;  // 'RSel' (the caller's)
    bool usePattern = false;
    CFStringRef searchPattern = nullptr;   // 'SePa'
    bool caseSensitive = false;            // 'SoCS'; also how the pattern is compiled
    SInt16 subPatternMode = 0;             // LineKeyTable.h
    CFStringRef replacePattern = nullptr;  // 'SSuP'
    StProgressController* progress = nullptr;
    const std::atomic<bool>* cancelFlag = nullptr;
    MPQueueID progressQueue = nullptr;     // when set, progress goes here
};

// The sorted text (+1), or null with *outStatus. *outMoved: at least two lines took part in the sort.
CFStringRef SortLinesCore(const UniChar* text, UInt32 length, const SortLinesOptions& options, bool* outMoved,
                          OSErr* outStatus);
