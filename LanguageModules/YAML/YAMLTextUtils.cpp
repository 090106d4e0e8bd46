/*
 * Moves the owner's iterator over YAML constructs, or measures them by index without moving it.
 * The skips that take a width get the caller's current block indentation and use it to tell where
 * a scalar ends. Most of them work on a local offset and set the iterator once, when the end is
 * known. Running out of text is an ordinary outcome: the iterator then stands at TextLength().
 */
#include "YAML/YAMLTextUtils.h"

#include <cstring>

using namespace xqlmchars;

namespace {

UniChar LowerASCII(UniChar c) { return c >= 'A' && c <= 'Z' ? UniChar(c + 32) : c; }

}  // namespace

YAMLTextUtils::YAMLTextUtils(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks,
                             XQLMTextIterator& iterator)
    : XQLMTextUtils(block, callbacks, iterator) {
    // The call has to be made here: while the base constructor runs, a virtual call does not reach
    // this class's initBreaks.
    initBreaks();
}

void YAMLTextUtils::initBreaks() {
    addBreakChars("[]{}:;,?#'\"");
    // NUL is added on its own because it would end the string above.
    addBreakChar(0);
}

// Only what follows the word is checked, not what precedes it: "no" matches at "no: 1" but not at
// "none" or "no_1". The end of the text counts as a word end. The iterator is read by index and
// does not advance.
bool YAMLTextUtils::MatchWord(const char* word, bool fold) const {
    const SInt32 length = SInt32(std::strlen(word));
    if (fIterator.Offset() + length > TextLength())
        return false;
    for (SInt32 i = 0; i < length; ++i) {
        UniChar text = fIterator.CharAt(i), byte = UInt8(word[i]);
        if (fold) {
            text = LowerASCII(text);
            byte = LowerASCII(byte);
        }
        if (text != byte)
            return false;
    }
    if (fIterator.Offset() + length >= TextLength())
        return true;
    const UniChar after = fIterator.CharAt(length);
    return !IsAlnum(after) && after != '_';
}

bool YAMLTextUtils::skipWord() {
    while (fIterator.InBounds() && IsAlnum(fIterator.CurrentChar()))
        fIterator.Advance();
    return fIterator.InBounds();
}

// The index counts from the iterator, not from the start of the text, so the limit is the text
// left behind the iterator. False means the word ran up to the end of the text.
bool YAMLTextUtils::skipWordByIndex(SInt32& index) {
    const SInt32 end = TextLength() - fIterator.Offset();
    while (index < end && IsAlnum(fIterator.CharAt(index)))
        ++index;
    return index < end;
}

// The index must stand on the opening delimiter, whose character is also the one searched for. It
// stops on the closing delimiter or on a line break, not behind it, so true does not prove that
// the string was closed.
bool YAMLTextUtils::skipDelimitedStringByIndex(SInt32& index) {
    const SInt32 end = TextLength() - fIterator.Offset();
    const UniChar delimiter = fIterator.CharAt(index);
    for (++index; index < end; ++index) {
        const UniChar c = fIterator.CharAt(index);
        if (c == delimiter || IsLineBreak(c))
            return true;
    }
    index = end;
    return false;
}




bool YAMLTextUtils::skipSpaces(SInt32& count) {
    count = 0;
    while (fIterator.InBounds() && fIterator.CurrentChar() == ' ') {
        fIterator.Advance();
        ++count;
    }
    return fIterator.InBounds();
}

bool YAMLTextUtils::skipLine() {
    while (fIterator.InBounds() && !isEOLChar(fIterator.CurrentChar()))
        fIterator.Advance();
    return fIterator.InBounds();
}

bool YAMLTextUtils::skipBlankLines(SInt32&) {
    if (!fIterator.InBounds())
        return false;
    if (!isEOLChar(fIterator.CurrentChar()))
        return fIterator.CurrentChar() != 0;
    SInt32 at = fIterator.Offset();
    // Trails behind the reading position so that the first line with content keeps its
    // indentation: from the first break of "\n  \n  a" the iterator ends at offset 4, before the
    // two spaces of "  a", where the tokenizer can still measure them.
    SInt32 lineStart = at;
    while (at < TextLength()) {
        const UniChar c = At(at);
        if (c == ' ') {
            ++at;
        } else if (isEOLChar(c)) {
            ++at;
            lineStart = at;
        } else {
            break;
        }
    }
    fIterator.SetOffset(at >= TextLength() ? TextLength() : lineStart);
    return fIterator.InBounds();
}

SInt32 YAMLTextUtils::rightTrimByIndex(SInt32 start, SInt32 end) const {
    SInt32 result = end;
    for (SInt32 at = end - 1; at >= start; --at) {
        const UniChar c = At(at);
        if (c == ' ' || c == '\t')
            continue;
        if (IsLineBreak(c) || c == 0x0085) {
            result = at;
            continue;
        }
        break;
    }
    return result == end ? end : result - 1;
}

