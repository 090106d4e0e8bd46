// Input reaching the views of a window: clicks (deepest view, first-added
// sibling, transparent views, edges), keys and Tab, contextual menus, the
// scroll wheel, and tracking loops that keep the keys typed meanwhile.

#include "ViewTestSupport.h"

#include "CoreFoundation/CFString.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/ThemeCursor.h"
#include "windows/MouseTracking.h"
#include "windows/ScrollWheelAdapter.h"

#include <memory>

using namespace viewtest;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

using ClickTest = ViewWindowTest;
using KeyTest = ViewWindowTest;
using ContextualMenuTest = ViewWindowTest;
using WheelTest = ViewWindowTest;
using TrackingTest = ViewWindowTest;

using testsupport::Later;

// Feeds mouse, key and wheel input to a window of test views and compares the journal they write
// with the expected order of calls. Input sent with the Platform functions is handled as the main
// loop runs, so those tests wait for a journal entry or a state before they compare. Calls made
// straight to the view manager are checked as soon as they return. The helpers here take x before
// y, while the points of the views hold v before h. Tests of tracking block inside a view's
// mouse-down handler, so the rest of their input is put on timers beforehand.
void Press(WindowRef w, float x, float y, UInt16 button = 1, UInt32 modifiers = 0) {
    PlatformDeliverMouse(w, kPlatformMousePress, CGPointMake(x, y), button, modifiers);
}
void Release(WindowRef w, float x, float y, UInt16 button = 1) {
    PlatformDeliverMouse(w, kPlatformMouseRelease, CGPointMake(x, y), button, 0);
}
// Both halves are delivered without running the main loop in between, so the caller has to run it
// before looking for results.
void Click(WindowRef w, float x, float y, UInt16 button = 1) {
    Press(w, x, y, button);
    Release(w, x, y, button);
}

// An item without a text gives an empty string. The copied CFStringRef belongs to this function,
// which releases it once the text is converted.
std::string Title(MenuRef menu, MenuItemIndex item) {
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, item, &text);
    std::string result = text ? CFStringGetUTF8(text) : "";
    if (text)
        CFRelease(text);
    return result;
}

// Picks the item with the title from the menu or its submenus.
bool FindTitled(MenuRef menu, const std::string& title, MenuID* outMenu, MenuItemIndex* outItem) {
    // Menu items count from 1, so the last index is the count itself. An item's own title is
    // compared before its submenu is searched; the first match in that order wins, and with no
    // match the outputs are left alone.
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        if (Title(menu, i) == title) {
            *outMenu = GetMenuID(menu);
            *outItem = i;
            return true;
        }
        MenuRef sub = nullptr;
        // An item may have no submenu, so sub is tested before the recursion. On a match the
        // outputs name the submenu that holds the item, not the menu the search began in.
        if (GetMenuItemHierarchicalMenu(menu, i, &sub) == noErr && sub && FindTitled(sub, title, outMenu, outItem))
            return true;
    }
    return false;
}

// A contextual-menu chooser for the lifetime of the object.
class StChooser {
public:
    // Setting a chooser returns the one it replaces. It is kept here and put back by the
    // destructor, so a test that leaves early through an ASSERT does not leave its chooser behind.
    explicit StChooser(ContextualMenuChooser chooser) : fPrevious(SetContextualMenuChooser(std::move(chooser))) {}
    ~StChooser() { SetContextualMenuChooser(std::move(fPrevious)); }

private:
    ContextualMenuChooser fPrevious;
};

}  // namespace

// ---------------------------------------------------------------------------
// Clicks

