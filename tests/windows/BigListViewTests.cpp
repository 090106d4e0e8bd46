// A list view in a real window of the view manager, driven by the toolkit's
// own key, mouse and wheel events: arrows over 100,000 rows, type-to-select
// with its time-out, the wheel, Select None, and an outline's triangle.

#include "ViewTestSupport.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/KeyModifiers.h"
#include "controls/CFlatList.h"
#include "controls/CHierList.h"
#include "controls/NSFont-XQExtensions.h"
#include "windows/CBigListView.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace viewtest;
using testsupport::RunMainLoopFor;

namespace {

// Sends key, mouse and wheel events to a list view in a window and reads the outcome from the
// list's record, its selection and a listener. MakeList builds view and list together and gives
// the view the focus, so that Key has a receiver. The item and list classes here supply what the
// list asks for: match texts, image names and help texts. A mouse press is tracked inside the call
// that delivers it, so the matching release has to be put on a timer beforehand.
class Named : public CFlatListItem {
public:
    explicit Named(const std::string& name) { fText = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8); }
    ~Named() override { CFRelease(fText); }
    CFStringRef GetMatchText() override { return fText; }

private:
    // Owned: created in the constructor and released in the destructor. GetMatchText lends it out
    // without a retain.
    CFStringRef fText;
};

// Rows with a button named by the row, and a help tag on every row; the list
// records the images it is asked for.
class ButtonItem : public CFlatListItem {
public:
    explicit ButtonItem(CFStringRef image) : fImage(image) {}
    CFStringRef GetImageName() override { return fImage; }

private:
    // Not retained. The tests pass CFSTR constants, which last as long as the program.
    CFStringRef fImage;
};

class ButtonList : public CFlatList {
public:
    using CFlatList::CFlatList;
    // Notes the name and supplies no image, so a test can check which look was asked for without
    // any image files.
    NSImage* GetImageNamed(CFStringRef name) override {
        char buffer[64];
        CFStringGetCString(name, buffer, sizeof buffer, kCFStringEncodingUTF8);
        asked.push_back(buffer);
        return nullptr;
    }
    // The text comes from a Create call, so whoever asks for it has to release it.
    bool CopyHelpTagContent(int row, CFStringRef* outText) override {
        *outText = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("row %d"), row);
        return true;
    }
    std::vector<std::string> asked;
};

class HoverLog : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        // What param points to depends on the message: the list itself for a hover change, a
        // BigListHoverClick for a click. Each cast must stay under its own message test.
        if (CFStringCompare(message, kMsgBigListDidChangeHoverItem, 0) == kCFCompareEqualTo)
            hovers.push_back(static_cast<CBigList*>(param)->GetHoverRow());
        if (CFStringCompare(message, kMsgBigListHoverItemClicked, 0) == kCFCompareEqualTo)
            clicked.push_back(static_cast<BigListHoverClick*>(param)->row);
    }
    std::vector<int> hovers;
    std::vector<int> clicked;
};

// Delivers a mouse event from a timer, while a tracking loop runs.
void DeliverMouseLater(WindowRef window, UInt32 kind, CGPoint at, double delay) {
    // Lives on the heap because the timer fires after this function has returned. The callback
    // frees it.
    struct Pending {
        WindowRef window;
        UInt32 kind;
        CGPoint at;
    };
    EventLoopTimerRef timer = nullptr;
    // An interval of 0 makes the timer fire once, so the callback can delete its data and remove
    // the timer.
    InstallEventLoopTimer(
        GetMainEventLoop(), delay, 0,
        [](EventLoopTimerRef t, void* data) {
            auto* pending = static_cast<Pending*>(data);
            PlatformDeliverMouse(pending->window, pending->kind, pending->at, 1, 0);
            delete pending;
            RemoveEventLoopTimer(t);
        },
        new Pending{window, kind, at}, &timer);
}

