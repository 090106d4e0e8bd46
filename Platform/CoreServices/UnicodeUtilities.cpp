/*
 * Collates UTF-16 text by building ICU collators from option bits and turning ICU's answers into
 * Carbon status codes. One comparison path uses a collator cached per thread, the other a collator
 * that the caller creates and must dispose of; both end in the same helper, which checks the
 * texts. Sort keys are ICU's key bytes packed into 32-bit values, so that two keys can be compared
 * later without a collator.
 */
#include "CoreServices/UnicodeUtilities.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorHandle = std::unique_ptr<UCollator, CollatorCloser>;

}  // namespace

struct OpaqueCollatorRef {
    CollatorHandle collator;
};

namespace {

// The user's locale for collation. The POSIX locale has a tailoring that sorts
// by code point (all capitals first), which is not what a person expects of a
// name order, so it falls back to the root collation.
const char* CollationLocale() {
    const char* name = uloc_getDefault();
    if (!name || strstr(name, "POSIX") || strcmp(name, "c") == 0)
        return "";
    return name;
}

CollatorHandle MakeCollator(UCCollateOptions options) {
    UErrorCode error = U_ZERO_ERROR;
    CollatorHandle collator(ucol_open(CollationLocale(), &error));
    if (U_FAILURE(error)) {
        // ICU calls do nothing when they are handed a failing error code, so it must be cleared
        // before the root collation is tried.
        error = U_ZERO_ERROR;
        collator.reset(ucol_open("", &error));
        if (U_FAILURE(error))
            return nullptr;
    }
    // Diacritic-insensitive wins when both bits are set, because primary strength ignores case as
    // well: "e", "é" and "E" are then equal. With neither bit, tertiary strength keeps case apart.
    UCollationStrength strength = UCOL_TERTIARY;
    if (options & kUCCollateDiacritInsensitiveMask)
        strength = UCOL_PRIMARY;
    else if (options & kUCCollateCaseInsensitiveMask)
        strength = UCOL_SECONDARY;
    ucol_setStrength(collator.get(), strength);
    // The attribute calls share one error code and each does nothing once it holds a failure, so
    // the single test after them covers all three.
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE,
                      (options & kUCCollateComposeInsensitiveMask) ? UCOL_ON : UCOL_OFF, &error);
    // Shifted handling makes spaces and punctuation ignorable at the strengths used here, so "a-b"
    // equals "ab"; non-ignorable lets them count like other characters.
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING,
                      (options & kUCCollatePunctuationSignificantMask) ? UCOL_NON_IGNORABLE : UCOL_SHIFTED, &error);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION,
                      (options & kUCCollateDigitsAsNumberMask) ? UCOL_ON : UCOL_OFF, &error);
    if (U_FAILURE(error))
        return nullptr;
    return collator;
}

// Collators of the calling thread, one per option set (a collator is then used
// by one thread only).
UCollator* DefaultCollator(UCCollateOptions options) {
    thread_local std::map<UCCollateOptions, CollatorHandle> collators;
    // The type byte does not change the collator, so option sets that differ only there share one
    // entry: 0x01000002 is looked up as 0x00000002.
    options &= ~kUCCollateTypeMask;
    auto found = collators.find(options);
    // A null collator is stored as well, so an option set that failed is not tried again on this
    // thread; Compare turns the null into an error.
    if (found == collators.end())
        found = collators.emplace(options, MakeCollator(options)).first;
    return found->second.get();
}

OSStatus Compare(UCollator* collator, const UniChar* text1, UniCharCount length1, const UniChar* text2,
                 UniCharCount length2, Boolean* equivalent, SInt32* order) {
    if (!collator)
        return kCollateInvalidOptions;
    // A null text is accepted only with length zero. ICU takes signed 32-bit lengths and reads -1
    // as "zero-terminated", so longer texts have to be refused before the casts.
    if ((!text1 && length1) || (!text2 && length2) || length1 > INT32_MAX || length2 > INT32_MAX)
        return paramErr;
    UCollationResult result = ucol_strcoll(collator, reinterpret_cast<const UChar*>(text1),
                                           static_cast<int32_t>(length1), reinterpret_cast<const UChar*>(text2),
                                           static_cast<int32_t>(length2));
    if (equivalent)
        *equivalent = result == UCOL_EQUAL;
    if (order)
        *order = result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
    return noErr;
}

}  // namespace

