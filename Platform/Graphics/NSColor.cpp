/*
 * Colours that remember the model they were made in: RGB, HSB or white, each with alpha. The
 * factories store the components as given, and conversion happens on request: rgb() and hsb()
 * translate from the stored model, and the component getters, colour space conversion and
 * pasteboard text build on them. Factories and converters return autoreleased objects, so a caller
 * that keeps one must retain it; the copy methods hand over a reference.
 */
#include "Graphics/NSColor.h"

#include "CoreFoundation/CFData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

NSString* const NSCalibratedRGBColorSpace = NSSTR("NSCalibratedRGBColorSpace");
NSString* const NSCalibratedWhiteColorSpace = NSSTR("NSCalibratedWhiteColorSpace");
NSString* const NSDeviceRGBColorSpace = NSSTR("NSDeviceRGBColorSpace");

namespace {

// Hue (a fraction of the circle), saturation and brightness to RGB.
void HSBToRGB(float hue, float saturation, float brightness, float* red, float* green, float* blue) {
    if (saturation <= 0) {
        *red = *green = *blue = brightness;
        return;
    }
    // Subtracting the floor wraps the hue into one turn, so 1.0 acts as 0 and -0.25 as 0.75.
    float sector = (hue - std::floor(hue)) * 6.0f;
    // A tiny negative hue can round up to a full turn, making sector 6.0; the remainder brings the
    // index back to 0 and within the table.
    int index = static_cast<int>(sector) % 6;
    float fraction = sector - std::floor(sector);
    float p = brightness * (1 - saturation);
    float q = brightness * (1 - saturation * fraction);
    float t = brightness * (1 - saturation * (1 - fraction));
    // One row for each sixth of the circle. Hue 0.25 at full saturation and brightness gives
    // sector 1.5, index 1 and fraction 0.5, so p = 0, q = 0.5 and the row is 0.5, 1, 0.
    const float table[6][3] = {{brightness, t, p}, {q, brightness, p}, {p, brightness, t},
                               {p, q, brightness}, {t, p, brightness}, {brightness, p, q}};
    *red = table[index][0];
    *green = table[index][1];
    *blue = table[index][2];
}

void RGBToHSB(float red, float green, float blue, float* hue, float* saturation, float* brightness) {
    float maximum = std::max({red, green, blue});
    float minimum = std::min({red, green, blue});
    float delta = maximum - minimum;
    *brightness = maximum;
    *saturation = maximum > 0 ? delta / maximum : 0;
    // Greys have no hue, so 0 is reported; returning here also avoids dividing by a zero delta
    // below.
    if (delta <= 0) {
        *hue = 0;
        return;
    }
    float h;
    // The largest component picks the third of the circle and the other two the position around
    // it. The colour 0.5, 1, 0 gives 2 + (0 - 0.5) / 1 = 1.5, and 1.5 / 6 = 0.25, the reverse of
    // the example in HSBToRGB.
    if (maximum == red)
        h = (green - blue) / delta;
    else if (maximum == green)
        h = 2 + (blue - red) / delta;
    else
        h = 4 + (red - green) / delta;
    h /= 6;
    // Reds leaning toward blue come out negative: 1, 0, 0.5 gives -0.5 / 6, about -0.083, which
    // wraps to 0.917.
    if (h < 0)
        h += 1;
    *hue = h;
}

// Lets callers of getRed and getHue pass null for values they do not want.
void Store(CGFloat* out, float value) {
    if (out)
        *out = value;
}

}  // namespace

NSColor::NSColor(Model model, float a, float b, float c, float alpha)
    : fModel(model), fComponents{a, b, c}, fAlpha(alpha) {}

CFTypeID NSColor::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("NSColor");
    return typeID;
}

CFTypeID NSColor::typeID() const { return TypeID(); }

// Built from the same fields that isEqual compares; a field added to one has to be added to the
// other, or equal colours could hash differently.
CFHashCode NSColor::hash() const {
    CFHashCode h = static_cast<CFHashCode>(fModel);
    for (float component : fComponents)
        h = h * 31 + std::hash<float>()(component);
    return h * 31 + std::hash<float>()(fAlpha);
}

