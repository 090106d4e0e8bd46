/*
 * Turns Markdown tokens into coloured runs for the host, and finds the run from which a
 * recolouring may start. scan() passes tokens to the scan methods, which fill the gap since
 * fLastEnd as text through scanBase() and add the token's own runs through addRunAt(). Lists and
 * quotes push a level on fDepth, which changes what kindFor() returns, so setBasicKind() must
 * follow each push and pop. When the host wants no more runs, fRunning turns false and the loops
 * end. adjustRescanRange() reads the host's existing runs instead.
 */
#include "Markdown/MarkdownScanner.h"
#include "SharedSources/XQLMTextUtils.h"

#include "CoreFoundation/NSLog.h"
#include "foundation/ObjectRef.h"

#include <array>
#include <mutex>
#include <string>

using namespace markdownchars;

namespace {

// Indexed by MarkdownBaseKind, so the order must match that enum.
const char* const kBaseNames[kMdBaseKindCount] = {
    "Content", "BlankLine", "ListItemMarker", "QuoteMarker", "Keyword", "Emph", "HorizontalRule", "Html",
    "InlineCode", "Pre", "Fenced", "FencedDelim", "LinkDefId", "LinkDefUrl", "LinkDefTitle", "InlineLinkText",
    "ImageId", "ImageAltText",
};
// Indexed by the variant that kindFor() adds: 1 for an open quote, 2 for an open list, 3 for both.
const char* const kVariantPrefixes[4] = {"", "Quoted", "List", "QuotedList"};

// Entry 0 the empty string, 1 .. 72 the kinds; filled once.
const std::array<NSString*, kMarkdownRunKindCount>& OrderedRunKinds() {
    // The strings live as long as the module.
    static std::array<ObjectRef<CFStringRef>, kMarkdownRunKindCount> names;
    static std::array<NSString*, kMarkdownRunKindCount> kinds{};
    static std::once_flag once;
    // Threads that arrive together wait here for one complete table. The strings then keep their
    // addresses, which the pointer test in MarkdownIndexOfRunKind() relies on.
    std::call_once(once, [] {
        kinds[0] = NSSTR("");
        for (SInt32 base = 0; base < kMdBaseKindCount; ++base)
            for (SInt32 variant = 0; variant < 4; ++variant) {
                // Emph is base 5, so its QuotedList variant is 1 + 4 * 5 + 3 = 24; the last entry
                // is 1 + 4 * 17 + 3 = 72.
                const size_t entry = size_t(1 + 4 * base + variant);
                names[entry] = Adopt(CFStringCreateWithUTF8(std::string("lm-markdown.") + kVariantPrefixes[variant] +
                                                            kBaseNames[base]));
                kinds[entry] = const_cast<NSString*>(names[entry].Get());
            }
    });
    return kinds;
}

SInt32 Entry(MarkdownBaseKind base) { return 1 + 4 * SInt32(base); }
bool IsBase(SInt32 index, MarkdownBaseKind base) { return index >= Entry(base) && index < Entry(base) + 4; }
bool IsPlain(SInt32 index) { return index > 0 && (index - 1) % 4 == 0; }

// Quoted and listed variants fail at once. Among the plain ones, marks, fences and the parts of
// links are not in the list and give false too.
bool RunTellsWhereTheReadingStands(SInt32 kind) {
    if (!IsPlain(kind))
        return false;
    for (MarkdownBaseKind base : {kMdKindContent, kMdKindEmph, kMdKindHorizontalRule, kMdKindHtml, kMdKindInlineCode,
                                  kMdKindPre, kMdKindFenced})
        if (IsBase(kind, base))
            return true;
    return false;
}

struct RunRead {
    SInt32 kind = 0;
    SInt32 start = 0;
    SInt32 length = 0;
};

// A run of another language succeeds with kind 0 and its range filled in, so the kind tests that
// follow simply fail. False means that the run could not be read.
bool ReadRun(const XQLMCallbackBlock& callbacks, SInt32 index, RunRead* run) {
    OSType language = 0;
    NSString* kind = nullptr;
    if (index < 0 || !callbacks.getRun(index, &language, &kind, &run->start, &run->length))
        return false;
    run->kind = language == kMarkdownLanguageCode ? MarkdownIndexOfRunKind(kind) : 0;
    return true;
}

}  // namespace

