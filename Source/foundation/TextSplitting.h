#pragma once
// Splitting text at a separator character, as the parsers of small text
// formats (URL queries, tag lines, path lists) need it. Any thread.

#include <string>
#include <string_view>
#include <vector>

// The pieces between the separators, in order: n separators give n + 1
// pieces, empty ones included (an empty text gives one empty piece).
std::vector<std::string> SplitText(std::string_view text, char separator);
