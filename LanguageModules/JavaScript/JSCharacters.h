#pragma once
// The character classes of the JavaScript module: the standard tables below
// 128, the Unicode properties above (unpaired surrogates are neither
// punctuation nor control characters, so they read as word characters).

#include "languages/XQLMInterface.h"

namespace jschars {
bool IsPunct(UniChar c);
bool IsControl(UniChar c);
bool IsAlnum(UniChar c);
bool IsAlpha(UniChar c);
inline bool IsBlank(UniChar c) { return c == ' ' || c == '\t'; }
inline bool IsLineBreak(UniChar c) { return c == '\r' || c == '\n'; }
inline bool IsWhite(UniChar c) { return IsBlank(c) || IsLineBreak(c); }
inline bool IsASCIIDigit(UniChar c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(UniChar c) {
    return IsASCIIDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// A letter, digit, "_" or "$": what may not follow a keyword.
inline bool IsWordChar(UniChar c) { return c == '_' || c == '$' || IsAlnum(c); }
// Whether an identifier goes on over c.
inline bool IsIdentifierChar(UniChar c) {
    if (c == '$' || c == '\\' || c == '_')
        return true;
    return !IsBlank(c) && !IsControl(c) && !IsPunct(c);
}
}  // namespace jschars
