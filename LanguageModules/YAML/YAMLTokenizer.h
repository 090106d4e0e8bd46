#pragma once
// YAMLTokenizer: cuts the gapped document text of a YAML message into
// tokens (plain and quoted scalars, indicators, comments, block scalars,
// tags, anchors and aliases, document markers, line ends) and tracks block
// indentation with a stack of widths, giving indent and dedent tokens at
// line starts. The caller chooses block or flow context for every token.
// Lives one message, owned by the run scanner or the fold parser; the
// indentation stack and a 16-token history are its only state.

#include "SharedSources/History.h"
#include "YAML/YAMLTextUtils.h"

#include <vector>

enum YamlTokenType : SInt32 {
    kYamlNone = 0,
    kYamlBOF = -2,
    kYamlEOF = -1,
    kYamlBlankLines = 2,
    kYamlLineEnd = 3,
    kYamlIndent = 4,
    kYamlDedent = 5,
    kYamlPlainScalar = 6,
    kYamlOperator = 7,
    kYamlQuestion = 8,
    kYamlColon = 9,
    kYamlOpenBracket = 10,
    kYamlCloseBracket = 11,
    kYamlOpenBrace = 12,
    kYamlCloseBrace = 13,
    kYamlSequenceEntry = 14,
    kYamlComma = 15,
    kYamlBlockIndicator = 16,
    kYamlUnquotedString = 17,
    kYamlLiteral = 18,
    kYamlFolded = 19,
    kYamlQuoted = 20,
    kYamlDirective = 21,
    kYamlTag = 22,
    kYamlDocumentMarker = 23,
    kYamlAnchor = 24,
    kYamlAlias = 25,
    kYamlComment = 26,
    kYamlCommentBlock = 27,
    kYamlMarkComment = 28,
};

struct YAMLToken {
    SInt32 start = 0;
    SInt32 length = 0;
    YamlTokenType type = kYamlNone;
    SInt32 lines = 0;  // block scalars: the header and the content lines
    SInt32 extra = 0;

    YAMLToken() = default;
    YAMLToken(YamlTokenType type, SInt32 start, SInt32 length) : start(start), length(length), type(type) {}
    // Ends at the iterator.
    YAMLToken(const XQLMTextIterator& at, YamlTokenType type, SInt32 length, SInt32 lines = 0)
        : start(at.Offset() - length), length(length), type(type), lines(lines) {}
    YamlTokenType getType() const { return type; }
    SInt32 countLines() const { return lines; }
    SInt32 getExtra() const { return extra; }
    void setExtra(SInt32 value) { extra = value; }
    SInt32 end() const { return start + length; }
};

class YAMLTokenizer {
public:
    // start .. end of the text, from start.
    YAMLTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start, SInt32 end);

    const YAMLToken& nextToken(bool flow);
    // The token n + 1 back (prevToken(1) is the one before the newest).
    const YAMLToken& prevToken(size_t n) const { return fHistory[n + 1]; }

private:
    SInt32 Pos() const { return fIterator.Offset(); }
    void SetPos(SInt32 at) { fIterator.SetOffset(at); }
    UniChar C(SInt32 at) const { return at < fEnd ? fIterator.UnitAtOffset(at) : 0; }
    bool IsLineBreakChar(UniChar c) const { return fUtils.isEOLChar(c); }
    bool IsBreakAt(SInt32 at) const { return at >= fEnd || IsLineBreakChar(C(at)); }
    bool IsSpaceOrBreakAt(SInt32 at) const { return C(at) == ' ' || IsBreakAt(at); }
    bool AtLineStart() const { return Pos() == 0 || IsLineBreakChar(C(Pos() - 1)); }
    SInt32 Innermost() const { return fIndents.back(); }
    YAMLToken Token(YamlTokenType type, SInt32 start, SInt32 end, SInt32 lines = 0);

    YAMLToken findNextToken(bool flow);
    bool getIndentToken(YAMLToken& token);
    bool isOperator(SInt32 at) const;
    bool isFlowOperator(SInt32 at) const;
    bool isBlockOperator(SInt32 at) const;
    YAMLToken getOperatorToken(SInt32 at);
    YAMLToken getIdentifierToken(SInt32 at, bool flow);
    YAMLToken getQuotedToken(SInt32 at);
    YAMLToken getCommentToken(SInt32 at);
    bool getDirectiveToken(SInt32 at, YAMLToken& token);
    YAMLToken getNodeTagToken(SInt32 at);
    YAMLToken getBlockScalarToken(SInt32 at, YamlTokenType type);

    XQLMTextIterator fIterator;
    SInt32 fEnd;
    YAMLTextUtils fUtils;
    std::vector<SInt32> fIndents{0};
    // The spaces of the line last measured (dedents measure a line again).
    SInt32 fMeasuredLine = -1;
    SInt32 fMeasuredSpaces = 0;
    History<YAMLToken> fHistory{16};
};
