// The shell worksheet's status item in a real text view's status bar: its
// poll asks a listener for the running command, a click runs the command,
// the stop button cancels a running child only when released inside it.
// Mouse input is real (press, drags and release through the window).

#include "BarsTestSupport.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "editingwindow/ShellServerStatusItem.h"
#include "foundation/BroadcastMessages.h"

using namespace barstest;

namespace {

// A worksheet's bar: the shell item is shown.
class WorksheetBar : public CTextStatusItemBar {
public:
    using CTextStatusItemBar::CTextStatusItemBar;
    bool GetItemVisibility(OSType code) override { return code == 'Shel'; }
};

// The command runner's side: answers the poll and records the requests.
class Runner : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        const std::string name = CFStringGetUTF8(message);
        if (name == "ShellStatusUpdateRequest") {
            ++polls;
            if (!answer)
                return;
            auto command = Adopt(CFStringCreateWithUTF8(commandName));
            const id objects[] = {const_cast<NSString*>(command.Get()), NSNumber::numberWithBool(child)};
            const id keys[] = {NSSTR("name"), NSSTR("isChild")};
            *static_cast<NSDictionary**>(param) = NSDictionary::dictionaryWithObjects(objects, keys, 2);
            return;
        }
        requests.push_back(name);
    }
    bool answer = false;
    std::string commandName = "make";
    bool child = false;
    int polls = 0;
    std::vector<std::string> requests;
};

struct Worksheet {
    Worksheet() : w("sheet.txt", "ls -l\n") {
        w.bar.reset();
        bar = std::make_unique<WorksheetBar>(w.view);
        OSStatus status = noErr;
        item = new ShellServerStatusItem(&status, bar.get(), w.view);  // owned by the bar
        EXPECT_EQ(status, noErr);
        item->AddListener(&runner);
        w.view->Layout();
        w.Settle();
    }
    ~Worksheet() { bar.reset(); }

    HIPoint StopButtonCentre() {
        const Rect stop = ShellServerStatusItem::StopButtonRect(bar->GetItemRect(item));
        return CGPointMake((stop.left + stop.right) / 2, (stop.top + stop.bottom) / 2);
    }
    // Press at one point, drag to the others, release at the last.
    void Gesture(const std::vector<HIPoint>& points) {
        WindowRef ref = w.window->GetWindowRef();
        for (size_t i = 1; i < points.size(); ++i) {
            const HIPoint p = points[i];
            testsupport::Later(0.02 * double(i), [ref, p] { PlatformDeliverMouse(ref, kPlatformMouseDrag, p, 1, 0); });
        }
        const HIPoint last = points.back();
        testsupport::Later(0.02 * double(points.size()),
                           [ref, last] { PlatformDeliverMouse(ref, kPlatformMouseRelease, last, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, points.front(), 1, 0);
        w.Settle(60 + 20 * int(points.size()));
    }

    DocumentWindow w;
    std::unique_ptr<WorksheetBar> bar;
    ShellServerStatusItem* item = nullptr;
    Runner runner;
};

}  // namespace

TEST(ShellStatusItem, WithNobodyAnsweringItStaysEmptyAndNeverRedraws) {
    Worksheet sheet;
    EXPECT_TRUE(sheet.item->IsPolling());
    testsupport::RunMainLoopUntil([&] { return sheet.runner.polls >= 3; }, std::chrono::seconds(3));
    EXPECT_GE(sheet.runner.polls, 3);
    EXPECT_EQ(sheet.item->GetCommandName(), nullptr);
    EXPECT_EQ(sheet.item->GetRedrawCount(), 0u);
    // Hidden, it stops asking.
    sheet.item->SetVisible(false);
    EXPECT_FALSE(sheet.item->IsPolling());
}

TEST(ShellStatusItem, ItShowsTheReportedCommandAndRedrawsOnlyOnChangesOrWhileAChildRuns) {
    Worksheet sheet;
    sheet.runner.answer = true;
    testsupport::RunMainLoopUntil([&] { return sheet.item->GetCommandName() != nullptr; }, std::chrono::seconds(3));
    EXPECT_EQ(UTF8(sheet.item->GetCommandName()), "make");
    EXPECT_FALSE(sheet.item->IsChildRunning());
    const UInt32 afterName = sheet.item->GetRedrawCount();
    EXPECT_EQ(afterName, 1u);
    const int polls = sheet.runner.polls;
    testsupport::RunMainLoopUntil([&] { return sheet.runner.polls >= polls + 3; }, std::chrono::seconds(3));
    EXPECT_EQ(sheet.item->GetRedrawCount(), afterName);  // the same report again: no redraw
    sheet.runner.child = true;
    testsupport::RunMainLoopUntil([&] { return sheet.item->GetRedrawCount() >= afterName + 3; },
                                  std::chrono::seconds(3));
    EXPECT_TRUE(sheet.item->IsChildRunning());
    EXPECT_GE(sheet.item->GetRedrawCount(), afterName + 3);  // animating
}

TEST(ShellStatusItem, ClicksRunTheCommandAndTheStopButtonCancelsOnlyWhenReleasedInside) {
    Worksheet sheet;
    sheet.runner.answer = true;
    sheet.runner.child = true;
    testsupport::RunMainLoopUntil([&] { return sheet.item->IsChildRunning(); }, std::chrono::seconds(3));
    const Rect r = sheet.bar->GetItemRect(sheet.item);
    const HIPoint text = CGPointMake(r.left + 20, (r.top + r.bottom) / 2);
    const HIPoint stop = sheet.StopButtonCentre();
    const HIPoint away = CGPointMake(r.left + 5, r.top - 40);

    sheet.Gesture({text});
    EXPECT_EQ(sheet.runner.requests, std::vector<std::string>{"ShellStatusDoCommand"});
    sheet.Gesture({stop, away});  // pressed inside, released outside: nothing
    EXPECT_EQ(sheet.runner.requests.size(), 1u);
    sheet.Gesture({stop, away, stop});
    EXPECT_EQ(sheet.runner.requests,
              (std::vector<std::string>{"ShellStatusDoCommand", "ShellStatusCancel"}));
}
