/*
 * Turns script text into tokens on demand and lets the caller look back over them. nextToken()
 * runs findNextToken(), which skips white space and line comments, picks a reader by the character
 * at fPosition, and ends in Push(), which records the token in the history ring and moves
 * fPosition behind it. The same history decides whether a slash opens a regular expression, and
 * the backward walks search it for brackets and assigned names. A zero-length BOF token, pushed by
 * the constructor, marks where those walks and rewind() must stop.
 */
#include "JavaScript/JSTokenizer.h"

#include "JavaScript/JSCharacters.h"

#include <cstring>

using namespace jschars;

namespace {

struct Keyword {
    const char* word;
    JSTokenType type;
    // When set, the word is a keyword in ActionScript alone; in JavaScript "class" or "get" comes
    // out as an ordinary identifier.
    bool actionScriptOnly;
};

// In the order they are tried.
constexpr Keyword kKeywords[] = {
    {"function", kJSTokenFunction, false},
    {"Function", kJSTokenFunctionObject, false},
    {"get", kJSTokenGet, true},
    {"set", kJSTokenSet, true},
    {"as", kJSTokenOperator, false},
    {"delete", kJSTokenOperator, false},
    {"instanceof", kJSTokenOperator, false},
    {"is", kJSTokenOperator, false},
    {"new", kJSTokenOperator, false},
    {"typeof", kJSTokenOperator, false},
    {"void", kJSTokenOperator, false},
    {"class", kJSTokenClass, true},
    {"package", kJSTokenPackage, true},
    {"interface", kJSTokenInterface, true},
    {"Class.create", kJSTokenClassCreate, false},
    {"Object.extend", kJSTokenObjectExtend, false},
    {"dynamic", kJSTokenAttribute, true},
    {"final", kJSTokenAttribute, true},
    {"internal", kJSTokenAttribute, true},
    {"native", kJSTokenAttribute, true},
    {"public", kJSTokenAttribute, true},
    {"override", kJSTokenAttribute, true},
    {"include", kJSTokenInclude, true},
};

// The token types after which a "/" may open a regular-expression literal.
bool MayPrecedeRegExp(JSTokenType type) {
    // Commas and semicolons arrive as operators, so they are covered too. After a name, a string
    // or a closing bracket the slash is division.
    switch (type) {
    case kJSTokenBOF:
    case kJSTokenNone:
    case kJSTokenOperator:
    case kJSTokenAssign:
    case kJSTokenColon:
    case kJSTokenPeriod:
    case kJSTokenBracketOpen:
    case kJSTokenBraceOpen:
    case kJSTokenParenOpen:
    case kJSTokenBlockComment:
    case kJSTokenPragma:
        return true;
    default:
        return false;
    }
}

}  // namespace

JSTokenizer::JSTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start, SInt32 end)
    : fText(block, 0, end < 0 ? 0 : end),
      fCallbacks(callbacks),
      fStart(start < 0 ? 0 : start),
      fEnd(fText.End()),
      fPosition(fStart),
      fActionScript(block.language == 'AScr') {
    // Pushed straight into the history, since there is no text to move over. It also gives the
    // first slash of the range a predecessor that allows a regular expression.
    fHistory.Push(JSToken(kJSTokenBOF, fStart, 0));
}

void JSTokenizer::Push(JSTokenType type, SInt32 start, SInt32 length) {
    fHistory.Push(JSToken(type, start, length));
    // Readers must work out start and length before calling, because the position they read from
    // changes here.
    fPosition = start + length;
}

const JSToken& JSTokenizer::nextToken() {
    findNextToken();
    // This refers to a slot of the ring, not to a copy: the 128th token read after it overwrites
    // it, and so does the first one read after a rewind. Copy it to keep it longer.
    return fHistory[1];
}

const JSToken& JSTokenizer::nextNonCommentToken() {
    for (;;) {
        findNextToken();
        const JSTokenType type = fHistory[1].type;
        // Skipped comments still enter the history, so positions counted back from the newest
        // token include them. EOF is not a comment, which ends the loop at the end of the text.
        if (type != kJSTokenBlockComment && type != kJSTokenPragma)
            return fHistory[1];
    }
}

JSToken JSTokenizer::prevNonCommentToken(SInt32& index) const {
    for (size_t at = size_t(index + 2); at < kHistorySize; ++at) {
        const JSToken& token = fHistory[at];
        if (token.type != kJSTokenBlockComment && token.type != kJSTokenPragma) {
            // Calling again with this index finds the same token; the caller has to add 1 to go on
            // to the next older one. BOF is returned like any other token, and index keeps its
            // value when the walk throws.
            index = SInt32(at) - 2;
            return token;
        }
    }
    throw std::out_of_range("ran out of tokens, there is no previous non-comment token");
}

