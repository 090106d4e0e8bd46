#include "controls/NSWindow-XQExtensions.h"

#include "Foundation/NSUserDefaults.h"

namespace NSWindowXQExtensions {

NSSize frameSizeForContentSize(NSSize contentSize, NSWindowStyleMask style) {
    return NSWindow::frameRectForContentRect(NSMakeRect(0, 0, contentSize.width, contentSize.height), style).size;
}

NSSize contentSizeForFrameSize(NSSize frameSize, NSWindowStyleMask style) {
    return NSWindow::contentRectForFrameRect(NSMakeRect(0, 0, frameSize.width, frameSize.height), style).size;
}

NSSize frameSizeForContentSize(const NSWindow* window, NSSize contentSize) {
    return window ? frameSizeForContentSize(contentSize, window->styleMask()) : NSMakeSize(0, 0);
}

NSSize contentSizeForFrameSize(const NSWindow* window, NSSize frameSize) {
    return window ? contentSizeForFrameSize(frameSize, window->styleMask()) : NSMakeSize(0, 0);
}

bool hasSavedFrameForFrameAutosaveName(NSString* name) {
    if (!name || name->length() == 0)
        return false;
    NSString* key = NSString::stringWithFormat(NSSTR("NSWindow Frame %@"), name);
    return NSUserDefaults::standardUserDefaults()->objectForKey(key) != nullptr;
}

bool hasSavedFrame(const NSWindow* window) {
    return window && hasSavedFrameForFrameAutosaveName(window->frameAutosaveName());
}

float titleBarHeight(const NSWindow* window) {
    if (!window)
        return 0;
    const NSRect frame = window->frame();
    return float(frame.size.height - window->contentRectForFrameRect(frame).size.height);
}

}  // namespace NSWindowXQExtensions

namespace NSWindowHIToolboxBridging {

NSWindow* createWindowFromHIToolboxWindow(WindowRef window) { return _NSWindowCreateOverWindowRef(window); }

}  // namespace NSWindowHIToolboxBridging
