/*
 * Scores by recursion. Prefixes of the abbreviation are tried from the longest to the shortest;
 * one that is found leaves a rest of the string and a rest of the abbreviation, which are scored
 * the same way. That score, weighted by the length of the string's rest, is added to the credit
 * for the characters up to the end of the match, and the sum is divided by the length of the part
 * searched.
 */
#include "foundation/AbbreviationScoring.h"

namespace {

constexpr float kUsedUpScore = 0.9f;
// The cost of a skipped character that is (or is not) of the class tested.
constexpr float kSkipPenalty[2] = {-0.15f, -1.0f};
// Case- and diacritic-insensitive.
constexpr NSStringCompareOptions kMatchOptions = NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch;

// Made on first use and kept (the scorer runs on the main thread).
struct RankingContext {
    NSCharacterSet* wordStartSeparators;
    NSCharacterSet* capitals;
    NSLocale* locale;
};

const RankingContext& Context() {
    static const RankingContext context = [] {
        NSMutableCharacterSet* separators = new NSMutableCharacterSet();
        separators->formUnionWithCharacterSet(NSCharacterSet::whitespaceCharacterSet());
        separators->addCharactersInString(NSSTR("."));
        NSCharacterSet* frozen = static_cast<NSCharacterSet*>(separators->copy());
        separators->release();
        NSLocale* locale = NSLocale::currentLocale();
        // The context outlives the caller's autorelease pool, so it needs a reference of its own.
        locale->retain();
        return RankingContext{frozen, NSCharacterSet::uppercaseLetterCharacterSet(), locale};
    }();
    return context;
}

// The penalties for the skipped characters from `from` down to `to`, by
// membership of the class.
float SkipPenalty(const NSString* string, const NSCharacterSet* characterClass, NSUInteger from, NSUInteger to) {
    float penalty = 0;
    // A character of the class costs 1, another 0.15. Decrementing inside the test visits both
    // ends and lets the loop stop at a lower bound of 0, where an unsigned position could not go
    // below it.
    for (NSUInteger position = from + 1; position-- > to;)
        penalty += kSkipPenalty[characterClass->characterIsMember(string->characterAtIndex(position)) ? 1 : 0];
    return penalty;
}

// The raw score adjusted for the characters skipped before the match.
float AdjustForSkipped(const NSString* string, NSRange match, NSUInteger start, float raw) {
    const RankingContext& context = Context();
    // The caller comes here only when the match lies after start, so there is a character before
    // it.
    if (context.wordStartSeparators->characterIsMember(string->characterAtIndex(match.location - 1))) {
        // The separator itself is not charged; if it is the only character skipped, the raw score
        // stands.
        if (match.location >= start + 2)
            raw += SkipPenalty(string, context.wordStartSeparators, match.location - 2, start);
        return raw;
    }
    if (context.capitals->characterIsMember(string->characterAtIndex(match.location)))
        return raw + SkipPenalty(string, context.capitals, match.location - 1, start);
    // raw counts skipped and matched characters alike, so this leaves credit for the matched ones
    // only.
    return raw - static_cast<float>(match.location - start);
}

}  // namespace

namespace TextRanking {

float scoreForAbbreviation(const NSString* self, const NSString* abbreviation, NSMutableIndexSet* mask) {
    if (!self || !abbreviation)
        return 0;
    const NSRange stringRange = NSMakeRange(0, static_cast<NSUInteger>(self->length()));
    const NSRange abbreviationRange = NSMakeRange(0, static_cast<NSUInteger>(abbreviation->length()));
    return scoreForAbbreviationWithRanges(self, abbreviation, mask, &stringRange, &abbreviationRange);
}

float scoreForAbbreviationWithRanges(const NSString* self, const NSString* abbreviation, NSMutableIndexSet* mask,
                                     const NSRange* stringRange, const NSRange* abbreviationRange) {
    if (!self || !abbreviation || !stringRange || !abbreviationRange)
        return 0;
    const NSRange S = *stringRange, A = *abbreviationRange;
    if (A.length == 0)
        return kUsedUpScore;
    if (A.length > S.length)
        return 0;
    float result = 0;
    for (NSUInteger i = A.length; i >= 1; --i) {
        NSString* prefix = abbreviation->substringWithRange(NSMakeRange(A.location, i));
        // Holds back one character for each abbreviation character after the prefix: with 10 in
        // the string, 3 in the abbreviation and i at 1, the first 8 are searched.
        const NSRange searchRange = NSMakeRange(S.location, S.length - A.length + i);
        const NSRange match = self->rangeOfString(prefix, kMatchOptions, searchRange, Context().locale);
        if (match.location == NSNotFound || match.length == 0)
            continue;
        if (mask)
            mask->addIndexesInRange(match);
        const NSRange rest = NSMakeRange(NSMaxRange(match), NSMaxRange(S) - NSMaxRange(match));
        const NSRange restOfAbbreviation = NSMakeRange(A.location + i, A.length - i);
        const float restScore = scoreForAbbreviationWithRanges(self, abbreviation, mask, &rest, &restOfAbbreviation);
        if (restScore == 0)
            continue;
        float raw = static_cast<float>(rest.location - S.location);
        if (match.location > S.location)
            raw = AdjustForSkipped(self, match, S.location, raw);
        // For "b" in "foo bar", raw is 5 less three skipped letters at 0.15, or 4.55; the rest
        // "ar" adds 0.9 * 2, and 6.35 / 7 is about 0.91.
        result = (restScore * static_cast<float>(rest.length) + raw) / static_cast<float>(S.length);
    }
    return result;
}

}  // namespace TextRanking
