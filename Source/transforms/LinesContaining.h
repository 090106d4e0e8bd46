#pragma once
// The lines-containing core behind Process Lines Containing: finds every line
// of a text (internal form) that contains a search string, literally or as a
// grep pattern, and produces the matched lines (each followed by a line feed)
// and, when matched lines are to be deleted, the text without them (the rest
// of the text unchanged, line breaks and all). A line is a run up to a line
// feed or the end; an empty text has no lines. An empty line matches only a
// grep pattern that matches the empty string.
//
// Life: everything made here lives for one call; the caller keeps the text
// and the search string unchanged until the call returns. Any thread; a
// progress sheet only from the main thread.
//
// Failure: paramErr for an empty search string, grep compile statuses,
// memFullErr, userCanceledErr after a cancel, a queue's status. The output
// slots are set only on success (null otherwise); the count holds the lines
// matched so far.

#include "CoreFoundation/CFString.h"
#include "Multiprocessing/Multiprocessing.h"

#include <atomic>

class StProgressController;

struct LinesContainingOptions {
    bool useGrep = false;             // 'LCGp'
    bool caseSensitive = false;       // 'Case'
    bool copyToClipboard = false;     // 'SlPc' (the caller's)
    bool copyToNewWindow = false;     // 'SlNw' (the caller's)
    bool deleteMatchedLines = false;  // 'LCDm'
    bool keepMatchedLines = false;    // 'KeMT' (the caller's)
    bool reportResults = false;       // 'LCRp' (the caller's)
    StProgressController* progress = nullptr;
    const std::atomic<bool>* cancelFlag = nullptr;
    MPQueueID progressQueue = nullptr;
};

// The remaining text and the matched lines (+1 each) into the slots that are not null.
OSErr FindLinesContaining(const UniChar* text, UInt32 length, CFStringRef searchString,
                          const LinesContainingOptions& options, CFStringRef* outRemaining, CFStringRef* outMatched,
                          int* count);
