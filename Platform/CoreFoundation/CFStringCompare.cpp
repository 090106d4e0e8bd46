// Comparing and finding: literal, folded (case, canonical equivalence,
// diacritics, width), numeric, localized (ICU collation) and regular expressions.

#include "CoreFoundation/CFCharacterSet.h"
#include "CoreFoundation/CFLocale.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFStringInternal.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// ---------------------------------------------------------------------------
// Folding: the form in which two texts are compared under the options.

struct Folding {
    bool caseInsensitive = false;
    bool canonical = false;   // decompose (canonical equivalence)
    bool diacritics = false;  // drop nonspacing marks (implies canonical)
    bool width = false;       // fullwidth and halfwidth forms as their plain forms

    // When this is false the texts compare as they stand, so Compare and Find can work on the
    // source units without building folded copies.
    bool any() const { return caseInsensitive || canonical || diacritics || width; }
};

// Diacritic insensitivity switches decomposition on as well, because a precomposed letter has no
// separate mark to drop: U+00E9 must first become U+0065 U+0301 before the mark filter can leave a
// plain e. The numeric, localized, backwards and anchored flags are no part of folding; callers
// read them on their own.
Folding FoldingFor(CFStringCompareFlags options) {
    Folding f;
    f.caseInsensitive = options & kCFCompareCaseInsensitive;
    f.diacritics = options & kCFCompareDiacriticInsensitive;
    f.canonical = f.diacritics || (options & kCFCompareNonliteral);
    f.width = options & kCFCompareWidthInsensitive;
    return f;
}

// ICU owns the returned instance, so it must not be closed. The static is filled on the first call
// and shared from then on; the local status matters to that first call alone.
const UNormalizer2* NFD() {
    UErrorCode status = U_ZERO_ERROR;
    static const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    return nfd;
}

const UNormalizer2* NFKC() {
    UErrorCode status = U_ZERO_ERROR;
    static const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    return nfkc;
}

// Needs i below text.size(). A lead surrogate followed by a trail yields the combined code point
// and length 2, so D83D DE00 gives U+1F600. A surrogate without its partner comes back as itself
// with length 1, so callers that advance by length still move forward through malformed text.
UChar32 CodePointAt(std::u16string_view text, size_t i, size_t* length) {
    UChar c = text[i];
    if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
        *length = 2;
        return U16_GET_SUPPLEMENTARY(c, text[i + 1]);
    }
    *length = 1;
    return c;
}

// The end of the segment that starts at i: one code point, followed (for
// canonical folding) by the combining marks that attach to it.
size_t SegmentEnd(std::u16string_view text, size_t i, bool canonical) {
    size_t length = 0;
    CodePointAt(text, i, &length);
    size_t end = i + length;
    if (!canonical)
        return end;
    // Marks are read as code points, not units, since some of them lie beyond U+FFFF. For e,
    // U+0301, x starting at 0, the loop takes the mark, stops at x with class 0 and answers 2.
    while (end < text.size()) {
        UChar32 c = CodePointAt(text, end, &length);
        if (u_getCombiningClass(c) == 0)
            break;
        end += length;
    }
    return end;
}

void AppendCodePoint(std::u16string& out, UChar32 c) {
    if (c < 0x10000) {
        out.push_back(static_cast<UniChar>(c));
    } else {
        out.push_back(U16_LEAD(c));
        out.push_back(U16_TRAIL(c));
    }
}

