#pragma once
// Colours kept as text, read and written: the categories
// ZendrelColorStringChecking on NSString (recognising the text forms),
// XQExtensionsPrivate on NSColor (one parser per form) and the part of
// XQExtensions on NSColor that reads every form and writes the hsl, hsla and
// rgba ones. The preference store reads its colours here; the rest of
// XQExtensions (derived colours, the other written forms) is the controls'.
//
// The forms, matched exactly and case-sensitively: "rgb(r, g, b)" with
// channels from 0 to range - 1; "rgba(r, g, b, a)", "hsl(h, s, b)" and
// "hsla(h, s, b, a)" with fractions (hsl is the hue-saturation-brightness
// model, the hue a fraction of the circle); "hex(RGB)" / "hex(RRGGBB)" and the
// CSS "#RGB" / "#RRGGBB". Nothing here raises: a text of no form gives opaque
// black and one log line.

#include "Graphics/NSColor.h"
#include "CoreFoundation/CFString.h"

namespace NSStringZendrelColorStringChecking {
bool hasRGBStringPrefixAndSuffix(const NSString* self);
bool hasRGBAStringPrefixAndSuffix(const NSString* self);
bool hasHSLStringPrefixAndSuffix(const NSString* self);
bool hasHSLAStringPrefixAndSuffix(const NSString* self);
bool hasExternalizedHexStringPrefixAndSuffix(const NSString* self);
// The prefix and suffix, and the text after the opening parenthesis split at
// "," into exactly 3 (rgb, hsl) or 4 (rgba, hsla) pieces (not examined).
bool looksLikeValidRGBString(const NSString* self);
bool looksLikeValidRGBAString(const NSString* self);
bool looksLikeValidHSLString(const NSString* self);
bool looksLikeValidHSLAString(const NSString* self);
// 3 or 6 hexadecimal digits between "hex(" and ")", or after "#".
bool looksLikeExternalizedHexString(const NSString* self);
bool looksLikeCSSHexString(const NSString* self);
}  // namespace NSStringZendrelColorStringChecking

namespace NSColorXQExtensionsPrivate {
// Each tests its own form again; a text not of that form logs and gives black.
NSColor* colorWithRGBString(NSString* text, unsigned valueRange);
NSColor* colorWithRGBAString(NSString* text);
NSColor* colorWithHSLString(NSString* text);
NSColor* colorWithHSLAString(NSString* text);
NSColor* colorWithExternalizedHexString(NSString* text);
NSColor* colorWithCSSHexString(NSString* text);
}  // namespace NSColorXQExtensionsPrivate

namespace NSColorXQExtensions {
// The colour of the first form the text has (the range matters to rgb only:
// 65536 for 16-bit channels, 256 for 8-bit ones); black with a log line for
// any other text (nil included).
NSColor* colorWithExternalRepresentation(NSString* text, unsigned valueRange);
// Opaque black in the RGB model, made once.
NSColor* RGBBlackColor();

// "hsl(%.02f, %.02f, %.02f)" and "hsla(%.02f, %.02f, %.02f, %.02f)" of the
// colour in calibrated RGB; "rgba(%.03f, %.03f, %.03f, %.03f)". Autoreleased.
NSString* HSLString(const NSColor* self);
NSString* HSLAString(const NSColor* self);
NSString* RGBAString(const NSColor* self);

// The receiver when it is an RGB colour, else its calibrated-RGB form.
NSColor* colorByNormalizingToRGBColorSpace(const NSColor* self);
}  // namespace NSColorXQExtensions
