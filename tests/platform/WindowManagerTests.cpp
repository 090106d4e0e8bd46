// The Window Manager on real toolkit windows: order, activation, hit tests,
// bounds, zooming, properties and the window events.

#include "HIToolboxTestSupport.h"
#include "TestSupport.h"

#include "CoreFoundation/CFString.h"

#include <gtest/gtest.h>

#include <QWindow>

using namespace hitest;

namespace {

// Logs the window events of a window as "<name> <kind>".
class WindowEventLog {
public:
    // The handler answers eventNotHandledErr, so logging does not stop the events from reaching
    // other handlers. The log is borrowed and has to outlive this object; two loggers may share
    // one log, which then shows the order of events across windows.
    WindowEventLog(WindowRef window, std::string name, std::vector<std::string>* log)
        : fHandler(GetWindowEventTarget(window),
                   {{kEventClassWindow, kEventWindowActivated},
                    {kEventClassWindow, kEventWindowDeactivated},
                    {kEventClassWindow, kEventWindowFocusAcquired},
                    {kEventClassWindow, kEventWindowFocusRelinquish}},
                   [log, name](EventHandlerCallRef, EventRef e) {
                       log->push_back(name + " " + std::to_string(GetEventKind(e)));
                       return eventNotHandledErr;
                   }) {}

private:
    StHandler fHandler;
};

}  // namespace

TEST(WindowTest, CreatedWindowsHaveTheirClassAttributesTitleAndAreCFObjects) {
    StWindow window(Bounds(100, 50, 300, 450), kDocumentWindowClass, kWindowStandardDocumentAttributes);
    WindowClass windowClass = 0;
    WindowAttributes attributes = 0;
    ASSERT_EQ(GetWindowClass(window, &windowClass), noErr);
    ASSERT_EQ(GetWindowAttributes(window, &attributes), noErr);
    EXPECT_EQ(windowClass, UInt32(kDocumentWindowClass));
    // The mask leaves out other bits that the window may carry besides the ones asked for.
    EXPECT_EQ(attributes & kWindowStandardDocumentAttributes, UInt32(kWindowStandardDocumentAttributes));
    EXPECT_FALSE(IsWindowVisible(window));

    CFRetain(window.get());
    // One reference comes from creating the window and one from CFRetain.
    EXPECT_EQ(GetWindowRetainCount(window), 2u);
    CFRelease(window.get());

    CFStringRef title = CFStringCreateWithCString(nullptr, "Untitled – 1", kCFStringEncodingUTF8);
    ASSERT_EQ(SetWindowTitleWithCFString(window, title), noErr);
    CFStringRef copied = nullptr;
    ASSERT_EQ(CopyWindowTitleAsCFString(window, &copied), noErr);
    EXPECT_TRUE(CFEqual(copied, title));
    CFRelease(copied);
    CFRelease(title);
    SetWindowModified(window, true);
    EXPECT_TRUE(IsWindowModified(window));

    WindowRef bad = nullptr;
    const QDRect bounds = Bounds(0, 0, 10, 10);
    // An unknown class is refused with an error of its own, distinct from the one for a null
    // window below.
    EXPECT_EQ(CreateNewWindow(77, 0, &bounds, &bad), errInvalidWindowClass);
    EXPECT_EQ(GetWindowClass(nullptr, &windowClass), errInvalidWindowRef);
}

