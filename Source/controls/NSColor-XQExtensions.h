#pragma once
// Colours kept as text: the categories ZendrelColorStringChecking on NSString
// (recognising the text forms), XQExtensionsPrivate on NSColor (one parser per
// form) and XQExtensions on NSColor (the public reader, the text forms the
// program writes, and derived values).
//
// The forms, matched exactly and case-sensitively: "rgb(r, g, b)" with
// channels from 0 to range - 1; "rgba(r, g, b, a)", "hsl(h, s, b)" and
// "hsla(h, s, b, a)" with fractions (hsl is the hue-saturation-brightness
// model, the hue a fraction of the circle); "hex(RGB)" / "hex(RRGGBB)" and the
// CSS "#RGB" / "#RRGGBB". Nothing here raises: a text of no form gives opaque
// black and one log line.

#include "AppKit/NSColor.h"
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
// 0.2126 R + 0.7152 G + 0.0722 B of the RGB form (stored values, no gamma).
float relativeLuminance(const NSColor* self);

// "rgb(%d, %d, %d)": red, green and blue of the calibrated-RGB colour times
// (range - 1), rounded to the nearest integer (ties to even); no alpha.
NSString* RGBStringUsingValueRange(const NSColor* self, unsigned valueRange);
// "RRGGBB" in upper-case digits, each channel times 255 rounded (and kept
// within 00-FF); the quoted "\"#RRGGBB\"" of an HTML attribute; the CSS
// "#RRGGBB", shortened to "#RGB" when asked and the digits come in pairs.
NSString* RGBHexString(const NSColor* self);
NSString* HTMLHexString(const NSColor* self);
NSString* CSSHexString(const NSColor* self, bool shorten);

// Calibrated HSB colours: the brightness moved towards the middle by the
// amount (down above 0.5, up otherwise); the saturation plus the amount. Both
// results are kept within 0-1.
NSColor* colorByAdjustingLightnessByFactor(const NSColor* self, float amount);
NSColor* colorByAdjustingSaturationByFactor(const NSColor* self, float amount);
// The colour of text on a placard drawn in the receiver's colour: darker and
// more saturated on a light placard, lighter and less saturated on a dark
// one; translucent (alpha - 0.1 when subtle, alpha - 0.5 otherwise, at least
// 0.2).
NSColor* colorByAdjustingForPlacardTextColor(const NSColor* self, bool subtle);

// The fixed colours of the interface, made on first use and kept (main
// thread). The two highlight colours are the system's, read at every call.
NSColor* lightGrayBorderColor();
NSColor* darkGrayBorderColor();
NSColor* encryptionBannerBackgroundColor();
NSColor* quickInputAutofillControlsBackgroundColor();
NSColor* quickInputNameBannerBackgroundColor();
NSColor* highlightedMatchBackgroundColor();
NSColor* tokenFillColor();
NSColor* tokenBorderColor();
NSColor* highLightedTokenFillColor();
NSColor* highLightedTokenBorderColor();
NSColor* pressedTokenFillColor();
NSColor* pressedTokenBorderColor();  // the same object as pressedTokenFillColor
NSColor* activeTextHighlightColor();
NSColor* inactiveTextHighlightColor();
}  // namespace NSColorXQExtensions