TEST_F(ClickTest, AClickGoesToTheDeepestViewWithTopLeftEdgesInsideAndBottomRightOutside) {
    // Rect takes top, left, bottom, right: the parent covers x 10 to 210 and y 10 to 110, the
    // child x 20 to 80 and y 20 to 60. So x 79.5 is still in the child and x 80 already belongs to
    // the parent.
    TestView* parent = Add("P", Rect(10, 10, 110, 210));
    Add("C", Rect(20, 20, 60, 80), parent);
    struct Case {
        float x, y;
        const char* expected;
    } cases[] = {
        {20, 20, "C"},    // top-left corner of the child: inside
        {79.5, 59.5, "C"},
        {80, 30, "P"},    // right edge of the child: outside
        {30, 60, "P"},    // bottom edge of the child: outside
        {10, 10, "P"},
        {210, 50, "none"},
        {50, 110, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // The table holds x and y, but the point wants v first, hence the swap. The cast to
        // TestView below holds because both views were made by Add.
        CView* hit = manager()->FindViewAt({c.y, c.x});
        EXPECT_EQ(hit ? static_cast<TestView*>(hit)->name : "none", c.expected);
    }
    journal.clear();
    Click(window.GetWindowRef(), 30, 25);
    ASSERT_TRUE(RunMainLoopUntil([&] { return journal.size() >= 2; }, std::chrono::seconds(2)));
    EXPECT_EQ(journal, (Journal{"C:take-focus", "C:down"}));  // focused before the click reaches it
    TestView* child = static_cast<TestView*>(parent->GetFirstChild());
    // The view gets the point in the window's coordinates. Measured from the child's own corner at
    // 20, 20, the click would be v 5, h 10.
    EXPECT_EQ(child->lastDown.v, 25);
    EXPECT_EQ(child->lastDown.h, 30);
    EXPECT_EQ(FocusName(), "C");  // a click on a focusable view focuses it
}

TEST_F(ClickTest, OverlappingSiblingsGoToTheFirstAddedAndTransparentViewsPassTheClickOn) {
    // Both siblings have the same frame, so the order in which they were added alone decides which
    // one is hit.
    TestView* first = Add("First", Rect(0, 0, 50, 50), nullptr, false);
    Add("Second", Rect(0, 0, 50, 50), nullptr, false);
    EXPECT_EQ(manager()->FindViewAt({10, 10}), first);
    // A caption that draws its own background and leaves the click goes to the
    // next sibling under the point.
    first->transparent = true;
    first->handlesClicks = false;
    journal.clear();
    // A direct call, so the journal is complete when it returns. First notes the click before
    // leaving it, which is why both names appear and in this order.
    manager()->HandleMouseDown(nullptr, {10, 10}, 0, 0);
    EXPECT_EQ(journal, (Journal{"First:down", "Second:down"}));
    // ... or, with no sibling there, to its parent.
    TestView* parent = Add("Parent", Rect(100, 100, 200, 200), nullptr, false);
    // The caption lies wholly inside its parent, and the point {120, 120} is in both. The earlier
    // two views end at 50 and cannot take part.
    TestView* caption = Add("Caption", Rect(110, 110, 130, 190), parent, false);
    caption->transparent = true;
    caption->handlesClicks = false;
    journal.clear();
    manager()->HandleMouseDown(nullptr, {120, 120}, 0, 0);
    EXPECT_EQ(journal, (Journal{"Caption:down", "Parent:down"}));
    // An opaque view that leaves the click ends the dispatch.
    caption->transparent = false;
    journal.clear();
    // False tells the caller that no view took the click; the parent was not asked, although it
    // would have handled it.
    EXPECT_FALSE(manager()->HandleMouseDown(nullptr, {120, 120}, 0, 0));
    EXPECT_EQ(journal, (Journal{"Caption:down"}));
}

TEST_F(ClickTest, AClickInAnInactiveWindowOnlySelectsIt) {
    TestView* view = Add("V", Rect(0, 0, 100, 100));
    CWindow front;
    const QDRect content = {500, 600, 600, 700};
    ASSERT_EQ(front.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content), noErr);
    front.Show();
    SelectWindow(front.GetWindowRef());
    // The other window becomes active through the main loop, so the click has to wait until this
    // window has really lost its active state.
    ASSERT_TRUE(RunMainLoopUntil([&] { return !window.IsActive(); }, std::chrono::seconds(2)));
    journal.clear();
    // True although no view saw the click: selecting the window used it up. The activation itself
    // comes later, through the main loop.
    EXPECT_TRUE(manager()->HandleMouseDown(nullptr, {10, 10}, 0, 0));
    EXPECT_TRUE(journal.empty());  // not passed to the views
    EXPECT_TRUE(RunMainLoopUntil([&] { return window.IsActive(); }, std::chrono::seconds(2)));
    (void)view;
}

