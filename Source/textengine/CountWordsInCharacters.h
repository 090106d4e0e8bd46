#pragma once
// Word counting: the rule behind every word count the editor shows.
//
// A word is a run of word characters (WordCharacters.h). An apostrophe
// (U+0027) or a right single quotation mark (U+2019) followed by a word
// character joins two runs into one word, as does the locale's decimal
// separator followed by anything but white space ("3.14", "don't").

#include "CoreFoundation/CFBase.h"
#include "Dispatch/Dispatch.h"

// The number of words in chars[0, count). With a cancel semaphore the count
// looks at it (without waiting) at a word start at most every 330 ms, and
// answers 0 once it has been signalled. Any thread.
UInt32 CountWordsInCharacters(const UniChar* chars, unsigned long count, dispatch_semaphore_t cancel);
// The same, telling whether the count stopped because it was cancelled.
UInt32 CountWordsInCharacters(const UniChar* chars, unsigned long count, dispatch_semaphore_t cancel, bool* cancelled);
// The first character of the C library's current decimal point ("." when it has none).
UniChar GetLocaleDecimalSeparator();
