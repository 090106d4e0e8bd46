#pragma once
// Unicode collation of the Carbon core, on ICU collators.

#include "CoreFoundation/CFBase.h"

using UniCharCount = unsigned long;
using ItemCount = unsigned long;
using UCCollationValue = UInt32;
using UCCollateOptions = UInt32;
using LocaleOperationVariant = UInt32;
struct OpaqueLocaleRef;
using LocaleRef = OpaqueLocaleRef*;
struct OpaqueCollatorRef;
using CollatorRef = OpaqueCollatorRef*;

enum : UCCollateOptions {
    kUCCollateComposeInsensitiveMask = 1u << 1,
    kUCCollateWidthInsensitiveMask = 1u << 2,
    kUCCollateCaseInsensitiveMask = 1u << 3,
    kUCCollateDiacritInsensitiveMask = 1u << 4,
    kUCCollatePunctuationSignificantMask = 1u << 15,
    kUCCollateDigitsOverrideMask = 1u << 16,
    kUCCollateDigitsAsNumberMask = 1u << 17,
    kUCCollateStandardOptions = kUCCollateComposeInsensitiveMask | kUCCollateWidthInsensitiveMask,
    // The collation type sits in the top byte (the HFS-extended type is 1).
    kUCCollateTypeHFSExtended = 1,
    kUCCollateTypeShiftBits = 24,
    kUCCollateTypeMask = 0xFF000000u,
};

enum : OSStatus {
    kUCOutputBufferTooSmall = -25340,
    kCollateInvalidOptions = -25342,
};

// Compares two texts with the default collation of the user's locale under the
// options. `equivalent` is true when they collate equal; `order` is -1, 0 or 1.
//
// The options map onto the collator: case-insensitive compares at secondary
// strength (so width is ignored with it), diacritic-insensitive at primary
// strength, compose-insensitive switches on canonical normalisation (a
// precomposed letter equals its decomposed form), punctuation is ignored unless
// it is made significant, and digits-as-number compares runs of digits by their
// value ("a2" before "a10").
OSStatus UCCompareTextDefault(UCCollateOptions options, const UniChar* text1, UniCharCount length1,
                              const UniChar* text2, UniCharCount length2, Boolean* equivalent, SInt32* order);

// A collator for repeated comparisons; `locale` null is the user's locale.
OSStatus UCCreateCollator(LocaleRef locale, LocaleOperationVariant variant, UCCollateOptions options,
                          CollatorRef* collator);
OSStatus UCCompareText(CollatorRef collator, const UniChar* text1, UniCharCount length1, const UniChar* text2,
                       UniCharCount length2, Boolean* equivalent, SInt32* order);
OSStatus UCDisposeCollator(CollatorRef* collator);

// The collation key of a text under the collator: values that compare in the
// order UCCompareText gives the texts (equal keys for equivalent texts), for
// sorting many texts with one key each. *actualKeySize is the number of
// values the key has; kUCOutputBufferTooSmall when that is more than
// maxKeySize (the array's contents are then undefined).
OSStatus UCGetCollationKey(CollatorRef collator, const UniChar* text, UniCharCount length, ItemCount maxKeySize,
                           ItemCount* actualKeySize, UCCollationValue collationKey[]);
// Compares two keys made by the same collator: order -1, 0 or 1.
OSStatus UCCompareCollationKeys(const UCCollationValue* key1, ItemCount length1, const UCCollationValue* key2,
                                ItemCount length2, Boolean* equivalent, SInt32* order);
