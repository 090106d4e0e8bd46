#pragma once
// XQMarkupBuilderPanel: the markup builder's floating panel. Whatever style
// it is asked for, it is borderless; from its nib (awakeFromNib) it stands at
// the level of status windows; unlike other borderless panels it can become
// key and main. Main thread only.

#include "AppKit/NSWindow.h"
#include "Graphics/CGWindowLevel.h"

using NSBackingStoreType = NSUInteger;
enum : NSBackingStoreType { NSBackingStoreBuffered = 2 };

class XQMarkupBuilderPanel : public NSPanel {
public:
    // initWithContentRect:styleMask:backing:defer: (+1): the style, backing
    // and defer values are not used (borderless, buffered, not deferred);
    // nil when no window can be made.
    static XQMarkupBuilderPanel* initWithContentRect(NSRect contentRect, NSWindowStyleMask style,
                                                     NSBackingStoreType backing, bool defer);
    const char* className() const override { return "XQMarkupBuilderPanel"; }

    void awakeFromNib() override;
    CGWindowLevel level() const { return fLevel; }
    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }

protected:
    using NSPanel::NSPanel;
    ~XQMarkupBuilderPanel() override = default;

private:
    CGWindowLevel fLevel = 0;
};
