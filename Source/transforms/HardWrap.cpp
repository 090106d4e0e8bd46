// The hard-wrap engine, the paragraph filler and the column padding.
//
// The engine walks the range once, writing what it has taken into an output
// text; a break inserts into the current line only (the tail of the output)
// and the walk then takes that tail again, so a long text costs about one
// pass however many lines it gets.

#include "transforms/HardWrap.h"

#include "textengine/WordCharacters.h"

#include <algorithm>
#include <bitset>
#include <cwctype>
#include <new>
#include <vector>

namespace {

constexpr char16_t kLineFeed = u'\n';

// The break characters, built once: not word characters and not in U+3030...U+306E.
const std::bitset<65536>& WrapBreakCharacters() {
    static const std::bitset<65536> breaks = [] {
        std::bitset<65536> set;
        for (unsigned c = 0; c < 65536; ++c)
            set[c] = !IsWordCharacter(UniChar(c)) && !(c >= 0x3030 && c <= 0x306E);
        return set;
    }();
    return breaks;
}

bool IsCSpace(char16_t c) { return c < 128 && std::iswspace(wint_t(c)); }
bool IsSpaceOrTab(char16_t c) { return c == u' ' || c == u'\t'; }

// The widths of one run: a table for the first 256 codes, the rest measured when met.
class WidthTable {
public:
    WidthTable(const HardWrapOptions& options, const WrapMetrics& metrics) : fMetrics(metrics) {
        fWindow = options.limit == kWrapLimitWindow;
        for (unsigned c = 0; c < 256; ++c)
            fWidths[c] = fWindow && metrics.measure ? metrics.measure(UniChar(c)) : 1.0f;
        if (fWindow) {
            fWidths['\t'] = float(metrics.tabWidth) * float(metrics.charWidth);
        } else {
            const short tab = std::min(options.width, metrics.tabWidth);
            fWidths['\t'] = tab > 0 ? float(tab) : 1.0f;
        }
    }
    float Of(char16_t c) const {
        if (c < 256)
            return fWidths[c];
        return fWindow && fMetrics.measure ? fMetrics.measure(UniChar(c)) : 1.0f;
    }

private:
    const WrapMetrics& fMetrics;
    bool fWindow = false;
    float fWidths[256];
};

// The text as the walk sees it: what it has taken (fOut, whose size is the
// walk's index), what it must take again (fAgain, reversed), and the input
// not yet reached.
class WrapWalk {
public:
    WrapWalk(std::u16string_view input, WrapRange* range) : fInput(input), fRange(range) {
        fOut.reserve(input.size() + input.size() / 16 + 64);
        fOut.append(input.substr(0, size_t(range->start)));
        fNext = size_t(range->start);
    }
    long Index() const { return long(fOut.size()); }
    bool AtEnd() const { return Index() >= fRange->end; }
    char16_t Peek() const { return fAgain.empty() ? fInput[fNext] : fAgain.back(); }
    // The character after the next one, or 0 at the end of the text.
    char16_t PeekSecond() const {
        if (fAgain.size() >= 2)
            return fAgain[fAgain.size() - 2];
        const size_t at = fNext + (fAgain.empty() ? 1 : 0);
        return at < fInput.size() ? fInput[at] : 0;
    }
    // Nothing taken is to be taken again: the next characters come from the input.
    bool FromInput() const { return fAgain.empty(); }
    // The input from the next character on (only while FromInput).
    const char16_t* InputHere() const { return fInput.data() + fNext; }
    // The next count characters of the input taken at once (only while FromInput).
    void TakeFromInput(size_t count) {
        fOut.append(fInput.substr(fNext, count));
        fNext += count;
    }
    void Take() {
        if (fAgain.empty())
            fOut.push_back(fInput[fNext++]);
        else {
            fOut.push_back(fAgain.back());
            fAgain.pop_back();
        }
    }
    // The taken characters from at on are to be taken again.
    void Rewind(long at) {
        for (long i = Index() - 1; i >= at; --i)
            fAgain.push_back(fOut[size_t(i)]);
        fOut.resize(size_t(at));
    }
    // Inserts at the walk's index (the characters are taken next); at names
    // the place in the text the insertion stands for.
    void InsertHere(std::u16string_view chars, long at) {
        if (chars.empty())
            return;
        for (size_t i = chars.size(); i-- > 0;)
            fAgain.push_back(chars[i]);
        Shift(at, long(chars.size()));
    }
    void InsertHere(std::u16string_view chars) { InsertHere(chars, Index()); }
    // The next character to take is replaced.
    void ReplaceNext(char16_t c) { fAgain.back() = c; }
    char16_t At(long index) const { return fOut[size_t(index)]; }
    long RangeEnd() const { return fRange->end; }
    std::u16string Finish() {
        while (!fAgain.empty()) {
            fOut.push_back(fAgain.back());
            fAgain.pop_back();
        }
        fOut.append(fInput.substr(fNext));
        return std::move(fOut);
    }

private:
    void Shift(long at, long count) {
        fRange->end += count;
        if (fRange->selectionStart > at)
            fRange->selectionStart += count;
        if (fRange->selectionEnd > at)
            fRange->selectionEnd += count;
    }

