#pragma once
// The line key table: a text split into lines (only U+000A ends one; a text
// ending with a line feed has no empty last line, an empty text no lines),
// each line with the key it is compared by. The key is the line itself, or
// text taken from a grep match on the line: the whole match, all captured
// sub-patterns one after another, or a replacement pattern expanded against
// the match; pattern keys are cut to kMaxPatternKeyLength units. Sorting and
// the duplicate search order lines by these keys; other line commands use the
// table only for its line boundaries.
//
// Life: the caller owns the table, the key buffer and the text for the call;
// whole-line keys point into the text, pattern keys into the key buffer.
// Any thread. The cancel flag is written by another thread and read here
// before every line and during long matches.
//
// Failure: paramErr for a pattern mode without its search pattern, its
// replacement (mode 3) or a key buffer; the grep compile statuses; userCanceledErr
// when the cancel flag was seen or the progress sheet reported a cancel;
// memFullErr. The elements already appended stay in the table whatever the
// result: a caller discards it on any non-zero result.

#include "CoreFoundation/CFString.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class StProgressController;

// One line of the table.
struct LineSortElement {
    UInt32 lineStart = 0;    // offset of the line's first unit in the text
    UInt32 lineLength = 0;   // units of the line, without its line feed
    UInt32 keyStart = 0;     // into the text (mode 0) or the key buffer (modes 1-3); 0 for the empty key
    UInt32 keyLength = 0;    // 0 is the empty key
    bool isDuplicate = false;
    bool endsWithLineFeed = false;
};
using LineKeyTable = std::vector<LineSortElement>;
using LineKeyBuffer = std::u16string;

// What the key of a line is.
enum SubPatternMode : SInt16 {
    kKeyIsWholeLine = 0,
    kKeyIsEntireMatch = 1,
    kKeyIsAllSubPatterns = 2,
    kKeyIsReplacement = 3,
};

constexpr UInt32 kMaxPatternKeyLength = 2048;

// The modes' Apple-event enumerators ('null', 'EntL', 'ASub', 'SubP'): any
// other code is the whole line; a mode outside 1-3 is 'null'.
SInt16 SubPatternModeFromCode(OSType code);
OSType SubPatternModeCode(SInt16 mode);

struct LineKeyTableRequest {
    const UniChar* text = nullptr;
    UInt32 length = 0;
    bool caseSensitive = false;              // how the search pattern is compiled
    CFStringRef searchPattern = nullptr;     // modes 1-3
    CFStringRef replacePattern = nullptr;    // mode 3
    SInt16 subPatternMode = kKeyIsWholeLine;
    LineKeyBuffer* keyBuffer = nullptr;      // modes 1-3
    bool ignoreLeadingWhiteSpace = false;    // leading spaces and tabs are not part of the key
    StProgressController* progress = nullptr;  // main-thread callers only
    const std::atomic<bool>* cancelFlag = nullptr;
};

// Appends one element per line to table, in text order.
OSErr BuildLineKeyTable(LineKeyTable& table, const LineKeyTableRequest& request);

// The key of an element: in the key buffer when the table was built with a
// pattern mode, else in the text.
inline const UniChar* LineKeyCharacters(const LineSortElement& element, const UniChar* text,
                                        const LineKeyBuffer* keys) {
    return keys ? reinterpret_cast<const UniChar*>(keys->data()) + element.keyStart : text + element.keyStart;
}

// The request of an engine whose options (SortLinesOptions,
// DuplicateLinesOptions) take the keys from a pattern when usePattern is
// set (into keys), else from the whole lines.
template <class EngineOptions>
LineKeyTableRequest LineKeyTableRequestFor(const EngineOptions& options, const UniChar* text, UInt32 length,
                                           LineKeyBuffer* keys) {
    LineKeyTableRequest request;
    request.text = text;
    request.length = length;
    request.ignoreLeadingWhiteSpace = options.ignoreLeadingWhiteSpace;
    request.progress = options.progress;
    request.cancelFlag = options.cancelFlag;
    if (options.usePattern) {
        request.caseSensitive = options.caseSensitive;
        request.searchPattern = options.searchPattern;
        request.replacePattern = options.replacePattern;
        request.subPatternMode = options.subPatternMode;
        request.keyBuffer = keys;
    }
    return request;
}

// An engine's table with its key buffer.
struct KeyedLines {
    LineKeyTable table;
    LineKeyBuffer keys;
    bool patternKeys = false;
    // Where the keys are read (LineKeyCharacters): the buffer for pattern keys, else the text.
    const LineKeyBuffer* KeySource() const { return patternKeys ? &keys : nullptr; }
};

template <class EngineOptions>
OSErr BuildKeyedLines(const EngineOptions& options, const UniChar* text, UInt32 length, KeyedLines& out) {
    const LineKeyTableRequest request = LineKeyTableRequestFor(options, text, length, &out.keys);
    out.patternKeys = request.subPatternMode != kKeyIsWholeLine;
    return BuildLineKeyTable(out.table, request);
}
