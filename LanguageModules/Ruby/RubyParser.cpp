/*
 * Walks the Ruby token stream by recursive descent and reports two things to the host through
 * callbacks: ranges that can fold, and entries for methods, classes, modules and marked comments.
 * Control starts in parse, which runs one parseUntilClosingToken level for the whole text; that
 * driver hands each construct to its own method, and those come back to it through parseBlock for
 * their bodies. A construct is reported once its closer is found, so inner folds and entries reach
 * the host before the outer ones. The levels share a single pushed-back token, the nesting count
 * and fDepth, the depth stored in entries. A false result mostly means that the text ended or the
 * nesting limit was passed.
 */
#include "Ruby/RubyParser.h"

#include "foundation/ObjectRef.h"
#include "textengine/CLanguageModule.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace xqlmchars;

namespace {

// Kinds handed to addFoldRange. They are values the host receives, so changing a number changes
// what the host is told, not just a label in this parser.
enum : UInt32 {
    kFoldBlock = 1,
    kFoldClass = 3,
    kFoldMethod = 4,
    kFoldComment = 6,
    kFoldHereDoc = 7,
};

// Kinds stored in the entries given to addProcToList. The kinds for marked comments are not listed
// here; addFixme picks those from 5 to 10.
enum : UInt32 {
    kEntryMethod = 0,
    kEntryPragma = 2,
    kEntryModule = 37,
    kEntryClass = 197,
};

// A range test: it holds only as long as the keyword tokens stay contiguous in the token enum,
// from kRubyTokBEGIN to kRubyTokWhile.
bool IsKeywordType(SInt32 type) { return type >= kRubyTokBEGIN && type <= kRubyTokWhile; }
bool IsOpenGroup(SInt32 type) {
    return type == kRubyTokOpenBracket || type == kRubyTokOpenParen || type == kRubyTokOpenBrace;
}
// Maps an opener to its closer; a token that opens no group gives kRubyTokNone, so callers test
// with IsOpenGroup or a case label first.
RubyTokenType PartnerOf(SInt32 type) {
    switch (type) {
    case kRubyTokOpenBracket: return kRubyTokCloseBracket;
    case kRubyTokOpenParen: return kRubyTokCloseParen;
    case kRubyTokOpenBrace: return kRubyTokCloseBrace;
    default: return kRubyTokNone;
    }
}

// Whether the token closes a construct opened by opener.
bool ClosesOpener(SInt32 opener, SInt32 type) {
    // These openers can end on more than one token, or are passed with kRubyTokNone as closer.
    // Openers that fall to the default, such as class, def, case or a bracket, end only on the
    // exact closer given to parseUntilClosingToken. An unless does not end on elsif, while an if
    // does.
    switch (opener) {
    case kRubyTokDo:
    case kRubyTokElse:
    case kRubyTokFor:
    case kRubyTokUntil:
    case kRubyTokWhile:
        return type == kRubyTokEnd;
    case kRubyTokIf:
    case kRubyTokElsif:
    case kRubyTokThen:
    case kRubyTokColon:
        return type == kRubyTokElse || type == kRubyTokElsif || type == kRubyTokEnd;
    case kRubyTokUnless:
        return type == kRubyTokElse || type == kRubyTokEnd;
    default:
        return false;
    }
}

}  // namespace

// A name being built: at most kNameCapacity characters and the text range
// of the tokens it was copied from.
struct RubyParser::Name {
    // Holds UTF-16 units without a terminator; length says how many are valid. The range in first
    // and last is kept apart from the characters, because a name may hold text that is not in the
    // source, such as added brackets.
    UniChar chars[kNameCapacity];
    size_t length = 0;
    SInt32 first = -1;
    SInt32 last = -1;  // one past the last character
    bool hasPart = false;

    // A full buffer drops further characters silently, so a very long name is cut at kNameCapacity
    // while its text range still grows.
    void Append(UniChar c) {
        if (length < kNameCapacity)
            chars[length++] = c;
    }
    void Append(const char* text) {
        for (const char* p = text; *p; ++p)
            Append(UInt8(*p));
    }
    // Tokens must come in text order: first is set by the first one alone, while last takes the
    // largest end seen.
    void Widen(const RubyToken& token) {
        if (first < 0)
            first = token.start;
        last = std::max(last, token.end());
    }
    // The created string is owned by the returned ObjectRef. Creation can fail and give null,
    // which buildAndCommitFuncEntry checks for.
    ObjectRef<CFStringRef> String() const { return Adopt(CFStringCreateWithCharacters(nullptr, chars, CFIndex(length))); }
};

// Counts the live recursion levels for as long as it is in scope. The destructor takes the count
// back on each way out, exceptions included, so no early return can leave fNesting too high.
// Deeply nested text then ends in a false result instead of exhausting the stack.
class RubyParser::NestingGuard {
public:
    explicit NestingGuard(int& nesting) : fNesting(nesting) { ++fNesting; }
    ~NestingGuard() { --fNesting; }
    bool TooDeep() const { return fNesting > kMaxNesting; }

private:
    int& fNesting;
};

// The two scan messages keep their token buffer and function list in different members of
// block.data, so the message decides which member may be read. The tokenizer gets the range
// limits, while positions stay relative to the whole text.
RubyParser::RubyParser(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start, SInt32 end)
    : fIterator(block),
      fBlock(block),
      fStart(start),
      fEnd(end),
      fCallbacks(callbacks),
      fUtils(block, callbacks, fIterator),
      fTokenizer(block, callbacks, start, end),
      fTokens(block.message == kXQLMMessageScanFunctionsInRange ? block.data.scanFunctionsInRange.tokens
                                                               : block.data.scanFunctions.tokens),
      fFunctions(block.message == kXQLMMessageScanFunctionsInRange ? block.data.scanFunctionsInRange.functions
                                                                  : block.data.scanFunctions.functions) {}

// The top level has no real closer and runs to kRubyTokEOF. Its result is dropped, so text that
// ends inside an open construct still gives noErr. An out_of_range that no inner method caught
// gives paramErr, and folds and entries already sent stay with the host.
OSErr RubyParser::parse() {
    try {
        RubyTokenType closer = kRubyTokEOF;
        RubyToken closing;
        parseUntilClosingToken(kRubyTokBOF, closer, closing);
    } catch (const std::out_of_range&) {
        return paramErr;
    }
    return noErr;
}

