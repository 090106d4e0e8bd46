// Shift, Exchange, Balance and Select Paragraph over a text.

#include "transforms/EditingCores.h"

#include "textengine/WordCharacters.h"

#include <algorithm>

namespace {

constexpr char16_t kLineFeed = u'\n';

bool IsSpaceOrTab(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x0C || c == 0xA0; }
bool IsWord(char16_t c) { return IsWordCharacter(c); }

// Gives the offset just after the previous line feed, or 0. The offset must lie within 0 to the
// text's size, which is why selections are clamped before they get here.
long LineStart(std::u16string_view text, long offset) {
    while (offset > 0 && text[size_t(offset - 1)] != kLineFeed)
        --offset;
    return offset;
}

// Stops on the line feed itself, not after it. A caller that wants the next line adds 1 and has to
// allow for a last line without a feed.
long LineEnd(std::u16string_view text, long offset) {
    while (offset < long(text.size()) && text[size_t(offset)] != kLineFeed)
        ++offset;
    return offset;
}

struct Pair {
    char16_t opener, closer;
};
constexpr Pair kPairs[] = {{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}, {u'\u2018', u'\u2019'}, {u'\u201C', u'\u201D'}};

// 0 means that the character is not an opener, and callers use the result as a condition for that.
char16_t CloserOf(char16_t opener) {
    for (const Pair& pair : kPairs)
        if (pair.opener == opener)
            return pair.closer;
    return 0;
}

bool IsCloser(char16_t c) {
    for (const Pair& pair : kPairs)
        if (pair.closer == c)
            return true;
    return false;
}

// Matches an opener with its closer, passing over skipped runs unless skipping is off. It keeps a
// reference to the callback and a view of the text, so both must outlive it.
class PairFinder {
public:
    PairFinder(std::u16string_view text, const SkippedRunAt& skipped, bool skipping)
        : fText(text), fSkipped(skipped), fSkipping(skipping) {}

    // Where the run that holds offset ends, or -1.
    bool InSkippedRun(long offset, long* runStart, long* runEnd) const {
        // An empty std::function would throw when called, so it is tested first. An empty run is
        // refused because the loops jump by the run's bounds and could otherwise fail to advance.
        return fSkipping && fSkipped && fSkipped(offset, runStart, runEnd) && *runEnd > *runStart;
    }

    // The closer of the opener at open, or -1. Iterative with a stack of the
    // openers met, so a text of deep nesting cannot exhaust the call stack.
    long FindCloser(long open) const {
        // The stack holds the closers still owed, the innermost last. For "(a[b]c)" from 0 it
        // holds ) and then ], drops ] at 4 and empties at 6, which is the result.
        std::u16string expected(1, CloserOf(fText[size_t(open)]));
        const long length = long(fText.size());
        for (long i = open + 1; i < length; ++i) {
            long runStart = 0, runEnd = 0;
            if (InSkippedRun(i, &runStart, &runEnd)) {
                // The loop's ++i then lands on runEnd, the first character after the run.
                i = runEnd - 1;
                continue;
            }
            const char16_t c = fText[size_t(i)];
            if (char16_t closer = CloserOf(c); closer && !(closer == c)) {
                expected.push_back(closer);
                continue;
            }
            if (c == expected.back()) {
                expected.pop_back();
                if (expected.empty())
                    return i;
                continue;
            }
            // A closer other than the one owed means crossed pairs, as in "(a]", and ends the
            // search without a match.
            if (IsCloser(c))
                return -1;
        }
        return -1;
    }

private:
    std::u16string_view fText;
    const SkippedRunAt& fSkipped;
    bool fSkipping;
};

bool IsBlankLine(std::u16string_view text, long start, long end) {
    for (long i = start; i < end; ++i)
        if (!IsSpaceOrTab(text[size_t(i)]))
            return false;
    return true;
}

}  // namespace

// In "ab\ncd\n" the range [0, 3) already ends after a feed and stays, so the second line is not
// drawn in, while the empty range [3, 3) grows to [3, 6).
void ExtendToShiftLines(std::u16string_view text, long* start, long* end) {
    const long length = long(text.size());
    long s = std::clamp(*start, 0L, length);
    long e = std::clamp(*end, s, length);
    s = LineStart(text, s);
    if (e == s || text[size_t(e - 1)] != kLineFeed) {
        e = LineEnd(text, e);
        if (e < length)
            ++e;
    }
    *start = s;
    *end = e;
}

