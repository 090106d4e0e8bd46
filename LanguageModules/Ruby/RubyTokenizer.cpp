/*
 * Turns Ruby source text into tokens on demand: nextToken reads one token at the iterator's
 * position, pushes it into the ring fHistory and returns it from slot 1. Classify picks a reader
 * by the first character and what follows it, and Fallback takes names, numbers and operator runs.
 * Because Ruby reuses "/", "<<", "%" and line breaks, several readers first look back through
 * fHistory, so tokens must be read in order for the answers to hold. The readers and fUtils share
 * one iterator, so a reader that gives up has to leave the position where the next attempt expects
 * it. rewind and advance move the history and the position together, so that callers can look
 * ahead and return.
 */
#include "Ruby/RubyTokenizer.h"

#include <cstring>
#include <stdexcept>
#include <string>

using namespace xqlmchars;
using rubychars::IsNameChar;
using rubychars::IsPunct;

namespace {

// One row of a keyword table. A row with a null word ends the table, so each table needs one as
// its last row or MatchKeyword runs off its end.
struct Keyword {
    const char* word;
    RubyTokenType type;
};

// The keywords by their first letter, in the order they are tried.
const Keyword* KeywordsFor(UniChar c) {
    static const Keyword kB[] = {{"BEGIN", kRubyTokBEGIN}, {nullptr, kRubyTokNone}};
    static const Keyword kC[] = {{"Class", kRubyTokCLASS}, {nullptr, kRubyTokNone}};
    static const Keyword kE[] = {{"END", kRubyTokEND}, {nullptr, kRubyTokNone}};
    static const Keyword kb[] = {{"begin", kRubyTokBegin}, {nullptr, kRubyTokNone}};
    // "class" may stand before "class_eval" because matchWord accepts whole words only; with plain
    // prefix matching the shorter word would win and leave "_eval" behind.
    static const Keyword kc[] = {
        {"case", kRubyTokCase}, {"class", kRubyTokClass}, {"class_eval", kRubyTokClassEval}, {nullptr, kRubyTokNone}};
    static const Keyword kd[] = {
        {"def", kRubyTokDef}, {"define_method", kRubyTokDefineMethod}, {"do", kRubyTokDo}, {nullptr, kRubyTokNone}};
    static const Keyword ke[] = {{"else", kRubyTokElse},
                                 {"elsif", kRubyTokElsif},
                                 {"end", kRubyTokEnd},
                                 {"ensure", kRubyTokEnsure},
                                 {nullptr, kRubyTokNone}};
    static const Keyword kf[] = {{"for", kRubyTokFor}, {nullptr, kRubyTokNone}};
    static const Keyword ki[] = {{"if", kRubyTokIf}, {nullptr, kRubyTokNone}};
    static const Keyword km[] = {{"module", kRubyTokModule}, {nullptr, kRubyTokNone}};
    static const Keyword kr[] = {{"rescue", kRubyTokRescue}, {nullptr, kRubyTokNone}};
    static const Keyword kt[] = {{"then", kRubyTokThen}, {nullptr, kRubyTokNone}};
    static const Keyword ku[] = {{"unless", kRubyTokUnless}, {"until", kRubyTokUntil}, {nullptr, kRubyTokNone}};
    static const Keyword kw[] = {{"when", kRubyTokWhen}, {"while", kRubyTokWhile}, {nullptr, kRubyTokNone}};
    // A letter with no table gives null, which MatchKeyword takes as no keyword, so a new keyword
    // with a new first letter needs both a table and a case here.
    switch (c) {
    case 'B': return kB;
    case 'C': return kC;
    case 'E': return kE;
    case 'b': return kb;
    case 'c': return kc;
    case 'd': return kd;
    case 'e': return ke;
    case 'f': return kf;
    case 'i': return ki;
    case 'm': return km;
    case 'r': return kr;
    case 't': return kt;
    case 'u': return ku;
    case 'w': return kw;
    default: return nullptr;
    }
}

bool IsGroupBracket(UniChar c) { return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}'; }

// The array size is deduced from the argument, so the lists below can grow or shrink without a
// count to keep in step.
template <size_t N>
bool TypeIsOneOf(SInt32 type, const SInt32 (&types)[N]) {
    for (SInt32 t : types)
        if (t == type)
            return true;
    return false;
}

// Types before "<<" (directly, or on the line before) that make it a heredoc.
const SInt32 kHereDocAfterNewline[] = {-2, 7, 9, 10, 12, 14, 15, 16, 17, 18, 19, 23,
                                       25, 27, 35, 36, 39, 40, 44, 45, 50, 53, 55, 56};
// This list is the one above without 7 and 15: after those two types "<<" opens a heredoc only
// when a line break comes between. The entries are raw token type values, so renumbering the token
// types changes what these lists mean.
const SInt32 kHereDocDirectly[] = {-2, 9, 10, 12, 14, 16, 17, 18, 19, 23, 25, 27, 35, 36, 39, 40, 44, 45, 50, 53, 55, 56};
// Types after which "/" is a division.
const SInt32 kDivisionAfter[] = {7, 11, 13, 15, 33, 51, 52, 55, 56};

// What "rewind" and the walks back end at.
bool EndsWalkBack(SInt32 type) {
    switch (type) {
    case kRubyTokDef:
    case kRubyTokDo:
    case kRubyTokElse:
    case kRubyTokElsif:
    case kRubyTokEnd:
    case kRubyTokFor:
    case kRubyTokIf:
    case kRubyTokThen:
    case kRubyTokUntil:
    case kRubyTokWhile:
        return true;
    default:
        return false;
    }
}

constexpr SInt32 kUnlimitedLines = -1;
// The number of body lines searched per tag when the history holds nothing but comments and the
// "<<" cannot be judged by the token before it.
constexpr SInt32 kGuessedHereDocLines = 50;

}  // namespace