NSString* MarkdownRunKindForIndex(SInt32 index) {
    if (index > 0 && index < kMarkdownRunKindCount)
        return OrderedRunKinds()[size_t(index)];
    NSLog(NSSTR("MarkdownScanner::runKindForIndex: run kind %d OUT OF RANGE"), int(index));
    return OrderedRunKinds()[0];
}

SInt32 MarkdownIndexOfRunKind(const NSString* kind) {
    if (!kind)
        return 0;
    const auto& kinds = OrderedRunKinds();
    // Pointers are tried first, which finds this table's own strings without comparing text; the
    // second pass catches equal strings that are other objects.
    for (SInt32 i = 1; i < kMarkdownRunKindCount; ++i)
        if (kinds[size_t(i)] == kind)
            return i;
    for (SInt32 i = 1; i < kMarkdownRunKindCount; ++i)
        if (kind->isEqualToString(kinds[size_t(i)]))
            return i;
    return 0;
}

// The start offset is read only for the calculate message, and a negative one becomes 0. fLastEnd
// and fTokenizer are built from fStartOffset, so it must stay declared before them.
MarkdownScanner::MarkdownScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks,
                                 const XQLMTagSet* tags)
    : fBlock(block),
      fCallbacks(callbacks),
      fStartOffset(block.message == kXQLMMessageCalculateRuns ? std::max(SInt32(block.data.calculateRuns.start), SInt32(0)) : 0),
      fLastEnd(fStartOffset),
      fIterator(block),
      fUtils(block, fIterator),
      fTokenizer(block, callbacks, tags, fDepth, fStartOffset, SInt32(block.textLength)) {}

MarkdownToken MarkdownScanner::nextToken(bool atBlockStart) {
    if (fHasRewound) {
        fHasRewound = false;
        return fRewound;
    }
    return fTokenizer.nextToken(atBlockStart);
}

void MarkdownScanner::rewindTokenizer(const MarkdownToken& token) {
    fRewound = token;
    fHasRewound = true;
}

// scanList() has already pushed its own level when a marker is coloured, so that level is not
// counted for markers: a top-level one gets 1 + 4 * 2 = 9, one in a nested list 11.
// IsSafeRestart() needs top-level markers to be plain.
SInt32 MarkdownScanner::kindFor(MarkdownBaseKind base) const {
    const bool listed = base == kMdKindListItemMarker ? fDepth.listLevels > 1 : fDepth.listLevels > 0;
    return Entry(base) + (fDepth.quoteLevels > 0 ? 1 : 0) + (listed ? 2 : 0);
}

// Runs reach the host only through here. The range is clipped to the text and to fStartOffset:
// with a start offset of 10, a run from 8 to 13 is added as offset 10, length 3. Lengths of zero
// or less are dropped, so callers need not test for empty parts.
void MarkdownScanner::addRunAt(SInt32 kind, SInt32 start, SInt32 length) {
    if (length <= 0 || !fRunning)
        return;
    const SInt32 end = std::min(start + length, SInt32(fBlock.textLength));
    if (start < fStartOffset)
        start = fStartOffset;
    if (end <= start) {
        fLastEnd = std::max(fLastEnd, end);
        return;
    }
    fLastEnd = end;
    // The host may take the old runs over from a run equal to an old one;
    // that is sound only where the run says where the reading stands: a
    // top-level run of text, HTML, code or a rule. Punctuation and fences
    // open and close alike, and the depth of a list or quote is not in its
    // kinds.
    const bool noResync = !RunTellsWhereTheReadingStands(kind);
    fRunning = fCallbacks.addRun(fBlock.data.calculateRuns.runLanguage, MarkdownRunKindForIndex(kind), start,
                                 end - start, noResync);
}

// Gives the offset after the line break, or limit if that comes first. CR LF counts as one break:
// for "ab", CR, LF, "cd" the result from 0 with limit 6 is 4.
SInt32 MarkdownScanner::LineEnd(SInt32 at, SInt32 limit) const {
    while (at < limit && !IsLineBreak(C(at)))
        ++at;
    if (at < limit)
        at += C(at) == '\r' && C(at + 1) == '\n' && at + 1 < limit ? 2 : 1;
    return std::min(at, limit);
}

