/*
 * Cuts a range of Markdown text into tokens, one per call of nextToken. findNextToken passes blank
 * lines, compares the line's prefix with the levels in fDepth, tries the block forms and at last
 * picks an inline form or plain text by the current character. The owner shares fDepth and has to
 * update it after an opening or closing token: these have no length, so the same place is read
 * again under the new levels. The functions that look for an end take an offset and leave the
 * position alone, while Produce moves it past the token.
 */
#include "Markdown/MarkdownTokenizer.h"

#include "SharedSources/XQLMTextUtils.h"

#include <algorithm>

using namespace markdownchars;

namespace {

constexpr SInt32 kMaxTagName = 19;
// One offset can see a closing and then an opening for each level, hence twice the depth; 8 is
// slack.
constexpr SInt32 kStallLimit = 2 * SInt32(kMaxMarkdownDepth) + 8;

bool IsDigit(UniChar c) { return c >= '0' && c <= '9'; }
bool IsEscapable(UniChar c) {
    switch (c) {
    case '\\': case '`': case '*': case '_': case '{': case '}': case '[': case ']':
    case '(': case ')': case '#': case '+': case '-': case '.': case '!': case '>':
        return true;
    default:
        return false;
    }
}
bool IsLetter(UniChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

MarkdownTokenizer::MarkdownTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks,
                                     const XQLMTagSet* tags, MarkdownDepth& depth)
    : MarkdownTokenizer(block, callbacks, tags, depth, 0, SInt32(block.textLength)) {}

MarkdownTokenizer::MarkdownTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks,
                                     const XQLMTagSet* tags, MarkdownDepth& depth, SInt32 start, SInt32 end)
    : fBlock(block),
      fCallbacks(callbacks),
      fIterator(block, std::max(start, SInt32(0))),
      fEnd(std::min(end, SInt32(block.text ? block.textLength : 0))),
      fUtils(block, fIterator),
      fTags(tags),
      fDepth(depth) {
    fHistory.Push(MarkdownToken(kMdBOF, -1, 0));
}

// A "\r\n" pair counts as one break, so no empty line appears between its halves.
SInt32 MarkdownTokenizer::AfterLineBreak(SInt32 at) const {
    if (C(at) == '\r' && C(at + 1) == '\n')
        return at + 2;
    return at + 1;
}

SInt32 MarkdownTokenizer::LineEnd(SInt32 at) const {
    while (at < fEnd && !IsLineBreak(C(at)))
        ++at;
    return std::min(at, fEnd);
}

// Columns of the blanks from at (a tab reaches the next multiple of 4).
SInt32 MarkdownTokenizer::BlankColumns(SInt32 at, SInt32 startColumn, SInt32* count) const {
    SInt32 column = startColumn, n = 0;
    // From column 2 a tab goes to column 4 and so counts 2 columns, though n rises by 1.
    for (; IsBlank(C(at + n)); ++n)
        column = C(at + n) == '\t' ? (column / 4 + 1) * 4 : column + 1;
    if (count)
        *count = n;
    return column - startColumn;
}

const MarkdownToken& MarkdownTokenizer::nextToken(bool atBlockStart) {
    MarkdownToken token = findNextToken(atBlockStart);
    // Zero-length tokens leave the text where it was, so an owner that ignored them would get the
    // same one for ever. The count grows only while they come at the same offset.
    if (token.length == 0 && token.type != kMdEOF) {
        fStallCount = token.start == fStalledAt ? fStallCount + 1 : 0;
        fStalledAt = token.start;
        if (fStallCount > kStallLimit) {
            // The owner did not take up the opening or closing: the rest of
            // the line is plain text.
            fStallCount = 0;
            // At least one unit is taken while text is left, so that a stall right on a line break
            // also moves forward.
            const SInt32 end = std::max(LineEnd(token.start), std::min(token.start + 1, fEnd));
            token = end > token.start ? MarkdownToken(kMdContent, token.start, end - token.start)
                                      : MarkdownToken(kMdEOF, fEnd, 0);
            SetPos(std::max(end, token.start));
        }
    }
    fHistory.Push(token);
    return fHistory[1];
}

MarkdownToken MarkdownTokenizer::Produce(MarkdownTokenType type, SInt32 start, SInt32 end) {
    SetPos(end);
    return MarkdownToken(type, start, end - start);
}

// Closes only the innermost level and stays in place; the next call compares the same line with
// the levels then open.
MarkdownToken MarkdownTokenizer::getDepthCloseToken() const {
    const MarkdownTokenType type = inList() ? kMdListClose : kMdQuoteClose;
    return MarkdownToken(type, Pos(), 0);
}

