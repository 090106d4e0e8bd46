#include "DocumentsTestSupport.h"

#include "CoreServices/TextEncodingConverter.h"

namespace doctest {

std::u16string U16(const std::string& utf8) {
    std::u16string out;
    TECConvertBytesToUnicode(0x08000100, utf8.data(), utf8.size(), out, nullptr);
    return out;
}

}  // namespace doctest
