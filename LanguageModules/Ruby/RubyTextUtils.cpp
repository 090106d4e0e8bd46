/*
 * Character-level helpers for reading Ruby text: words, delimited text, strings, regular
 * expressions and numbers. Some move the shared fIterator; the ones named ByIndex leave the
 * iterator in place and advance an index counted from its offset. Strings, interpolations and
 * regular expressions call one another, and a depth passed along bounds that recursion. The number
 * readers try a form and put fIterator back when it does not fit; their result is the type and the
 * new offset, not the returned bool.
 */
#include "Ruby/RubyTextUtils.h"

#include <cctype>
#include <cstring>

using namespace xqlmchars;
using rubychars::IsNameChar;

namespace rubychars {
// The range test must come first: ispunct is defined only for unsigned char values and EOF, while
// a UniChar can be larger.
bool IsPunct(UniChar c) { return c < 128 ? std::ispunct(c) != 0 : false; }
}  // namespace rubychars

namespace {

bool IsDecimalDigit(UniChar c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(UniChar c) { return c < 128 && std::isxdigit(c) != 0; }
UniChar LowerASCII(UniChar c) { return c >= 'A' && c <= 'Z' ? UniChar(c + 32) : c; }

}  // namespace

RubyTextUtils::RubyTextUtils(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks,
                             XQLMTextIterator& iterator)
    : XQLMTextUtils(block, callbacks, iterator) {
    initBreaks();
}

void RubyTextUtils::initBreaks() {
    // Letters are in the list too, so skipToNextBreak can stop inside a word: in "xyzdo" it stops
    // at the d with a count of 3.
    addBreakChars("\n\r<>$@%/()[]{}?|#-=;:,.`'\"bBcCdeEfimrtuw");
    // Zero ends a C string, so it cannot be part of the list above.
    addBreakChar(0);
}

// --- Words -------------------------------------------------------------------

bool RubyTextUtils::skipWord() {
    // Uses IsAlnum, whereas the ByIndex versions use IsNameChar, so the two may stop at different
    // places. The result tells whether text is left behind the word.
    while (fIterator.InBounds() && IsAlnum(fIterator.CurrentChar()))
        fIterator.Advance();
    return fIterator.InBounds();
}

bool RubyTextUtils::skipWordByIndex(SInt32& index) { return skipWordByIndex(fIterator, index); }

bool RubyTextUtils::skipWordByIndex(XQLMTextIterator& iterator, SInt32& index) {
    const SInt32 end = iterator.End() - iterator.Offset();
    while (index < end && IsNameChar(iterator.CharAt(index)))
        ++index;
    return index < end;
}

// Tests only the character behind the word, with the end of the text counting as a word end. What
// stands before the word is up to the caller: on the e of "bend", "end" matches.
bool RubyTextUtils::matchWord(const char* word) {
    if (!matchChars(word))
        return false;
    const SInt32 after = fIterator.Offset() + SInt32(std::strlen(word));
    return after >= TextLength() || !IsNameChar(fIterator.UnitAtOffset(after));
}

bool RubyTextUtils::imatchWord(const char* word) {
    if (!imatchChars(word))
        return false;
    const SInt32 after = fIterator.Offset() + SInt32(std::strlen(word));
    // Looser than matchWord: only a letter behind the word refuses the match, not every name
    // character.
    return after >= TextLength() || !IsAlpha(fIterator.UnitAtOffset(after));
}

bool RubyTextUtils::skipDelimitedStringByIndex(SInt32& index) {
    return XQLMTextUtils::skipDelimitedStringByIndex(index, true, true, true);
}

bool RubyTextUtils::matchChars(XQLMTextIterator& iterator, const char* word, SInt32& index) const {
    const SInt32 end = iterator.End() - iterator.Offset();
    for (SInt32 i = 0; word[i]; ++i) {
        if (index + i >= end)
            return false;
        const UniChar text = iterator.CharAt(index + i);
        const UniChar byte = UInt8(word[i]);
        // Any line break in word matches any line break in the text, one unit for one unit, so
        // "\n" also matches "\r".
        if (!(IsLineBreak(text) && IsLineBreak(byte)) && text != byte)
            return false;
    }
    // index moves only after a full match; on failure the caller can try another word from the
    // same place.
    index += SInt32(std::strlen(word));
    return true;
}

// --- Collapsed copies -------------------------------------------------------




// --- Moving ------------------------------------------------------------------

bool RubyTextUtils::skipToNextBreak(SInt32& count, XQLMTextIterator& iterator) {
    count = 0;
    if (iterator.Offset() < 0)
        return false;
    while (iterator.InBounds()) {
        const UniChar c = iterator.CurrentChar();
        if (isInlineWhiteChar(c) || isBreakChar(c))
            return true;
        iterator.Advance();
        ++count;
    }
    return false;
}

bool RubyTextUtils::skipNonWhitespace(SInt32& count, XQLMTextIterator& iterator) {
    count = 0;
    if (iterator.Offset() < 0)
        return false;
    while (iterator.InBounds()) {
        const UniChar c = iterator.CurrentChar();
        if (isInlineWhiteChar(c) || IsLineBreak(c))
            return true;
        iterator.Advance();
        ++count;
    }
    return false;
}

SInt32 RubyTextUtils::countLinesInString(const char* text) {
    SInt32 lines = 0;
    for (const char* p = text; *p; ++p)
        if (*p == '\r' || *p == '\n')
            ++lines;
    return lines;
}

// Adds to lines without resetting it, and includes the breaks inside the matched text because the
// iterator jumps over them. Without a match the iterator ends at the end of the text.
bool RubyTextUtils::skipThroughMatch(const char* text, SInt32& lines) {
    while (fIterator.InBounds()) {
        if (matchWord(text)) {
            lines += countLinesInString(text);
            fIterator.SetOffset(fIterator.Offset() + SInt32(std::strlen(text)));
            return true;
        }
        if (IsLineBreak(fIterator.CurrentChar()))
            ++lines;
        fIterator.Advance();
    }
    fIterator.SetOffset(TextLength());
    return false;
}

void RubyTextUtils::findPrevLineEnd() {
    if (fIterator.Offset() <= 0)
        return;
    // Steps back once before testing, so a call made on a line break finds the one before it. In
    // "ab\ncd" offset 4 leads to 2, and offset 2 leads to 0, where the walk stops without a break.
    fIterator.Retreat();
    while (fIterator.Offset() > 0 && !IsLineBreak(fIterator.CurrentChar()))
        fIterator.Retreat();
}

bool RubyTextUtils::skipToCharSameLineByIndex(XQLMTextIterator& iterator, UniChar ch, SInt32& index) {
    const SInt32 end = iterator.End() - iterator.Offset();
    while (index < end) {
        const UniChar c = iterator.CharAt(index);
        if (c == ch)
            return true;
        if (IsLineBreak(c))
            return false;
        // An escaped character is stepped over, but never a line break, which must still end the
        // search. Looking for ")" in "a\)b)" the index goes 0, 1, 3, 4.
        index += c == '\\' && index + 1 < end && !IsLineBreak(iterator.CharAt(index + 1)) ? 2 : 1;
    }
    index = end;
    return false;
}

bool RubyTextUtils::skipToCharByIndex(XQLMTextIterator& iterator, UniChar ch, SInt32& index, bool escapes,
                                      SInt32& lines) {
    // Starts at 1 and discards the caller's value, unlike the string helpers, which add to theirs.
    lines = 1;
    const SInt32 end = iterator.End() - iterator.Offset();
    while (index < end) {
        const UniChar c = iterator.CharAt(index);
        if (c == ch)
            return true;
        if (IsLineBreak(c))
            ++lines;
        index += escapes && c == '\\' && index + 1 < end ? 2 : 1;
    }
    index = end;
    // Searching for zero means running to the end, so reaching it counts as success.
    return ch == 0;
}

bool RubyTextUtils::skipGroupByIndex(XQLMTextIterator& iterator, SInt32& index, UniChar stop) {
    SInt32 lines = 0;
    return skipGroupByIndexCountingLines(iterator, index, stop, lines);
}

// --- Strings, interpolations, regular expressions ---------------------------

bool RubyTextUtils::skipStringCountingLinesByIndex(XQLMTextIterator& iterator, SInt32& lines, SInt32& index) {
    // The quote itself decides: only a double-quoted string has interpolations. index must stand
    // on the opening quote.
    return SkipString(iterator, iterator.CharAt(index) == '"', lines, index, 0);
}

bool RubyTextUtils::skipStringCountingLinesByIndex(XQLMTextIterator& iterator, bool interpolate, SInt32& lines,
                                                   SInt32& index) {
    return SkipString(iterator, interpolate, lines, index, 0);
}

bool RubyTextUtils::skipInterpretiveBlockByIndex(XQLMTextIterator& iterator, SInt32& lines, SInt32& index) {
    return SkipInterpolation(iterator, lines, index, 0);
}

// Leaves index behind the closing quote, or at the end with false when the string is not closed.
// In "a#{"b"}c" with its outer quotes, the interpolation at 2 is skipped as a whole to 8, so the
// inner quotes do not close the string, and index ends at 10.
bool RubyTextUtils::SkipString(XQLMTextIterator& iterator, bool interpolate, SInt32& lines, SInt32& index,
                               int depth) {
    const SInt32 end = iterator.End() - iterator.Offset();
    const UniChar quote = iterator.CharAt(index);
    ++index;
    while (index < end) {
        const UniChar c = iterator.CharAt(index);
        // At the depth limit "#{" is read as ordinary characters, which keeps the recursion
        // bounded on deeply nested text.
        if (interpolate && c == '#' && index + 1 < end && iterator.CharAt(index + 1) == '{' &&
            depth < kMaxInterpolationDepth) {
            if (!SkipInterpolation(iterator, lines, index, depth + 1))
                return false;
            continue;
        }
        if (c == quote) {
            ++index;
            return true;
        }
        if (IsLineBreak(c)) {
            ++lines;
        } else if (c == '\\') {
            // The escaped unit is passed without being tested as a quote, yet an escaped line
            // break still counts as a line.
            ++index;
            if (IsLineBreak(iterator.CharAt(index)))
                ++lines;
        }
        ++index;
    }
    // An escape as the last unit carries index past the end, so it is set back here.
    index = end;
    return false;
}

bool RubyTextUtils::SkipInterpolation(XQLMTextIterator& iterator, SInt32& lines, SInt32& index, int depth) {
    // Not standing on "#{" is no failure: index stays put and the result is true.
    if (iterator.CharAt(index) != '#' || iterator.CharAt(index + 1) != '{')
        return true;
    const SInt32 end = iterator.End() - iterator.Offset();
    index += 2;
    while (index < end) {
        const UniChar c = iterator.CharAt(index);
        if (c == '}') {
            ++index;
            return true;
        }
        SInt32 length = 0;
        if (c == '\\') {
            index += 2;
        } else if (c == '"' || c == '\'') {
            // Strings and regular expressions are skipped whole, so a "}" inside them does not
            // close the interpolation. In "#{x[/}/]}" the expression at 4 has length 3, and the
            // "}" at 8 is the one that closes.
            if (!SkipString(iterator, c == '"', lines, index, depth))
                return false;
        } else if (c == '/' && IsRegularExpression(iterator, index, length, depth)) {
            index += length;
        } else {
            if (IsLineBreak(c))
                ++lines;
            ++index;
        }
    }
    index = end;
    return false;
}

bool RubyTextUtils::isRegularExpression(SInt32& length) { return IsRegularExpression(fIterator, 0, length, 0); }

bool RubyTextUtils::isRegularExpressionByIndex(SInt32 index, SInt32& length) {
    return IsRegularExpression(fIterator, index, length, 0);
}

bool RubyTextUtils::isRegularExpressionByIndex(XQLMTextIterator& iterator, SInt32 index, SInt32& length) {
    return IsRegularExpression(iterator, index, length, 0);
}

// Decides whether a slash or "%r{" at index opens a regular expression and measures it, delimiters
// included. length is set only when the result is true. For "/a\/b/" the escape jumps from 2 to 4,
// the closer is at 5 and length is 6.
bool RubyTextUtils::IsRegularExpression(XQLMTextIterator& iterator, SInt32 index, SInt32& length, int depth) {
    UniChar closer = 0;
    SInt32 at = index;
    if (iterator.CharAt(index) == '%' && iterator.CharAt(index + 1) == 'r' && iterator.CharAt(index + 2) == '{') {
        closer = '}';
        at += 3;
    } else if (iterator.CharAt(index) == '/') {
        closer = '/';
        at += 1;
    } else {
        return false;
    }
    SInt32 before = index;
    skipPreviousInlineWhitespaceByIndex(iterator, before);
    const UniChar previous = before < index ? iterator.CharAt(before) : 0;
    // After a closing bracket or a name character the sign is an operator, as in "a / 2".
    if (previous == ')' || previous == ']' || previous == '}' || IsNameChar(previous))
        return false;
    const SInt32 end = iterator.End() - iterator.Offset();
    SInt32 lines = 0;
    while (at < end) {
        const UniChar c = iterator.CharAt(at);
        if (c == closer)
            break;
        if (c == '\\') {
            at += 2;
        } else if (c == '#' && iterator.CharAt(at + 1) == '{' && depth < kMaxInterpolationDepth) {
            if (!SkipInterpolation(iterator, lines, at, depth + 1))
                break;
        } else if (c == '{') {
            // In the slash form the group search is given the slash as its stop. If it halts on
            // one, that slash closes the expression and must not be stepped over below.
            skipGroupByIndexCountingLines(iterator, at, closer == '/' ? UniChar('/') : UniChar(0), lines);
            if (at < end && iterator.CharAt(at) == closer && closer == '/')
                break;
            ++at;
        } else {
            ++at;
        }
    }
    const bool closed = at < end && iterator.CharAt(at) == closer;
    // An unclosed slash is taken as a plain operator, while an unclosed "%r{" remains an
    // expression that reaches to the end. The escape step can pass the end, hence the cap on
    // length.
    if (closer == '/' && !closed)
        return false;
    length = (closed ? at + 1 : (at < end ? at : end)) - index;
    return true;
}

// --- Numbers -----------------------------------------------------------------

bool RubyTextUtils::skipDigits() {
    if (!IsDecimalDigit(fIterator.CurrentChar()) || !fIterator.InBounds())
        return false;
    UniChar last = 0;
    while (fIterator.InBounds() && (IsDecimalDigit(fIterator.CurrentChar()) || fIterator.CurrentChar() == '_')) {
        last = fIterator.CurrentChar();
        fIterator.Advance();
    }
    // A trailing underscore makes the number invalid, as in "1_", but the iterator has already
    // moved; callers have to set it back themselves.
    return last != '_';
}

bool RubyTextUtils::skipFloat(XQLMTUNumberType& type) {
    const SInt32 began = fIterator.Offset();
    type = kDecimalNumber;
    if (!skipDigits()) {
        fIterator.SetOffset(began);
        type = kNotANumber;
        return true;
    }
    SInt32 dotAt = -1;
    if (fIterator.CurrentChar() == '.' && fIterator.InBounds()) {
        dotAt = fIterator.Offset();
        fIterator.Advance();
        if (!skipDigits()) {
            // A dot without digits behind it is not part of the number: in "12.x" the iterator
            // goes back to offset 2 and the type stays decimal.
            fIterator.SetOffset(dotAt);
            return true;
        }
        type = kFloatNumber;
    }
    const UniChar e = fIterator.CurrentChar();
    if ((e == 'e' || e == 'E') && fIterator.InBounds()) {
        fIterator.Advance();
        if (fIterator.CurrentChar() == '-' || fIterator.CurrentChar() == '+')
            fIterator.Advance();
        if (!skipDigits()) {
            fIterator.SetOffset(dotAt >= 0 ? dotAt : began);
            type = kNotANumber;
            return true;
        }
        type = kExponentNumber;
    }
    return OnTextCharacter();
}

bool RubyTextUtils::skipOctal(XQLMTUNumberType& type) {
    if (fIterator.CurrentChar() != '0' || !fIterator.InBounds())
        return true;
    const SInt32 began = fIterator.Offset();
    UniChar last = 0;
    while (fIterator.InBounds() && (IsDecimalDigit(fIterator.CurrentChar()) || fIterator.CurrentChar() == '_')) {
        last = fIterator.CurrentChar();
        if (last == '8' || last == '9') {
            fIterator.SetOffset(began);
            // An 8 or 9 rules out octal, so "089" is read again from its start as a decimal
            // number.
            return skipFloat(type);
        }
        fIterator.Advance();
    }
    if (last == '_') {
        fIterator.SetOffset(began);
        return true;
    }
    const UniChar next = fIterator.CurrentChar();
    // A leading zero may also begin a float, as in "0.5", which has to be read again from the
    // start.
    if (next == '.' || next == 'e' || next == 'E') {
        fIterator.SetOffset(began);
        return skipFloat(type);
    }
    // A lone "0" counts as decimal; "017" is octal.
    type = fIterator.Offset() - began == 1 ? kDecimalNumber : kOctalNumber;
    return OnTextCharacter();
}

// prefix must be lower case, since only the text's letter is folded. "0x1F" moves the iterator by
// 4 and sets the type to kind; "0x" without digits or "0x1_" puts it back and leaves type as it
// was.
bool RubyTextUtils::SkipRadix(XQLMTUNumberType& type, char prefix, XQLMTUNumberType kind) {
    if (fIterator.CurrentChar() != '0' || LowerASCII(fIterator.CharAt(1)) != UniChar(prefix))
        return OnTextCharacter();
    if (fIterator.CharAt(2) == '_')
        return OnTextCharacter();
    const SInt32 began = fIterator.Offset();
    fIterator.SetOffset(began + 2);
    UniChar last = 0;
    auto isDigit = [kind](UniChar c) { return kind == kHexNumber ? IsHexDigit(c) : (c == '0' || c == '1'); };
    while (fIterator.InBounds() && (isDigit(fIterator.CurrentChar()) || fIterator.CurrentChar() == '_')) {
        last = fIterator.CurrentChar();
        fIterator.Advance();
    }
    if (last == 0 || last == '_')
        fIterator.SetOffset(began);
    else
        type = kind;
    return OnTextCharacter();
}

// Reads a character literal such as "?a" and reports it as a decimal number. The reset puts the
// iterator back but does not touch type, so the caller should set that beforehand, as skipNumber
// does.
bool RubyTextUtils::skipChar(XQLMTUNumberType& type) {
    if (fIterator.CurrentChar() != '?') {
        type = kDecimalNumber;
        return OnTextCharacter();
    }
    const SInt32 began = fIterator.Offset();
    auto reset = [&] {
        fIterator.SetOffset(began);
        return true;
    };
    fIterator.Advance();
    // Loops because control and meta prefixes can be chained, as in "?\M-\C-a". After such a
    // prefix a plain character leaves the loop and is read by the code below.
    while (fIterator.CurrentChar() == '\\' && fIterator.InBounds()) {
        fIterator.Advance();
        if (!fIterator.InBounds())
            return reset();
        const UniChar c = fIterator.CurrentChar();
        if (c == 'C' || c == 'M') {
            if (fIterator.CharAt(1) != '-')
                return reset();
            fIterator.SetOffset(fIterator.Offset() + 2);
            continue;
        }
        if (c == 'c') {
            fIterator.Advance();
            if (!fIterator.InBounds())
                return reset();
        }
        fIterator.Advance();
        type = kDecimalNumber;
        return OnTextCharacter();
    }
    if (!fIterator.InBounds())
        return reset();
    fIterator.Advance();
    const UniChar after = fIterator.CurrentChar();
    // A name character behind the letter means this is no literal: in "x ?ab : c" the question
    // mark belongs to the conditional.
    if (after >= 256 || IsNameChar(after))
        return reset();
    type = kDecimalNumber;
    return OnTextCharacter();
}

bool RubyTextUtils::skipNumber(XQLMTUNumberType& type) {
    type = kNotANumber;
    const SInt32 began = fIterator.Offset();
    const UniChar c = fIterator.CurrentChar();
    if (c == '0') {
        switch (fIterator.CharAt(1)) {
        case 'x':
        case 'X':
            skipHex(type);
            break;
        case 'b':
        case 'B':
            skipBinary(type);
            break;
        case 'e':
        case 'E':
            skipFloat(type);
            break;
        default:
            skipOctal(type);
            break;
        }
    } else if (c == '?') {
        skipChar(type);
    } else {
        skipFloat(type);
    }
    // A number that runs into a letter, underscore or question mark is refused as a whole: for
    // "12abc" the iterator returns to the 1 and the type becomes kNotANumber.
    if (fIterator.Offset() > began) {
        const UniChar next = fIterator.CurrentChar();
        if (IsAlpha(next) || next == '_' || next == '?') {
            fIterator.SetOffset(began);
            type = kNotANumber;
        }
    }
    // Tells only whether text is left. Whether a number was read shows in type.
    return fIterator.InBounds();
}

// For callers that need no type; a moved iterator is then the sign that a number was read.
bool RubyTextUtils::skipNumber() {
    XQLMTUNumberType type = kNotANumber;
    return skipNumber(type);
}
