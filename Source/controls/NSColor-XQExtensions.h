#pragma once
// NSColor (XQExtensions): the text forms the program reads and the hsl, hsla
// and rgba ones it writes are the foundation's (NSColor-XQTextForms.h, included
// here); this adds the other written forms, derived values and the fixed
// colours of the interface.

#include "foundation/NSColor-XQTextForms.h"

namespace NSColorXQExtensions {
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
