// Gestures routed to the adapter under them: real trackpad gestures through
// the toolkit's event translation, the first-registered adapter winning an
// overlap, a gesture over no adapter consumed, and the application-level
// handler present exactly while adapters exist.

#include "controls/GestureEventAdapter.h"

#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::RunMainLoopFor;

namespace {

// An adapter with a fixed window and rectangle that writes down what it hears. It registers
// nothing itself: the tests expect the dispatcher's handler to come and go with the lifetime of
// such objects.
class Region : public GestureEventAdapter {
public:
    // The list is shared by several regions and not owned, so it must outlive them.
    Region(WindowRef window, QDRect bounds, std::string name, std::vector<std::string>* heard)
        : fWindow(window), fBounds(bounds), fName(std::move(name)), fHeard(heard) {}
    void GetGestureTarget(WindowRef* outWindow, QDRect* outBounds) override {
        *outWindow = fWindow;
        *outBounds = fBounds;
    }
    // Writes the name and the event kind, then a part for each parameter the event carries. A
    // parameter that is missing makes GetEventParameter fail and adds nothing, which is why a
    // started gesture reads just "right 1".
    OSStatus HandleGesture(EventRef event) override {
        std::string what = fName + " " + std::to_string(GetEventKind(event));
        CGFloat amount = 0;
        HIPoint swipe = {0, 0};
        if (GetEventParameter(event, kEventParamMagnificationAmount, typeCGFloat, nullptr, sizeof amount, nullptr,
                              &amount) == noErr)
            what += " magnify " + std::to_string(int(amount * 100));
        if (GetEventParameter(event, kEventParamSwipeDirection, typeHIPoint, nullptr, sizeof swipe, nullptr, &swipe) ==
            noErr)
            what += " swipe " + std::to_string(int(swipe.x)) + "," + std::to_string(int(swipe.y));
        fHeard->push_back(what);
        return noErr;
    }

private:
    WindowRef fWindow;
    QDRect fBounds;
    std::string fName;
    std::vector<std::string>* fHeard;
};

}  // namespace

TEST(GestureEvents, GesturesGoToTheFirstAdapterUnderThemInTheirWindow) {
    QDRect bounds = {100, 100, 400, 600};
    WindowRef window = nullptr, other = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window), noErr);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &other), noErr);
    ShowWindow(window);
    SelectWindow(window);
    std::vector<std::string> heard;
    EXPECT_FALSE(GestureEventDispatcher::IsHandlerInstalled());
    {
        // The order of construction matters: "left" and "second" cover the same rectangle, and the
        // one made first must win.
        Region left(window, {0, 0, 100, 100}, "left", &heard);
        Region overlapping(window, {0, 0, 100, 100}, "second", &heard);
        // Top, left, bottom, right: this one spans x 200 to 400. The point (300, 40) falls inside
        // it, while (150, 40) lies between 100 and 200 and belongs to no adapter.
        Region right(window, {0, 200, 200, 400}, "right", &heard);
        Region elsewhere(other, {0, 0, 300, 500}, "other window", &heard);
        EXPECT_TRUE(GestureEventDispatcher::IsHandlerInstalled());
        PlatformDeliverGesture(window, kEventGestureMagnify, CGPointMake(50, 40), 0.25);
        PlatformDeliverGesture(window, kEventGestureSwipe, CGPointMake(300, 40), 180);  // to the left
        PlatformDeliverGesture(window, kEventGestureRotate, CGPointMake(150, 40), 30);  // over no adapter
        PlatformDeliverGesture(window, kEventGestureStarted, CGPointMake(300, 40), 0);
        RunMainLoopFor(std::chrono::milliseconds(50));
        // Four gestures give three entries, because the rotation met no adapter. The amount 0.25
        // is written as 25, and the swipe at 180 degrees arrives as the direction -1,0.
        EXPECT_EQ(heard, (std::vector<std::string>{"left 4 magnify 25", "right 5 swipe -1,0", "right 1"}));
    }
    EXPECT_FALSE(GestureEventDispatcher::IsHandlerInstalled()) << "the last adapter took the handler away";
    {
        // The handler must come back for a new adapter after it was removed once.
        Region again(window, {0, 0, 100, 100}, "again", &heard);
        EXPECT_TRUE(GestureEventDispatcher::IsHandlerInstalled());
    }
    ReleaseWindow(other);
    ReleaseWindow(window);
}
