/*
 * Turns test literals into UTF-16 one byte per unit, and back with '?' for units of 128 and up,
 * and hands strings to the parsers as pointer and length.
 */
#pragma once
// Small helpers of the markup tests: UTF-16 from UTF-8 literals and back.

#include "CoreFoundation/CFString.h"

#include <string>

inline std::u16string U(const char* text) {
    std::u16string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        out += char16_t(*p);
    return out;
}

inline std::string A(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

// Points into the string's own storage, so it lasts only while that string lives unchanged.
inline const UniChar* C(const std::u16string& text) { return reinterpret_cast<const UniChar*>(text.data()); }
inline SInt32 L(const std::u16string& text) { return SInt32(text.size()); }
