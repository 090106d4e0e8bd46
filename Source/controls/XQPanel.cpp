/*
 * Makes floating panels that take keyboard focus only when needed and drop Escape in keyDown,
 * passing other keys to NSPanel.
 */
#include "controls/XQPanel.h"

XQPanel* XQPanel::panelWithContentRect(NSRect contentRect, NSWindowStyleMask style) {
    WindowRef window = MakeWindowRef(contentRect, style, kFloatingWindowClass);
    return window ? new XQPanel(window, style, true) : nullptr;
}

void XQPanel::awakeFromNib() { setBecomesKeyOnlyIfNeeded(true); }

void XQPanel::keyDown(NSEvent* event) {
    if (event && event->keyCode() == kEscapeKeyCode)
        return;  // swallowed
    NSPanel::keyDown(event);
}