// Fills from fLastEnd to end with the text kind. Inside a quote the '>' marks at the start of
// lines are split off as Keyword. An end that is already coloured adds nothing, so callers may
// pass it again.
bool MarkdownScanner::scanBase(SInt32 end) {
    end = std::min(end, SInt32(fBlock.textLength));
    if (end < fStartOffset) {
        fLastEnd = std::max(fLastEnd, end);
        return fRunning;
    }
    if (end <= fLastEnd)
        return fRunning;
    if (fDepth.quoteLevels == 0) {
        addRunTo(fBasicKind, fLastEnd, end);
        return fRunning;
    }
    SInt32 p = fLastEnd;
    // A '>' is a mark only at the start of a line, so the rest of a line already begun goes out as
    // text first.
    const bool atLineStart = p == 0 || IsLineBreak(C(p - 1));
    if (!atLineStart) {
        const SInt32 q = LineEnd(p, end);
        addRunTo(fBasicKind, p, q);
        p = q;
    }
    while (p < end && fRunning) {
        SInt32 from = p;
        // Takes the nested marks of one line. For "> > a" at 0 the marks are 0 and 2 with text at
        // 1 between them; the loop stops at the "a" with from at 3, where the line's text begins.
        for (;;) {
            SInt32 q = p;
            while (q < end && IsBlank(C(q)))
                ++q;
            if (q >= end || C(q) != '>')
                break;
            addRunTo(fBasicKind, from, q);
            addRunAt(kindFor(kMdKindKeyword), q, 1);
            p = q + 1;
            if (p < end && IsBlank(C(p)))
                ++p;
            from = q + 1;
        }
        const SInt32 q = LineEnd(p, end);
        addRunTo(fBasicKind, from, q);
        // p + 1 keeps the loop moving when nothing follows the mark, as when it is the last unit
        // before end.
        p = std::max(q, p + 1);
    }
    fLastEnd = std::max(fLastEnd, end);
    return fRunning;
}

OSErr MarkdownScanner::scan() {
    setBasicKind();
    while (fRunning) {
        const MarkdownToken token = nextToken(false);
        if (token.type == kMdEOF) {
            // No token follows to trigger the filling of the last stretch of text, so it is done
            // here.
            scanBase(token.start);
            break;
        }
        scanCommonToken(token);
    }
    return noErr;
}

void MarkdownScanner::scanCommonToken(const MarkdownToken& token) {
    switch (token.type) {
    case kMdEmphasis:
    case kMdHtml:
    case kMdRule:
        scanBase(token.start);
        addRunAt(kindFor(token.type == kMdEmphasis ? kMdKindEmph
                         : token.type == kMdHtml   ? kMdKindHtml
                                                   : kMdKindHorizontalRule),
                 token.start, token.length);
        break;
    case kMdInlineCode:
    case kMdCode:
    case kMdFenced:
        scanCodeToken(token);
        break;
    case kMdAtxHeader:
    case kMdSetextHeader:
        scanHeader(token);
        break;
    case kMdLinkDef:
    case kMdLinkDefTitled:
        scanLinkDef(token);
        break;
    case kMdRefLink:
    case kMdRefImage:
        scanLinkRef(token);
        break;
    case kMdInlineLink:
    case kMdInlineLinkTitled:
    case kMdInlineImage:
    case kMdInlineImageTitled:
        scanInlineLink(token);
        break;
    case kMdListOpen:
        scanList(token);
        break;
    case kMdQuoteOpen:
        scanBlockquote(token);
        break;
    // Tokens without a colour of their own leave fLastEnd alone, so the next scanBase() covers
    // them as text.
    default:
        break;
    }
}

void MarkdownScanner::scanCodeToken(const MarkdownToken& token) {
    scanBase(token.start);
    const SInt32 end = token.end();
    if (token.type == kMdInlineCode) {
        // A lone backtick must not be its own closing mark, hence the two units. For four units at
        // 0 the marks are 0 and 3 and the code is 1 to 2; an unclosed token is code to its end.
        const bool closed = token.length >= 2 && C(end - 1) == '`';
        addRunAt(kindFor(kMdKindKeyword), token.start, 1);
        addRunTo(kindFor(kMdKindInlineCode), token.start + 1, closed ? end - 1 : end);
        if (closed)
            addRunAt(kindFor(kMdKindKeyword), end - 1, 1);
    } else if (token.type == kMdCode) {
        addRunAt(kindFor(kMdKindPre), token.start, token.length);
    } else {
        addRunAt(kindFor(kMdKindFencedDelim), token.start, std::min(token.length, SInt32(3)));
        // A closing fence needs six units in all, the same bound as in
        // MarkdownParser::parseFencedCodeblock().
        const bool closed = token.length > 5 && C(end - 1) == '`' && C(end - 2) == '`' && C(end - 3) == '`';
        addRunTo(kindFor(kMdKindFenced), token.start + 3, closed ? end - 3 : end);
        if (closed)
            addRunTo(kindFor(kMdKindFencedDelim), end - 3, end);
    }
}

