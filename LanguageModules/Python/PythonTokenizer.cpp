/*
 * Cuts the text into tokens, one for each call of nextToken(), and passes over characters that
 * start none. A call deals first with line ends, blank lines and indentation, then tries the
 * special tokens at break characters, and last an identifier. The recognisers share fIterator and
 * report success by filling the token and returning true. The type of the last token in fHistory
 * decides whether a line end still needs a newline token, and fIndents carries the open
 * indentation levels from call to call.
 */
#include "Python/PythonTokenizer.h"

using namespace xqlmchars;

namespace {

bool IsNameChar(UniChar c) { return IsAlnum(c) || c == '_'; }
bool IsQuote(UniChar c) { return c == '"' || c == '\''; }

// A comment or mark already closes its line, so no newline token follows it.
bool EndsLogicalLine(PythonTokenType previous) {
    return previous == kPythonTokenNewline || previous == kPythonTokenBlockComment ||
           previous == kPythonTokenLineComment || previous == kPythonTokenPragma;
}

PythonTokenType BracketType(UniChar c) {
    switch (c) {
    case '[':
        return kPythonTokenOpenBracket;
    case ']':
        return kPythonTokenCloseBracket;
    case '{':
        return kPythonTokenOpenBrace;
    case '}':
        return kPythonTokenCloseBrace;
    case '(':
        return kPythonTokenOpenParen;
    case ')':
        return kPythonTokenCloseParen;
    default:
        return kPythonTokenNone;
    }
}

}  // namespace

PythonTokenizer::PythonTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : PythonTokenizer(block, callbacks, 0, SInt32(block.textLength)) {}

PythonTokenizer::PythonTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 from,
                                 SInt32)
    : fIterator(block, from), fUtils(block, callbacks, fIterator) {
    // Gives the first nextToken() call a previous token to look at.
    fHistory.Push(PythonToken(kPythonTokenBOF, -1, 0));
}

bool PythonTokenizer::AtLineStart() const {
    return fIterator.Offset() == 0 || IsLineBreak(fIterator.CharAt(-1));
}

// The most recent token is fHistory[1], read here before the loop and again for the return value
// once the new token is pushed. Passes of the loop that yield no token leave previous unchanged.
const PythonToken& PythonTokenizer::nextToken() {
    const SInt32 entry = fIterator.Offset();
    const PythonTokenType previous = fHistory[1].type;
    SInt32 handledLineStart = -1;
    PythonToken token;
    for (;;) {
        if (!fIterator.InBounds()) {
            // Brings an iterator that ran past the end back to it, so that the end token starts
            // exactly at the end of the text.
            fIterator.SetOffset(fIterator.End());
            token = getEOFToken();
            break;
        }
        if (fIterator.Offset() >= 1 && IsLineBreak(fIterator.CurrentChar()) && !EndsLogicalLine(previous)) {
            // Has length 0 and leaves the line break unread. The next call finds a newline as its
            // previous token, so it skips the break instead of reporting it again.
            token = PythonToken(kPythonTokenNewline, fIterator.Offset(), 0);
            break;
        }
        while (fIterator.InBounds() && IsLineBreak(fIterator.CurrentChar()))
            fIterator.Advance();
        if (AtLineStart() && handledLineStart != fIterator.Offset()) {
            SInt32 count = 0;
            // False means that just blank space was left, so the end token comes at once, with no
            // blank-lines token and no dedents before it.
            if (!skipBlankLines(count)) {
                token = getEOFToken();
                break;
            }
            if (count > 0) {
                token = PythonToken(kPythonTokenBlankLines, entry, fIterator.Offset() - entry);
                token.lineCount = count;
                break;
            }
            // Indentation carries no meaning inside a group, which the owner announces through
            // setInGroup().
            if (!fInGroup && getIndentToken(token))
                break;
            handledLineStart = fIterator.Offset();
        }
        fUtils.skipInlineWhitespace();
        if (!fIterator.InBounds()) {
            fIterator.SetOffset(fIterator.End());
            token = getEOFToken();
            break;
        }
        const UniChar c = fIterator.CurrentChar();
        // When no special token fits, the text may still be a name: return starts with the break
        // character r but is no string, so it goes on to getIdentifierToken.
        if (fUtils.isBreakChar(c) && RecogniseAtBreak(c, token))
            break;
        if (getIdentifierToken(token))
            break;
        // Operators and other characters without a token are passed over one at a time.
        fIterator.Advance();
    }
    fHistory.Push(token);
    return fHistory[1];
}

