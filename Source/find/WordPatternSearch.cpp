/*
 * Compiles a word pattern with the grep engine, matches it against a stretch of text, and keeps
 * the last compiled pattern so that repeated calls skip the compilation.
 */
#include "find/WordPatternSearch.h"

#include "find/GrepPattern.h"
#include "foundation/ObjectRef.h"

#include <string>

namespace {

// The pattern compiled last, kept since word movement asks for one language's
// pattern over and over.
struct CompiledWordPattern {
    // Null whenever the compiled pattern beside it cannot be relied on.
    ObjectRef<CFStringRef> source;
    RECntx compiled;
};

CompiledWordPattern& LastPattern() {
    static CompiledWordPattern last;
    return last;
}

std::u16string Units(CFStringRef string) {
    std::u16string units(size_t(CFStringGetLength(string)), u'\0');
    CFStringGetCharacters(string, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    return units;
}

}  // namespace

bool SearchWordPattern(CFStringRef pattern, const UniChar* text, SInt32 length, bool backwards, SInt32* matchStart,
                       SInt32* matchEnd) {
    if (!pattern || !text || length < 0)
        return false;
    CompiledWordPattern& last = LastPattern();
    if (last.source.IsNull() || CFStringCompare(last.source.Get(), pattern, 0) != kCFCompareEqualTo ||
        !last.compiled.IsCompiled()) {
        // Cleared before compiling, so that after a failure the old source is not taken to match
        // what is now in compiled.
        last.source.Clear();
        if (GrepPatternCompile(true, false, Units(pattern), &last.compiled) != noErr)
            return false;
        // A copy of its own, so later changes to the caller's string cannot affect the comparison.
        last.source = Adopt(CFStringCreateCopy(nullptr, pattern));
    }
    long start = 0, end = 0;
    // A backward search starts at the end of the text. Without a match the outputs stay untouched.
    if (GrepPatternMatch(&last.compiled, backwards, false, text, backwards ? length : 0, length, &start, &end, nullptr,
                         0) != noErr)
        return false;
    *matchStart = SInt32(start);
    *matchEnd = SInt32(end);
    return true;
}
