/*
 * Walks the Markdown tokens once and reports function entries for named headers and folds for
 * header sections, lists, block quotes and fenced code. parse() dispatches on block tokens, and
 * the parse methods call one another for nested blocks, all reading through nextToken(). A method
 * that meets a token its caller must act on gives it back with rewindTokenizer(). parseList() and
 * parseBlockquote() push and pop fDepth, which parseHeader() reads to strip line prefixes.
 */
#include "Markdown/MarkdownParser.h"
#include "SharedSources/XQLMTextUtils.h"

#include "foundation/ObjectRef.h"
#include "textengine/CLanguageModule.h"

using namespace markdownchars;

namespace {

constexpr UInt32 kFoldSection = 1;
constexpr long kNameCapacity = 255;

}  // namespace

// Members are built in the header's declaration order: fIterator must stay declared before fUtils,
// and fDepth before fTokenizer, because the later one is constructed from the earlier.
MarkdownParser::MarkdownParser(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, const XQLMTagSet* tags)
    : fBlock(block),
      fCallbacks(callbacks),
      fIterator(block),
      fUtils(block, fIterator),
      fTokenizer(block, callbacks, tags, fDepth) {}

MarkdownToken MarkdownParser::nextToken(bool atBlockStart) {
    if (fHasRewound) {
        fHasRewound = false;
        return fRewound;
    }
    return fTokenizer.nextToken(atBlockStart);
}

// There is one slot, so a second rewind before the next nextToken() would lose the first token.
// Callers rewind only as they leave their loop.
void MarkdownParser::rewindTokenizer(const MarkdownToken& token) {
    fRewound = token;
    fHasRewound = true;
}

OSErr MarkdownParser::parse() {
    for (;;) {
        const MarkdownToken token = nextToken(false);
        switch (token.type) {
        case kMdEOF:
            return noErr;
        case kMdFenced:
            parseFencedCodeblock(token);
            break;
        case kMdAtxHeader:
        case kMdSetextHeader:
            parseSection(token);
            break;
        case kMdListOpen:
            parseList(token);
            break;
        case kMdQuoteOpen:
            parseBlockquote(token);
            break;
        default:
            break;
        }
    }
}

// Consumes nested blocks up to the token that ends the section, then puts that token back so that
// the caller can open the next section or close its list or quote.
void MarkdownParser::parseSection(const MarkdownToken& header) {
    SInt32 nameStart = 0, nameEnd = 0;
    const bool named = parseHeader(header, nameStart, nameEnd);
    MarkdownToken ending;
    for (;;) {
        ending = nextToken(false);
        const MarkdownTokenType type = ending.type;
        if (type == kMdAtxHeader || type == kMdSetextHeader || type == kMdListClose || type == kMdListItem ||
            type == kMdQuoteClose || type == kMdEOF)
            break;
        if (type == kMdFenced)
            parseFencedCodeblock(ending);
        else if (type == kMdListOpen)
            parseList(ending);
        else if (type == kMdQuoteOpen)
            parseBlockquote(ending);
    }
    // With the next header at 10, end is 9, the section's last unit, and functionEnd is 10. At EOF
    // end is the token's own offset, which addFoldRange() clips.
    const SInt32 end = ending.type == kMdEOF ? ending.start : ending.start - 1;
    const SInt32 functionEnd = ending.type == kMdEOF ? TextLength() + 1 : end + 1;
    if (named) {
        SInt32 from = nameStart, to = nameEnd;
        // The name range is inclusive and the entry's selection half open, hence nameEnd + 1
        // below. Without a string the entry is left out, but the fold is still added.
        auto name = Adopt(fUtils.createCFStringFromOffsets(from, to, kNameCapacity));
        if (name)
            buildAndCommitFuncEntry(name.Get(), header.start, functionEnd, nameStart, nameEnd + 1, header.start + 1,
                                    UInt32('0' + header.level), 0);
    }
    // The fold starts right after the name, which stays visible. With the name at 2 to 3 and end
    // 9, the call is addFoldRange(4, 5).
    const SInt32 after = named ? nameEnd : header.start;
    addFoldRange(after + 1, end - after - 1, kFoldSection, true);
    rewindTokenizer(ending);
}

