/*
 * Walks the token stream once by recursive descent and sends folds and function entries to the
 * host as each construct ends. The top-level loop hands bracket groups, indented blocks and
 * definitions to methods that call each other for nested ones, and each passes back the text
 * offset it reached, from which fold and entry ends are worked out. One token can be put back: an
 * inner level that meets the end of the text puts it back, so the levels around it see it too and
 * unwind. The depth count, the put-back token and the tokenizer's group flag are shared by all
 * levels.
 */
#include "Python/PythonParser.h"

#include "foundation/ObjectRef.h"
#include "textengine/CLanguageModule.h"

namespace {

constexpr UInt32 kFoldOther = 1;
constexpr UInt32 kFoldDefinition = 3;
constexpr UInt32 kFoldBlockComment = 6;
constexpr UInt32 kFoldString = 7;
constexpr UInt32 kEntryFunction = 0;
constexpr UInt32 kEntryMark = 2;
constexpr UInt32 kEntryClass = 197;
constexpr long kNameCapacity = 255;

// Includes the form feed, which rightTrimByIndex does not skip.
bool IsBlankOrBreak(UniChar c) { return c == ' ' || c == '\t' || c == '\n' || c == 0x0C || c == '\r'; }

}  // namespace

// fUtils is built from fIterator, and members are initialised in declaration order, so the header
// must keep fIterator ahead of fUtils.
PythonParser::PythonParser(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block),
      fCallbacks(callbacks),
      fIterator(block),
      fUtils(block, callbacks, fIterator),
      fTokenizer(block, callbacks) {}

// The reference is to fCurrent and is overwritten by the next call, so callers that read on keep a
// copy.
const PythonToken& PythonParser::nextToken() {
    if (fHasRewound) {
        fHasRewound = false;
        fCurrent = fRewound;
    } else {
        fCurrent = fTokenizer.nextToken();
    }
    return fCurrent;
}

// There is a single slot: a second call before nextToken would drop the first token. The tokenizer
// itself does not move back.
void PythonParser::rewindTokenizer(const PythonToken& token) {
    fRewound = token;
    fHasRewound = true;
}

OSErr PythonParser::parse() {
    // Offset of the colon that may open the next indented block; 0 means none, and the fold start
    // is then found from the indent itself.
    SInt32 colon = 0;
    for (;;) {
        const PythonToken token = nextToken();
        if (token.type == kPythonTokenEOF)
            return noErr;
        SInt32 end = 0;
        // Runs before the colon is touched, so a comment or blank line between a colon and its
        // block keeps the colon, while a string clears it.
        if (parseCommonTokenType(token, end)) {
            if (token.type == kPythonTokenString || token.type == kPythonTokenTripleString)
                colon = 0;
            continue;
        }
        if (token.type == kPythonTokenColon) {
            colon = token.start;
            continue;
        }
        // A line break and the indent stand between a colon and its block, so they must not clear
        // it.
        if (token.type != kPythonTokenNewline && token.type != kPythonTokenIndent)
            colon = 0;
        switch (token.type) {
        case kPythonTokenIndent: {
            PythonToken endToken;
            parseIndentedBlock(token, colon, endToken, end, kFoldOther);
            break;
        }
        case kPythonTokenOpenBracket:
        case kPythonTokenOpenBrace:
            // False means the text ended inside the group, so nothing is left to read.
            if (!parseAndFoldGroup(token, end))
                return noErr;
            break;
        case kPythonTokenOpenParen:
            if (!parseGroup(token, end))
                return noErr;
            break;
        case kPythonTokenDef:
            parseMethod(token, end);
            break;
        case kPythonTokenClass:
            parseClass(token, end);
            break;
        default:
            break;
        }
    }
}

// Returns true when the token is fully dealt with. Only strings move end; comments and marks leave
// it alone, so a comment after the last statement does not lengthen the block around it.
bool PythonParser::parseCommonTokenType(const PythonToken& token, SInt32& end) {
    switch (token.type) {
    case kPythonTokenBlankLines:
    case kPythonTokenDecorator:
    case kPythonTokenLineComment:
        return true;
    case kPythonTokenString:
    case kPythonTokenTripleString:
        if (token.lineCount > 0)
            foldString(token);
        if (token.type == kPythonTokenTripleString && fUtils.tripleStringIsHTML(token, token.extra))
            scanEmbeddedHTML(token);
        end = token.end();
        return true;
    case kPythonTokenBlockComment:
        foldBlockComment(token);
        return true;
    case kPythonTokenPragma:
        addPragma(token);
        return true;
    default:
        return false;
    }
}