// Appends the folded form of one segment.
void FoldSegment(std::u16string_view segment, const Folding& f, std::u16string& out) {
    // The common case: one ASCII character.
    if (segment.size() == 1 && segment[0] < 0x80) {
        // Decomposition, mark removal and width mapping leave ASCII alone, so case is the one
        // folding to apply here. Upper and lower case lie 32 apart: 'A' is 65 and becomes 97.
        UniChar c = segment[0];
        if (f.caseInsensitive && c >= 'A' && c <= 'Z')
            c = static_cast<UniChar>(c + 32);
        out.push_back(c);
        return;
    }
    std::u16string work(segment);
    UErrorCode status = U_ZERO_ERROR;
    // No character below U+00C0 has a canonical decomposition, so a lone unit of that kind skips
    // the normalizer. With marks after it the segment still goes through, because the marks may
    // have to be put in canonical order.
    if (f.canonical && !(work.size() == 1 && work[0] < 0xC0)) {
        UChar buffer[64];
        int32_t n = unorm2_normalize(NFD(), work.data(), static_cast<int32_t>(work.size()), buffer, 64, &status);
        if (U_SUCCESS(status)) {
            work.assign(buffer, static_cast<size_t>(n));
        } else if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU reports the full length in n, so one more run into a buffer of that
            // size is enough. The status is cleared first because ICU functions return at once
            // when handed a failure code. If normalizing fails, work keeps its undecomposed units.
            std::u16string big(static_cast<size_t>(n), u'\0');
            status = U_ZERO_ERROR;
            unorm2_normalize(NFD(), work.data(), static_cast<int32_t>(work.size()), big.data(), n, &status);
            if (U_SUCCESS(status))
                work = std::move(big);
        }
        status = U_ZERO_ERROR;
    }
    // This step sits between the other two for a reason. Marks can be told apart only after
    // decomposition, and width mapping has to precede case folding: U+FF21 becomes A here and then
    // a below.
    if (f.diacritics || f.width) {
        std::u16string kept;
        for (size_t i = 0; i < work.size();) {
            size_t length = 0;
            UChar32 c = CodePointAt(work, i, &length);
            if (f.diacritics && (U_GET_GC_MASK(c) & U_GC_MN_MASK)) {
                i += length;
                continue;
            }
            if (f.width && c >= 0xFF00 && c <= 0xFFEF) {
                UChar source[2];
                int32_t sourceLength = 0;
                // The macro does not check capacity. The range test above keeps c within one
                // UTF-16 unit, so source has room.
                U16_APPEND_UNSAFE(source, sourceLength, c);
                UChar mapped[8];
                status = U_ZERO_ERROR;
                int32_t n = unorm2_normalize(NFKC(), source, sourceLength, mapped, 8, &status);
                if (U_SUCCESS(status)) {
                    kept.append(mapped, static_cast<size_t>(n));
                    i += length;
                    continue;
                }
            }
            AppendCodePoint(kept, c);
            i += length;
        }
        work = std::move(kept);
    }
    // Folding can lengthen the text, as when U+00DF becomes ss, so the result goes to a buffer of
    // its own and is appended to out from there.
    if (f.caseInsensitive && !work.empty()) {
        UChar buffer[64];
        status = U_ZERO_ERROR;
        int32_t n = u_strFoldCase(buffer, 64, work.data(), static_cast<int32_t>(work.size()), U_FOLD_CASE_DEFAULT,
                                  &status);
        if (U_SUCCESS(status)) {
            out.append(buffer, static_cast<size_t>(n));
            return;
        }
    }
    out.append(work);
}

// The folded form of a whole text: the same as folding it segment by
// segment (decomposition, mark removal, width and case folding all work
// within segments), in a few passes over the whole.
std::u16string FoldAll(std::u16string_view text, const Folding& f) {
    // ASCII text needs no ICU at all, since case is the one folding of the four that can change
    // it.
    if (cfstr::IsASCII(text)) {
        std::u16string out(text);
        if (f.caseInsensitive)
            for (auto& c : out)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<UniChar>(c + 32);
        return out;
    }
    std::u16string work;
    if (f.canonical) {
        work = cfstr::Preflighted(text, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
            return unorm2_normalize(NFD(), text.data(), static_cast<int32_t>(text.size()), dest, capacity, status);
        });
    } else {
        work.assign(text);
    }
    if (f.diacritics || f.width) {
        std::u16string kept;
        kept.reserve(work.size());
        for (size_t i = 0; i < work.size();) {
            size_t length = 0;
            UChar32 c = CodePointAt(work, i, &length);
            size_t end = i + length;
            if (f.diacritics && (U_GET_GC_MASK(c) & U_GC_MN_MASK)) {
                i = end;
                continue;
            }
            if (f.width && c >= 0xFF00 && c <= 0xFFEF) {
                std::u16string mapped;
                // The initializer is positional and width is the fourth field, so FoldSegment does
                // nothing but the width mapping here. Sharing that code keeps a pattern folded as
                // a whole in step with a text folded by segments; if the two differed, searches
                // would miss matches. FoldSegment appends, hence a fresh string each time.
                FoldSegment(std::u16string_view(work).substr(i, length), Folding{false, false, false, true}, mapped);
                kept.append(mapped);
            } else {
                kept.append(work, i, length);
            }
            i = end;
        }
        work = std::move(kept);
    }
    if (f.caseInsensitive) {
        // ICU does not let source and destination overlap, so the input moves into its own string
        // before work receives the result.
        std::u16string source = std::move(work);
        work = cfstr::Preflighted(source, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
            return u_strFoldCase(dest, capacity, source.data(), static_cast<int32_t>(source.size()),
                                 U_FOLD_CASE_DEFAULT, status);
        });
    }
    return work;
}

