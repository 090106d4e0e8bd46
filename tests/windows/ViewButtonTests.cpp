// Buttons that views place: push buttons and check boxes clicked with real
// mouse input, kept in step with their owner's visibility, flashed and made
// default; bound check boxes; action-gear buttons; icon buttons laid out,
// drawn and tracked.
#include "../platform/HIToolboxTestSupport.h"
#include "ViewTestSupport.h"

#include "AppKit/NSImage.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"
#include "windows/CButton.h"
#include "windows/CLWIconButton.h"

#include <chrono>
#include <string>
#include <vector>

using namespace viewtest;
using testsupport::RunMainLoopFor;

namespace {

// Puts buttons on an owner view and checks them through two kinds of observer. Push buttons report
// to Hits, whose address travels through the button as its refcon, while check boxes and icon
// buttons broadcast to a Recorder added as a listener. Clicks are real mouse events, and the
// release is put on a timer before the press is sent, because tracking may hold the caller until
// the button comes up. The observers and bound variables are locals of the tests, so they must
// live as long as the buttons can still reach them.
struct Recorder : CListener {
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        messages.push_back(CFStringGetUTF8(message));
        params.push_back(param);
    }
    std::vector<std::string> messages;
    std::vector<void*> params;
};

struct Hits {
    std::vector<UInt32> modifiers;
    // A static function has no object, so the Hits comes in through refcon. The value must be the
    // 7 that the tests pass when they create the button.
    static void Action(CButton*, UInt32 modifiers, SInt32 value, void* refcon) {
        auto* hits = static_cast<Hits*>(refcon);
        hits->modifiers.push_back(modifiers);
        EXPECT_EQ(value, 7);
    }
};

