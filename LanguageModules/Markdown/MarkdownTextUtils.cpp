/*
 * Moves over Markdown text in small steps for the code that recognises its constructs. The ByIndex
 * functions read ahead and report an index relative to the iterator; some moving functions call
 * them and then add that index to the offset, so an index goes stale once the iterator moves.
 * Bounds come from the whole block's text, so a caller that works on a part of it must clamp the
 * result.
 */
#include "Markdown/MarkdownTextUtils.h"

#include "SharedSources/XQLMTextUtils.h"

#include <vector>

using namespace markdownchars;

MarkdownTextUtils::MarkdownTextUtils(const XQLMParamBlock& block, XQLMTextIterator& iterator)
    : fBlock(block), fIterator(iterator) {
    initBreaks();
}

void MarkdownTextUtils::initBreaks() {
    fMainBreaks.fill(false);
    fContentBreaks.fill(false);
    for (const char* c = " \t![#`><*_-+0123456789"; *c; ++c)
        setMainBreak(UInt8(*c));
    // The zero that ends the literal also ends the loop, so code 0 has to be set apart. It makes a
    // NUL in the text stop both kinds of scan.
    setMainBreak(0);
    for (const char* c = "\\*_`<[!\r\n"; *c; ++c)
        setContentBreak(UInt8(*c));
    setContentBreak(0);
}

bool MarkdownTextUtils::skipWhitespace() {
    while (fIterator.InBounds() && xqlmchars::IsSpace(fIterator.CurrentChar()))
        fIterator.Advance();
    return fIterator.InBounds() && fIterator.CurrentChar() != 0;
}

bool MarkdownTextUtils::skipInlineWhitespace(SInt32& count) {
    SInt32 index = 0;
    const bool inside = skipInlineWhitespaceByIndex(index);
    count = index;
    fIterator.SetOffset(fIterator.Offset() + index);
    return inside;
}

bool MarkdownTextUtils::skipLine() {
    SInt32 index = 0;
    const SInt32 end = IndexEnd();
    while (index < end && !IsLineBreak(At(index)))
        ++index;
    if (index >= end) {
        fIterator.SetOffset(TextLength());
        return false;
    }
    // Only one unit of a break is passed: after "a\r\n" the iterator stands on '\n', which the
    // next call takes as an empty line.
    fIterator.SetOffset(fIterator.Offset() + index + 1);
    return fIterator.InBounds();
}

bool MarkdownTextUtils::skipWord() {
    SInt32 index = 0;
    skipWordByIndex(index);
    fIterator.SetOffset(fIterator.Offset() + index);
    return fIterator.InBounds();
}

bool MarkdownTextUtils::skipHTMLTag(SInt32& length) {
    const SInt32 began = fIterator.Offset();
    // The iterator stands just after '<'. A comment is told from other tags because it may hold
    // '>' before its end.
    if (At(0) == '!' && At(1) == '-' && At(2) == '-' && IndexEnd() >= 4) {
        skipHTMLComment();
    } else {
        SInt32 index = 0;
        skipHTMLTagByIndex(index);
        fIterator.SetOffset(fIterator.Offset() + index);
    }
    length = fIterator.Offset() - began;
    return fIterator.InBounds();
}

bool MarkdownTextUtils::skipHTMLComment() {
    SInt32 index = 0;
    const SInt32 end = IndexEnd();
    if (At(0) == '!' && At(1) == '-' && At(2) == '-')
        index = 3;
    while (index < end && !(At(index) == '-' && At(index + 1) == '-'))
        ++index;
    if (index < end)
        index += 2;
    // After the two dashes anything up to '>' still belongs to the comment, so "-- >" closes it as
    // well.
    while (index < end && At(index) != '>')
        ++index;
    if (index < end)
        ++index;
    fIterator.SetOffset(fIterator.Offset() + (index < end ? index : end));
    return fIterator.InBounds();
}

bool MarkdownTextUtils::skipInlineWhitespaceByIndex(SInt32& index) const {
    const SInt32 end = IndexEnd();
    while (index < end) {
        const UniChar c = At(index);
        if (IsBlank(c))
            ++index;
        else if (c == '\\' && IsBlank(At(index + 1)))
            index += 2;
        else
            return true;
    }
    index = end;
    return false;
}

bool MarkdownTextUtils::skipLineByIndex(SInt32& index) const {
    const SInt32 end = IndexEnd();
    while (index < end && !IsLineBreak(At(index)))
        ++index;
    if (index < end)
        ++index;
    else
        index = end;
    return index < end;
}

bool MarkdownTextUtils::skipLineWithMaxIndexByIndex(SInt32& index, SInt32 max) const {
    const SInt32 limit = std::min(IndexEnd(), max);
    while (index < limit && !IsLineBreak(At(index)))
        ++index;
    if (index < limit)
        return true;
    index = limit;
    return false;
}

