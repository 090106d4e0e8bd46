/*
 * Cuts the text at each separator; whatever follows the last one becomes the final piece, so
 * "a,,b" gives "a", "" and "b".
 */
#include "foundation/TextSplitting.h"

std::vector<std::string> SplitText(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.emplace_back(text.substr(start));
    return parts;
}
