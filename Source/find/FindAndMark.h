#pragma once
// Find & Mark over a text storage: every non-empty match of a grep pattern
// (not case-sensitive) over the whole text gets a marker, named by a
// replacement template expanded on the match and cut to 256 UTF-16 units.
// The pattern is data: it is compiled and matched, never run; a pattern that
// backtracks without end stops at the time limit with kGrepTimeLimitErr and
// adds no marker at all (the markers are made only after the whole search).
//
// Main thread, like the storage. The application installs it as the
// storage's search (textengine/TextStorageFindAndMark.h).

#include "CoreFoundation/CFString.h"

class CTextStorage;

// A whole Find & Mark search stops after this long.
constexpr std::uint32_t kFindAndMarkTimeLimitMs = 10000;

// True when markers were made (sorted by position afterwards); false with
// *err noErr when nothing matched, or with the status of the compile or of
// the search (the markers then as they were).
bool FindAndMarkInTextStorage(CTextStorage* storage, CFStringRef searchPattern, CFStringRef namePattern,
                              bool clearFirst, OSErr* err);
