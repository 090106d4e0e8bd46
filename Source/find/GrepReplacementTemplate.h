#pragma once
// Grep replacement templates expanded against one match: "&" the whole match,
// \0-\99 numbered and \P<name> named groups, \U \L \u \l \E case changes,
// \n \r \t \f, \xH, \xHH and \x{H...} units, and \\; any other escaped
// character stands for itself. A missing group produces nothing. Pure, any thread.

#include "find/GrepMatchData.h"

#include <string>
#include <string_view>

// Appends the expansion of the template to out.
void AppendGrepTemplateExpansion(const PCREMatchData& match, std::u16string_view replacementTemplate,
                                 std::u16string& out);