// A changed window carries the toolkit's changed mark; its title reads back as
// set, and no change of title or state makes the toolkit warn.
TEST(WindowTest, AChangedWindowShowsItsMarkAndItsTitleReadsBackAsSet) {
    struct Case {
        const char* title;
        bool modified;
        const char* shown;
    };
    // Qt replaces "[*]" in a window title with the changed mark. A title that holds those
    // characters itself has to show them literally and still get its mark at the end, as "a [*] b"
    // does. An empty title shows the mark alone.
    const Case cases[] = {
        {"notes.txt", false, "notes.txt"},
        {"notes.txt", true, "notes.txt*"},
        {"a [*] b", true, "a [*] b*"},
        {"", true, "*"},
    };
    // Qt takes a plain function pointer as message handler, so the lambda can't capture. A static
    // pointer leads it to the local list instead, and is cleared once the old handler is back.
    static std::vector<std::string>* warnings = nullptr;
    std::vector<std::string> seen;
    warnings = &seen;
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings->push_back(text.toStdString());
    });
    for (const Case& c : cases) {
        StWindow window(Bounds(100, 50, 300, 450), kDocumentWindowClass, kWindowStandardDocumentAttributes);
        // The state is set before the title on purpose: Qt warns when a window is marked as
        // changed while its title has no placeholder.
        SetWindowModified(window, c.modified);
        CFStringRef title = CFStringCreateWithCString(nullptr, c.title, kCFStringEncodingUTF8);
        ASSERT_EQ(SetWindowTitleWithCFString(window, title), noErr);
        CFStringRef copied = nullptr;
        ASSERT_EQ(CopyWindowTitleAsCFString(window, &copied), noErr);
        EXPECT_TRUE(CFEqual(copied, title)) << c.title;
        CFRelease(copied);
        CFRelease(title);
        // The toolkit's native window, whose title is read below, exists once the widget has been
        // shown.
        ShowWindow(window);
        ASSERT_NE(window.widget()->windowHandle(), nullptr);
        EXPECT_EQ(window.widget()->windowHandle()->title().toStdString(), c.shown) << c.title;
    }
    qInstallMessageHandler(previous);
    warnings = nullptr;
    // The message is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST(WindowTest, StructureAddsAFixedTitleBarAboveTheContent) {
    // Bounds takes top, left, bottom, right and describes the content. The title bar of 22 lies
    // above it, so the structure's top is 100 - 22 = 78 while the other edges stay. A plain window
    // has no bar, and its widths are all 0.
    StWindow document(Bounds(100, 50, 300, 450));
    StWindow plain(Bounds(100, 50, 300, 450), kPlainWindowClass, 0);
    QDRect r;
    ASSERT_EQ(GetWindowBounds(document, kWindowContentRgn, &r), noErr);
    EXPECT_EQ(r, Bounds(100, 50, 300, 450));
    ASSERT_EQ(GetWindowBounds(document, kWindowStructureRgn, &r), noErr);
    EXPECT_EQ(r, Bounds(78, 50, 300, 450));
    ASSERT_EQ(GetWindowStructureWidths(document, &r), noErr);
    EXPECT_EQ(r, Bounds(22, 0, 0, 0));
    ASSERT_EQ(GetWindowStructureWidths(plain, &r), noErr);
    EXPECT_EQ(r, Bounds(0, 0, 0, 0));

    HIRect hi;
    ASSERT_EQ(HIWindowGetBounds(document, kWindowContentRgn, kHICoordSpaceWindow, &hi), noErr);
    // Window space starts at the structure's top left corner, so the content begins at y = 22. Its
    // size is 450 - 50 = 400 by 300 - 100 = 200.
    EXPECT_TRUE(CGRectEqualToRect(hi, CGRectMake(0, 22, 400, 200)));
    // Setting the structure has to take the title bar off again: the content's top is 20 + 22 =
    // 42, its height 122 - 22 = 100 and its bottom 142. The right edge is 10 + 300 = 310.
    const HIRect structure = CGRectMake(10, 20, 300, 122);
    ASSERT_EQ(HIWindowSetBounds(document, kWindowStructureRgn, kHICoordSpace72DPIGlobal, &structure), noErr);
    ASSERT_EQ(GetWindowBounds(document, kWindowContentRgn, &r), noErr);
    EXPECT_EQ(r, Bounds(42, 10, 142, 310));
    EXPECT_EQ(MacWindowOf(document)->widget->geometry(), QRect(10, 42, 300, 100));
    EXPECT_EQ(GetWindowBounds(document, 99, &r), paramErr);
}