// After these tokens the next line cannot be the continuation of a paragraph, so it may open a
// list without a blank line before it.
bool MarkdownTokenizer::prevTokenAllowsListStartAfterNewLine() const {
    switch (fHistory[1].type) {
    case kMdBOF:
    case kMdRule:
    case kMdAtxHeader:
    case kMdSetextHeader:
        return true;
    default:
        return false;
    }
}

// Matches the prefix from the outermost level inwards and stops at the first level that fails;
// prefixLength then covers the levels matched and up to three leading spaces. With one 'L' level,
// four spaces give prefix 4 (three passed first, one taken by the level), eight give 7, and two
// give no match.
bool MarkdownTokenizer::lineMatchesDepth(SInt32 lineStart, SInt32& prefixLength, SInt32& levelsMatched) const {
    SInt32 at = lineStart;
    for (int i = 0; i < 3 && C(at) == ' '; ++i)
        ++at;
    levelsMatched = 0;
    for (char level : fDepth.levels) {
        if (level == 'L') {
            SInt32 columns = 0, consumed = 0;
            while (columns < 4 && IsBlank(C(at))) {
                columns = C(at) == '\t' ? 4 : columns + 1;
                ++at;
                ++consumed;
            }
            if (consumed == 0)
                break;
        } else {
            SInt32 p = at;
            while (IsBlank(C(p)))
                ++p;
            if (C(p) != '>')
                break;
            at = p + 1;
            if (IsBlank(C(at)))
                ++at;
        }
        ++levelsMatched;
    }
    prefixLength = at - lineStart;
    return levelsMatched == SInt32(fDepth.levels.size());
}

// Unlike lineMatchesDepth, takes whatever prefix it finds and reports no mismatch. The blank line
// tests use it, so that a line of just ">" inside a quote counts as blank.
SInt32 MarkdownTokenizer::skipAnythingToDepth(SInt32 lineStart) const {
    SInt32 at = lineStart;
    for (char level : fDepth.levels) {
        if (level == 'L') {
            if (C(at) == '\t') {
                ++at;
            } else if (C(at) == ' ') {
                for (int i = 0; i < 4 && C(at) == ' '; ++i)
                    ++at;
            } else {
                break;
            }
        } else {
            SInt32 p = at;
            while (IsBlank(C(p)))
                ++p;
            if (C(p) != '>')
                break;
            at = p + 1;
            if (IsBlank(C(at)))
                ++at;
        }
    }
    return at;
}

// Sets the position to the start of the first line with text, before its prefix, which the caller
// still has to match. In the middle of a line nothing moves. lastLineEnd is written only when
// count is above 0, so the caller has to preset it.
bool MarkdownTokenizer::skipBlankLines(SInt32& count, SInt32& lastLineEnd) {
    count = 0;
    SInt32 at = Pos();
    if (at >= fEnd)
        return false;
    if (IsLineBreak(C(at)))
        at = AfterLineBreak(at);
    else if (!AtLineStart(at))
        return true;
    for (;;) {
        SInt32 p = skipAnythingToDepth(at);
        while (IsBlank(C(p)))
            ++p;
        if (p >= fEnd) {
            SetPos(fEnd);
            return false;
        }
        if (!IsLineBreak(C(p)))
            break;
        ++count;
        lastLineEnd = p;
        at = AfterLineBreak(p);
    }
    SetPos(at);
    return at < fEnd;
}

// The length runs from at, leading spaces included, up to the line break. In "* * *" the marks are
// at 0, 2 and 4, so asking at 0 gives length 5, while asking at 2 finds only two marks left and
// fails.
bool MarkdownTokenizer::isHorizontalRule(SInt32 at, SInt32& length) const {
    SInt32 p = at;
    for (int i = 0; i < 3 && C(p) == ' '; ++i)
        ++p;
    const UniChar mark = C(p);
    if (mark != '*' && mark != '-' && mark != '_')
        return false;
    // A mark inside the run of marks read last reads the same run to its end.
    RuleScan& scan = fRuleScan;
    const auto known = std::lower_bound(scan.marks.begin(), scan.marks.end(), p);
    if (scan.mark != mark || known == scan.marks.end() || *known != p) {
        scan.mark = mark;
        scan.marks.clear();
        SInt32 q = p;
        while (C(q) == mark) {
            scan.marks.push_back(q);
            ++q;
            for (int i = 0; i < 2 && C(q) == ' '; ++i)
                ++q;
        }
        while (C(q) == ' ')
            ++q;
        scan.end = q;
        scan.endsLine = q >= fEnd || IsLineBreak(C(q));
    }
    const auto first = std::lower_bound(scan.marks.begin(), scan.marks.end(), p);
    if (scan.marks.end() - first < 3 || !scan.endsLine)
        return false;
    length = scan.end - at;
    return true;
}