// ---------------------------------------------------------------------------
// Comparison

CFComparisonResult Sign(int value) {
    return value < 0 ? kCFCompareLessThan : value > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// The order is that of UTF-16 units, not of code points: U+1F600 starts with D83D and therefore
// sorts before U+FF21. When one text is a prefix of the other, the shorter one is less.
CFComparisonResult CompareUnits(std::u16string_view a, std::u16string_view b) { return Sign(a.compare(b)); }

bool IsASCIIDigit(UniChar c) { return c >= '0' && c <= '9'; }

// Runs of digits compare by their value; everything else unit by unit.
CFComparisonResult CompareNumerically(std::u16string_view a, std::u16string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsASCIIDigit(a[i]) && IsASCIIDigit(b[j])) {
            // Leading zeros carry no value, and with them gone the lengths of the two runs become
            // comparable.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            size_t endA = i, endB = j;
            while (endA < a.size() && IsASCIIDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsASCIIDigit(b[endB]))
                ++endB;
            // Without leading zeros the longer run is the larger number, so no run is converted to
            // an integer and none can overflow. For "a10" against "a9", two digits against one
            // already answers greater.
            if (endA - i != endB - j)
                return endA - i < endB - j ? kCFCompareLessThan : kCFCompareGreaterThan;
            for (; i < endA; ++i, ++j)
                if (a[i] != b[j])
                    return a[i] < b[j] ? kCFCompareLessThan : kCFCompareGreaterThan;
            // Both indexes now stand just past their runs, having moved by the same length. So
            // "007" and "7" count as equal, and so do "00" and "0", whose runs are empty once the
            // zeros are skipped.
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? kCFCompareLessThan : kCFCompareGreaterThan;
        ++i;
        ++j;
    }
    // At least one text is used up here, and whichever has units left is the greater. "a0" is thus
    // greater than "a", although the leftover digit has the value zero.
    size_t restA = a.size() - i, restB = b.size() - j;
    return restA < restB ? kCFCompareLessThan : restA > restB ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// Case-insensitive comparison of ASCII texts without allocation; answers false
// (and leaves `result`) when a unit outside ASCII is met.
bool CompareASCIICaseInsensitive(std::u16string_view a, std::u16string_view b, CFComparisonResult* result) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        UniChar x = a[i], y = b[i];
        // This test comes before the case mapping, so a unit outside ASCII hands the pair over to
        // full folding. A difference met earlier has already settled the order, and the units
        // behind it are not looked at.
        if (x >= 0x80 || y >= 0x80)
            return false;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<UniChar>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<UniChar>(y + 32);
        if (x != y) {
            *result = x < y ? kCFCompareLessThan : kCFCompareGreaterThan;
            return true;
        }
    }
    // At most one of these two loops runs, since n is the shorter length. The tail must be ASCII
    // too before the lengths alone may decide.
    for (size_t i = n; i < a.size(); ++i)
        if (a[i] >= 0x80)
            return false;
    for (size_t i = n; i < b.size(); ++i)
        if (b[i] >= 0x80)
            return false;
    *result = Sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
    return true;
}

// Texts that decomposition leaves unchanged (every unit below U+00C0).
bool IsCanonicallyPlain(std::u16string_view text) {
    // Combining marks start at U+0300, so such text holds no marks whose order normalization could
    // change either.
    return std::all_of(text.begin(), text.end(), [](UniChar c) { return c < 0xC0; });
}