// ---------------------------------------------------------------------------
// Keys

TEST_F(KeyTest, TabAndShiftTabMoveTheFocusAndOtherKeysGoToTheFocusView) {
    Add("A", Rect(0, 0, 10, 10));
    Add("B", Rect(0, 20, 10, 30));
    Add("C", Rect(0, 40, 10, 50));
    // The walk starts at A: Tab leads to B, Shift-Tab back to A, and one more Shift-Tab wraps
    // round from the first view to the last, C.
    ASSERT_TRUE(manager()->EnsureFocus());
    WindowRef w = window.GetWindowRef();
    PlatformDeliverKey(w, '\t', 0, true);
    // The focus is awaited after each key, so that a wrong step shows up at the key that caused it
    // and not at the end of the walk.
    ASSERT_TRUE(RunMainLoopUntil([&] { return FocusName() == "B"; }, std::chrono::seconds(2)));
    PlatformDeliverKey(w, '\t', shiftKey, true);
    ASSERT_TRUE(RunMainLoopUntil([&] { return FocusName() == "A"; }, std::chrono::seconds(2)));
    PlatformDeliverKey(w, '\t', shiftKey, true);
    ASSERT_TRUE(RunMainLoopUntil([&] { return FocusName() == "C"; }, std::chrono::seconds(2)));
    journal.clear();
    PlatformDeliverKey(w, 'x', 0, true);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !journal.empty(); }, std::chrono::seconds(2)));
    EXPECT_EQ(journal, (Journal{"C:key x"}));
}

TEST_F(KeyTest, ReadKeyEventReadsTheParametersAndReportsWhatIsMissing) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &event);
    int calls = 0;
    auto block = [&](UniChar character, UInt32 keyCode, UInt32 modifiers, double) -> OSStatus {
        ++calls;
        EXPECT_EQ(character, u'é');
        EXPECT_EQ(keyCode, 14u);
        EXPECT_EQ(modifiers, UInt32(optionKey));
        return 42;
    };
    // The event has no parameters yet, so reading it fails before the block is reached. The count
    // of 1 checked below shows that this call did not run it.
    EXPECT_EQ(ReadKeyEvent(event, block), eventParameterNotFoundErr);
    const UInt32 code = 14, modifiers = optionKey;
    const char16_t text[] = u"éa";
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof code, &code);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    // Four bytes are two UTF-16 units, without the terminator. The block still gets a single
    // character, the first one, é.
    SetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, 4, text);
    // 42 is the block's own answer: once the parameters are read, its status is passed on as the
    // result.
    EXPECT_EQ(ReadKeyEvent(event, block), 42);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadKeyEvent(nullptr, block), paramErr);
    ReleaseEvent(event);
}

// ---------------------------------------------------------------------------
// Contextual menus

