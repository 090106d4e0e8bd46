#pragma once
// Checker output as results: syntax checkers, linters and interpreters report
// problems as text; a grep pattern with the named groups file, line, col,
// type and msg picks them out, each match becomes a result entry, and the
// entries are shown in a results window. The text no match covered comes
// back to the caller.
//
// The pattern is data (compiled and matched with a time limit, never run);
// output that is not valid UTF-8 is decoded with U+FFFD for the bad bytes
// rather than refused, so one Latin-1 file name does not lose the report.
// Results open files in the editor; nothing named in the output is run.
//
// Main thread (results windows are made there).

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <string>

class XTResultsList;

// Options: the kind of entries without a type letter.
enum : unsigned {
    kCheckerDefaultsToErrors = 1u << 0,
    kCheckerDefaultsToWarnings = 1u << 1,
};

// The pattern of a checker named in the built-in table ("default", "flake8",
// "perl", "ruby", "python-builtin"), or null.
CFStringRef CheckerPattern(CFStringRef name);

// Parses the output into the list; *remainder (+1) gets the unmatched text
// before and between the matches, trimmed. The pattern's compile status,
// paramErr for a null base folder.
OSErr ParseCheckerOutput(const std::string& output, CFURLRef baseFolder, CFStringRef checker, unsigned options,
                         XTResultsList& list, CFStringRef* remainder);

// Parses and shows the entries in a results window: titled "Results for
// NAME" and reused for the same common location, else "Results". Without
// entries, the no-results message (when given) is shown instead.
OSErr ShowResultsFromCheckerOutput(CFDataRef output, CFURLRef baseFolder, CFStringRef checker,
                                   CFStringRef noResultsMessage, unsigned options, CFStringRef* remainder);