// Lets unique_ptr give a collator back to ICU, which happens when a thread's cache is destroyed at
// its end.
struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// A collator for the locale and options, kept per thread (collators are not
// thread-safe and expensive to open).
UCollator* CollatorFor(const std::string& localeID, CFStringCompareFlags options) {
    // The cache owns the collators. Callers get a plain pointer that they must not close or pass
    // to another thread, and that stays valid while the calling thread lives.
    thread_local std::map<std::string, std::unique_ptr<UCollator, CollatorCloser>> cache;
    bool caseInsensitive = options & kCFCompareCaseInsensitive;
    bool diacriticInsensitive = options & kCFCompareDiacriticInsensitive;
    bool numeric = options & kCFCompareNumerically;
    // The key has to name each option that changes the collator's settings, or two callers would
    // share one set up for the wrong rules. Locale en_US with case insensitivity and numeric order
    // gives "en_US|c-n". An option added below needs its own letter here.
    std::string key = localeID + '|' + (caseInsensitive ? 'c' : '-') + (diacriticInsensitive ? 'd' : '-') +
                      (numeric ? 'n' : '-');
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(localeID.c_str(), &status);
    // A failure is not cached, so the next call with the same key tries to open the collator
    // again.
    if (U_FAILURE(status))
        return nullptr;
    // With normalization on, canonically equivalent spellings compare equal even when their marks
    // come in an unusual order.
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    if (diacriticInsensitive) {
        // Primary strength ignores accents and case together. When case should still count, the
        // separate case level brings it back without the accents.
        ucol_setStrength(collator, UCOL_PRIMARY);
        if (!caseInsensitive)
            ucol_setAttribute(collator, UCOL_CASE_LEVEL, UCOL_ON, &status);
    } else if (caseInsensitive) {
        // Secondary strength keeps accent differences and drops case, so e and E are equal while e
        // and U+00E9 are not. With neither option set, the strength stays as ICU opened it.
        ucol_setStrength(collator, UCOL_SECONDARY);
    }
    if (numeric)
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    cache.emplace(key, std::unique_ptr<UCollator, CollatorCloser>(collator));
    return collator;
}

