// Case mapping, normalisation, folding and transforms (ICU).

#include "CoreFoundation/CFLocale.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFStringInternal.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utrans.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Languages whose case mapping of ASCII letters differs from the default one.
bool HasSpecialASCIICasing(const std::string& localeID) {
    // Cuts the id at its first separator: "tr_TR" becomes "tr". Without one, find_first_of answers
    // npos and the whole id is taken; the root locale's empty id matches nothing.
    std::string language = localeID.substr(0, localeID.find_first_of("_-@"));
    // In Turkish and Azeri, for instance, 'i' and 'I' are not a case pair: 'i' goes to U+0130 and
    // 'I' to U+0131, so adding or subtracting 32 would be wrong.
    return language == "tr" || language == "az" || language == "lt";
}

// The instances are shared and belong to ICU, so they must not be closed. An unknown form gives
// null, which callers test for.
const UNormalizer2* Normalizer(CFStringNormalizationForm form) {
    UErrorCode status = U_ZERO_ERROR;
    switch (form) {
    case kCFStringNormalizationFormD:
        return unorm2_getNFDInstance(&status);
    case kCFStringNormalizationFormKD:
        return unorm2_getNFKDInstance(&status);
    case kCFStringNormalizationFormC:
        return unorm2_getNFCInstance(&status);
    case kCFStringNormalizationFormKC:
        return unorm2_getNFKCInstance(&status);
    default:
        return nullptr;
    }
}

struct TransliteratorCloser {
    void operator()(UTransliterator* t) const { utrans_close(t); }
};

// Transliterators by id and direction, per thread (opening one is slow, and an
// instance must not be used by two threads at once). Null for an unknown id.
UTransliterator* TransliteratorFor(std::u16string_view id, bool reverse) {
    // Each thread owns its own map, and a result stays valid until the thread ends. Callers must
    // not close it.
    thread_local std::map<std::pair<std::u16string, bool>, std::unique_ptr<UTransliterator, TransliteratorCloser>>
        cache;
    // The key owns a copy of the id, because the view may end before the cache does.
    auto key = std::make_pair(std::u16string(id), reverse);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    UTransliterator* t = utrans_openU(id.data(), static_cast<int32_t>(id.size()),
                                      reverse ? UTRANS_REVERSE : UTRANS_FORWARD, nullptr, 0, &parseError, &status);
    // The failure is cached as a null entry too, so an unknown id is looked up in ICU only once
    // per thread and direction.
    if (U_FAILURE(status))
        t = nullptr;
    UTransliterator* result = t;
    cache.emplace(std::move(key), std::unique_ptr<UTransliterator, TransliteratorCloser>(t));
    return result;
}

// Direct writes to the storage must be followed by storageChanged. Taking units by value means
// text computed from the string's own view is complete before that view is overwritten.
void ReplaceStorage(CFMutableStringRef string, std::u16string units) {
    string->storage() = std::move(units);
    string->storageChanged();
}

}  // namespace

// ---------------------------------------------------------------------------
// Internal entry points

std::u16string cfstr::Lowercase(std::u16string_view text, const std::string& localeID) {
    // Plain ASCII needs no ICU call: 'A' (65) plus 32 is 'a' (97). Other text, or a language with
    // its own ASCII rules, takes the full mapping below.
    if (cfstr::IsASCII(text) && !HasSpecialASCIICasing(localeID)) {
        std::u16string out(text);
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<UniChar>(c + 32);
        return out;
    }
    // Preflighted may run this lambda twice, the second time with the exact length, so it must
    // give the same result on each call.
    return cfstr::Preflighted(text, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strToLower(dest, capacity, text.data(), static_cast<int32_t>(text.size()), localeID.c_str(), status);
    });
}

std::u16string cfstr::Uppercase(std::u16string_view text, const std::string& localeID) {
    if (cfstr::IsASCII(text) && !HasSpecialASCIICasing(localeID)) {
        std::u16string out(text);
        for (auto& c : out)
            if (c >= 'a' && c <= 'z')
                c = static_cast<UniChar>(c - 32);
        return out;
    }
    // The result can be longer than the input, as when the German sharp s becomes "SS";
    // Preflighted copes with the growth.
    return cfstr::Preflighted(text, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strToUpper(dest, capacity, text.data(), static_cast<int32_t>(text.size()), localeID.c_str(), status);
    });
}