// A pushed-back token is returned without asking the tokenizer again, so the tokenizer's own
// history of previous tokens does not move.
RubyToken RubyParser::Next() {
    if (fPushedBack) {
        fPushedBack = false;
        return fPushed;
    }
    return fTokenizer.nextToken();
}

// There is one slot: a second PushBack before the next Next would overwrite the first token and
// lose it.
void RubyParser::PushBack(const RubyToken& token) {
    fPushed = token;
    fPushedBack = true;
}

// --- The driver ---------------------------------------------------------------

bool RubyParser::parseUntilClosingToken(RubyTokenType opener, RubyTokenType& closer, RubyToken& closing) {
    // The closer is passed in and out. On entry it names the exact token that ends the level; when
    // ClosesOpener or the end of the text stops the level instead, it is set to the type found.
    // False means end of text or too much nesting.
    NestingGuard guard(fNesting);
    if (guard.TooDeep())
        return false;
    for (;;) {
        const RubyToken t = Next();
        if (t.type == kRubyTokEOF || ClosesOpener(opener, t.type)) {
            closing = t;
            closer = t.type;
            // The end of the text is put back so that each enclosing level meets it too and
            // unwinds in turn.
            if (t.type == kRubyTokEOF)
                PushBack(t);
            return t.type != kRubyTokEOF;
        }
        if (t.type == closer) {
            closing = t;
            return true;
        }
        // Literals, comments and symbols are finished here, before the switch, so the cases below
        // see structural tokens only.
        if (parseCommonTokenType(t) || t.type == kRubyTokNewline)
            continue;
        bool ok = true;
        switch (t.type) {
        case kRubyTokOpenBracket:
        case kRubyTokOpenParen:
            ok = parseGroup(t);
            break;
        case kRubyTokOpenBrace:
            ok = parseBlock(t, kRubyTokOpenBrace, kRubyTokCloseBrace, kFoldBlock);
            break;
        case kRubyTokBegin:
        case kRubyTokDo:
            ok = parseBlock(t, t.type, kRubyTokEnd, kFoldBlock);
            break;
        case kRubyTokCase:
            ok = parseCase(t);
            break;
        case kRubyTokClass:
            // After a dot, class is a method call as in x.class. Treating it as a definition would
            // swallow the end of an outer construct.
            if (fTokenizer.prevToken(0).type != kRubyTokDot)
                ok = parseClass(t);
            break;
        case kRubyTokModule:
            ok = parseClass(t);
            break;
        case kRubyTokClassEval:
            ok = parseClassEval(t);
            break;
        case kRubyTokDef:
            ok = parseMethod(t);
            break;
        case kRubyTokDefineMethod:
            parseDefineMethod(t);
            break;
        case kRubyTokElse:
            // In a begin or case level the else shares the end of that construct. Opening a block
            // for it would use up that end and leave the outer level without a closer. An else
            // that belongs to an if does not get here, as ClosesOpener has already ended the
            // level.
            if (opener != kRubyTokBegin && opener != kRubyTokCase)
                ok = parseBlock(t, kRubyTokElse, kRubyTokEnd, kFoldBlock);
            break;
        case kRubyTokFor:
            ok = parseForInLoop(t);
            break;
        case kRubyTokIf:
        case kRubyTokUnless:
            ok = parseIf(t);
            break;
        case kRubyTokUntil:
        case kRubyTokWhile:
            ok = parseWhileLoop(t);
            break;
        default:
            break;
        }
        // The construct inside failed, so this level stops as well, but reports true with closing
        // left at its default. parseBlock recognises that kRubyTokNone and makes no fold, and
        // callers that compare closing.type with the end token make no entry.
        if (!ok)
            return true;
    }
}

bool RubyParser::parseBlock(const RubyToken& open, RubyTokenType opener, RubyTokenType closer, UInt32 kind) {
    RubyToken closing;
    return parseBlock(open, closing, opener, closer, kind);
}

// Parses a body and folds it. The open token decides where the fold starts, while opener decides
// which tokens end the body; the two can differ, as when a newline opens the body of a class. On
// false, closing is not written.
bool RubyParser::parseBlock(const RubyToken& open, RubyToken& closing, RubyTokenType opener, RubyTokenType closer,
                            UInt32 kind) {
    RubyToken c;
    RubyTokenType closerType = closer;
    if (!parseUntilClosingToken(opener, closerType, c))
        return false;
    closing = c;
    if (c.type == kRubyTokNone)
        return true;  // a construct inside stopped the level: no fold of its own
    const bool after = open.type == kRubyTokBegin || open.type == kRubyTokDo || open.type == kRubyTokElse ||
                       open.type == kRubyTokThen;
    // After begin, do, else and then the fold starts behind the word, which stays visible. For
    // other openers it starts at the token and addTypedBlockFold settles the exact place.
    const SInt32 start = after ? open.end() : open.start;
    SInt32 end = c.start;
    // The next branch has to stay on its own line, so the end moves back over its indentation to
    // the line break before it. In "if a\n  b\nelse" the else starts at 9 and the break is at 8,
    // so the fold ends at 8; with the newline token at 4 it covers 4 up to 8.
    if (c.type == kRubyTokElse || c.type == kRubyTokElsif) {
        SInt32 i = c.start - 1;
        while (i > 0 && fUtils.isInlineWhiteChar(At(i)))
            --i;
        end = i;
    }
    addTypedBlockFold(open, start, end, kind);
    return true;
}

// Adjusts a start that still lies inside the open token. For a comment or newline it moves back
// over the blanks before it, so trailing blanks fold away with the body. A token of one character,
// such as a brace or semicolon, stays visible and the fold starts behind it. Longer tokens keep
// their start.
void RubyParser::addTypedBlockFold(const RubyToken& open, SInt32 start, SInt32 end, UInt32 kind) {
    if (start >= open.start && start < open.end()) {
        if (IsRubyCommentType(open.type) || open.type == kRubyTokNewline) {
            SInt32 i = open.start;
            while (i > 0 && fUtils.isInlineWhiteChar(At(i - 1)))
                --i;
            start = i;
        } else if (open.length < 2) {
            start = open.end();
        }
    }
    const SInt32 textLength = SInt32(fBlock.textLength);
    // The end stays below the text length. For an empty text it becomes -1, and the test below
    // rejects the range.
    if (end >= textLength)
        end = textLength - 1;
    // Requiring a line count above zero keeps a construct written on one line from getting a fold.
    if (end > start && fUtils.countLinesInRange(start, end, 1) > 0)
        AddFold(start, end - start, kind);
}

