// Quote prefixes, the quote-level changes, the quoted paragraph and the
// rewrap of a block.

#include "transforms/QuoteLevels.h"

#include "transforms/TabConversion.h"

#include <algorithm>
#include <new>

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kQuoteCharacters[] = u">}]|:/#%";
constexpr long kParagraphPrefixLimit = 255;

bool IsSpaceOrTab(char16_t c) { return c == u' ' || c == u'\t'; }

// The length of the quote prefix of the line that starts at start.
long MeasureQuotePrefix(std::u16string_view text, long start, long end) {
    // Only a quote character moves length forward, so blanks that lead to no further quote are
    // left to the text. In "> > a" the rounds give 2 and 4 and the third stops at "a"; ">  a"
    // gives 2, with the second space kept as text.
    long length = 0;
    long i = start;
    for (;;) {
        long j = i;
        while (j < end && IsSpaceOrTab(text[size_t(j)]))
            ++j;
        if (j >= end || !IsQuoteCharacter(text[size_t(j)]))
            return length;
        ++j;
        if (j < end && text[size_t(j)] == u' ')
            ++j;
        length = j - start;
        i = j;
    }
}

bool IsBlank(std::u16string_view text, long from, long to) {
    for (long i = from; i < to; ++i)
        if (!IsSpaceOrTab(text[size_t(i)]))
            return false;
    return true;
}

// Each line of the block rewritten by change(line) and joined as it was.
template <typename Change>
std::u16string ChangeLines(std::u16string_view block, Change change) {
    std::u16string out;
    out.reserve(block.size() + block.size() / 8);
    for (const QuotedLine& line : ParseQuotedLines(block)) {
        change(line, out);
        // A line that ends before the block's end was closed by a line feed. In "a\nb" the ends
        // are 1 and 3, so only the first line gets one back.
        if (line.end < long(block.size()))
            out.push_back(kLineFeed);
    }
    return out;
}

// The paragraph-finding prefix: quote characters and single spaces, a
// space counting only after a character that is not one.
std::u16string_view ParagraphPrefix(std::u16string_view text, long start, long end) {
    // Stricter than MeasureQuotePrefix: no tabs, no leading blanks and no two spaces together. ">
    // > a" gives "> > ", but " > a" gives an empty prefix. The test i > start keeps the look back
    // inside the line.
    long i = start;
    while (i < end && i - start < kParagraphPrefixLimit) {
        const char16_t c = text[size_t(i)];
        if (IsQuoteCharacter(c) || (c == u' ' && i > start && text[size_t(i - 1)] != u' '))
            ++i;
        else
            break;
    }
    return text.substr(size_t(start), size_t(i - start));
}

// A line feed belongs to the line it ends: in "ab\ncd" offset 2 gives 0 and offset 3 gives 3.
long LineStartAt(std::u16string_view text, long offset) {
    while (offset > 0 && text[size_t(offset - 1)] != kLineFeed)
        --offset;
    return offset;
}

long LineEndAt(std::u16string_view text, long offset) {
    while (offset < long(text.size()) && text[size_t(offset)] != kLineFeed)
        ++offset;
    return offset;
}

// The line [start, end) belongs to the paragraph of the prefix.
bool BelongsToParagraph(std::u16string_view text, long start, long end, std::u16string_view prefix) {
    // Prefixes must match unit for unit, so ">" and "> " belong to different paragraphs. A line
    // with nothing but blanks after its prefix belongs to none.
    const std::u16string_view own = ParagraphPrefix(text, start, end);
    return own == prefix && !IsBlank(text, start + long(own.size()), end);
}

// A quote prefix as the rewrap writes it back.
std::u16string ProcessedPrefix(std::u16string_view prefix, const RewrapOptions& options) {
    // For the prefix "> > " removal gives ">>", and with the trailing-space option ">> ". That
    // option only keeps a space the prefix ended with; it adds none to ">".
    if (!options.removeQuoteSpaces)
        return std::u16string(prefix);
    std::u16string out;
    for (char16_t c : prefix)
        if (!IsSpaceOrTab(c))
            out.push_back(c);
    if (options.leaveTrailingQuoteSpace && !prefix.empty() && prefix.back() == u' ')
        out.push_back(u' ');
    return out;
}

// A tab counts as a full tabWidth whatever column it starts in, so "\t>" is 5 columns at a width
// of 4.
long Columns(std::u16string_view text, short tabWidth) {
    long columns = 0;
    for (char16_t c : text)
        columns += c == u'\t' ? tabWidth : 1;
    return columns;
}