CFComparisonResult CompareLocalized(std::u16string_view a, std::u16string_view b, CFStringCompareFlags options,
                                    const std::string& localeID) {
    UCollator* collator = CollatorFor(localeID, options);
    // If no collator can be opened the comparison still gives a definite order, by UTF-16 units.
    if (!collator)
        return CompareUnits(a, b);
    UCollationResult r = ucol_strcoll(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                      static_cast<int32_t>(b.size()));
    return r == UCOL_LESS ? kCFCompareLessThan : r == UCOL_GREATER ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// ---------------------------------------------------------------------------
// Finding

bool FindLiteral(std::u16string_view text, std::u16string_view pattern, bool backwards, bool anchored,
                 CFRange* result) {
    // Besides the early answer, this guard keeps the subtraction below from wrapping around, since
    // both sizes are unsigned.
    if (pattern.size() > text.size())
        return false;
    size_t at;
    if (anchored) {
        // An anchored search has one candidate position. Finding "ab" backwards in "xxab" looks at
        // 4 - 2 = 2 and nowhere else.
        at = backwards ? text.size() - pattern.size() : 0;
        if (text.substr(at, pattern.size()) != pattern)
            return false;
    } else {
        at = backwards ? text.rfind(pattern) : text.find(pattern);
        if (at == std::u16string_view::npos)
            return false;
    }
    *result = CFRangeMake(static_cast<CFIndex>(at), static_cast<CFIndex>(pattern.size()));
    return true;
}

// The segments of a text folded one at a time, as a search reaches them, so
// that finding costs what it looks at rather than the whole text.
class SegmentFolder {
public:
    // Holds a view, not a copy, so the text must outlive this object.
    SegmentFolder(std::u16string_view text, const Folding& f) : fText(text), fFolding(f) {}

    size_t size() const { return fText.size(); }
    UniChar UnitAt(size_t i) const { return fText[i]; }

    // Whether a segment starts at i (segments run from the start of the text:
    // a code point and, for canonical folding, the marks attached to it).
    bool IsSegmentStart(size_t i) const {
        // The first unit starts a segment even if it is a combining mark, as there is nothing
        // before it to attach to.
        if (i == 0)
            return true;
        UniChar c = fText[i];
        if (c < 0x300)
            return true;  // no combining class, no surrogate
        // For D83D DE00 the index of DE00 is rejected here. A trail with no lead before it goes on
        // to the checks below, matching CodePointAt, which treats it as a character of its own.
        if (U16_IS_TRAIL(c) && U16_IS_LEAD(fText[i - 1]))
            return false;  // inside a pair
        if (!fFolding.canonical)
            return true;
        size_t length = 0;
        return u_getCombiningClass(CodePointAt(fText, i, &length)) == 0;
    }

    // The folded units of the segment that starts at i (valid until the next
    // call); its end in *end.
    std::u16string_view FoldAt(size_t i, size_t* end) {
        UniChar c = fText[i];
        // Below U+0080 case is the one thing that folding changes, and the fast path handles it.
        // From U+0080 up to U+00BF the shortcut holds only while case counts.
        bool foldsToItself = c < 0x80 || (c < 0xC0 && !fFolding.caseInsensitive);  // U+00B5 folds to U+03BC
        if (foldsToItself && IsSingleUnitSegment(i)) {
            fUnit = fFolding.caseInsensitive && c >= 'A' && c <= 'Z' ? static_cast<UniChar>(c + 32) : c;
            *end = i + 1;
            return std::u16string_view(&fUnit, 1);
        }
        *end = SegmentEnd(fText, i, fFolding.canonical);
        fScratch.clear();
        FoldSegment(fText.substr(i, *end - i), fFolding, fScratch);
        return fScratch;
    }

private:
    // A unit below U+0300 is a whole code point; unless marks follow, it is
    // its segment.
    bool IsSingleUnitSegment(size_t i) const {
        // The test on the next unit errs on the careful side: a unit at or above U+0300 need not
        // be a mark, but then the slower route through SegmentEnd finds the same end.
        return fText[i] < 0x300 && (!fFolding.canonical || i + 1 == fText.size() || fText[i + 1] < 0x300);
    }

    std::u16string_view fText;
    Folding fFolding;
    // FoldAt returns views into this unit or into fScratch, which is why one call invalidates the
    // result of the one before.
    UniChar fUnit = 0;
    std::u16string fScratch;
};

// Finds a folded pattern among the folded segments of a text. A match starts
// with a segment that folds to something and ends where a segment ends; its
// range covers the source segments it came from.
class FoldedSearch {
public:
    // The pattern must be folded already with the same options and must not be empty, because its
    // first unit is read right here. FindFolded checks for that.
    FoldedSearch(std::u16string_view text, std::u16string pattern, const Folding& f)
        : fText(text, f), fPattern(std::move(pattern)), fFirst(fPattern[0]), fFirstUpper(fFirst) {
        // When the first unit has no ASCII upper case, or case counts, fFirstUpper stays equal to
        // fFirst and the second comparison in MayStartAt changes nothing.
        if (f.caseInsensitive && fFirst >= 'a' && fFirst <= 'z')
            fFirstUpper = static_cast<UniChar>(fFirst - 32);
    }

    bool Find(bool backwards, bool anchored, CFRange* result) {
        if (anchored)
            return backwards ? FindAnchoredAtEnd(result) : FindAnchoredAtStart(result);
        return FindUnanchored(backwards, result);
    }

private:
    static constexpr size_t kNone = std::u16string::npos;

    // The end of the match that starts with the segment at `start`, or kNone.
    size_t MatchEndFrom(size_t start) {
        size_t matched = 0, i = start;
        do {
            size_t end = 0;
            std::u16string_view units = fText.FoldAt(i, &end);
            // Without this a match could begin on a segment that folds away, and its range would
            // take in marks that belong to no part of the pattern. Empty segments further inside a
            // match are passed over.
            if (matched == 0 && units.empty())
                return kNone;
            // A segment matches whole or not at all. U+00DF folds to ss, so the pattern "ss"
            // matches it with a range of length 1, while the pattern "s" fails because two units
            // exceed the one still wanted.
            if (units.size() > fPattern.size() - matched || fPattern.compare(matched, units.size(), units) != 0)
                return kNone;
            matched += units.size();
            i = end;
        } while (matched < fPattern.size() && i < fText.size());
        // The loop may also end because the text ran out, in which case only part of the pattern
        // was matched and there is no match.
        return matched == fPattern.size() ? i : kNone;
    }

    // Whether a match can start at i (the cheap test before the full one). A
    // unit below U+0080 always starts a segment, and that segment's folded
    // form starts with the unit itself, or its lower case.
    bool MayStartAt(size_t i) {
        UniChar c = fText.UnitAt(i);
        if (c < 0x80)
            return c == fFirst || c == fFirstUpper;
        if (!fText.IsSegmentStart(i))
            return false;
        size_t end = 0;
        // Outside ASCII the segment has to be folded to learn its first unit: with case ignored,
        // U+212A can start a match for k.
        std::u16string_view units = fText.FoldAt(i, &end);
        return !units.empty() && units[0] == fFirst;
    }

    bool Found(size_t start, size_t end, CFRange* result) const {
        *result = CFRangeMake(static_cast<CFIndex>(start), static_cast<CFIndex>(end - start));
        return true;
    }

    // Tries every start from the front, or from the back, and takes the first
    // that matches.
    bool FindUnanchored(bool backwards, CFRange* result) {
        const size_t n = fText.size();
        for (size_t k = 0; k < n; ++k) {
            // Backwards, k = 0 maps to the last index n - 1 and the starts then descend. The match
            // itself is still compared forwards from its start, whichever way the search runs.
            size_t i = backwards ? n - 1 - k : k;
            if (!MayStartAt(i))
                continue;
            size_t end = MatchEndFrom(i);
            if (end != kNone)
                return Found(i, end, result);
        }
        return false;
    }

    // The match must begin with the first segment that folds to something.
    bool FindAnchoredAtStart(CFRange* result) {
        // FoldAt sets next to the end of the segment, so the loop steps over leading segments that
        // fold to nothing, such as a mark at the start when diacritics are ignored.
        for (size_t i = 0, next = 0; i < fText.size(); i = next) {
            if (fText.FoldAt(i, &next).empty())
                continue;
            size_t end = MatchEndFrom(i);
            // There is just one attempt: once a segment with folded units is reached, the answer
            // is final either way.
            return end != kNone && Found(i, end, result);
        }
        return false;
    }

    // The match must end with the text's folded units: walk back over whole
    // segments until they hold as many folded units as the pattern.
    bool FindAnchoredAtEnd(CFRange* result) {
        size_t folded = 0;
        // The decrement sits in the condition so that index 0 is still visited without the
        // unsigned i wrapping around.
        for (size_t i = fText.size(); i-- > 0;) {
            if (!fText.IsSegmentStart(i))
                continue;
            size_t end = 0;
            // Counting folded units finds the start without comparing. For pattern "sse" and a
            // text ending in U+00DF e, the e gives 1 and U+00DF brings it to 3, so the comparison
            // starts there. For pattern "se" the count jumps from 1 to 3 and the search fails.
            folded += fText.FoldAt(i, &end).size();
            if (folded < fPattern.size())
                continue;
            if (folded > fPattern.size())
                return false;  // the pattern would start inside a segment
            size_t matchEnd = MatchEndFrom(i);
            return matchEnd != kNone && Found(i, matchEnd, result);
        }
        return false;
    }

    // The order of these members matters: they are initialized as declared, and fFirst reads
    // fPattern while fFirstUpper reads fFirst.
    SegmentFolder fText;
    std::u16string fPattern;
    UniChar fFirst;       // the folded pattern's first unit
    UniChar fFirstUpper;  // the unit that folds to it by ASCII case, if any
};

bool FindFolded(std::u16string_view text, std::u16string_view pattern, const Folding& f, bool backwards,
                bool anchored, CFRange* result) {
    std::u16string foldedPattern = FoldAll(pattern, f);
    // A pattern made of nothing but marks folds away when diacritics are ignored. It counts as not
    // found, and the search class needs at least one unit.
    if (foldedPattern.empty())
        return false;
    return FoldedSearch(text, std::move(foldedPattern), f).Find(backwards, anchored, result);
}

}  // namespace