// The last gate for folds: empty or negative ranges are dropped here, so callers may pass a length
// they have not checked. The host's result is ignored, since a refused fold need not stop the
// scan.
void RubyParser::AddFold(SInt32 start, SInt32 length, UInt32 kind) {
    if (length > 0 && start >= 0 && fCallbacks.addFoldRange)
        (void)fCallbacks.addFoldRange(start, length, kind);
}

// True means the token is dealt with. Some callers ignore the result and want just the fold or
// entry it makes. A token must pass through here once; a token that is pushed back has to be left
// unhandled until it is read again, or its fold or entry would be sent twice.
bool RubyParser::parseCommonTokenType(const RubyToken& token) {
    switch (token.type) {
    case kRubyTokSymbol:
    case kRubyTokLineComment:
        return true;
    case kRubyTokSingleString:
    case kRubyTokDoubleString:
    case kRubyTokHereDoc:
    case kRubyTokHereDocGroup:
    case kRubyTokGenDelim:
    case kRubyTokRegExp:
        foldString(token);
        return true;
    case kRubyTokCommentBlock:
        foldBlockComment(token);
        return true;
    case kRubyTokPragma:
        addSpecial(token, kEntryPragma, token.extra);
        return true;
    case kRubyTokFixme:
        addFixme(token);
        return true;
    default:
        return false;
    }
}

// Reads a group, nested groups included, and leaves its closer pushed back. A caller that wants to
// go on behind the group must call Next once. parseSignature relies on this to take the closer as
// the start of the method body. Within the group def is the one keyword that is parsed; others are
// passed over without folds.
bool RubyParser::parseGroup(const RubyToken& open) {
    NestingGuard guard(fNesting);
    if (guard.TooDeep())
        return false;
    const RubyTokenType closer = PartnerOf(open.type);
    for (;;) {
        const RubyToken x = Next();
        if (x.type == closer) {
            PushBack(x);
            return true;
        }
        if (x.type == kRubyTokEOF) {
            PushBack(x);
            return false;
        }
        if (parseCommonTokenType(x))
            continue;
        if (IsOpenGroup(x.type)) {
            if (!parseGroup(x))
                return false;
            Next();  // the inner closer, pushed back
        } else if (x.type == kRubyTokDef) {
            if (!parseMethod(x))
                return false;
        }
    }
}

// Reads to the closer of a group whose opener was read (nested groups
// whole); false at the end of the text.
bool RubyParser::ReadToCloser(RubyTokenType closer) {
    // Unlike parseGroup, this consumes the closer, so the next token is the one behind the group.
    for (;;) {
        const RubyToken x = Next();
        if (x.type == closer)
            return true;
        if (x.type == kRubyTokEOF) {
            PushBack(x);
            return false;
        }
        if (parseCommonTokenType(x))
            continue;
        if (IsOpenGroup(x.type)) {
            if (!parseGroup(x))
                return false;
            Next();
        }
    }
}

// --- Conditionals, loops, case ----------------------------------------------------

bool RubyParser::parseIf(const RubyToken& keyword) {
    // When prevTokIsReturn(0) is false the keyword is taken as a modifier, as in "x = 1 if y".
    // That form has no end, so just its condition is read.
    if (!fTokenizer.prevTokIsReturn(0))
        return parseIfStatement();
    RubyToken branch = keyword;
    // One pass for each branch. The else or elsif that closes a branch becomes the keyword of the
    // next, so an if with one elsif and an else makes up to three folds, not one around the whole.
    for (;;) {
        RubyToken body = branch;
        // An else has no condition, so it is its own body token.
        if (branch.type != kRubyTokElse && !findThen(branch, body))
            return false;
        RubyToken closing;
        // The closer passed below is kRubyTokNone, so this opener alone decides what ends the
        // branch through ClosesOpener. It has to be one of the types listed there, which is why a
        // newline that opens the body is replaced by the branch keyword.
        const RubyTokenType opener =
            branch.type == kRubyTokElse ? kRubyTokElse : (body.type == kRubyTokThen ? kRubyTokThen : branch.type);
        if (!parseBlock(body, closing, opener, kRubyTokNone, kFoldBlock))
            return false;
        if (closing.type == kRubyTokElse || closing.type == kRubyTokElsif) {
            branch = closing;
            continue;
        }
        return true;
    }
}

// Finds where the condition stops and the body starts. The flag continued says that the condition
// cannot be complete yet: nothing was read, or the last token was an operator or a dot. A newline
// is then passed over once, so a condition broken after an operator goes on to the next line, and
// the newline after its operand becomes the body token.
bool RubyParser::findThen(const RubyToken& keyword, RubyToken& body) {
    bool continued = true;  // nothing read yet
    for (;;) {
        const RubyToken x = Next();
        switch (x.type) {
        case kRubyTokLineComment:
        case kRubyTokCommentBlock:
        case kRubyTokPragma:
        case kRubyTokFixme:
            parseCommonTokenType(x);
            body = keyword;
            return true;
        case kRubyTokNewline:
            if (!continued) {
                body = x;
                return true;
            }
            continued = false;
            break;
        case kRubyTokThen:
        case kRubyTokColon:
            body = x;
            return true;
        case kRubyTokOpenBracket:
        case kRubyTokOpenParen:
            if (!parseGroup(x))
                return false;
            Next();
            continued = false;
            break;
        // A closer before any body is put back for the enclosing level, and the search fails.
        case kRubyTokElse:
        case kRubyTokElsif:
        case kRubyTokEnd:
        case kRubyTokEOF:
            PushBack(x);
            return false;
        case kRubyTokOperator:
        case kRubyTokDot:
            continued = true;
            break;
        default:
            parseCommonTokenType(x);
            continued = false;
            break;
        }
    }
}

