#pragma once
// The hard-wrap engine: line breaks inserted so that no line of a range is
// wider than a limit (characters, or points of the view's text area), with
// paragraph filling before and five ways of indenting the lines; the
// paragraph filler alone (Remove Line Breaks); lines padded with spaces to a
// width (a rectangular selection).
//
// They work on a copy of the whole text (every line break a line feed), so
// all offsets are offsets of that text, and keep the range and the selection
// in step with every insertion and deletion: n characters inserted at k add n
// to the range end, and to the selection ends that lie after k.
//
// Pure functions of their arguments apart from the cancel flag, which another
// thread may set; any thread.

#include "CoreFoundation/CFBase.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

// The range a wrap works on and the selection it keeps in step.
struct WrapRange {
    long start = 0;
    long end = 0;
    long selectionStart = 0;
    long selectionEnd = 0;
};

enum : OSType {
    kWrapLimitCharacters = 'WrCh',
    kWrapLimitWindow = 'WrWn',
    kWrapLimitPageGuide = 'WrPh',

    kWrapIndentNone = 'nInd',
    kWrapIndentFirstLine = 'Frst',
    kWrapIndentAllLines = 'AllL',
    kWrapIndentHanging = 'RevI',  // every line that a wrap break starts
    kWrapIndentSameAsFirst = 'SFrs',
};

struct HardWrapOptions {
    OSType limit = kWrapLimitCharacters;
    OSType indent = kWrapIndentNone;
    bool paragraphFill = false;
    short width = 72;
    bool relativeToFirstLine = false;
};

// Widths in points for the window limit; characters count 1 without it.
struct WrapMetrics {
    short viewWidth = 0;  // the text area in points, as the view reports it
    short tabWidth = 4;   // in characters
    short charWidth = 0;  // one character in points, rounded
    std::function<float(UniChar)> measure;  // a character's width in points
};

// The longest indentation prefix kept (the rest is cut).
constexpr size_t kWrapIndentPrefixLimit = 511;

// Not a word character (alphanumerics and "_") and not in U+3030...U+306E.
bool IsWrapBreakCharacter(UniChar c);

// The run of white space (the C library's space class) at the start of the
// line holding offset, up to its line break; at most kWrapIndentPrefixLimit.
std::u16string CollectIndentationPrefix(std::u16string_view text, long offset);

// Wraps [range->start, range->end) of text. indentPrefix may be empty. A
// set cancel flag stops it with userCanceledErr, the text then half wrapped
// (callers discard it); memFullErr when the text cannot grow.
OSErr HardWrapBuffer(WrapRange* range, const HardWrapOptions& options, const WrapMetrics& metrics,
                     std::u16string_view indentPrefix, std::u16string* text,
                     const std::atomic<bool>* cancel = nullptr);

// Fills the paragraphs of [range->start, range->end): blank lines are
// emptied, the lines between empty lines join into one, with single spaces.
void UnwrapParagraphs(WrapRange* range, std::u16string* text);

// Spaces before each line feed of the range up to column width (a tab moves
// to the next tab stop); a last line without a line feed is not padded.
// start and end get the range afterwards.
OSErr PadLinesToWidth(WrapRange* range, std::u16string* text, short width, short tabWidth, long* start, long* end);