// The order matters little, as the first character picks the branch. True means that token is
// filled and the iterator stands behind it; false sends the caller on to the identifier test.
bool PythonTokenizer::RecogniseAtBreak(UniChar c, PythonToken& token) {
    if (IsQuote(c) || c == 'r' || c == 'R' || c == 'u' || c == 'U')
        return getStringToken(token);
    if (c == '#')
        return getCommentToken(token);
    if (BracketType(c) != kPythonTokenNone)
        return getBracketToken(token);
    if (c == '.') {
        // A digit after the dot makes it a number, as in .5; otherwise the dot is a token of its
        // own.
        const UniChar next = fIterator.CharAt(1);
        if (next >= '0' && next <= '9')
            return getNumericToken(token);
        fIterator.Advance();
        token = PythonToken(fIterator, kPythonTokenPeriod, 1);
        return true;
    }
    if (c >= '0' && c <= '9')
        return getNumericToken(token);
    if (c == ':' || c == ';') {
        fIterator.Advance();
        token = PythonToken(fIterator, c == ':' ? kPythonTokenColon : kPythonTokenSemicolon, 1);
        return true;
    }
    if (c == '@')
        return getDecoratorToken(token);
    if (c == 'c' && fUtils.matchWord("class")) {
        // The iterator moves first, because this token constructor counts the start back from the
        // iterator's offset.
        fIterator.SetOffset(fIterator.Offset() + 5);
        token = PythonToken(fIterator, kPythonTokenClass, 5);
        return true;
    }
    if (c == 'd' && fUtils.matchWord("def")) {
        fIterator.SetOffset(fIterator.Offset() + 3);
        token = PythonToken(fIterator, kPythonTokenDef, 3);
        return true;
    }
    return false;
}

bool PythonTokenizer::skipBlankLines(SInt32& count) {
    const SInt32 began = fIterator.Offset();
    SInt32 afterLastBreak = -1;
    for (;;) {
        if (!fIterator.InBounds())
            return false;
        const UniChar c = fIterator.CurrentChar();
        if (c == ' ' || c == '\t') {
            fIterator.Advance();
        } else if (IsLineBreak(c)) {
            count += 1;
            fIterator.Advance();
            afterLastBreak = fIterator.Offset();
        } else {
            break;
        }
    }
    // Goes back to the start of the first line that isn't blank, so that its leading white space
    // is still there for getIndentToken to measure.
    fIterator.SetOffset(afterLastBreak >= 0 ? afterLastBreak : began);
    return true;
}

// Compares the line's width with the top of fIndents. A deeper line pushes its width and takes the
// white space into the token; a shallower one pops one level and stays at the line start, so each
// further call can pop another. With levels 0, 4, 8 and a line at 0, two calls give two dedents
// and the third finds the widths equal. The bottom 0 is never popped, since no width is below it.
bool PythonTokenizer::getIndentToken(PythonToken& token) {
    const SInt32 lineStart = fIterator.Offset();
    SInt32 columns = 0;
    for (;; fIterator.Advance()) {
        const UniChar c = fIterator.CurrentChar();
        if (!fIterator.InBounds())
            break;
        // A tab goes to the next multiple of 8, so 3 columns become 8 and 8 become 16. A form feed
        // adds no width.
        if (c == ' ')
            columns += 1;
        else if (c == '\t')
            columns = (columns / 8 + 1) * 8;
        else if (c != 0x0C)
            break;
    }
    if (!fIterator.InBounds()) {
        token = getEOFToken();
        return true;
    }
    // A comment line neither opens nor closes a level, however far it is indented.
    if (fIterator.CurrentChar() == '#')
        return false;
    if (columns > fIndents.back()) {
        fIndents.push_back(columns);
        token = PythonToken(kPythonTokenIndent, lineStart, fIterator.Offset() - lineStart);
        return true;
    }
    fIterator.SetOffset(lineStart);
    if (columns == fIndents.back())
        return false;
    fIndents.pop_back();
    token = PythonToken(kPythonTokenDedent, lineStart, 0);
    return true;
}

