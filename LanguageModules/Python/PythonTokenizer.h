#pragma once
// PythonTokenizer: cuts the gapped document text into the tokens that
// colouring, folding and the function list need (strings, comments, marks,
// numbers, decorators, brackets, colons, def and class, identifiers, line
// ends, blank lines and indentation) and steps over everything else. It
// lives one message, owned by the scanner or parser on the entry's stack;
// the indentation stack and the 32-token history are its only state.

#include "Python/PythonTextUtils.h"
#include "SharedSources/History.h"

#include <vector>

enum PythonTokenType : SInt32 {
    kPythonTokenNone = 0,
    kPythonTokenBOF = -2,
    kPythonTokenEOF = -1,
    kPythonTokenBlankLines = 2,
    kPythonTokenNewline = 3,
    kPythonTokenIndent = 4,
    kPythonTokenDedent = 5,
    kPythonTokenIdentifier = 8,
    kPythonTokenOpenBracket = 12,
    kPythonTokenCloseBracket = 13,
    kPythonTokenOpenBrace = 14,
    kPythonTokenCloseBrace = 15,
    kPythonTokenOpenParen = 16,
    kPythonTokenCloseParen = 17,
    kPythonTokenPeriod = 18,
    kPythonTokenColon = 20,
    kPythonTokenSemicolon = 21,
    kPythonTokenDecorator = 22,
    kPythonTokenDef = 23,
    kPythonTokenClass = 24,
    kPythonTokenString = 25,
    kPythonTokenTripleString = 26,
    kPythonTokenNumber = 27,
    kPythonTokenBlockComment = 28,
    kPythonTokenLineComment = 29,
    kPythonTokenPragma = 30,
};

struct PythonToken {
    SInt32 start = 0;
    SInt32 length = 0;
    PythonTokenType type = kPythonTokenNone;
    SInt32 lineCount = 0;  // line breaks inside; 1 for a mark
    SInt32 extra = 0;      // a string's prefix letters; a mark's text offset

    PythonToken() = default;
    PythonToken(PythonTokenType type, SInt32 start, SInt32 length) : start(start), length(length), type(type) {}
    // Ends at the iterator: start = its offset - length.
    PythonToken(const XQLMTextIterator& at, PythonTokenType type, SInt32 length, SInt32 lineCount = 0,
                SInt32 extra = 0)
        : start(at.Offset() - length), length(length), type(type), lineCount(lineCount), extra(extra) {}

    PythonTokenType getType() const { return type; }
    SInt32 countLines() const { return lineCount; }
    SInt32 getExtra() const { return extra; }
    void setExtra(SInt32 value) { extra = value; }
    SInt32 end() const { return start + length; }
};

class PythonTokenizer {
public:
    // The whole text from offset 0 (the parser's form).
    PythonTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);
    // From offset from to the end of the text (the scanner's form).
    PythonTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 from, SInt32 to);

    // The next token; the reference is good until the next call.
    const PythonToken& nextToken();
    void setInGroup(bool inGroup) { fInGroup = inGroup; }
    bool inGroup() const { return fInGroup; }
    PythonTextUtils& textUtils() { return fUtils; }

private:
    bool Produce(const PythonToken& token);
    bool AtLineStart() const;
    PythonToken getEOFToken() const { return PythonToken(fIterator, kPythonTokenEOF, 0); }
    bool skipBlankLines(SInt32& count);
    bool getIndentToken(PythonToken& token);
    bool getStringToken(PythonToken& token);
    bool getCommentToken(PythonToken& token);
    bool getPragmaToken(PythonToken& token);
    bool getNumericToken(PythonToken& token);
    bool getDecoratorToken(PythonToken& token);
    bool getBracketToken(PythonToken& token);
    bool getIdentifierToken(PythonToken& token);
    bool RecogniseAtBreak(UniChar c, PythonToken& token);
    // Whether "#mark" stands at the "#" (directly or after inline white space);
    // *textAt receives the offset after "mark".
    bool IsMarkAt(SInt32 hashAt, SInt32* afterMark);

    XQLMTextIterator fIterator;
    PythonTextUtils fUtils;
    bool fInGroup = false;
    std::vector<SInt32> fIndents{0};
    History<PythonToken> fHistory{32};
};
