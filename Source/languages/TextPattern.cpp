/*
 * Wraps a compiled PCRE pattern for searching UTF-16 text. The constructor compiles it and the
 * destructor frees it; FindFirst does the matching, and CountMatches calls it repeatedly. A
 * pattern that does not compile is logged and then matches nothing.
 */
#include "languages/TextPattern.h"

#include "CoreFoundation/NSLog.h"
#include "foundation/ObjectRef.h"

#include <pcre.h>

TextPattern::TextPattern(const char* pattern, bool caseSensitive) {
    auto source = Adopt(CFStringCreateWithUTF8(pattern));
    std::u16string units(source->view());
    const char* error = nullptr;
    int errorOffset = 0;
    int options = PCRE_MULTILINE | (caseSensitive ? 0 : PCRE_CASELESS);
    fCompiled = pcre16_compile(reinterpret_cast<PCRE_SPTR16>(units.c_str()), options, &error, &errorOffset, nullptr);
    if (!fCompiled)
        NSLog(NSSTR("%@"), NSString::stringWithFormat(NSSTR("Pattern %s does not compile at %d: %s"), pattern,
                                                      errorOffset, error ? error : "unknown error"));
}

TextPattern::~TextPattern() {
    if (fCompiled)
        pcre16_free(fCompiled);
}

bool TextPattern::FindFirst(const UniChar* text, UInt32 length, UInt32 start, UInt32* matchStart,
                            UInt32* matchEnd) const {
    if (!fCompiled || !text || start > length)
        return false;
    // Room for the bounds of the whole match, without groups. PCRE returns 0 when groups do not
    // fit, which is still a match, so only negative results count as failure.
    int vector[3] = {};
    int found =
        pcre16_exec(fCompiled, nullptr, reinterpret_cast<PCRE_SPTR16>(text), int(length), int(start), 0, vector, 3);
    if (found < 0)
        return false;
    *matchStart = UInt32(vector[0]);
    *matchEnd = UInt32(vector[1]);
    return true;
}

UInt32 TextPattern::CountMatches(const UniChar* text, UInt32 length) const {
    UInt32 count = 0;
    UInt32 from = 0, start = 0, end = 0;
    while (from <= length && FindFirst(text, length, from, &start, &end)) {
        ++count;
        // An empty match must step one unit on, or it would be found again for ever. For "a*" in
        // "aab", the matches at 0, 2 and 3 give 3.
        from = end > start ? end : start + 1;
    }
    return count;
}
