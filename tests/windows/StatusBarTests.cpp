// Status bars: left and right item groups laid out in a real window (and
// kept in their columns as it resizes), visibility from preferences and host
// properties, clicks tracked through real mouse events, menu commands.
#include "../platform/HIToolboxTestSupport.h"
#include "ViewTestSupport.h"

#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "windows/CStatusBarItem.h"
#include "windows/MStatusBarItemManager.h"

#include <string>
#include <vector>

using namespace viewtest;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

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
        SetFrame(Rect(0, 0, float(content.bottom - content.top), float(content.right - content.left)));
        ++layouts;
        LayoutItems(true, nullptr);
    }
    bool MouseDown(const FloatPoint* where, UInt32 modifiers, double) override { return HandleClick(*where, modifiers); }
    Rect GetStatusBarRect() override {
        const Rect frame = GetFrame();
        return Rect(frame.bottom - kBarHeight, frame.left, frame.bottom, frame.right);
    }
    bool GetItemVisibility(OSType code) override { return code == 'show'; }
    void LayoutItems(bool redraw, CStatusBarItem* forced) override {
        ++itemLayouts;
        MStatusBarItemManager::LayoutItems(redraw, forced);
    }

    int layouts = 0;
    int itemLayouts = 0;
};

class TestItem : public CStatusBarItem {
public:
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
    void Click(Rect rect, FloatPoint where, UInt32 modifiers) override {
        journal->push_back(name + " click " + std::to_string(int(where.h)) + "," + std::to_string(int(where.v)));
        CStatusBarItem::Click(rect, where, modifiers);
    }
    void VisibilityChanged(bool visible) override { journal->push_back(name + (visible ? " shown" : " hidden")); }

    OSStatus status;  // written by the base constructor
    float width;
    float least;
    std::vector<std::string>* journal;
    std::string name;
};

// A press at one point and, once the press is being tracked, the release at
// another: real mouse input through the window's event translation.
void PressAndRelease(WindowRef window, QPointF press, QPointF release) {
    testsupport::Later(0.02, [=] {
        hitest::SendMouse(window, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
    });
    hitest::SendMouse(window, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    RunMainLoopFor(std::chrono::milliseconds(60));
}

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
    TestItem* tooWide = Item(25, false, "wide", 1000);  // needs more room than is left
    TestItem* encoding = Item(20, true, "encoding");    // made earlier: further left
    TestItem* lock = Item(50, true, "lock");
    EXPECT_EQ(position->status, noErr);
    bar->Layout();
    // 400 wide, scroll bar width 15: the right edge of the right group is 385.
    EXPECT_EQ(Columns(bar->GetItemRect(position)), "0-40");
    EXPECT_EQ(Columns(bar->GetItemRect(language)), "39-69");
    EXPECT_EQ(Columns(bar->GetItemRect(tooWide)), "68-68");
    EXPECT_EQ(Columns(bar->GetItemRect(lock)), "335-385");
    EXPECT_EQ(Columns(bar->GetItemRect(encoding)), "316-336");
    EXPECT_EQ(bar->GetItemRect(lock).top, 285);
    EXPECT_EQ(bar->GetItemRect(lock).bottom, 300);

    SizeWindow(window.GetWindowRef(), 500, 200, true);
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
    PressAndRelease(window.GetWindowRef(), QPointF(40, 290), QPointF(40, 290));
    EXPECT_EQ(journal, (std::vector<std::string>{"second click 40,290", "second action"}));

    journal.clear();  // a disabled item ignores the click
    second->SetEnabled(false);
    PressAndRelease(window.GetWindowRef(), QPointF(45, 290), QPointF(45, 290));
    EXPECT_EQ(journal, std::vector<std::string>{"second click 45,290"});
    EXPECT_EQ(bar->GetTrackedItem(), nullptr);
    (void)first;
}

TEST_F(StatusBarTest, VisibilityFollowsPreferencesAndHostProperties) {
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
    EXPECT_EQ(Columns(bar->GetItemRect(byProperty)), "0-30");

    const int layouts = bar->itemLayouts;
    prefs->SetBoolean(CFSTR("SomeOtherKey"), true);
    byProperty->SetVisible(true);  // unchanged: no layout
    EXPECT_EQ(bar->itemLayouts, layouts);
    prefs->SetBoolean(CFSTR("ShowTestItem"), true);
    EXPECT_TRUE(byPref->IsVisible());
    EXPECT_EQ(bar->itemLayouts, layouts + 1);
    EXPECT_EQ(Columns(bar->GetItemRect(byPref)), "0-40");
    EXPECT_EQ(Columns(bar->GetItemRect(byProperty)), "39-69");
    EXPECT_EQ(journal, std::vector<std::string>{"pref shown"});
    prefs->SetBoolean(CFSTR("ShowTestItem"), false);
    EXPECT_EQ(Columns(bar->GetItemRect(byPref)), "0-0");
    EXPECT_EQ(Columns(bar->GetItemRect(byProperty)), "0-30");
    prefs->RemovePref(CFSTR("ShowTestItem"));
    prefs->RemovePref(CFSTR("SomeOtherKey"));
}

TEST_F(StatusBarTest, CommandsClickTheirItemsAtTheRoundedCorner) {
    auto* bound = new TestItem(bar, 40, false, &journal, "bound", kStatusBarVisibilityFromPreference, nullptr, 'Bcmd');
    bar->Layout();
    EXPECT_EQ(bar->UpdateCommandStatus('Nope'), eventNotHandledErr);
    EXPECT_EQ(bar->UpdateCommandStatus('Bcmd'), noErr);
    OSStatus status;  // written by the base constructor
    EXPECT_FALSE(bar->MStatusBarItemManager::ObeyCommand('Nope', &status));
    EXPECT_EQ(status, noErr);
    // The command clicks at the top-left corner, rounded down.
    journal.clear();
    bound->CStatusBarItem::MouseDown(Rect(12.7f, 3.2f, 30, 50));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "bound click 3,12");
    EXPECT_EQ(CStatusBarItem::MeasureText(CFSTR(""), true), 0);
    const float width = CStatusBarItem::MeasureText(CFSTR("Line 12"), true);
    EXPECT_GT(width, 10);
    EXPECT_EQ(CStatusBarItem::MeasureText(CFSTR("Line 12"), true), width);
    EXPECT_EQ(CStatusBarItem::AddTextMargins(width), width + 12);
}