void YAMLTextUtils::skipDoubleQuotedString() {
    SInt32 at = fIterator.Offset() + 1;
    // A backslash takes the next character with it, so an escaped quote does not end the string.
    // That step can carry the offset past the end of the text, which the test below catches.
    while (at < TextLength() && At(at) != '"')
        at += At(at) == '\\' ? 2 : 1;
    fIterator.SetOffset(at < TextLength() ? at + 1 : TextLength());
}

void YAMLTextUtils::skipSingleQuotedString(SInt32 width) {
    SInt32 at = fIterator.Offset() + 1;
    while (at < TextLength()) {
        const UniChar c = At(at);
        if (c == '\'') {
            // A doubled quote stands for one quote inside the string, so both characters are
            // passed and the string goes on.
            if (At(at + 1) == '\'' && at + 1 < TextLength()) {
                at += 2;
                continue;
            }
            fIterator.SetOffset(at + 1);
            return;
        }
        // Keeps an unclosed quote from swallowing the rest of the document: the string ends at the
        // start of a line indented less than width. With width 2, a following "b: 1" in the first
        // column stops it. Lines without content do not, and with width 0 no line can.
        if (IsLineBreak(c)) {
            const SInt32 lineStart = at + 1;
            if (lineStart < TextLength() && !IsLineBreak(At(lineStart)) && LeadingSpaces(lineStart) < width) {
                fIterator.SetOffset(lineStart);
                return;
            }
        }
        ++at;
    }
    fIterator.SetOffset(TextLength());
}

SInt32 YAMLTextUtils::LeadingSpaces(SInt32 lineStart) const {
    SInt32 count = 0;
    while (lineStart + count < TextLength() && At(lineStart + count) == ' ')
        ++count;
    return count;
}

bool YAMLTextUtils::skipBlockLiteralOrFolded(SInt32 width, SInt32& lines) {
    SInt32 at = fIterator.Offset() + 1;
    SInt32 explicitIndent = -1;
    bool chomp = false;
    while (at < TextLength()) {
        const UniChar c = At(at);
        if (c >= '0' && c <= '9') {
            SInt32 value = 0;
            while (At(at) >= '0' && At(at) <= '9' && at < TextLength()) {
                // The value stops growing once it has six digits, so a long row of digits cannot
                // overflow; the remaining digits are still consumed.
                value = value < 100000 ? value * 10 + (At(at) - '0') : value;
                ++at;
            }
            if (explicitIndent < 0)
                explicitIndent = value;
        } else if ((c == '+' || c == '-') && !chomp) {
            chomp = true;
            ++at;
        } else if (c == '+' || c == '-') {
            ++at;
        } else {
            break;
        }
    }
    // The rest of the header line (a comment may stand there).
    while (!IsBreakAt(at))
        ++at;
    lines = 1;
    if (at >= TextLength()) {
        fIterator.SetOffset(TextLength());
        return false;
    }
    ++at;  // the header's line break
    SInt32 indent = explicitIndent;
    // Without a digit in the header, the line below it sets the indentation and must go deeper
    // than width. With width 2, four spaces make the block's indentation 4, while two spaces end
    // the scalar right behind its header, with lines at 1.
    if (indent < 0) {
        for (SInt32 i = 0; i < width; ++i)
            if (At(at + i) != ' ' || at + i >= TextLength()) {
                fIterator.SetOffset(at);
                return fIterator.InBounds();
            }
        const SInt32 spaces = LeadingSpaces(at);
        if (spaces <= width) {
            fIterator.SetOffset(at);
            return false;
        }
        indent = spaces;
    }
    // Each round passes blank lines, then takes one content line. Blank lines belong to the block
    // but are not counted: in "|\n  a\n\n  b\nc" with width 0, lines becomes 3 and the iterator
    // stops at "c".
    for (;;) {
        // Blank lines (only spaces) belong to the block.
        SInt32 lineStart = at;
        for (;;) {
            SInt32 p = lineStart;
            while (p < TextLength() && At(p) == ' ')
                ++p;
            if (p >= TextLength()) {
                fIterator.SetOffset(TextLength());
                return false;
            }
            if (!isEOLChar(At(p)))
                break;
            lineStart = p + 1;
        }
        if (LeadingSpaces(lineStart) < indent) {
            fIterator.SetOffset(lineStart);
            return fIterator.InBounds();
        }
        at = lineStart;
        while (!IsBreakAt(at))
            ++at;
        ++lines;
        if (at >= TextLength()) {
            fIterator.SetOffset(TextLength());
            return false;
        }
        ++at;
    }
}
