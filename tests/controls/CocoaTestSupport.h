#pragma once
// Real Cocoa windows for the control tests: a window whose content view is
// filled with one colour, shown and drawn on the toolkit, and the pixels of
// its content read back; mouse and key input through the toolkit.

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"
#include "HIToolbox/HIViewExtras.h"

#include <TestSupport.h>

#include <array>
#include <chrono>
#include <vector>

namespace cocoatest {

// Releases the object (a +1 reference of the test's) at the end of the scope.
struct Released {
    NSObject* object;
    ~Released() { object->release(); }
};

// A view filled with one colour.
class FilledView : public NSView {
public:
    FilledView(NSRect frame, CGFloat r, CGFloat g, CGFloat b) : NSView(frame), r(r), g(g), b(b) {}
    void drawRect(NSRect) override {
        CGContextRef context = NSGraphicsContext::currentContext()->CGContext();
        CGContextSetRGBFillColor(context, r, g, b, 1);
        CGContextFillRect(context, bounds());
    }
    CGFloat r, g, b;
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A titled window at the content rectangle, its content black, shown.
class CocoaWindow {
public:
    explicit CocoaWindow(CGFloat width, CGFloat height,
                         NSWindowStyleMask style = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable) {
        window = NSWindow::windowWithContentRect(NSMakeRect(120, 200, width, height), style);
        auto* content = new FilledView(NSMakeRect(0, 0, width, height), 0, 0, 0);
        window->setContentView(content);
        content->release();
        window->makeKeyAndOrderFront();
        Settle();
    }
    ~CocoaWindow() {
        window->orderOut();
        window->release();
    }
    NSView* content() { return window->contentView(); }
    // Adds the view (the caller keeps its reference).
    void Add(NSView* view) {
        content()->addSubview(view);
        content()->setNeedsDisplay(true);
    }
    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(30)); }

    // The content as drawn now.
    void Grab() {
        content()->setNeedsDisplay(true);
        Settle();
        PlatformCopyWindowPixels(window->windowRef(), &pixels, &width, &height);
    }
    Rgb At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return {-1, -1, -1};
        const UInt32 p = pixels[size_t(y) * size_t(width) + size_t(x)];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }

    // Input at a point of the content.
    void Press(NSPoint at, UInt16 button = 1, UInt32 modifiers = 0) {
        PlatformDeliverMouse(window->windowRef(), kPlatformMousePress, at, button, modifiers);
        Settle();
    }
    void Release(NSPoint at, UInt16 button = 1) {
        PlatformDeliverMouse(window->windowRef(), kPlatformMouseRelease, at, button, 0);
        Settle();
    }
    void Click(NSPoint at, UInt16 button = 1, UInt32 modifiers = 0) {
        Press(at, button, modifiers);
        Release(at, button);
    }
    void Move(NSPoint to) {
        PlatformDeliverMouse(window->windowRef(), kPlatformMouseMove, to, 1, 0);
        Settle();
    }

    NSWindow* window = nullptr;
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
};

}  // namespace cocoatest
