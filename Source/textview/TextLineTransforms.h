#pragma once
// The line transformations of the text commands: sorting lines, numbering
// them, adding a prefix and a suffix, removing repeated lines, removing the
// lines that contain (or lack) a string, and making quotes curly or
// straight. Each takes a block of text and answers the new block; a block's
// lines are separated by line feeds, and a block that ends with a line feed
// still ends with one afterwards.
//
// Pure functions of their arguments: no state, any thread. Strings are
// UTF-16, as the text storage holds them.

#include <string>

struct SortLinesSettings {
    bool reverse = false;        // descending
    bool caseSensitive = false;  // "B" before "a"; otherwise by letters alike
    bool numeric = false;        // a line's leading number compared by value
};
std::u16string SortLines(const std::u16string& block, const SortLinesSettings& settings);

struct NumberLinesSettings {
    long start = 1;
    long step = 1;
};
// Each line gets its number and one space before it.
std::u16string NumberLines(const std::u16string& block, const NumberLinesSettings& settings);

std::u16string PrefixSuffixLines(const std::u16string& block, const std::u16string& prefix,
                                 const std::u16string& suffix);

struct DuplicateLinesSettings {
    bool caseSensitive = true;
    bool removeAllCopies = false;  // a repeated line goes entirely; otherwise its first copy stays
};
std::u16string ProcessDuplicateLines(const std::u16string& block, const DuplicateLinesSettings& settings);

struct LinesContainingSettings {
    std::u16string text;         // what a line is looked at for (not empty)
    bool caseSensitive = false;
    bool keepMatches = false;    // the lines without the text go; otherwise those with it
};
std::u16string ProcessLinesContaining(const std::u16string& block, const LinesContainingSettings& settings);

// Straight quotes become curly: an opening one after a start of text, white
// space or an opening bracket, a closing one (an apostrophe for ') elsewhere.
std::u16string EducateQuotes(const std::u16string& text);
// Curly quotes become straight.
std::u16string StraightenQuotes(const std::u16string& text);