TEST_F(ContextualMenuTest, ChoicesReachTheViewOrTheApplicationByTheirRecords) {
    TestView* view = Add("V", Rect(0, 0, 100, 100));
    std::vector<MenuID> menuIDs;
    // Runs while the menu is being built, once for each contextual click below. It records the
    // menu IDs: the menu itself gets 20000 and the submenus 20001 and 20002 in the order they are
    // made.
    view->addItems = [&](TestView* v, MenuRef menu) -> OSStatus {
        menuIDs.push_back(GetMenuID(menu));
        EXPECT_EQ(GetMenuAttributes(menu), MenuAttributes(0xA0));
        MenuItemIndex item = 0;
        // The argument after 5720 decides who gets the command: false keeps it for the view, true
        // in the call at the end sends it to the application. Both items share one number, so the
        // number alone could not tell them apart.
        if (OSStatus s = v->AddContextualMenuCommand(menu, CFSTR("Own Command"), nullptr, 0, kMenuShiftModifier,
                                                     5720, false, &item))
            return s;
        EXPECT_EQ(item, 1);
        v->AddContextualMenuSeparator(menu);
        MenuRef first = nullptr, second = nullptr;
        v->AddContextualSubmenu(menu, CFSTR("More"), nullptr, &first);
        v->AddContextualSubmenu(menu, CFSTR("Even More"), nullptr, &second);
        menuIDs.push_back(GetMenuID(first));
        menuIDs.push_back(GetMenuID(second));
        return v->AddContextualMenuCommand(second, CFSTR("Application Command"), nullptr, 0, 0, 5720, true, nullptr);
    };
    std::vector<UInt32> appCommands;
    EventHandlerRef appHandler = nullptr;
    static const EventTypeSpec kCommand[] = {{kEventClassCommand, kEventCommandProcess}};
    // The handler is a plain function pointer and cannot capture, so the vector is handed over as
    // its data argument.
    InstallApplicationEventHandler(
        [](EventHandlerCallRef, EventRef e, void* data) -> OSStatus {
            HICommand command;
            GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
            static_cast<std::vector<UInt32>*>(data)->push_back(command.commandID);
            return noErr;
        },
        1, kCommand, &appCommands, &appHandler);
    std::string pick = "Own Command";
    // The chooser captures pick by reference, so changing the string later makes the same chooser
    // pick another item.
    StChooser chooser([&](MenuRef menu, Point, MenuID* outMenu, MenuItemIndex* outItem) {
        return FindTitled(menu, pick, outMenu, outItem);
    });

    // A right click through the window.
    Click(window.GetWindowRef(), 30, 40, 2);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !journal.empty() && journal.back() == "V:menu-closed"; },
                                 std::chrono::seconds(2)));
    EXPECT_EQ(journal, (Journal{"V:contextual-down", "V:add-items", "V:command 5720", "V:menu-closed"}));
    EXPECT_TRUE(appCommands.empty());
    EXPECT_EQ(menuIDs, (std::vector<MenuID>{20000, 20001, 20002}));

    // The same command number as an application command goes to the application.
    journal.clear();
    menuIDs.clear();
    pick = "Application Command";
    // The same spot as the click before, now with v first. This goes straight to the manager, so
    // the journal and the application's list are checked at once.
    manager()->HandleContextualClick(nullptr, {40, 30}, 0, 0);
    EXPECT_EQ(journal, (Journal{"V:contextual-down", "V:add-items", "V:menu-closed"}));
    EXPECT_EQ(appCommands, (std::vector<UInt32>{5720}));
    EXPECT_EQ(menuIDs, (std::vector<MenuID>{20000, 20001, 20002}));  // submenu IDs start again
    // The handler holds a pointer to appCommands, a local of this test, so it has to be removed
    // before the test returns.
    RemoveEventHandler(appHandler);
}

TEST_F(ContextualMenuTest, NoMenuWhereTheViewRefusesOrAddsNothing) {
    TestView* view = Add("V", Rect(0, 0, 100, 100));
    int menusShown = 0;
    // Counts how often a menu is put up and picks nothing. The count stays at 0 for both clicks,
    // so an empty menu does not get as far as the chooser.
    StChooser chooser([&](MenuRef, Point, MenuID*, MenuItemIndex*) {
        ++menusShown;
        return false;
    });
    view->allowsContextualMenu = false;
    manager()->HandleContextualClick(nullptr, {10, 10}, 0, 0);
    EXPECT_EQ(journal, (Journal{"V:contextual-down"}));  // the view still saw the click
    view->allowsContextualMenu = true;
    journal.clear();
    manager()->HandleContextualClick(nullptr, {10, 10}, 0, 0);
    // The closing call comes even though no menu was shown, so a view can rely on it to undo what
    // it prepared when asked for items.
    EXPECT_EQ(journal, (Journal{"V:contextual-down", "V:add-items", "V:menu-closed"}));
    EXPECT_EQ(menusShown, 0);
    // Outside a contextual menu nothing can be added.
    EXPECT_EQ(view->AddContextualMenuDispatch(20000, 1, 1, false), paramErr);
    EXPECT_EQ(view->AddContextualMenuSeparator(nullptr), paramErr);
}

