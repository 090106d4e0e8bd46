#pragma once
// JSTokenizer: the tokens of JavaScript and ActionScript that the function
// scanner needs, read from a character range of the gapped document text.
// Regular-expression literals are read and dropped (a "/" after a value is
// division); line comments are skipped, pragma marks ("// #mark name") and
// block comments are tokens. The last 128 tokens stay in a history the
// scanner walks back to find names. Lives one message, inside the scanner.
// Backward walks that run out of history throw std::out_of_range.

#include "JavaScript/JSToken.h"
#include "languages/XQLMTextIterator.h"

class JSTokenizer {
public:
    static constexpr size_t kHistorySize = 128;

    JSTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start, SInt32 end);

    const JSToken& nextToken();
    const JSToken& nextNonCommentToken();
    // History entry n back (1 = the newest).
    const JSToken& prevToken(size_t n) const { return fHistory[n]; }
    // The first token that is not a comment, from history entry index + 2
    // back; index becomes its position - 2.
    JSToken prevNonCommentToken(SInt32& index) const;
    void rewind(int n);
    void advance(int n);
    // From the closing bracket at history position index to its opener;
    // index becomes the opener's position.
    bool skipBackToParenOpen(SInt32& index) const { return SkipBackToOpen(index, kJSTokenParenOpen, kJSTokenParenClose); }
    bool skipBackToArrayOpen(SInt32& index) const {
        return SkipBackToOpen(index, kJSTokenBracketOpen, kJSTokenBracketClose);
    }
    // The left-hand side of the "=" at history position index + 1.
    JSToken prevLHSAssignmentToken(SInt32& index) const;
    bool matchword(const char* word, SInt32& length) const;

    bool isActionScript() const { return fActionScript; }
    SInt32 rangeStart() const { return fStart; }
    SInt32 rangeEnd() const { return fEnd; }
    UniChar charAt(SInt32 offset) const { return fText.UnitAtOffset(offset); }

private:
    void findNextToken();
    void Push(JSTokenType type, SInt32 start, SInt32 length);
    bool AtEnd() const { return fPosition >= fEnd || Char(0) == 0; }
    UniChar Char(SInt32 i) const { return fPosition + i < fEnd ? fText.UnitAtOffset(fPosition + i) : 0; }
    void skipWhiteSpaceAndLineComments();
    bool IsPragmaAt(SInt32 at) const;
    bool MatchKeyword();
    bool IsOperatorChar(UniChar c) const;
    void getOperatorToken();
    bool isRegExLiteral() const;
    void getRegexToken();
    void getStringToken(UniChar quote);
    void getBlockCommentToken();
    void getPragmaToken();
    void getIdentifierToken();
    bool SkipBackToOpen(SInt32& index, JSTokenType open, JSTokenType close) const;

    XQLMTextIterator fText;
    [[maybe_unused]] const XQLMCallbackBlock& fCallbacks;
    SInt32 fStart;
    SInt32 fEnd;
    SInt32 fPosition;
    bool fActionScript;
    JSTokenHistory fHistory{kHistorySize};
};
