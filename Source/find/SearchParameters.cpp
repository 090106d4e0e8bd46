/*
 * Carries search options to and from an Apple event record and finds one match at a time in UTF-16
 * text. FindMatch checks the mode and the start position, then hands grep searches to
 * GrepPatternMatch and the rest to FindLiteral, which steps through the hits of a search prepared
 * per thread. FindLiteralString copies a CFString target into a buffer and goes through FindMatch.
 * The position is input and output at once: it says where to start and is overwritten only when a
 * match is found.
 */
#include "find/SearchParameters.h"

#include "find/GrepPattern.h"
#include "find/LiteralSearch.h"
#include "foundation/DocumentTextServices.h"
#include "scripting/CAERecord.h"
#include "textengine/WordCharacters.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Drives both reading and writing. A key added here also needs its own case in FlagForKey, whose
// default would otherwise send it to extendSelection.
constexpr AEKeyword kBooleanKeys[] = {'STop', 'Wrap', 'Rvrs', 'Case', 'Wrds', 'ExSl'};

bool* FlagForKey(SearchParameters& parameters, AEKeyword key) {
    switch (key) {
    case 'STop': return &parameters.startAtTop;
    case 'Wrap': return &parameters.wrapAround;
    case 'Rvrs': return &parameters.backwards;
    case 'Case': return &parameters.caseSensitive;
    case 'Wrds': return &parameters.entireWord;
    default: return &parameters.extendSelection;
    }
}

bool IsWholeWord(const UniChar* text, long textLength, long start, long end) {
    const auto length = static_cast<SInt32>(textLength);
    return IsWordBoundary(text, static_cast<SInt32>(start), length) &&
           IsWordBoundary(text, static_cast<SInt32>(end), length);
}

// The prepared search for the target, kept per thread for the next call
// with the same target: a find-all asks for one match at a time.
const LiteralSearch& PreparedSearch(std::u16string_view target, bool caseSensitive) {
    struct Prepared {
        std::u16string target;
        bool caseSensitive = false;
        std::optional<LiteralSearch> search;
    };
    // One copy per thread makes a lock unnecessary. The reference returned is good until the same
    // thread asks for another target or case setting, which replaces the search in place.
    thread_local Prepared prepared;
    if (!prepared.search || prepared.caseSensitive != caseSensitive || prepared.target != target) {
        prepared.target.assign(target);
        prepared.caseSensitive = caseSensitive;
        prepared.search.emplace(target, caseSensitive);
    }
    return *prepared.search;
}

// Literal occurrences in turn until one passes the entire-word test.
bool FindLiteral(const SearchParameters& parameters, const UniChar* text, long textLength, const UniChar* target,
                 long targetLength, long* position, long* matchEnd) {
    const LiteralSearch& search =
        PreparedSearch(std::u16string_view(target, static_cast<size_t>(targetLength)), parameters.caseSensitive);
    // FindMatch has already refused a forward start past the end, but lets a backward one through;
    // here it is pulled back to the end of the text.
    long from = parameters.backwards ? std::min(*position, textLength) : *position;
    for (;;) {
        const long found = parameters.backwards ? search.Backward(text, from) : search.Forward(text, textLength, from);
        if (found < 0)
            return false;
        // A hit counts only if both of its ends are word boundaries. Looking for "cat" in "concat
        // cat", the hit at 3 starts inside a word and is passed over, and the one at 7 is taken.
        if (!parameters.entireWord || IsWholeWord(text, textLength, found, found + targetLength)) {
            *position = found;
            *matchEnd = found + targetLength;
            return true;
        }
        // Backwards, the position limits where a hit may end. For a one-unit target found at 5,
        // going on from 6 would return the same hit forever, so the search goes on from 5. Longer
        // targets cannot fit again in front of found + 1 without moving left.
        from = parameters.backwards && targetLength == 1 ? found : found + 1;
    }
}

}  // namespace

// A reset assigns a whole default value, so it also clears fields no record carries: the cancel
// flag, the time limit and selectionOnly.
void SearchParameters::ReadFromRecord(const AEDesc& record, bool reset) {
    if (reset)
        *this = SearchParameters();
    const CAERecord& options = CAERecord::Over(record);
    if (options.HasKey('SMod'))
        mode = options.GetEnum('SMod', mode, kAEFlagQuiet);
    for (AEKeyword key : kBooleanKeys)
        if (options.HasKey(key))
            *FlagForKey(*this, key) = options.GetBoolean(key, *FlagForKey(*this, key), kAEFlagQuiet);
}

void SearchParameters::WriteToRecord(AEDesc& record) const {
    CAERecord& options = CAERecord::Over(record);
    if (mode != kSearchModeLiteral)
        options.PutEnum('SMod', mode, 0);
    // FlagForKey hands out a writable pointer, which a const method can only get from a copy.
    SearchParameters copy = *this;
    // Flags that are false are neither written nor removed from the record.
    for (AEKeyword key : kBooleanKeys)
        if (*FlagForKey(copy, key))
            options.PutBoolean(key, true, 0);
}

bool SearchParameters::FindMatch(RECntx* pattern, const UniChar* text, long textLength, const UniChar* target,
                                 long targetLength, long* position, long* matchEnd, OSErr* err) const {
    *err = noErr;
    if (mode == 0) {
        *err = paramErr;
        return false;
    }
    // Only the side from which nothing can be found is refused: forwards past the end, backwards
    // before the start. This counts as no match, not as an error.
    if ((!backwards && *position > textLength) || (backwards && *position < 0))
        return false;
    if (mode == kSearchModeGrep) {
        long start = 0, end = 0;
        // Entire-word is left to the pattern matcher. The match goes to locals first, so a failed
        // search leaves the caller's position as it was.
        const OSStatus status = GrepPatternMatch(pattern, backwards, entireWord, text, *position, textLength, &start,
                                                 &end, cancelFlag, timeLimitMs);
        if (status == noErr) {
            *position = start;
            *matchEnd = end;
            return true;
        }
        *err = status == kGrepNoMatchErr ? noErr : static_cast<OSErr>(status);
        return false;
    }
    return FindLiteral(*this, text, textLength, target, targetLength, position, matchEnd);
}

bool SearchParameters::FindLiteralString(const UniChar* text, long textLength, CFStringRef target, long* position,
                                         long* matchEnd, OSErr* err) const {
    const CFIndex length = target ? CFStringGetLength(target) : 0;
    if (mode != kSearchModeLiteral || length == 0) {
        *err = paramErr;
        return false;
    }
    std::vector<UniChar> characters(static_cast<size_t>(length));
    CFStringGetCharacters(target, CFRangeMake(0, length), characters.data());
    return FindMatch(nullptr, text, textLength, characters.data(), length, position, matchEnd, err);
}

CFStringRef CopyStringWithInternalLineBreaks(CFStringRef string) {
    if (!string)
        return nullptr;
    const CFIndex length = CFStringGetLength(string);
    std::vector<UniChar> characters(static_cast<size_t>(length));
    CFStringGetCharacters(string, CFRangeMake(0, length), characters.data());
    int style = 0;
    bool hadLineBreak = false;
    // Works in place and may shorten the text, so the new string is built from the returned count:
    // "a", CR, LF, "b" goes from 4 units to 3.
    const UInt32 count = ConvertLineBreaksToInternalForm(characters.data(), static_cast<UInt32>(length), false,
                                                         &style, &hadLineBreak);
    return CFStringCreateWithCharacters(kCFAllocatorDefault, characters.data(), count);
}
