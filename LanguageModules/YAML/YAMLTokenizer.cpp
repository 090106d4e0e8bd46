/*
 * Reads the text from left to right, one token per call of nextToken. findNextToken tries its
 * cases in a fixed order, hands longer constructs to the get methods and records the result in the
 * history, whose newest entry in turn decides whether a line break is reported. Token sets the
 * reading position behind what it returns, so the next call goes on from there. The innermost
 * entry of the indentation stack also bounds block scalars and single-quoted strings.
 */
#include "YAML/YAMLTokenizer.h"

#include <algorithm>

// fUtils works on a reference to fIterator, so each skip it makes moves the tokenizer's own
// position.
YAMLTokenizer::YAMLTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start,
                             SInt32 end)
    : fIterator(block, std::max(start, SInt32(0))),
      fEnd(std::min(end, SInt32(block.text ? block.textLength : 0))),
      fUtils(block, callbacks, fIterator) {
    // Gives the first line-end test and the first prevToken(1) something to read. Its length of 0
    // keeps the run scanner from taking it for a key.
    fHistory.Push(YAMLToken(kYamlBOF, std::max(start, SInt32(0)), 0));
}

// The result refers into the history, so a caller that needs the token beyond later calls should
// copy it, as the run scanner does.
const YAMLToken& YAMLTokenizer::nextToken(bool flow) {
    fHistory.Push(findNextToken(flow));
    return fHistory[1];
}

YAMLToken YAMLTokenizer::Token(YamlTokenType type, SInt32 start, SInt32 end, SInt32 lines) {
    // The end is held between start and fEnd, so the get methods may pass an end that a skip or a
    // fixed width carried too far: a three-character marker cannot reach behind the range.
    end = std::max(std::min(end, fEnd), start);
    SetPos(end);
    YAMLToken token(type, start, end - start);
    token.lines = lines;
    return token;
}

YAMLToken YAMLTokenizer::findNextToken(bool flow) {
    for (;;) {
        // 1. Outside the text.
        if (Pos() < 0 || Pos() >= fEnd) {
            SetPos(fEnd);
            return YAMLToken(kYamlEOF, fEnd, 0);
        }
        const UniChar c = C(Pos());
        // 2. A line end.
        const YamlTokenType newest = fHistory[1].type;
        // A comment token already includes its line break, so a break right behind one belongs to
        // a blank line. It gets no token and is passed by the skip below, as is a break behind a
        // line end.
        if (Pos() != 0 && IsLineBreakChar(c) && newest != kYamlLineEnd && newest != kYamlComment &&
            newest != kYamlCommentBlock && newest != kYamlMarkComment) {
            SInt32 end = Pos();
            while (end < fEnd && IsLineBreakChar(C(end)))
                ++end;
            return Token(kYamlLineEnd, Pos(), end);
        }
        // 3. Blank lines.
        SInt32 count = 0;
        fUtils.skipBlankLines(count);
        if (Pos() >= fEnd) {
            SetPos(fEnd);
            return YAMLToken(kYamlEOF, fEnd, 0);
        }
        // 4. Indentation.
        YAMLToken token;
        // Line starts mean nothing inside a flow collection, so its leading spaces are skipped
        // like others and the indentation stack stays as it was.
        if (!flow && AtLineStart() && getIndentToken(token))
            return token;
        // 5. The character here.
        const SInt32 at = Pos();
        const UniChar here = C(at);
        switch (here) {
        case ' ':
        case '\t':
            // C gives 0 from fEnd on, which ends the loop without a bounds test.
            while (C(Pos()) == ' ' || C(Pos()) == '\t')
                SetPos(Pos() + 1);
            continue;
        case '!':
            return getNodeTagToken(at);
        case '"':
        case '\'':
            return getQuotedToken(at);
        case '#':
            return getCommentToken(at);
        // A "%" that starts no directive falls through and is read as a plain scalar.
        case '%':
            if (AtLineStart() && getDirectiveToken(at, token))
                return token;
            break;
        case ':':
            return Token(kYamlColon, at, at + 1);
        case '?':
            return Token(kYamlQuestion, at, at + 1);
        case '[':
            return Token(kYamlOpenBracket, at, at + 1);
        case ']':
            return Token(kYamlCloseBracket, at, at + 1);
        case '{':
            return Token(kYamlOpenBrace, at, at + 1);
        case '}':
            return Token(kYamlCloseBrace, at, at + 1);
        default:
            break;
        }
        // A NUL or a line-break character inside the text is one character
        // of its own, so that the reading goes on behind it.
        if (IsLineBreakChar(here))
            return Token(kYamlOperator, at, at + 1);
        // Block scalars exist in block context only, so the flow case has to return before ">" and
        // "|" are tested below.
        if (flow)
            return isFlowOperator(at) ? getOperatorToken(at) : getIdentifierToken(at, true);
        if (here == '>')
            return getBlockScalarToken(at, kYamlFolded);
        if (here == '|')
            return getBlockScalarToken(at, kYamlLiteral);
        return isBlockOperator(at) ? getOperatorToken(at) : getIdentifierToken(at, false);
    }
}