void JSTokenizer::rewind(int n) {
    for (int i = 0; i < n; ++i) {
        const JSToken newest = fHistory[1];
        if (newest.type == kJSTokenBOF)
            throw std::out_of_range("Ran out of tokens. Can't rewind past beginning of file.");
        fHistory.Pop();
        // The next read starts at the removed token and reads it afresh. With "a" at 0 and "=" at
        // 2, rewind(1) puts fPosition back from 3 to 2. If a later step throws, the earlier ones
        // stay undone.
        fPosition = newest.start;
    }
}

void JSTokenizer::advance(int n) {
    for (int i = 0; i < n; ++i) {
        const JSToken freed = fHistory.NextSlot();
        fHistory.Restore();
        fPosition += fPosition - freed.start;
    }
}

bool JSTokenizer::SkipBackToOpen(SInt32& index, JSTokenType open, JSTokenType close) const {
    SInt32 depth = 0;
    for (size_t at = size_t(index); at < kHistorySize; ++at) {
        const JSToken& token = fHistory[at];
        if (token.type == kJSTokenBOF)
            return false;
        // Only the given pair is counted. From the last ")" of "(a(b))" the depth goes 1, 2, 1 and
        // reaches 0 at the outer "(", which is the answer. When BOF or the end of the history
        // comes first, index is left as it was.
        if (token.type == close)
            ++depth;
        else if (token.type == open && --depth <= 0) {
            index = SInt32(at);
            return true;
        }
    }
    return false;
}

JSToken JSTokenizer::prevLHSAssignmentToken(SInt32& index) const {
    auto isNameElement = [](JSTokenType type) {
        return type == kJSTokenIdentifier || type == kJSTokenFunctionObject || type == kJSTokenObjectExtend ||
               type == kJSTokenClassExtend || type == kJSTokenClassCreate;
    };
    // Walks from the token before "=" to older ones, switching between expecting a name and
    // expecting what joins it to an earlier part. For "a.b.c =" with index 0, c is entry 2 and a
    // is entry 6, so the result spans "a.b.c" and index becomes 4.
    size_t at = size_t(index + 2);
    size_t last = at;         // the token just before "="
    size_t oldest = 0;        // the oldest entry taken, 0 for none
    bool expectingName = true;
    bool startsAtRangeStart = false;
    while (at < kHistorySize) {
        const JSToken& token = fHistory[at];
        if (!expectingName) {
            if (token.type == kJSTokenPeriod) {
                expectingName = true;
                ++at;
                continue;
            }
            if (fActionScript && token.type == kJSTokenColon) {
                // A type annotation between the name and "=": the name is before it.
                last = at = at + 1;
                // What was collected so far was the type. For "x:Number =" the walk drops Number
                // and starts over at x, so the name is x alone.
                oldest = 0;
                expectingName = true;
                continue;
            }
            break;
        }
        if (isNameElement(token.type)) {
            oldest = at;
            expectingName = false;
            // Offset 0 is the start of the document, so no earlier part can exist.
            if (token.start == 0)
                break;
            ++at;
            continue;
        }
        if (token.type == kJSTokenParenClose || token.type == kJSTokenBracketClose) {
            SInt32 open = SInt32(at);
            const bool found = token.type == kJSTokenParenClose ? skipBackToParenOpen(open) : skipBackToArrayOpen(open);
            if (!found)
                break;
            // The whole bracketed part belongs to the name, whatever it holds. After parentheses a
            // name is still expected, so "foo(a).b =" reaches back to foo.
            oldest = size_t(open);
            at = size_t(open) + 1;
            expectingName = token.type == kJSTokenParenClose;
            continue;
        }
        if (token.type == kJSTokenPeriod || token.type == kJSTokenString)
            break;
        if (token.type == kJSTokenParenOpen || token.type == kJSTokenBracketOpen || token.type == kJSTokenBraceOpen) {
            // An opener where a name was due means there is no usable left-hand side; the caller
            // gets an empty token of type kJSTokenNone and an unchanged index.
            oldest = 0;
            break;
        }
        if (token.type == kJSTokenBOF) {
            // The range began in the middle of a name, for example at ".b =". The result then
            // starts at the range start and keeps the leading period.
            startsAtRangeStart = oldest != 0;
            break;
        }
        ++at;  // operators, "=", keywords: passed over
    }
    if (oldest == 0 || last >= kHistorySize)
        return JSToken();
    const JSToken& end = fHistory[last];
    const SInt32 start = startsAtRangeStart ? fStart : fHistory[oldest].start;
    index = SInt32(oldest) - 2;
    return JSToken(kJSTokenName, start, end.after() - start);
}

