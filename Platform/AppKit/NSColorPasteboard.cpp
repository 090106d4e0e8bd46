// Colours on pasteboards.

#include "AppKit/NSColor.h"
#include "AppKit/NSPasteboard.h"

#include <clocale>
#include <cstdio>
#include <string>

NSString* const NSPasteboardTypeColor = NSSTR("com.apple.cocoa.pasteboard.color");

NSColor* NSColor::colorFromPasteboard(NSPasteboard* pasteboard) {
    NSData* data = pasteboard ? pasteboard->dataForType(NSPasteboardTypeColor) : nullptr;
    if (!data)
        return nullptr;
    const std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
    float r, g, b, a;
    if (std::sscanf(text.c_str(), "%f %f %f %f", &r, &g, &b, &a) != 4)
        return nullptr;
    return colorWithCalibratedRed(r, g, b, a);
}

void NSColor::writeToPasteboard(NSPasteboard* pasteboard) const {
    if (!pasteboard)
        return;
    CGFloat r, g, b, a;
    getRed(&r, &g, &b, &a);
    char text[128];
    const int length = std::snprintf(text, sizeof text, "%g %g %g %g", double(r), double(g), double(b), double(a));
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text), length);
    pasteboard->declareTypes(nullptr, nullptr);
    pasteboard->setData(const_cast<NSData*>(static_cast<const NSData*>(data)), NSPasteboardTypeColor);
    CFRelease(data);
}
