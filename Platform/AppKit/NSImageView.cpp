/*
 * Lets the cell hold the image and paints it centred in the bounds, at half opacity while the
 * control is disabled.
 */
#include "AppKit/NSImageView.h"

#include <algorithm>

void NSImageView::setImage(NSImage* image) {
    cell()->setImage(image);
    setNeedsDisplay(true);
}

NSRect NSImageView::imageRect() const {
    NSImage* shown = image();
    if (!shown || shown->size().width <= 0 || shown->size().height <= 0)
        return NSZeroRect;
    const NSRect area = bounds();
    const NSSize size = shown->size();
    // The 1 in the list prevents enlarging: 200 by 100 in a 100 by 100 area gives scale 0.5, hence
    // 100 by 50 at y offset 25.
    const CGFloat scale = std::min<CGFloat>({1, area.size.width / size.width, area.size.height / size.height});
    const CGFloat width = size.width * scale, height = size.height * scale;
    return NSMakeRect(area.origin.x + (area.size.width - width) / 2, area.origin.y + (area.size.height - height) / 2,
                      width, height);
}

void NSImageView::drawRect(NSRect) {
    if (NSImage* shown = image())
        shown->drawInRect(imageRect(), NSZeroRect, NSCompositeSourceOver, isEnabled() ? 1 : 0.5);
}