bool JSTokenizer::matchword(const char* word, SInt32& length) const {
    length = SInt32(std::strlen(word));
    if (fPosition + length > fEnd)
        return false;
    for (SInt32 i = 0; i < length; ++i)
        if (Char(i) != UInt8(word[i]))
            return false;
    // The word must end here: "new" does not match at the start of "newest". What stands before it
    // is not checked, so callers have to be at the start of a token.
    return fPosition + length >= fEnd || !IsWordChar(Char(length));
}

bool JSTokenizer::IsPragmaAt(SInt32 at) const {
    // The shortest mark is "//#mark" and one blank: 2 + 5 + 1 = 8 characters.
    if (at + 8 > fEnd || fText.UnitAtOffset(at) != '/' || fText.UnitAtOffset(at + 1) != '/')
        return false;
    SInt32 i = at + 2;
    while (i < fEnd && IsBlank(fText.UnitAtOffset(i)))
        ++i;
    static const char kMark[] = "#mark";
    for (SInt32 k = 0; k < 5; ++k) {
        UniChar c = fText.UnitAtOffset(i + k);
        // Capitals are folded, so "#MARK" counts as well. The blank required at the end keeps
        // "#marker" an ordinary comment.
        if (c >= 'A' && c <= 'Z')
            c = UniChar(c + 32);
        if (i + k >= fEnd || c != UInt8(kMark[k]))
            return false;
    }
    return i + 5 < fEnd && IsBlank(fText.UnitAtOffset(i + 5));
}

void JSTokenizer::skipWhiteSpaceAndLineComments() {
    for (;;) {
        while (fPosition < fEnd && IsWhite(Char(0)))
            ++fPosition;
        if (Char(0) == '/' && Char(1) == '/' && !IsPragmaAt(fPosition)) {
            while (fPosition < fEnd && !IsLineBreak(Char(0)))
                ++fPosition;
            // Another comment may follow on the next line, so both skips repeat until neither
            // applies.
            continue;
        }
        return;
    }
}

void JSTokenizer::findNextToken() {
    for (;;) {
        skipWhiteSpaceAndLineComments();
        if (AtEnd()) {
            // An EOF token has no length and does not move fPosition, so reading on at the end
            // yields EOF again and again.
            Push(kJSTokenEOF, fPosition < fEnd ? fPosition : fEnd, 0);
            return;
        }
        const UniChar c = Char(0);
        switch (c) {
        case '"':
        case '\'':
            getStringToken(c);
            return;
        case '(': Push(kJSTokenParenOpen, fPosition, 1); return;
        case ')': Push(kJSTokenParenClose, fPosition, 1); return;
        case '[': Push(kJSTokenBracketOpen, fPosition, 1); return;
        case ']': Push(kJSTokenBracketClose, fPosition, 1); return;
        case '{': Push(kJSTokenBraceOpen, fPosition, 1); return;
        case '}': Push(kJSTokenBraceClose, fPosition, 1); return;
        case '.': Push(kJSTokenPeriod, fPosition, 1); return;
        default: break;
        }
        // Keywords must be tried before identifiers, whose reader would otherwise take "function"
        // as a plain name.
        if (MatchKeyword())
            return;
        // The slash tests run from the most specific to the least: it is an operator character
        // too, and the operator test would swallow comments and regular expressions.
        if (c == '/' && Char(1) == '*') {
            getBlockCommentToken();
            return;
        }
        if (c == '/' && Char(1) == '/') {  // not skipped above: a pragma mark
            getPragmaToken();
            return;
        }
        if (c == '/' && isRegExLiteral()) {
            getRegexToken();
            // A regular expression leaves no token, so the loop goes on to whatever follows it.
            continue;
        }
        if (IsOperatorChar(c)) {
            getOperatorToken();
            return;
        }
        if (IsIdentifierChar(c)) {
            getIdentifierToken();
            return;
        }
        ++fPosition;  // anything else is skipped
    }
}

bool JSTokenizer::MatchKeyword() {
    const UniChar c = Char(0);
    // A quick refusal before the table is searched. It must list the first letter of each word in
    // kKeywords: a new keyword starting with "r" would never match until "r" is added here.
    if (c != 'f' && c != 'F' && c != 'g' && c != 's' && c != 'a' && c != 'd' && c != 'i' && c != 'n' && c != 't' &&
        c != 'v' && c != 'c' && c != 'p' && c != 'C' && c != 'O' && c != 'o')
        return false;
    for (const Keyword& keyword : kKeywords) {
        if (keyword.actionScriptOnly && !fActionScript)
            continue;
        SInt32 length = 0;
        if (UInt8(keyword.word[0]) == c && matchword(keyword.word, length)) {
            Push(keyword.type, fPosition, length);
            return true;
        }
    }
    return false;
}