// Reads the condition of a modifier if or unless and makes no fold for it. The line break that
// ends it is consumed, not put back. Round and square groups go through parseUntilClosingToken and
// not parseGroup, so constructs inside them get their own folds and entries.
bool RubyParser::parseIfStatement() {
    bool continued = true;
    for (;;) {
        const RubyToken x = Next();
        switch (x.type) {
        case kRubyTokNewline:
        case kRubyTokLineComment:
        case kRubyTokCommentBlock:
        case kRubyTokPragma:
        case kRubyTokHereDoc:
            parseCommonTokenType(x);
            if (!continued)
                return true;
            continued = false;
            break;
        case kRubyTokIdentifier:
        case kRubyTokSingleString:
        case kRubyTokDoubleString:
        case kRubyTokSymbol:
        case kRubyTokRegExp:
            parseCommonTokenType(x);
            continued = false;
            break;
        case kRubyTokOpenBracket:
        case kRubyTokOpenParen: {
            RubyTokenType closer = PartnerOf(x.type);
            RubyToken closing;
            if (!parseUntilClosingToken(x.type, closer, closing))
                return true;
            continued = false;
            break;
        }
        case kRubyTokHereDocGroup:
        case kRubyTokGenDelim:
        case kRubyTokFixme:
            parseCommonTokenType(x);
            break;
        case kRubyTokCloseBracket:
        case kRubyTokCloseBrace:
        case kRubyTokCloseParen:
            // The modifier stands inside a group, as in "(x if y)". The closer belongs to the
            // level that opened the group, which would run on to the end of the text without it.
            PushBack(x);
            return true;
        case kRubyTokEOF:
            PushBack(x);
            return false;
        default:
            continued = true;
            break;
        }
    }
}

// A while or until that does not start a line is a modifier without an end. Otherwise the header
// is read until a separator, or a line break or comment after a complete operand, and that token
// opens the body.
bool RubyParser::parseWhileLoop(const RubyToken& keyword) {
    if (!fTokenizer.prevTokIsReturn(0)) {
        RubyToken ended;
        return parseWhileStatement(ended);
    }
    bool operand = false;
    RubyToken body;
    for (bool found = false; !found;) {
        const RubyToken x = Next();
        switch (x.type) {
        case kRubyTokSemicolon:
        case kRubyTokColon:
            body = x;
            found = true;
            break;
        case kRubyTokNewline:
        case kRubyTokLineComment:
        case kRubyTokCommentBlock:
        case kRubyTokPragma:
        case kRubyTokFixme:
        case kRubyTokHereDoc:
            parseCommonTokenType(x);
            if (operand) {
                body = x;
                found = true;
            }
            break;
        // A line that breaks after an operator or a dot is unfinished, so the next newline must
        // not open the body.
        case kRubyTokOperator:
        case kRubyTokDot:
            operand = false;
            break;
        case kRubyTokOpenBracket:
        case kRubyTokOpenParen:
        case kRubyTokOpenBrace:
            if (!parseGroup(x))
                return false;
            Next();
            operand = true;
            break;
        // The loop closes before a body was found; the end goes back to the enclosing level and
        // there is nothing to fold.
        case kRubyTokEnd:
            PushBack(x);
            return true;
        case kRubyTokEOF:
            PushBack(x);
            return false;
        // A do lands here too. It opens no block, because the loop and its do share one end; the
        // newline behind it then starts the body.
        default:
            parseCommonTokenType(x);
            operand = true;
            break;
        }
    }
    return parseBlock(body, keyword.type, kRubyTokEnd, kFoldBlock);
}

// The header is read by the same routine as a modifier while, and the token that ended it opens
// the body. The closer is kRubyTokNone because ClosesOpener already lets the end token close a
// for.
bool RubyParser::parseForInLoop(const RubyToken&) {
    RubyToken ended;
    if (!parseWhileStatement(ended))
        return false;
    return parseBlock(ended, kRubyTokFor, kRubyTokNone, kFoldBlock);
}

// Reads up to the token that ends a loop header and returns it in ended, which parseForInLoop uses
// and the modifier form drops. The flag continued works as in findThen: a line break counts only
// after an operand. On false, the text or a group ran out and ended is not set.
bool RubyParser::parseWhileStatement(RubyToken& ended) {
    bool continued = true;
    for (;;) {
        const RubyToken x = Next();
        switch (x.type) {
        case kRubyTokNewline:
        case kRubyTokLineComment:
        case kRubyTokCommentBlock:
        case kRubyTokPragma:
        case kRubyTokHereDoc:
            parseCommonTokenType(x);
            if (!continued) {
                ended = x;
                return true;
            }
            continued = false;
            break;
        case kRubyTokIdentifier:
        case kRubyTokSymbol:
        case kRubyTokSingleString:
        case kRubyTokDoubleString:
            parseCommonTokenType(x);
            continued = false;
            break;
        case kRubyTokOpenParen: {
            RubyTokenType closer = kRubyTokCloseParen;
            RubyToken closing;
            if (!parseUntilClosingToken(kRubyTokOpenParen, closer, closing))
                return false;
            continued = false;
            break;
        }
        case kRubyTokHereDocGroup:
        case kRubyTokGenDelim:
        case kRubyTokRegExp:
        case kRubyTokFixme:
            parseCommonTokenType(x);
            break;
        case kRubyTokSemicolon:
        case kRubyTokColon:
        case kRubyTokDo:
            ended = x;
            return true;
        case kRubyTokEOF:
            PushBack(x);
            return false;
        default:
            continued = true;
            break;
        }
    }
}

bool RubyParser::parseCase(const RubyToken&) {
    // Starts false, unlike in findThen, because a case may have no subject: a newline right after
    // the keyword already ends the header.
    bool continued = false;
    RubyToken subjectEnd;
    for (bool found = false; !found;) {
        const RubyToken x = Next();
        switch (x.type) {
        case kRubyTokDot:
        case kRubyTokOperator:
            continued = true;
            break;
        case kRubyTokOpenBracket:
        case kRubyTokOpenParen:
            if (!parseGroup(x))
                return false;
            Next();
            continued = false;
            break;
        case kRubyTokLineComment:
        case kRubyTokCommentBlock:
        case kRubyTokPragma:
        case kRubyTokFixme:
            parseCommonTokenType(x);
            subjectEnd = x;
            found = true;
            break;
        case kRubyTokNewline:
            if (!continued) {
                subjectEnd = x;
                found = true;
            }
            continued = false;
            break;
        case kRubyTokEnd:
            PushBack(x);
            return true;
        case kRubyTokEOF:
            PushBack(x);
            return false;
        default:
            parseCommonTokenType(x);
            continued = false;
            break;
        }
    }
    // The whole case is one fold down to its end. The when tokens have no case of their own in the
    // driver, and an else inside is left alone because the opener is kRubyTokCase.
    return parseBlock(subjectEnd, kRubyTokCase, kRubyTokEnd, kFoldBlock);
}