CGPoint Centre(const Rect& r) { return CGPointMake((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

class ListViewTest : public ViewWindowTest {
protected:
    // The View parameter lets the outline test put a CHierListView around its list.
    template <class List, class View = CBigListView>
    List* MakeList(bool typeToSelect = true) {
        view = new View(&window, CBigListView::kNoBorder);
        view->SetFrame(Rect(0, 0, 200, 300));
        manager()->AddView(view, nullptr, nullptr, true);
        // The list is 200 high with rows of 20, so ten rows fit. The scrolling checks count on
        // that.
        auto* list = new List(Rect(0, 0, 200, 300), view->GetGraphicsDelegate(), typeToSelect, 20, false, false, 0);
        EXPECT_EQ(view->SetList(list, false), noErr);
        view->Layout();
        manager()->SetFocus(view, false);
        return list;
    }
    void Key(UniChar c, UInt32 modifiers = 0) {
        PlatformDeliverKey(window.GetWindowRef(), c, modifiers, true);
        Settle();
    }
    // Each search starts one past the row just found, and a negative result ends the walk.
    std::vector<int> Selected(CBigList* list) {
        std::vector<int> rows;
        for (int r = BigListNextSelectedRow(list->GetRecord(), 0); r >= 0;
             r = BigListNextSelectedRow(list->GetRecord(), r + 1))
            rows.push_back(r);
        return rows;
    }
    CBigListView* view = nullptr;
};

}  // namespace

TEST_F(ListViewTest, ArrowsPageKeysAndTheWheelMoveThroughAHundredThousandRows) {
    auto* list = MakeList<CFlatList>(false);
    {
        // The braces end the batch before the first key arrives, once all 100,000 rows are in.
        StBigListUpdate batch(list->GetRecord());
        for (int i = 0; i < 100000; ++i)
            list->Append(new CFlatListItem);
    }
    // 31 is the down arrow. With nothing selected it picks row 0.
    Key(31);
    EXPECT_EQ(Selected(list), (std::vector<int>{0}));
    // Shift extends the selection by a row each time, from 0 to 0 and 1, then to 0, 1 and 2.
    Key(31, shiftKey);
    Key(31, shiftKey);
    EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2}));
    Key(31, cmdKey | optionKey);
    EXPECT_EQ(Selected(list), (std::vector<int>{99999}));
    // Ten rows fit, so with the last row at the bottom the first one shown is 99990.
    EXPECT_EQ(list->GetRecord()->firstRow, 100000 - 10);
    Key(1);  // Home scrolls and leaves the selection alone
    EXPECT_EQ(list->GetRecord()->firstRow, 0);
    EXPECT_EQ(Selected(list), (std::vector<int>{99999}));
    Key(12);
    // A page down moves nine rows, one less than fit, so one row stays in sight.
    EXPECT_EQ(list->GetRecord()->firstRow, 9);
    PlatformDeliverWheel(window.GetWindowRef(), CGPointMake(100, 100), -3, 0);
    Settle();
    // A wheel delta of -3 scrolls three rows down, from 9 to 12.
    EXPECT_EQ(list->GetRecord()->firstRow, 12);
    int result = 1;
    EXPECT_TRUE(view->ObeyCommand(223, &result));
    EXPECT_TRUE(Selected(list).empty());
}

TEST_F(ListViewTest, TypingSelectsByNameAndStartsAfreshAfterTheTimeOut) {
    PlatformSetKeyRepeatDelay(0.04);  // a time-out of 0.1 s
    auto* list = MakeList<CFlatList>();
    for (const char* name : {"alpha", "bravo", "charlie", "robin", "romeo", "sierra"})
        list->Append(new Named(name));
    // "ro" fits both robin and romeo. The m decides for romeo, row 4.
    Key('r');
    Key('o');
    Key('m');
    EXPECT_EQ(Selected(list), (std::vector<int>{4}));
    // Twice the time-out, so the typed prefix is forgotten before the next key.
    RunMainLoopFor(std::chrono::milliseconds(200));
    Key('b');
    EXPECT_EQ(Selected(list), (std::vector<int>{1})) << "a new search, not \"romb\"";
    Key(31);
    EXPECT_EQ(Selected(list), (std::vector<int>{2}));
    // Put back so that the short delay does not carry over into other tests.
    PlatformSetKeyRepeatDelay(0);
}

TEST_F(ListViewTest, AnOutlineOpensByItsTriangleAndTheRightArrow) {
    auto* list = MakeList<CHierList, CHierListView>(false);
    auto* folder = new CHierNode(list, true);
    list->AppendNode(folder, list->GetRoot());
    auto* inner = new CHierNode(list, true);
    list->AppendNode(inner, folder);
    list->AppendNode(new CHierNode(list, false), inner);
    const Rect twist = folder->GetItem()->GetTwistRect(BigListCalcRowFrame(list->GetRecord(), 0));
    const CGPoint at = CGPointMake((twist.left + twist.right) / 2, (twist.top + twist.bottom) / 2);
    WindowRef w = window.GetWindowRef();
    EventLoopTimerRef releaseTimer = nullptr;
    // Set up before the press, which tracks the mouse until this release arrives. The pair lives
    // on the heap and is freed by the callback.
    InstallEventLoopTimer(
        GetMainEventLoop(), 0.01, 0,
        [](EventLoopTimerRef t, void* data) {
            auto* target = static_cast<std::pair<WindowRef, CGPoint>*>(data);
            PlatformDeliverMouse(target->first, kPlatformMouseRelease, target->second, 1, 0);
            delete target;
            RemoveEventLoopTimer(t);
        },
        new std::pair<WindowRef, CGPoint>(w, at), &releaseTimer);
    PlatformDeliverMouse(w, kPlatformMousePress, at, 1, 0);
    Settle();
    // Opening the folder shows inner, which is still closed, so its own child does not count yet.
    EXPECT_EQ(list->CountRows(), 2);
    list->SelectOnlyRow(1);
    Key(29);
    EXPECT_EQ(list->CountRows(), 3);
    // The first left arrow closes inner, from 3 rows to 2. The second finds it closed, so it
    // closes the folder and selects it.
    Key(28);
    Key(28);
    EXPECT_EQ(list->CountRows(), 1) << "left on a collapsed child collapses its parent";
    EXPECT_EQ(Selected(list), (std::vector<int>{0}));
}

