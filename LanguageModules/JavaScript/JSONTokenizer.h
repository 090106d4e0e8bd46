#pragma once
// JSONTokenizer: the tokens of JSON from a start offset to the end of the
// text: keys (strings followed by ":"), strings, numbers, true, false, null,
// the four brackets, ":" and ","; any other unquoted word is an identifier
// (an error where it stands). It counts the line breaks it passes, so that
// a caller can tell whether a line break lies between two tokens without
// reading the text again. Lives one message, in the scanner or parser.

#include "JavaScript/JSToken.h"
#include "languages/XQLMTextIterator.h"

class JSONTokenizer {
public:
    JSONTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);
    JSONTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start, SInt32 end);

    const JSToken& nextToken();
    // The line breaks passed so far (in white space and in strings).
    SInt64 lineBreaksPassed() const { return fLineBreaks; }
    UniChar charAt(SInt32 offset) const { return fText.UnitAtOffset(offset); }

private:
    UniChar Char(SInt32 offset) const { return fText.UnitAtOffset(offset); }
    void Push(JSTokenType type, SInt32 start, SInt32 end);
    void readString();
    bool isNumber(SInt32& end) const;
    bool IsLiteral(const char* word) const;
    void readIdentifier();

    XQLMTextIterator fText;
    [[maybe_unused]] const XQLMCallbackBlock& fCallbacks;
    SInt32 fEnd;
    SInt32 fPosition;
    SInt64 fLineBreaks = 0;
    JSTokenHistory fHistory{128};
};