std::u16string cfstr::Capitalize(std::u16string_view text, const std::string& localeID) {
    // Words are runs between white space and line breaks: the first character
    // of each in title case, the rest in lower case.
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (cfstr::IsWhitespaceOrNewline(text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        // Finds the end of the word. Only white space and line breaks divide words, so
        // "o'neill-smith" becomes "O'neill-smith".
        size_t end = i;
        while (end < text.size() && !cfstr::IsWhitespaceOrNewline(text[end]))
            ++end;
        // A surrogate pair counts as one first character. A lone surrogate is taken as a single
        // unit and handled like any other.
        size_t firstLength = U16_IS_LEAD(text[i]) && i + 1 < end && U16_IS_TRAIL(text[i + 1]) ? 2 : 1;
        UChar32 first = firstLength == 2 ? U16_GET_SUPPLEMENTARY(text[i], text[i + 1]) : text[i];
        // Title case is not always upper case: U+01C6 becomes U+01C5, not U+01C4. This mapping is
        // one character to one and ignores the locale, unlike the lower-casing of the rest.
        UChar32 title = u_totitle(first);
        if (title < 0x10000) {
            out.push_back(static_cast<UniChar>(title));
        } else {
            out.push_back(U16_LEAD(title));
            out.push_back(U16_TRAIL(title));
        }
        out.append(Lowercase(text.substr(i + firstLength, end - i - firstLength), localeID));
        i = end;
    }
    return out;
}

// An unknown form returns the text unchanged, as does text already in the wanted form.
std::u16string cfstr::Normalize(std::u16string_view text, CFStringNormalizationForm form) {
    const UNormalizer2* normalizer = Normalizer(form);
    if (!normalizer)
        return std::u16string(text);
    UErrorCode status = U_ZERO_ERROR;
    // If the check itself fails, the full normalisation below is still tried.
    if (unorm2_isNormalized(normalizer, text.data(), static_cast<int32_t>(text.size()), &status) &&
        U_SUCCESS(status))
        return std::u16string(text);
    return cfstr::Preflighted(text, [&](UChar* dest, int32_t capacity, UErrorCode* s) {
        return unorm2_normalize(normalizer, text.data(), static_cast<int32_t>(text.size()), dest, capacity, s);
    });
}

// Applies the requested foldings in a fixed order: width, then diacritics, then case. With all
// three, a fullwidth U+FF21 followed by U+0301 becomes 'A' plus the mark, then "A", then "a".
std::u16string cfstr::Fold(std::u16string_view text, CFStringCompareFlags options) {
    std::u16string out(text);
    if (options & kCFCompareWidthInsensitive) {
        // Fullwidth and halfwidth forms as their ordinary counterparts.
        std::u16string mapped;
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
        for (UniChar c : out) {
            // Only this block is mapped, one unit at a time. Running NFKC over the whole text
            // would also change other compatibility characters, such as ligatures.
            if (c >= 0xFF00 && c <= 0xFFEF) {
                UChar buffer[8];
                status = U_ZERO_ERROR;
                int32_t n = unorm2_normalize(nfkc, &c, 1, buffer, 8, &status);
                if (U_SUCCESS(status)) {
                    mapped.append(buffer, static_cast<size_t>(n));
                    continue;
                }
            }
            // Reached for units outside the block and for those ICU could not map, which are kept
            // as they are.
            mapped.push_back(c);
        }
        out = std::move(mapped);
    }
    if (options & kCFCompareDiacriticInsensitive) {
        // Decomposition splits an accented letter into its base and separate marks, so the marks
        // can be dropped one by one.
        std::u16string decomposed = Normalize(out, kCFStringNormalizationFormD);
        std::u16string kept;
        kept.reserve(decomposed.size());
        for (size_t i = 0; i < decomposed.size(); ++i) {
            UChar32 c = decomposed[i];
            size_t length = 1;
            if (U16_IS_LEAD(c) && i + 1 < decomposed.size() && U16_IS_TRAIL(decomposed[i + 1])) {
                c = U16_GET_SUPPLEMENTARY(c, decomposed[i + 1]);
                length = 2;
            }
            // Drops nonspacing marks only; spacing and enclosing marks stay.
            if (!(U_GET_GC_MASK(c) & U_GC_MN_MASK))
                kept.append(decomposed, i, length);
            // Steps over the second half of a pair, the loop itself adding the other 1.
            i += length - 1;
        }
        // Recomposes what is left, since NFD also took apart things that are not accents, such as
        // Hangul syllables.
        out = Normalize(kept, kCFStringNormalizationFormC);
    }
    if (options & kCFCompareCaseInsensitive) {
        // Full default folding, without regard to locale, may lengthen the text: a sharp s becomes
        // "ss". The lambda reads out while the result is built in another string, and out is
        // replaced only afterwards.
        out = cfstr::Preflighted(out, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
            return u_strFoldCase(dest, capacity, out.data(), static_cast<int32_t>(out.size()), U_FOLD_CASE_DEFAULT,
                                 status);
        });
    }
    return out;
}

// ---------------------------------------------------------------------------
// The CF functions

void CFStringLowercase(CFMutableStringRef string, CFLocaleRef locale) {
    // Passing false means a null locale does not fall back to the current one.
    if (string)
        ReplaceStorage(string, cfstr::Lowercase(string->view(), cfstr::LocaleIdentifier(locale, false)));
}

void CFStringUppercase(CFMutableStringRef string, CFLocaleRef locale) {
    if (string)
        ReplaceStorage(string, cfstr::Uppercase(string->view(), cfstr::LocaleIdentifier(locale, false)));
}