bool YAMLTokenizer::getIndentToken(YAMLToken& token) {
    SInt32 lineStart = Pos();
    // One line can need several calls, since each dedent closes a single level and leaves the
    // position at the line start. The measurement is kept for those calls.
    if (lineStart != fMeasuredLine) {
        SInt32 spaces = 0;
        for (;;) {
            while (C(lineStart + spaces) == ' ')
                ++spaces;
            if (lineStart + spaces >= fEnd || !IsLineBreakChar(C(lineStart + spaces)))
                break;
            // A line of spaces only says nothing about the indentation.
            lineStart += spaces + 1;
            spaces = 0;
        }
        fMeasuredLine = lineStart;
        fMeasuredSpaces = spaces;
        SetPos(lineStart);
    }
    const SInt32 spaces = fMeasuredSpaces;
    // The end of the text gives just the EOF token; levels still open get no dedents of their own.
    if (lineStart + spaces >= fEnd) {
        SetPos(fEnd);
        token = YAMLToken(kYamlEOF, fEnd, 0);
        return true;
    }
    // A comment line neither opens nor closes a level, however far it is indented. The position
    // moves to "#" so that the comment is read next.
    if (C(lineStart + spaces) == '#') {
        SetPos(lineStart + spaces);
        return false;
    }
    if (spaces > Innermost()) {
        fIndents.push_back(spaces);
        token = Token(kYamlIndent, lineStart, lineStart + spaces);
        return true;
    }
    if (spaces == Innermost()) {
        SetPos(lineStart);
        return false;
    }
    // With 0, 2, 4 on the stack, a line without indentation gives two dedents, then the equal case
    // lets its content be read. A line with three spaces gives one dedent, then an indent to 3.
    // The 0 at the bottom is never popped, because no line has fewer spaces, so Innermost always
    // has an entry.
    fIndents.pop_back();
    SetPos(lineStart);
    token = YAMLToken(kYamlDedent, lineStart, 0);
    return true;
}

bool YAMLTokenizer::isOperator(SInt32 at) const {
    const UniChar c = C(at), next = C(at + 1);
    switch (c) {
    case '!':
    case '[':
    case '{':
    case '|':
        return true;
    case '&':
    case '*':
        // A lone "&" or "*" before a space or a line end names nothing and stays part of a plain
        // scalar.
        return !IsSpaceOrBreakAt(at + 1);
    case ':':
    case '?':
        return IsSpaceOrBreakAt(at + 1);
    case '>':
        return next == '+' || next == '-' || (next >= '0' && next <= '9') || next == '\r' || next == '\n' ||
               next == ' ';
    default:
        return false;
    }
}

bool YAMLTokenizer::isFlowOperator(SInt32 at) const {
    const UniChar c = C(at);
    return c == ',' || c == ']' || c == '}' || isOperator(at);
}

// Adds to isOperator what counts in block context alone: a dash or comma before a space or line
// end, and three dashes or dots in a row. In "-1" the dash therefore begins a plain scalar.
bool YAMLTokenizer::isBlockOperator(SInt32 at) const {
    const UniChar c = C(at), next = C(at + 1);
    if ((c == ',' || c == '-') && IsSpaceOrBreakAt(at + 1))
        return true;
    if ((c == '-' || c == '.') && next == c && C(at + 2) == c)
        return true;
    if ((c == '>' || c == '|') && (next == '\r' || next == '\n' || next == ' ' || next == '+' || next == '-'))
        return true;
    return isOperator(at);
}

YAMLToken YAMLTokenizer::getOperatorToken(SInt32 at) {
    const UniChar c = C(at), next = C(at + 1);
    switch (c) {
    case '!':
        return getNodeTagToken(at);
    case '&':
    case '*': {
        SInt32 end = at + 1;
        // The name ends at the characters set in YAMLTextUtils::initBreaks, so in "[*a, b]" the
        // alias is "*a" and the comma becomes a token of its own.
        while (end < fEnd && !fUtils.isBreakChar(C(end)) && !IsLineBreakChar(C(end)))
            ++end;
        return Token(c == '&' ? kYamlAnchor : kYamlAlias, at, end);
    }
    case ',':
        // The run scanner looks for kYamlComma, which needs a space or tab behind the comma. Other
        // commas reach the host as code with the next fill.
        return Token(next == ' ' || next == '\t' ? kYamlComma : kYamlOperator, at, at + 1);
    case '-':
    case '.':
        if (next == c && C(at + 2) == c)
            return Token(kYamlDocumentMarker, at, at + 3);
        if (c == '-' && IsSpaceOrBreakAt(at + 1))
            return Token(kYamlSequenceEntry, at, at + 1);
        return Token(kYamlOperator, at, at + 1);
    case ':':
        return Token(next == '\r' || next == '\n' || next == ' ' ? kYamlColon : kYamlOperator, at, at + 1);
    case '>':
    case '|': {
        SInt32 end = at + 1;
        while (C(end) >= '0' && C(end) <= '9' && end < fEnd)
            ++end;
        return Token(kYamlBlockIndicator, at, end);
    }
    case '[':
        return Token(kYamlOpenBracket, at, at + 1);
    case ']':
        return Token(kYamlCloseBracket, at, at + 1);
    case '{':
        return Token(kYamlOpenBrace, at, at + 1);
    case '}':
        return Token(kYamlCloseBrace, at, at + 1);
    default:
        return Token(kYamlOperator, at, at + 1);
    }
}

