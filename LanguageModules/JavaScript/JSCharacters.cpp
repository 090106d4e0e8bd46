/*
 * Classifies UTF-16 units through the C library's tables below 128, where they accept the value,
 * and through ICU's Unicode properties from 128 up.
 */
#include "JavaScript/JSCharacters.h"

#include <unicode/uchar.h>

#include <cctype>

namespace jschars {
bool IsPunct(UniChar c) { return c < 128 ? std::ispunct(c) != 0 : u_ispunct(c) != 0; }
bool IsControl(UniChar c) { return c < 128 ? std::iscntrl(c) != 0 : u_iscntrl(c) != 0; }
bool IsAlnum(UniChar c) { return c < 128 ? std::isalnum(c) != 0 : u_isalnum(c) != 0; }
bool IsAlpha(UniChar c) { return c < 128 ? std::isalpha(c) != 0 : u_isalpha(c) != 0; }
}  // namespace jschars
