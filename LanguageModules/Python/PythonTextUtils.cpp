/*
 * Supplies the Python rules that the tokenizer and the scanner need on top of the shared text
 * utilities. The skip methods without an index move the shared iterator, while the ByIndex forms
 * leave it in place and move an index counted from its offset. The two triple-string methods take
 * a finished token and read by absolute offset, so the iterator's position doesn't matter to them.
 */
#include "Python/PythonTextUtils.h"

#include "Python/PythonTokenizer.h"

#include <cstring>

using namespace xqlmchars;

namespace {

bool IsNameChar(UniChar c) { return IsAlnum(c) || c == '_'; }
bool IsPrefixLetter(UniChar c) { return c == 'r' || c == 'R' || c == 'u' || c == 'U'; }
UniChar LowerASCII(UniChar c) { return c >= 'A' && c <= 'Z' ? UniChar(c + 32) : c; }

}  // namespace

PythonTextUtils::PythonTextUtils(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks,
                                 XQLMTextIterator& iterator)
    : XQLMTextUtils(block, callbacks, iterator) {
    // Called from here because a virtual call made in the base constructor would not reach this
    // class's override.
    initBreaks();
}

// The tokenizer tries its special tokens only at these characters, so a character handled in
// RecogniseAtBreak must be listed here too. The letters c and d stand for class and def; r, u, R
// and U may open a string prefix.
void PythonTextUtils::initBreaks() { addBreakChars(".@()[]{}:;cdruRU0123456789#'\""); }

// Compares ahead of the iterator without moving it. The character after the word decides whether
// it is whole: in the exact form a letter, digit or underscore there refuses it, so def does not
// match define or def_x; in the folding form just a letter does.
bool PythonTextUtils::MatchWord(const char* word, bool fold) const {
    const SInt32 length = SInt32(std::strlen(word));
    if (fIterator.Offset() + length > TextLength())
        return false;
    for (SInt32 i = 0; i < length; ++i) {
        UniChar text = fIterator.CharAt(i);
        UniChar byte = UInt8(word[i]);
        if (fold) {
            text = LowerASCII(text);
            byte = LowerASCII(byte);
        }
        if (text != byte)
            return false;
    }
    const UniChar after = fIterator.CharAt(length);
    return fold ? !IsAlpha(after) : !IsNameChar(after);
}

bool PythonTextUtils::skipWord() {
    while (fIterator.InBounds() && IsAlnum(fIterator.CurrentChar()))
        fIterator.Advance();
    return fIterator.InBounds();
}

bool PythonTextUtils::skipWordByIndex(SInt32& index) {
    const SInt32 end = TextLength() - fIterator.Offset();
    while (index < end && IsAlnum(fIterator.CharAt(index)))
        ++index;
    return index < end;
}

// On success the index rests on the closing delimiter or the line end, not behind it. A backslash
// takes the next character with it: in "a\"b" the quote at index 3 is passed over and the index
// stops at 5.
bool PythonTextUtils::skipDelimitedStringByIndex(SInt32& index) {
    const SInt32 end = TextLength() - fIterator.Offset();
    const UniChar delimiter = fIterator.CharAt(index);
    for (++index; index < end; ++index) {
        const UniChar c = fIterator.CharAt(index);
        if (c == delimiter || isEOLChar(c))
            return true;
        if (c == '\\')
            ++index;
    }
    // A backslash as the last character pushes the index past the end, so it is set back.
    index = end;
    return false;
}

// Accepts the letters without looking for a quote, so the caller must check what follows: ur"x"
// moves the index by 2, and so does run.
bool PythonTextUtils::skipStringPrefixByIndex(SInt32& index) {
    SInt32 count = 0;
    while (count < 2) {
        const UniChar c = fIterator.CharAt(index + count);
        if (c == 0)
            return false;
        if (!IsPrefixLetter(c))
            break;
        ++count;
    }
    index += count;
    return true;
}

bool PythonTextUtils::skipOctal(XQLMTUNumberType& kind) {
    if (fIterator.CurrentChar() == '0' && (fIterator.CharAt(1) == 'o' || fIterator.CharAt(1) == 'O')) {
        const SInt32 began = fIterator.Offset();
        fIterator.SetOffset(began + 2);
        while (fIterator.InBounds() && fIterator.CurrentChar() >= '0' && fIterator.CurrentChar() <= '7')
            fIterator.Advance();
        kind = kOctalNumber;
        // Without a digit after 0o the iterator goes back, and the unmoved offset tells the caller
        // that no number was read.
        if (fIterator.Offset() == began + 2)
            fIterator.SetOffset(began);
        return OnTextCharacter();
    }
    return XQLMTextUtils::skipOctal(kind);
}

// Reads the number, then at most one suffix: 10L stays an integer kind, 2.5j becomes imaginary.
// The result says whether text is left, not whether a number was found; for that, look at kind and
// the offset.
bool PythonTextUtils::skipNumber(XQLMTUNumberType& kind) {
    kind = kNotANumber;
    const SInt32 began = fIterator.Offset();
    if (fIterator.CurrentChar() == '0' && (fIterator.CharAt(1) == 'o' || fIterator.CharAt(1) == 'O'))
        skipOctal(kind);
    else
        XQLMTextUtils::skipNumber(kind);
    const UniChar suffix = fIterator.CurrentChar();
    const bool integral =
        kind == kDecimalNumber || kind == kOctalNumber || kind == kBinaryNumber || kind == kHexNumber;
    if (integral && (suffix == 'l' || suffix == 'L')) {
        fIterator.Advance();
    } else if ((integral || kind == kFloatNumber || kind == kExponentNumber) && (suffix == 'j' || suffix == 'J')) {
        fIterator.Advance();
        kind = kImaginaryNumber;
    }
    const UniChar next = fIterator.CurrentChar();
    // A letter or underscore right behind the number means it was none. For 12px the iterator
    // returns to the 1, and the tokenizer then takes the whole as an identifier.
    if (fIterator.InBounds() && (IsAlpha(next) || next == '_')) {
        fIterator.SetOffset(began);
        kind = kNotANumber;
    }
    return fIterator.InBounds();
}

void PythonTextUtils::tripleStringBody(const PythonToken& token, SInt32 prefixLength, SInt32* start,
                                       SInt32* length) const {
    *start = token.start + prefixLength + 3;
    *length = token.length - prefixLength - 3;
    const UniChar quote = fIterator.UnitAtOffset(token.start + prefixLength);
    const SInt32 end = token.start + token.length;
    // The length test keeps opening quotes from being counted as closing ones: an unclosed string
    // of four quotes has a body of 1, while six quotes give 3 - 3 = 0.
    if (*length >= 3 && fIterator.UnitAtOffset(end - 1) == quote && fIterator.UnitAtOffset(end - 2) == quote &&
        fIterator.UnitAtOffset(end - 3) == quote)
        *length -= 3;
    if (*length < 0)
        *length = 0;
}

// The first character that isn't white space decides; an empty or blank body is not HTML.
bool PythonTextUtils::tripleStringIsHTML(const PythonToken& token, SInt32 prefixLength) const {
    SInt32 start = 0, length = 0;
    tripleStringBody(token, prefixLength, &start, &length);
    for (SInt32 i = start; i < start + length; ++i) {
        const UniChar c = fIterator.UnitAtOffset(i);
        if (!IsSpace(c))
            return c == '<';
    }
    return false;
}

SInt32 PythonTextUtils::copyCollapsedRangeToBuffer(SInt32& start, SInt32& end, UniChar* buffer, long capacity) {
    return XQLMCopyCollapsedRange(fIterator, start, end, buffer, capacity, capacity);
}


