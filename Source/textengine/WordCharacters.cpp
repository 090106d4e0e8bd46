/*
 * Builds three character sets once per process and answers the word tests from them. The lookups
 * go through InitWordCharacterSets, so the first caller pays for the build and no separate set-up
 * call is needed. If a set cannot be made, nothing is published and the build is not tried again:
 * the getters then answer null and no unit counts as a word character.
 */
#include "textengine/WordCharacters.h"

#include "foundation/ObjectRef.h"

#include <algorithm>
#include <bitset>
#include <mutex>

namespace {

struct WordSets {
    CFCharacterSetRef word = nullptr;
    CFCharacterSetRef uppercase = nullptr;
    CFCharacterSetRef digits = nullptr;
    std::bitset<65536> wordUnits;  // the word set, unit by unit, for the hot tests
    bool made = false;
};

WordSets gSets;
std::once_flag gSetsOnce;

void MakeSets() {
    auto word =
        Adopt(CFCharacterSetCreateMutableCopy(nullptr, CFCharacterSetGetPredefined(kCFCharacterSetAlphaNumeric)));
    auto uppercase =
        Adopt(CFCharacterSetCreateCopy(nullptr, CFCharacterSetGetPredefined(kCFCharacterSetUppercaseLetter)));
    auto digits = Adopt(CFCharacterSetCreateCopy(nullptr, CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit)));
    if (!word || !uppercase || !digits)
        return;
    // Must come before the loop, which copies the set's membership into the bits.
    CFCharacterSetAddCharactersInRange(word, CFRangeMake('_', 1));
    // Units are tested singly, so a surrogate half is never joined with its partner.
    for (UInt32 unit = 0; unit < 65536; ++unit)
        if (CFCharacterSetIsCharacterMember(word, static_cast<UniChar>(unit)))
            gSets.wordUnits.set(unit);
    // Kept for the process.
    gSets.word = word.Detach();
    gSets.uppercase = uppercase.Detach();
    gSets.digits = digits.Detach();
    gSets.made = true;
}

}  // namespace

bool InitWordCharacterSets() {
    std::call_once(gSetsOnce, MakeSets);
    return gSets.made;
}

CFCharacterSetRef GetWordCharacterSet() { return InitWordCharacterSets() ? gSets.word : nullptr; }
CFCharacterSetRef GetUppercaseLetterSet() { return InitWordCharacterSets() ? gSets.uppercase : nullptr; }
CFCharacterSetRef GetDecimalDigitSet() { return InitWordCharacterSets() ? gSets.digits : nullptr; }

bool IsWordCharacter(UniChar unit) { return InitWordCharacterSets() && gSets.wordUnits.test(unit); }

bool IsWordBoundary(const UniChar* text, SInt32 index, SInt32 length) {
    return !IsInsideWord(text, index, length);
}

bool IsInsideWord(const UniChar* text, SInt32 index, SInt32 length) {
    // These bounds also keep both reads below inside the text. In "ab c" index 1 is inside a word
    // and index 2 is not.
    if (!text || index <= 0 || index >= length)
        return false;
    return IsWordCharacter(text[index]) && IsWordCharacter(text[index - 1]);
}

SInt32 SkipWordCharacters(const UniChar* text, SInt32 index, SInt32 length, bool forward) {
    if (!text)
        return index;
    // The inner max keeps clamp's bounds in order when length is negative. In "ab c", forward from
    // 0 gives 2 and backward from 4 gives 3.
    index = std::clamp(index, SInt32(0), std::max(length, SInt32(0)));
    if (forward) {
        while (index < length && IsWordCharacter(text[index]))
            ++index;
    } else {
        while (index > 0 && IsWordCharacter(text[index - 1]))
            --index;
    }
    return index;
}
