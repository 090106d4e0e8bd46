#pragma once
// NSColor: a colour value in one of three calibrated (device-independent)
// models, as the application makes them: RGB, HSB and white, each with an
// alpha. Components are single-precision and kept as given (they are not
// clamped); a colour answers the components of its own model exactly and
// converts for the others. Colours are immutable.

#include "CoreFoundation/CFString.h"

extern NSString* const NSCalibratedRGBColorSpace;
extern NSString* const NSCalibratedWhiteColorSpace;
extern NSString* const NSDeviceRGBColorSpace;

class NSPasteboard;
// The pasteboard type of a colour: "com.apple.cocoa.pasteboard.color"; the
// data is the calibrated-RGB components and alpha as text ("%g %g %g %g").
extern NSString* const NSPasteboardTypeColor;

class NSColor : public NSObject {
public:
    enum class Model { kRGB, kHSB, kWhite };

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    // Equal model, equal components and alpha.
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    const char* className() const override { return "NSColor"; }

    // Makers (autoreleased).
    static NSColor* colorWithCalibratedRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static NSColor* colorWithCalibratedHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha);
    static NSColor* colorWithCalibratedWhite(CGFloat white, CGFloat alpha);
    static NSColor* colorWithDeviceRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static NSColor* blackColor();
    static NSColor* whiteColor();
    static NSColor* clearColor();
    // The system's colours of selected text and of a selection in an inactive
    // control, read from the application palette at every call (autoreleased).
    static NSColor* selectedTextBackgroundColor();
    static NSColor* secondarySelectedControlColor();
    // The colour of keyboard focus rings (the palette's highlight).
    static NSColor* keyboardFocusIndicatorColor();

    // Every model here is calibrated RGB underneath, so the RGB spaces give
    // the colour in the RGB model (nil for a space this class does not know).
    NSColor* colorUsingColorSpaceName(NSString* colorSpaceName) const;
    NSString* colorSpaceName() const;
    Model model() const { return fModel; }

    CGFloat redComponent() const;
    CGFloat greenComponent() const;
    CGFloat blueComponent() const;
    CGFloat hueComponent() const;
    CGFloat saturationComponent() const;
    CGFloat brightnessComponent() const;
    CGFloat whiteComponent() const;
    CGFloat alphaComponent() const { return fAlpha; }
    // Any of the outputs may be null.
    void getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    void getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const;
    NSColor* colorWithAlphaComponent(CGFloat alpha) const;
    // The colour on the pasteboard (autoreleased), nil when it holds none;
    // writing declares the colour type and puts the colour there.
    static NSColor* colorFromPasteboard(NSPasteboard* pasteboard);
    void writeToPasteboard(NSPasteboard* pasteboard) const;
    // The colour as the bytes of an NSPasteboardTypeColor flavour (+1), and
    // back (autoreleased; nil for bytes that hold no colour).
    CFDataRef copyPasteboardData() const;
    static NSColor* colorWithPasteboardData(CFDataRef data);
    // The colour fills and strokes in the current graphics context
    // (AppKit/NSGraphicsContext.h; components kept within 0-1 there).
    void set() const;

protected:
    NSColor(Model model, float a, float b, float c, float alpha);
    ~NSColor() override = default;

private:
    void rgb(float* red, float* green, float* blue) const;
    void hsb(float* hue, float* saturation, float* brightness) const;

    Model fModel;
    float fComponents[3];  // r, g, b | h, s, b | white, -, -
    float fAlpha;
};
