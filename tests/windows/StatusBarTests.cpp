// Status bars: left and right item groups laid out in a real window (and
// kept in their columns as it resizes), visibility from preferences and host
// properties, clicks tracked through real mouse events, menu commands.
#include "../platform/HIToolboxTestSupport.h"
#include "ViewTestSupport.h"

#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "windows/CStatusBarItem.h"
#include "HIToolbox/MenuResources.h"
#include "windows/MStatusBarItemManager.h"

#include <string>
#include <vector>

using namespace viewtest;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

// Drives status bar items through a real window and checks their columns, visibility, mouse
// tracking, commands and pop-up menus. BarView places the bar along the bottom of the content and
// hands drawing, clicks and layout to MStatusBarItemManager; the items join the bar when they are
// constructed. Items and callbacks write what happens to them into one journal, so a test clears
// it before an action and then compares the whole list, order included. Item rectangles are read
// only after a layout has run.
constexpr float kBarHeight = 15;

// A view whose bottom strip is the bar; it fills the window's content.
class BarView : public CView, public MStatusBarItemManager {
public:
    explicit BarView(CWindow* window) : CView(window) {}
    ~BarView() override = default;

    void Draw(CGContextRef context) override { DrawItems(context); }
    void Layout() override {
        QDRect content;
        GetWindowBounds(GetWindowRef(), kWindowContentRgn, &content);
        // The window's bounds are turned into a frame that starts at 0,0, so item rectangles come
        // out relative to the content. Content 400 wide and 300 high gives Rect(0, 0, 300, 400),
        // as Rect takes top, left, bottom, right.
        SetFrame(Rect(0, 0, float(content.bottom - content.top), float(content.right - content.left)));
        ++layouts;
        LayoutItems(true, nullptr);
    }
    bool MouseDown(const FloatPoint* where, UInt32 modifiers, double) override { return HandleClick(*where, modifiers); }
    // Worked out from the current frame at each call, so the strip follows a resize: a frame 300
    // high gives 285 to 300, one 200 high gives 185 to 200.
    Rect GetStatusBarRect() override {
        const Rect frame = GetFrame();
        return Rect(frame.bottom - kBarHeight, frame.left, frame.bottom, frame.right);
    }
    // An item made with the code 'show' is visible and one with any other host property is hidden.
    bool GetItemVisibility(OSType code) override { return code == 'show'; }
    // Counts the layouts the items cause as well as those from Layout(), which also comes through
    // here. The visibility test compares this count before and after a change.
    void LayoutItems(bool redraw, CStatusBarItem* forced) override {
        ++itemLayouts;
        MStatusBarItemManager::LayoutItems(redraw, forced);
    }

    int layouts = 0;
    int itemLayouts = 0;
};

class TestItem : public CStatusBarItem {
public:
    // A negative least makes GetWidth() answer the content width. A value of 0 or more lets a test
    // ask for more room than the content has, as the 1000 for a content of 25 does.
    TestItem(BarView* bar, float width, bool right, std::vector<std::string>* journal, std::string name,
             OSType code = kStatusBarVisibilityFromPreference, CFStringRef key = nullptr, UInt32 command = 0,
             float least = -1)
        : CStatusBarItem(&status, bar, code, key, true, right, command),
          width(width),
          least(least),
          journal(journal),
          name(std::move(name)) {}
    float GetContentWidth() override { return width; }
    float GetWidth() override { return least >= 0 ? least : width; }
    OSStatus PerformAction() override {
        journal->push_back(name + " action");
        return noErr;
    }
    // The entry is written before the base class handles the click, so it comes ahead of any
    // action and is there even when a disabled item does nothing further.
    void Click(Rect rect, FloatPoint where, UInt32 modifiers) override {
        journal->push_back(name + " click " + std::to_string(int(where.h)) + "," + std::to_string(int(where.v)));
        CStatusBarItem::Click(rect, where, modifiers);
    }
    void VisibilityChanged(bool visible) override { journal->push_back(name + (visible ? " shown" : " hidden")); }
    // Draws are recorded only on request, otherwise repaints during a click would add entries to
    // the journals that the click tests compare in full.
    void Draw(Rect rect, bool pressed, CGContextRef context) override {
        if (journalDraws)
            journal->push_back(name + (pressed ? " drawn pressed" : " drawn"));
        CStatusBarItem::Draw(rect, pressed, context);
    }