// Measures a line's indentation in columns, changes that number and writes the indentation afresh,
// so mixed tabs and spaces come out uniform even where the width stays the same. The rest of the
// line, its feed included, is copied as it is.
std::u16string CreateShiftedLines(std::u16string_view block, const ShiftSettings& settings) {
    // At least 1, since widths are divided by it below.
    const long tab = std::max(1L, settings.tabWidth);
    const long step = settings.bySpace ? 1 : tab;
    std::u16string out;
    out.reserve(block.size() + block.size() / 4);
    size_t i = 0;
    while (i < block.size()) {
        long width = 0;
        while (i < block.size() && IsSpaceOrTab(block[i])) {
            // A tab runs to the next tab stop: with a tab width of 4, two spaces and a tab make 4
            // columns, not 6.
            width = block[i] == u'\t' ? (width / tab + 1) * tab : width + 1;
            ++i;
        }
        const size_t restStart = i;
        while (i < block.size() && block[i] != kLineFeed)
            ++i;
        if (i < block.size())
            ++i;
        const std::u16string_view rest = block.substr(restStart, i - restStart);
        // rest includes the feed, which IsWhiteSpace accepts; an empty rest, from a last line of
        // blanks without a feed, counts as blank too.
        const bool blank = std::all_of(rest.begin(), rest.end(), IsWhiteSpace);
        if (!settings.right)
            width = std::max(0L, width - step);
        else if (settings.indentBlankLines || !blank)
            width += step;
        if (settings.expandTabs) {
            out.append(size_t(width), u' ');
        } else {
            // With a tab width of 4, six columns shifted left leave 2, written as two spaces;
            // shifted right they make 10, two tabs and two spaces.
            out.append(size_t(width / tab), u'\t');
            out.append(size_t(width % tab), u' ');
        }
        out.append(rest);
    }
    return out;
}

bool FindExchangeSpans(std::u16string_view text, long start, long end, bool words, ExchangeSpans* out) {
    const long length = long(text.size());
    start = std::clamp(start, 0L, length);
    end = std::clamp(end, start, length);
    if (!words) {
        // A selection exchanges its first and last characters and leaves those between. One
        // selected character makes a and b equal and fails the test below.
        long a = start, b = end - 1;
        if (start == end) {
            // An insertion point inside a line swaps the characters on its two sides. At a line's
            // end it takes the two before it: in "abcd" at 4, a is 2 and b is 3, giving "abdc". An
            // empty line counts as a line start unless it ends the text.
            const bool atLineEnd = start == length || text[size_t(start)] == kLineFeed;
            const bool atLineStart = start == 0 || text[size_t(start - 1)] == kLineFeed;
            if (atLineEnd && !(atLineStart && start < length)) {
                a = start - 2;
                b = start - 1;
            } else if (atLineStart) {
                a = start;
                b = start + 1;
            } else {
                a = start - 1;
                b = start;
            }
        }
        a = std::max(a, 0L);
        b = std::min(b, length - 1);
        // Once limited to the text, b is not above a when two characters are not there: for an
        // empty text a is 0 and b is -1.
        if (b <= a)
            return false;
        *out = {a, a + 1, b, b + 1};
        return true;
    }
    // Words are sought between the start of the first selected line and the end of the last, so an
    // insertion point cannot reach into a neighbouring line.
    const long lineStart = LineStart(text, start);
    const long lineEnd = LineEnd(text, end);
    const auto wordBefore = [&](long at, long* ws, long* we) {  // the last word ending at or before at
        long e = at;
        while (e > lineStart && !IsWord(text[size_t(e - 1)]))
            --e;
        long s = e;
        while (s > lineStart && IsWord(text[size_t(s - 1)]))
            --s;
        *ws = s;
        *we = e;
        return e > s;
    };
    const auto wordAfter = [&](long at, long* ws, long* we) {  // the first word starting at or after at
        long s = at;
        while (s < lineEnd && !IsWord(text[size_t(s)]))
            ++s;
        long e = s;
        while (e < lineEnd && IsWord(text[size_t(e)]))
            ++e;
        *ws = s;
        *we = e;
        return e > s;
    };
    long fs = 0, fe = 0, ss = 0, se = 0;
    if (start == end) {
        const bool atLineEnd = start == lineEnd;
        const bool atLineStart = start == lineStart;
        // At the line's end the last two words swap; the second is found first because the search
        // runs backwards.
        if (atLineEnd && start > lineStart) {
            if (!wordBefore(start, &ss, &se) || !wordBefore(ss, &fs, &fe))
                return false;
        } else if (atLineStart) {
            if (!wordAfter(start, &fs, &fe) || !wordAfter(fe, &ss, &se))
                return false;
        } else {
            // Inside a word there are no two neighbours to swap. Both indexes are valid because
            // start lies strictly between the line's start and end here.
            if (IsWord(text[size_t(start - 1)]) && IsWord(text[size_t(start)]))
                return false;
            if (!wordBefore(start, &fs, &fe) || !wordAfter(start, &ss, &se))
                return false;
        }
    } else {
        // A selection edge that cuts a word is moved out to the word's edge. In "foo bar baz", [1,
        // 10) becomes [0, 11), so foo and baz swap and bar stays.
        long s = start;
        while (s > lineStart && IsWord(text[size_t(s - 1)]) && s < length && IsWord(text[size_t(s)]))
            --s;
        long e = end;
        while (e < lineEnd && IsWord(text[size_t(e)]) && e > 0 && IsWord(text[size_t(e - 1)]))
            ++e;
        if (!wordAfter(s, &fs, &fe) || !wordBefore(e, &ss, &se))
            return false;
    }
    // The two searches can meet the same word or cross: with just the space of "foo bar" selected,
    // wordAfter finds bar and wordBefore finds foo, so fe is 7 and ss is 0.
    if (fe > ss || fs >= fe || ss >= se || fs < lineStart || se > lineEnd)
        return false;
    *out = {fs, fe, ss, se};
    return true;
}