    std::u16string_view fInput;
    WrapRange* fRange;
    std::u16string fOut;
    std::u16string fAgain;
    size_t fNext = 0;
};

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

class WrapEngine {
public:
    WrapEngine(WrapWalk& walk, const HardWrapOptions& options, std::u16string_view prefix, float limit,
               const WidthTable& widths, const std::atomic<bool>* cancel)
        : fWalk(walk), fOptions(options), fPrefix(prefix), fLimit(limit), fWidths(widths), fCancel(cancel) {
        fFill = options.paragraphFill;
        fUsePrefix = !prefix.empty() && (options.indent == kWrapIndentSameAsFirst || options.relativeToFirstLine);
    }

    OSErr Run() {
        StartLine();
        if (fFill && !fWalk.AtEnd())
            IndentRangeStart();
        while (!fWalk.AtEnd()) {
            if (fWidth > fLimit && !fForceTake) {
                if (Cancelled(fCancel))
                    return userCanceledErr;
                Break();
                continue;
            }
            if (!fForceTake && fWalk.FromInput() && ScanInput())
                continue;
            fForceTake = false;
            const long i = fWalk.Index();
            const char16_t c = fWalk.Peek();
            if (c == kLineFeed) {
                if (Cancelled(fCancel))
                    return userCanceledErr;
                fWalk.Take();
                StartLine();
                if (fFill)
                    IndentAfterLineFeed();
                fBrokenHere = false;
                continue;
            }
            if (c == u' ')
                fSpace = i;
            else if (c != u'\t') {
                if (fFirst < 0)
                    fFirst = i;
                if (fBreaks[c])
                    fBreak = i;
            }
            fWidth += fWidths.Of(c);
            fWalk.Take();
        }
        return noErr;
    }

private:
    // Takes the input's characters up to the next line feed, the range end or
    // the limit in one run, as the walk below would one by one; false when
    // it took none.
    bool ScanInput() {
        const char16_t* p = fWalk.InputHere();
        const long start = fWalk.Index();
        const long stop = fWalk.RangeEnd();
        long i = start;
        while (i < stop && !(fWidth > fLimit)) {
            const char16_t c = *p;
            if (c == kLineFeed)
                break;
            if (c == u' ')
                fSpace = i;
            else if (c != u'\t') {
                if (fFirst < 0)
                    fFirst = i;
                if (fBreaks[c])
                    fBreak = i;
            }
            fWidth += fWidths.Of(c);
            ++p;
            ++i;
        }
        fWalk.TakeFromInput(size_t(i - start));
        return i > start;
    }

    void StartLine() {
        fWidth = 0;
        fSpace = fFirst = fBreak = -1;
        fContentStart = fWalk.Index();
    }

    // Inserts the indentation at the walk's index; the line's text begins after it.
    long Indent(std::u16string_view indent) {
        fWalk.InsertHere(indent);
        fContentStart = fWalk.Index() + long(indent.size());
        return long(indent.size());
    }

    std::u16string Prefix() const { return fUsePrefix ? std::u16string(fPrefix) : std::u16string(); }

    void IndentRangeStart() {
        switch (fOptions.indent) {
        case kWrapIndentAllLines: Indent(Prefix() + u'\t'); break;
        case kWrapIndentFirstLine:
            // A range whose second character is a line feed gets no tab at its start.
            Indent(fWalk.PeekSecond() == kLineFeed ? Prefix() : u'\t' + Prefix());
            break;
        default: Indent(Prefix()); break;
        }
    }