void PythonParser::scanEmbeddedHTML(const PythonToken& token) {
    SInt32 start = 0, length = 0;
    fUtils.tripleStringBody(token, token.extra, &start, &length);
    (void)fCallbacks.scanEmbeddedFunctions('HTML', &fBlock, start, length);
}

// Reads up to the matching closer and returns false if the text ends first. Other closers, colons
// and keywords inside the group are passed over.
bool PythonParser::parseGroup(const PythonToken& open, SInt32& end) {
    const bool wasInGroup = fTokenizer.inGroup();
    fTokenizer.setInGroup(true);
    // Relies on each closing bracket's enumerator coming directly after its opening one in
    // PythonTokenType.
    const PythonTokenType closer = PythonTokenType(open.type + 1);
    bool closed = false;
    for (;;) {
        const PythonToken token = nextToken();
        if (token.type == closer) {
            end = token.end();
            closed = true;
            break;
        }
        if (parseCommonTokenType(token, end))
            continue;
        if (token.type == kPythonTokenOpenBracket || token.type == kPythonTokenOpenBrace) {
            if (!parseAndFoldGroup(token, end))
                break;
        } else if (token.type == kPythonTokenOpenParen) {
            if (!parseGroup(token, end))
                break;
        } else if (token.type == kPythonTokenEOF) {
            rewindTokenizer(token);
            break;
        }
    }
    // Only the outermost group clears the flag; an inner one clearing it would make the tokenizer
    // leave group mode while a bracket is still open.
    if (!wasInGroup)
        fTokenizer.setInGroup(false);
    return closed;
}

bool PythonParser::parseAndFoldGroup(const PythonToken& open, SInt32& end) {
    if (!parseGroup(open, end))
        return false;
    // The fold lies between the brackets. For "[", a break, "1", a break and "]" from offset 0,
    // open.end() is 1 and end is 5, so it starts at 1 with length 3.
    if (HasLineBreak(open.end(), end))
        AddFold(open.end(), end - open.end() - 1, kFoldOther);
    return true;
}

bool PythonParser::endSignatureAt(const PythonToken& token) {
    if (token.type != kPythonTokenEOF)
        return true;
    rewindTokenizer(token);
    return false;
}

// Parts not reached keep their empty type, which the callers test. False means the text ended
// first and no entry is made; an unclosed parameter group still gives true, so the name read so
// far is reported.
bool PythonParser::parseSignature(PythonToken& name, PythonToken& colon, PythonToken& body, SInt32& end,
                                  bool& oneLine) {
    oneLine = false;
    PythonToken token = nextToken();
    if (token.type != kPythonTokenIdentifier)
        return endSignatureAt(token);
    name = token;
    end = token.end();
    token = nextToken();
    if (token.type == kPythonTokenOpenParen) {
        if (!parseGroup(token, end))
            return true;
        token = nextToken();
    }
    if (token.type != kPythonTokenColon)
        return endSignatureAt(token);
    colon = token;
    end = token.end();
    for (;;) {
        token = nextToken();
        if (token.type == kPythonTokenNewline || parseCommonTokenType(token, end))
            continue;
        break;
    }
    if (token.type == kPythonTokenIndent) {
        body = token;
        return true;
    }
    // The first token of a body without an indent goes back, so that the caller or the main loop
    // reads it as ordinary text.
    rewindTokenizer(token);
    if (token.type == kPythonTokenEOF)
        return false;
    end = token.end();
    oneLine = true;
    return true;
}

void PythonParser::parseDefinitionBody(const PythonToken& colon, const PythonToken& body, SInt32& end) {
    if (colon.type != kPythonTokenColon || body.type != kPythonTokenIndent)
        return;
    // Definitions inside the body are reported one level deeper. The count must be back down
    // before the caller commits its own entry, which therefore follows the nested ones.
    fDepth += 1;
    PythonToken endToken;
    parseIndentedBlock(body, colon.end(), endToken, end, kFoldDefinition);
    fDepth -= 1;
}

void PythonParser::commitDefinition(const PythonToken& keyword, const PythonToken& name, SInt32 end,
                                    const char* prefix, UInt32 kind) {
    if (name.type != kPythonTokenIdentifier)
        return;
    // The string helper is given the offset of the last unit, not the one after it: a one-letter
    // name at 4 gives 4 and 4.
    SInt32 nameStart = name.start, nameEnd = name.end() - 1;
    auto text = Adopt(fUtils.createCFStringFromOffsetsWithPrefix(nameStart, nameEnd, kNameCapacity, prefix));
    buildAndCommitFuncEntry(text.Get(), keyword.start, end + 1, name.start, name.end(), keyword.start, kind, 0);
}

