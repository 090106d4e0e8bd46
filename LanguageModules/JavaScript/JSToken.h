#pragma once
// JSToken: one token of the JavaScript, ActionScript and JSON tokenizers,
// copied by value; JSTokenType numbers its kinds for all three languages.
// JSTokenHistory: the ring of a tokenizer's most recent tokens ([1] the
// newest), which can also give back its newest token (rewind) and take it
// again (advance).

#include "languages/XQLMInterface.h"

#include <stdexcept>
#include <vector>

enum JSTokenType : SInt32 {
    kJSTokenName = -3,  // synthetic: a dotted or assigned name over several tokens
    kJSTokenBOF = -2,
    kJSTokenEOF = -1,
    kJSTokenNone = 0,
    kJSTokenIdentifier = 2,
    kJSTokenOperator = 3,
    kJSTokenAssign = 4,
    kJSTokenColon = 5,
    kJSTokenPeriod = 6,
    kJSTokenComma = 7,  // JSON only (JavaScript gives "," type 3)
    kJSTokenBracketOpen = 8,
    kJSTokenBracketClose = 9,
    kJSTokenBraceOpen = 10,
    kJSTokenBraceClose = 11,
    kJSTokenParenOpen = 12,
    kJSTokenParenClose = 13,
    kJSTokenKey = 14,
    kJSTokenPackage = 16,
    kJSTokenInterface = 17,
    kJSTokenClass = 18,
    kJSTokenAttribute = 19,
    kJSTokenFunction = 20,
    kJSTokenFunctionObject = 21,  // "Function"
    kJSTokenGet = 22,
    kJSTokenSet = 23,
    kJSTokenObjectExtend = 24,
    kJSTokenClassExtend = 25,
    kJSTokenClassCreate = 26,
    kJSTokenString = 27,
    kJSTokenRegExp = 28,
    kJSTokenBlockComment = 29,
    kJSTokenPragma = 30,
    kJSTokenNumber = 31,
    kJSTokenBoolean = 32,
    kJSTokenNull = 33,
    kJSTokenInclude = 34,
};

struct JSToken {
    JSTokenType type = kJSTokenNone;
    SInt32 start = 0;
    SInt32 length = 0;

    JSToken() = default;
    JSToken(JSTokenType type, SInt32 start, SInt32 length) : type(type), start(start), length(length) {}
    JSTokenType getType() const { return type; }
    // The last character's offset (0 for an empty token at offset 0).
    SInt32 end() const { return start + length == 0 ? 0 : start + length - 1; }
    SInt32 after() const { return start + length; }
};

class JSTokenHistory {
public:
    explicit JSTokenHistory(size_t size) : fSlots(size > 0 ? size : 1) {}

    void Push(const JSToken& token) {
        fSlots[fNext] = token;
        fNext = fNext + 1 == fSlots.size() ? 0 : fNext + 1;
    }
    // Takes the newest token off (its slot keeps it for Restore).
    void Pop() { fNext = fNext == 0 ? fSlots.size() - 1 : fNext - 1; }
    // Takes back the slot the last Pop freed.
    void Restore() { fNext = fNext + 1 == fSlots.size() ? 0 : fNext + 1; }
    // The slot the next push fills (after a Pop: the token taken off).
    const JSToken& NextSlot() const { return fSlots[fNext]; }

    const JSToken& operator[](size_t i) const {
        if (i >= fSlots.size())
            throw std::out_of_range("history is not that long");
        return fSlots[i <= fNext ? fNext - i : fNext - i + fSlots.size()];
    }
    size_t Size() const { return fSlots.size(); }

private:
    size_t fNext = 0;
    std::vector<JSToken> fSlots;
};