// The attributes tell a move from a resize, and a change made through the API from one made at the
// widget.
TEST(WindowTest, MovingAndSizingSendBoundsChangedWithWhatChanged) {
    StWindow window(Bounds(100, 100, 200, 300));
    std::vector<std::pair<UInt32, QDRect>> changes;
    StHandler handler(GetWindowEventTarget(window), {{kEventClassWindow, kEventWindowBoundsChanged}},
                      [&](EventHandlerCallRef, EventRef e) {
                          changes.push_back({Parameter<UInt32>(e, kEventParamAttributes, typeUInt32),
                                             Parameter<QDRect>(e, kEventParamCurrentBounds, typeQDRectangle)});
                          return noErr;
                      });
    // MoveWindow takes the horizontal position first, so left is 40 and top 60. The size of 200 by
    // 100 is kept, which gives bottom 160 and right 240.
    MoveWindow(window, 40, 60, false);
    // The origin stays while width 500 and height 250 put the right edge at 40 + 500 = 540 and the
    // bottom at 60 + 250 = 310.
    SizeWindow(window, 500, 250, true);
    MoveWindow(window, 40, 60, false);  // no change, no event
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, UInt32(kWindowBoundsChangeOriginChanged));
    EXPECT_EQ(changes[0].second, Bounds(60, 40, 160, 240));
    EXPECT_EQ(changes[1].first, UInt32(kWindowBoundsChangeSizeChanged));
    EXPECT_EQ(changes[1].second, Bounds(60, 40, 310, 540));

    // A change by the window system is a user change.
    ShowWindow(window);
    // Going to the widget directly passes by the Window Manager calls, which is what adds the user
    // resize flag. The origin is unchanged and the width goes from 500 to 520, so no origin flag
    // is expected.
    MacWindowOf(window)->widget->setGeometry(QRect(40, 60, 520, 250));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[2].first, UInt32(kWindowBoundsChangeUserResize | kWindowBoundsChangeSizeChanged));
}

TEST(WindowTest, OrderIsFrontToBackWithFloatingWindowsAboveDocuments) {
    StWindow first(Bounds(100, 100, 200, 200));
    StWindow second(Bounds(100, 100, 200, 200));
    StWindow palette(Bounds(100, 100, 200, 200), kFloatingWindowClass, kWindowStandardFloatingAttributes);
    StWindow third(Bounds(100, 100, 200, 200));
    for (WindowRef w : {first.get(), second.get(), palette.get(), third.get()})
        ShowWindow(w);
    // Walks the visible document windows from front to back; the true argument makes both calls
    // pass over hidden ones.
    auto documents = [] {
        std::vector<WindowRef> order;
        for (WindowRef w = GetFrontWindowOfClass(kDocumentWindowClass, true); w;
             w = GetNextWindowOfClass(w, kDocumentWindowClass, true))
            order.push_back(w);
        return order;
    };
    // A window that is shown goes to the front of its own class, so the last one shown leads. The
    // palette was shown before the third document and is still FrontWindow, because floating
    // windows form a layer above.
    EXPECT_EQ(documents(), (std::vector<WindowRef>{third, second, first}));
    EXPECT_EQ(FrontWindow(), palette.get());
    EXPECT_EQ(ActiveNonFloatingWindow(), third.get());
    EXPECT_TRUE(IsWindowHilited(palette));
    EXPECT_TRUE(IsWindowHilited(third));
    // The palette and the active document are highlighted together; a document further back is
    // not.
    EXPECT_FALSE(IsWindowHilited(second));

    SelectWindow(first);
    // Selecting lifts one document and leaves the others in their relative order, still below the
    // palette.
    EXPECT_EQ(documents(), (std::vector<WindowRef>{first, third, second}));
    EXPECT_EQ(FrontWindow(), palette.get());
    // The first window lands directly behind the second. A null second argument, as in the next
    // call, sends the window behind all the others.
    SendBehind(first, second);
    EXPECT_EQ(documents(), (std::vector<WindowRef>{third, second, first}));
    SendBehind(third, nullptr);
    EXPECT_EQ(documents(), (std::vector<WindowRef>{second, first, third}));
    HideWindow(second);
    // The hidden window was the front document, so activation passes to the next visible one in
    // the order second, first, third.
    EXPECT_EQ(ActiveNonFloatingWindow(), first.get());
    EXPECT_FALSE(IsWindowHilited(second));
}

