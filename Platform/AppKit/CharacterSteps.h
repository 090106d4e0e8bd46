#pragma once
// Stepping through UTF-16 text by character for the small text editors of
// the stand-in: a surrogate pair is one character, so a caret never lands
// inside one and a deletion never leaves half of one.

#include "CoreFoundation/CFString.h"

inline bool IsHighSurrogateUnit(UniChar unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogateUnit(UniChar unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The start of the character before the offset (0 at the start).
inline CFIndex PreviousCharacterStart(CFStringRef text, CFIndex offset) {
    if (offset <= 0)
        return 0;
    if (offset >= 2 && IsLowSurrogateUnit(CFStringGetCharacterAtIndex(text, offset - 1)) &&
        IsHighSurrogateUnit(CFStringGetCharacterAtIndex(text, offset - 2)))
        return offset - 2;
    return offset - 1;
}

// The end of the character at the offset (the length at the end).
inline CFIndex NextCharacterEnd(CFStringRef text, CFIndex offset) {
    const CFIndex length = CFStringGetLength(text);
    if (offset >= length)
        return length;
    if (offset + 1 < length && IsHighSurrogateUnit(CFStringGetCharacterAtIndex(text, offset)) &&
        IsLowSurrogateUnit(CFStringGetCharacterAtIndex(text, offset + 1)))
        return offset + 2;
    return offset + 1;
}