// Gives the inclusive range of the title, and false when nothing is left of it; nameStart is then
// past nameEnd.
bool MarkdownParser::parseHeader(const MarkdownToken& header, SInt32& nameStart, SInt32& nameEnd) {
    SInt32 start = 0, end = 0;
    if (header.type == kMdAtxHeader) {
        start = header.extra;
        end = header.end() - 1;
        while (start <= end && xqlmchars::IsSpace(C(start)) && !IsLineBreak(C(start)))
            ++start;
        // Closing marks go together with the blanks around them: "# Title ##" gives "Title".
        while (end >= start && (IsBlank(C(end)) || IsLineBreak(C(end)) || C(end) == '#'))
            --end;
    } else {
        start = header.start;
        // The title line of an underlined header may still carry the prefixes of the open blocks:
        // a tab or up to four spaces for a list, a '>' and one blank for a quote. In a quote, ">
        // Title" at 0 moves start to 2.
        for (char level : fDepth.levels) {
            if (level == 'L') {
                if (C(start) == '\t')
                    ++start;
                else
                    for (int i = 0; i < 4 && C(start) == ' '; ++i)
                        ++start;
            } else {
                SInt32 p = start;
                while (IsBlank(C(p)))
                    ++p;
                if (C(p) != '>')
                    break;
                start = p + 1;
                if (IsBlank(C(start)))
                    ++start;
            }
        }
        while (IsBlank(C(start)))
            ++start;
        end = header.extra - 1;
        while (end >= start && (IsBlank(C(end)) || IsLineBreak(C(end))))
            --end;
    }
    // At most kNameCapacity characters, then white space cut at both ends.
    if (end - start + 1 > kNameCapacity)
        end = start + SInt32(kNameCapacity) - 1;
    while (start <= end && xqlmchars::IsSpace(C(start)))
        ++start;
    while (end >= start && xqlmchars::IsSpace(C(end)))
        --end;
    nameStart = start;
    nameEnd = end;
    return start <= end;
}

// The fold starts at the end of the first line, so that line stays visible. The level is pushed
// before the first token is read and popped on both ways out.
void MarkdownParser::parseList(const MarkdownToken& opening) {
    const SInt32 firstLineEnd = fUtils.findLineEndAfterIndex(opening.start);
    fDepth.push('L');
    for (;;) {
        const MarkdownToken token = nextToken(false);
        if (token.type == kMdListClose) {
            addFoldRange(firstLineEnd, token.start - firstLineEnd, kFoldSection, true);
            break;
        }
        if (token.type == kMdEOF) {
            // EOF is put back so that the enclosing loops, up to parse(), see it too.
            rewindTokenizer(token);
            addFoldRange(firstLineEnd, TextLength() - 1 - firstLineEnd, kFoldSection, true);
            break;
        }
        if (token.type == kMdAtxHeader || token.type == kMdSetextHeader)
            parseSection(token);
        else if (token.type == kMdListItem)
            parseListItem();
        else if (token.type == kMdQuoteOpen)
            parseBlockquote(token);
    }
    fDepth.pop();
}

void MarkdownParser::parseBlockquote(const MarkdownToken& opening) {
    const SInt32 firstLineEnd = fUtils.findLineEndAfterIndex(opening.start);
    fDepth.push('Q');
    bool first = true;
    for (;;) {
        const MarkdownToken token = nextToken(first);
        first = false;
        if (token.type == kMdQuoteClose) {
            addFoldRange(firstLineEnd, token.start - firstLineEnd, kFoldSection, true);
            break;
        }
        if (token.type == kMdEOF) {
            rewindTokenizer(token);
            addFoldRange(firstLineEnd, TextLength() - 1 - firstLineEnd, kFoldSection, true);
            break;
        }
        if (token.type == kMdFenced)
            parseFencedCodeblock(token);
        else if (token.type == kMdAtxHeader || token.type == kMdSetextHeader)
            parseSection(token);
        else if (token.type == kMdListOpen)
            parseList(token);
        else if (token.type == kMdQuoteOpen)
            parseBlockquote(token);
    }
    fDepth.pop();
}

