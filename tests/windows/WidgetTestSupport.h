#pragma once
// The widget toolkit in a real window: a view of the window's view manager
// that hosts a widget pane (it draws the pane, hands it clicks and keys, and
// is its invalidator, keeping what was invalidated), widgets that record
// what reaches them, and the window's pixels read back.

#include "ViewTestSupport.h"

#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/StandardControls.h"
#include "windows/CBigListView.h"
#include "windows/widgets/CControlWidget.h"
#include "windows/widgets/CWidgetPane.h"

#include <memory>
#include <string>
#include <vector>

namespace widgettest {

// The host of a pane; it is also a list host (CBigListView) for pane lists.
class PaneHost : public CBigListView, public CWidgetInvalidator {
public:
    PaneHost(CWindow* window, Rect frame) : CBigListView(window, kNoBorder) { SetFrame(frame); }
    void Draw(CGContextRef context) override {
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        CGContextFillRect(context, GetFrame().ToCGRect());
        if (pane)
            pane->Draw(nullptr, context);
    }
    bool MouseDown(const FloatPoint* where, UInt32 modifiers, double when) override {
        return pane && pane->Click(where, modifiers, when);
    }
    bool HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) override {
        return pane && pane->HandleKey(character, keyCode, modifiers, when);
    }
    void InvalidateRect(Rect rect) override {
        invalidated.push_back(rect);
        if (GetViewManager())
            GetViewManager()->InvalidateRect(rect, false);
    }
    CWidgetPane* pane = nullptr;
    std::vector<Rect> invalidated;
};

// A drawn widget that records clicks, keys and focus, with an optional cursor.
class Recorder : public CWidget {
public:
    Recorder(CWidgetPane* pane, std::string name, Rect frame, std::vector<std::string>* log)
        : CWidget(pane, frame), name(std::move(name)), log(log) {}
    ~Recorder() override { Note("deleted"); }
    void Draw(HIShapeRef, CGContextRef context) override {
        if (!visible || !context)
            return;
        CGContextSetRGBFillColor(context, fill[0], fill[1], fill[2], 1);
        CGContextFillRect(context, frame.ToCGRect());
    }
    void Click(const FloatPoint*, UInt32, double) override { Note("click"); }
    void KeyDown(UniChar c, UInt32, UInt32, double) override { Note(std::string("key ") + char(c)); }
    void TakeFocus() override { Note("take-focus"); }
    void LoseFocus() override { Note("lose-focus"); }
    NSCursor* CopyCursorAt(FloatPoint, UInt32) override { return cursor; }
    void Note(const std::string& what) {
        if (log)
            log->push_back(name + ":" + what);
    }
    std::string name;
    std::vector<std::string>* log;
    NSCursor* cursor = nullptr;
    float fill[3] = {0.2f, 0.2f, 0.8f};
};

// A command that counts its runs.
struct CountingCommand : CWidgetCommand {
    void Execute() override { ++runs; }
    int runs = 0;
};

// A new standard control of the class (+1, for a widget to own), at the frame.
inline ControlRef MakeControl(CFStringRef classID, const Rect& frame, CFStringRef title) {
    HIObjectRef object = nullptr;
    if (HIObjectCreate(classID, nullptr, &object) != noErr)
        return nullptr;
    auto control = reinterpret_cast<ControlRef>(object);
    const HIRect rect = frame.ToCGRect();
    HIViewSetFrame(control, &rect);
    if (title)
        HIViewSetText(control, title);
    return control;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The window's content as drawn now.
struct Pixels {
    explicit Pixels(WindowRef window) { PlatformCopyWindowPixels(window, &data, &width, &height); }
    Rgb At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return {-1, -1, -1};
        const UInt32 p = data[size_t(y) * size_t(width) + size_t(x)];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    // Whether a pixel of the rectangle is darker than mid-grey.
    bool AnyDark(const Rect& r) const {
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                if (const Rgb c = At(x, y); c.r >= 0 && c.r + c.g + c.b < 3 * 100)
                    return true;
        return false;
    }
    std::vector<UInt32> data;
    int width = 0, height = 0;
};

// A window with a pane host over its content.
class WidgetWindowTest : public viewtest::ViewWindowTest {
protected:
    void SetUp() override {
        ViewWindowTest::SetUp();
        host = new PaneHost(&window, Rect(0, 0, 300, 400));
        manager()->AddView(host, nullptr, nullptr, true);
        manager()->SetFocus(host, false);
    }
    void TearDown() override {
        if (host)
            host->pane = nullptr;
    }
    // A pane over the host (the test keeps it; it must go before the window).
    std::unique_ptr<CWidgetPane> MakePane(bool returnEndsEditing = false) {
        const QDRect frame = {0, 0, 300, 400};
        auto pane = std::make_unique<CWidgetPane>(&window, &frame, returnEndsEditing, host);
        host->pane = pane.get();
        return pane;
    }
    void Redraw() {
        manager()->InvalidateRect(Rect(0, 0, 300, 400), false);
        Settle();
    }
    // A press and, from a timer, its release: a list's click tracks the
    // mouse in a loop of its own until the release comes.
    void Click(float h, float v, UInt32 modifiers = 0) {
        struct Release {
            WindowRef window;
            CGPoint at;
            UInt32 modifiers;
        };
        EventLoopTimerRef timer = nullptr;
        InstallEventLoopTimer(
            GetMainEventLoop(), 0.05, 0,
            [](EventLoopTimerRef t, void* data) {
                auto* release = static_cast<Release*>(data);
                PlatformDeliverMouse(release->window, kPlatformMouseRelease, release->at, 1, release->modifiers);
                delete release;
                RemoveEventLoopTimer(t);
            },
            new Release{window.GetWindowRef(), CGPointMake(h, v), modifiers}, &timer);
        PlatformDeliverMouse(window.GetWindowRef(), kPlatformMousePress, CGPointMake(h, v), 1, modifiers);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(120));
    }
    void Key(UniChar c, UInt32 modifiers = 0) {
        PlatformDeliverKey(window.GetWindowRef(), c, modifiers, true);
        Settle();
    }

    PaneHost* host = nullptr;
    std::vector<std::string> log;
};

}  // namespace widgettest