OSStatus UCCompareTextDefault(UCCollateOptions options, const UniChar* text1, UniCharCount length1,
                              const UniChar* text2, UniCharCount length2, Boolean* equivalent, SInt32* order) {
    return Compare(DefaultCollator(options), text1, length1, text2, length2, equivalent, order);
}

OSStatus UCCreateCollator(LocaleRef /*locale*/, LocaleOperationVariant /*variant*/, UCCollateOptions options,
                          CollatorRef* collator) {
    if (!collator)
        return paramErr;
    CollatorHandle made = MakeCollator(options & ~kUCCollateTypeMask);
    if (!made)
        return kCollateInvalidOptions;
    *collator = new OpaqueCollatorRef{std::move(made)};
    return noErr;
}

OSStatus UCCompareText(CollatorRef collator, const UniChar* text1, UniCharCount length1, const UniChar* text2,
                       UniCharCount length2, Boolean* equivalent, SInt32* order) {
    if (!collator)
        return paramErr;
    return Compare(collator->collator.get(), text1, length1, text2, length2, equivalent, order);
}

OSStatus UCDisposeCollator(CollatorRef* collator) {
    if (!collator)
        return paramErr;
    // Deleting null does nothing, so a reference that was already cleared can be passed again and
    // still gives noErr.
    delete *collator;
    *collator = nullptr;
    return noErr;
}

OSStatus UCGetCollationKey(CollatorRef collator, const UniChar* text, UniCharCount length, ItemCount maxKeySize,
                           ItemCount* actualKeySize, UCCollationValue collationKey[]) {
    if (!collator || !actualKeySize || (!text && length) || (!collationKey && maxKeySize) || length > INT32_MAX ||
        maxKeySize > INT32_MAX / sizeof(UCCollationValue))
        return paramErr;
    // The key's bytes go straight into the array and are then read back as
    // big-endian values, so that the values compare as the bytes do.
    auto* bytes = reinterpret_cast<uint8_t*>(collationKey);
    const auto capacity = static_cast<int32_t>(maxKeySize * sizeof(UCCollationValue));
    // ICU returns the full key size in bytes, with its terminating zero, even when the capacity is
    // too small for it.
    const int32_t needed = ucol_getSortKey(collator->collator.get(), reinterpret_cast<const UChar*>(text),
                                           static_cast<int32_t>(length), bytes, capacity);
    if (needed <= 0)
        return kCollateInvalidOptions;
    // Rounds up to whole values: 10 bytes give (10 + 3) / 4 = 3 values.
    const ItemCount values = (ItemCount(needed) + sizeof(UCCollationValue) - 1) / sizeof(UCCollationValue);
    *actualKeySize = values;
    // The size is stored by now, so a caller can pass a null array with maxKeySize 0, read the
    // size and call again.
    if (values > maxKeySize)
        return kUCOutputBufferTooSmall;
    // Clears the tail of the last value, since leftover bytes would make equal keys differ. With
    // 10 bytes in 3 values, bytes 10 and 11 are set to zero.
    std::fill(bytes + needed, bytes + values * sizeof(UCCollationValue), uint8_t(0));
    if constexpr (std::endian::native == std::endian::little) {
        // The bytes 01 02 03 04 load as 0x04030201 on a little-endian machine; swapped to
        // 0x01020304, integer order follows byte order.
        for (ItemCount i = 0; i < values; ++i)
            collationKey[i] = __builtin_bswap32(collationKey[i]);
    }
    return noErr;
}

OSStatus UCCompareCollationKeys(const UCCollationValue* key1, ItemCount length1, const UCCollationValue* key2,
                                ItemCount length2, Boolean* equivalent, SInt32* order) {
    if ((!key1 && length1) || (!key2 && length2))
        return paramErr;
    // Stops at the first differing value or at the end of the shorter key. When one key is the
    // beginning of the other, the shorter one sorts first.
    const auto [at1, at2] = std::mismatch(key1, key1 + length1, key2, key2 + length2);
    int result = 0;
    if (at1 != key1 + length1 && at2 != key2 + length2)
        result = *at1 < *at2 ? -1 : 1;
    else if (length1 != length2)
        result = length1 < length2 ? -1 : 1;
    if (equivalent)
        *equivalent = result == 0;
    if (order)
        *order = result;
    return noErr;
}