// --- Classes and modules --------------------------------------------------------------

void RubyParser::copyTokToNameBuffer(const RubyToken& token, Name& name) const {
    // These tokens are set off by blanks however the source is spaced, so "A<B" and "A  <  B" both
    // become "A < B". White space inside a token is dropped. parseClass depends on the trailing
    // blank to recognise a leading "::" of a superclass.
    const bool spaced = token.type == kRubyTokLess || token.type == kRubyTokClassExtender || token.type == 19;
    if (spaced)
        name.Append(' ');
    for (SInt32 i = token.start; i < token.end(); ++i) {
        const UniChar c = At(i);
        if (!IsSpace(c))
            name.Append(c);
    }
    if (spaced)
        name.Append(' ');
    name.Widen(token);
}

bool RubyParser::parseClass(const RubyToken& keyword) {
    int n = 0;
    // At the start of the text there may be no earlier token to look at. The exception then means
    // that no dot precedes, and it must stop here, since parse would turn it into paramErr for the
    // whole scan.
    try {
        if (fTokenizer.prevNonCommentToken(n).type == kRubyTokDot)
            return true;
    } catch (const std::out_of_range&) {
    }
    Name name;
    // partDue is true while a constant or identifier must follow: at the start and after "<" or
    // "::". Once a part is in, a newline, semicolon or comment ends the header and is put back, so
    // that the body step below reads it.
    bool partDue = true, firstToken = true, extender = false, anonymous = false;
    for (bool done = false; !done; firstToken = false) {
        const RubyToken x = Next();
        // Relies on the enum order from kRubyTokHereDocGroup to kRubyTokFixme.
        const bool passedOver = x.type == kRubyTokNewline || (x.type >= kRubyTokHereDocGroup && x.type <= kRubyTokFixme);
        if (partDue) {
            if (x.type == kRubyTokIdentifier || x.type == kRubyTokCLASS) {
                copyTokToNameBuffer(x, name);
                name.hasPart = true;
                partDue = false;
            } else if (x.type == kRubyTokLess && name.hasPart) {
                copyTokToNameBuffer(x, name);
            } else if (passedOver) {
                parseCommonTokenType(x);
            } else if (x.type == kRubyTokScope && (firstToken || (name.length > 0 && name.chars[name.length - 1] == ' '))) {
                // "::" leads the name or a superclass ("class A < ::B").
                copyTokToNameBuffer(x, name);
            } else if (x.type == kRubyTokClassExtender && !name.hasPart && !extender) {
                // The header of a singleton class: "class << a" is named "[a]". The token widens
                // the range but is not copied, and the closing bracket is added after the loop.
                extender = true;
                name.Append('[');
                name.Widen(x);
            } else {
                anonymous = true;
                PushBack(x);
                done = true;
            }
        } else if (x.type == kRubyTokLess || x.type == kRubyTokScope) {
            copyTokToNameBuffer(x, name);
            partDue = true;
        } else if (x.type == kRubyTokNewline || x.type == kRubyTokSemicolon || passedOver) {
            PushBack(x);
            done = true;
        } else {
            anonymous = true;
            PushBack(x);
            done = true;
        }
    }
    // Replaces a half-built name, so the entry shows the placeholder and selects the keyword.
    if (anonymous || !name.hasPart) {
        name = Name();
        name.Append("[ anonymous ]");
        name.Widen(keyword);
    } else if (extender) {
        name.Append(']');
    }
    // The header's end opens the body.
    RubyToken body = Next();
    switch (body.type) {
    case kRubyTokNewline:
    case kRubyTokSemicolon:
    case kRubyTokLineComment:
    case kRubyTokCommentBlock:
    case kRubyTokPragma:
        parseCommonTokenType(body);
        break;
    case kRubyTokHereDocGroup:
    case kRubyTokGenDelim:
    case kRubyTokRegExp:
    case kRubyTokFixme:
        parseCommonTokenType(body);
        break;
    default:
        if (body.type >= kRubyTokSymbol && body.type <= kRubyTokHereDoc)
            parseCommonTokenType(body);
        else
            PushBack(body);
        return false;
    }
    RubyToken closing;
    // Entries found in the body are one level deeper. The depth is lowered again before
    // CommitName, so the class itself is stored at the depth of its surroundings.
    fDepth += 1;
    const bool closed = parseBlock(body, closing, kRubyTokClass, kRubyTokEnd, kFoldClass);
    fDepth -= 1;
    if (!closed)
        return false;
    // A body that was stopped from inside has no real end, and so gets no entry. The extra
    // character takes in what follows the end token, usually its line break;
    // buildAndCommitFuncEntry cuts it at the text's end.
    if (closing.type == kRubyTokEnd)
        CommitName(name, keyword.start, closing.end() + 1, keyword.start,
                   keyword.type == kRubyTokModule ? kEntryModule : kEntryClass);
    return true;
}

