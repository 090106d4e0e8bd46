#pragma once
// UTF-8 text of the dictionary source to the Mac OS Roman bytes of the resource.

#include <optional>
#include <string>
#include <string_view>

namespace aete {

// The Mac OS Roman bytes of the text, or nothing when it is not valid UTF-8
// or holds a character that Mac OS Roman has not.
std::optional<std::string> MacRomanFromUTF8(std::string_view utf8);

}  // namespace aete