// ---------------------------------------------------------------------------
// Internal entry points

CFComparisonResult cfstr::Compare(std::u16string_view a, std::u16string_view b, CFStringCompareFlags options,
                                  const std::string& localeID) {
    CFComparisonResult result;
    if (options & kCFCompareLocalized) {
        result = CompareLocalized(a, b, options, localeID);
    } else {
        Folding f = FoldingFor(options);
        bool numeric = options & kCFCompareNumerically;
        // Copies are avoided where folding could not change anything: with no folding asked for,
        // or with decomposition alone on texts that it leaves as they are.
        if (!f.any() || (f.canonical && !f.caseInsensitive && !f.diacritics && !f.width && IsCanonicallyPlain(a) &&
                         IsCanonicallyPlain(b))) {
            result = numeric ? CompareNumerically(a, b) : CompareUnits(a, b);
        } else if (f.caseInsensitive && !f.diacritics && !f.width && !numeric &&
                   CompareASCIICaseInsensitive(a, b, &result)) {
            // done
        } else {
            // Reached also when the ASCII comparison above gave up on a unit outside its range.
            // That call leaves result unset in this case, so it has to be assigned here.
            std::u16string foldedA = FoldAll(a, f), foldedB = FoldAll(b, f);
            result = numeric ? CompareNumerically(foldedA, foldedB) : CompareUnits(foldedA, foldedB);
        }
    }
    // Breaks ties between texts that are equal under the options but differ in their units. With
    // case ignored, "a" against "A" becomes greater, as 0x61 is above 0x41, and "007" against "7"
    // in numeric order becomes less.
    if (result == kCFCompareEqualTo && (options & kCFCompareForcedOrdering) && a != b)
        result = CompareUnits(a, b);
    return result;
}

