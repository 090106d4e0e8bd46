#pragma once
// Character references of markup text decoded: the named entities of HTML 4
// (with XML's "apos"), and decimal ("&#233;") and hexadecimal ("&#xE9;")
// numeric references. A reference ends with ";"; a name the table does not
// know stays as written; a number that names no character (0, a surrogate,
// beyond U+10FFFF) becomes U+FFFD; characters beyond U+FFFF become
// surrogate pairs. Pure functions; any thread.

#include "CoreFoundation/CFBase.h"

#include <string>

std::u16string DecodeCharacterReferences(const std::u16string& text);

// The character of a named entity (without "&" and ";"), or 0 when unknown.
UInt16 CharacterOfEntityName(const std::u16string& name);