void PythonParser::parseMethod(const PythonToken& def, SInt32& end) {
    PythonToken name, colon, body;
    bool oneLine = false;
    if (!parseSignature(name, colon, body, end, oneLine))
        return;
    if (!oneLine)
        parseDefinitionBody(colon, body, end);
    commitDefinition(def, name, end, "", kEntryFunction);
}

void PythonParser::parseClass(const PythonToken& klass, SInt32& end) {
    PythonToken name, colon, body;
    bool oneLine = false;
    if (!parseSignature(name, colon, body, end, oneLine))
        return;
    if (oneLine) {
        // Reads the rest of the line so that the entry covers it. A comment or mark is put back
        // for the caller to fold or list, and the entry ends before it.
        for (;;) {
            const PythonToken token = nextToken();
            if (token.type == kPythonTokenNewline) {
                end = token.start;
                break;
            }
            if (token.type == kPythonTokenLineComment || token.type == kPythonTokenBlockComment ||
                token.type == kPythonTokenPragma || token.type == kPythonTokenEOF) {
                rewindTokenizer(token);
                end = token.start;
                break;
            }
        }
    } else {
        parseDefinitionBody(colon, body, end);
    }
    commitDefinition(klass, name, end, "class ", kEntryClass);
}

// Called with the indent already read; it uses up the matching dedent, so each nested call leaves
// its parent at the right level. max collects the furthest end of the contents, and end only ever
// grows.
void PythonParser::parseIndentedBlock(const PythonToken& body, SInt32 start, PythonToken& endToken, SInt32& end,
                                      UInt32 foldKind) {
    SInt32 colon = 0;
    SInt32 max = 0;
    for (;;) {
        const PythonToken token = nextToken();
        if (parseCommonTokenType(token, max)) {
            if (token.type == kPythonTokenString || token.type == kPythonTokenTripleString)
                colon = 0;
            continue;
        }
        bool ended = false;
        switch (token.type) {
        case kPythonTokenIndent: {
            PythonToken nestedEnd;
            parseIndentedBlock(token, colon, nestedEnd, max, kFoldOther);
            // The nested call has put the end of the text back, so this level stops as well and
            // passes it outwards.
            if (nestedEnd.type == kPythonTokenEOF) {
                endToken = nestedEnd;
                ended = true;
            }
            break;
        }
        case kPythonTokenDedent:
            endToken = token;
            ended = true;
            break;
        case kPythonTokenOpenBracket:
        case kPythonTokenOpenBrace:
            colon = 0;
            ended = !parseAndFoldGroup(token, max);
            break;
        case kPythonTokenOpenParen:
            colon = 0;
            ended = !parseGroup(token, max);
            break;
        case kPythonTokenColon:
            colon = token.start;
            max = max > token.end() ? max : token.end();
            break;
        case kPythonTokenDef:
        case kPythonTokenClass:
            if (token.type == kPythonTokenDef)
                parseMethod(token, max);
            else
                parseClass(token, max);
            colon = 0;
            // Covers at least the keyword when no name follows it and the signature leaves max
            // unchanged.
            max = max > token.end() ? max : token.end();
            break;
        case kPythonTokenEOF:
            rewindTokenizer(token);
            endToken = token;
            ended = true;
            break;
        default:
            colon = 0;
            max = max > token.end() ? max : token.end();
            break;
        }
        if (ended)
            break;
    }
    // A group cut off by the end of the text stops the loop without setting endToken; the put-back
    // token is that end, and without it no fold would be added.
    if (endToken.type == kPythonTokenNone && fHasRewound)
        endToken = fRewound;
    addTypedBlockFold(body, start, endToken, max, foldKind);
    end = end > max ? end : max;
}

void PythonParser::addTypedBlockFold(const PythonToken& body, SInt32 start, const PythonToken& endToken,
                                     SInt32 max, UInt32 kind) {
    if (endToken.type != kPythonTokenDedent && endToken.type != kPythonTokenEOF)
        return;
    // Steps back over blanks to the last visible unit and starts the fold just after it. With "if
    // x:" at offset 0 the colon is at 4, so the fold starts at 5 and the header line stays in
    // view.
    SInt32 n = start != 0 ? start : body.start - 1;
    if (n > 0) {
        while (n > 0 && IsBlankOrBreak(fIterator.UnitAtOffset(n)))
            --n;
        ++n;
    }
    // When nothing moved max past the fold start, as in a body of comments alone, the ending
    // token's start bounds the fold instead.
    const SInt32 e = n < max ? max : endToken.start;
    SInt32 last = (e < SInt32(fBlock.textLength) ? e : SInt32(fBlock.textLength)) - 1;
    last = rightTrimByIndex(n, last);
    if (HasLineBreak(n, last + 1))
        AddFold(n, last - n + 1, kind);
}