bool cfstr::Find(std::u16string_view text, std::u16string_view pattern, CFStringCompareFlags options,
                 CFRange* result) {
    // An empty pattern is never found, not even in an empty text. On false, result is left
    // unwritten.
    if (pattern.empty() || text.empty())
        return false;
    bool backwards = options & kCFCompareBackwards;
    bool anchored = options & kCFCompareAnchored;
    // Numeric and localized flags have no effect on finding, as neither FoldingFor nor the code
    // here reads them.
    Folding f = FoldingFor(options);
    if (!f.any())
        return FindLiteral(text, pattern, backwards, anchored, result);
    return FindFolded(text, pattern, f, backwards, anchored, result);
}

void cfstr::RegularExpressionCloser::operator()(URegularExpression* regex) const { uregex_close(regex); }

// ICU keeps a pointer to the subject text instead of copying it, so the units behind text must
// stay alive and unchanged while the returned expression is in use. Null means that the pattern
// did not compile or the text could not be set.
cfstr::RegularExpressionPtr cfstr::OpenRegularExpression(std::u16string_view pattern, bool caseInsensitive,
                                                         std::u16string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    RegularExpressionPtr regex(uregex_open(pattern.data(), static_cast<int32_t>(pattern.size()),
                                           caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, nullptr, &status));
    if (U_FAILURE(status))
        return nullptr;
    uregex_setText(regex.get(), text.data(), static_cast<int32_t>(text.size()), &status);
    // The move has to be written out, because a conditional expression does not move a local by
    // itself and the pointer cannot be copied.
    return U_SUCCESS(status) ? std::move(regex) : nullptr;
}

bool cfstr::FindFirstMatch(URegularExpression* regex, bool anchored, UErrorCode* status) {
    // Anchored matching must begin at index 0 but may end anywhere, whereas find scans forward to
    // the first match. Both leave the match in regex, where the caller reads its bounds.
    return anchored ? uregex_lookingAt(regex, 0, status) : uregex_find(regex, 0, status);
}

bool cfstr::FindRegularExpression(std::u16string_view text, std::u16string_view pattern, bool caseInsensitive,
                                  bool anchored, CFRange* result) {
    RegularExpressionPtr regex = OpenRegularExpression(pattern, caseInsensitive, text);
    if (!regex)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    bool found = FindFirstMatch(regex.get(), anchored, &status);
    if (U_FAILURE(status) || !found)
        return false;
    // Group 0 is the whole match, and ICU's offsets count UTF-16 units, so they serve as a CFRange
    // directly. An empty match is still a success: "x*" on "abc" gives location 0 and length 0.
    int32_t start = uregex_start(regex.get(), 0, &status);
    int32_t end = uregex_end(regex.get(), 0, &status);
    if (U_FAILURE(status))
        return false;
    *result = CFRangeMake(start, end - start);
    return true;
}

// ---------------------------------------------------------------------------
// The CF functions

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options) {
    return CFStringCompareWithOptions(a, b, CFRangeMake(0, CFStringGetLength(a)), options);
}

CFComparisonResult CFStringCompareWithOptions(CFStringRef a, CFStringRef b, CFRange rangeToCompare,
                                              CFStringCompareFlags options) {
    // The locale is looked up only for localized comparison, the one branch of Compare that reads
    // the identifier.
    std::string localeID = (options & kCFCompareLocalized) ? cfstr::LocaleIdentifier(nullptr, true) : std::string();
    std::u16string_view left = cfstr::ViewOf(a);
    return cfstr::Compare(cfstr::Slice(left, cfstr::ClampRange(rangeToCompare, static_cast<CFIndex>(left.size()))),
                          cfstr::ViewOf(b), options, localeID);
}

// The range cuts the first string alone; the second takes part with its full length. The locale
// has no influence unless the localized flag is among the options.
CFComparisonResult CFStringCompareWithOptionsAndLocale(CFStringRef a, CFStringRef b, CFRange rangeToCompare,
                                                       CFStringCompareFlags options, CFLocaleRef locale) {
    std::u16string_view left = cfstr::ViewOf(a);
    return cfstr::Compare(cfstr::Slice(left, cfstr::ClampRange(rangeToCompare, static_cast<CFIndex>(left.size()))),
                          cfstr::ViewOf(b), options, cfstr::LocaleIdentifier(locale, false));
}

