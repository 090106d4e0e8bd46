#pragma once
// RubyTextUtils: Ruby's rules on the shared text utilities: its break
// characters, whole-word matching, numbers with "_" separators and "?x"
// character literals, strings with "#{...}" interpolations, regular
// expression literals, and collapsed copies of ranges for the function
// list. Owned by the tokenizer, scanner or parser that owns its iterator;
// lives one message.
//
// Interpolations nest (a string inside "#{...}" may hold another); past
// kMaxInterpolationDepth levels an inner "#{" is read as plain characters,
// so any text is one bounded pass.

#include "SharedSources/XQLMTextUtils.h"

class RubyTextUtils final : public XQLMTextUtils {
public:
    static constexpr int kMaxInterpolationDepth = 32;

    RubyTextUtils(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, XQLMTextIterator& iterator);

    using XQLMTextUtils::matchChars;
    using XQLMTextUtils::skipDelimitedStringByIndex;
    using XQLMTextUtils::skipToCharByIndex;
    using XQLMTextUtils::skipToCharSameLineByIndex;

    bool skipWord() override;
    bool skipWordByIndex(SInt32& index) override;
    bool skipWordByIndex(XQLMTextIterator& iterator, SInt32& index);
    bool matchWord(const char* word) override;
    bool imatchWord(const char* word) override;
    bool skipDelimitedStringByIndex(SInt32& index) override;
    void initBreaks() override;

    bool skipToNextBreak(SInt32& count, XQLMTextIterator& iterator);
    bool skipNonWhitespace(SInt32& count, XQLMTextIterator& iterator);
    bool skipThroughMatch(const char* text, SInt32& lines);
    static SInt32 countLinesInString(const char* text);
    void findPrevLineEnd();
    bool skipToCharSameLineByIndex(XQLMTextIterator& iterator, UniChar ch, SInt32& index);
    bool skipToCharByIndex(XQLMTextIterator& iterator, UniChar ch, SInt32& index, bool escapes, SInt32& lines);
    bool matchChars(XQLMTextIterator& iterator, const char* word, SInt32& index) const;
    bool skipGroupByIndex(XQLMTextIterator& iterator, SInt32& index, UniChar stop);

    // Strings: the character at index is the quote; the first form
    // interpolates for a double quote only.
    bool skipStringCountingLinesByIndex(XQLMTextIterator& iterator, SInt32& lines, SInt32& index);
    bool skipStringCountingLinesByIndex(XQLMTextIterator& iterator, bool interpolate, SInt32& lines,
                                        SInt32& index);
    bool skipInterpretiveBlockByIndex(XQLMTextIterator& iterator, SInt32& lines, SInt32& index);

    bool isRegularExpression(SInt32& length);
    bool isRegularExpressionByIndex(SInt32 index, SInt32& length);
    bool isRegularExpressionByIndex(XQLMTextIterator& iterator, SInt32 index, SInt32& length);

    // Numbers (the iterator moves; a reset puts it back where the number began).
    bool skipDigits();
    bool skipFloat(XQLMTUNumberType& type);
    bool skipOctal(XQLMTUNumberType& type) override;
    bool skipHex(XQLMTUNumberType& type) { return SkipRadix(type, 'x', kHexNumber); }
    bool skipBinary(XQLMTUNumberType& type) { return SkipRadix(type, 'b', kBinaryNumber); }
    bool skipChar(XQLMTUNumberType& type);
    bool skipNumber(XQLMTUNumberType& type) override;
    bool skipNumber();

private:
    bool SkipRadix(XQLMTUNumberType& type, char prefix, XQLMTUNumberType kind);
    bool SkipString(XQLMTextIterator& iterator, bool interpolate, SInt32& lines, SInt32& index, int depth);
    bool SkipInterpolation(XQLMTextIterator& iterator, SInt32& lines, SInt32& index, int depth);
    bool IsRegularExpression(XQLMTextIterator& iterator, SInt32 index, SInt32& length, int depth);
};

namespace rubychars {
inline bool IsNameChar(UniChar c) { return xqlmchars::IsAlnum(c) || c == '_'; }
bool IsPunct(UniChar c);
}  // namespace rubychars
