#pragma once
// The texts of the batch status windows: each an item of the application's
// string lists (StringLists.plist), or the localized string of its key, with
// the English text here standing in where the resources have none. Formats
// keep their placeholders in the order the comments give.

#include "CoreFoundation/CFString.h"

enum TaskStatusString : int {
    kTaskStatusTitle,                // 201/5: the status window's title, "@" the application's name
    kTaskStatusCurrentNameFormat,    // 203/8: the item being worked on (%@)
    kTaskStatusCompletedFormat,      // 203/9: the count so far (%ld)
    kTaskStatusStopButton,           // the Stop button's title
    kMFSStatusTitleFormat,           // 2006/7: the search status window's title (search string)
    kMFSFoundOneFormat,              // 2006/17: one entry (search string)
    kMFSFoundManyFormat,             // 2006/18: more entries (count, search string)
    kMFSReplacedOneFormat,           // 2006/19: one entry (search string, replace string)
    kMFSReplacedManyFormat,          // 2006/20: more entries (search string, replace string, count)
    kMFSNoResultsMessage,            // 2014/1: the no-results alert's message
    kMFSNoResultsLiteralFormat,      // 2014/2: nothing found for a literal search (search string)
    kMFSNoResultsGrepFormat,         // 2014/3: nothing found for a grep pattern (search string)
    kMFSExtractTitleFormat,          // "EXTRACT_WINDOW_TITLE": the extracted text's window (direct parameter)
    kMFSResultsTitleFormat,          // "MFS_RESULTS_WINDOW_TITLE": the results window (search string)
    kTextFactoryResultsTitleFormat,  // 2023/44: a text factory's results window (its number)
    kTextFactoryOneResultFormat,     // 2006/21: a factory run with one result entry (count)
    kTextFactoryManyResultsFormat,   // 2006/22: more entries (count)
};

// The text (+1; never null).
CFStringRef CopyTaskStatusString(TaskStatusString item);
// The title with the application's name in place of its first "@" (+1).
CFStringRef CopyTaskStatusTitle();
