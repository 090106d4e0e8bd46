// Colours on pasteboards.

#include "Graphics/NSColor.h"
#include "AppKit/NSPasteboard.h"

NSColor* NSColor::colorFromPasteboard(NSPasteboard* pasteboard) {
    return pasteboard ? colorWithPasteboardData(pasteboard->dataForType(NSPasteboardTypeColor)) : nullptr;
}

// A nil pasteboard is ignored. The copied data is owned here, so it is released once it has been
// handed to setData.
void NSColor::writeToPasteboard(NSPasteboard* pasteboard) const {
    if (!pasteboard)
        return;
    CFDataRef data = copyPasteboardData();
    pasteboard->declareTypes(nullptr, nullptr);
    pasteboard->setData(const_cast<NSData*>(static_cast<const NSData*>(data)), NSPasteboardTypeColor);
    CFRelease(data);
}