// A colon ends the scalar only before a space or a line end: "a:b: 1" gives "a:b". In flow context
// a comma or closer ends it too. In block context so does " #", whose space stays in the scalar,
// so that the next token starts at the comment. The tests with end > at keep the first character
// in the token, whatever it is.
YAMLToken YAMLTokenizer::getIdentifierToken(SInt32 at, bool flow) {
    const UniChar first = C(at);
    if (first == '"' || first == '\'')
        return getQuotedToken(at);
    if (first == '>' || first == '|')
        return Token(kYamlPlainScalar, at, at + 1);
    SInt32 end = at;
    while (end < fEnd) {
        const UniChar c = C(end);
        if (IsLineBreakChar(c))
            break;
        if (c == ':' && IsSpaceOrBreakAt(end + 1) && end > at)
            break;
        if (!flow && c == ' ' && C(end + 1) == '#') {
            ++end;
            break;
        }
        if (flow && end > at && (c == ',' || c == ']' || c == '}'))
            break;
        ++end;
    }
    return Token(kYamlPlainScalar, at, std::max(end, at + 1));
}

YAMLToken YAMLTokenizer::getQuotedToken(SInt32 at) {
    SetPos(at);
    if (C(at) == '"')
        fUtils.skipDoubleQuotedString();
    else
        fUtils.skipSingleQuotedString(Innermost());
    // At least the opening quote is taken, so that the reading always moves on.
    return Token(kYamlQuoted, at, std::max(Pos(), at + 1));
}

// Joins following lines that hold a comment after optional spaces into one token: "# a\n  # b" is
// a single kYamlCommentBlock. An empty line ends the block. The count only chooses the type and is
// not stored in the token.
YAMLToken YAMLTokenizer::getCommentToken(SInt32 at) {
    SInt32 end = at;
    SInt32 lines = 0;
    for (;;) {
        while (!IsBreakAt(end))
            ++end;
        ++lines;
        if (end >= fEnd)
            break;
        ++end;  // the line break
        SInt32 next = end;
        while (C(next) == ' ')
            ++next;
        end = next;
        if (C(next) != '#' || next >= fEnd)
            break;
    }
    return Token(lines > 1 ? kYamlCommentBlock : kYamlComment, at, end);
}

// When this returns false, neither the position nor the token has changed, and the caller relies
// on that to go on reading at the same "%".
bool YAMLTokenizer::getDirectiveToken(SInt32 at, YAMLToken& token) {
    const UniChar next = C(at + 1);
    if (next == ' ' || next == '\t' || next == '#' || IsBreakAt(at + 1))
        return false;
    SInt32 end = at + 1;
    while (!IsBreakAt(end) && C(end) != '#')
        ++end;
    token = Token(kYamlDirective, at, end < fEnd ? end + 1 : end);
    return true;
}

YAMLToken YAMLTokenizer::getNodeTagToken(SInt32 at) {
    SInt32 end = at + 1;
    if (C(end) == '!')
        ++end;
    // The form in angle brackets runs to ">" and may hold spaces, while the others end at the
    // first space or tab: "!!str x" gives "!!str". Neither form crosses a line end, so an unclosed
    // "<" costs one line at most.
    if (C(end) == '<') {
        while (!IsBreakAt(end) && C(end) != '>')
            ++end;
        if (C(end) == '>')
            ++end;
    } else {
        while (!IsBreakAt(end) && C(end) != ' ' && C(end) != '\t')
            ++end;
    }
    return Token(kYamlTag, at, end);
}

YAMLToken YAMLTokenizer::getBlockScalarToken(SInt32 at, YamlTokenType type) {
    SetPos(at);
    SInt32 lines = 0;
    // The result of the skip is not needed: the iterator's new position gives the token's end, and
    // lines goes into the token.
    fUtils.skipBlockLiteralOrFolded(Innermost(), lines);
    return Token(type, at, std::max(Pos(), at + 1), lines);
}
