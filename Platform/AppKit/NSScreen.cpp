/*
 * Lists the active displays as screen objects and turns their bounds, whose y grows downward, into
 * Cocoa frames, whose y grows upward. A screen keeps just its display ID, so frames are worked out
 * from the current arrangement at the time of the call. Bounds come from the display functions;
 * the toolkit's screens serve only to narrow them for the visible frame.
 */
#include "AppKit/NSScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <vector>

namespace {

std::vector<CGDirectDisplayID> ActiveDisplays() {
    uint32_t count = 0;
    if (CGGetActiveDisplayList(0, nullptr, &count) != kCGErrorSuccess || count == 0)
        return {};
    std::vector<CGDirectDisplayID> displays(count);
    if (CGGetActiveDisplayList(count, displays.data(), &count) != kCGErrorSuccess)
        return {};
    // The second call can report fewer displays than the first counted; the unfilled tail is
    // dropped.
    displays.resize(count);
    return displays;
}

// Height of the first display, the reference of the Cocoa y axis.
CGFloat FirstDisplayHeight() {
    const std::vector<CGDirectDisplayID> displays = ActiveDisplays();
    return displays.empty() ? 0 : CGDisplayBounds(displays.front()).size.height;
}

// With a first display 1080 high, bounds {1920, 200, 1280, 720} give y = 1080 - (200 + 720) = 160.
NSRect CocoaFrameOf(const CGRect& bounds, CGFloat firstHeight) {
    return NSMakeRect(bounds.origin.x, firstHeight - (bounds.origin.y + bounds.size.height), bounds.size.width,
                      bounds.size.height);
}

// The area that the toolkit screen showing exactly these bounds leaves to
// windows; the bounds themselves when no screen shows them.
CGRect AvailableBoundsOf(const CGRect& bounds) {
    if (!QGuiApplication::instance())
        return bounds;
    // The match is exact in position and size, after the bounds are cut to whole numbers.
    const QRect wanted(int(bounds.origin.x), int(bounds.origin.y), int(bounds.size.width), int(bounds.size.height));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry() != wanted)
            continue;
        const QRect available = screen->availableGeometry();
        return CGRectMake(available.x(), available.y(), available.width(), available.height());
    }
    return bounds;
}

}  // namespace

NSArray* NSScreen::screens() {
    NSMutableArray* result = NSMutableArray::array();
    for (CGDirectDisplayID display : ActiveDisplays()) {
        NSScreen* screen = new NSScreen(display);
        result->addObject(screen);
        // The array retains what it holds, so this gives up the reference from new.
        screen->release();
    }
    return result;
}

NSScreen* NSScreen::screenForDisplay(CGDirectDisplayID display) {
    if (display == kCGNullDirectDisplay || CGRectIsEmpty(CGDisplayBounds(display)))
        return nullptr;
    return static_cast<NSScreen*>((new NSScreen(display))->autorelease());
}

NSRect NSScreen::frame() const {
    const CGRect bounds = CGDisplayBounds(fDisplay);
    if (CGRectIsEmpty(bounds))
        return NSZeroRect;
    return CocoaFrameOf(bounds, FirstDisplayHeight());
}

NSRect NSScreen::visibleFrame() const {
    const CGRect bounds = CGDisplayBounds(fDisplay);
    if (CGRectIsEmpty(bounds))
        return NSZeroRect;
    return CocoaFrameOf(AvailableBoundsOf(bounds), FirstDisplayHeight());
}

bool NSScreen::isEqual(const NSObject* other) const {
    auto* screen = dynamic_cast<const NSScreen*>(other);
    return screen && screen->fDisplay == fDisplay;
}