// A block without text is read as an empty range, so the first token asked for is the end of file.
RubyTokenizer::RubyTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : RubyTokenizer(block, callbacks, 0, SInt32(block.text ? block.textLength : 0)) {}

// The iterator takes a length, not an end, so a negative start is clamped in both places: start -5
// with end 10 gives start 0 and length 10. fUtils is handed the same iterator, which is why its
// skip calls move this tokenizer.
RubyTokenizer::RubyTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start,
                             SInt32 end)
    : fIterator(block, start < 0 ? 0 : start, end - (start < 0 ? 0 : start)),
      fBlock(block),
      fUtils(block, callbacks, fIterator) {
    // The history begins with a marker of no length at -1, so that look-backs at the first real
    // token find a start of file and rewind knows where to stop.
    Push(RubyToken(kRubyTokBOF, -1, 0));
}

// Slot 1 holds the newest token; slot 0 is the place ahead of it, which is filled with a dropped
// token after a rewind. The reference is into the ring, so copy the token if it must outlast later
// reads.
const RubyToken& RubyTokenizer::nextToken() {
    findNextToken();
    return fHistory[1];
}

// Pushes exactly one token per call. At the end of the range each further call pushes another
// end-of-file token of no length.
void RubyTokenizer::findNextToken() {
    const SInt32 began = Pos();
    RubyToken token;
    bool made = false;
    // Classify returns false when it has passed over text that makes no token, such as a repeated
    // line break. The loop then goes on from the new position, so a false result must have moved
    // the iterator or this never ends.
    while (!made && fIterator.InBounds()) {
        if (!fUtils.skipInlineWhitespace()) {
            Push(RubyToken(kRubyTokEOF, Pos() < fIterator.End() ? Pos() : fIterator.End(), 0));
            return;
        }
        made = Classify(fIterator.CurrentChar(), token);
    }
    if (!made) {
        SetPos(fIterator.End());
        token = RubyToken(kRubyTokEOF, fIterator.End(), 0);
    } else if (Pos() == began && token.length == 0) {
        fIterator.Advance();  // an empty token never leaves the position where it was
    }
    Push(token);
}

// --- The classifier ---------------------------------------------------------