void MarkdownScanner::scanHeader(const MarkdownToken& token) {
    const SInt32 end = token.end();
    if (token.type == kMdAtxHeader) {
        scanBase(token.start);
        addRunTo(kindFor(kMdKindKeyword), token.start, token.extra);
        SInt32 p = end;
        while (p > token.extra && (IsLineBreak(C(p - 1)) || IsBlank(C(p - 1))))
            --p;
        SInt32 marks = p;
        while (marks > token.extra && C(marks - 1) == '#')
            --marks;
        // Closing marks count only when something stands between them and the opening ones.
        // Otherwise the title is not added here and is left to the next scanBase().
        if (marks < p && marks > token.extra) {
            addRunTo(fBasicKind, token.extra, marks);
            addRunTo(kindFor(kMdKindKeyword), marks, end);
        }
        return;
    }
    // Blanks or quote marks may stand before the underline. Skipping to its first character lets
    // scanBase() colour them along with the title.
    SInt32 underline = token.extra;
    while (underline < end && C(underline) != '-' && C(underline) != '=')
        ++underline;
    scanBase(underline);
    addRunTo(kindFor(kMdKindKeyword), underline, end);
}

// "[" (or "!["), the text to the matching "]", "]"; the offset after it.
SInt32 MarkdownScanner::scanLinkText(SInt32 at, bool image) {
    scanBase(at);
    const SInt32 open = at + (image ? 1 : 0);
    addRunTo(kindFor(kMdKindKeyword), at, open + 1);
    // The search uses an iterator of its own, so fIterator is not involved. The index it yields is
    // relative to open.
    XQLMTextIterator here(fBlock, open);
    MarkdownTextUtils utils(fBlock, here);
    SInt32 index = 0;
    utils.findMatchingCloseBracketSameParagraphByIndex(']', index);
    const SInt32 close = open + index;
    addRunTo(kindFor(image ? kMdKindImageAltText : kMdKindInlineLinkText), open + 1, close);
    addRunAt(kindFor(kMdKindKeyword), close, 1);
    return close + 1;
}

void MarkdownScanner::scanLinkRef(const MarkdownToken& token) {
    const bool image = token.type == kMdRefImage;
    const SInt32 after = scanLinkText(token.start, image);
    SInt32 open = after;
    // Whatever stands between the two parts is left to scanBase(). For "[a][b]" at 0, open is 3,
    // the id is at 4 and the closing mark at 5.
    while (open < token.end() && C(open) != '[')
        ++open;
    scanBase(open);
    addRunAt(kindFor(kMdKindKeyword), open, 1);
    const SInt32 close = token.end() - 1;
    addRunTo(kindFor(image ? kMdKindImageId : kMdKindLinkDefId), open + 1, close);
    addRunAt(kindFor(kMdKindKeyword), close, 1);
}