// ---------------------------------------------------------------------------
// Wheel

namespace {

// Reports a fixed window and rectangle and notes each scroll as name:axis/delta, for example
// "first:1/2". Making one is enough to register it and destroying it takes it out again; the test
// calls nothing else for this.
class TestAdapter : public ScrollWheelAdapter {
public:
    TestAdapter(WindowRef window, QDRect bounds, std::string name, Journal* journal)
        : fWindow(window), fBounds(bounds), fName(std::move(name)), fJournal(journal) {}
    void GetScrollTarget(WindowRef* outWindow, QDRect* outBounds) override {
        *outWindow = fWindow;
        *outBounds = fBounds;
    }
    OSStatus ScrollByWheel(EventRef, EventMouseWheelAxis axis, SInt32 delta) override {
        fJournal->push_back(fName + ":" + std::to_string(axis) + "/" + std::to_string(delta));
        return noErr;
    }

private:
    WindowRef fWindow;
    QDRect fBounds;
    std::string fName;
    Journal* fJournal;
};

}  // namespace

TEST_F(WheelTest, TheFirstRegisteredAdapterUnderTheMouseScrollsWithEdgesIncluded) {
    WindowRef w = window.GetWindowRef();
    {
        // The rectangles overlap from 50 to 100. At 75, 75 both match and the one made first wins;
        // 100, 100 is on its bottom right corner and still counts, unlike the edges of views.
        TestAdapter first(w, {0, 0, 100, 100}, "first", &journal);
        TestAdapter second(w, {50, 50, 150, 150}, "second", &journal);
        EXPECT_TRUE(ScrollWheelDispatcher::IsHandlerInstalled());
        struct Case {
            float x, y;
            const char* expected;
        } cases[] = {{75, 75, "first"}, {100, 100, "first"}, {150, 150, "second"}, {0, 0, "first"}, {151, 20, ""}};
        // Places the recorded mouse position away from the window, so that the adapter has to be
        // found by the position the wheel event carries.
        NoteInputState(0, 0, HIPoint{-500, -500}, true);  // the mouse over no window
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
            journal.clear();
            // Set again for each case, so that an arrow afterwards can only come from the
            // scrolling and not from the case before.
            SetThemeCursor(kThemeIBeamCursor);
            PlatformDeliverWheel(w, CGPointMake(c.x, c.y), 2, 0);
            // A fixed time and not a wait for an entry, because the last case, at x 151, lies
            // outside both rectangles and must leave the journal empty.
            RunMainLoopFor(std::chrono::milliseconds(20));
            if (*c.expected) {
                EXPECT_EQ(journal, (Journal{std::string(c.expected) + ":1/2"}));
                EXPECT_EQ(GetCurrentThemeCursor(), kThemeArrowCursor) << "the cursor follows what is now under it";
            } else {
                EXPECT_TRUE(journal.empty());
            }
        }
    }
    EXPECT_FALSE(ScrollWheelDispatcher::IsHandlerInstalled());  // the last adapter took it away
    // Once the handler has been removed, a new adapter has to install it again.
    TestAdapter again(w, {0, 0, 10, 10}, "again", &journal);
    EXPECT_TRUE(ScrollWheelDispatcher::IsHandlerInstalled());
}

// ---------------------------------------------------------------------------
// Tracking

