#pragma once
// SearchTextForMatches: every match of a literal string or grep pattern in
// one text, as result entries (XQResultEntry notes): the multi-file
// searcher's work on each file, and find-all's on one document.
//
// Each entry carries the locator, the line of the match start (counted from
// 1: one more than the line feeds before it), the match's range in UTF-16
// units and, as its message, the match's context: from the start of its
// line, but at most 2048 characters before the match, up to the line feed
// after it, but at most 2048 characters past its end (a match that starts on
// a line feed has its context start there; one that ends right before a line
// feed, end there). A grep match that is not empty also carries the matched
// text as its match string, unless the matched texts go to an accumulating
// buffer instead (each followed by a line feed there).
//
// An empty match repeated where the previous match ended makes no entry, so
// a pattern that matches the empty string makes one entry per position.
// With excludeMatches the search stops at the first match and makes no
// entry; a text without any match then gets one entry holding the locator
// only (the files that do not contain the string).
//
// Failure: the status of the grep compile or match, memFullErr when a copy
// or an entry cannot be made, userCanceledErr when the progress callback
// answers false or the cancel flag is set. The entries made before a failure
// stay in the array. Any thread; the text must not change during the call.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include "find/SearchParameters.h"

#include <string_view>

class RECntx;

class VBuffer;

// The most characters of context kept on either side of a match.
constexpr long kMatchContextLimit = 2048;

// Called once for every entry made; false stops the search.
using SearchMatchProgress = bool (*)(void* data);

// Searches text[start, min(start + length, text length)). The cancel flag
// (may be null) is the pipeline's byte: non-zero stops the search. Entries
// (may be null: only whether there is a match is asked, noErr either way)
// receive the new entries; accumulated (may be null) the matched texts.
// *foundOut (may be null) tells whether the text holds a match.
OSErr SearchTextForMatches(CFURLRef locator, CFStringRef text, CFIndex start, CFIndex length, CFStringRef search,
                           bool useGrep, bool caseSensitive, bool matchWords, bool excludeMatches,
                           SearchMatchProgress progress, void* progressData, const volatile UInt8* cancelFlag,
                           CFMutableArrayRef entries, VBuffer* accumulated, bool* foundOut = nullptr);

// The context the entry of the match [matchStart, matchEnd) shows, as the
// range [*contextStart, *contextEnd) of the text's length units.
void GetMatchContextRange(const UniChar* text, long length, long matchStart, long matchEnd, long* contextStart,
                          long* contextEnd);

// A multi-file run's search settings for one text: from its top, grep or
// literal, case and whole words as asked, stopped by the pipeline's cancel byte.
SearchParameters MultiFileSearchParameters(bool useGrep, bool caseSensitive, bool matchWords,
                                           const volatile UInt8* cancelFlag);

// The grep pattern compiled for this thread: the one kept from the thread's
// last call when it is the same pattern and case setting (a multi-file run
// asks for it once a file), else newly compiled and kept. Null with *err when
// it does not compile. Valid until the thread's next call.
RECntx* CompiledGrepPatternForThread(bool caseSensitive, std::u16string_view pattern, OSStatus* err);