// In the log, 5 and 6 are activated and deactivated, 200 and 201 are focus acquired and
// relinquished. Both loggers write to one list, so the expected vectors also fix the order between
// the two windows.
TEST(WindowTest, ActivationAndFocusEventsFollowTheFrontWindow) {
    StWindow a(Bounds(100, 100, 200, 200));
    StWindow b(Bounds(100, 100, 200, 200));
    std::vector<std::string> log;
    WindowEventLog logA(a, "a", &log);
    WindowEventLog logB(b, "b", &log);
    ShowWindow(a);
    ShowWindow(b);  // b is in front
    // Activation first, then focus, each time the old window before the new one.
    EXPECT_EQ(log, (std::vector<std::string>{"a 5", "a 200", "a 6", "b 5", "a 201", "b 200"}));
    log.clear();
    // The window is already in front and active, so selecting it again sends nothing.
    SelectWindow(b);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(GetUserFocusWindow(), b.get());
    // Focus can be moved without activation: b remains the active window, and no 5 or 6 appears.
    SetUserFocusWindow(a);
    EXPECT_EQ(log, (std::vector<std::string>{"b 201", "a 200"}));
    EXPECT_EQ(GetUserFocusWindow(), a.get());
    log.clear();
    // The automatic setting hands the focus back to the active window, which is still b.
    SetUserFocusWindow(kUserFocusAuto);
    EXPECT_EQ(GetUserFocusWindow(), b.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a 201", "b 200"}));
    log.clear();
    ReleaseWindow(b);  // a becomes active
    // The released window logs neither a deactivation nor a loss of focus; just the window that
    // takes over is told.
    EXPECT_EQ(log, (std::vector<std::string>{"a 5", "a 200"}));
    EXPECT_EQ(ActiveNonFloatingWindow(), a.get());

    // A focus window that goes gives the focus back to the active window.
    StWindow palette(Bounds(100, 100, 200, 200), kFloatingWindowClass, kWindowStandardFloatingAttributes);
    ShowWindow(palette);
    SetUserFocusWindow(palette);
    EXPECT_EQ(GetUserFocusWindow(), palette.get());
    log.clear();
    ReleaseWindow(palette);
    EXPECT_EQ(GetUserFocusWindow(), a.get());
    // There is no "a 5" here, since a stayed the active document while the palette held the focus.
    EXPECT_EQ(log, (std::vector<std::string>{"a 200"}));
}

TEST(WindowTest, FindWindowTellsTheFrontWindowAndItsPartAtEdges) {
    StWindow back(Bounds(100, 100, 300, 300));
    StWindow front(Bounds(150, 150, 250, 250));
    ShowWindow(back);
    ShowWindow(front);
    // The front window's content covers 150 to 249 both ways, and its title bar covers v from 150
    // - 22 = 128 to 149. So v = 128 still hits the bar, while 127 falls through to the content of
    // the back window. The back window's own bar spans v from 78 to 99, which is where (120, 90)
    // lands.
    struct Case {
        SInt16 h, v;
        WindowRef window;
        WindowPartCode part;
    } cases[] = {
        {160, 160, front, inContent}, {150, 150, front, inContent},  // top-left edge is inside
        {249, 249, front, inContent}, {250, 249, back, inContent},   // the right edge is not
        {160, 140, front, inDrag},    {160, 128, front, inDrag},     // the title bar
        {160, 127, back, inContent},  {120, 90, back, inDrag},       {50, 50, nullptr, inNoWindow},
    };
    for (const Case& c : cases) {
        WindowRef found = nullptr;
        // Point holds the vertical coordinate first, the reverse of the order in the table.
        const WindowPartCode part = FindWindow(Point{c.v, c.h}, &found);
        EXPECT_EQ(found, c.window) << c.h << "," << c.v;
        EXPECT_EQ(part, c.part) << c.h << "," << c.v;
    }
    HIPoint location = {160, 160};
    HIPoint inWindow;
    WindowRef found = nullptr;
    WindowPartCode part = 0;
    ASSERT_EQ(HIWindowFindAtLocation(&location, kHICoordSpace72DPIGlobal, nullptr, 0, &found, &part, &inWindow),
              noErr);
    // The position is relative to the structure, not the content: 160 - 150 = 10 across and 160 -
    // 128 = 32 down, title bar included.
    EXPECT_EQ(inWindow.x, 10);
    EXPECT_EQ(inWindow.y, 32);
    HideWindow(front);
    // The same point now reaches the window behind, since hidden windows are left out of the
    // search.
    EXPECT_EQ(FindWindow(Point{160, 160}, &found), inContent);
    EXPECT_EQ(found, back.get());
}

TEST(WindowTest, ZoomingTogglesBetweenTheUserAndTheStandardState) {
    StWindow window(Bounds(100, 100, 300, 400));
    const QDRect standard = Bounds(50, 20, 700, 900);
    ASSERT_EQ(SetWindowStandardState(window, &standard), noErr);
    EXPECT_FALSE(IsWindowInStandardState(window, nullptr, nullptr));
    // Keeps the flags of the latest bounds change alone, as each event overwrites it.
    UInt32 zoomAttributes = 0;
    StHandler handler(GetWindowEventTarget(window), {{kEventClassWindow, kEventWindowBoundsChanged}},
                      [&](EventHandlerCallRef, EventRef e) {
                          zoomAttributes = Parameter<UInt32>(e, kEventParamAttributes, typeUInt32);
                          return noErr;
                      });

    ASSERT_EQ(ZoomWindow(window, inZoomOut, false), noErr);
    QDRect r;
    GetWindowBounds(window, kWindowContentRgn, &r);
    EXPECT_EQ(r, standard);
    // Were the current bounds saved as the user state a second time, zooming in would come back to
    // the standard rectangle instead of the original one checked below.
    ASSERT_EQ(ZoomWindow(window, inZoomOut, false), noErr);  // already out: the user state stays
    EXPECT_TRUE(IsWindowInStandardState(window, nullptr, nullptr));
    EXPECT_TRUE(zoomAttributes & kWindowBoundsChangeZoom);
    ASSERT_EQ(ZoomWindow(window, inZoomIn, false), noErr);
    GetWindowBounds(window, kWindowContentRgn, &r);
    EXPECT_EQ(r, Bounds(100, 100, 300, 400));
    GetWindowUserState(window, &r);
    EXPECT_EQ(r, Bounds(100, 100, 300, 400));
    // Just the two zoom parts are accepted as a direction; another part code is an error.
    EXPECT_EQ(ZoomWindow(window, inContent, false), paramErr);

    // With an ideal size, the standard state is that size at the window's origin.
    const Point ideal = {200, 300};
    QDRect idealState;
    // The ideal size is given as height 200, width 300. From the origin (100, 100) that makes
    // bottom 300 and right 400, which are the window's present bounds, so the answer is true
    // although the standard state set earlier was a different one.
    EXPECT_TRUE(IsWindowInStandardState(window, &ideal, &idealState));
    EXPECT_EQ(idealState, Bounds(100, 100, 300, 400));
}

TEST(WindowTest, PropertiesRoundTripIncludingPointerSizedOnes) {
    StWindow window(Bounds(100, 100, 200, 200));
    void* pointer = &window;
    // The address of the variable is passed, so the bytes stored are the pointer's own value and
    // not what it points to. The size has to come from the pointer type for it to survive the
    // round trip uncut.
    ASSERT_EQ(SetWindowProperty(window, '!Qlt', 'Ins*', sizeof pointer, &pointer), noErr);
    ByteCount size = 0;
    ASSERT_EQ(GetWindowPropertySize(window, '!Qlt', 'Ins*', &size), noErr);
    EXPECT_EQ(size, sizeof(void*));
    void* read = nullptr;
    // The null argument is the optional place for the actual size.
    ASSERT_EQ(GetWindowProperty(window, '!Qlt', 'Ins*', sizeof read, nullptr, &read), noErr);
    EXPECT_EQ(read, pointer);
    EXPECT_EQ(RemoveWindowProperty(window, '!Qlt', 'Ins*'), noErr);
    EXPECT_EQ(GetWindowProperty(window, '!Qlt', 'Ins*', sizeof read, nullptr, &read), errWindowPropertyNotFound);
}

TEST(WindowTest, ClosingThroughTheWindowSystemSendsCloseAndTheStandardHandlerReleases) {
    StWindow handled(Bounds(100, 100, 200, 200));
    int closes = 0;
    StHandler handler(GetWindowEventTarget(handled), {{kEventClassWindow, kEventWindowClose}},
                      [&](EventHandlerCallRef, EventRef) {
                          ++closes;
                          return noErr;
                      });
    ShowWindow(handled);
    // Closing the widget goes through the toolkit and arrives as a close event. The handler
    // answers noErr, which counts as handled, so nothing goes on to release the window and it is
    // still valid afterwards.
    MacWindowOf(handled)->widget->close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(IsValidWindowPtr(handled));

    // A bare reference and not an StWindow, because the standard handler is expected to release
    // this window during the test.
    WindowRef standard = nullptr;
    const QDRect bounds = Bounds(100, 100, 200, 200);
    CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &standard);
    ShowWindow(standard);
    HICommand close;
    close.commandID = kHICommandClose;
    EXPECT_EQ(ProcessHICommand(&close), noErr);  // the focus window turns it into 'wind' 72
    EXPECT_FALSE(IsValidWindowPtr(standard));
    // With the standard window gone, the one that survived its close is active again.
    EXPECT_EQ(ActiveNonFloatingWindow(), handled.get());
}