// Treats a block given to class_eval as the body of a class named after the receiver:
// "Foo.class_eval do" gives "[Foo]". With a dot before the keyword the look back starts one token
// earlier. Without a receiver there is no entry, and the driver goes on with the following tokens.
bool RubyParser::parseClassEval(const RubyToken& keyword) {
    int n = fTokenizer.prevToken(0).type == kRubyTokDot ? 1 : 0;
    const RubyToken receiver = fTokenizer.prevLHSAssignmentToken(n);
    if (receiver.type != kRubyTokAssignmentLHS)
        return true;
    Name name;
    name.Append('[');
    for (SInt32 i = receiver.start; i < receiver.end(); ++i)
        if (!IsSpace(At(i)))
            name.Append(At(i));
    name.Append(']');
    name.first = receiver.start;
    name.last = receiver.end();
    (void)keyword;
    RubyToken open;
    for (bool found = false; !found;) {
        const RubyToken x = Next();
        if (x.type >= kRubyTokSymbol && x.type <= kRubyTokFixme) {
            parseCommonTokenType(x);
            if (x.type == kRubyTokHereDocGroup || x.type == kRubyTokRegExp || x.type == kRubyTokFixme)
                continue;
            return true;
        }
        if (x.type == kRubyTokDo || x.type == kRubyTokOpenBrace) {
            open = x;
            found = true;
        } else if (x.type == kRubyTokEOF) {
            PushBack(x);
            return false;
        } else {
            return true;
        }
    }
    RubyToken closing;
    fDepth += 1;
    // kRubyTokClass is passed for both block forms, since ClosesOpener ends nothing for it; the
    // body then stops at the closer that matches do or the brace.
    const bool closed = parseBlock(open, closing, kRubyTokClass,
                                   open.type == kRubyTokDo ? kRubyTokEnd : kRubyTokCloseBrace, kFoldClass);
    fDepth -= 1;
    if (!closed)
        return false;
    if (closing.type == kRubyTokEnd || closing.type == kRubyTokCloseBrace)
        CommitName(name, receiver.start, closing.end() + 1, receiver.start, kEntryClass);
    return true;
}

// --- Methods ------------------------------------------------------------------------

bool RubyParser::parseMethod(const RubyToken& keyword) {
    Name name;
    if (!findNamedFuncName(name) && !findAssignedFuncName(name)) {
        name = Name();
        name.Append("[ anonymous ]");
        name.Widen(keyword);
    }
    RubyToken body;
    if (!parseSignature(body))
        return false;
    RubyToken closing;
    fDepth += 1;
    const bool closed = parseBlock(body, closing, kRubyTokDef, kRubyTokEnd, kFoldMethod);
    fDepth -= 1;
    if (!closed)
        return false;
    // An assigned name lies before def, so the entry starts at whichever comes first and covers
    // its own selection. Without a closing end there is no entry.
    if (closing.type == kRubyTokEnd)
        CommitName(name, std::min(keyword.start, name.first), closing.end() + 1, keyword.start, kEntryMethod);
    return true;
}

// Builds names such as "a", "a.b" or "a::b", alternating between a due part and a separator. The
// token that ends the name is put back for parseSignature. The result is hasPart, so a header
// without a usable name sends parseMethod on to its next attempt.
bool RubyParser::findNamedFuncName(Name& name) {
    bool identDue = true, firstToken = true, afterSeparator = false;
    for (;; firstToken = false) {
        RubyToken x = Next();
        if (IsRubyCommentType(x.type)) {
            parseCommonTokenType(x);
            firstToken = name.length == 0;
            continue;
        }
        if (x.type == kRubyTokFixme) {
            parseCommonTokenType(x);
            return name.hasPart;
        }
        if (identDue) {
            // Behind a separator a keyword is an ordinary method name, as in "def a.end".
            if (x.type == kRubyTokIdentifier || (afterSeparator && IsKeywordType(x.type))) {
                copyTokToNameBuffer(x, name);
                name.hasPart = true;
                identDue = false;
                const RubyToken y = Next();
                // A setter: the "=" has to touch the name, so "def a=(v)" is named "a=". With a
                // space between, the token is not part of the name.
                if (y.type == kRubyTokAssign && y.start == x.end())
                    copyTokToNameBuffer(y, name);
                else
                    PushBack(y);
                continue;
            }
            if ((firstToken && x.type == kRubyTokOpenParen) ||
                (afterSeparator && (x.type == kRubyTokOpenBracket || x.type == kRubyTokOpenParen))) {
                if (!copyGroupToNameBuffer(x, name))
                    return false;
                name.hasPart = true;
                identDue = false;
                continue;
            }
            if (firstToken && (x.type == kRubyTokPunctuation || x.type == kRubyTokOperator || x.type == 19 ||
                               x.type == 20 || x.type == kRubyTokOpenBracket || x.type == kRubyTokLess ||
                               x.type == kRubyTokGreater || x.type == kRubyTokAssign))
                return findOperatorName(x, name);
            PushBack(x);
            return name.hasPart;
        }
        if (x.type == kRubyTokDot || x.type == kRubyTokScope) {
            copyTokToNameBuffer(x, name);
            identDue = true;
            afterSeparator = true;
            continue;
        }
        PushBack(x);
        return name.hasPart;
    }
}

// Names an operator method by its text plus " operator", so "def ==(o)" gives "== operator". False
// leaves the method to the later attempts of parseMethod.
bool RubyParser::findOperatorName(const RubyToken& first, Name& name) {
    auto text = [&](const RubyToken& t) {
        std::u16string s;
        for (SInt32 i = t.start; i < t.end(); ++i)
            s += char16_t(At(i));
        return s;
    };
    std::u16string op;
    RubyToken last = first;
    if (first.type == kRubyTokOpenBracket) {
        const RubyToken close = Next();
        // The brackets must touch, and so must a following "=", for "[]" and "[]=" to be taken as
        // one name.
        if (close.type != kRubyTokCloseBracket || close.start != first.end()) {
            PushBack(close);
            return false;
        }
        op = u"[]";
        last = close;
        const RubyToken assign = Next();
        if ((assign.type == kRubyTokAssign || assign.type == kRubyTokOperator) && assign.length == 1 &&
            At(assign.start) == '=' && assign.start == close.end()) {
            op = u"[]=";
            last = assign;
        } else {
            PushBack(assign);
        }
    } else {
        static const char16_t* const kOperators[] = {u"=",  u"==", u"===", u"=~", u"!",  u"!=", u"!~", u"*",
                                                     u"**", u"+",  u"-",   u"+@", u"-@", u"%",  u"&",  u"/",
                                                     u"^",  u"|",  u"~",   u"<",  u">",  u"<=", u"<<", u">=",
                                                     u">>", u"<=>"};
        const std::u16string t = text(first);
        for (const char16_t* candidate : kOperators)
            if (t == candidate)
                op = t;
        // Text outside the table is still accepted when it starts with "<" or ">".
        if (op.empty() && !t.empty() && (t[0] == '<' || t[0] == '>'))
            op = t;
        if (op.empty())
            return false;
    }
    for (char16_t c : op)
        name.Append(UniChar(c));
    name.Append(" operator");
    // The range covers just the operator in the source, not the added word, so that selecting the
    // entry marks real text.
    name.first = first.start;
    name.last = last.end();
    name.hasPart = true;
    return true;
}