// Reads a string with its prefix letters. For ur"ab" at offset 20 the prefix is 2 long, the
// contents start at 23 and the token ends at 26 with length 6. Without a quote behind the prefix
// it returns false with the iterator unmoved, so the name can be read instead.
bool PythonTokenizer::getStringToken(PythonToken& token) {
    const SInt32 start = fIterator.Offset();
    SInt32 index = 0;
    if (!fUtils.skipStringPrefixByIndex(index))
        return false;
    const UniChar quote = fIterator.CharAt(index);
    if (!IsQuote(quote))
        return false;
    // Two quotes alone are not triple: the second one closes an empty string of length 2.
    const bool triple = fIterator.End() - (start + index) >= 3 && fIterator.CharAt(index + 1) == quote &&
                        fIterator.CharAt(index + 2) == quote;
    fIterator.SetOffset(start + index + (triple ? 3 : 1));
    SInt32 lines = 0;
    while (fIterator.InBounds()) {
        const UniChar c = fIterator.CurrentChar();
        if (c == quote) {
            if (!triple) {
                fIterator.Advance();
                break;
            }
            if (fIterator.CharAt(1) == quote && fIterator.CharAt(2) == quote) {
                fIterator.SetOffset(fIterator.Offset() + 3);
                break;
            }
        } else if (IsLineBreak(c)) {
            // An unclosed simple string stops before the line break, which stays for the newline
            // token. It can't spill over into the next line.
            if (!triple)
                break;
            lines += 1;
        } else if (c == '\\') {
            // Steps onto the escaped character, and the Advance below steps over it, so an escaped
            // quote doesn't close the string and an escaped line break doesn't end a simple one.
            fIterator.Advance();
            if (IsLineBreak(fIterator.CurrentChar()))
                lines += 1;
        }
        fIterator.Advance();
    }
    // A backslash as the last character makes both steps run past the end.
    if (fIterator.Offset() > fIterator.End())
        fIterator.SetOffset(fIterator.End());
    token = PythonToken(triple ? kPythonTokenTripleString : kPythonTokenString, start, fIterator.Offset() - start);
    token.lineCount = lines;
    // The scanner needs the prefix length to find where the body starts.
    token.extra = index;
    return true;
}

// Works on a copy, so the tokenizer's own position stays put. The character behind the word must
// not continue a name: "# mark" counts, "#marker" does not.
bool PythonTokenizer::IsMarkAt(SInt32 hashAt, SInt32* afterMark) {
    XQLMTextIterator at(fIterator);
    at.SetOffset(hashAt + 1);
    fUtils.skipInlineWhitespace(at);
    if (at.Compare("mark", 4) != 0 || at.Offset() + 4 > at.End() || IsNameChar(at.CharAt(4)))
        return false;
    *afterMark = at.Offset() + 4;
    return true;
}