std::u16string DetabText(const std::u16string& text, short tabWidth, bool leadingOnly) {
    bool changed = false;
    OSErr err = noErr;
    const ObjectRef<CFMutableStringRef> detabbed = Adopt(CreateStringByDetabbing(
        long(text.size()), reinterpret_cast<const UniChar*>(text.data()), tabWidth, leadingOnly, &changed, &err));
    if (!detabbed)
        throw std::bad_alloc();
    return changed ? CFStringGetU16(detabbed.Get()) : text;
}

// Every line of the text with prefix before it.
std::u16string PrefixEveryLine(const std::u16string& text, std::u16string_view prefix) {
    std::u16string out;
    out.reserve(text.size() + prefix.size() * 8);
    out.append(prefix);
    for (char16_t c : text) {
        out.push_back(c);
        // A line feed at the very end would get a prefix after it too, so the caller appends the
        // paragraph's closing feed afterwards.
        if (c == kLineFeed)
            out.append(prefix);
    }
    return out;
}

}  // namespace

bool IsQuoteCharacter(char16_t c) { return c != 0 && std::u16string_view(kQuoteCharacters).find(c) != std::u16string_view::npos; }

std::vector<QuotedLine> ParseQuotedLines(std::u16string_view text) {
    std::vector<QuotedLine> lines;
    const long length = long(text.size());
    long start = 0;
    // A final line feed opens no further line: "a\n" is one line and "a\n\n" two. The end excludes
    // the feed, so a quote prefix cannot run into the next line.
    while (start < length) {
        const long end = LineEndAt(text, start);
        lines.push_back({start, end, MeasureQuotePrefix(text, start, end)});
        start = end + 1;
    }
    return lines;
}

std::u16string CreateTextWithQuoteLevelIncreased(std::u16string_view block, std::u16string_view prefix) {
    return ChangeLines(block, [&](const QuotedLine& line, std::u16string& out) {
        out.append(prefix);
        out.append(block.substr(size_t(line.start), size_t(line.end - line.start)));
    });
}

std::u16string CreateTextWithQuoteLevelDecreased(std::u16string_view block) {
    return ChangeLines(block, [&](const QuotedLine& line, std::u16string& out) {
        long from = line.start;
        if (line.quoteLength > 0) {
            // No bound is needed, because a quoteLength above zero means that a quote character
            // follows the blanks. "  > > a" becomes "> a": two blanks, the quote and one space go.
            while (IsSpaceOrTab(block[size_t(from)]))
                ++from;
            ++from;  // the quote character
            // The bound keeps a lone ">" at the end of the block from being read past.
            if (from < line.start + line.quoteLength && block[size_t(from)] == u' ')
                ++from;
        }
        out.append(block.substr(size_t(from), size_t(line.end - from)));
    });
}

std::u16string CreateTextWithQuotesStripped(std::u16string_view block) {
    return ChangeLines(block, [&](const QuotedLine& line, std::u16string& out) {
        const long from = line.start + line.quoteLength;
        out.append(block.substr(size_t(from), size_t(line.end - from)));
    });
}

bool FindQuotedParagraphInText(std::u16string_view text, long* start, long* end) {
    const long length = long(text.size());
    // Out-of-range offsets are pulled into the text and a reversed range becomes a caret at its
    // start, so the scans below stay inside.
    const long selStart = std::clamp(*start, 0L, length);
    const long selEnd = std::clamp(*end, selStart, length);
    const long firstStart = LineStartAt(text, selStart);
    // The line where the selection starts sets the prefix alone; the search then grows up and down
    // from the selected lines, which are included without being tested.
    const std::u16string_view prefix = ParagraphPrefix(text, firstStart, LineEndAt(text, firstStart));
    long paragraphStart = firstStart;
    while (paragraphStart > 0) {
        const long previous = LineStartAt(text, paragraphStart - 1);
        if (!BelongsToParagraph(text, previous, paragraphStart - 1, prefix))
            break;
        paragraphStart = previous;
    }
    // A selection that ends just after a line feed has not entered the next line, hence selEnd -
    // 1. A caret has no last character and uses its own position.
    const long lastLineEnd = LineEndAt(text, selEnd > selStart ? selEnd - 1 : selEnd);
    // The range takes in the closing line feed; the minimum covers a last line that has none.
    long paragraphEnd = std::min(lastLineEnd + 1, length);
    while (paragraphEnd < length) {
        const long lineEnd = LineEndAt(text, paragraphEnd);
        if (!BelongsToParagraph(text, paragraphEnd, lineEnd, prefix))
            break;
        paragraphEnd = std::min(lineEnd + 1, length);
    }
    const bool differs = paragraphStart != selStart || paragraphEnd != selEnd;
    *start = paragraphStart;
    *end = paragraphEnd;
    return differs;
}

