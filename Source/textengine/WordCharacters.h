#pragma once
// The process-wide word-character sets: word characters (Unicode
// alphanumerics plus "_"), uppercase letters and decimal digits, and the word
// tests built on them. Offsets and lengths are UTF-16 units.

#include "CoreFoundation/CFCharacterSet.h"

// Builds the three sets, once (later calls answer the first result); false
// when they cannot be made. Any thread.
bool InitWordCharacterSets();
// The sets (null before InitWordCharacterSets succeeded; not owned).
CFCharacterSetRef GetWordCharacterSet();
CFCharacterSetRef GetUppercaseLetterSet();
CFCharacterSetRef GetDecimalDigitSet();

// Whether the unit is a word character (builds the sets on first use).
bool IsWordCharacter(UniChar unit);
// True when index <= 0 or index >= length; otherwise true unless the
// characters at index and index - 1 are both word characters.
bool IsWordBoundary(const UniChar* text, SInt32 index, SInt32 length);
// 0 < index < length and the characters at index and index - 1 are both
// word characters (the complement of IsWordBoundary).
bool IsInsideWord(const UniChar* text, SInt32 index, SInt32 length);
// Forward: the first index from index on whose character is not a word
// character. Backward: the start of the run of word characters ending at index.
SInt32 SkipWordCharacters(const UniChar* text, SInt32 index, SInt32 length, bool forward);