// Joins comment lines that follow each other directly into one block token. A line without "#" or
// with a mark ends the block, and an empty line does too. Three lines make a block comment with
// lineCount 2; one line alone stays a line comment.
bool PythonTokenizer::getCommentToken(PythonToken& token) {
    SInt32 afterMark = 0;
    if (IsMarkAt(fIterator.Offset(), &afterMark))
        return getPragmaToken(token);
    const SInt32 start = fIterator.Offset();
    fUtils.skipToEOL(fIterator);
    SInt32 lines = 0;
    for (;;) {
        XQLMTextIterator next(fIterator);
        const UniChar lineEnd = next.CurrentChar();
        if (!IsLineBreak(lineEnd))
            break;
        next.Advance();
        // A carriage return with a line feed is one line end; taken singly, the line feed would
        // look like an empty line and end the block.
        if (lineEnd == '\r' && next.CurrentChar() == '\n')
            next.Advance();
        fUtils.skipInlineWhitespace(next);
        if (next.CurrentChar() != '#' || !next.InBounds() || IsMarkAt(next.Offset(), &afterMark))
            break;
        // The iterator moves on only once the next line is known to join, so the token ends at the
        // end of its last comment line.
        fIterator = next;
        fUtils.skipToEOL(fIterator);
        lines += 1;
    }
    if (fIterator.Offset() > fIterator.End())
        fIterator.SetOffset(fIterator.End());
    token = PythonToken(lines ? kPythonTokenBlockComment : kPythonTokenLineComment, start, fIterator.Offset() - start);
    token.lineCount = lines;
    return true;
}

// Relies on the caller having found a mark at the iterator. For "# mark Foo" the word ends at 6
// and the text starts at 7, so extra is 7; with no text behind the word, extra equals the token's
// length.
bool PythonTokenizer::getPragmaToken(PythonToken& token) {
    const SInt32 start = fIterator.Offset();
    SInt32 afterMark = 0;
    IsMarkAt(start, &afterMark);
    fIterator.SetOffset(afterMark);
    fUtils.skipInlineWhitespace();
    const SInt32 textAt = fIterator.Offset();
    fUtils.skipToEOL(fIterator);
    if (fIterator.Offset() > fIterator.End())
        fIterator.SetOffset(fIterator.End());
    token = PythonToken(kPythonTokenPragma, start, fIterator.Offset() - start);
    token.extra = textAt - start;
    token.lineCount = 1;
    return true;
}

bool PythonTokenizer::getNumericToken(PythonToken& token) {
    const SInt32 start = fIterator.Offset();
    XQLMTUNumberType kind = kNotANumber;
    fUtils.skipNumber(kind);
    // The offset shows whether a number was read. The result of skipNumber can't, as it is also
    // false for a number that ends the text.
    if (fIterator.Offset() == start)
        return false;
    token = PythonToken(kPythonTokenNumber, start, fIterator.Offset() - start);
    return true;
}

// Takes the "@" and a dotted name up to "(" or the line end: @a.b(x) gives a token of length 4,
// and the bracket comes next. A blank inside the name refuses it.
bool PythonTokenizer::getDecoratorToken(PythonToken& token) {
    const SInt32 start = fIterator.Offset();
    fIterator.Advance();
    SInt32 index = 0;
    for (;; ++index) {
        const UniChar c = fIterator.CharAt(index);
        if (fIterator.Offset() + index >= fIterator.End())
            return false;
        if (c == '(' || IsLineBreak(c))
            break;
        if (IsNameChar(c))
            continue;
        // A dot must follow a name character, which rules out a leading dot and two in a row.
        if (c == '.' && index > 0 && IsNameChar(fIterator.CharAt(index - 1)))
            continue;
        return false;
    }
    fIterator.SetOffset(fIterator.Offset() + index);
    token = PythonToken(kPythonTokenDecorator, start, fIterator.Offset() - start);
    return true;
}

bool PythonTokenizer::getBracketToken(PythonToken& token) {
    const PythonTokenType type = BracketType(fIterator.CurrentChar());
    fIterator.Advance();
    token = PythonToken(fIterator, type, 1);
    return true;
}

// Also takes words that start with a digit, which is how 12px ends up here after skipNumber has
// refused it.
bool PythonTokenizer::getIdentifierToken(PythonToken& token) {
    const SInt32 start = fIterator.Offset();
    while (fIterator.InBounds() && IsNameChar(fIterator.CurrentChar()))
        fIterator.Advance();
    if (fIterator.Offset() == start)
        return false;
    token = PythonToken(kPythonTokenIdentifier, start, fIterator.Offset() - start);
    return true;
}