bool RubyTokenizer::Classify(UniChar c, RubyToken& token) {
    if (!fUtils.isBreakChar(c))
        return Fallback(c, token);
    const SInt32 p = Pos();
    if (IsAlpha(c)) {
        if (MatchKeyword(c, token))
            return true;
        return Fallback(c, token);
    }
    // Makes a token of fixed length at p, whatever the lookahead did to the position in the
    // meantime.
    auto single = [&](RubyTokenType type, SInt32 length) {
        SetPos(p + length);
        token = RubyToken(type, p, length);
        return true;
    };
    switch (c) {
    case '"':
    case '\'':
    case '`':
        return getStringToken(token);
    case '#':
        return getCommentToken(token);
    case '$':
        return getGlobalIdentifierToken(token) || Fallback(c, token);
    case '%': {
        // After "def" a "%" names the method being defined: in "def %(other)" the parentheses hold
        // parameters and must not be swallowed as a percent literal.
        if (prevTokIsDef())
            return Fallback(c, token);
        bool fallback = true;
        if (getGenDelimToken(token, fallback))
            return true;
        // getGenDelimToken clears the flag when it has already stepped over the "%", and nothing
        // is left to read as an operator.
        return fallback ? Fallback(c, token) : false;
    }
    case '(':
        return single(kRubyTokOpenParen, 1);
    case ')':
        return single(kRubyTokCloseParen, 1);
    case '[':
        return single(kRubyTokOpenBracket, 1);
    case ']':
        return single(kRubyTokCloseBracket, 1);
    case '{':
        return single(kRubyTokOpenBrace, 1);
    case '}':
        return single(kRubyTokCloseBrace, 1);
    case ',':
        return single(kRubyTokComma, 1);
    case ';':
        return single(kRubyTokSemicolon, 1);
    case '.':
        return single(kRubyTokDot, 1);
    case '/':
        // A division: the "/" starts the operator token.
        return getRegexToken(token) || Fallback(c, token);
    case ':': {
        const UniChar n = At(p + 1);
        // The scope operator has to be tested first, since a second colon could otherwise pass for
        // a punctuation symbol. Brackets are kept out of symbols so that they still become tokens
        // of their own, which the walks back over groups depend on.
        if (n == ':')
            return single(kRubyTokScope, 2);
        if (IsAlpha(n) || n == '"' || n == '\'' || n == '_' || (IsPunct(n) && !IsGroupBracket(n)))
            return getSymbolToken(token);
        return single(kRubyTokColon, 1);
    }
    case '<':
        // This comes before the plain "<<" operator below, or "class << self" would be read as a
        // shift. A heredoc is tried next, and only then do "<=" and "<<" become operators of two
        // characters.
        if (isClassExtender())
            return single(kRubyTokClassExtender, 2);
        if (getHereDocToken(token))
            return true;
        if (At(p + 1) == '=' || At(p + 1) == '<')
            return single(kRubyTokOperator, 2);
        return single(kRubyTokLess, 1);
    case '>':
        if (At(p + 1) == '=' || At(p + 1) == '>')
            return single(kRubyTokOperator, 2);
        return single(kRubyTokGreater, 1);
    case '=': {
        if (fUtils.matchWord("=begin")) {
            // The block comment marker counts only at the very start of a line, so the character
            // before it has to be a line break unless it opens the text.
            if (p == 0 || IsLineBreak(At(p - 1)))
                return getBlockCommentToken(token);
            SetPos(p + 6);
            return Fallback(c, token);
        }
        const UniChar n = At(p + 1);
        if (!IsPunct(n))
            return single(kRubyTokAssign, 1);
        // Fallback reads the whole punctuation run here, so "===" becomes one operator of length
        // 3. Other punctuation belongs to the value that follows: in "x =-1" the "=" is an
        // assignment and the "-" is read separately.
        if (n == '(' || n == '=' || n == '>' || n == '~')
            return Fallback(c, token);
        return single(kRubyTokAssign, 1);
    }
    case '@':
        if (getClassIdentifierToken(token))
            return true;
        SetPos(p + 1);
        return Fallback(c, token);
    case '\r':
    case '\n':
        SetPos(p + 1);
        // Line breaks that follow a statement start are dropped, so blank lines add no tokens.
        // This also folds "\r\n" into one: "\r" makes the newline token, then "\n" finds it as the
        // previous token and is passed over.
        if (prevTokIsReturn(-1))
            return false;
        token = RubyToken(kRubyTokNewline, p, 1);
        return true;
    default:
        return Fallback(c, token);
    }
}

// Takes the first table entry that stands at the position as a whole word and moves past it. With
// no match the position is unchanged, so the caller can read the same text as a name.
bool RubyTokenizer::MatchKeyword(UniChar c, RubyToken& token) {
    const Keyword* keywords = KeywordsFor(c);
    for (const Keyword* k = keywords; k && k->word; ++k)
        if (fUtils.matchWord(k->word)) {
            const SInt32 p = Pos();
            const SInt32 length = SInt32(std::strlen(k->word));
            SetPos(p + length);
            token = RubyToken(k->type, p, length);
            return true;
        }
    return false;
}

// Reads by the character c passed in but starts at the current position. When no token comes of
// it, it always moves at least one character on before returning false, which keeps the loop in
// findNextToken going forward.
bool RubyTokenizer::Fallback(UniChar c, RubyToken& token) {
    if (c == '_' || IsAlpha(c)) {
        if (getIdentifierToken(0, token))
            return true;
    } else if (c == '?' || (c < 256 && c >= '0' && c <= '9')) {
        if (getNumericToken(token))
            return true;
    } else if (c == '.') {
        const SInt32 p = Pos();
        SetPos(p + 1);
        token = RubyToken(kRubyTokDot, p, 1);
        return true;
    } else if (IsPunct(c)) {
        const SInt32 p = Pos();
        // Brackets and quotes end the run because they open tokens of their own. If c itself is
        // one of them the token stays empty, and findNextToken then steps over the character.
        while (fIterator.InBounds()) {
            const UniChar d = fIterator.CurrentChar();
            if (!IsPunct(d) || IsGroupBracket(d) || d == '\'' || d == '"')
                break;
            fIterator.Advance();
        }
        token = TokenTo(kRubyTokOperator, p);
        return true;
    }
    fIterator.Advance();
    SInt32 count = 0;
    fUtils.skipToNextBreak(count, fIterator);
    return false;
}

// --- Looking back -------------------------------------------------------------

const RubyToken& RubyTokenizer::prevNonCommentToken(int& n) {
    for (int i = n + 2; i < int(kRingSize); ++i) {
        if (i < 0)
            continue;
        const RubyToken& token = fHistory[size_t(i)];
        if (!IsRubyCommentType(token.type)) {
            n = i - 2;
            return token;
        }
    }
    throw std::out_of_range("Ran out of tokens, there is no previous non-comment token.");
}

