#pragma once
// The cores of four editing commands, over a text in the internal form:
// Shift (the indentation of whole lines by one tab width or one space),
// Exchange (two characters or two words), Balance (the enclosing pair of
// brackets or curly quotes, skipping strings and comments) and Select
// Paragraph (the run of non-blank lines).
//
// Pure functions of their arguments; any thread.

#include "CoreFoundation/CFBase.h"

#include <functional>
#include <string>
#include <string_view>

// [*start, *end) grown to whole lines: from the start of the line of start;
// the end moves past the line feed of its line unless it already follows one
// (and is not at that start).
void ExtendToShiftLines(std::u16string_view text, long* start, long* end);

struct ShiftSettings {
    long tabWidth = 4;
    bool bySpace = false;            // one column instead of one tab width
    bool right = false;
    bool expandTabs = false;         // indentation written as spaces only
    bool indentBlankLines = false;   // right shift also indents empty and blank lines
};
// The whole lines of block with their indentation changed.
std::u16string CreateShiftedLines(std::u16string_view block, const ShiftSettings& settings);

// The two ranges an exchange swaps, for the selection [start, end); false
// when there is nothing to exchange there.
struct ExchangeSpans {
    long firstStart, firstEnd, secondStart, secondEnd;
};
bool FindExchangeSpans(std::u16string_view text, long start, long end, bool words, ExchangeSpans* out);
// The text of [firstStart, secondEnd) with the two spans swapped.
std::u16string CreateExchangedText(std::u16string_view text, const ExchangeSpans& spans);

// Whether offset lies in a run that Balance skips (a string or a comment),
// with that run's [start, end); may be empty (nothing skipped).
using SkippedRunAt = std::function<bool(long offset, long* runStart, long* runEnd)>;

// The pair around [*start, *end): on true the range is the pair (with or
// without its delimiters).
bool FindEnclosingPairInText(std::u16string_view text, long* start, long* end, bool includeDelimiters,
                             const SkippedRunAt& skipped);

// The run of non-blank lines around [*start, *end); true when it is not empty
// and differs from the range given. A non-empty selection of white space
// only finds nothing.
bool FindParagraphInText(std::u16string_view text, long* start, long* end);
