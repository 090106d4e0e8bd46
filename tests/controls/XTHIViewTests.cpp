// The program's HIView class base: subclass registration, the control events
// turned into its operations, tagged data, redraw flags and the window
// handler that follows the view into a window.

#include "controls/XTHIView.h"

#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/Rect.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::RunMainLoopUntil;

namespace {

// Points at the running test's journal and is null between tests, so a view destroyed after its
// test drops its note instead of writing to a vector that is gone.
std::vector<std::string>* gJournal = nullptr;

// Each operation notes its call in the journal or gives a fixed answer, so a test can send a
// toolbox event or call and see which operation it reached.
class ProbeView : public XTHIView {
public:
    explicit ProbeView(HIViewRef view) : XTHIView(view) {}
    ~ProbeView() override { Note("destroyed"); }

    // Handed to RegisterViewSubclass as the factory: creating an HIObject of the class calls it
    // with the new object, and what it stores in out becomes the partner of that view.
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
    // Only x decides: the point (5, 5) gives part 5, while (20, 5) gives 0, which means no part.
    ControlPartCode HitTest(HIPoint where) override { return where.x < 10 ? 5 : 0; }
    OSStatus Hit(ControlPartCode part, UInt32) override {
        Note("hit " + std::to_string(part));
        return noErr;
    }
    void ValueFieldChanged() override { Note("value"); }
    // The main text is always left null, so a tag can come from the extended text alone. That text
    // is handed out as a copy which the caller must release, as CFStringCreateCopy gives a
    // reference of its own. Without a text it returns false, meaning no content.
    bool CopyHelpTagContent(HIPoint where, CFStringRef* main, CFStringRef* extended, Rect* hotRect,
                            HMTagDisplaySide*) override {
        lastHelpPoint = where;
        *main = nullptr;
        *extended = extendedTag ? CFStringCreateCopy(nullptr, extendedTag) : nullptr;
        // The half point gives the area a fractional bottom edge, so that rounding it out to whole
        // units shows: a top of 30 gives 40.5.
        if (hotRect && halfHot)
            hotRect->bottom = hotRect->top + 10.5f;
        return extendedTag != nullptr;
    }
    bool WantsInstantHelpTag(Point) override { return wantsInstantTags; }

    // The probe neither retains nor releases this string, so whoever sets it must keep it alive
    // while help may be asked for.
    CFStringRef extendedTag = nullptr;
    bool halfHot = false;
    bool wantsInstantTags = false;
    HIPoint lastHelpPoint = {};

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
        // The class stays registered for the whole process, so the static registers it once, for
        // the first test; each later test checks the same stored status.
        static const OSStatus registered = XTHIObject::RegisterViewSubclass(kProbeClassID, &ProbeView::Make);
        ASSERT_EQ(registered, noErr);
    }
    // The journal is a member and dies with the fixture, so the pointer is cleared before that.
    void TearDown() override { gJournal = nullptr; }

    // Gives back a view the caller has to see to: the tests either release it or put it into a
    // window that takes it along. If creation fails, the expectation reports it and the result is
    // null.
    HIViewRef MakeView() {
        HIObjectRef object = nullptr;
        // HIObjectCreate passes this event on to the new object's Initialize; the test made it, so
        // it releases it once the object exists.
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
    // The dynamic cast shows that the view leads back to the very class the factory made, and not
    // just to some XTHIView.
    ProbeView* probe = dynamic_cast<ProbeView*>(XTHIView::FromHIView(view));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetView(), view);
    EXPECT_EQ(journal, (std::vector<std::string>{"initialize"}));
    // This drops the last reference, so the destructor runs inside the call and its note is
    // already the last entry when the next line looks.
    CFRelease(reinterpret_cast<HIObjectRef>(view));
    EXPECT_EQ(journal.back(), "destroyed");
}

