#pragma once
// The white space at the ends of lines: the ranges a save that strips it
// deletes, and whether any line has some. The set is the Unicode space
// separators and the tab, without the form feed.

#include "foundation/CRangeList.h"

#include <vector>

bool IsTrailingWhitespaceCharacter(UniChar c);

// One line: its first character and its length without the line feed.
struct TrailingWhitespaceLine {
    long start;
    long length;
};

// Each line's trailing white space as a range [start, end), in text order.
// paramErr for a null text with a length; noErr and no ranges for none.
OSErr FindTrailingWhitespaceRanges(const UniChar* text, long length, CRangeList* out);

// Fills lines with the lines of the text, each shortened by its trailing
// white space; true when any line had some. err: paramErr for a null text
// with a length.
bool LinesHaveTrailingWhitespace(const UniChar* text, long length, std::vector<TrailingWhitespaceLine>* lines,
                                 OSErr* err);