// The result is as long as the range it replaces, and the text between the spans stays in the
// middle: "foo, bar" becomes "bar, foo".
std::u16string CreateExchangedText(std::u16string_view text, const ExchangeSpans& spans) {
    std::u16string out;
    out.append(text.substr(size_t(spans.secondStart), size_t(spans.secondEnd - spans.secondStart)));
    out.append(text.substr(size_t(spans.firstEnd), size_t(spans.secondStart - spans.firstEnd)));
    out.append(text.substr(size_t(spans.firstStart), size_t(spans.firstEnd - spans.firstStart)));
    return out;
}

bool FindEnclosingPairInText(std::u16string_view text, long* start, long* end, bool includeDelimiters,
                             const SkippedRunAt& skipped) {
    const long length = long(text.size());
    const long selStart = std::clamp(*start, 0L, length);
    const long selEnd = std::clamp(*end, selStart, length);
    if (length == 0)
        return false;
    long r = selStart == length ? selStart - 1 : selStart;
    long runStart = 0, runEnd = 0;
    // Inside a string or comment, skipping is turned off so that pairs within it can be found. A
    // position on the run's first character does not count as inside.
    const bool insideRun = skipped && skipped(r, &runStart, &runEnd) && runEnd > runStart && r > runStart;
    const PairFinder finder(text, skipped, !insideRun);
    // A selection that is exactly the inside of a pair moves on to the next pair out.
    if (!includeDelimiters && selStart > 0 && selEnd < length && CloserOf(text[size_t(selStart - 1)]) &&
        CloserOf(text[size_t(selStart - 1)]) == text[size_t(selEnd)])
        r = std::max(0L, selStart - 2);
    for (long i = r; i >= 0; --i) {
        if (finder.InSkippedRun(i, &runStart, &runEnd)) {
            // The loop's --i carries on just before the run.
            i = runStart;
            continue;
        }
        if (!CloserOf(text[size_t(i)]))
            continue;
        const long closer = finder.FindCloser(i);
        // An opener without a match ends the whole search; pairs further out are not tried.
        if (closer < 0)
            return false;
        long pairStart = i, pairEnd = closer + 1;
        // A pair that closes before the selection's end does not hold it and is passed over, as is
        // one equal to the selection, so repeated calls move outwards: without delimiters,
        // "(a[b])" at 3 gives [3, 4), then [1, 5).
        if (pairEnd >= selEnd && !(pairStart == selStart && pairEnd == selEnd)) {
            if (!includeDelimiters) {
                ++pairStart;
                --pairEnd;
            }
            if (pairStart == selStart && pairEnd == selEnd)
                continue;
            *start = pairStart;
            *end = pairEnd;
            return true;
        }
    }
    return false;
}

bool FindParagraphInText(std::u16string_view text, long* start, long* end) {
    const long length = long(text.size());
    const long selStart = std::clamp(*start, 0L, length);
    const long selEnd = std::clamp(*end, selStart, length);
    if (selEnd > selStart &&
        std::all_of(text.begin() + selStart, text.begin() + selEnd, [](char16_t c) { return IsWhiteSpace(c); }))
        return false;
    // Down from the selection end to the first blank line.
    long below = LineStart(text, selEnd);
    // The added 1 can pass the text's size when the last line has no feed; the loop then stops and
    // the min below brings it back.
    while (below < length && !IsBlankLine(text, below, LineEnd(text, below)))
        below = LineEnd(text, below) + 1;
    below = std::min(below, length);
    // Up from the line of the selection start to the previous blank line.
    long above = LineStart(text, selStart);
    // The line of the selection's start is not tested itself, so on a blank line right under a
    // paragraph the one above is taken: "a\n\nb" at 2 gives [0, 2).
    while (above > 0) {
        const long previous = LineStart(text, above - 1);
        if (IsBlankLine(text, previous, above - 1))
            break;
        above = previous;
    }
    // With another blank line above, the bounds meet: "a\n\n\nb" at 3 has both at 3, and nothing
    // is found.
    if (above >= below || (above == selStart && below == selEnd))
        return false;
    *start = above;
    *end = below;
    return true;
}
