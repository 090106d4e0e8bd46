#pragma once
// Mail-style quote levels: a quoted line starts with quote characters such
// as ">"; the lines of a range get one level more or one less, lose their
// quotes, and are rewrapped paragraph by paragraph with each paragraph's
// quote prefix put back on every new line.
//
// Pure functions of their arguments apart from the cancel flag, which another
// thread may set; any thread. Texts are in the internal form (line feeds).

#include "transforms/HardWrap.h"

#include <string>
#include <string_view>
#include <vector>

// ">}]|:/#%"
bool IsQuoteCharacter(char16_t c);

// One line of a run: its first character, its line feed (or the run's end),
// and the length of its quote prefix (repeatedly: spaces and tabs, one quote
// character, at most one space).
struct QuotedLine {
    long start;
    long end;
    long quoteLength;
};
std::vector<QuotedLine> ParseQuotedLines(std::u16string_view text);

// Every line of the block with the prefix before it (empty lines too); the
// block's final line feed is kept. An empty block stays empty.
std::u16string CreateTextWithQuoteLevelIncreased(std::u16string_view block, std::u16string_view prefix);
// Each quoted line loses the blanks before its first quote character, that
// character and one space after it.
std::u16string CreateTextWithQuoteLevelDecreased(std::u16string_view block);
// Each line loses its whole quote prefix.
std::u16string CreateTextWithQuotesStripped(std::u16string_view block);

// The quoted paragraph around [*start, *end): the neighbouring lines with
// the same quote prefix and something after it. True when it differs from
// the range given.
bool FindQuotedParagraphInText(std::u16string_view text, long* start, long* end);

struct RewrapOptions {
    OSType indent = kWrapIndentNone;
    short width = 72;
    bool paragraphFill = false;
    bool relativeToFirstLine = false;
    bool removeQuoteSpaces = false;
    bool leaveTrailingQuoteSpace = false;
    bool padColumns = false;
    bool expandTabs = false;  // the view types tabs as spaces
    short tabWidth = 4;
};

// The block rewrapped; userCanceledErr when the flag is set (the output is
// then to be discarded), memFullErr when it cannot be built.
OSErr CreateRewrappedText(std::u16string_view block, const RewrapOptions& options, const std::atomic<bool>* cancel,
                          std::u16string* out);