bool NSColor::isEqual(const NSObject* other) const {
    auto* color = dynamic_cast<const NSColor*>(other);
    if (!color)
        return false;
    // The model counts too: white 1 and RGB 1, 1, 1 look the same but are not equal. Components
    // are compared exactly, without a tolerance.
    return color->fModel == fModel && std::equal(fComponents, fComponents + 3, color->fComponents) &&
           color->fAlpha == fAlpha;
}

CFStringRef NSColor::copyDescription() const {
    char text[160];
    switch (fModel) {
    case Model::kRGB:
        snprintf(text, sizeof text, "NSCalibratedRGBColorSpace %g %g %g %g", fComponents[0], fComponents[1],
                 fComponents[2], fAlpha);
        break;
    case Model::kHSB:
        snprintf(text, sizeof text, "NSCalibratedRGBColorSpace (HSB) %g %g %g %g", fComponents[0], fComponents[1],
                 fComponents[2], fAlpha);
        break;
    case Model::kWhite:
        snprintf(text, sizeof text, "NSCalibratedWhiteColorSpace %g %g", fComponents[0], fAlpha);
        break;
    }
    return CFStringCreateWithUTF8(text);
}

NSColor* NSColor::colorWithCalibratedRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    // Components are narrowed to float and not clamped to 0..1.
    auto* color = new NSColor(Model::kRGB, static_cast<float>(red), static_cast<float>(green),
                              static_cast<float>(blue), static_cast<float>(alpha));
    return static_cast<NSColor*>(color->autorelease());
}

NSColor* NSColor::colorWithDeviceRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return colorWithCalibratedRed(red, green, blue, alpha);
}

NSColor* NSColor::colorWithCalibratedHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha) {
    // Keeping the HSB values unconverted lets hsb() return them as stored, so a grey or black
    // keeps the hue it was given, which a trip through RGB would lose.
    auto* color = new NSColor(Model::kHSB, static_cast<float>(hue), static_cast<float>(saturation),
                              static_cast<float>(brightness), static_cast<float>(alpha));
    return static_cast<NSColor*>(color->autorelease());
}

NSColor* NSColor::colorWithCalibratedWhite(CGFloat white, CGFloat alpha) {
    // The two unused components are set to 0 because hash and isEqual read all three.
    auto* color = new NSColor(Model::kWhite, static_cast<float>(white), 0, 0, static_cast<float>(alpha));
    return static_cast<NSColor*>(color->autorelease());
}

NSColor* NSColor::blackColor() { return colorWithCalibratedWhite(0, 1); }
NSColor* NSColor::whiteColor() { return colorWithCalibratedWhite(1, 1); }
NSColor* NSColor::clearColor() { return colorWithCalibratedWhite(0, 0); }

NSColor* NSColor::colorUsingColorSpaceName(NSString* colorSpaceName) const {
    if (!colorSpaceName)
        return nullptr;
    if (colorSpaceName->isEqualToString(NSCalibratedWhiteColorSpace)) {
        // A colour already in the wanted model is returned itself; retain plus autorelease gives
        // it the same lifetime as a newly made one.
        if (fModel == Model::kWhite)
            return static_cast<NSColor*>(retain()->autorelease());
        float r, g, b;
        rgb(&r, &g, &b);
        // The weights add up to 1, so greys keep their value, while pure red becomes 0.299.
        // whiteComponent uses the same weights and the two must stay in step.
        return colorWithCalibratedWhite(0.299f * r + 0.587f * g + 0.114f * b, fAlpha);
    }
    if (!colorSpaceName->isEqualToString(NSCalibratedRGBColorSpace) &&
        !colorSpaceName->isEqualToString(NSDeviceRGBColorSpace))
        return nullptr;
    // An HSB colour does not stop here, although colorSpaceName() names the RGB space for it too:
    // it is converted into a colour of the RGB model.
    if (fModel == Model::kRGB)
        return static_cast<NSColor*>(retain()->autorelease());
    float r, g, b;
    rgb(&r, &g, &b);
    return colorWithCalibratedRed(r, g, b, fAlpha);
}

NSString* NSColor::colorSpaceName() const {
    return fModel == Model::kWhite ? NSCalibratedWhiteColorSpace : NSCalibratedRGBColorSpace;
}