// Looks back for an assignment whose value is this def and takes its left side as the name,
// without blanks and closing brackets. The index m steps past the "=". Running out of history just
// means that there is no such name.
bool RubyParser::findAssignedFuncName(Name& name) {
    try {
        int n = 0;
        if (fTokenizer.prevNonCommentToken(n).type != kRubyTokAssign)
            return false;
        int m = n + 1;
        const RubyToken lhs = fTokenizer.prevLHSAssignmentToken(m);
        if (lhs.type != kRubyTokAssignmentLHS)
            return false;
        name = Name();
        for (SInt32 i = lhs.start; i < lhs.end(); ++i) {
            const UniChar c = At(i);
            if (!IsSpace(c) && c != ']' && c != ')')
                name.Append(c);
        }
        name.first = lhs.start;
        name.last = lhs.end();
        name.hasPart = true;
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

// Finds the token that opens the body. Without brackets that is the first line break or comment.
// With them it is the closer that parseGroup left pushed back; being one character long, it stays
// visible and the fold starts behind it.
bool RubyParser::parseSignature(RubyToken& body) {
    for (;;) {
        const RubyToken x = Next();
        switch (x.type) {
        case kRubyTokNewline:
        case kRubyTokLineComment:
        case kRubyTokCommentBlock:
        case kRubyTokPragma:
            parseCommonTokenType(x);
            body = x;
            return true;
        case kRubyTokOpenParen:
        case kRubyTokOpenBracket:
            if (!parseGroup(x))
                return false;
            body = Next();
            return true;
        case kRubyTokEOF:
            PushBack(x);
            return false;
        default:
            // Parameters, also default values (strings, symbols, literals).
            parseCommonTokenType(x);
            break;
        }
    }
}

// Copies a group in an expression into the name, recursing for inner groups under the nesting
// guard. Comments and line breaks are left out of it. The end of the text also ends the group, and
// is put back for the callers.
bool RubyParser::copyGroupToNameBuffer(const RubyToken& open, Name& name) {
    NestingGuard guard(fNesting);
    if (guard.TooDeep())
        return false;
    copyTokToNameBuffer(open, name);
    for (;;) {
        const RubyToken x = Next();
        switch (x.type) {
        case kRubyTokEOF:
            PushBack(x);
            return true;
        case kRubyTokCloseBracket:
        case kRubyTokCloseParen:
            return true;
        case kRubyTokCloseBrace:
            copyTokToNameBuffer(x, name);
            if (open.type == kRubyTokOpenBrace)
                return true;
            break;
        case kRubyTokOpenBracket:
        case kRubyTokOpenBrace:
        case kRubyTokOpenParen:
            if (!copyGroupToNameBuffer(x, name))
                return false;
            break;
        case kRubyTokCommentBlock:
        case kRubyTokPragma:
            parseCommonTokenType(x);
            break;
        case kRubyTokLineComment:
        case kRubyTokNewline:
            break;
        default:
            copyTokToNameBuffer(x, name);
            break;
        }
    }
}

// --- define_method --------------------------------------------------------------------

bool RubyParser::findNameFromFirstParam(Name& name, bool& paren, int& tokensRead) {
    // Counts tokens drawn from the tokenizer here. A pushed-back token was drawn before, so
    // counting it again would make parseDefineMethod rewind too far.
    auto next = [&] {
        if (!fPushedBack)
            ++tokensRead;
        return Next();
    };
    RubyToken x = next();
    while (IsRubyCommentType(x.type))
        x = next();
    if (x.type == kRubyTokOpenParen) {
        paren = true;
        x = next();
    }
    while (x.type >= kRubyTokHereDocGroup && x.type <= kRubyTokFixme) {
        parseCommonTokenType(x);
        x = next();
    }
    // A literal is the whole name. Otherwise the loop below collects identifiers joined by dots,
    // with any groups behind them.
    if (x.type == kRubyTokSymbol || x.type == kRubyTokSingleString || x.type == kRubyTokDoubleString ||
        x.type == kRubyTokHereDoc) {
        copyTokToNameBuffer(x, name);
        name.hasPart = true;
        return true;
    }
    bool identDue = true;
    for (;; x = next()) {
        if (identDue) {
            if (x.type == kRubyTokIdentifier) {
                copyTokToNameBuffer(x, name);
                name.hasPart = true;
                identDue = false;
                continue;
            }
            if (x.type == kRubyTokComma)
                return name.hasPart;
            return false;
        }
        if (x.type == kRubyTokDot) {
            copyTokToNameBuffer(x, name);
            identDue = true;
            continue;
        }
        if (x.type == kRubyTokOpenBracket || x.type == kRubyTokOpenParen) {
            if (!copyGroupToNameBuffer(x, name))
                return false;
            continue;
        }
        PushBack(x);
        return name.hasPart;
    }
}

bool RubyParser::parseDefineMethod(const RubyToken& keyword) {
    Name name;
    bool paren = false;
    int tokensRead = 0;
    // No name could be read, so the arguments go back to the driver and get their normal folds.
    // The pushed-back token is dropped first, because the rewind delivers it again. If too many
    // tokens were read, they stay consumed.
    if (!findNameFromFirstParam(name, paren, tokensRead)) {
        // Give the tokens back (the ring holds the newest 32 only).
        fPushedBack = false;
        if (tokensRead > 0 && tokensRead < int(RubyTokenizer::kRingSize) - 2)
            fTokenizer.rewind(tokensRead);
        return true;
    }
    fDepth += 1;
    bool made = false;
    // With a parenthesis the remaining arguments are skipped through its closer, so that the next
    // token is the one that may open the body.
    if (!paren || ReadToCloser(kRubyTokCloseParen)) {
        const RubyToken y = Next();
        if (y.type == kRubyTokDo || y.type == kRubyTokColon || y.type == kRubyTokSemicolon ||
            y.type == kRubyTokNewline) {
            RubyToken closing;
            if (parseBlock(y, closing, y.type, kRubyTokEnd, kFoldMethod) && closing.type == kRubyTokEnd) {
                CommitName(name, keyword.start, closing.end() - 1, keyword.start, kEntryMethod);
                made = true;
            }
        } else {
            // Some other token follows, for example a brace. The driver reads it next and folds a
            // brace block as an ordinary one, without an entry.
            PushBack(y);
        }
    }
    fDepth -= 1;
    (void)made;
    return true;
}

// --- Literal and comment folds, special entries -----------------------------------------

void RubyParser::foldString(const RubyToken& token) {
    // A literal on one line has nothing to fold. For the others the fold leaves out the first and
    // last character, so that the quotes stay visible.
    if (token.lineCount < 1)
        return;
    SInt32 start = token.start + 1;
    SInt32 end = token.end() - 1;
    switch (token.type) {
    case kRubyTokSingleString:
    case kRubyTokDoubleString:
        break;
    case kRubyTokRegExp:
        // Flags may follow the closing slash, so the end walks back to it. In "/a\nb/im" the token
        // ends at 7; from 6 the search stops at 4, and the fold covers 1 up to 4.
        while (end > start && At(end) != '/')
            --end;
        break;
    case kRubyTokGenDelim:
        // Here extra is an offset from the token's start: with a value of 2 the fold starts three
        // characters in.
        start = token.start + token.extra + 1;
        break;
    case kRubyTokHereDoc:
    case kRubyTokHereDocGroup:
        // Here extra is a position in the whole text, not an offset, so the token's start is not
        // added.
        start = token.extra + 1;
        end = findEndOfHereDocString(token);
        if (end > start)
            AddFold(start, end - start, kFoldHereDoc);
        return;
    default:
        return;
    }
    if (end > start)
        AddFold(start, end - start, kFoldBlock);
}

// Returns where the text of the last line starts, so that the terminator stays visible. A final
// line break is stepped over first, and a CR LF pair counts as one. For "a\n  EOS\n" at 0 the end
// is 8, the step gives 7, the line starts at 2, and past the blanks the result is 4.
SInt32 RubyParser::findEndOfHereDocString(const RubyToken& token) const {
    SInt32 e = token.end();
    if (e > token.start && IsLineBreak(At(e - 1))) {
        --e;
        if (e > token.start && At(e) == '\n' && At(e - 1) == '\r')
            --e;
    }
    SInt32 lineStart = e;
    while (lineStart > token.start && !IsLineBreak(At(lineStart - 1)))
        --lineStart;
    while (lineStart < e && fUtils.isInlineWhiteChar(At(lineStart)))
        ++lineStart;
    return lineStart;
}

void RubyParser::foldBlockComment(const RubyToken& token) {
    // A run of "#" lines folds from the text position in extra to the end of the token. The other
    // form keeps its first six characters, the length of "=begin", and its last line visible: in
    // "=begin\nx\n=end" the fold covers 6 up to 8. With no line break the length is negative and
    // AddFold drops it.
    if (At(token.start) == '#') {
        AddFold(token.extra, token.end() - token.extra, kFoldComment);
        return;
    }
    SInt32 end = token.end() - 1;
    while (end > token.start && !IsLineBreak(At(end)))
        --end;
    const SInt32 start = token.start + 6;
    AddFold(start, end - start, kFoldComment);
}

// Makes an entry from the text of a comment, leaving out the first prefix characters. The variable
// end is the last character, not one past it, hence the added one for the selection. At most 255
// characters are taken, and an empty text makes no entry.
void RubyParser::addSpecial(const RubyToken& token, UInt32 kind, SInt32 prefix) {
    SInt32 start = token.start + prefix;
    SInt32 end = token.end() - 1;
    if (end < start)
        return;
    UniChar buffer[255];
    const SInt32 length = fUtils.copyCollapsedRangeToBuffer(start, end, buffer, 255);
    if (length <= 0)
        return;
    auto name = Adopt(CFStringCreateWithCharacters(nullptr, buffer, length));
    buildAndCommitFuncEntry(name.Get(), token.start, token.end() + 1, start, end + 1, start, kind, 0);
}

void RubyParser::addFixme(const RubyToken& token) {
    SInt32 at = token.start + 1;
    while (at < token.end() && fUtils.isInlineWhiteChar(At(at)))
        ++at;
    UInt32 kind = 5;
    switch (At(at)) {
    case '!': kind = 9; break;
    case '?': kind = 8; break;
    case 'N': kind = 10; break;
    case 'R': kind = 7; break;
    case 'T': kind = 6; break;
    default: break;
    }
    addSpecial(token, kind, 1);
}

// The local string keeps the name alive until the entry has been handed over.
void RubyParser::CommitName(const Name& name, SInt32 functionStart, SInt32 functionEnd, SInt32 firstChar,
                            UInt32 kind) {
    auto string = name.String();
    buildAndCommitFuncEntry(string.Get(), functionStart, functionEnd, name.first, name.last, firstChar, kind, 0);
}

// The name has to be stored first, because the entry refers to it by offset and length. If storing
// fails or a callback is missing, no entry is made and the scan goes on.
void RubyParser::buildAndCommitFuncEntry(CFStringRef name, SInt32 functionStart, SInt32 functionEnd,
                                         SInt32 selStart, SInt32 selEnd, SInt32 firstChar, UInt32 kind,
                                         UInt32 flags) {
    if (!name || !fCallbacks.addCFStringToTokenBuffer || !fCallbacks.addProcToList)
        return;
    UInt32 offset = 0;
    if (fCallbacks.addCFStringToTokenBuffer(fTokens, name, &offset) != noErr)
        return;
    const SInt32 textLength = SInt32(fBlock.textLength);
    XQLMProcInfo entry{};
    // Limits are applied before the casts, as a negative value would turn into a huge unsigned
    // one. Callers may pass one position too many: in a text of 100 characters that closes with
    // the end token, they pass 101 and 100 is stored.
    entry.start = UInt32(std::max(functionStart, SInt32(0)));
    entry.end = UInt32(std::min(std::max(functionEnd, functionStart), textLength));
    entry.selectionStart = UInt32(std::max(selStart, SInt32(0)));
    entry.selectionEnd = UInt32(std::max(selEnd, selStart));
    entry.firstVisible = UInt32(std::max(firstChar, SInt32(0)));
    entry.depth = UInt32(fDepth);
    entry.kind = kind;
    entry.flags = flags;
    entry.nameOffset = offset;
    entry.nameLength = UInt32(CFStringGetLength(name));
    (void)fCallbacks.addProcToList(fFunctions, &entry, nullptr);
}
