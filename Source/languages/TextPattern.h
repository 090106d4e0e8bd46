#pragma once
// TextPattern: one compiled regular expression over UTF-16 text (PCRE,
// 16-bit, "^" and "$" at every line start and end). Made once and kept; a
// pattern that does not compile is logged ("%@" with the error) and never
// matches. Matching may run on any thread.

#include "CoreFoundation/CFString.h"

#include <memory>

struct real_pcre16;

class TextPattern {
public:
    TextPattern(const char* pattern, bool caseSensitive);
    ~TextPattern();
    TextPattern(const TextPattern&) = delete;
    TextPattern& operator=(const TextPattern&) = delete;

    bool IsValid() const { return fCompiled != nullptr; }
    // The first match in text[0, length) from start: true with its range.
    bool FindFirst(const UniChar* text, UInt32 length, UInt32 start, UInt32* matchStart, UInt32* matchEnd) const;
    // The number of lines (matches) of the text the pattern matches.
    UInt32 CountMatches(const UniChar* text, UInt32 length) const;

private:
    real_pcre16* fCompiled = nullptr;
};
