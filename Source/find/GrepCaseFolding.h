#pragma once
// Case folding of non-ASCII letters in grep patterns. PCRE compiles a pattern
// one UTF-16 unit per character and folds case only through its ASCII tables,
// so a caseless pattern would not match "ω" for "Ω". Before compiling, every
// non-ASCII unit that applies caselessly (outside a class, escaped, quoted,
// inside a class or as a class range's end) gains the units of its case
// class, by the same one-unit folding the literal find uses: "Ω" becomes a
// class of Ω and ω, "[à-ÿ]" also holds À to Þ. Nothing else of the pattern
// changes: no groups are added, each added class matches one unit, and the
// pattern's own (?i) and (?-i) settings are followed.
//
// Any thread (the case tables are built once per process).

#include "CoreFoundation/CFBase.h"

#include <string>
#include <string_view>
#include <vector>

struct GrepFoldedPattern {
    std::u16string pattern;
    // For each unit of pattern, and one past its end, the offset in the
    // original pattern it came from (empty when nothing was rewritten).
    std::vector<int> originalOffsets;

    // An offset into pattern (PCRE's error offset) as an offset into the original.
    int OriginalOffset(int offset) const;
};

// The pattern with case folding spelled out; caseless says how the pattern
// begins (not case-sensitive). A pattern without units above ASCII comes back as it is.
GrepFoldedPattern FoldCaseInGrepPattern(std::u16string_view pattern, bool caseless);
