#pragma once
// String-list ('STR#') resources: numbered lists of short texts (messages,
// menu items, file names), read by list number and 1-based index.

#include "CoreFoundation/CFBase.h"

#include <optional>
#include <string>

// The bytes (Mac OS Roman) of the index-th string of list `listID`, or none
// when there is no such list or item. The application's resources are not
// reachable from here yet (the bundle's resource lookup is still to come), so
// this answers "no resource" for every list.
std::optional<std::string> LookUpStringListItem(SInt16 listID, SInt16 index);
