#pragma once
// The string lists the results windows draw their texts from.

#include "CoreFoundation/CFBase.h"

// Kind labels, headings and nouns of results rows and panels.
constexpr SInt16 kResultStrings = 2004;
// Match counts and the summary line of search results.
constexpr SInt16 kSearchResultStrings = 2005;
