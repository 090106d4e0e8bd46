// The program's HIView class base: subclass registration, the control events
// turned into its operations, tagged data, redraw flags and the window
// handler that follows the view into a window.

#include "controls/XTHIView.h"

#include "CoreFoundation/CFString.h"
#include "HIToolbox/MacWindows.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::RunMainLoopUntil;

namespace {

std::vector<std::string>* gJournal = nullptr;

class ProbeView : public XTHIView {
public:
    explicit ProbeView(HIViewRef view) : XTHIView(view) {}
    ~ProbeView() override { Note("destroyed"); }

    static OSStatus Make(HIObjectRef object, XTHIObject** out) {
        *out = new ProbeView(reinterpret_cast<HIViewRef>(object));
        return noErr;
    }

    OSStatus Initialize(EventRef) override {
        Note("initialize");
        return noErr;
    }
    ControlKind GetKind() override { return {'Test', 'Prob'}; }
    void WindowFocusAcquired() override { Note("focus acquired"); }
    void WindowFocusRelinquished() override { Note("focus relinquished"); }
    void Draw(HIShapeRef, CGContextRef) override { Note("draw"); }
    ControlPartCode HitTest(HIPoint where) override { return where.x < 10 ? 5 : 0; }
    OSStatus Hit(ControlPartCode part, UInt32) override {
        Note("hit " + std::to_string(part));
        return noErr;
    }
    void ValueFieldChanged() override { Note("value"); }

    static void Note(const std::string& what) {
        if (gJournal)
            gJournal->push_back(what);
    }
};

#define kProbeClassID CFSTR("com.orvane.ProbeView")

class XTHIViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        gJournal = &journal;
        static const OSStatus registered = XTHIObject::RegisterViewSubclass(kProbeClassID, &ProbeView::Make);
        ASSERT_EQ(registered, noErr);
    }
    void TearDown() override { gJournal = nullptr; }

    HIViewRef MakeView() {
        HIObjectRef object = nullptr;
        EventRef initialize = XTHIObject::CreateInitializeEvent();
        EXPECT_EQ(HIObjectCreate(kProbeClassID, initialize, &object), noErr);
        ReleaseEvent(initialize);
        return reinterpret_cast<HIViewRef>(object);
    }

    std::vector<std::string> journal;
};

}  // namespace

TEST_F(XTHIViewTest, TheObjectIsMadeInitialisedAndDeletedWithItsView) {
    HIViewRef view = MakeView();
    ASSERT_NE(view, nullptr);
    ProbeView* probe = dynamic_cast<ProbeView*>(XTHIView::FromHIView(view));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetView(), view);
    EXPECT_EQ(journal, (std::vector<std::string>{"initialize"}));
    CFRelease(reinterpret_cast<HIObjectRef>(view));
    EXPECT_EQ(journal.back(), "destroyed");
}

TEST_F(XTHIViewTest, GetDataAnswersTheKindForAnEightByteBufferOnly) {
    HIViewRef view = MakeView();
    XTHIView* probe = XTHIView::FromHIView(view);
    Size size = 0;
    char small[4];
    EXPECT_EQ(probe->GetData('kind', 0, 4, &size, small), errDataSizeMismatch);
    EXPECT_EQ(size, 8);
    ControlKind kind = {};
    size = 0;
    EXPECT_EQ(GetControlData(view, 0, 'kind', sizeof kind, &kind, &size), noErr);
    EXPECT_EQ(kind.signature, OSType('Test'));
    EXPECT_EQ(kind.kind, OSType('Prob'));
    EXPECT_EQ(size, 8);
    EXPECT_EQ(GetControlDataSize(view, 0, 'kind', &size), noErr);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(probe->GetData('othr', 0, 0, &size, nullptr), eventNotHandledErr);
    OSStatus error = noErr;
    EXPECT_EQ(probe->CopyPartShape(3, &error), nullptr);
    EXPECT_EQ(error, errInvalidPartCode);
    HIShapeRef shape = probe->CopyPartShape(kControlStructureMetaPart, &error);
    EXPECT_NE(shape, nullptr);
    EXPECT_EQ(error, noErr);
    CFRelease(shape);
    CFRelease(reinterpret_cast<HIObjectRef>(view));
}

TEST_F(XTHIViewTest, ControlEventsReachTheOperations) {
    HIViewRef view = MakeView();
    HIPoint inside = {5, 5};
    HIPoint outside = {20, 5};
    HIViewPartCode part = 0;
    EXPECT_EQ(HIViewGetPartHit(view, &inside, &part), noErr);
    EXPECT_EQ(part, 5);
    EXPECT_EQ(HIViewGetPartHit(view, &outside, &part), noErr);
    EXPECT_EQ(part, 0);
    SetControl32BitMaximum(view, 10);
    journal.clear();
    SetControl32BitValue(view, 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"value"}));
    XTHIView* probe = XTHIView::FromHIView(view);
    probe->SetRedrawFlags(XTHIView::kRedrawOnValue | XTHIView::kRedrawOnTitle, XTHIView::kRedrawOnTitle);
    EXPECT_EQ(probe->GetRedrawFlags(), UInt32(XTHIView::kRedrawOnValue));
    probe->SetFocusPartAndInvalidate(4);
    EXPECT_EQ(probe->GetFocusPart(), 4);
    CFRelease(reinterpret_cast<HIObjectRef>(view));
}

TEST_F(XTHIViewTest, AViewMadeOutsideAWindowGetsTheWindowHandlerWhenPlacedInOne) {
    HIViewRef view = MakeView();
    QDRect bounds = {100, 100, 300, 300};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window), noErr);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    ASSERT_EQ(HIViewAddSubview(content, view), noErr);
    journal.clear();
    ShowWindow(window);
    SelectWindow(window);
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return std::find(journal.begin(), journal.end(), "focus acquired") != journal.end(); },
        std::chrono::seconds(2)));
    ReleaseWindow(window);  // the view goes with it
    EXPECT_EQ(journal.back(), "destroyed");
}
