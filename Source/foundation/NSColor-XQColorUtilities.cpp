#include "foundation/NSColor-XQColorUtilities.h"

#include "AppKit/NSPasteboard.h"
#include "foundation/NSColor-XQTextForms.h"
#include "foundation/ObjectRef.h"

namespace NSColorXQColorUtilities {

ATSURGBAlphaColor asATSURGBAlphaColor(const NSColor* self) {
    ATSURGBAlphaColor out = {0, 0, 0, 0};
    const NSColor* rgb = self ? NSColorXQExtensions::colorByNormalizingToRGBColorSpace(self) : nullptr;
    if (!rgb)
        return out;
    CGFloat r, g, b, a;
    rgb->getRed(&r, &g, &b, &a);
    out = {float(r), float(g), float(b), float(a)};
    return out;
}

NSColor* colorByTransformingForControlTick(const NSColor* self) {
    if (!self)
        return nullptr;
    CGFloat hue, saturation, brightness, alpha, red, green, blue;
    self->getHue(&hue, &saturation, &brightness, &alpha);
    self->getRed(&red, &green, &blue, nullptr);
    if (brightness <= 0.5)
        return const_cast<NSColor*>(self);
    if (red == green && green == blue)
        return NSColor::colorWithCalibratedRed(red * 0.5 + 0.5, green * 0.5 + 0.5, blue * 0.5 + 0.5, 0.5);
    return NSColor::colorWithCalibratedHue(hue, 0.75 - saturation, brightness * 0.8, 0.8);
}

float relativeLuminance(const NSColor* self) {
    const ATSURGBAlphaColor c = asATSURGBAlphaColor(self);
    return 0.2126f * c.red + 0.7152f * c.green + 0.0722f * c.blue;
}

NSColor* colorFromPasteboardRef(PasteboardRef pasteboard) {
    CFStringRef name = nullptr;
    if (!pasteboard || PasteboardCopyName(pasteboard, &name) != noErr || !name)
        return nullptr;
    auto owned = Adopt(name);
    return NSColor::colorFromPasteboard(NSPasteboard::pasteboardWithName(const_cast<NSString*>(owned.Get())));
}

}  // namespace NSColorXQColorUtilities

NSColor* CopyColorFromDrag(DragRef drag) {
    PasteboardRef pasteboard = nullptr;
    if (!drag || GetDragPasteboard(drag, &pasteboard) != noErr)
        return nullptr;
    NSColor* color = NSColorXQColorUtilities::colorFromPasteboardRef(pasteboard);
    if (color)
        color->retain();
    return color;
}

bool DragHasColor(DragRef drag) { return Adopt(CopyColorFromDrag(drag)).Get() != nullptr; }