TEST_F(XTHIViewTest, GetDataAnswersTheKindForAnEightByteBufferOnly) {
    HIViewRef view = MakeView();
    XTHIView* probe = XTHIView::FromHIView(view);
    Size size = 0;
    char small[4];
    // A buffer of 4 bytes is refused, yet the size still comes back as 8, so a caller can learn
    // how much room it needs.
    EXPECT_EQ(probe->GetData('kind', 0, 4, &size, small), errDataSizeMismatch);
    EXPECT_EQ(size, 8);
    ControlKind kind = {};
    size = 0;
    // The same question asked through the toolbox: ControlKind is two four-byte codes, so the
    // buffer is exactly 8 bytes. The size is set to 0 first, so the 8 can't be left over from the
    // refused call.
    EXPECT_EQ(GetControlData(view, 0, 'kind', sizeof kind, &kind, &size), noErr);
    EXPECT_EQ(kind.signature, OSType('Test'));
    EXPECT_EQ(kind.kind, OSType('Prob'));
    EXPECT_EQ(size, 8);
    EXPECT_EQ(GetControlDataSize(view, 0, 'kind', &size), noErr);
    EXPECT_EQ(size, 8);
    // An unknown tag is answered as not handled, which leaves it to others, and not as an error of
    // the view's own.
    EXPECT_EQ(probe->GetData('othr', 0, 0, &size, nullptr), eventNotHandledErr);
    OSStatus error = noErr;
    // A part without a shape gives null together with an error code, while the structure part
    // below gives a shape that the caller must release.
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
    // The maximum goes up first so that the value 3 lies inside the control's range. The journal
    // is cleared after that, so whatever was noted earlier isn't counted with the change of value.
    SetControl32BitMaximum(view, 10);
    journal.clear();
    SetControl32BitValue(view, 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"value"}));
    XTHIView* probe = XTHIView::FromHIView(view);
    // The first argument names the flags to set and the second those to clear. The title flag is
    // in both and ends up cleared, so clearing wins and just the value flag is left.
    probe->SetRedrawFlags(XTHIView::kRedrawOnValue | XTHIView::kRedrawOnTitle, XTHIView::kRedrawOnTitle);
    EXPECT_EQ(probe->GetRedrawFlags(), UInt32(XTHIView::kRedrawOnValue));
    probe->SetFocusPartAndInvalidate(4);
    EXPECT_EQ(probe->GetFocusPart(), 4);
    CFRelease(reinterpret_cast<HIObjectRef>(view));
}

// The part region is given as a shape only to a caller that prefers one, and
// the toolbox goes on with the event either way.
TEST_F(XTHIViewTest, APartRegionIsAShapeForACallerThatPrefersOne) {
    HIViewRef view = MakeView();
    XTHIView* probe = XTHIView::FromHIView(view);
    for (const Boolean prefersShape : {false, true}) {
        EventRef event = nullptr;
        // The event is built by hand and given straight to the object's DispatchEvent, so the
        // parameters left in it afterwards can be read here.
        ASSERT_EQ(CreateEvent(nullptr, kEventClassControl, kEventControlGetPartRegion, 0, 0, &event), noErr);
        const ControlPartCode part = kControlStructureMetaPart;
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        SetEventParameter(event, kEventParamControlPrefersShape, typeBoolean, sizeof prefersShape, &prefersShape);
        EXPECT_EQ(probe->DispatchEvent(event), eventNotHandledErr);
        HIShapeRef shape = nullptr;
        const OSStatus found =
            GetEventParameter(event, kEventParamShape, typeHIShapeRef, nullptr, sizeof shape, nullptr, &shape);
        // Both directions are checked: with true a shape must be there, and with false the event
        // must hold none.
        EXPECT_EQ(found == noErr && shape != nullptr, bool(prefersShape));
        ReleaseEvent(event);
    }
    CFRelease(reinterpret_cast<HIObjectRef>(view));
}

TEST_F(XTHIViewTest, AViewMadeOutsideAWindowGetsTheWindowHandlerWhenPlacedInOne) {
    // No window exists yet, so the view can't have got its window handler at creation; the focus
    // note awaited below must come from one added when it was placed.
    HIViewRef view = MakeView();
    QDRect bounds = {100, 100, 300, 300};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window), noErr);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    ASSERT_EQ(HIViewAddSubview(content, view), noErr);
    // Cleared after placing and before showing, so a focus note found later belongs to the window
    // becoming active.
    journal.clear();
    ShowWindow(window);
    SelectWindow(window);
    // Activation arrives through the main loop, so the test turns the loop until the note appears,
    // for two seconds at most.
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return std::find(journal.begin(), journal.end(), "focus acquired") != journal.end(); },
        std::chrono::seconds(2)));
    ReleaseWindow(window);  // the view goes with it
    EXPECT_EQ(journal.back(), "destroyed");
}

namespace {

// Puts a ready view into a shown document window for the help tests. The window takes the view
// along when it is released, so the destructor releases only the window and the probe pointer is
// valid no longer than this struct.
struct HelpWindow {
    WindowRef window = nullptr;
    HIViewRef view = nullptr;
    ProbeView* probe = nullptr;
    explicit HelpWindow(HIViewRef made) : view(made) {
        QDRect bounds = {100, 100, 300, 300};
        CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window);
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
        // The view covers x 20 to 60 and y 30 to 80 of the content, so the tests' point (25, 35)
        // lies inside it and (150, 150) outside.
        const HIRect frame = CGRectMake(20, 30, 40, 50);
        HIViewSetFrame(view, &frame);
        HIViewAddSubview(content, view);
        HIViewSetVisible(view, true);
        ShowWindow(window);
        SelectWindow(window);
        probe = static_cast<ProbeView*>(XTHIView::FromHIView(view));
    }
    ~HelpWindow() { ReleaseWindow(window); }
    // Takes a point of the window's content and gives the screen point, with v before h as Point
    // has it. The cast to SInt16 drops the fraction, which is why 25.7 and 35.2 reach the probe as
    // 25 and 35.
    Point Global(float x, float y) const {
        const HIPoint global = ConvertContentPointToScreen(window, CGPointMake(x, y));
        return Point{SInt16(global.y), SInt16(global.x)};
    }
};

}  // namespace