TEST_F(TrackingTest, KeysTypedWhileTrackingArriveAfterwardsInOrder) {
    TestView* view = Add("V", Rect(0, 0, 200, 300));
    WindowRef w = window.GetWindowRef();
    std::vector<MouseTrackingResult> results;
    bool trackingDone = false;
    view->onMouseDown = [&](FloatPoint start) {
        // The timers are set before tracking begins, because the loop below keeps this handler
        // from returning. The keys come at 20 and 30 ms, the drag at 40 ms and the release at 50
        // ms, so both keys arrive during tracking.
        Later(0.02, [w] { PlatformDeliverKey(w, 'a', 0, true); });
        Later(0.03, [w] { PlatformDeliverKey(w, 'b', 0, true); });
        Later(0.04, [w] { PlatformDeliverMouse(w, kPlatformMouseDrag, CGPointMake(60, 50), 1, 0); });
        Later(0.05, [w] { Release(w, 60, 50); });
        FloatPoint where = start;
        MouseTrackingResult result = 0;
        // The call gives a true value as long as the button is down, and false with the release.
        // The last result is therefore added after the loop; the two together are the drag and the
        // mouse-up.
        while (TrackMouseLocationEx(0, 5.0, &where, nullptr, &result))
            results.push_back(result);
        results.push_back(result);
        EXPECT_EQ(where.h, 60);
        EXPECT_EQ(where.v, 50);
        // Marks the end of tracking in the journal. The keys have to appear after this entry, in
        // the order they were typed, which shows that they were kept and not handled meanwhile.
        view->Note("tracked");
        trackingDone = true;
        return true;
    };
    Press(w, 20, 10);
    ASSERT_TRUE(RunMainLoopUntil([&] { return trackingDone; }, std::chrono::seconds(3)));
    EXPECT_EQ(results, (std::vector<MouseTrackingResult>{kMouseTrackingMouseDragged, kMouseTrackingMouseUp}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return journal.size() >= 5; }, std::chrono::seconds(2)));
    EXPECT_EQ(journal, (Journal{"V:take-focus", "V:down", "V:tracked", "V:key a", "V:key b"}));
}

TEST_F(TrackingTest, APressBecomesADragOnlyWhenTheMouseMovesFarEnough) {
    TestView* view = Add("V", Rect(0, 0, 200, 300));
    WindowRef w = window.GetWindowRef();
    std::vector<bool> answers;
    float moveTo = 0;
    view->onMouseDown = [&](FloatPoint start) {
        // In the first round moveTo is 0 and no drag is sent, so the release at 40 ms ends the
        // wait with false. In the second the mouse goes from x 20 to x 40, far enough for true.
        if (moveTo > 0)
            Later(0.02, [&, w] { PlatformDeliverMouse(w, kPlatformMouseDrag, CGPointMake(moveTo, 10), 1, 0); });
        Later(0.04, [w] { Release(w, 20, 10); });
        answers.push_back(WaitForDragStart(start.v, start.h));
        return true;
    };
    Press(w, 20, 10);
    ASSERT_TRUE(RunMainLoopUntil([&] { return answers.size() == 1; }, std::chrono::seconds(3)));
    // Lets the input of the first press settle before the second press starts.
    RunMainLoopFor(std::chrono::milliseconds(60));
    moveTo = 40;
    Press(w, 20, 10);
    ASSERT_TRUE(RunMainLoopUntil([&] { return answers.size() == 2; }, std::chrono::seconds(3)));
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    // The second answer comes with the drag at 20 ms, before the release planned for 40 ms. The
    // loop runs on so that this timer fires while the window still exists.
    RunMainLoopFor(std::chrono::milliseconds(60));
}