    // Must stay without an initializer: members are initialized after the base class, so one here
    // would overwrite the result the base constructor has just stored.
    OSStatus status;  // written by the base constructor
    float width;
    float least;
    std::vector<std::string>* journal;
    std::string name;
    bool journalDraws = false;
};

// A press at one point and, once the press is being tracked, the release at
// another: real mouse input through the window's event translation.
void PressAndRelease(WindowRef window, QPointF press, QPointF release) {
    // The release is scheduled before the press is sent, because handling the press may not return
    // until the button is up.
    testsupport::Later(0.02, [=] {
        hitest::SendMouse(window, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
    });
    hitest::SendMouse(window, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Runs well past the 20 milliseconds of the release, so that it is delivered even when no item
    // tracks the press and cannot leak into the next click.
    RunMainLoopFor(std::chrono::milliseconds(60));
}

// Fractions are cut off, so the expected texts compare whole columns only.
std::string Columns(const Rect& r) { return std::to_string(int(r.left)) + "-" + std::to_string(int(r.right)); }

class StatusBarTest : public ViewWindowTest {
protected:
    void SetUp() override {
        ViewWindowTest::SetUp();
        bar = new BarView(&window);
        manager()->AddView(bar, nullptr, nullptr, false);
    }
    TestItem* Item(float width, bool right, const std::string& name, float least = -1) {
        return new TestItem(bar, width, right, &journal, name, kStatusBarVisibilityFromPreference, nullptr, 0, least);
    }

    BarView* bar = nullptr;
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(StatusBarTest, LeftAndRightGroupsKeepTheirColumnsAsTheWindowResizes) {
    TestItem* position = Item(40, false, "position");
    TestItem* language = Item(30, false, "language");
    // Its content is 25 wide but it asks for at least 1000, so it gets no width and stays at 68,
    // where it would have begun.
    TestItem* tooWide = Item(25, false, "wide", 1000);  // needs more room than is left
    TestItem* encoding = Item(20, true, "encoding");    // made earlier: further left
    TestItem* lock = Item(50, true, "lock");
    EXPECT_EQ(position->status, noErr);
    bar->Layout();
    // 400 wide, scroll bar width 15: the right edge of the right group is 385.
    EXPECT_EQ(Columns(bar->GetItemRect(position)), "0-40");
    // Neighbours share one column: position ends at 40, so language starts at 39 and ends at 39 +
    // 30 = 69.
    EXPECT_EQ(Columns(bar->GetItemRect(language)), "39-69");
    EXPECT_EQ(Columns(bar->GetItemRect(tooWide)), "68-68");
    EXPECT_EQ(Columns(bar->GetItemRect(lock)), "335-385");
    // The right group is filled from the edge inwards. The lock takes 385 - 50 = 335, and encoding
    // overlaps it by one column: it ends at 336 and starts at 336 - 20 = 316.
    EXPECT_EQ(Columns(bar->GetItemRect(encoding)), "316-336");
    EXPECT_EQ(bar->GetItemRect(lock).top, 285);
    EXPECT_EQ(bar->GetItemRect(lock).bottom, 300);

    SizeWindow(window.GetWindowRef(), 500, 200, true);
    // The resize reaches the bar through the event loop, so the test waits for the lock's new
    // edge, 500 - 15 = 485, before it looks at the other items.
    ASSERT_TRUE(RunMainLoopUntil([&] { return bar->GetItemRect(lock).right == 485; }, std::chrono::seconds(2)));
    EXPECT_EQ(Columns(bar->GetItemRect(position)), "0-40");
    EXPECT_EQ(Columns(bar->GetItemRect(language)), "39-69");
    EXPECT_EQ(Columns(bar->GetItemRect(lock)), "435-485");
    EXPECT_EQ(Columns(bar->GetItemRect(encoding)), "416-436");
    EXPECT_EQ(bar->GetItemRect(lock).top, 185);

    // Narrower than the groups: the left items that no longer fit get no width.
    SizeWindow(window.GetWindowRef(), 100, 200, true);
    ASSERT_TRUE(RunMainLoopUntil([&] { return bar->GetItemRect(lock).right == 85; }, std::chrono::seconds(2)));
    EXPECT_EQ(Columns(bar->GetItemRect(lock)), "35-85");
    // The right group keeps its full widths and reaches in to 16, which leaves too little room for
    // the 40 that position needs.
    EXPECT_EQ(Columns(bar->GetItemRect(encoding)), "16-36");
    EXPECT_EQ(Columns(bar->GetItemRect(position)), "0-0");
}

TEST_F(StatusBarTest, ClicksAreTrackedThroughRealMouseEvents) {
    TestItem* first = Item(40, false, "first");
    TestItem* second = Item(30, false, "second");
    bar->Layout();
    Settle();
    const QPointF inside(20, 290);
    PressAndRelease(window.GetWindowRef(), inside, inside);
    EXPECT_EQ(journal, (std::vector<std::string>{"first click 20,290", "first action"}));

    journal.clear();  // pressed inside, released outside: no action
    PressAndRelease(window.GetWindowRef(), inside, QPointF(200, 100));
    EXPECT_EQ(journal, std::vector<std::string>{"first click 20,290"});

    journal.clear();  // the right edge of the first item is the second's
    // The first item covers 0 to 40 and the second 39 to 69. A right edge does not belong to its
    // item, so x 40 hits only the second.
    PressAndRelease(window.GetWindowRef(), QPointF(40, 290), QPointF(40, 290));
    EXPECT_EQ(journal, (std::vector<std::string>{"second click 40,290", "second action"}));

    journal.clear();  // a disabled item ignores the click
    second->SetEnabled(false);
    PressAndRelease(window.GetWindowRef(), QPointF(45, 290), QPointF(45, 290));
    EXPECT_EQ(journal, std::vector<std::string>{"second click 45,290"});
    // A click that was ignored must not leave its item behind as the tracked one.
    EXPECT_EQ(bar->GetTrackedItem(), nullptr);
    (void)first;
}

// While one item is tracked (its pop-up menu open), a repaint of the whole
// bar still draws the others: the window may be redrawn under the menu.
TEST_F(StatusBarTest, ARepaintWhileAnItemIsTrackedDrawsEveryItem) {
    TestItem* first = Item(40, false, "first");
    TestItem* second = Item(30, false, "second");
    bar->Layout();
    Settle();
    // Switched on only after the window has settled, so the first paint leaves no entries.
    first->journalDraws = second->journalDraws = true;
    bar->SetTrackedItem(first, true);
    // Cleared after tracking is set, since that may itself redraw the item; only the repaint below
    // should be in the journal.
    journal.clear();
    bar->CView::Invalidate();
    // Renders at once, while the first item is still tracked; left to the event loop, the repaint
    // would come after tracking has been reset.
    manager()->RenderNow();
    bar->SetTrackedItem(nullptr, false);
    EXPECT_EQ(journal, (std::vector<std::string>{"first drawn pressed", "second drawn"}));
}

TEST_F(StatusBarTest, VisibilityFollowsPreferencesAndHostProperties) {
    // The shared preferences must exist, and the key must be false, before the items are made,
    // since byPref is expected to be hidden from the start.
    ASSERT_EQ(CPrefManager::MakeShared(), noErr);
    CPrefManager* prefs = CPrefManager::Shared();
    prefs->SetBoolean(CFSTR("ShowTestItem"), false);
    auto* byPref = new TestItem(bar, 40, false, &journal, "pref", kStatusBarVisibilityFromPreference,
                                CFSTR("ShowTestItem"));
    auto* byProperty = new TestItem(bar, 30, false, &journal, "property", 'show');
    auto* hiddenProperty = new TestItem(bar, 30, false, &journal, "other", 'hide');
    EXPECT_FALSE(byPref->IsVisible());
    EXPECT_TRUE(byProperty->IsVisible());
    EXPECT_FALSE(hiddenProperty->IsVisible());
    bar->Layout();
    // The hidden item ahead of it takes no column, not even the shared one, so this one starts at
    // 0.
    EXPECT_EQ(Columns(bar->GetItemRect(byProperty)), "0-30");

    const int layouts = bar->itemLayouts;
    // A change to a key that no item here uses must not cause a layout either.
    prefs->SetBoolean(CFSTR("SomeOtherKey"), true);
    byProperty->SetVisible(true);  // unchanged: no layout
    EXPECT_EQ(bar->itemLayouts, layouts);
    prefs->SetBoolean(CFSTR("ShowTestItem"), true);
    EXPECT_TRUE(byPref->IsVisible());
    // One change of the preference gives exactly one layout, and it has run by the time SetBoolean
    // returns, so the columns can be read without waiting.
    EXPECT_EQ(bar->itemLayouts, layouts + 1);
    EXPECT_EQ(Columns(bar->GetItemRect(byPref)), "0-40");
    EXPECT_EQ(Columns(bar->GetItemRect(byProperty)), "39-69");
    // Neither the initial states nor the SetVisible(true) that changed nothing are reported, only
    // the real change.
    EXPECT_EQ(journal, std::vector<std::string>{"pref shown"});
    prefs->SetBoolean(CFSTR("ShowTestItem"), false);
    EXPECT_EQ(Columns(bar->GetItemRect(byPref)), "0-0");
    EXPECT_EQ(Columns(bar->GetItemRect(byProperty)), "0-30");
    // The preferences are shared, so the keys are removed to keep them from reaching other tests.
    prefs->RemovePref(CFSTR("ShowTestItem"));
    prefs->RemovePref(CFSTR("SomeOtherKey"));
}

TEST_F(StatusBarTest, CommandsClickTheirItemsAtTheRoundedCorner) {
    auto* bound = new TestItem(bar, 40, false, &journal, "bound", kStatusBarVisibilityFromPreference, nullptr, 'Bcmd');
    bar->Layout();
    EXPECT_EQ(bar->UpdateCommandStatus('Nope'), eventNotHandledErr);
    EXPECT_EQ(bar->UpdateCommandStatus('Bcmd'), noErr);
    OSStatus status;  // written by the base constructor
    // The status starts out without a value, so noErr below means that ObeyCommand fills it in
    // even for a command it does not answer to.
    EXPECT_FALSE(bar->MStatusBarItemManager::ObeyCommand('Nope', &status));
    EXPECT_EQ(status, noErr);
    // The command clicks at the top-left corner, rounded down.
    journal.clear();
    // Rect takes top before left, so 12.7 is the vertical value and 3.2 the horizontal one. The
    // journal prints the horizontal first, which gives "3,12".
    bound->CStatusBarItem::MouseDown(Rect(12.7f, 3.2f, 30, 50));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "bound click 3,12");
    EXPECT_EQ(CStatusBarItem::MeasureText(CFSTR(""), true), 0);
    // The exact width depends on the font, so the test asks only for a plausible size, the same
    // answer when measured again, and margins that add 12 in all.
    const float width = CStatusBarItem::MeasureText(CFSTR("Line 12"), true);
    EXPECT_GT(width, 10);
    EXPECT_EQ(CStatusBarItem::MeasureText(CFSTR("Line 12"), true), width);
    EXPECT_EQ(CStatusBarItem::AddTextMargins(width), width + 12);
}

namespace {

class PopupItem : public CStatusBarPopupItem {
public:
    // The journal goes to the base class as the callback's refcon and is also kept as a member.
    // The base class gets the constructor's parameter, because the member of the same name is not
    // yet initialized at that point.
    PopupItem(BarView* bar, StatusBarPopulateMenu populate, std::vector<std::string>* journal, SInt16 menuID = 0)
        : CStatusBarPopupItem(&status, bar, kStatusBarVisibilityFromPreference, nullptr, false, 0, menuID, populate,
                              journal, CFSTR("TestPopupChoice"), 0),
          journal(journal) {}
    float GetContentWidth() override { return 60; }
    float GetTitleWidth() override { return 30; }
    void DrawTitle(Rect, float, float, bool, CGContextRef) override {}
    void MenuDidClose(MenuRef) override { journal->push_back("closed"); }
    // Without an initializer for the same reason as in TestItem: the base constructor has already
    // written it.
    OSStatus status;
    std::vector<std::string>* journal;
};

OSStatus AddEncodings(CStatusBarPopupItem*, MenuRef menu, SInt16* popupItem, void* refcon) {
    // Counted before anything is added, so the entry tells what the menu held at the start: 0 for
    // a fresh menu, 3 for one begun from the resource.
    static_cast<std::vector<std::string>*>(refcon)->push_back("populate " + std::to_string(CountMenuItems(menu)));
    for (CFStringRef title : {CFSTR("UTF-8"), CFSTR("UTF-16"), CFSTR("Latin 1")})
        AppendMenuItemTextWithCFString(menu, title, 0, 0, nullptr);
    *popupItem = -1;  // below the item
    return noErr;
}

OSStatus Refuse(CStatusBarPopupItem*, MenuRef, SInt16*, void* refcon) {
    static_cast<std::vector<std::string>*>(refcon)->push_back("refused");
    // An error from the callback keeps the menu from opening, so MenuDidClose is not called
    // either.
    return userCanceledErr;
}

struct ChoiceRecorder : CListener {
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        // The cast is unchecked, so this listener may only be added where each message carries a
        // StatusBarPopupChoice, as the pop-up item's do here.
        const auto* choice = static_cast<const StatusBarPopupChoice*>(param);
        choices.push_back(std::string(CFStringGetUTF8(message)) + " " + std::to_string(choice->entry));
    }
    std::vector<std::string> choices;
};

}  // namespace

TEST_F(StatusBarTest, APopupItemFillsItsMenuEachTimeAndBroadcastsTheChoice) {
    auto* popup = new PopupItem(bar, AddEncodings, &journal);
    auto* refusing = new PopupItem(bar, Refuse, &journal);
    EXPECT_EQ(popup->status, noErr);
    OSStatus status = noErr;
    CStatusBarPopupItem* nullCallback = new PopupItem(bar, nullptr, &journal);
    // An item without a populate callback reports paramErr from its constructor.
    EXPECT_EQ(static_cast<PopupItem*>(nullCallback)->status, paramErr);
    bar->Layout();
    ChoiceRecorder recorder;
    popup->AddListener(&recorder);
    std::vector<Point> opened;
    // Answers in place of the user, so no real menu waits for input: it notes where the menu would
    // open and picks entry 2. The previous chooser is kept because this one refers to a local
    // vector and must be taken out before the test ends.
    ContextualMenuChooser previous =
        SetContextualMenuChooser([&](MenuRef, Point where, MenuID* outID, MenuItemIndex* outItem) {
            opened.push_back(where);
            *outID = 0;
            *outItem = 2;
            return true;
        });
    popup->SetEnabled(false);  // a disabled pop-up still opens its menu
    const Rect rect = bar->GetItemRect(popup);
    popup->Click(rect, FloatPoint{rect.top, rect.left}, 0);
    // The second click has to find an empty menu again; if the three entries of the first were
    // kept, the journal would say "populate 3".
    popup->Click(rect, FloatPoint{rect.top, rect.left}, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"populate 0", "closed", "populate 0", "closed"}));
    EXPECT_EQ(recorder.choices, (std::vector<std::string>{"TestPopupChoice 2", "TestPopupChoice 2"}));
    ASSERT_EQ(opened.size(), 2u);
    QDRect content;
    GetWindowBounds(window.GetWindowRef(), kWindowContentRgn, &content);
    // The position is in screen coordinates: the content's origin, then 4 below the bottom of the
    // item and 1 to the right of its left edge.
    EXPECT_EQ(opened[0].v, content.top + SInt16(rect.bottom) + 4);
    EXPECT_EQ(opened[0].h, content.left + SInt16(rect.left) + 1);

    journal.clear();
    const Rect other = bar->GetItemRect(refusing);
    refusing->Click(other, FloatPoint{other.top, other.left}, 0);
    EXPECT_EQ(journal, std::vector<std::string>{"refused"});  // no menu, no MenuDidClose
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(bar->GetTrackedItem(), nullptr);
    SetContextualMenuChooser(previous);
    (void)status;
}