// One '=' or '-' under the text is enough, but only blanks may follow the marks. With levels open
// the underline must match them all. The outputs are written only on success.
bool MarkdownTokenizer::isSetextHeader(SInt32 at, SInt32* textLineEnd, SInt32* end, SInt8* level) const {
    const SInt32 lineEnd = LineEnd(at);
    if (lineEnd >= fEnd)
        return false;
    const SInt32 next = AfterLineBreak(lineEnd);
    SInt32 prefix = 0, levels = 0;
    if (!fDepth.levels.empty() && !lineMatchesDepth(next, prefix, levels))
        return false;
    SInt32 p = next + prefix;
    const UniChar mark = C(p);
    if (mark != '=' && mark != '-')
        return false;
    while (C(p) == mark)
        ++p;
    while (IsBlank(C(p)))
        ++p;
    if (p < fEnd && !IsLineBreak(C(p)))
        return false;
    *textLineEnd = lineEnd;
    *end = p < fEnd ? AfterLineBreak(p) : fEnd;
    *level = mark == '=' ? 1 : 2;
    return true;
}

bool MarkdownTokenizer::isUListItemStart(SInt32 at) const {
    const UniChar c = C(at);
    SInt32 length = 0;
    // Without the rule test "* * *" would count as a list item.
    return (c == '*' || c == '+' || c == '-') && IsBlank(C(at + 1)) && !isHorizontalRule(at, length);
}

bool MarkdownTokenizer::isOListItemStart(SInt32 at) const {
    SInt32 p = at;
    while (IsDigit(C(p)))
        ++p;
    return p > at && C(p) == '.' && IsBlank(C(p + 1));
}

// The caller must have checked that an item starts here, since the unit after any digits is passed
// without a look. For "12. x" the token is the four units before the x.
MarkdownToken MarkdownTokenizer::getListItemStartToken(SInt32 at) {
    SInt32 p = at;
    if (IsDigit(C(p))) {
        while (IsDigit(C(p)))
            ++p;
    }
    ++p;  // the bullet or the "."
    while (IsBlank(C(p)))
        ++p;
    return Produce(kMdListItem, at, p);
}

// Accepts [label]: url with an optional title, where url and title may each stand on the next
// line. On success end lies before the line break, which is left for the next call.
bool MarkdownTokenizer::linkDefEnd(SInt32 at, SInt32* end, bool* titled) const {
    SInt32 p = at;
    for (int i = 0; i < 3 && C(p) == ' '; ++i)
        ++p;
    if (C(p) == '!')
        ++p;
    if (C(p) != '[')
        return false;
    SInt32 index = 1;
    XQLMTextIterator here(fBlock, p);
    MarkdownTextUtils utils(fBlock, here);
    if (!utils.skipToCharSameLineByIndex(']', index))
        return false;
    p += index + 1;
    if (C(p) != ':')
        return false;
    ++p;
    if (!IsBlank(C(p)) && !IsLineBreak(C(p)))
        return false;
    while (IsBlank(C(p)))
        ++p;
    if (IsLineBreak(C(p))) {
        p = AfterLineBreak(p);
        while (IsBlank(C(p)))
            ++p;
    }
    if (C(p) == '<')
        ++p;
    if (p >= fEnd || xqlmchars::IsSpace(C(p)))
        return false;
    while (p < fEnd && !IsBlank(C(p)) && !IsLineBreak(C(p)))
        ++p;
    const SInt32 afterUrl = p;
    SInt32 q = p;
    while (IsBlank(C(q)))
        ++q;
    const bool sameLine = q < fEnd && !IsLineBreak(C(q));
    if (!sameLine && q < fEnd) {
        q = AfterLineBreak(q);
        while (IsBlank(C(q)))
            ++q;
    }
    const UniChar open = C(q);
    *titled = false;
    if (open == '"' || open == '\'' || open == '(') {
        const UniChar close = open == '(' ? ')' : open;
        const SInt32 lineEnd = LineEnd(q);
        // The last closer on the line counts, so a title may hold its own quote character, as in
        // "a "b" c"; only blanks may follow that closer.
        SInt32 last = -1;
        for (SInt32 i = q + 1; i < lineEnd; ++i)
            if (C(i) == close)
                last = i;
        bool onlyWhiteAfter = last >= 0;
        for (SInt32 i = last + 1; onlyWhiteAfter && i < lineEnd; ++i)
            onlyWhiteAfter = IsBlank(C(i));
        if (onlyWhiteAfter) {
            *titled = true;
            *end = lineEnd;
            return true;
        }
        if (sameLine)
            return false;
    } else if (sameLine) {
        return false;
    }
    // What stands on the next line is no title, so the definition ends on the line of the URL.
    // Other text on that same line has already failed above.
    p = afterUrl;
    while (IsBlank(C(p)))
        ++p;
    *end = p;
    return true;
}