TEST_F(ClickTest, AClickOnAScrollBarPartDoesNotMoveTheFocus) {
    TestView* list = Add("List", Rect(0, 0, 100, 100));
    TestView* other = Add("Other", Rect(0, 200, 100, 300));
    // The focus starts on the other view, so that it is visible whether a click in the list moves
    // it.
    manager()->SetFocus(other, false);
    // A system control inside the list, answering a scroll-bar part on its upper half.
    HIObjectRef object = nullptr;
    ASSERT_EQ(HIObjectCreate(kHIViewClassID, nullptr, &object), noErr);
    auto* bar = reinterpret_cast<HIViewRef>(object);
    const HIRect frame = CGRectMake(85, 0, 15, 100);
    HIViewSetFrame(bar, &frame);
    // The bar goes into the container as a system view and not through the manager's AddView. It
    // covers x 85 to 100 over the right edge of the list.
    HIViewAddSubview(manager()->GetContainer(), bar);
    HIViewSetVisible(bar, true);
    static const EventTypeSpec kHitTest[] = {{kEventClassControl, kEventControlHitTest}};
    InstallControlEventHandler(
        bar,
        [](EventHandlerCallRef, EventRef e, void*) -> OSStatus {
            HIPoint where;
            GetEventParameter(e, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where);
            // The part code is the answer to the hit test and goes back through the event. The
            // first click, at v 10 and h 90, falls on the bar's upper half and gets part 20, so
            // the focus stays.
            const ControlPartCode part = where.y < 50 ? 20 : 0;  // the up arrow, else no part
            SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
            return noErr;
        },
        1, kHitTest, nullptr, nullptr);
    manager()->HandleMouseDown(nullptr, {10, 90}, 0, 0);  // on the arrow
    EXPECT_EQ(FocusName(), "Other");
    // h 40 is left of the bar, so the click reaches the list itself and moves the focus there.
    manager()->HandleMouseDown(nullptr, {10, 40}, 0, 0);  // on the rows
    EXPECT_EQ(FocusName(), "List");
    (void)list;
}

namespace {

// Notes each question before answering it, so the journal shows the order in which views were
// asked, including those that declined.
class CommandView : public TestView {
public:
    using TestView::TestView;
    bool ObeyCommand(UInt32 command, int* result) override {
        Note("obey " + std::to_string(command));
        *result = 7;
        // True ends the search for a taker; for another number the manager goes on to the next
        // view.
        return command == takes;
    }
    OSStatus GetCommandStatus(const HICommandExtended*, UInt32, bool userFocus) override {
        Note(std::string("status ") + (userFocus ? "focus" : "other"));
        return statusAnswer;
    }
    UInt32 takes = 0;
    // By default the status question is declined, which passes it on to the next view.
    OSStatus statusAnswer = eventNotHandledErr;
};

}  // namespace

TEST_F(ClickTest, CommandsGoToTheFocusFirstThenToTheOtherViews) {
    auto* a = new CommandView(&window, "A", &journal, Rect(0, 0, 10, 10));
    auto* b = new CommandView(&window, "B", &journal, Rect(0, 20, 10, 30));
    auto* hidden = new CommandView(&window, "H", &journal, Rect(0, 40, 10, 50));
    manager()->AddView(a, nullptr, nullptr, true);
    manager()->AddView(b, nullptr, nullptr, true);
    manager()->AddView(hidden, nullptr, nullptr, false);
    hidden->SetVisible(false);
    // B was added after A, so its first place in the journal comes from the focus. It is not asked
    // a second time when the other views have their turn.
    manager()->SetFocus(b, false);
    b->takes = 0;
    a->takes = 600;
    journal.clear();
    int result = 0;
    EXPECT_TRUE(manager()->ObeyCommand(600, &result));
    EXPECT_EQ(journal, (Journal{"B:obey 600", "A:obey 600"}));  // the hidden view is not asked
    journal.clear();
    // No view takes 601, so both visible views are asked once and the manager reports false.
    EXPECT_FALSE(manager()->ObeyCommand(601, &result));
    EXPECT_EQ(journal, (Journal{"B:obey 601", "A:obey 601"}));
    journal.clear();
    // Unlike a command, the status question does reach the hidden view: A and B decline it, and
    // the noErr from H becomes the result.
    hidden->statusAnswer = noErr;
    HICommandExtended command;
    command.commandID = 600;
    EXPECT_EQ(manager()->GetCommandStatus(&command, 0), noErr);
    EXPECT_EQ(journal, (Journal{"B:status focus", "A:status other", "H:status other"}));
}
