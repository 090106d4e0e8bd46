/*
 * Derives lighter, darker, faded or grey variants of a colour. Each public function answers null
 * with null and builds a new colour instead of changing its argument. The non-selected difference
 * colour is made by sending a grey through the selected-difference step and then fading it.
 */
#include "textview/NSColor-TextViewTransforms.h"

#include "foundation/NSColor-XQColorUtilities.h"

#include <cmath>

namespace NSColorTextViewTransforms {

namespace {

CGFloat RoundToHundredths(CGFloat value) { return std::floor(value * 100 + 0.5) / 100; }

}  // namespace

NSColor* colorByAdjustingForInactiveState(const NSColor* self) {
    if (!self)
        return nullptr;
    CGFloat red = self->redComponent() / 2, green = self->greenComponent() / 2, blue = self->blueComponent() / 2;
    // Halving and adding 0.5 moves a bright colour towards white, 0.8 to 0.9; a darker one is only
    // halved, 0.4 to 0.2.
    if (self->brightnessComponent() > 0.5) {
        red += 0.5;
        green += 0.5;
        blue += 0.5;
    }
    return NSColor::colorWithCalibratedRed(red, green, blue, self->alphaComponent());
}

NSColor* colorByTransformingForSublineDiffHighlight(const NSColor* self) {
    return self ? self->colorWithAlphaComponent(0.65) : nullptr;
}

NSColor* colorByTransformingForSelectedDifference(const NSColor* self) {
    if (!self)
        return nullptr;
    CGFloat hue = 0, saturation = 0, brightness = 0, alpha = 0;
    self->getHue(&hue, &saturation, &brightness, &alpha);
    hue = RoundToHundredths(hue);
    saturation = RoundToHundredths(saturation);
    brightness = RoundToHundredths(brightness);
    if (NSColorXQColorUtilities::relativeLuminance(self) >= 0.65) {
        // Zero saturation stays zero, so greys remain grey; a step that would reach the limit is
        // skipped, as 0.95 + 0.08 is.
        if (saturation != 0 && saturation + 0.08 < 1)
            saturation += 0.08;
        brightness = std::max<CGFloat>(0, brightness - 0.12);
    } else {
        if (saturation != 0 && saturation - 0.12 > 0)
            saturation -= 0.12;
        if (brightness + 0.12 < 1)
            brightness += 0.12;
    }
    return NSColor::colorWithCalibratedHue(hue, saturation, brightness, alpha);
}

NSColor* colorByTransformingForNonSelectedDifference(const NSColor* self) {
    if (!self)
        return nullptr;
    NSColor* grey = NSColor::colorWithCalibratedHue(self->hueComponent(), 0, self->brightnessComponent(),
                                                    self->alphaComponent());
    // The grey keeps saturation 0 there, so only its brightness moves; 0.25 then replaces the
    // alpha.
    return colorByTransformingForSelectedDifference(grey)->colorWithAlphaComponent(0.25);
}

}  // namespace NSColorTextViewTransforms