// Tries [text](url "title") when '(' follows the bracket directly, else [text][ref], with blanks
// and one line break allowed between the two. A failed '(' form is not tried as a reference, and
// [text] alone is no link. An empty url fails, while an empty ref, as in [text][], passes.
bool MarkdownTokenizer::linkEnd(SInt32 at, SInt32* end, MarkdownTokenType* type) const {
    SInt32 p = at;
    const bool image = C(p) == '!';
    if (image)
        ++p;
    if (C(p) != '[')
        return false;
    XQLMTextIterator here(fBlock, p);
    MarkdownTextUtils utils(fBlock, here);
    SInt32 index = 0;
    if (!utils.findMatchingCloseBracketSameParagraphByIndex(']', index))
        return false;
    SInt32 q = p + index + 1;
    if (C(q) == '(') {
        ++q;
        while (IsBlank(C(q)))
            ++q;
        const SInt32 urlStart = q;
        if (C(q) == '<') {
            while (q < fEnd && C(q) != '>' && !IsLineBreak(C(q)))
                ++q;
            if (C(q) != '>')
                return false;
            ++q;
        } else {
            while (q < fEnd && C(q) != ')' && !xqlmchars::IsSpace(C(q)))
                ++q;
        }
        if (q == urlStart)
            return false;
        while (IsBlank(C(q)))
            ++q;
        bool titled = false;
        const UniChar quote = C(q);
        if (quote == '"' || quote == '\'') {
            SInt32 t = q + 1;
            while (t < fEnd && C(t) != quote && !IsLineBreak(C(t)))
                ++t;
            if (C(t) != quote)
                return false;
            q = t + 1;
            titled = true;
        }
        if (C(q) != ')')
            return false;
        *end = q + 1;
        *type = image ? (titled ? kMdInlineImageTitled : kMdInlineImage) : (titled ? kMdInlineLinkTitled : kMdInlineLink);
        return true;
    }
    while (IsBlank(C(q)))
        ++q;
    if (IsLineBreak(C(q))) {
        q = AfterLineBreak(q);
        while (IsBlank(C(q)))
            ++q;
    }
    if (C(q) != '[')
        return false;
    SInt32 r = q + 1;
    while (r < fEnd && C(r) != ']' && !IsLineBreak(C(r)))
        ++r;
    if (C(r) != ']')
        return false;
    *end = r + 1;
    *type = image ? kMdRefImage : kMdRefLink;
    return true;
}

// Scans on from where the remembered scan stopped until it holds the closer
// wanted, a blank line or the end of the text.
void MarkdownTokenizer::ContinueEmphasisScan(bool wantDouble, SInt32 from) {
    EmphasisScan& scan = fEmphasis;
    const auto hasWanted = [&] {
        const std::vector<SInt32>& found = wantDouble ? scan.doubles : scan.singles;
        return !found.empty() && found.back() >= from;
    };
    const UniChar mark = scan.delimiter;
    while (!scan.complete && !hasWanted()) {
        const SInt32 q = scan.scannedTo;
        if (q >= fEnd) {
            scan.complete = true;
            break;
        }
        const UniChar c = C(q);
        if (IsLineBreak(c)) {
            // The first break only starts the watch; a second one with nothing but blanks between
            // them makes a blank line, which emphasis cannot cross.
            if (scan.sawBreak && scan.onlyBlanks) {
                scan.complete = true;
                break;
            }
            scan.sawBreak = scan.onlyBlanks = true;
            scan.scannedTo = AfterLineBreak(q);
            continue;
        }
        if (!IsBlank(c))
            scan.onlyBlanks = false;
        if (c == '\\' && q + 1 < fEnd && !IsLineBreak(C(q + 1))) {
            scan.scannedTo = q + 2;
            continue;
        }
        // A closer follows a unit that is neither space nor the mark itself, so only the first
        // mark of a run is recorded: "a**" gives a double at 1 and no single at 2.
        if (c == mark && !xqlmchars::IsSpace(C(q - 1)) && C(q - 1) != mark) {
            if (C(q + 1) == mark)
                scan.doubles.push_back(q);
            else
                scan.singles.push_back(q);
        }
        scan.scannedTo = q + 1;
    }
}