TEST_F(ListViewTest, RowButtonsFollowTheMouseShowTheirLooksAndTellOfClicks) {
    auto* list = MakeList<ButtonList>(false);
    list->Append(new ButtonItem(CFSTR("Close")));
    list->Append(new ButtonItem(CFSTR("Close_Modified")));
    list->Append(new CFlatListItem);  // no button
    HoverLog log;
    list->AddListener(&log);
    WindowRef w = window.GetWindowRef();
    const Rect button1 = CBigList::RowButtonRect(list->GetRowFrame(1));
    const Rect row2 = list->GetRowFrame(2);

    PlatformDeliverMouse(w, kPlatformMouseMove, Centre(button1), 0, 0);
    Settle();
    EXPECT_EQ(list->GetHoverRow(), 1);
    PlatformDeliverMouse(w, kPlatformMouseMove, CGPointMake(row2.right - 11, Centre(row2).y), 0, 0);
    Settle();
    EXPECT_EQ(log.hovers, (std::vector<int>{1, -1})) << "a row without a button has no hover";

    // Cleared so that the names found below come from this redraw and not from earlier ones.
    list->asked.clear();
    PlatformDeliverMouse(w, kPlatformMouseMove, Centre(button1), 0, 0);
    Settle();
    HIWindowFlush(w);
    Settle();
    // The look goes before the suffix: "Close_Modified" under the mouse becomes
    // "CloseHover_Modified".
    EXPECT_NE(std::find(list->asked.begin(), list->asked.end(), "CloseHover_Modified"), list->asked.end());
    list->SelectOnlyRow(0);
    list->asked.clear();
    HIWindowFlush(w);
    Settle();
    EXPECT_NE(std::find(list->asked.begin(), list->asked.end(), "CloseSelected"), list->asked.end());

    // Pressed on the button and released on it: one click; released off it: none.
    DeliverMouseLater(w, kPlatformMouseRelease, Centre(button1), 0.02);
    PlatformDeliverMouse(w, kPlatformMousePress, Centre(button1), 1, 0);
    Settle();
    // Both timers are set before the press, and the drag comes first, so the mouse has left the
    // button when it is released.
    DeliverMouseLater(w, kPlatformMouseDrag, Centre(row2), 0.02);
    DeliverMouseLater(w, kPlatformMouseRelease, Centre(row2), 0.04);
    PlatformDeliverMouse(w, kPlatformMousePress, Centre(button1), 1, 0);
    Settle();
    // Two presses but one click: the second was released off the button.
    EXPECT_EQ(log.clicked, (std::vector<int>{1}));
    EXPECT_EQ(Selected(list), (std::vector<int>{0})) << "a button click leaves the selection alone";

    CFStringRef main = nullptr, extended = nullptr;
    Rect area;
    short placement = 0;
    // FloatPoint takes the vertical coordinate first, so this point is 10 from the left in the
    // middle of row 2.
    ASSERT_TRUE(view->GetHelpTagContent(FloatPoint{float(Centre(row2).y), 10}, &main, &extended, &area, &placement));
    EXPECT_EQ(CFStringCompare(main, CFSTR("row 2"), 0), kCFCompareEqualTo);
    EXPECT_EQ(area, row2);
    CFRelease(main);
    // The log is a local, so it must be taken off the list before it goes away.
    list->RemoveListener(&log);
}

TEST_F(ListViewTest, RowsWithoutAGivenHeightAreAsTallAsTheFontsCellAndEven) {
    view = new CBigListView(&window, CBigListView::kNoBorder);
    view->SetFrame(Rect(0, 0, 200, 300));
    manager()->AddView(view, nullptr, nullptr, true);
    // Built by hand because MakeList passes a row height of 20. The 0 here leaves the height to
    // the font.
    auto* list = new CFlatList(Rect(0, 0, 200, 300), view->GetGraphicsDelegate(), false, 0, false, false, 0);
    ASSERT_EQ(view->SetList(list, false), noErr);
    const float cell = float(NSFontXQExtensions::cellHeight(NSFont::systemFontOfSize(NSFont::smallSystemFontSize())));
    EXPECT_GT(cell, 8);
    // Together these checks ask for the truncated cell height, raised by one if it is odd: a cell
    // of 13.6 must give 14, and so must 14.2.
    EXPECT_EQ(int(list->GetRowHeight()) % 2, 0);
    EXPECT_GE(list->GetRowHeight(), std::trunc(cell));
    EXPECT_LE(list->GetRowHeight(), std::trunc(cell) + 1);
}