// Tells whether a line break here would be redundant. A heredoc counts since its token already
// includes the line break after its terminator. A history of nothing but comments counts as well,
// as though the text began there.
bool RubyTokenizer::prevTokIsReturn(int n) {
    try {
        int at = n;
        switch (prevNonCommentToken(at).type) {
        case kRubyTokBOF:
        case kRubyTokNewline:
        case kRubyTokOpenBrace:
        case kRubyTokColon:
        case kRubyTokSemicolon:
        case kRubyTokHereDoc:
            return true;
        default:
            return false;
        }
    } catch (const std::out_of_range&) {
        return true;
    }
}

// Comments between "def" and the name are ignored. If no other token is left in the ring the
// answer is no.
bool RubyTokenizer::prevTokIsDef() {
    try {
        int n = -1;
        return prevNonCommentToken(n).type == kRubyTokDef;
    } catch (const std::out_of_range&) {
        return false;
    }
}

// Drops the n newest tokens and puts the position at the start of the last one dropped. It throws
// at the start-of-file token, and steps taken before the throw are not undone.
void RubyTokenizer::rewind(int n) {
    for (int i = 0; i < n; ++i) {
        if (fHistory[1].type == kRubyTokBOF)
            throw std::out_of_range("Ran out of tokens. Can't rewind past beginning of file.");
        fHistory.StepBack();
        SetPos(fHistory[0].start);  // the dropped token is read again
    }
}

// Undoes rewind: the dropped token waits in slot 0, and its end becomes the position again. Use it
// only for tokens that a rewind has just dropped, before anything new is read.
void RubyTokenizer::advance(int n) {
    for (int i = 0; i < n; ++i) {
        SetPos(fHistory[0].end());
        fHistory.StepForward();
    }
}

// Walks to older tokens from slot n + 1 until the opener that pairs with a closing bracket at n.
// On success n is the opener's slot and start is where the token just inside it begins. In
// "a[b(c)]", from the "]", the inner ")" is matched by recursion, then "b" is passed, so start
// ends at "b" and n at the "[". A statement keyword or the start of file on the way means failure.
bool RubyTokenizer::skipBackToGroupOpen(RubyTokenType opener, int& n, SInt32& start) {
    for (int i = n + 1; i < int(kRingSize); ++i) {
        const RubyToken& token = fHistory[size_t(i)];
        if (token.type == opener) {
            n = i;
            return true;
        }
        if (token.type == kRubyTokBOF || EndsWalkBack(token.type))
            return false;
        if (token.type == kRubyTokCloseBracket || token.type == kRubyTokCloseParen) {
            int inner = i;
            start = token.start;
            if (!skipBackToGroupOpen(
                    token.type == kRubyTokCloseBracket ? kRubyTokOpenBracket : kRubyTokOpenParen, inner, start))
                return false;
            // The inner group ran past the oldest token kept, so the outer one does too, and there
            // is no slot left to read a start from.
            if (inner >= int(kRingSize)) {
                n = inner;
                return true;
            }
            start = fHistory[size_t(inner)].start;
            i = inner;
            continue;
        }
        start = token.start;
    }
    // Running out of history is not a failure: n equal to the ring size tells the caller that the
    // opener is older than the ring reaches.
    n = int(kRingSize);
    return true;
}

// Works backwards from slot n + 2 to rebuild the target of an assignment as one token. For
// "foo.bar" it joins "bar", the dot and "foo", then stops at the first token that cannot continue
// the chain. On success n points at the oldest token joined; on failure n is untouched and a
// default token is returned.
RubyToken RubyTokenizer::prevLHSAssignmentToken(int& n) {
    bool afterOperand = false;
    bool ended = false;
    bool jumped = false;
    SInt32 first = -1, last = -1, lastEnd = -1;
    int oldest = -1;
    auto join = [&](const RubyToken& token, int at) {
        // The first token joined is the newest, so it alone fixes the end of the span; later ones
        // only move its beginning back.
        if (lastEnd < 0) {
            last = token.start;
            lastEnd = token.end();
        }
        first = token.start;
        oldest = at;
    };
    int i = n + 2;
    for (; i < int(kRingSize) && !ended; ++i) {
        const RubyToken& token = fHistory[size_t(i)];
        if (IsRubyCommentType(token.type) || token.type == kRubyTokBOF || token.type == kRubyTokEOF)
            continue;
        // Operands and dots have to alternate. After an operand anything but a dot belongs to an
        // earlier statement or argument, and a dot where an operand is due ends the walk too.
        if (afterOperand ? token.type != kRubyTokDot : token.type == kRubyTokDot) {
            ended = true;
            break;
        }
        switch (token.type) {
        case kRubyTokIdentifier:
        case kRubyTokDot:
            join(token, i);
            afterOperand = !afterOperand;
            break;
        case kRubyTokAssign:
        case kRubyTokOpenBracket:
        case kRubyTokOpenBrace:
        case kRubyTokOpenParen:
        case kRubyTokSemicolon:
        case kRubyTokDef:
        case kRubyTokDo:
        case kRubyTokElse:
        case kRubyTokElsif:
        case kRubyTokEnd:
        case kRubyTokFor:
        case kRubyTokIf:
        case kRubyTokThen:
        case kRubyTokUntil:
        case kRubyTokWhile:
            ended = true;
            break;
        case kRubyTokCloseBracket:
        case kRubyTokCloseParen: {
            // The closing bracket is joined first to fix the end of the span, then the whole group
            // is jumped. afterOperand stays false, so the name before the bracket is still picked
            // up: "foo[1]" gives a span that starts at "foo".
            join(token, i);
            int at = i;
            SInt32 start = token.start;
            if (!skipBackToGroupOpen(
                    token.type == kRubyTokCloseBracket ? kRubyTokOpenBracket : kRubyTokOpenParen, at, start))
                return RubyToken();
            first = start;
            jumped = true;
            i = at;  // the loop steps on to the token before the opener
            break;
        }
        default:
            join(token, i);
            break;
        }
        if (ended)
            break;
    }
    // A walk that merely ran out of history proves nothing about where the target begins, except
    // after a group was jumped, when the part found so far is accepted.
    const bool walkEnded = ended || (jumped && i >= int(kRingSize));
    (void)last;
    // The span must be longer than one character: a target from 0 to 2 passes as 0 < 1, while one
    // from 0 to 1 fails as 0 < 0 and gives the default token.
    if (!walkEnded || lastEnd < 0 || !(first < lastEnd - 1))
        return RubyToken();
    n = oldest - 2;
    return RubyToken(kRubyTokAssignmentLHS, first, lastEnd - first);
}