bool MarkdownTextUtils::skipWordByIndex(SInt32& index) const {
    const SInt32 end = IndexEnd();
    while (index < end && xqlmchars::IsAlnum(At(index)))
        ++index;
    return index < end;
}

bool MarkdownTextUtils::skipToCharByIndex(UniChar ch, SInt32& index, bool escapes) const {
    const SInt32 end = IndexEnd();
    for (; index < end; ++index) {
        const UniChar c = At(index);
        if (c == ch)
            return true;
        // Steps over the escaped unit, so a search for ']' in "a\]b]" stops at index 4, not 2.
        if (escapes && c == '\\' && index + 1 < end)
            ++index;
    }
    index = end;
    return false;
}

bool MarkdownTextUtils::skipToCharSameLineByIndex(UniChar ch, SInt32& index) const {
    const SInt32 end = IndexEnd();
    for (; index < end; ++index) {
        const UniChar c = At(index);
        if (c == ch)
            return true;
        // Leaves the index on the break, so a caller can tell this failure from the end of the
        // text.
        if (IsLineBreak(c))
            return false;
        if (c == '\\' && index + 1 < end && !IsLineBreak(At(index + 1)))
            ++index;
    }
    index = end;
    return false;
}

// Expects index on the opener and starts one past it. In "[a [b] c]" the inner pair raises nesting
// to 1 and drops it to 0 again, so the match is index 8. When the paragraph ends or nesting grows
// too deep, the index stays where the scan stopped.
bool MarkdownTextUtils::findMatchingCloseBracketSameParagraphByIndex(UniChar closer, SInt32& index) const {
    const UniChar opener = closer == ']' ? '[' : closer == '}' ? '{' : '(';
    const SInt32 end = IndexEnd();
    SInt32 nesting = 0;
    for (++index; index < end; ++index) {
        const UniChar c = At(index);
        if (c == closer) {
            if (nesting == 0)
                return true;
            --nesting;
        } else if (c == opener) {
            if (++nesting > kMaxBracketNesting)
                return false;
        } else if (IsLineBreak(c)) {
            // A break followed by a blank line or the end of the text ends the paragraph.
            // Otherwise the scan goes on at the first nonblank of the next line, reached by the
            // loop's own increment from next - 1.
            SInt32 next = index + 1;
            if (c == '\r' && At(next) == '\n')
                ++next;
            while (next < end && IsBlank(At(next)))
                ++next;
            if (next >= end || IsLineBreak(At(next)))
                return false;
            index = next - 1;
        } else if (c == '\\' && index + 1 < end && !IsLineBreak(At(index + 1))) {
            ++index;
        }
    }
    index = end;
    return false;
}

bool MarkdownTextUtils::skipStringByIndex(SInt32& index) const {
    const SInt32 end = IndexEnd();
    const UniChar quote = At(index);
    // A line break ends the string just as the quote does, and both give true, so the caller has
    // to look at the unit at index. Backslashes have no meaning here.
    for (++index; index < end; ++index) {
        const UniChar c = At(index);
        if (c == quote || IsLineBreak(c))
            return true;
    }
    index = end;
    return false;
}

bool MarkdownTextUtils::skipHTMLTagByIndex(SInt32& index) const {
    const SInt32 end = IndexEnd();
    while (index < end && At(index) != '>')
        ++index;
    if (index < end)
        ++index;
    else
        index = end;
    return index < end;
}

// The unit at index is tested too. With no break the result is -1, so adding 1 gives 0, the start
// of the first line.
SInt32 MarkdownTextUtils::findLineEndBeforeIndex(SInt32 index) const {
    if (index < 0)
        return index;
    for (SInt32 at = std::min(index, TextLength() - 1); at >= 0; --at)
        if (IsLineBreak(fIterator.UnitAtOffset(at)))
            return at;
    return -1;
}

SInt32 MarkdownTextUtils::findLineEndAfterIndex(SInt32 index) const {
    if (index >= TextLength())
        return index;
    for (SInt32 at = std::max(index, SInt32(0)); at < TextLength(); ++at)
        if (IsLineBreak(fIterator.UnitAtOffset(at)))
            return at;
    return TextLength();
}

SInt32 MarkdownTextUtils::copyCollapsedRangeToBuffer(SInt32& start, SInt32& end, UniChar* buffer,
                                                     long capacity) const {
    return XQLMCopyCollapsedRange(fIterator, start, end, buffer, capacity);
}

CFStringRef MarkdownTextUtils::createCFStringFromOffsets(SInt32& start, SInt32& end, long capacity) const {
    if (end < start || capacity <= 0)
        return nullptr;
    std::vector<UniChar> buffer(static_cast<size_t>(capacity));
    // The string takes the returned count as its length rather than end - start, and both offsets
    // go down by reference, so the callee can change them for the caller.
    const SInt32 written = copyCollapsedRangeToBuffer(start, end, buffer.data(), capacity);
    if (written <= 0)
        return nullptr;
    return CFStringCreateWithCharacters(nullptr, buffer.data(), CFIndex(written));
}
