#pragma once
// Writes a dictionary as an 'aete' resource: the classic layout, big-endian,
// counted strings with a pad byte where the next field must start at an even
// offset.

#include "Dictionary.h"

#include <stdexcept>
#include <string>

namespace aete {

// A dictionary that does not fit the format (more than 65535 items in a
// list, a text longer than 255 bytes).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string WriteAete(const Dictionary& dictionary);

}  // namespace aete