// --- Comments -------------------------------------------------------------------

void RubyTokenizer::SkipToLineEnd() {
    while (fIterator.InBounds() && !IsLineBreak(fIterator.CurrentChar()))
        fIterator.Advance();
}

bool RubyTokenizer::isFixme() {
    const SInt32 p = Pos();
    fIterator.Advance();
    fUtils.skipInlineWhitespace();
    bool fixme = fUtils.imatchChars("fixme") || fUtils.imatchChars("fix me");
    for (const char* tag : {"NOTE:", "REVIEW:", "TODO:", "???:", "!!!:"})
        fixme = fixme || fUtils.matchChars(tag);
    SetPos(p);
    return fixme;
}

// Expects to stand on the "#". Section marks and reminders are tested on the first line before
// anything is joined, since each makes a token of its own; a reminder on a later line simply
// becomes part of the block.
bool RubyTokenizer::getCommentToken(RubyToken& token) {
    const SInt32 s = Pos();
    fIterator.Advance();
    if (!fUtils.skipInlineWhitespace()) {
        token = TokenTo(kRubyTokLineComment, s, 1);
        return true;
    }
    // The first "#" is already behind, so the mark needs a second one, as in "# #mark Title".
    if (fUtils.matchWord("#mark")) {
        SetPos(s);
        return getPragmaToken(token);
    }
    SetPos(s);
    if (isFixme())
        return getFixmeToken(token);
    SkipToLineEnd();
    const SInt32 firstLineEnd = Pos();
    SInt32 lines = 1;
    // The last line really accepted ends here. The loop looks ahead past line breaks and
    // indentation, and the position returns to this point afterwards, so a blank line or code
    // after the comment is read normally.
    SInt32 end = Pos();
    for (;;) {
        // The next line: a comment line joins the block, a "#mark" line ends it.
        SInt32 at = Pos();
        if (!IsLineBreak(At(at)))
            break;
        at += (At(at) == '\r' && At(at + 1) == '\n') ? 2 : 1;
        SetPos(at);
        fUtils.skipInlineWhitespace();
        if (fIterator.CurrentChar() != '#' || !fIterator.InBounds())
            break;
        const SInt32 hash = Pos();
        fIterator.Advance();
        fUtils.skipInlineWhitespace();
        if (fUtils.matchWord("#mark")) {
            ++lines;
            SetPos(hash);
            break;
        }
        SkipToLineEnd();
        ++lines;
        end = Pos();
    }
    SetPos(end);
    if (lines == 1) {
        token = RubyToken(kRubyTokLineComment, s, end - s, 1);
    } else {
        // A "#mark" line that ended the block is counted but not taken.
        token = RubyToken(kRubyTokCommentBlock, s, end - s, lines, firstLineEnd);
    }
    return true;
}

// For "# #mark Title" the mark starts at offset 2, the position after its five characters is 7,
// and the title begins at offset 8, which is the value stored last. It is an offset into the
// token, whereas comment blocks store a text position there.
bool RubyTokenizer::getPragmaToken(RubyToken& token) {
    const SInt32 s = Pos();
    fIterator.Advance();
    fUtils.skipInlineWhitespace();
    if (!fUtils.matchChars("#mark")) {
        SetPos(s);
        return false;
    }
    SetPos(Pos() + 5);
    fUtils.skipInlineWhitespace();
    const SInt32 t = Pos();
    SkipToLineEnd();
    token = RubyToken(kRubyTokPragma, s, Pos() - s, 1, t - s);
    return true;
}

bool RubyTokenizer::getFixmeToken(RubyToken& token) {
    const SInt32 s = Pos();
    SkipToLineEnd();
    token = RubyToken(kRubyTokFixme, s, Pos() - s, 1);
    return true;
}