void CFStringCapitalize(CFMutableStringRef string, CFLocaleRef locale) {
    if (string)
        ReplaceStorage(string, cfstr::Capitalize(string->view(), cfstr::LocaleIdentifier(locale, false)));
}

void CFStringNormalize(CFMutableStringRef string, CFStringNormalizationForm form) {
    // Testing the form first leaves the string untouched for an unknown one, without a needless
    // storageChanged.
    if (string && Normalizer(form))
        ReplaceStorage(string, cfstr::Normalize(string->view(), form));
}

// The locale is ignored, because Fold uses the default case folding.
void CFStringFold(CFMutableStringRef string, CFStringCompareFlags options, CFLocaleRef) {
    if (string)
        ReplaceStorage(string, cfstr::Fold(string->view(), options));
}

// These constants are ICU transliterator ids, handed to TransliteratorFor as they stand. This one
// decomposes, removes marks of all kinds and recomposes.
const CFStringRef kCFStringTransformStripCombiningMarks = CFSTR("NFD; [:M:] Remove; NFC");
const CFStringRef kCFStringTransformToLatin = CFSTR("Any-Latin");
const CFStringRef kCFStringTransformFullwidthHalfwidth = CFSTR("Fullwidth-Halfwidth");
// For a pair of scripts, reverse in CFStringTransform asks ICU for the opposite direction, here
// Katakana to Latin.
const CFStringRef kCFStringTransformLatinKatakana = CFSTR("Latin-Katakana");
const CFStringRef kCFStringTransformLatinHiragana = CFSTR("Latin-Hiragana");
const CFStringRef kCFStringTransformHiraganaKatakana = CFSTR("Hiragana-Katakana");
const CFStringRef kCFStringTransformMandarinLatin = CFSTR("Han-Latin");
const CFStringRef kCFStringTransformLatinHangul = CFSTR("Latin-Hangul");
const CFStringRef kCFStringTransformLatinArabic = CFSTR("Latin-Arabic");
const CFStringRef kCFStringTransformLatinHebrew = CFSTR("Latin-Hebrew");
const CFStringRef kCFStringTransformLatinThai = CFSTR("Latin-Thai");
const CFStringRef kCFStringTransformLatinCyrillic = CFSTR("Latin-Cyrillic");
const CFStringRef kCFStringTransformLatinGreek = CFSTR("Latin-Greek");
const CFStringRef kCFStringTransformToXMLHex = CFSTR("Any-Hex/XML");
const CFStringRef kCFStringTransformToUnicodeName = CFSTR("Any-Name");
// Narrower than the combining-marks transform above: only nonspacing marks are removed.
const CFStringRef kCFStringTransformStripDiacritics = CFSTR("NFD; [:Mn:] Remove; NFC");

// Transforms the range, or the whole string when range is null. On false, both string and range
// are as they were.
Boolean CFStringTransform(CFMutableStringRef string, CFRange* range, CFStringRef transform, Boolean reverse) {
    if (!string || !transform || transform->length() == 0)
        return false;
    UTransliterator* transliterator = TransliteratorFor(transform->view(), reverse);
    if (!transliterator)
        return false;
    CFIndex length = string->length();
    CFRange whole = CFRangeMake(0, length);
    CFRange target = range ? *range : whole;
    // A range outside the text is refused, not clamped.
    if (target.location < 0 || target.length < 0 || target.location + target.length > length)
        return false;
    // Transform a copy of the range, then splice it in.
    std::u16string piece(cfstr::Slice(string->view(), target));
    // A first guess with room to grow: 10 units get a buffer of 84.
    size_t capacity = piece.size() * 2 + 64;
    for (int attempt = 0; attempt < 4; ++attempt) {
        // ICU works in place and may leave a partly changed buffer after an overflow, so each
        // attempt starts again from the untouched piece.
        std::u16string buffer = piece;
        buffer.resize(capacity);
        int32_t textLength = static_cast<int32_t>(piece.size());
        // In and out: the end of the part to transform, which ICU moves as the text grows or
        // shrinks.
        int32_t limit = textLength;
        UErrorCode status = U_ZERO_ERROR;
        utrans_transUChars(transliterator, buffer.data(), &textLength, static_cast<int32_t>(capacity), 0, &limit,
                           &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // Takes the larger of double the old capacity and the length ICU reported plus some
            // slack.
            capacity = std::max(capacity * 2, static_cast<size_t>(textLength) + 16);
            continue;
        }
        if (U_FAILURE(status))
            return false;
        buffer.resize(static_cast<size_t>(textLength));
        // The string is changed only here, after the transform has succeeded.
        string->replaceCharacters(target.location, target.length, buffer);
        if (range)
            range->length = static_cast<CFIndex>(buffer.size());
        return true;
    }
    // Reached when the buffer was too small four times over.
    return false;
}