// p is the next uncoloured unit throughout. For [a](u "t") at 0, "(" is at 3, the URL at 4, the
// quotes at 6 and 8 around the title at 7, and ")" at 9.
void MarkdownScanner::scanInlineLink(const MarkdownToken& token) {
    const bool image = token.type == kMdInlineImage || token.type == kMdInlineImageTitled;
    const bool titled = token.type == kMdInlineLinkTitled || token.type == kMdInlineImageTitled;
    const SInt32 close = token.end() - 1;  // ")"
    SInt32 p = scanLinkText(token.start, image);
    addRunAt(kindFor(kMdKindKeyword), p, 1);
    ++p;
    SInt32 q = p;
    while (q < close && IsBlank(C(q)))
        ++q;
    addRunTo(fBasicKind, p, q);
    p = q;
    if (C(p) == '<') {
        addRunAt(kindFor(kMdKindKeyword), p, 1);
        q = p + 1;
        while (q < close && C(q) != '>')
            ++q;
        addRunTo(kindFor(kMdKindLinkDefUrl), p + 1, q);
        addRunAt(kindFor(kMdKindKeyword), q, 1);
        p = q + 1;
    } else {
        q = p;
        // With a title the URL ends at white space; without one it runs up to the ")", blanks
        // included.
        while (q < close && (titled ? !xqlmchars::IsSpace(C(q)) : true))
            ++q;
        addRunTo(kindFor(kMdKindLinkDefUrl), p, q);
        p = q;
    }
    if (titled) {
        q = p;
        while (q < close && IsBlank(C(q)))
            ++q;
        addRunTo(fBasicKind, p, q);
        addRunAt(kindFor(kMdKindKeyword), q, 1);
        const SInt32 closingQuote = close - 1;
        addRunTo(kindFor(kMdKindLinkDefTitle), q + 1, closingQuote);
        addRunAt(kindFor(kMdKindKeyword), closingQuote, 1);
        p = close;
    }
    addRunTo(fBasicKind, p, close);
    addRunAt(kindFor(kMdKindKeyword), close, 1);
}

// For [a]: u (t) at 0, the id is at 1, "]:" at 2 to 3, the URL at 5, "(" at 7, the title at 8 and
// ")" at 9. White space between the parts goes out as text.
void MarkdownScanner::scanLinkDef(const MarkdownToken& token) {
    const SInt32 end = token.end();
    SInt32 p = token.start;
    while (p < end && IsBlank(C(p)))
        ++p;
    scanBase(p);
    SInt32 open = p;
    while (open < end && C(open) != '[')
        ++open;
    addRunTo(kindFor(kMdKindKeyword), p, open + 1);
    SInt32 close = open + 1;
    while (close < end && C(close) != ']' && !IsLineBreak(C(close)))
        ++close;
    addRunTo(kindFor(kMdKindLinkDefId), open + 1, close);
    addRunTo(kindFor(kMdKindKeyword), close, std::min(close + 2, end));
    p = close + 2;
    SInt32 q = p;
    while (q < end && xqlmchars::IsSpace(C(q)))
        ++q;
    addRunTo(fBasicKind, p, q);
    p = q;
    if (C(p) == '<') {
        addRunAt(kindFor(kMdKindKeyword), p, 1);
        ++p;
    }
    q = p;
    while (q < end && !xqlmchars::IsSpace(C(q)))
        ++q;
    const bool bracketed = q > p && C(q - 1) == '>';
    addRunTo(kindFor(kMdKindLinkDefUrl), p, bracketed ? q - 1 : q);
    if (bracketed)
        addRunAt(kindFor(kMdKindKeyword), q - 1, 1);
    p = q;
    if (token.type != kMdLinkDefTitled)
        return;
    q = p;
    while (q < end && xqlmchars::IsSpace(C(q)))
        ++q;
    addRunTo(fBasicKind, p, q);
    const UniChar open2 = C(q);
    // The closer is sought backwards from the token's end, so the same character inside the title
    // does not end it. If there is none, last stops at q and addRunAt() drops the title's negative
    // length.
    const UniChar closer = open2 == '(' ? ')' : open2;
    SInt32 last = end - 1;
    while (last > q && C(last) != closer)
        --last;
    addRunAt(kindFor(kMdKindKeyword), q, 1);
    addRunTo(kindFor(kMdKindLinkDefTitle), q + 1, last);
    if (last > q)
        addRunAt(kindFor(kMdKindKeyword), last, 1);
}

// Marks found here become QuoteMarker, while scanBase() gives those on later lines Keyword. p
// steps over the unit after a mark and from goes back to it, so that unit is coloured as text.
// What follows the last mark is left to scanBase().
void MarkdownScanner::scanDepthForBlockquoteStart(SInt32 end) {
    SInt32 p = fLastEnd, from = fLastEnd;
    while (p < end && fRunning) {
        if (C(p) == '>') {
            addRunTo(fBasicKind, from, p);
            addRunAt(kindFor(kMdKindQuoteMarker), p, 1);
            p += 2;
            from = std::min(p - 1, end);
            continue;
        }
        ++p;
    }
}

