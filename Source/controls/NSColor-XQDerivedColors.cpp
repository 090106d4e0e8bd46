// NSColor (XQExtensions): the hexadecimal and rgb texts the program writes,
// colours derived from others (luminance included), and the fixed colours of
// the interface.

#include "controls/NSColor-XQExtensions.h"

#include <algorithm>
#include <cmath>

namespace {

float Clamped(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Red, green and blue of the colour in calibrated RGB (zero for no colour).
void CalibratedRGB(const NSColor* color, CGFloat* red, CGFloat* green, CGFloat* blue) {
    *red = *green = *blue = 0;
    if (NSColor* rgb = color ? color->colorUsingColorSpaceName(NSCalibratedRGBColorSpace) : nullptr)
        rgb->getRed(red, green, blue, nullptr);
}

// Rounds and clamps so that two hex digits suffice: 0.5 gives 127.5 and so 128, and 1.2 gives 306
// and so 255.
int HexChannel(CGFloat component) { return static_cast<int>(std::clamp<long>(std::lround(component * 255), 0, 255)); }

// Hundredths rounded to the nearest (ties to even), then one more hundredth
// when the thousandths digit is 5 or more.
float PlacardRounded(float value) {
    // 0.123 gives 0.12, while 0.126 rounds to 0.13 and, for its thousandths digit of 6, ends at
    // 0.14.
    float rounded = std::nearbyint(value * 100.0f) / 100.0f;
    float thousandths = std::nearbyint(std::fmod(value * 1000.0f, 10.0f));
    if (thousandths >= 5)
        rounded += 0.01f;
    return rounded;
}

// A colour made once and kept for the process.
NSColor* Kept(NSColor* color) {
    // The factory's colour is autoreleased; this retain keeps it past the pool, and callers of the
    // colour functions below do not own what they get.
    color->retain();
    color->makeImmortal();
    return color;
}

NSColor* KeptRGB(CGFloat red, CGFloat green, CGFloat blue) {
    return Kept(NSColor::colorWithCalibratedRed(red, green, blue, 1.0));
}

}  // namespace

namespace NSColorXQExtensions {

float relativeLuminance(const NSColor* self) {
    NSColor* rgb = colorByNormalizingToRGBColorSpace(self);
    if (!rgb)
        return 0;
    // The weights add up to 1, so white gives 1 and pure green 0.7152. Components are used as they
    // are, without undoing any gamma.
    return static_cast<float>(0.2126 * rgb->redComponent() + 0.7152 * rgb->greenComponent() +
                              0.0722 * rgb->blueComponent());
}

NSString* RGBStringUsingValueRange(const NSColor* self, unsigned valueRange) {
    CGFloat red, green, blue;
    CalibratedRGB(self, &red, &green, &blue);
    // valueRange is the number of values a channel can take: 256 scales to 0 to 255, so 0.5
    // becomes 128. A range of 0 scales by 0 instead of -1.
    const double scale = valueRange > 0 ? valueRange - 1.0 : 0.0;
    auto channel = [scale](CGFloat component) { return static_cast<int>(std::nearbyint(component * scale)); };
    return NSString::stringWithFormat(NSSTR("rgb(%d, %d, %d)"), channel(red), channel(green), channel(blue));
}

NSString* RGBHexString(const NSColor* self) {
    CGFloat red = 0, green = 0, blue = 0;
    if (NSColor* rgb = colorByNormalizingToRGBColorSpace(self))
        rgb->getRed(&red, &green, &blue, nullptr);
    return NSString::stringWithFormat(NSSTR("%02X%02X%02X"), HexChannel(red), HexChannel(green), HexChannel(blue));
}

NSString* HTMLHexString(const NSColor* self) { return NSString::stringWithFormat(NSSTR("\"#%@\""), RGBHexString(self)); }

NSString* CSSHexString(const NSColor* self, bool shorten) {
    NSString* digits = RGBHexString(self);
    auto at = [digits](NSUInteger index) { return digits->characterAtIndex(index); };
    // Three digits can stand only for pairs of equal digits: FFCC00 becomes FC0, but FFCC01 stays
    // as it is. The indexes rely on RGBHexString giving six digits.
    if (shorten && at(0) == at(1) && at(2) == at(3) && at(4) == at(5))
        digits = NSString::stringWithFormat(NSSTR("%C%C%C"), at(0), at(2), at(4));
    return NSString::stringWithFormat(NSSTR("#%@"), digits);
}

NSColor* colorByAdjustingLightnessByFactor(const NSColor* self, float amount) {
    CGFloat hue = 0, saturation = 0, brightness = 0, alpha = 0;
    if (self)
        self->getHue(&hue, &saturation, &brightness, &alpha);
    float b = static_cast<float>(brightness);
    // Moves away from the nearer end: with an amount of 0.2, 0.8 becomes 0.6 and 0.3 becomes 0.5.
    // Exactly 0.5 counts as dark and goes up.
    b = b > 0.5f ? b - amount : b + amount;
    return NSColor::colorWithCalibratedHue(hue, saturation, Clamped(b), alpha);
}

NSColor* colorByAdjustingSaturationByFactor(const NSColor* self, float amount) {
    CGFloat hue = 0, saturation = 0, brightness = 0, alpha = 0;
    if (self)
        self->getHue(&hue, &saturation, &brightness, &alpha);
    // A negative amount lowers the saturation; the clamp keeps the sum within 0 to 1. Without a
    // colour, alpha stays 0 and the result is transparent.
    return NSColor::colorWithCalibratedHue(hue, Clamped(static_cast<float>(saturation) + amount), brightness, alpha);
}

NSColor* colorByAdjustingForPlacardTextColor(const NSColor* self, bool subtle) {
    // Luminance is taken from the colour itself, before the rounding below, and alone decides
    // which way the brightness moves.
    const float luminance = relativeLuminance(self);
    CGFloat hue = 0, saturation = 0, brightness = 0, alpha = 0;
    if (self)
        self->getHue(&hue, &saturation, &brightness, &alpha);
    const float h = PlacardRounded(static_cast<float>(hue));
    const float s = PlacardRounded(static_cast<float>(saturation));
    const float b = PlacardRounded(static_cast<float>(brightness));
    float newSaturation = s, newBrightness = b;
    if (luminance >= 0.65f) {  // a light placard
        // Gray has no saturation and must keep none, or it would take on a tint. A step that would
        // reach 1 is skipped rather than clamped, so 0.95 stays 0.95.
        if (s != 0 && s + 0.08f < 1)
            newSaturation = s + 0.08f;
        newBrightness = std::max(0.0f, b - 0.12f);
    } else {  // a dark one
        if (s != 0 && s - 0.12f > 0)
            newSaturation = s - 0.12f;
        // Brightness 0.3 becomes 0.42, while 0.9 stays, since 1.02 would pass the top.
        if (b + 0.12f < 1)
            newBrightness = b + 0.12f;
    }
    const float a = static_cast<float>(alpha);
    // An opaque colour ends at alpha 0.9 when subtle and 0.5 otherwise; the floor of 0.2 can even
    // raise the alpha of a nearly transparent one.
    const float newAlpha = std::max(0.2f, a - (subtle ? 0.1f : 0.5f));
    return NSColor::colorWithCalibratedHue(h, newSaturation, newBrightness, a)->colorWithAlphaComponent(newAlpha);
}

NSColor* lightGrayBorderColor() {
    // Made on the first call; later calls return the same object. The other kept colours below
    // work the same way.
    static NSColor* const color = Kept(NSColor::colorWithCalibratedWhite(0.745, 1.0));
    return color;
}

NSColor* darkGrayBorderColor() {
    static NSColor* const color = Kept(NSColor::colorWithCalibratedWhite(0.8, 1.0));
    return color;
}

NSColor* encryptionBannerBackgroundColor() {
    static NSColor* const color = KeptRGB(1.0, 0.945, 0.6);
    return color;
}

NSColor* quickInputAutofillControlsBackgroundColor() {
    static NSColor* const color = KeptRGB(1.0, 0.945, 0.6);
    return color;
}

NSColor* quickInputNameBannerBackgroundColor() {
    static NSColor* const color = Kept(NSColor::colorWithCalibratedWhite(0.9, 1.0));
    return color;
}

NSColor* highlightedMatchBackgroundColor() {
    static NSColor* const color = KeptRGB(1.0, 1.0, 0.5);
    return color;
}

NSColor* tokenFillColor() {
    static NSColor* const color = KeptRGB(0.841, 0.886, 0.965);
    return color;
}

NSColor* tokenBorderColor() {
    static NSColor* const color = KeptRGB(0.574, 0.693, 0.907);
    return color;
}

NSColor* highLightedTokenFillColor() {
    static NSColor* const color = KeptRGB(0.678, 0.77, 0.931);
    return color;
}

NSColor* highLightedTokenBorderColor() {
    static NSColor* const color = KeptRGB(0.339, 0.517, 0.849);
    return color;
}

NSColor* pressedTokenFillColor() {
    static NSColor* const color = KeptRGB(0.255, 0.473, 0.904);
    return color;
}

// Shares the fill's object, so a pressed token's border does not stand out from its fill.
NSColor* pressedTokenBorderColor() { return pressedTokenFillColor(); }

// Asked of the system at each call, not kept, so a changed system colour is picked up.
NSColor* activeTextHighlightColor() { return NSColor::selectedTextBackgroundColor(); }

NSColor* inactiveTextHighlightColor() { return NSColor::secondarySelectedControlColor(); }

}  // namespace NSColorXQExtensions