// Takes up to three marks as the opening, which a nonspace must follow at once. A single mark
// prefers the nearest single closer and falls back on a double; two or three marks prefer a
// double, then the last single. In "**a**" from is 2, the double lies at 3 and end becomes 5.
bool MarkdownTokenizer::emphasisEnd(SInt32 at, SInt32* end) {
    const UniChar mark = C(at);
    if (mark != '*' && mark != '_')
        return false;
    SInt32 run = 1;
    while (run < 3 && C(at + run) == mark)
        ++run;
    const SInt32 from = at + run;
    if (from >= fEnd || xqlmchars::IsSpace(C(from)))
        return false;
    EmphasisScan& scan = fEmphasis;
    // Closers before the remembered scan's own from were never recorded, so it cannot answer for
    // an earlier offset. Within its stretch it goes on where it stopped, and a paragraph full of
    // marks is not read anew for each one.
    if (scan.delimiter != mark || from < scan.from || from > scan.scannedTo) {
        scan = EmphasisScan();
        scan.delimiter = mark;
        scan.from = scan.scannedTo = from;
    }
    ContinueEmphasisScan(run > 1, from);
    const auto first = [from](const std::vector<SInt32>& found) {
        const auto it = std::lower_bound(found.begin(), found.end(), from);
        return it == found.end() ? SInt32(-1) : *it;
    };
    const SInt32 firstSingle = first(scan.singles), firstDouble = first(scan.doubles);
    // Needed only when two or three marks found no double; the scan has then run to its limit, so
    // this is the last single before that limit.
    const SInt32 lastSingle = !scan.singles.empty() && scan.singles.back() >= from ? scan.singles.back() : -1;
    if (run == 1) {
        if (firstSingle >= 0) {
            *end = firstSingle + 1;
            return true;
        }
        ContinueEmphasisScan(true, from);
        const SInt32 anyDouble = first(scan.doubles);
        if (anyDouble >= 0) {
            *end = anyDouble + 2;
            return true;
        }
        return false;
    }
    if (firstDouble >= 0) {
        *end = firstDouble + 2;
        return true;
    }
    if (lastSingle >= 0) {
        *end = lastSingle + 1;
        return true;
    }
    // Three marks with no closer become a token of their own, while one or two are left to the
    // caller as text.
    if (run == 3) {
        *end = at + 3;
        return true;
    }
    return false;
}

// Looks on the same line for a run of exactly n backticks. In "``a`b``" n is 2: the single one at
// 3 is noted with end 4, then the pair at 5 gives 7. Without that pair the longest shorter run
// would end the code at 4, and with no such run the rest of the line is code.
SInt32 MarkdownTokenizer::inlineCodeEnd(SInt32 at) const {
    SInt32 n = 0;
    while (C(at + n) == '`')
        ++n;
    SInt32 p = at + n, best = -1, bestLength = 0;
    while (p < fEnd && !IsLineBreak(C(p))) {
        if (C(p) != '`') {
            ++p;
            continue;
        }
        SInt32 run = 0;
        while (C(p + run) == '`')
            ++run;
        if (run == n)
            return p + run;
        if (run < n && run > bestLength) {
            best = p + run;
            bestLength = run;
        }
        p += run;
    }
    return best >= 0 ? best : std::min(p, fEnd);
}

// The closing fence may stand anywhere, not just at the start of a line; without one the block
// runs to fEnd.
SInt32 MarkdownTokenizer::fencedEnd(SInt32 at) const {
    for (SInt32 p = at + 3; p + 2 < fEnd; ++p)
        if (C(p) == '`' && C(p + 1) == '`' && C(p + 2) == '`')
            return p + 3;
    return fEnd;
}