TEST(WindowTest, AnAppModalLoopTakesTheClicksUntilItIsQuit) {
    StWindow document(Bounds(300, 300, 400, 400));
    StWindow modal(Bounds(100, 100, 200, 200), kMovableModalWindowClass, 0);
    ShowWindow(document);
    ShowWindow(modal);
    std::vector<std::string> downs;
    // Makes one handler per name. The name is captured by value, since the parameter ends when the
    // outer lambda returns, while the list is shared by reference.
    auto counting = [&downs](std::string name) {
        return [&downs, name](EventHandlerCallRef, EventRef) {
            downs.push_back(name);
            return noErr;
        };
    };
    StHandler onDocument(GetControlEventTarget(document.content()), {{kEventClassMouse, kEventMouseDown}},
                         counting("document"));
    StHandler onModal(GetControlEventTarget(modal.content()), {{kEventClassMouse, kEventMouseDown}},
                      counting("modal"));
    // The timer callback is a plain function with one data pointer, so both windows travel in this
    // struct. It stays alive on the stack for as long as the modal loop below runs.
    struct Session {
        WindowRef document, modal;
    } session{document, modal};
    EventLoopTimerRef timer = nullptr;
    // The modal call blocks, so the clicks have to come from a timer installed beforehand and
    // fired inside the loop. The interval of 0 makes it fire once.
    InstallEventLoopTimer(
        GetMainEventLoop(), 0.02, 0,
        [](EventLoopTimerRef, void* data) {
            auto* s = static_cast<Session*>(data);
            // The document is clicked first and its handler has to stay silent, as the modal loop
            // holds the click back. The second click shows that clicks do get through to the modal
            // window, so the log holds "modal" alone.
            Click(s->document, QPointF(5, 5));
            Click(s->modal, QPointF(5, 5));
            QuitAppModalLoopForWindow(s->modal);
        },
        &session, &timer);
    EXPECT_EQ(RunAppModalLoopForWindow(modal), noErr);
    EXPECT_EQ(downs, (std::vector<std::string>{"modal"}));
    // The loop has ended by now, so there is nothing left to quit for this window and the call
    // reports an error.
    EXPECT_EQ(QuitAppModalLoopForWindow(modal), paramErr);
    RemoveEventLoopTimer(timer);
}