TEST_F(StatusBarTest, APopupItemWithAMenuIDStartsEachPopupFromThatMenuResource) {
    const auto folder = testsupport::MakeTemporaryFolder("status-menus");
    const auto file = folder / "Menus.plist";
    // Menu 2001 has three entries. The empty dictionary in second place becomes a separator, and
    // the commands are written in both accepted forms, four characters and an integer.
    testsupport::WriteFile(file, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>BMnu</key><dict>
<key>2001</key><dict><key>Title</key><string>Line Breaks</string><key>Items</key><array>
<dict><key>Title</key><string>Unix (LF)</string><key>Command</key><string>LBun</string></dict>
<dict/>
<dict><key>Title</key><string>Windows (CRLF)</string><key>Command</key><integer>77</integer><key>Key</key><string>w</string><key>Option</key><true/></dict>
</array></dict></dict></dict></plist>)");
    const std::string path = file.string();
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    // Set before the items are made, as their base item counts are read straight after
    // construction.
    UseMenuResourceFile(url.Get());

    auto* popup = new PopupItem(bar, AddEncodings, &journal, 2001);
    // No menu has the ID 2999. Unlike an item with menu ID 0, which starts from an empty menu,
    // this one never calls its callback or opens anything.
    auto* missing = new PopupItem(bar, AddEncodings, &journal, 2999);
    EXPECT_EQ(popup->GetBaseItemCount(), 3);
    EXPECT_EQ(missing->GetBaseItemCount(), 0);
    bar->Layout();
    std::vector<std::string> shown;
    ContextualMenuChooser previous =
        SetContextualMenuChooser([&](MenuRef menu, Point, MenuID* outID, MenuItemIndex* outItem) {
            CFStringRef text = nullptr;
            CopyMenuItemTextAsCFString(menu, 3, &text);
            MenuCommand command = 0;
            GetMenuItemCommandID(menu, 1, &command);
            UInt8 modifiers = 0;
            GetMenuItemModifiers(menu, 3, &modifiers);
            // Puts the whole check of one menu in a single line: its ID, the text of entry 3, then
            // a 1 for each of separator at 2, command of entry 1 and Option on entry 3.
            shown.push_back(std::to_string(GetMenuID(menu)) + " " + CFStringGetUTF8(text) + " " +
                            std::to_string(IsMenuItemSeparator(menu, 2)) + " " + std::to_string(command == 'LBun') +
                            " " + std::to_string(modifiers == kMenuOptionModifier));
            // The text was copied for the caller, so it is released once it is in the string.
            CFRelease(text);
            *outID = GetMenuID(menu);
            *outItem = 1;
            return true;
        });
    const Rect rect = bar->GetItemRect(popup);
    popup->Click(rect, FloatPoint{rect.top, rect.left}, 0);
    popup->Click(rect, FloatPoint{rect.top, rect.left}, 0);
    const Rect other = bar->GetItemRect(missing);
    missing->Click(other, FloatPoint{other.top, other.left}, 0);
    // The callback adds three entries each time, yet the second pop-up starts at 3 and not 6, so
    // the additions do not pile up.
    EXPECT_EQ(journal, (std::vector<std::string>{"populate 3", "closed", "populate 3", "closed"}))
        << "each pop-up starts from the resource again; a missing resource does nothing";
    EXPECT_EQ(shown, (std::vector<std::string>{"2001 Windows (CRLF) 1 1 1", "2001 Windows (CRLF) 1 1 1"}));
    SetContextualMenuChooser(previous);
}