// Takes and returns the offset of a last unit, not an end. Only a line break moves it, so trailing
// blank lines go but blanks ending the last text line stay: "y", a space, a break and two spaces
// give 1 from 4.
SInt32 PythonParser::rightTrimByIndex(SInt32 from, SInt32 to) const {
    if (from >= to)
        return to;
    for (SInt32 i = to; i > from; --i) {
        const UniChar c = fIterator.UnitAtOffset(i);
        if (c == '\n' || c == '\r')
            to = i - 1;
        else if (c != ' ' && c != '\t')
            break;
    }
    return to;
}

bool PythonParser::HasLineBreak(SInt32 from, SInt32 to) const {
    for (SInt32 i = from; i < to; ++i) {
        const UniChar c = fIterator.UnitAtOffset(i);
        if (c == '\n' || c == '\r')
            return true;
    }
    return false;
}

void PythonParser::AddFold(SInt32 start, SInt32 length, UInt32 kind) {
    (void)fCallbacks.addFoldRange(start, length, kind);
}

void PythonParser::foldString(const PythonToken& token) {
    SInt32 start = token.start, length = token.length;
    if (token.type == kPythonTokenTripleString) {
        const SInt32 open = token.start + token.extra;
        const SInt32 end = token.end();
        // Opening and closing quotes need six units together; with fewer, the two comparisons
        // below would overlap.
        if (token.length - token.extra < 6)
            return;
        for (SInt32 i = 0; i < 3; ++i)
            if (fIterator.UnitAtOffset(open + i) != fIterator.UnitAtOffset(end - 3 + i))
                return;
        // Folds only the text between the quotes. With a one-letter prefix at 10 and length 10,
        // the quotes open at 11, and the fold starts at 14 with length 3.
        start = open + 3;
        length = end - 3 - start;
    } else if (fIterator.UnitAtOffset(token.start + token.extra) != fIterator.UnitAtOffset(token.end() - 1)) {
        return;
    }
    // A lone quote matches itself in the comparison above; the length test drops it. A fold of a
    // plain string covers the whole token, prefix and quotes included.
    if (length > 1 && token.lineCount >= 1)
        AddFold(start, length, kFoldString);
}

void PythonParser::foldBlockComment(const PythonToken& token) {
    if (token.lineCount <= 0)
        return;
    // Keeps the first comment line visible. For a comment at 0 of length 9 whose first line breaks
    // at 3, e2 is 2 and the fold starts at 3 with length 6.
    const SInt32 e = fUtils.findLineEndAfterIndex(token.start);
    const SInt32 e2 = rightTrimByIndex(token.start, e);
    AddFold(e2 + 1, token.start + token.length - e2 - 1, kFoldBlockComment);
}

void PythonParser::addPragma(const PythonToken& token) {
    SInt32 start = token.start + token.extra;
    SInt32 end = token.end();
    while (end > start && fUtils.isInlineWhiteChar(fIterator.UnitAtOffset(end - 1)))
        --end;
    // A mark with no text after trimming gets no entry.
    if (end <= start)
        return;
    SInt32 last = end - 1;
    auto text = Adopt(fUtils.createCFStringFromOffsets(start, last, kNameCapacity));
    const SInt32 functionEnd = token.end() + 1 > 1 ? token.end() + 1 : 1;
    buildAndCommitFuncEntry(text.Get(), token.start, functionEnd, token.start + token.extra, end, token.start,
                            kEntryMark, 0);
}

OSErr PythonParser::buildAndCommitFuncEntry(CFStringRef name, SInt32 functionStart, SInt32 functionEnd,
                                            SInt32 selStart, SInt32 selEnd, SInt32 firstChar, UInt32 kind,
                                            UInt32 flags) {
    if (!name)
        return paramErr;
    // The name must be stored first, since the entry refers to it by offset and length. If storing
    // fails, this entry is left out; the callers ignore the result and the parse goes on.
    UInt32 offset = 0;
    const OSErr err = fCallbacks.addCFStringToTokenBuffer(fBlock.data.scanFunctions.tokens, name, &offset);
    if (err != noErr)
        return err;
    XQLMProcInfo entry{};
    entry.start = UInt32(functionStart);
    entry.end = UInt32(functionEnd);
    entry.selectionStart = UInt32(selStart);
    entry.selectionEnd = UInt32(selEnd);
    entry.firstVisible = UInt32(firstChar);
    entry.depth = UInt32(fDepth);
    entry.kind = kind;
    entry.flags = flags;
    entry.nameOffset = offset;
    entry.nameLength = UInt32(CFStringGetLength(name));
    (void)fCallbacks.addProcToList(fBlock.data.scanFunctions.functions, &entry, nullptr);
    return noErr;
}
