#pragma once
// Text conversions of the built-in coercions (internal to the Apple-event stand-in).

#include "CoreFoundation/CFBase.h"

#include <optional>
#include <string>
#include <string_view>

namespace ae {

// Mac OS Roman bytes to UTF-16 (every byte has a character).
std::u16string MacRomanToUTF16(std::string_view bytes);
// UTF-16 to Mac OS Roman; characters without a Mac OS Roman form become '?'.
std::string UTF16ToMacRoman(std::u16string_view text);
// UTF-8 to UTF-16 (invalid sequences become U+FFFD); a leading byte-order mark is dropped.
std::u16string UTF8ToUTF16(std::string_view bytes);
std::string UTF16ToUTF8(std::u16string_view text);
// 'utxt' data: host-order UTF-16; a leading byte-order mark is honoured and dropped.
std::u16string UnicodeTextFromBytes(const UInt8* bytes, size_t size);

}  // namespace ae
