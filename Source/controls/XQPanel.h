#pragma once
// XQPanel: the panel of the palettes. It becomes key only when a view in it
// needs the keyboard, and Escape does nothing in it (it neither closes the
// panel nor reaches anything else).

#include "AppKit/NSWindow.h"

class XQPanel : public NSPanel {
public:
    const char* className() const override { return "XQPanel"; }

    // A new panel (+1); nil when no window can be made.
    static XQPanel* panelWithContentRect(NSRect contentRect, NSWindowStyleMask style);

    void awakeFromNib() override;
    void keyDown(NSEvent* event) override;

protected:
    using NSPanel::NSPanel;
};