// A press and, once it is tracked, the release: real input through the window.
void PressAndRelease(WindowRef window, QPointF press, QPointF release) {
    // Scheduled before the press, since the press may not return until tracking ends. The lambda
    // copies its captures because it runs later, and the 60 ms wait below outlasts the 20 ms timer
    // even if the press returns at once.
    testsupport::Later(0.02, [=] {
        hitest::SendMouse(window, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
    });
    hitest::SendMouse(window, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    RunMainLoopFor(std::chrono::milliseconds(60));
}

// Written as left,top widthxheight: a Rect with top 0, left 27, bottom 22 and right 49 gives "27,0
// 22x22".
std::string FrameText(const Rect& r) {
    return std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + " " + std::to_string(int(r.right - r.left)) +
           "x" + std::to_string(int(r.bottom - r.top));
}

class ViewButtonTest : public ViewWindowTest {
protected:
    void SetUp() override {
        // The base class goes first, since Add needs the window it prepares. The owner is 300 high
        // and 400 wide.
        ViewWindowTest::SetUp();
        owner = Add("owner", Rect(0, 0, 300, 400));
    }
    TestView* owner = nullptr;
};

}  // namespace

TEST_F(ViewButtonTest, AButtonWithoutAFrameTakesTheStandardSizeAndFollowsItsOwner) {
    Hits hits;
    // With a null frame each kind of button falls back to a size of its own: 70x28 for the push
    // button and 28x20 for the gear.
    auto* push = new CButton(kButtonKindPush, 0, 0, 0, nullptr, owner, Hits::Action, 7, &hits);
    auto* gear = new CSquarePopupButton(owner, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(FrameText(owner->GetControlFrame(push->GetControl())), "0,0 70x28");
    EXPECT_EQ(FrameText(owner->GetControlFrame(gear->GetControl())), "0,0 28x20");
    EXPECT_EQ(owner->GetButtons().size(), 2u);
    EXPECT_TRUE(HIViewIsVisible(push->GetControl()));

    owner->SetVisible(false);
    EXPECT_FALSE(HIViewIsVisible(push->GetControl()));
    // Hiding the button while its owner is hidden has to be remembered. A button shows if both its
    // own flag and its owner's allow it, so showing the owner again is not enough.
    push->SetVisible(false);
    owner->SetVisible(true);
    EXPECT_FALSE(HIViewIsVisible(push->GetControl()));  // its own flag still hides it
    push->SetVisible(true);
    EXPECT_TRUE(HIViewIsVisible(push->GetControl()));

    delete gear;  // leaves the list and the window
    EXPECT_EQ(owner->GetButtons().size(), 1u);
}

TEST_F(ViewButtonTest, AClickCallsTheActionWithTheModifiers) {
    Hits hits;
    // The order is top, left, bottom, right, so the button covers x 20 to 120 and y 20 to 44. The
    // press at (60, 30) is inside it and the release at (300, 200) outside.
    const QDRect frame = {20, 20, 44, 120};
    new CButton(kButtonKindPush, 0, 0, 0, &frame, owner, Hits::Action, 7, &hits);
    PressAndRelease(window.GetWindowRef(), QPointF(60, 30), QPointF(60, 30));
    ASSERT_EQ(hits.modifiers.size(), 1u);
    PressAndRelease(window.GetWindowRef(), QPointF(60, 30), QPointF(300, 200));  // released outside
    EXPECT_EQ(hits.modifiers.size(), 1u);
}

TEST_F(ViewButtonTest, FlashingAndTheDefaultState) {
    auto* push = new CButton(kButtonKindPush, 0, 0, 0, nullptr, owner, nullptr, 0, nullptr);
    ActivateControl(push->GetControl());
    auto timed = [&](double seconds) {
        const auto start = std::chrono::steady_clock::now();
        const bool flashed = push->Flash(seconds);
        return std::make_pair(flashed, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    // Zero seconds stands for the standard flash of a sixth of a second, about 0.167 s; the 0.01
    // allows for timer error. A negative time gives a blink that is over in under 0.1 s.
    const auto sixth = timed(0);
    EXPECT_TRUE(sixth.first);
    EXPECT_GE(sixth.second, 1.0 / 6 - 0.01);
    const auto blink = timed(-1);
    EXPECT_TRUE(blink.first);
    EXPECT_LT(blink.second, 0.1);
    EXPECT_EQ(GetControlHilite(push->GetControl()), kControlNoPart);

    // SetDefault returns the state before the call, so the first call gives false and the second
    // true.
    EXPECT_FALSE(push->SetDefault(true));
    EXPECT_TRUE(push->SetDefault(true));
    EXPECT_TRUE(push->Flash(-1));
    EXPECT_TRUE(push->SetDefault(false));  // Flash kept the default state

    push->SetEnabled(false);
    EXPECT_FALSE(push->Flash(0));

    // A check box cannot tell its default state: SetDefault(false) writes nothing.
    auto* box = new CCheckboxButton(0, 0, 0, nullptr, owner, nullptr);
    EXPECT_FALSE(box->SetDefault(false));
}

TEST_F(ViewButtonTest, ABoundCheckBoxMirrorsItsVariableAndBroadcastsChanges) {
    UInt8 wrap = 1;
    const QDRect frame = {40, 20, 60, 200};
    // The box starts with the value of wrap and writes back through the pointer, so a click turns
    // 1 into 0 without further code. The click at (30, 50) lies within x 20 to 200 and y 40 to 60.
    auto* box = new CCheckboxButton(0, 0, 0, &frame, owner, &wrap);
    Recorder recorder;
    box->AddListener(&recorder);
    EXPECT_EQ(GetControl32BitValue(box->GetControl()), 1);
    PressAndRelease(window.GetWindowRef(), QPointF(30, 50), QPointF(30, 50));
    EXPECT_EQ(wrap, 0);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"CheckboxDidChangeState"});
    EXPECT_EQ(recorder.params.front(), static_cast<void*>(box));
    box->SetValue(0);  // the same value: no broadcast
    EXPECT_EQ(recorder.messages.size(), 1u);
    box->Toggle();
    EXPECT_EQ(wrap, 1);
    EXPECT_EQ(recorder.messages.size(), 2u);
    EXPECT_GT(box->GetIdealWidth(), 0);
}

TEST_F(ViewButtonTest, IconButtonsChainTheirPlacesAndTrackTheirClicks) {
    Recorder recorder;
    std::vector<CLWIconButton*> buttons;
    Point at = {0, 0};
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(new CLWIconButton(owner, CFSTR("IconClicked"), 0, nullptr));
        // SetPosition returns the place for the next button: 22 for the width and a gap of 5 put
        // the three at 0, 27 and 54.
        at = buttons.back()->SetPosition(at);
    }
    EXPECT_EQ(FrameText(buttons[0]->GetFrame()), "0,0 22x22");
    EXPECT_EQ(FrameText(buttons[1]->GetFrame()), "27,0 22x22");
    EXPECT_EQ(FrameText(buttons[2]->GetFrame()), "54,0 22x22");
    EXPECT_EQ(buttons[0]->GetIconSide(), 16);

    ObjectRef<NSImage*> image = Adopt(new NSImage(NSSize{16, 16}));
    CLWIconButton* button = buttons[1];
    button->SetImage(image);
    EXPECT_NE(button->CurrentImage(), image.Get());  // never made active: the disabled image
    button->SetActive(true);
    EXPECT_EQ(button->CurrentImage(), image.Get());

    // The owner hands it the press; the release comes through the window.
    button->AddListener(&recorder);
    // The press goes to (300, 250), away from the buttons, and TrackClick is then called by hand.
    // Its Point is v before h, so {5, 30} lies in the second button, which spans h 27 to 49. The
    // release at (200, 200) is outside, so there is no click and no broadcast.
    testsupport::Later(0.02, [&] {
        hitest::SendMouse(window.GetWindowRef(), QEvent::MouseButtonRelease, QPointF(200, 200), Qt::LeftButton,
                          Qt::NoButton);
    });
    hitest::SendMouse(window.GetWindowRef(), QEvent::MouseButtonPress, QPointF(300, 250), Qt::LeftButton,
                      Qt::LeftButton);
    EXPECT_FALSE(button->TrackClick(Point{5, 30}));
    EXPECT_TRUE(recorder.messages.empty());
    testsupport::Later(0.02, [&] {
        // This time the release at x 35, y 5 falls inside the button, so TrackClick returns true
        // and the message goes out.
        hitest::SendMouse(window.GetWindowRef(), QEvent::MouseButtonRelease, QPointF(35, 5), Qt::LeftButton,
                          Qt::NoButton);
    });
    hitest::SendMouse(window.GetWindowRef(), QEvent::MouseButtonPress, QPointF(300, 250), Qt::LeftButton,
                      Qt::LeftButton);
    EXPECT_TRUE(button->TrackClick(Point{5, 30}));
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"IconClicked"});
    // h 80 is beyond the button's right edge at 49. No release is scheduled here, so the call has
    // to refuse the point without waiting for one.
    EXPECT_FALSE(button->TrackClick(Point{5, 80}));  // outside its frame
    for (CLWIconButton* b : buttons)
        delete b;
}
