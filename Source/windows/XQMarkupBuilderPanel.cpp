/*
 * Puts the panel on a borderless window of the utility class, or returns null when that window
 * cannot be made; the level it reports is 0 until awakeFromNib has looked it up.
 */
#include "windows/XQMarkupBuilderPanel.h"

XQMarkupBuilderPanel* XQMarkupBuilderPanel::initWithContentRect(NSRect contentRect, NSWindowStyleMask,
                                                                NSBackingStoreType, bool) {
    // A utility window floats above every document window and the palettes.
    WindowRef window = MakeWindowRef(contentRect, NSWindowStyleMaskBorderless, kUtilityWindowClass);
    return window ? new XQMarkupBuilderPanel(window, NSWindowStyleMaskBorderless, true) : nullptr;
}

void XQMarkupBuilderPanel::awakeFromNib() {
    NSPanel::awakeFromNib();
    fLevel = CGWindowLevelForKey(kCGStatusWindowLevelKey);
}
