#pragma once
// How well a short typed abbreviation fits a longer string such as a file
// name (the string category TextRanking): 0 is no fit, values near 1 a close
// one. Letters that begin a word (after white space or a dot) or that are
// capitals cost little for what is skipped before them; the rest of the
// string after the last match counts 0.9 a character.

#include "Foundation/NSIndexSet.h"
#include "Foundation/NSString.h"

namespace TextRanking {

// The receiver (self) is the string ranked. The mask, when given, receives
// the positions of every substring matched while searching.
float scoreForAbbreviation(const NSString* self, const NSString* abbreviation, NSMutableIndexSet* mask);
// Scores the part of the abbreviation in abbreviationRange against the part
// of the receiver in stringRange.
float scoreForAbbreviationWithRanges(const NSString* self, const NSString* abbreviation, NSMutableIndexSet* mask,
                                     const NSRange* stringRange, const NSRange* abbreviationRange);

}  // namespace TextRanking
