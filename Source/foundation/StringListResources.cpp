/*
 * Answers each string-list lookup with no string, whatever the arguments.
 */
#include "foundation/StringListResources.h"

std::optional<std::string> LookUpStringListItem(SInt16, SInt16) { return std::nullopt; }