CFRange CFStringFind(CFStringRef string, CFStringRef stringToFind, CFStringCompareFlags options) {
    CFRange result;
    if (CFStringFindWithOptions(string, stringToFind, CFRangeMake(0, CFStringGetLength(string)), options, &result))
        return result;
    // The internal functions leave the range unwritten when nothing is found, so the not-found
    // value is made here.
    return CFRangeMake(kCFNotFound, 0);
}

Boolean CFStringFindWithOptions(CFStringRef string, CFStringRef stringToFind, CFRange rangeToSearch,
                                CFStringCompareFlags options, CFRange* result) {
    return CFStringFindWithOptionsAndLocale(string, stringToFind, rangeToSearch, options, nullptr, result);
}

// The locale parameter has no name because the search does not use it.
Boolean CFStringFindWithOptionsAndLocale(CFStringRef string, CFStringRef stringToFind, CFRange rangeToSearch,
                                         CFStringCompareFlags options, CFLocaleRef, CFRange* result) {
    std::u16string_view text = cfstr::ViewOf(string);
    CFRange range = cfstr::ClampRange(rangeToSearch, static_cast<CFIndex>(text.size()));
    CFRange found;
    if (!cfstr::Find(cfstr::Slice(text, range), cfstr::ViewOf(stringToFind), options, &found))
        return false;
    // Find reports positions within the slice, so the start of the range is added back. Searching
    // "abab" for b in the range (2, 2) finds index 1 of the slice and reports 3. A null result
    // asks merely whether there is a match.
    if (result)
        *result = CFRangeMake(found.location + range.location, found.length);
    return true;
}

Boolean CFStringFindCharacterFromSet(CFStringRef string, CFCharacterSetRef set, CFRange rangeToSearch,
                                     CFStringCompareFlags options, CFRange* result) {
    if (!set)
        return false;
    std::u16string_view text = cfstr::ViewOf(string);
    CFRange range = cfstr::ClampRange(rangeToSearch, static_cast<CFIndex>(text.size()));
    if (range.length == 0)
        return false;
    bool backwards = options & kCFCompareBackwards;
    bool anchored = options & kCFCompareAnchored;
    // CFIndex is signed, which the backward loop relies on: with first at 0, i has to reach -1 for
    // the loop to end.
    CFIndex first = range.location, last = range.location + range.length;  // [first, last)
    auto memberAt = [&](CFIndex i, CFIndex* length) {
        UniChar c = text[static_cast<size_t>(i)];
        // Pairs are joined only inside the range. If the range ends between the two halves, the
        // lead is tested alone and nothing beyond the range is read.
        if (U16_IS_LEAD(c) && i + 1 < last && U16_IS_TRAIL(text[static_cast<size_t>(i + 1)])) {
            *length = 2;
            return set->longCharacterIsMember(U16_GET_SUPPLEMENTARY(c, text[static_cast<size_t>(i + 1)]));
        }
        *length = 1;
        return set->characterIsMember(c);
    };
    if (!backwards) {
        for (CFIndex i = first; i < last;) {
            CFIndex length = 1;
            if (memberAt(i, &length)) {
                if (result)
                    *result = CFRangeMake(i, length);
                return true;
            }
            // Anchored, the first character decides alone: if it is not a member, the search ends.
            if (anchored)
                return false;
            i += length;
        }
        return false;
    }
    // The step back joins a pair before testing it, so for D83D DE00 at the end the test runs on
    // the lead with length 2. The check against first keeps it from leaving the range.
    for (CFIndex i = last - 1; i >= first; --i) {
        // Step onto the lead of a surrogate pair that ends here.
        if (i > first && U16_IS_TRAIL(text[static_cast<size_t>(i)]) && U16_IS_LEAD(text[static_cast<size_t>(i - 1)]))
            --i;
        CFIndex length = 1;
        if (memberAt(i, &length)) {
            if (result)
                *result = CFRangeMake(i, length);
            return true;
        }
        if (anchored)
            return false;
    }
    return false;
}

Boolean CFStringHasPrefix(CFStringRef string, CFStringRef prefix) {
    std::u16string_view text = cfstr::ViewOf(string), start = cfstr::ViewOf(prefix);
    // An empty prefix answers false. substr shortens itself when the text is too short, and the
    // unequal lengths then make the comparison fail.
    return !start.empty() && text.substr(0, start.size()) == start;
}

Boolean CFStringHasSuffix(CFStringRef string, CFStringRef suffix) {
    std::u16string_view text = cfstr::ViewOf(string), end = cfstr::ViewOf(suffix);
    // Here the size check must come first, since the subtraction would otherwise wrap around and
    // substr would throw.
    return !end.empty() && text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}