// An item has no fold of its own. The next marker or the end of the list is put back for
// parseList() to handle.
void MarkdownParser::parseListItem() {
    for (;;) {
        const MarkdownToken token = nextToken(false);
        if (token.type == kMdListItem || token.type == kMdListClose || token.type == kMdEOF) {
            rewindTokenizer(token);
            return;
        }
        if (token.type == kMdFenced)
            parseFencedCodeblock(token);
        else if (token.type == kMdAtxHeader || token.type == kMdSetextHeader)
            parseSection(token);
        else if (token.type == kMdListOpen)
            parseList(token);
        else if (token.type == kMdQuoteOpen)
            parseBlockquote(token);
    }
}

void MarkdownParser::parseFencedCodeblock(const MarkdownToken& token) {
    const SInt32 start = token.start;
    SInt32 c = token.end() - 1;
    // Two fences need at least six units; without this bound the opening marks could count as the
    // closing ones.
    const bool closed = token.length >= 6 && C(c) == '`' && C(c - 1) == '`' && C(c - 2) == '`';
    if (closed)
        c -= 3;
    // For a block of twelve units at 0, with "code" on its middle line, c goes from 11 to 8 and
    // the fold is offset 3, length 6. It goes to the host untrimmed.
    const SInt32 room = c < TextLength() ? c - 3 - start : TextLength() - 4 - start;
    if (room > 0 && c - start - 2 > 0)
        fCallbacks.addFoldRange(start + 3, c - start - 2, kFoldSection);
}

// length is the distance from the first to the last unit, so the host gets length + 1. A range
// that starts outside the text or spans one unit is dropped without an error.
OSErr MarkdownParser::addFoldRange(SInt32 start, SInt32 length, UInt32 kind, bool trim) {
    if (start < 0 || start >= TextLength())
        return noErr;
    if (start + length >= TextLength())
        length = TextLength() - start - 1;
    if (length <= 0)
        return noErr;
    if (trim) {
        SInt32 end = start + length;
        // end moves only at a line break, so blank lines at the end are cut while blanks after the
        // last text stay. For 4 to 9 with a break at 9 and text at 8, the host gets offset 4,
        // length 5.
        for (SInt32 p = end; p > start; --p) {
            const UniChar c = C(p);
            if (IsBlank(c))
                continue;
            if (IsLineBreak(c)) {
                end = p - 1;
                continue;
            }
            break;
        }
        length = end - start;
        if (length <= 0)
            return noErr;
    }
    return fCallbacks.addFoldRange(start, length + 1, kind);
}

OSErr MarkdownParser::buildAndCommitFuncEntry(CFStringRef name, SInt32 start, SInt32 end, SInt32 selStart,
                                              SInt32 selEnd, SInt32 firstChar, UInt32 kind, UInt32 flags) {
    UInt32 offset = 0;
    // The name is stored first because the entry refers to it by offset; if that fails, no entry
    // is added.
    const OSErr err = fCallbacks.addCFStringToTokenBuffer(fBlock.data.scanFunctions.tokens, name, &offset);
    if (err != noErr)
        return err;
    XQLMProcInfo entry{};
    entry.start = UInt32(start);
    entry.end = UInt32(end);
    entry.selectionStart = UInt32(selStart);
    entry.selectionEnd = UInt32(selEnd);
    entry.firstVisible = UInt32(firstChar);
    entry.depth = UInt32(fIndentLevel);
    entry.kind = kind;
    entry.flags = flags;
    entry.nameOffset = offset;
    entry.nameLength = UInt32(CFStringGetLength(name));
    return fCallbacks.addProcToList(fBlock.data.scanFunctions.functions, &entry, nullptr);
}
