#pragma once
// RubyTokenizer: the heuristic lexer of the Ruby module. It cuts the text of
// a range into RubyTokens (keywords, identifiers and numbers, brackets,
// strings, symbols, %-literals, regular expressions, heredocs, comments,
// pragmas and fix-me comments, statement-ending line breaks) and keeps the
// newest 32 in a ring that the scanner and the parser look back through.
// Regular expression or division, heredoc or shift: decided from the
// characters at hand and the newest tokens. One pass; every literal that
// never closes ends at the end of the range. Lives one message.

#include "Ruby/RubyTextUtils.h"
#include "SharedSources/History.h"

enum RubyTokenType : SInt32 {
    kRubyTokNone = 0,
    kRubyTokAssignmentLHS = -3,
    kRubyTokBOF = -2,
    kRubyTokEOF = -1,
    kRubyTokNewline = 3,
    kRubyTokPunctuation = 6,
    kRubyTokIdentifier = 7,
    kRubyTokOperator = 8,
    kRubyTokAssign = 9,
    kRubyTokOpenBracket = 10,
    kRubyTokCloseBracket = 11,
    kRubyTokOpenBrace = 12,
    kRubyTokCloseBrace = 13,
    kRubyTokOpenParen = 14,
    kRubyTokCloseParen = 15,
    kRubyTokLess = 17,
    kRubyTokGreater = 18,
    kRubyTokDot = 21,
    kRubyTokComma = 22,
    kRubyTokColon = 23,
    kRubyTokScope = 24,
    kRubyTokSemicolon = 25,
    kRubyTokBEGIN = 26,
    kRubyTokBegin = 27,
    kRubyTokCase = 28,
    kRubyTokClass = 29,
    kRubyTokClassEval = 30,
    kRubyTokClassExtender = 31,
    kRubyTokCLASS = 32,
    kRubyTokDef = 33,
    kRubyTokDefineMethod = 34,
    kRubyTokDo = 35,
    kRubyTokElse = 36,
    kRubyTokElsif = 37,
    kRubyTokEND = 38,
    kRubyTokEnd = 39,
    kRubyTokEnsure = 40,
    kRubyTokFor = 41,
    kRubyTokIf = 42,
    kRubyTokModule = 43,
    kRubyTokRescue = 44,
    kRubyTokThen = 45,
    kRubyTokUnless = 46,
    kRubyTokUntil = 47,
    kRubyTokWhen = 48,
    kRubyTokWhile = 49,
    kRubyTokSymbol = 50,
    kRubyTokSingleString = 51,
    kRubyTokDoubleString = 52,
    kRubyTokHereDoc = 53,
    kRubyTokHereDocGroup = 54,
    kRubyTokGenDelim = 55,
    kRubyTokRegExp = 56,
    kRubyTokLineComment = 57,
    kRubyTokCommentBlock = 58,
    kRubyTokPragma = 59,
    kRubyTokFixme = 60,
};

inline bool IsRubyCommentType(SInt32 type) { return type >= kRubyTokLineComment && type <= kRubyTokPragma; }

struct RubyToken {
    SInt32 start = 0;
    SInt32 length = 0;
    RubyTokenType type = kRubyTokNone;
    SInt32 lineCount = 0;
    SInt32 extra = 0;
    UInt8 isNumber = 0;

    RubyToken() = default;
    RubyToken(RubyTokenType type, SInt32 start, SInt32 length, SInt32 lineCount = 0, SInt32 extra = 0)
        : start(start), length(length), type(type), lineCount(lineCount), extra(extra) {}
    SInt32 end() const { return start + length; }
};

class RubyTokenizer {
public:
    static constexpr size_t kRingSize = 32;

    RubyTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);
    RubyTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start, SInt32 end);

    // The next token (History element 1); good until the ring wraps.
    const RubyToken& nextToken();
    void findNextToken();

    // History element n + 2.
    const RubyToken& prevToken(int n) { return fHistory[size_t(n + 2)]; }
    // The first token from element n + 2 on that is no comment; n becomes its
    // position - 2. Throws std::out_of_range when there is none in the ring.
    const RubyToken& prevNonCommentToken(int& n);
    bool prevTokIsReturn(int n);
    bool prevTokIsDef();
    void rewind(int n);
    void advance(int n);
    // The expression left of an assignment, from element n + 2 back; an
    // all-zero token when there is none.
    RubyToken prevLHSAssignmentToken(int& n);
    bool skipBackToGroupOpen(RubyTokenType opener, int& n, SInt32& start);

    RubyTextUtils& textUtils() { return fUtils; }
    XQLMTextIterator& iterator() { return fIterator; }

private:
    using Token = RubyToken;
    void Push(const RubyToken& token) { fHistory.Push(token); }
    RubyToken TokenTo(RubyTokenType type, SInt32 start, SInt32 lineCount = 0, SInt32 extra = 0) const {
        return RubyToken(type, start, fIterator.Offset() - start, lineCount, extra);
    }
    SInt32 Pos() const { return fIterator.Offset(); }
    void SetPos(SInt32 at) { fIterator.SetOffset(at); }
    UniChar At(SInt32 offset) const { return fIterator.UnitAtOffset(offset); }

    bool Classify(UniChar c, RubyToken& token);
    bool Fallback(UniChar c, RubyToken& token);
    bool MatchKeyword(UniChar c, RubyToken& token);
    bool getCommentToken(RubyToken& token);
    bool getPragmaToken(RubyToken& token);
    bool getFixmeToken(RubyToken& token);
    bool isFixme();
    bool getBlockCommentToken(RubyToken& token);
    bool getStringToken(RubyToken& token);
    bool getSymbolToken(RubyToken& token);
    bool getRegexToken(RubyToken& token);
    bool getGenDelimToken(RubyToken& token, bool& fallback);
    bool getHereDocToken(RubyToken& token);
    bool isHereDoc(SInt32& tagEnd, SInt32& length, SInt32& lines, bool& several);
    bool isClassExtender();
    bool getIdentifierToken(SInt32 prefixLength, RubyToken& token);
    bool getClassIdentifierToken(RubyToken& token);
    bool getGlobalIdentifierToken(RubyToken& token);
    bool getNumericToken(RubyToken& token);
    void SkipToLineEnd();

    XQLMTextIterator fIterator;
    const XQLMParamBlock& fBlock;
    RubyTextUtils fUtils;
    History<RubyToken> fHistory{kRingSize};
};