    // The line that starts at the walk's index, just after a line feed; answers
    // the length of the indentation inserted.
    long IndentAfterLineFeed() {
        const bool prefixed = fPrefixed;
        fPrefixed = false;
        if (fWalk.AtEnd() || fWalk.Peek() == kLineFeed)
            return 0;
        const OSType kind = fOptions.indent;
        std::u16string indent;
        // The first line of each paragraph (a line feed of the text, not of a break).
        if (kind == kWrapIndentFirstLine && !fBrokenHere && fWalk.Index() < fWalk.RangeEnd() - 1)
            indent.push_back(u'\t');
        if (kind == kWrapIndentAllLines || kind == kWrapIndentSameAsFirst || fOptions.relativeToFirstLine) {
            if (prefixed) {
                if (kind == kWrapIndentAllLines)
                    indent.insert(indent.begin(), u'\t');
            } else {
                std::u16string own = Prefix();
                if (kind == kWrapIndentAllLines)
                    own.push_back(u'\t');
                indent.insert(0, own);
            }
        }
        return Indent(indent);
    }

    // The line has grown past the limit: a line feed at its last space, else
    // at its last break character, else before the character taken last.
    void Break() {
        std::u16string after;  // what the new line starts with
        if (fFill) {
            after = Prefix();
            fPrefixed = fOptions.indent == kWrapIndentSameAsFirst || fOptions.relativeToFirstLine;
            if (fOptions.indent == kWrapIndentHanging)
                after.push_back(u'\t');
        }
        if (fSpace > fFirst && fSpace >= fContentStart) {
            const long at = fSpace;
            fWalk.Rewind(at);
            fWalk.ReplaceNext(kLineFeed);
            fWalk.Take();
            fWalk.InsertHere(after, at + 1);
        } else {
            const long k = fWalk.Index() - 1;
            const long at = fBreaks[fWalk.At(k)] || fBreak <= 0 ? k : fBreak + 1;
            if (at <= fContentStart) {
                // Nothing but its indentation before it on the line: the line runs over.
                fPrefixed = false;
                fForceTake = true;
                return;
            }
            fWalk.Rewind(at);
            fWalk.InsertHere(after, at);
            fWalk.InsertHere(std::u16string_view(u"\n", 1), at);
            fWalk.Take();
        }
        // The walk stands after the new line feed.
        StartLine();
        fBrokenHere = true;
        const long indented = fFill ? IndentAfterLineFeed() : 0;
        fContentStart = fWalk.Index() + indented + long(after.size());
        fBrokenHere = false;
    }

    WrapWalk& fWalk;
    const HardWrapOptions& fOptions;
    std::u16string_view fPrefix;
    float fLimit;
    const WidthTable& fWidths;
    const std::atomic<bool>* fCancel;
    const std::bitset<65536>& fBreaks = WrapBreakCharacters();
    bool fFill = false;
    bool fUsePrefix = false;
    bool fPrefixed = false;    // the line a break started already has the prefix
    bool fBrokenHere = false;  // the line feed just taken is one a break made
    bool fForceTake = false;
    float fWidth = 0;
    long fSpace = -1, fFirst = -1, fBreak = -1;
    long fContentStart = 0;  // where the current line's text begins, after its indentation
};

}  // namespace

bool IsWrapBreakCharacter(UniChar c) { return WrapBreakCharacters()[c]; }

std::u16string CollectIndentationPrefix(std::u16string_view text, long offset) {
    offset = std::clamp(offset, 0L, long(text.size()));
    long start = offset;
    while (start > 0 && text[size_t(start - 1)] != kLineFeed)
        --start;
    std::u16string prefix;
    for (size_t i = size_t(start); i < text.size() && text[i] != kLineFeed && IsCSpace(text[i]); ++i) {
        if (prefix.size() == kWrapIndentPrefixLimit)
            break;
        prefix.push_back(text[i]);
    }
    return prefix;
}