bool RubyTokenizer::getBlockCommentToken(RubyToken& token) {
    const SInt32 s = Pos();
    SInt32 lines = 0;
    // The lines are counted on the way to the end marker, and whatever follows the marker on its
    // line is then taken into the comment as well.
    fUtils.skipThroughMatch("\r=end", lines);
    SkipToLineEnd();
    // The text of the comment starts after the six characters of "=begin", given as a text
    // position.
    token = RubyToken(kRubyTokCommentBlock, s, Pos() - s, lines, s + 6);
    return true;
}

// --- Literals -------------------------------------------------------------------

bool RubyTokenizer::getStringToken(RubyToken& token) {
    const SInt32 s = Pos();
    const UniChar quote = fIterator.CurrentChar();
    SInt32 lines = 0, index = 0;
    fUtils.skipStringCountingLinesByIndex(fIterator, quote == '"', lines, index);
    SetPos(s + index);
    token = RubyToken(quote == '"' ? kRubyTokDoubleString : kRubyTokSingleString, s, index, lines);
    return true;
}

bool RubyTokenizer::getSymbolToken(RubyToken& token) {
    const SInt32 s = Pos();
    fIterator.Advance();
    const UniChar c = fIterator.CurrentChar();
    if (IsNameChar(c)) {
        while (fIterator.InBounds() && IsNameChar(fIterator.CurrentChar()))
            fIterator.Advance();
    } else if (c == '"' || c == '\'') {
        SInt32 lines = 0, index = 0;
        // An unclosed quote makes no symbol. The position is left on the quote, just past the
        // colon, so the next round reads it as an ordinary string.
        if (!fUtils.skipStringCountingLinesByIndex(fIterator, c == '"', lines, index)) {
            SetPos(s + 1);
            return false;
        }
        SetPos(Pos() + index);
    } else if (IsPunct(c) && !IsGroupBracket(c)) {
        fIterator.Advance();
    }
    token = TokenTo(kRubyTokSymbol, s);
    return true;
}

bool RubyTokenizer::getRegexToken(RubyToken& token) {
    // Here the token directly before decides, comments included. After one of the listed types the
    // "/" divides, and the position is still on it for Fallback to read as an operator.
    if (TypeIsOneOf(fHistory[1].type, kDivisionAfter))
        return false;
    const SInt32 s = Pos();
    SInt32 lines = 0, index = 0;
    // The string skipper takes the character it stands on as the delimiter, so it serves for "/"
    // too, with interpolation on. The option letters after the closing slash are then added to the
    // token.
    fUtils.skipStringCountingLinesByIndex(fIterator, true, lines, index);
    SetPos(s + index);
    while (fIterator.InBounds() && IsAlpha(fIterator.CurrentChar()) && fIterator.CurrentChar() < 128)
        fIterator.Advance();  // options
    token = TokenTo(kRubyTokRegExp, s, lines);
    return true;
}

// Reads a "%" literal with any of its delimiters. A false result with fallback set leaves the
// position on the "%"; with fallback cleared the "%" has been passed. The prefix stored in the
// token is the offset of the delimiter, 1 for "%(" and 2 for "%q(".
bool RubyTokenizer::getGenDelimToken(RubyToken& token, bool& fallback) {
    const SInt32 s = Pos();
    const UniChar n = At(s + 1);
    fallback = true;
    // Where no literal starts, the "%" is read again as an operator.
    if (IsSpace(n) && s + 1 < fIterator.End())
        return false;
    if (s + 1 >= fIterator.End() || n == 0) {
        SetPos(s + 1);
        fallback = false;
        return false;
    }
    SInt32 prefix = 1;
    switch (n) {
    case 'q':
    case 'Q':
    case 'r':
    case 'R':
    case 'w':
    case 'W':
    case 'x':
        prefix = 2;
        break;
    default:
        break;
    }
    // A letter, digit, underscore or space cannot delimit, which keeps "a %b" a remainder
    // operation.
    const UniChar d = At(s + prefix);
    if (IsNameChar(d) || IsSpace(d) || s + prefix >= fIterator.End())
        return false;
    SetPos(s + prefix);
    SInt32 lines = 1, index = 0;
    UniChar closer = d;
    switch (d) {
    case '(': closer = ')'; break;
    case '<': closer = '>'; break;
    case '[': closer = ']'; break;
    case '{': closer = '}'; break;
    default: break;
    }
    bool closed;
    if (closer == d) {
        // The same character closes: the next one not escaped.
        index = 1;
        const SInt32 end = fIterator.End() - Pos();
        while (index < end && fIterator.CharAt(index) != d) {
            if (IsLineBreak(fIterator.CharAt(index)))
                ++lines;
            index += fIterator.CharAt(index) == '\\' ? 2 : 1;
        }
        closed = index < end;
    } else if (d == '<') {
        // Angle brackets nest among themselves only.
        SInt32 depth = 0;
        const SInt32 end = fIterator.End() - Pos();
        closed = false;
        for (; index < end; ++index) {
            const UniChar c = fIterator.CharAt(index);
            if (c == '\\') {
                ++index;
            } else if (c == '<') {
                ++depth;
            } else if (c == '>' && --depth == 0) {
                closed = true;
                break;
            } else if (IsLineBreak(c)) {
                ++lines;
            }
        }
    } else {
        closed = fUtils.skipGroupByIndexCountingLines(fIterator, index, 0, lines);
    }
    // The index rests on the closer, so one more takes it in. An unclosed literal runs to the end
    // of the text.
    SetPos(closed ? Pos() + index + 1 : fIterator.End());
    if (Pos() > fIterator.End())
        SetPos(fIterator.End());
    token = RubyToken(kRubyTokGenDelim, s, Pos() - s, lines, prefix);
    return true;
}

