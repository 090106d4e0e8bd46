#pragma once
// SearchParameters: how one search is done (literal or grep, direction, wrap,
// case, entire word, positioning flags), kept in the search options of the
// find settings record, and the one elementary step every find and replace
// repeats: the next (or previous) occurrence of a target from a position.
//
// A plain value, copied freely. The cancel flag (may be null, not owned) is
// the only field another thread writes during a search. Positions are UTF-16
// offsets; a match is the half-open range [start, end).

#include "CoreFoundation/CFString.h"

#include <atomic>
#include <cstdint>

struct AEDesc;
class RECntx;

// Search modes ('SMod').
enum : OSType {
    kSearchModeLiteral = 'Ltrl',
    kSearchModeGrep = 'Grep',
};

struct SearchParameters {
    OSType mode = kSearchModeLiteral;
    const std::atomic<bool>* cancelFlag = nullptr;
    bool startAtTop = false;       // 'STop'
    bool wrapAround = false;       // 'Wrap'
    bool backwards = false;        // 'Rvrs'
    bool selectionOnly = false;    // never in a record
    bool extendSelection = false;  // 'ExSl'
    bool caseSensitive = false;    // 'Case'
    bool entireWord = false;       // 'Wrds'
    // Grep matches stop with kGrepTimeLimitErr after this many milliseconds (0 = none).
    std::uint32_t timeLimitMs = 0;

    // With reset, first the default value; then every key the record holds
    // replaces its field (absent keys leave theirs).
    void ReadFromRecord(const AEDesc& record, bool reset);
    // Only what differs from the default: 'SMod' unless literal, true flags.
    void WriteToRecord(AEDesc& record) const;

    // From *position (forwards: at or after it; backwards: ending at or before
    // it) the next occurrence of target, or in grep mode of the compiled
    // pattern (target unused). True with the match in [*position, *matchEnd).
    // False with *err noErr when there is none (a position outside the text
    // included); false with *err a status (paramErr without a mode, a grep
    // status, userCanceledErr) when the search failed.
    bool FindMatch(RECntx* pattern, const UniChar* text, long textLength, const UniChar* target, long targetLength,
                   long* position, long* matchEnd, OSErr* err) const;
    // A literal search for target: paramErr unless literal mode and a non-empty target.
    bool FindLiteralString(const UniChar* text, long textLength, CFStringRef target, long* position,
                           long* matchEnd, OSErr* err) const;
};

// A new string (+1) with every line break (CR, CRLF, U+2028, U+2029) a line
// feed; null for a null string or when memory runs out.
CFStringRef CopyStringWithInternalLineBreaks(CFStringRef string);