TEST_F(XTHIViewTest, AnExtendedTagAloneServesAsTheMainTagWithAGlobalHotRectangle) {
    HelpWindow w(MakeView());
    RunMainLoopUntil([&] { return IsWindowActive(w.window); }, std::chrono::seconds(2));
    w.probe->extendedTag = CFSTR("Only the long text");
    w.probe->halfHot = true;
    // Starts at a value other than the expected one, so the check shows that the request really
    // wrote its answer.
    HMContentProvidedType provided = -1;
    HMHelpContentRec content;
    ASSERT_EQ(HMRequestControlHelpContent(w.view, w.Global(25.7f, 35.2f), &provided, &content), noErr);
    EXPECT_EQ(provided, kHMContentProvided);
    EXPECT_EQ(w.probe->lastHelpPoint.x, 25);
    EXPECT_EQ(w.probe->lastHelpPoint.y, 35);
    EXPECT_EQ(content.version, kMacHelpVersion);
    // The content types are asserted first, because the string member of the record has a meaning
    // only for this type.
    ASSERT_EQ(content.content[0].contentType, kHMCFStringContent);
    ASSERT_EQ(content.content[1].contentType, kHMCFStringContent);
    EXPECT_EQ(CFStringGetUTF8(content.content[0].tagCFString), "Only the long text");
    EXPECT_EQ(CFStringGetUTF8(content.content[1].tagCFString), "Only the long text");
    // The view's area (30, 20 to 80, 60), the bottom at 40.5 rounded out to 41, made global.
    const Point topLeft = w.Global(20, 30);
    EXPECT_EQ(content.absHotRect.top, topLeft.v);
    EXPECT_EQ(content.absHotRect.left, topLeft.h);
    EXPECT_EQ(content.absHotRect.bottom, topLeft.v + 11);
    EXPECT_EQ(content.absHotRect.right, topLeft.h + 40);
    // Disposing also resets the record: the types go back to no content and the string pointers to
    // null, so no released string can be reached through it.
    EXPECT_EQ(HMDisposeControlHelpContent(w.view, &content), noErr);
    EXPECT_EQ(content.content[0].contentType, kHMNoContent);
    EXPECT_EQ(content.content[1].tagCFString, nullptr);
    // Without content nothing is provided.
    w.probe->extendedTag = nullptr;
    // The variable still says that content was provided, from the first request, so this one must
    // overwrite it.
    HMHelpContentRec none;
    HMRequestControlHelpContent(w.view, w.Global(25, 35), &provided, &none);
    EXPECT_EQ(provided, kHMContentNotProvided);
}

TEST_F(XTHIViewTest, HoldingOptionOverAViewThatWantsInstantTagsShowsTagsAtOnce) {
    HelpWindow w(MakeView());
    RunMainLoopUntil([&] { return IsWindowActive(w.window); }, std::chrono::seconds(2));
    // A delay that is neither 0 nor the 500 set at the end, so an instant tag and a restored delay
    // can't be mistaken for each other.
    HMSetTagDelay(700);
    // Sends the whole state of the modifier keys as if the keyboard had changed: optionKey means
    // Option is down, 0 that all are up again.
    auto modifiers = [](UInt32 bits) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyModifiersChanged, 0, 0, &event);
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof bits, &bits);
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
    };
    Duration delay = 0;
    struct Case {
        const char* name;
        bool wants;
        HIPoint mouse;
        Duration whileHeld;
    } cases[] = {
        {"over a view that wants them", true, CGPointMake(25, 35), 0},
        {"over a view that does not", false, CGPointMake(25, 35), 700},
        {"outside the view", true, CGPointMake(150, 150), 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.probe->wantsInstantTags = c.wants;
        // The mouse is placed before the key goes down, since the modifier event made above
        // carries no position.
        PlatformDeliverMouse(w.window, kPlatformMouseMove, c.mouse, 1, 0);
        modifiers(optionKey);
        HMGetTagDelay(&delay);
        EXPECT_EQ(delay, c.whileHeld);
        // Letting go must leave 700 in each case, both where the delay had dropped to 0 and where
        // it had not changed.
        modifiers(0);
        HMGetTagDelay(&delay);
        EXPECT_EQ(delay, 700);
    }
    HMSetTagDelay(500);
}