// Writes through the three pointers without checking them, so they must not be null; getRed is the
// variant that accepts null.
void NSColor::rgb(float* red, float* green, float* blue) const {
    switch (fModel) {
    case Model::kRGB:
        *red = fComponents[0];
        *green = fComponents[1];
        *blue = fComponents[2];
        return;
    case Model::kHSB:
        HSBToRGB(fComponents[0], fComponents[1], fComponents[2], red, green, blue);
        return;
    case Model::kWhite:
        *red = *green = *blue = fComponents[0];
        return;
    }
}

void NSColor::hsb(float* hue, float* saturation, float* brightness) const {
    if (fModel == Model::kHSB) {
        *hue = fComponents[0];
        *saturation = fComponents[1];
        *brightness = fComponents[2];
        return;
    }
    // RGB and white colours take the route over rgb(); a white one arrives with three equal
    // components and so gets hue 0 and saturation 0.
    float r, g, b;
    rgb(&r, &g, &b);
    RGBToHSB(r, g, b, hue, saturation, brightness);
}

namespace {

// One of the three values a colour's rgb() or hsb() gives.
template <void (NSColor::*Components)(float*, float*, float*) const>
CGFloat ComponentOf(const NSColor& color, int which) {
    // Whichever component is asked for, the full triple is computed and one value picked, so which
    // must be 0, 1 or 2.
    float values[3];
    (color.*Components)(&values[0], &values[1], &values[2]);
    return values[which];
}

}  // namespace

CGFloat NSColor::redComponent() const { return ComponentOf<&NSColor::rgb>(*this, 0); }
CGFloat NSColor::greenComponent() const { return ComponentOf<&NSColor::rgb>(*this, 1); }
CGFloat NSColor::blueComponent() const { return ComponentOf<&NSColor::rgb>(*this, 2); }
CGFloat NSColor::hueComponent() const { return ComponentOf<&NSColor::hsb>(*this, 0); }
CGFloat NSColor::saturationComponent() const { return ComponentOf<&NSColor::hsb>(*this, 1); }
CGFloat NSColor::brightnessComponent() const { return ComponentOf<&NSColor::hsb>(*this, 2); }

CGFloat NSColor::whiteComponent() const {
    if (fModel == Model::kWhite)
        return fComponents[0];
    float r, g, b;
    rgb(&r, &g, &b);
    return 0.299f * r + 0.587f * g + 0.114f * b;
}

void NSColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const {
    float r, g, b;
    rgb(&r, &g, &b);
    Store(red, r);
    Store(green, g);
    Store(blue, b);
    Store(alpha, fAlpha);
}

void NSColor::getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const {
    float h, s, b;
    hsb(&h, &s, &b);
    Store(hue, h);
    Store(saturation, s);
    Store(brightness, b);
    Store(alpha, fAlpha);
}

NSColor* NSColor::colorWithAlphaComponent(CGFloat alpha) const {
    // Keeps the model and its components, so an HSB colour stays HSB when its alpha changes.
    auto* color = new NSColor(fModel, fComponents[0], fComponents[1], fComponents[2], static_cast<float>(alpha));
    return static_cast<NSColor*>(color->autorelease());
}

NSString* const NSPasteboardTypeColor = NSSTR("com.apple.cocoa.pasteboard.color");

// The four components as text, "r g b a".
CFDataRef NSColor::copyPasteboardData() const {
    CGFloat r, g, b, a;
    getRed(&r, &g, &b, &a);
    char text[128];
    // Opaque red becomes "1 0 0 1". %g keeps six significant digits, and the returned length
    // leaves the terminating zero out of the data.
    const int length = std::snprintf(text, sizeof text, "%g %g %g %g", double(r), double(g), double(b), double(a));
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text), length);
}

NSColor* NSColor::colorWithPasteboardData(CFDataRef data) {
    if (!data)
        return nullptr;
    // The data carries no terminating zero, which sscanf needs; copying it into a string supplies
    // one.
    const std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
    float r, g, b, a;
    if (std::sscanf(text.c_str(), "%f %f %f %f", &r, &g, &b, &a) != 4)
        return nullptr;
    // The text does not record the model, so a white or HSB colour comes back as RGB and does not
    // equal the colour that was copied.
    return colorWithCalibratedRed(r, g, b, a);
}