OSErr HardWrapBuffer(WrapRange* range, const HardWrapOptions& given, const WrapMetrics& metrics,
                     std::u16string_view indentPrefix, std::u16string* text, const std::atomic<bool>* cancel) {
    if (!range || !text)
        return paramErr;
    HardWrapOptions options = given;
    range->start = std::clamp(range->start, 0L, long(text->size()));
    range->end = std::clamp(range->end, range->start, long(text->size()));
    float limit = 0;
    if (options.limit == kWrapLimitCharacters)
        limit = options.width;
    else if (options.limit == kWrapLimitWindow)
        limit = float(metrics.viewWidth - 10 - metrics.charWidth);
    if (limit <= 0)
        return noErr;
    if (options.paragraphFill && float(indentPrefix.size()) >= limit)
        return noErr;
    try {
        const WidthTable widths(options, metrics);
        const std::u16string input = std::move(*text);
        WrapWalk walk(input, range);
        WrapEngine engine(walk, options, indentPrefix, limit, widths, cancel);
        const OSErr err = engine.Run();
        *text = walk.Finish();
        return err;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

void UnwrapParagraphs(WrapRange* range, std::u16string* text) {
    const long length = long(text->size());
    const long start = std::clamp(range->start, 0L, length);
    const long end = std::clamp(range->end, start, length);
    const std::u16string_view in(*text);
    std::u16string out;
    out.reserve(size_t(end - start));
    const long selStart = range->selectionStart, selEnd = range->selectionEnd;
    const auto isBlankLine = [&](long ls, long le) {
        for (long i = ls; i < le; ++i)
            if (in[size_t(i)] != u' ' && in[size_t(i)] != u'\t' && in[size_t(i)] != u'\u00A0')
                return false;
        return true;
    };
    const auto lineEnd = [&](long ls) {
        long le = ls;
        while (le < end && in[size_t(le)] != kLineFeed)
            ++le;
        return le;
    };
    // n characters deleted at old offset k: a selection end after them moves
    // back by n, one inside them to k.
    long newSelStart = selStart, newSelEnd = selEnd;
    const auto follow = [&](long k, long n) {
        if (n <= 0)
            return;
        const auto moved = [&](long old) { return old >= k + n ? n : old > k ? old - k : 0; };
        newSelStart -= moved(selStart);
        newSelEnd -= moved(selEnd);
        range->end -= n;
    };
    long ls = start;
    while (ls < end) {
        const long le = lineEnd(ls);
        const bool hasFeed = le < end;
        long from = ls, to = le;
        if (isBlankLine(ls, le)) {
            follow(ls, le - ls);
            if (hasFeed)
                out.push_back(kLineFeed);
            ls = le + 1;
            continue;
        }
        while (from < to && IsSpaceOrTab(in[size_t(from)]))
            ++from;
        follow(ls, from - ls);
        if (!hasFeed) {
            out.append(in.substr(size_t(from), size_t(to - from)));
            break;
        }
        while (to > from && in[size_t(to - 1)] <= 32)
            --to;
        out.append(in.substr(size_t(from), size_t(to - from)));
        follow(to, le - to);
        const long next = le + 1;
        const bool nextIsEmpty = next >= end || isBlankLine(next, lineEnd(next));
        out.push_back(le + 1 < end && !nextIsEmpty ? u' ' : kLineFeed);
        ls = next;
    }
    if (start == 0 && end == length)
        *text = std::move(out);
    else
        text->replace(size_t(start), size_t(end - start), out);
    range->selectionStart = newSelStart;
    range->selectionEnd = newSelEnd;
}

OSErr PadLinesToWidth(WrapRange* range, std::u16string* text, short width, short tabWidth, long* start, long* end) {
    try {
        const long length = long(text->size());
        const long from = std::clamp(range->start, 0L, length);
        const long to = std::clamp(range->end, from, length);
        const long tab = tabWidth > 0 ? tabWidth : 1;
        std::u16string out;
        out.reserve(size_t(to - from));
        long column = 0;
        for (long i = from; i < to; ++i) {
            const char16_t c = (*text)[size_t(i)];
            if (c == kLineFeed) {
                if (column < width) {
                    const long added = width - column;
                    out.append(size_t(added), u' ');
                    const long at = from + long(out.size()) - added;
                    range->end += added;
                    if (range->selectionStart > at)
                        range->selectionStart += added;
                    if (range->selectionEnd > at)
                        range->selectionEnd += added;
                }
                column = 0;
            } else {
                column = c == u'\t' ? (column / tab + 1) * tab : column + 1;
            }
            out.push_back(c);
        }
        text->replace(size_t(from), size_t(to - from), out);
        if (start)
            *start = range->start;
        if (end)
            *end = range->end;
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}
