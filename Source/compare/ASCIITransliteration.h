#pragma once
// Plain-ASCII transliteration: every character that has a Mac OS Roman code
// above 127 becomes a short ASCII replacement ("Ae", "(TM)", "[euro]");
// every other character stays as it is. The tables are fixed and shared;
// any thread may call.

#include "CoreFoundation/CFString.h"

#include <atomic>

// Writes the character's replacement into out and answers the units written
// (1 to 6), or 0 when the character stays or the replacement does not fit
// capacity; out[0] is then c (capacity permitting). *macRomanByte (when given)
// gets the character's Mac OS Roman byte, 0 when it has none.
unsigned TransliterateCharacter(UniChar c, UniChar* out, unsigned capacity, SInt16* macRomanByte);

// The text with every character transliterated (+1), or null with *err:
// userCanceledErr when cancel is set, memFullErr. *changed tells whether a
// character was replaced.
CFStringRef CopyTextConvertedToASCII(const UniChar* text, unsigned length, const std::atomic<bool>* cancel,
                                     bool* changed, OSStatus* err);