// False means that '<' is plain text, as in "a < b". An opening block tag stretches the token to
// the end of its whole element; other tags end by themselves.
bool MarkdownTokenizer::htmlEnd(SInt32 at, SInt32* end) const {
    if (C(at + 1) == '?') {
        SInt32 p = at + 2;
        while (p < fEnd && !(C(p) == '?' && C(p + 1) == '>'))
            ++p;
        *end = p < fEnd ? p + 2 : fEnd;
        return true;
    }
    SInt32 p = at + 1;
    if (C(p) == '/')
        ++p;
    if (!IsLetter(C(p)) && !xqlmchars::IsAlpha(C(p)) && C(p) != '!')
        return false;
    const SInt32 nameStart = p;
    while (p - nameStart < kMaxTagName && xqlmchars::IsAlpha(C(p)))
        ++p;
    std::vector<UniChar> name;
    for (SInt32 i = nameStart; i < p; ++i)
        name.push_back(C(i));
    // For "<!--" the name is empty and p is still on '!', which is what skipHTMLTag needs to
    // recognise the comment.
    XQLMTextIterator here(fBlock, p);
    MarkdownTextUtils utils(fBlock, here);
    utils.skipHTMLTag();
    const SInt32 tagEnd = std::min(here.Offset(), fEnd);
    const bool closing = C(at + 1) == '/';
    if (!closing && !name.empty() && tagIsBlockTag(name.data(), name.size()))
        *end = htmlBlockEnd(at, tagEnd);
    else
        *end = tagEnd;
    return true;
}