// Takes the quotes off each paragraph, wraps the bare text to the width left beside them, and puts
// the quotes back on each resulting line. The result is assigned only on success, so a cancel or
// an error leaves the caller's string alone. The lines and prefixes refer into block, which must
// not change meanwhile.
OSErr CreateRewrappedText(std::u16string_view block, const RewrapOptions& options, const std::atomic<bool>* cancel,
                          std::u16string* result) {
    try {
        const std::vector<QuotedLine> lines = ParseQuotedLines(block);
        const bool endsWithFeed = !block.empty() && block.back() == kLineFeed;
        const auto endsBlock = [&](const QuotedLine& line) { return line.end >= long(block.size()); };
        const auto prefixOf = [&](const QuotedLine& line) {
            return block.substr(size_t(line.start), size_t(line.quoteLength));
        };
        const auto restOf = [&](const QuotedLine& line) {
            return block.substr(size_t(line.start + line.quoteLength), size_t(line.end - line.start - line.quoteLength));
        };
        const auto isBlankLine = [&](const QuotedLine& line) {
            return IsBlank(block, line.start + line.quoteLength, line.end);
        };
        std::u16string out;
        out.reserve(block.size() + block.size() / 8);
        size_t i = 0;
        while (i < lines.size()) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                return userCanceledErr;
            const QuotedLine& first = lines[i];
            const std::u16string_view prefix = prefixOf(first);
            const std::u16string processed = ProcessedPrefix(prefix, options);
            // A blank line parts paragraphs and is not wrapped; it keeps its quotes but loses any
            // blanks after them.
            if (isBlankLine(first)) {
                out.append(processed);
                if (!(endsBlock(first) && !endsWithFeed))
                    out.push_back(kLineFeed);
                ++i;
                continue;
            }
            size_t next = i + 1;
            // "> a" and "> b" join into one paragraph, while ">> c" or a bare ">" ends it.
            while (next < lines.size() && lines[next].quoteLength == first.quoteLength &&
                   prefixOf(lines[next]) == prefix && !isBlankLine(lines[next]))
                ++next;
            std::u16string paragraph;
            for (size_t k = i; k < next; ++k) {
                if (k > i)
                    paragraph.push_back(kLineFeed);
                paragraph.append(restOf(lines[k]));
            }
            std::u16string indentPrefix;
            // Read before unwrapping and wrapping change the paragraph. The quotes are already
            // off, so offset 0 is the text's own indentation.
            if (options.relativeToFirstLine || options.indent == kWrapIndentSameAsFirst)
                indentPrefix = CollectIndentationPrefix(paragraph, 0);
            WrapRange range{0, long(paragraph.size()), 0, 0};
            if (options.paragraphFill)
                UnwrapParagraphs(&range, &paragraph);
            // At width 72 the prefix "> > " leaves 68 columns, or 65 with an indent and a tabWidth
            // of 4. A prefix wider than the width gives a negative number, which is clamped to 0
            // before the narrowing to short.
            long width = options.width - Columns(processed, options.tabWidth);
            if (options.indent != kWrapIndentNone)
                width -= options.tabWidth - 1;
            const HardWrapOptions wrap{kWrapLimitCharacters, options.indent, options.paragraphFill,
                                       short(std::clamp(width, 0L, 32767L)), options.relativeToFirstLine};
            WrapMetrics metrics;
            metrics.tabWidth = options.tabWidth;
            if (OSErr err = HardWrapBuffer(&range, wrap, metrics, indentPrefix, &paragraph, cancel))
                return err;
            // Leading tabs must become spaces before the quotes go on: behind a two-column prefix
            // a tab at a width of 4 would fill only two columns and not four.
            if (options.indent != kWrapIndentNone && !prefix.empty())
                paragraph = DetabText(paragraph, options.tabWidth, true);
            out.append(PrefixEveryLine(paragraph, processed));
            if (!(endsBlock(lines[next - 1]) && !endsWithFeed))
                out.push_back(kLineFeed);
            i = next;
        }
        // Padding runs on the finished text, quotes included, so it takes the full options.width
        // and not the reduced one.
        if (options.padColumns) {
            WrapRange range{0, long(out.size()), 0, 0};
            if (OSErr err = PadLinesToWidth(&range, &out, options.width, options.tabWidth, nullptr, nullptr))
                return err;
        }
        if (options.expandTabs)
            out = DetabText(out, options.tabWidth, false);
        *result = std::move(out);
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}
