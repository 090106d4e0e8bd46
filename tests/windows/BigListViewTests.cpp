// A list view in a real window of the view manager, driven by the toolkit's
// own key, mouse and wheel events: arrows over 100,000 rows, type-to-select
// with its time-out, the wheel, Select None, and an outline's triangle.

#include "ViewTestSupport.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/KeyModifiers.h"
#include "controls/CFlatList.h"
#include "controls/CHierList.h"
#include "windows/CBigListView.h"

#include <string>

using namespace viewtest;
using testsupport::RunMainLoopFor;

namespace {

class Named : public CFlatListItem {
public:
    explicit Named(const std::string& name) { fText = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8); }
    ~Named() override { CFRelease(fText); }
    CFStringRef GetMatchText() override { return fText; }

private:
    CFStringRef fText;
};

class ListViewTest : public ViewWindowTest {
protected:
    template <class List, class View = CBigListView>
    List* MakeList(bool typeToSelect = true) {
        view = new View(&window, CBigListView::kNoBorder);
        view->SetFrame(Rect(0, 0, 200, 300));
        manager()->AddView(view, nullptr, nullptr, true);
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
        StBigListUpdate batch(list->GetRecord());
        for (int i = 0; i < 100000; ++i)
            list->Append(new CFlatListItem);
    }
    Key(31);
    EXPECT_EQ(Selected(list), (std::vector<int>{0}));
    Key(31, shiftKey);
    Key(31, shiftKey);
    EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2}));
    Key(31, cmdKey | optionKey);
    EXPECT_EQ(Selected(list), (std::vector<int>{99999}));
    EXPECT_EQ(list->GetRecord()->firstRow, 100000 - 10);
    Key(1);  // Home scrolls and leaves the selection alone
    EXPECT_EQ(list->GetRecord()->firstRow, 0);
    EXPECT_EQ(Selected(list), (std::vector<int>{99999}));
    Key(12);
    EXPECT_EQ(list->GetRecord()->firstRow, 9);
    PlatformDeliverWheel(window.GetWindowRef(), CGPointMake(100, 100), -3, 0);
    Settle();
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
    Key('r');
    Key('o');
    Key('m');
    EXPECT_EQ(Selected(list), (std::vector<int>{4}));
    RunMainLoopFor(std::chrono::milliseconds(200));
    Key('b');
    EXPECT_EQ(Selected(list), (std::vector<int>{1})) << "a new search, not \"romb\"";
    Key(31);
    EXPECT_EQ(Selected(list), (std::vector<int>{2}));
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
    EXPECT_EQ(list->CountRows(), 2);
    list->SelectOnlyRow(1);
    Key(29);
    EXPECT_EQ(list->CountRows(), 3);
    Key(28);
    Key(28);
    EXPECT_EQ(list->CountRows(), 1) << "left on a collapsed child collapses its parent";
    EXPECT_EQ(Selected(list), (std::vector<int>{0}));
}