bool JSTokenizer::IsOperatorChar(UniChar c) const {
    switch (c) {
    case '!': case '%': case '&': case '*': case '+': case ',': case '-': case '.': case ':': case ';':
    case '<': case '=': case '>': case '?': case '^': case '|': case '~': case '/':
        return true;
    default:
        return false;
    }
}

void JSTokenizer::getOperatorToken() {
    const UniChar c = Char(0), next = Char(1);
    JSTokenType type = kJSTokenOperator;
    SInt32 length = 1;
    switch (c) {
    case '=':
        if (next == '=')
            length = Char(2) == '=' ? 3 : 2;
        else
            type = kJSTokenAssign;
        break;
    case '!':
        if (next == '=')
            length = Char(2) == '=' ? 3 : 2;
        break;
    case '%': case '*': case '/': case '^':
        length = next == '=' ? 2 : 1;
        break;
    case '&': case '+': case '-': case '|':
        length = next == c || next == '=' ? 2 : 1;
        break;
    case '<':
        if (next == '<')
            length = Char(2) == '=' ? 3 : 2;
        else if (next == '=')
            length = 2;
        break;
    case '>':
        if (next == '>') {
            if (Char(2) == '>')
                length = Char(3) == '=' ? 4 : 3;
            else
                length = Char(2) == '=' ? 3 : 2;
        } else if (next == '=') {
            length = 2;
        }
        break;
    case ':': type = kJSTokenColon; break;
    case '.': type = kJSTokenPeriod; break;
    default: break;
    }
    Push(type, fPosition, length);
}

bool JSTokenizer::isRegExLiteral() const {
    if (!MayPrecedeRegExp(fHistory[1].type))
        return false;
    if (Char(1) == '*' || Char(1) == '/')
        return false;
    // Looks ahead without moving: the closing slash must come before the line or the text ends,
    // otherwise the slash is read as an operator.
    for (SInt32 i = 1; fPosition + i < fEnd; ++i) {
        const UniChar c = Char(i);
        if (c == '\\')
            ++i;
        else if (c == '/')
            return true;
        else if (IsLineBreak(c) || c == 0)
            return false;
    }
    return false;
}

void JSTokenizer::getRegexToken() {
    // Relies on isRegExLiteral() having found the closing slash, and only moves fPosition. For
    // "/a\/b/gi" it advances 8 characters; without the last loop, "gi" would come out as an
    // identifier.
    ++fPosition;
    while (fPosition < fEnd && Char(0) != '/') {
        if (Char(0) == '\\')
            ++fPosition;
        ++fPosition;
    }
    if (fPosition < fEnd)
        ++fPosition;
    while (fPosition < fEnd && IsAlpha(Char(0)))
        ++fPosition;
}

void JSTokenizer::getStringToken(UniChar quote) {
    const SInt32 start = fPosition;
    SInt32 at = fPosition + 1;
    while (at < fEnd) {
        const UniChar c = fText.UnitAtOffset(at);
        if (c == '\\') {
            at += 2;
            continue;
        }
        // Stepping before the test makes the closing quote, or the line break that ends an
        // unclosed string, part of the token. 'a\'b' gives length 6, as the escaped quote is
        // jumped over.
        ++at;
        if (c == quote || IsLineBreak(c))
            break;
    }
    Push(kJSTokenString, start, (at < fEnd ? at : fEnd) - start);
}

void JSTokenizer::getBlockCommentToken() {
    const SInt32 start = fPosition;
    SInt32 at = fPosition + 2;
    while (at < fEnd && !(fText.UnitAtOffset(at) == '*' && fText.UnitAtOffset(at + 1) == '/'))
        ++at;
    // An unclosed comment takes the rest of the range.
    at = at < fEnd ? at + 2 : fEnd;
    Push(kJSTokenBlockComment, start, (at < fEnd ? at : fEnd) - start);
}

void JSTokenizer::getPragmaToken() {
    const SInt32 start = fPosition;
    SInt32 at = fPosition;
    while (at < fEnd && !IsLineBreak(fText.UnitAtOffset(at)))
        ++at;
    if (at < fEnd)
        ++at;  // the line break belongs to the mark
    Push(kJSTokenPragma, start, at - start);
    // The next read starts on the line break again, which is then skipped as white space. This is
    // the one token whose end lies beyond fPosition; rewind() is not affected, as it uses the
    // start.
    if (fPosition < fEnd && fPosition > start)
        --fPosition;
}

void JSTokenizer::getIdentifierToken() {
    const SInt32 start = fPosition;
    // The caller has already tested the first character.
    SInt32 at = fPosition + 1;
    while (at < fEnd && IsIdentifierChar(fText.UnitAtOffset(at)))
        ++at;
    Push(kJSTokenIdentifier, start, at - start);
}
