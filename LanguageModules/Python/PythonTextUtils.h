#pragma once
// PythonTextUtils: Python's rules on the shared text utilities: its break
// characters, whole-word matching, numbers ("0o" octals, "l"/"L" longs,
// "j"/"J" imaginaries), string prefixes, whether a triple-quoted string holds
// HTML, and the collapsing of a range into a short display name. Owned by
// the tokenizer, scanner or parser that owns its iterator; lives one message.

#include "SharedSources/XQLMTextUtils.h"

struct PythonToken;

// The kind a Python number lexer gives an imaginary literal.
inline constexpr XQLMTUNumberType kImaginaryNumber = XQLMTUNumberType(7);

class PythonTextUtils final : public XQLMTextUtils {
public:
    PythonTextUtils(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, XQLMTextIterator& iterator);

    bool skipWord() override;
    bool skipWordByIndex(SInt32& index) override;
    bool matchWord(const char* word) override { return MatchWord(word, false); }
    bool imatchWord(const char* word) override { return MatchWord(word, true); }
    bool skipDelimitedStringByIndex(SInt32& index) override;
    // Reads no more than capacity units of the range.
    SInt32 copyCollapsedRangeToBuffer(SInt32& start, SInt32& end, UniChar* buffer, long capacity) override;
    void initBreaks() override;

    bool skipNumber(XQLMTUNumberType& kind) override;
    bool skipOctal(XQLMTUNumberType& kind) override;
    // Up to two of R, U, r, u from the index; false (index unchanged) when a
    // character read is 0.
    bool skipStringPrefixByIndex(SInt32& index);
    // Whether the body of a triple-quoted string token starts with "<" after
    // white space.
    bool tripleStringIsHTML(const PythonToken& token, SInt32 prefixLength) const;
    // The body of a triple-quoted string token: its start and length
    // (without the closing quotes when it has them).
    void tripleStringBody(const PythonToken& token, SInt32 prefixLength, SInt32* start, SInt32* length) const;

private:
    bool MatchWord(const char* word, bool fold) const;
};