void MarkdownScanner::scanBlockquote(const MarkdownToken& token) {
    // Order matters at both ends: the text before the quote is filled before the push, in the
    // outer kind, and the rest of the quote before the pop, in the quoted kind.
    scanBase(token.start);
    fDepth.push('Q');
    setBasicKind();
    bool first = true;
    MarkdownToken last = token;
    while (fRunning) {
        const MarkdownToken next = nextToken(first);
        last = next;
        if (first && next.type == kMdContent)
            scanDepthForBlockquoteStart(next.start);
        first = false;
        if (next.type == kMdQuoteClose)
            break;
        if (next.type == kMdEOF) {
            // Put back so that the enclosing loops and scan() see the end too.
            rewindTokenizer(next);
            break;
        }
        scanCommonToken(next);
    }
    if (fRunning)
        scanBase(last.start);
    fDepth.pop();
    setBasicKind();
}

void MarkdownScanner::scanList(const MarkdownToken&) {
    fDepth.push('L');
    setBasicKind();
    while (fRunning) {
        const MarkdownToken next = nextToken(false);
        if (next.type == kMdListItem) {
            scanListItem(next);
        } else if (next.type == kMdListClose || next.type == kMdQuoteClose) {
            break;
        } else if (next.type == kMdEOF) {
            rewindTokenizer(next);
            break;
        }
    }
    fDepth.pop();
    setBasicKind();
}

void MarkdownScanner::scanListItem(const MarkdownToken& marker) {
    scanBase(marker.start);
    addRunAt(kindFor(kMdKindListItemMarker), marker.start, marker.length);
    while (fRunning) {
        const MarkdownToken next = nextToken(false);
        if (next.type == kMdListClose || next.type == kMdListItem || next.type == kMdEOF) {
            // The item's text must be filled now, while the list level is still pushed; scanList()
            // pops it without colouring anything.
            scanBase(next.start);
            rewindTokenizer(next);
            return;
        }
        scanCommonToken(next);
    }
}

// Whether colouring afresh from run index's start gives the runs the whole
// text gave: a top-level token that begins a line and that no token before
// it reaches into (a header's "#", a horizontal rule, HTML, an indented code
// line, an opening fence, the marker of a top-level item whose next line is
// no underline).
bool MarkdownScanner::IsSafeRestart(SInt32 index) const {
    RunRead run;
    if (!ReadRun(fCallbacks, index, &run))
        return false;
    if (run.start == 0)
        return true;
    if (!IsPlain(run.kind) || !IsLineBreak(C(run.start - 1)))
        return false;
    const UniChar first = C(run.start);
    // Keyword also colours brackets, backticks and underlines, so the character has to decide.
    if (IsBase(run.kind, kMdKindKeyword))
        return first == '#';
    if (IsBase(run.kind, kMdKindFencedDelim)) {
        RunRead before;
        // A closing fence comes after a run of fenced text, an opening one does not.
        return ReadRun(fCallbacks, index - 1, &before) && !IsBase(before.kind, kMdKindFenced);
    }
    if (IsBase(run.kind, kMdKindListItemMarker)) {
        // Finds the first unit of the next line. For "* a" above "---", next stops at the break at
        // 3, LineEnd() gives 4, and the '-' there rules the marker out.
        SInt32 next = run.start;
        while (next < SInt32(fBlock.textLength) && !IsLineBreak(C(next)))
            ++next;
        next = LineEnd(next, SInt32(fBlock.textLength));
        const UniChar mark = C(next);
        return mark != '-' && mark != '=';
    }
    return IsBase(run.kind, kMdKindHorizontalRule) || IsBase(run.kind, kMdKindHtml) || IsBase(run.kind, kMdKindPre);
}

OSErr MarkdownScanner::adjustRescanRange() {
    XQLMAdjustRangeData& data = fBlock.data.adjustRange;
    const SInt32 given = data.firstRun;  // packed: read by value
    // With no runs this is -1 and the result is 0. Otherwise the search goes down and takes run 0
    // untested: given 7, with runs 6 and 5 refused and 4 accepted, firstRun becomes 4.
    SInt32 first = std::min(given, fCallbacks.countRuns() - 1);
    if (first <= 0) {
        data.firstRun = 0;
        return noErr;
    }
    // The run holding the edit may have changed: look from the one before.
    for (--first; first > 0 && !IsSafeRestart(first); --first) {
    }
    data.firstRun = std::max(first, SInt32(0));
    return noErr;
}