// Tests the second "<" before the history, as most of the cost and the possible exception lie in
// the look-back.
bool RubyTokenizer::isClassExtender() {
    if (At(Pos() + 1) != '<')
        return false;
    try {
        int n = -1;
        return prevNonCommentToken(n).type == kRubyTokClass;
    } catch (const std::out_of_range&) {
        return false;
    }
}

// The token covers everything from the "<<" through the terminator line, with all bodies in it
// when one line opens several. isHereDoc never moves the position, so on failure the "<<" can
// still be read as an operator.
bool RubyTokenizer::getHereDocToken(RubyToken& token) {
    SInt32 tagEnd = 0, length = 0, lines = 0;
    bool several = false;
    if (!isHereDoc(tagEnd, length, lines, several))
        return false;
    const SInt32 s = Pos();
    SetPos(s + length);
    token = RubyToken(several ? kRubyTokHereDocGroup : kRubyTokHereDoc, s, length, lines, tagEnd);
    return true;
}

// Decides in three stages: whether the context allows a heredoc, which tags the opening line
// names, and where each body ends. For "<<EOS", "a" and "EOS" on three lines the body starts at 6,
// the terminator at 8, and the length is 12 with the last line break, over 3 lines.
bool RubyTokenizer::isHereDoc(SInt32& tagEnd, SInt32& length, SInt32& lines, bool& several) {
    const SInt32 p = Pos();
    const SInt32 textEnd = fIterator.End();
    const UniChar c2 = At(p + 2);
    if (At(p + 1) != '<' || c2 == 0 || IsSpace(c2) || p + 2 >= textEnd)
        return false;
    SInt32 lineLimit = kUnlimitedLines;
    // "<<-" and "<<~" allow an indented terminator and need no token before.
    const bool indented = c2 == '-' || c2 == '~';
    if (!indented) {
        int n = -1;
        SInt32 type;
        try {
            type = prevNonCommentToken(n).type;
        } catch (const std::out_of_range&) {
            type = kRubyTokNone;
            lineLimit = kGuessedHereDocLines;
        }
        if (lineLimit == kUnlimitedLines) {
            if (type == kRubyTokClass)
                return false;
            if (type == kRubyTokNewline) {
                // A step further back, to the token before the line break. If the ring has none,
                // the "<<" is accepted.
                int m = n + 1;
                try {
                    if (!TypeIsOneOf(prevNonCommentToken(m).type, kHereDocAfterNewline))
                        return false;
                } catch (const std::out_of_range&) {
                }
            } else if (!TypeIsOneOf(type, kHereDocDirectly)) {
                return false;
            }
        }
    }
    // The tags on the opening line.
    struct Tag {
        SInt32 start, length;
        bool dash;
    };
    // Tags beyond the eighth are still parsed, so the line stays valid, but their bodies are not
    // searched for.
    Tag tags[8];
    size_t count = 0;
    bool dash = false;
    SInt32 at = p + 2;
    for (;;) {
        if (At(at) == '-' || At(at) == '~') {
            dash = true;
            ++at;
        }
        Tag tag{at, 0, dash};
        const UniChar q = At(at);
        // A quoted tag may hold characters a plain one cannot, but must close on the same line and
        // not begin with a space. tagEnd becomes the closing quote here and the last tag character
        // in the plain form.
        if ((q == '"' || q == '\'') && at < textEnd) {
            if (IsSpace(At(at + 1)))
                return false;
            SInt32 close = at + 1;
            while (close < textEnd && At(close) != q && !IsLineBreak(At(close)))
                ++close;
            if (close >= textEnd || At(close) != q)
                return false;
            tag = Tag{at + 1, close - at - 1, dash};
            tagEnd = close;
            at = close + 1;
        } else {
            SInt32 end = at;
            while (end < textEnd && IsNameChar(At(end)))
                ++end;
            tag = Tag{at, end - at, dash};
            tagEnd = end - 1;
            at = end;
        }
        if (count < std::size(tags))
            tags[count++] = tag;
        while (at < textEnd && fUtils.isInlineWhiteChar(At(at)))
            ++at;
        if (At(at) == ',' && at < textEnd) {
            ++at;
            while (at < textEnd && fUtils.isInlineWhiteChar(At(at)))
                ++at;
            // A comma has to lead to another "<<"; otherwise it separates ordinary arguments and
            // the line is no heredoc opening for this reader.
            if (At(at) != '<' || At(at + 1) != '<')
                return false;
            at += 2;
            continue;
        }
        if (At(at) == '#' && at < textEnd) {
            while (at < textEnd && !IsLineBreak(At(at)))
                ++at;
        }
        if (!IsLineBreak(At(at)) || at >= textEnd)
            return false;  // no next line, or something else after the tags
        break;
    }
    auto lineAfter = [&](SInt32 lineBreak) {
        return lineBreak + ((At(lineBreak) == '\r' && At(lineBreak + 1) == '\n') ? 2 : 1);
    };
    SInt32 body = lineAfter(at);
    lines = 1;
    // The bodies follow each other in the order of their tags, so each search begins where the
    // previous one ended. If a terminator is missing, the body takes the rest of the text and
    // later tags find nothing left.
    for (size_t t = 0; t < count; ++t) {
        const Tag& tag = tags[t];
        SInt32 examined = 0;
        bool ended = false;
        while (!ended) {
            if (body >= textEnd) {
                body = textEnd;
                break;
            }
            ++lines;
            ++examined;
            SInt32 c = body;
            if (tag.dash)
                while (c < textEnd && fUtils.isInlineWhiteChar(At(c)))
                    ++c;
            bool matches = true;
            for (SInt32 i = 0; i < tag.length && matches; ++i) {
                const SInt32 k = c + i;
                // Reaching the end of the text counts as a match, so a terminator cut off in the
                // middle, "EO" for "EOS", still closes the body.
                matches = k >= textEnd || At(k) == 0 || At(k) == At(tag.start + i);
            }
            SInt32 lineEnd = c + tag.length;
            // The tag must fill the rest of its line: "EOSX" does not close "EOS". An empty tag is
            // closed by the first empty line.
            if (matches && (lineEnd >= textEnd || IsLineBreak(At(lineEnd)))) {
                body = lineEnd >= textEnd ? textEnd : lineAfter(lineEnd);
                ended = true;
                break;
            }
            lineEnd = body;
            while (lineEnd < textEnd && !IsLineBreak(At(lineEnd)))
                ++lineEnd;
            body = lineEnd >= textEnd ? textEnd : lineAfter(lineEnd);
            // Only a guessed heredoc has a limit; it then ends after the last line examined and is
            // still reported as one.
            if (lineLimit != kUnlimitedLines && examined >= lineLimit)
                break;
        }
        if (body > textEnd)
            body = textEnd;
    }
    length = body - p;
    several = count > 1;
    return true;
}