// The end of the HTML block whose opening tag is at .. tagEnd: just after
// the closing tag of the same name, nested block elements skipped whole.
SInt32 MarkdownTokenizer::htmlBlockEnd(SInt32 at, SInt32 tagEnd) const {
    std::vector<std::u16string> open;
    const auto nameAt = [this](SInt32 p) {
        std::u16string name;
        while (SInt32(name.size()) < kMaxTagName && xqlmchars::IsAlpha(C(p))) {
            const UniChar c = C(p++);
            name.push_back(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
        }
        return name;
    };
    open.push_back(nameAt(at + 1));
    SInt32 p = tagEnd;
    while (p < fEnd) {
        if (C(p) != '<') {
            ++p;
            continue;
        }
        XQLMTextIterator here(fBlock, p + 1);
        MarkdownTextUtils utils(fBlock, here);
        if (C(p + 1) == '?') {
            SInt32 q = p + 2;
            while (q < fEnd && !(C(q) == '?' && C(q + 1) == '>'))
                ++q;
            p = q < fEnd ? q + 2 : fEnd;
            continue;
        }
        if (C(p + 1) == '!' && C(p + 2) == '-' && C(p + 3) == '-') {
            utils.skipHTMLComment();
            p = std::max(here.Offset(), p + 1);
            continue;
        }
        const bool closing = C(p + 1) == '/';
        const std::u16string name = nameAt(p + 1 + (closing ? 1 : 0));
        here.SetOffset(p + 1 + (closing ? 1 : 0) + SInt32(name.size()));
        utils.skipHTMLTag();
        const SInt32 after = std::max(std::min(here.Offset(), fEnd), p + 1);
        if (closing && !name.empty()) {
            const auto it = std::find(open.rbegin(), open.rend(), name);
            if (it != open.rend()) {
                // Drops the matched name and all that was opened after it: with div, table and p
                // open, "</table>" leaves div. next(it).base() is the forward iterator to the
                // element that it refers to. A closing name that is not open changes nothing.
                open.erase(std::next(it).base(), open.end());
                if (open.empty())
                    return after;
            }
        } else if (!closing && !name.empty() && tagIsBlockTag(reinterpret_cast<const UniChar*>(name.data()), name.size())) {
            open.push_back(name);
        }
        p = after;
    }
    return fEnd;
}

MarkdownToken MarkdownTokenizer::getAtxHeaderToken(SInt32 at) {
    SInt32 p = at;
    while (C(p) == '#')
        ++p;
    const SInt32 lineEnd = LineEnd(p);
    const SInt32 end = lineEnd < fEnd ? AfterLineBreak(lineEnd) : fEnd;
    MarkdownToken token = Produce(kMdAtxHeader, at, end);
    // The level is the number of '#', held at 100 because SInt8 ends at 127; extra is the offset
    // just after the marks. "### x" at 0 gives 3 for both.
    token.level = SInt8(std::min(p - at, SInt32(100)));
    token.extra = p;
    return token;
}

// Decides whether text runs on past a line break. EndBefore leaves the break for the next call,
// EndAfter takes it into the text, and Continue sets next to the place after the line's prefix;
// next is written in that case only. A line that misses the levels can still continue the text if
// no blank line comes between.
MarkdownTokenizer::LineEndVerdict MarkdownTokenizer::contentAtLineEnd(SInt32 lineBreak, SInt32* next) {
    SInt32 q = AfterLineBreak(lineBreak);
    SInt32 blankLines = 0;
    for (;;) {
        if (q >= fEnd)
            return LineEndVerdict::EndBefore;
        SInt32 p = skipAnythingToDepth(q);
        while (IsBlank(C(p)))
            ++p;
        if (p >= fEnd)
            return LineEndVerdict::EndBefore;
        if (!IsLineBreak(C(p)))
            break;
        ++blankLines;
        q = AfterLineBreak(p);
    }
    SInt32 prefix = 0, levels = 0;
    const bool matched = lineMatchesDepth(q, prefix, levels);
    if (blankLines > 0 && !matched)
        return LineEndVerdict::EndBefore;
    const SInt32 r = q + prefix;
    SInt32 defEnd = 0, textLineEnd = 0, setextEnd = 0, ruleLength = 0, blanks = 0;
    bool titled = false;
    SInt8 level = 0;
    if (linkDefEnd(r, &defEnd, &titled) || isSetextHeader(r, &textLineEnd, &setextEnd, &level))
        return LineEndVerdict::EndBefore;
    // The same test by which findNextToken reads a line as indented code, so text stops where code
    // would start.
    if ((prefix % 4) + BlankColumns(r, prefix, &blanks) > 3)
        return LineEndVerdict::EndBefore;
    if (isHorizontalRule(r, ruleLength))
        return LineEndVerdict::EndAfter;
    const SInt32 f = r + blanks;
    const UniChar c = C(f);
    SInt32 end = 0;
    MarkdownTokenType type = kMdNone;
    if (c == '>' || isUListItemStart(f) || isOListItemStart(f) || ((c == '*' || c == '_') && emphasisEnd(f, &end)) ||
        ((c == '!' || c == '[') && linkEnd(f, &end, &type)))
        return LineEndVerdict::EndBefore;
    if (blankLines > 0 && (c == '#' || c == '<' || c == '`'))
        return LineEndVerdict::EndBefore;
    *next = r;
    return LineEndVerdict::Continue;
}

// lead is the number of units the caller has already tried and found to start nothing; they are
// taken as text without another test.
MarkdownToken MarkdownTokenizer::getContentToken(SInt32 at, SInt32 lead) {
    SInt32 p = std::min(at + lead, fEnd);
    SInt32 end = 0;
    MarkdownTokenType type = kMdNone;
    while (p < fEnd) {
        const UniChar c = C(p);
        if (!fUtils.isContentBreak(c)) {
            ++p;
            continue;
        }
        if (c == '\\' && IsEscapable(C(p + 1))) {
            p += 2;
            continue;
        }
        if (c == '<' || c == '`' || c == 0)
            break;
        if ((c == '*' || c == '_') && emphasisEnd(p, &end))
            break;
        if ((c == '[' || (c == '!' && C(p + 1) == '[')) && linkEnd(p, &end, &type))
            break;
        if (IsLineBreak(c)) {
            SInt32 next = 0;
            const LineEndVerdict verdict = contentAtLineEnd(p, &next);
            if (verdict == LineEndVerdict::EndBefore)
                break;
            if (verdict == LineEndVerdict::EndAfter) {
                p = AfterLineBreak(p);
                break;
            }
            p = next;
            continue;
        }
        ++p;
    }
    p = std::min(p, fEnd);
    // A 0 in the text breaks the loop at once; taking one unit all the same keeps the tokenizer
    // moving.
    if (p <= at)
        p = std::min(at + 1, fEnd);
    return Produce(kMdContent, at, p);
}

// Block forms are tried only at a line start, and their order matters: an indented fence is code
// because code is tested first, and "- - -" is a rule because rules come before list items.
MarkdownToken MarkdownTokenizer::findNextToken(bool atBlockStart) {
    const SInt32 depth = SInt32(fDepth.levels.size());
    const SInt32 began = Pos();
    SInt32 blankLines = 0, lastLineEnd = -1;
    if (began < 0 || !skipBlankLines(blankLines, lastLineEnd) || Pos() >= fEnd) {
        SetPos(fEnd);
        return MarkdownToken(kMdEOF, fEnd, 0);
    }
    SInt32 at = Pos();
    const bool lineStart = atBlockStart || AtLineStart(at);
    const bool paragraphStart = blankLines > 0 || at == 0;
    if (lineStart) {
        SInt32 prefix = 0, levels = 0;
        if (depth > 0) {
            if (!lineMatchesDepth(at, prefix, levels)) {
                // Only the innermost list is unmatched, so a marker here is the next item of that
                // list rather than its end. For "* a" the first call gives kMdListOpen at 0; once
                // 'L' is in fDepth, the second finds 0 of 1 levels matched and returns the item
                // from 0 to 2.
                if (inList() && levels == depth - 1) {
                    SInt32 p = at + prefix;
                    while (IsBlank(C(p)))
                        ++p;
                    if (isUListItemStart(p) || isOListItemStart(p))
                        return getListItemStartToken(p);
                }
                SetPos(at);
                return getDepthCloseToken();
            }
            at += prefix;
            SetPos(at);
        }
        // With levels open, a definition also needs spaces in the three places before it; places
        // before the start of the text count as spaces.
        bool spacesBefore = true;
        for (SInt32 i = 1; i <= 3; ++i)
            spacesBefore = spacesBefore && (at - i < 0 || C(at - i) == ' ');
        SInt32 end = 0;
        bool titled = false;
        if ((depth == 0 || (levels <= 3 && spacesBefore)) && linkDefEnd(at, &end, &titled))
            return Produce(titled ? kMdLinkDefTitled : kMdLinkDef, at, end);
        SInt32 blanks = 0;
        // The prefix may end inside a step of four columns. With one list level and eight spaces,
        // prefix is 7 and one space is left: 7 % 4 + 1 = 4, so the line is code. Each such line is
        // a token of its own.
        if ((prefix % 4) + BlankColumns(at, prefix, &blanks) > 3) {
            const SInt32 lineEnd = LineEnd(at);
            return Produce(kMdCode, at, lineEnd < fEnd ? AfterLineBreak(lineEnd) : fEnd);
        }
        const SInt32 first = at + blanks;
        if (C(first) == '`' && C(first + 1) == '`' && C(first + 2) == '`')
            return Produce(kMdFenced, first, fencedEnd(first));
        SInt32 ruleLength = 0;
        if (isHorizontalRule(at, ruleLength)) {
            const SInt32 lineEnd = at + ruleLength;
            return Produce(kMdRule, at, lineEnd < fEnd ? AfterLineBreak(lineEnd) : fEnd);
        }
        SInt32 textLineEnd = 0;
        SInt8 level = 0;
        if (isSetextHeader(first, &textLineEnd, &end, &level)) {
            MarkdownToken token = Produce(kMdSetextHeader, first, end);
            token.level = level;
            token.extra = textLineEnd;
            token.lines = 2;
            return token;
        }
    }
    for (;;) {
        if (at >= fEnd) {
            SetPos(fEnd);
            return MarkdownToken(kMdEOF, fEnd, 0);
        }
        const UniChar c = C(at);
        if (!fUtils.isMainBreak(c))
            return getContentToken(at, 0);
        SInt32 end = 0;
        MarkdownTokenType type = kMdNone;
        switch (c) {
        case ' ':
        case '\t':
            while (IsBlank(C(at)))
                ++at;
            continue;
        case '!':
        case '[':
            if (linkEnd(at, &end, &type))
                return Produce(type, at, end);
            return getContentToken(at, 1);
        case '#':
            if (lineStart)
                return getAtxHeaderToken(at);
            return getContentToken(at, 1);
        case '*':
        case '+':
        case '-':
        case '_':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9': {
            const bool item = IsDigit(c) ? isOListItemStart(at) : isUListItemStart(at);
            // Outside a list, a marker line directly under plain text opens nothing: "a" followed
            // by "- b" stays text.
            if (item && (inList() || paragraphStart || (lineStart && prevTokenAllowsListStartAfterNewLine()))) {
                // At a line start whose levels all matched, a marker opens a list inside the
                // current one; further along the line it is an item of the list already open.
                if (!lineStart && inList())
                    return getListItemStartToken(at);
                if (canOpenLevel())
                    return Produce(kMdListOpen, at, at);
            }
            if ((c == '*' || c == '_') && emphasisEnd(at, &end))
                return Produce(kMdEmphasis, at, end);
            return getContentToken(at, 1);
        }
        case '<':
            if (htmlEnd(at, &end))
                return Produce(kMdHtml, at, std::max(end, at + 1));
            return getContentToken(at, 1);
        case '>':
            if (lineStart && canOpenLevel()) {
                // Goes back to the last blank line's break, or to where the call began, so that
                // the next call reads the line from its start and takes '>' as the prefix of the
                // new level. The token itself still points at '>'.
                SetPos(std::max(lastLineEnd >= 0 ? lastLineEnd : began, SInt32(0)));
                return MarkdownToken(kMdQuoteOpen, at, 0);
            }
            return getContentToken(at, 1);
        case '`':
            return Produce(kMdInlineCode, at, inlineCodeEnd(at));
        default:
            return getContentToken(at, 0);
        }
    }
}
