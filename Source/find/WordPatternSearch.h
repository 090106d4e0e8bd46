#pragma once
// The search behind a language's own word pattern in text views: the grep
// engine over a short stretch of one line. Installed by the application
// (CTextView::SetWordPatternSearch). Main thread (the compiled pattern of the
// last call is kept for the next).

#include "CoreFoundation/CFString.h"

// The first match of pattern in text[0, length), or with backwards the last
// one; false when there is none or the pattern does not compile (case-sensitive).
bool SearchWordPattern(CFStringRef pattern, const UniChar* text, SInt32 length, bool backwards, SInt32* matchStart,
                       SInt32* matchEnd);