// --- Names and numbers ------------------------------------------------------------

bool RubyTokenizer::getIdentifierToken(SInt32 prefixLength, RubyToken& token) {
    const SInt32 s = Pos() - prefixLength;
    if (!IsNameChar(fIterator.CurrentChar()) || !fIterator.InBounds())
        return false;
    while (fIterator.InBounds() && IsNameChar(fIterator.CurrentChar()))
        fIterator.Advance();
    if ((fIterator.CurrentChar() == '!' || fIterator.CurrentChar() == '?') && fIterator.InBounds())
        fIterator.Advance();
    token = TokenTo(kRubyTokIdentifier, s);
    return true;
}

// When no name follows the sigils the position goes back to the first "@", and the caller decides
// how to go on.
bool RubyTokenizer::getClassIdentifierToken(RubyToken& token) {
    const SInt32 s = Pos();
    const SInt32 prefix = At(s + 1) == '@' ? 2 : 1;
    SetPos(s + prefix);
    if (getIdentifierToken(prefix, token))
        return true;
    SetPos(s);
    return false;
}

// A name such as "$foo" gives a token that starts at the "$"; the other forms start after it. A
// "$" with nothing usable behind it gives an empty token, but the position has moved past the "$",
// so reading still goes forward.
bool RubyTokenizer::getGlobalIdentifierToken(RubyToken& token) {
    fIterator.Advance();
    const UniChar c = fIterator.CurrentChar();
    if (c == '-' && fIterator.InBounds()) {
        const SInt32 from = Pos();
        fIterator.Advance();
        if (IsNameChar(fIterator.CurrentChar()) && fIterator.InBounds())
            fIterator.Advance();
        token = TokenTo(kRubyTokIdentifier, from);
        return true;
    }
    if (IsNameChar(c) && fIterator.InBounds() && c != '_')
        return getIdentifierToken(1, token);
    if (IsPunct(c) && fIterator.InBounds()) {
        const SInt32 from = Pos();
        fIterator.Advance();
        token = TokenTo(kRubyTokIdentifier, from);
        return true;
    }
    token = TokenTo(kRubyTokIdentifier, Pos());
    return true;
}

// Success is judged by movement alone: if the number skipper did not get past s, there was no
// number. Numbers share the identifier type and are told apart by isNumber, so code that tests for
// identifiers sees them as well.
bool RubyTokenizer::getNumericToken(RubyToken& token) {
    const SInt32 s = Pos();
    fUtils.skipNumber();
    if (Pos() <= s) {
        SetPos(s);
        return false;
    }
    token = TokenTo(kRubyTokIdentifier, s);
    token.isNumber = 1;
    return true;
}
