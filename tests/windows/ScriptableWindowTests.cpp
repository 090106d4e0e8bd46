// The scripting side of windows and of the window list: classes, the
// properties scripts may not or may only carefully set, walks by class,
// unique-ID lookups, moving to an index, and window ranges (live counts,
// closing; the search of their windows is the application's).

#include "AppleEvents/AEBuild.h"
#include "../scripting/InertApplication.h"
#include "AppleEvents/AESend.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/WindowCollapse.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CTextDocument.h"
#include "foundation/Exception.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAERecord.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"
#include "windows/XQWindowController.h"
#include "textengine/CTextStorage.h"
#include "windows/AEWindowRange.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include <TestSupport.h>
#include "ServedEventSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window that makes its Carbon window in its constructor, so GetWindowRef is usable before Open
// is called. A failing Create is recorded as a test failure but does not stop the constructor.
class PlainWindow : public CWindow {
public:
    PlainWindow(const char* title, WindowClass windowClass, WindowAttributes attributes) {
        QDRect bounds = {100, 100, 300, 400};
        EXPECT_EQ(noErr, Create(windowClass, attributes, bounds));
        // The string belongs to this constructor and is released once the title is set. The title
        // must be valid UTF-8, because the creation gives null otherwise and CFRelease does not
        // accept null.
        CFStringRef text = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
        SetWindowTitleWithCFString(GetWindowRef(), text);
        CFRelease(text);
    }
};

// A controller of a Cocoa window; its window is not made here.
class TestController : public XQWindowController {
public:
    explicit TestController(NSWindow* window) : XQWindowController(window) {}
    // The window built on this controller reports this code as its own class.
    OSType windowClass() const override { return 'TxtW'; }
};

// A scriptable window that gets its class and its name by way of a controller, not from a Carbon
// window made by the test.
class ControlledWindow : public MAEWindow {
public:
    explicit ControlledWindow(NSObject* controller) : MAEWindow(controller) {}
};

// Turns a raised Exception into its error number, so that a refusal can be compared like a
// returned status. noErr means that nothing was raised. Other exception types pass through, and a
// value returned by the action is dropped.
OSStatus ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.GetError();
    }
    return noErr;
}

// Takes over the caller's reference and releases it, so it must be given the result of a Copy call
// and not a borrowed string. Null gives "(null)", which a test can tell from an empty title.
std::string Utf8(CFStringRef string) {
    if (!string)
        return "(null)";
    char buffer[512] = {};
    CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(string);
    return buffer;
}

// Gives each test an application and a window manager of its own, and closes what the test opened.
// Tests reach the windows in two ways: directly through the manager with Resolve, or by Apple
// events with Serve.
class ScriptableWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Made by the first test that runs and shared by the later ones, so the wildcard accessor
        // is created once per process.
        static AEAccessor* accessor = new AEAccessor(typeWildCard, typeWildCard);  // lives for the process
        (void)accessor;
        // The earlier application is kept in a reference so that TearDown can put it back.
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        manager = std::make_unique<MAEWindowManager>();
    }
    void TearDown() override {
        // Windows are closed and let go while the manager and the test's application still exist;
        // those two are taken away afterwards. Changed documents are dropped without saving.
        for (auto& window : windows)
            window->Close(kAESaveOptionDontSave, nullptr);
        windows.clear();
        manager.reset();
        AEValue::SetApplication(previousApplication.Get());
    }

    // A new window opens in front, so tests open them from back to front: C, B, A gives the order
    // A, B, C. The returned pointer is borrowed from the windows list and is good until its entry
    // is removed.
    PlainWindow* Open(const char* title, WindowClass windowClass = kDocumentWindowClass,
                      WindowAttributes attributes = kWindowStandardDocumentAttributes) {
        windows.push_back(SmartPtr<PlainWindow>(new PlainWindow(title, windowClass, attributes)));
        EXPECT_TRUE(windows.back()->Open(nullptr));
        return windows.back().Get();
    }
    // The document is also kept in documents, where tests reach it by index or with back() to read
    // its text or mark it modified.
    PlainWindow* OpenWithText(const char* title, CFStringRef text) {
        PlainWindow* window = Open(title);
        SmartPtr<CTextDocument> document = CTextDocument::New();
        EXPECT_EQ(noErr, document->GetTextStorage()->SetText(text));
        window->ShowDocument(document.Get(), false);
        documents.push_back(document);
        return window;
    }
    // The titles of the windows of the class, front to back.
    std::vector<std::string> Titles(OSType cls = 'cwin') {
        std::vector<std::string> titles;
        // The same class is passed to both calls, so windows of other classes are skipped during
        // the whole walk.
        for (WindowRef window = manager->GetFrontWindow(cls); window; window = manager->GetNextWindow(window, cls)) {
            // The title is copied for this caller, and Utf8 releases it.
            CFStringRef title = nullptr;
            CopyWindowTitleAsCFString(window, &title);
            titles.push_back(Utf8(title));
        }
        return titles;
    }
    // Serves an event of this process to itself through the dispatcher; the
    // reply's error, its direct object in result.
    OSStatus Serve(AEEventClass eventClass, AEEventID id, const std::string& params, CAEDesc* result = nullptr) {
        // The event is addressed to the current process and built from AEBuild text. If that text
        // cannot be parsed, the build error is returned and nothing is served.
        CAETempDesc event;
        ProcessSerialNumber self{0, kCurrentProcess};
        OSStatus err = AEBuildAppleEvent(eventClass, id, typeProcessSerialNumber, &self, sizeof self,
                                         kAutoGenerateReturnID, kAnyTransactionID, event.Ptr(), nullptr,
                                         params.c_str());
        if (err)
            return err;
        return ServeEventAndReadReply(dispatcher, *event.Ptr(), result);
    }
    // Fills in the key as a script's object specifier would and lets the manager resolve it. The
    // tests expect 1 for a single match, which is then in state.resolved, and
    // kAEValueStatusNoSuchObject when nothing matches.
    int Resolve(AEResolveState& state, DescType form, const AEDesc& data, OSType cls = 'cwin') {
        state.key.desiredClass = cls;
        state.key.keyForm = form;
        CAEDesc::AssignCopy(data, state.key.keyData);
        return manager->ResolveWindows(state);
    }

    AEDispatcher dispatcher;
    SmartPtr<AEValue> previousApplication;
    SmartPtr<InertApplication> application;
    std::unique_ptr<MAEWindowManager> manager;
    // Kept in the order of opening, so windows[0] is the one that was opened first, whatever the
    // order on screen has become.
    std::vector<SmartPtr<PlainWindow>> windows;
    std::vector<SmartPtr<CTextDocument>> documents;
};

// --- Classes and walks ----------------------------------------------------------------------

TEST_F(ScriptableWindowTest, ClassesOfCarbonFloatingAndControlledWindows) {
    // Document and floating windows are separate classes: neither is a kind of the other, so a
    // walk by one class leaves the other's windows out.
    PlainWindow* document = Open("Doc");
    PlainWindow* palette = Open("Palette", kFloatingWindowClass, kWindowStandardFloatingAttributes);
    EXPECT_EQ(DescType('cwin'), document->GetClass());
    EXPECT_TRUE(document->IsKindOfClass('cwin'));
    EXPECT_FALSE(document->IsKindOfClass('FWin'));
    EXPECT_TRUE(palette->IsKindOfClass('FWin'));
    EXPECT_FALSE(palette->IsKindOfClass('cwin'));
    EXPECT_EQ(std::vector<std::string>{"Doc"}, Titles('cwin'));
    EXPECT_EQ(std::vector<std::string>{"Palette"}, Titles('FWin'));

    // Ownership moves along a chain: the controller holds the Cocoa window, and the controlled
    // window holds the controller. The test drops its own reference as soon as the next object has
    // one.
    NSWindow* cocoaWindow = NSWindow::windowWithContentRect(NSMakeRect(50, 50, 200, 100), NSWindowStyleMaskTitled);
    auto* controller = new TestController(cocoaWindow);
    cocoaWindow->release();
    SmartPtr<ControlledWindow> controlled(new ControlledWindow(controller));
    controller->release();
    EXPECT_EQ(DescType('TxtW'), controlled->GetClass());
    // Its name is the Cocoa window's title.
    EXPECT_TRUE(controlled->SetName(CFSTR("Console")));
    EXPECT_EQ("Console", Utf8(controlled->CopyDisplayName()));
    // A null name is turned down with false and raises nothing.
    EXPECT_FALSE(controlled->SetName(nullptr));
}

// With three windows, -1 is the third and -3 the first. Zero, 4 and -4 fall outside and give null,
// not an error.
TEST_F(ScriptableWindowTest, NegativeIndexesCountFromTheBackAndZeroIsNoWindow) {
    PlainWindow* back = Open("C");
    Open("B");
    PlainWindow* front = Open("A");
    ASSERT_EQ((std::vector<std::string>{"A", "B", "C"}), Titles());
    EXPECT_EQ(3, manager->CountWindows('cwin'));
    EXPECT_EQ(back->GetWindowRef(), manager->GetNthWindowRef(-1, 'cwin'));
    EXPECT_EQ(front->GetWindowRef(), manager->GetNthWindowRef(1, 'cwin'));
    EXPECT_EQ(front->GetWindowRef(), manager->GetNthWindowRef(-3, 'cwin'));
    for (long missing : {0L, 4L, -4L})
        EXPECT_EQ(nullptr, manager->GetNthWindowRef(missing, 'cwin')) << missing;
    EXPECT_EQ(3, manager->IndexOfWindow(back->GetWindowRef(), 'cwin'));
    // Zero means that the window is not in the list of that class; a real index starts at 1.
    EXPECT_EQ(0, manager->IndexOfWindow(back->GetWindowRef(), 'FWin'));
    EXPECT_EQ(3, back->GetIndex());
}

TEST_F(ScriptableWindowTest, CollapsedDocumentWindowsMoveBehindTheOthersInTheirOrder) {
    PlainWindow* c = Open("C");
    Open("B");
    PlainWindow* a = Open("A");
    // A and C are collapsed, which leaves B as the sole open one. B therefore comes first, and the
    // other two follow with A still before C.
    for (PlainWindow* window : {a, c}) {
        CAETempDesc yes;
        yes.SetBoolean(true);
        EXPECT_TRUE(window->SetProperty('wshd', yes, 0, nullptr));
    }
    EXPECT_TRUE(IsWindowCollapsed(a->GetWindowRef()));
    EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}), Titles());
}

// A factory in the form that RegisterWindowClass takes. It does not use the controller, and it
// returns the window unopened, so the test has nothing to close.
SmartPtr<CWindow> MakeTextWindow(NSObject*) {
    return SmartPtr<CWindow>(new PlainWindow("Made", kDocumentWindowClass, kWindowStandardDocumentAttributes));
}

TEST_F(ScriptableWindowTest, WindowClassesAreMadeByTheirFactories) {
    manager->RegisterWindowClass('TxtW', MakeTextWindow, 'TxtD');
    // A class can be registered without a factory. It can't be created then, and it fails with the
    // same error as a class that was never registered.
    manager->RegisterWindowClass('GrpW', nullptr, 'GrpD');
    SmartPtr<CWindow> made = manager->CreateWindow('TxtW', nullptr);
    ASSERT_TRUE(made);
    EXPECT_NE(nullptr, made->GetWindowRef());
    EXPECT_EQ(OSType('TxtD'), manager->GetMDIDocumentClass('TxtW'));
    EXPECT_EQ(kWindowClassNotRegisteredErr, ErrorOf([&] { manager->CreateWindow('GrpW', nullptr); }));
    EXPECT_EQ(kWindowClassNotRegisteredErr, ErrorOf([&] { manager->CreateWindow('FndW', nullptr); }));
    EXPECT_EQ(kWindowClassNotRegisteredErr, ErrorOf([&] { manager->GetMDIDocumentClass('FndW'); }));
    // The wildcard counts as a window class; document classes and zero do not.
    for (OSType cls : {OSType('****'), OSType('cwin'), OSType('TxtW'), OSType(0xA6526566)})
        EXPECT_TRUE(MAEWindowManager::IsWindowClass(cls)) << cls;
    for (OSType cls : {OSType('docu'), OSType('TxtD'), OSType(0)})
        EXPECT_FALSE(MAEWindowManager::IsWindowClass(cls)) << cls;
}

// --- Properties ----------------------------------------------------------------------------

TEST_F(ScriptableWindowTest, PropertiesThatCannotBeSetAndValuesThatAreRefused) {
    PlainWindow* window = Open("Doc");
    // This palette gets a close box and no other attribute, so collapsing it through 'wshd' is
    // refused like a fixed property.
    PlainWindow* palette = Open("Palette", kFloatingWindowClass, kWindowCloseBoxAttribute);
    CAETempDesc yes;
    yes.SetBoolean(true);
    // The value itself is a good boolean, so the error is about the property and not about what is
    // written to it.
    for (DescType fixed : {'hclb', 'isfl', 'iszm', 'pmod', 'prsz', 'ptit'})
        EXPECT_EQ(-10003, ErrorOf([&] { window->SetProperty(fixed, yes, 0, nullptr); })) << fixed;
    EXPECT_EQ(-10003, ErrorOf([&] { palette->SetProperty('wshd', yes, 0, nullptr); }));

    Rect before = window->GetBounds();
    CAETempDesc corner;
    // The point is given as vertical, then horizontal. A corner at vertical 0 is refused, while
    // the next test sets 150 without trouble.
    corner.SetQDPoint(0, 50);
    EXPECT_EQ(-1700, ErrorOf([&] { window->SetProperty('ppos', corner, 0, nullptr); }));
    CAETempDesc flat;
    // Left and right are both 200, so the rectangle has no width.
    flat.SetQDRect(Rect(100, 200, 300, 200));
    EXPECT_EQ(-1700, ErrorOf([&] { window->SetProperty('pbnd', flat, 0, nullptr); }));
    // A refused value must leave the window where it was. The flat rectangle would have brought
    // left and right together.
    Rect after = window->GetBounds();
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.right, after.right);
}

TEST_F(ScriptableWindowTest, PositionMovesTheBoundsAndKeepsTheirSize) {
    PlainWindow* window = Open("Doc");
    Rect before = window->GetBounds();
    CAETempDesc corner;
    // Vertical 150 and horizontal 60 become the top and left of the bounds. Bottom and right must
    // move by the same amounts, which the two size checks below show.
    corner.SetQDPoint(150, 60);
    EXPECT_TRUE(window->SetProperty('ppos', corner, 0, nullptr));
    Rect after = window->GetBounds();
    EXPECT_EQ(150, after.top);
    EXPECT_EQ(60, after.left);
    EXPECT_EQ(before.bottom - before.top, after.bottom - after.top);
    EXPECT_EQ(before.right - before.left, after.right - after.left);

    // The position is read back as a point in the same order, v before h, so a script can set what
    // it has read.
    CAETempDesc read;
    ASSERT_NE(0u, window->GetPropertyData('ppos', read, typeWildCard, 0, nullptr, nullptr));
    AEQDPoint point = read.GetQDPoint(0);
    EXPECT_EQ(150, point.v);
    EXPECT_EQ(60, point.h);
    EXPECT_EQ(kWindowTitleBarHeight, static_cast<MAEWindow*>(window)->GetTitleBarHeight());
    // A window without a title bar answers the standard height.
    EXPECT_EQ(22, static_cast<MAEWindow*>(Open("Plain", kPlainWindowClass, kWindowNoAttributes))->GetTitleBarHeight());
}

// --- Lookups and ordering ------------------------------------------------------------------

TEST_F(ScriptableWindowTest, UniqueIDLookupsFollowTheSerialIDAndANewWindowGetsANewOne) {
    Open("B");
    PlainWindow* window = Open("A");
    // The ID is saved now because the window object will be gone by the time the two IDs are
    // compared.
    UInt32 id = window->GetUniqueID();
    CAETempDesc key;
    key.SetSInt32(SInt32(id));  // as a script sends it
    AEResolveState state;
    EXPECT_EQ(1, Resolve(state, formUniqueID, key));
    EXPECT_EQ(window, state.resolved.Get());

    state.Reset();  // the state's reference would keep the window alive
    window->Close(kAESaveOptionDontSave, nullptr);
    // This drops the fixture's reference after the close, so the old pointer must not be used from
    // here on.
    windows.pop_back();
    PlainWindow* reopened = Open("A");
    // The title is the same, so a lookup that went by anything but the ID could still find this
    // window.
    EXPECT_NE(id, reopened->GetUniqueID());
    AEResolveState again;
    // The old ID is not handed out again: the same key that found the first window now finds
    // nothing.
    EXPECT_EQ(kAEValueStatusNoSuchObject, Resolve(again, formUniqueID, key));
    EXPECT_EQ(reopened, manager->GetWindowByID(reopened->GetUniqueID(), 'cwin').Get());
}

TEST_F(ScriptableWindowTest, NamesAreComparedWithoutCaseAndTheMissingValueIsRefused) {
    Open("Notes");
    CAETempDesc name;
    name.SetCFString(CFSTR("NOTES"));
    AEResolveState state;
    EXPECT_EQ(1, Resolve(state, formName, name));
    CAETempDesc missing;
    // The missing value is a type code and not a text. It raises an error, where a mere unknown
    // name would be reported as not found.
    missing.SetFourCharCode('msng', typeType);
    EXPECT_EQ(-1703, ErrorOf([&] { manager->FindWindowByName(missing, 'cwin'); }));
    AEResolveState notAWindow;
    // The name matches an open window, but 'docu' is not a window class, so there is nothing to
    // find.
    EXPECT_EQ(kAEValueStatusNoSuchObject, Resolve(notAWindow, formName, name, 'docu'));
}

TEST_F(ScriptableWindowTest, MovingToAnIndexPastTheVisibleDocumentWindowsIsRefused) {
    PlainWindow* only = Open("Only");
    // With one window open, 3 lies past the end and 0 is no position. Both are refused with the
    // same error.
    EXPECT_EQ(-1719, ErrorOf([&] { manager->MoveWindowToIndex(only->GetWindowRef(), 3); }));
    EXPECT_EQ(-1719, ErrorOf([&] { manager->MoveWindowToIndex(only->GetWindowRef(), 0); }));

    Open("B");
    PlainWindow* a = Open("A");
    // From A, B, Only, index 2 puts A second. Then -1 puts it last, and setting 'pidx' to 1 brings
    // it back to the front.
    manager->MoveWindowToIndex(a->GetWindowRef(), 2);
    EXPECT_EQ((std::vector<std::string>{"B", "A", "Only"}), Titles());
    manager->MoveWindowToIndex(a->GetWindowRef(), -1);
    EXPECT_EQ((std::vector<std::string>{"B", "Only", "A"}), Titles());
    CAETempDesc first;
    first.SetSInt32(1);
    EXPECT_TRUE(a->SetProperty('pidx', first, 0, nullptr));
    EXPECT_EQ((std::vector<std::string>{"A", "B", "Only"}), Titles());
}

// --- Ranges --------------------------------------------------------------------------------

TEST_F(ScriptableWindowTest, EveryWindowCountsTheWindowsOpenNow) {
    Open("B");
    Open("A");
    CAETempDesc all;
    // Asking for all windows resolves to one value that stands for the whole set, so the status is
    // 1 even with two windows open.
    all.SetFourCharCode(kAEAll, typeAbsoluteOrdinal);
    AEResolveState state;
    ASSERT_EQ(1, Resolve(state, formAbsolutePosition, all));
    // Borrowed from the state, which must stay alive for as long as this pointer is used.
    AEValue* every = state.resolved.Get();
    EXPECT_EQ(2, every->CountItems());
    Open("New");
    // The value holds no fixed list: it counts again on each call, so the window opened since then
    // is included at once.
    EXPECT_EQ(3, every->CountItems());
    // Items are numbered from 1 at the front, so the newest window is the first item.
    EXPECT_EQ("New", Utf8(static_cast<MAEOpenableObject*>(every->GetItem(1, 0, typeWildCard, nullptr).Get())
                              ->CopyDisplayName()));
    windows.back()->Close(kAESaveOptionDontSave, nullptr);
    windows.pop_back();  // the last reference: the window goes
    EXPECT_EQ(2, every->CountItems());
}

TEST_F(ScriptableWindowTest, ARangeCountsAndIndexesWithinItsBounds) {
    Open("D");
    Open("C");
    PlainWindow* b = Open("B");
    Open("A");
    // From the front the windows are A, B, C, D, so the bounds 2 and 3 take in B and C. Item 1 of
    // the range is therefore B, the second window overall.
    SmartPtr<AEWindowRange> range = AEWindowRange::New('cwin', 2, 3, 18, nullptr);
    EXPECT_EQ(2, range->CountItems());
    EXPECT_EQ(b, range->GetItem(1, 0, typeWildCard, nullptr).Get());
    // The range has two items although four windows are open. A third item is an error, or an
    // empty result when the quiet flag is given.
    EXPECT_EQ(-10007, ErrorOf([&] { range->GetItem(3, 0, typeWildCard, nullptr); }));
    EXPECT_FALSE(range->GetItem(3, kAEFlagQuiet, typeWildCard, nullptr));
    // A range that starts at 0 can be made and counts as empty; the error comes when something is
    // done to it.
    SmartPtr<AEWindowRange> fromNowhere = AEWindowRange::New('cwin', 0, 2, 18, nullptr);
    EXPECT_EQ(0, fromNowhere->CountItems());
    EXPECT_EQ(-1719, ErrorOf([&] { fromNowhere->Close(kAESaveOptionDontSave, nullptr); }));
    // Negative bounds count from the back, so -2 to -1 is the last two windows.
    EXPECT_EQ(2, AEWindowRange::New('cwin', -2, -1, 18, nullptr)->CountItems());
}

TEST_F(ScriptableWindowTest, APropertySetOnARangeIsSetOnEveryWindowInIt) {
    PlainWindow* c = Open("C");
    PlainWindow* b = Open("B");
    PlainWindow* a = Open("A");
    SmartPtr<AEWindowRange> range = AEWindowRange::New('cwin', 1, 2, 18, nullptr);
    CAETempDesc hidden;
    hidden.SetBoolean(false);
    EXPECT_TRUE(range->SetProperty('pvis', hidden, 0, nullptr));
    EXPECT_FALSE(IsWindowVisible(a->GetWindowRef()));
    EXPECT_FALSE(IsWindowVisible(b->GetWindowRef()));
    // C is checked as well, to see that hiding the windows in front does not draw the next one
    // into the range.
    EXPECT_TRUE(IsWindowVisible(c->GetWindowRef()));
    CAETempDesc fixed;
    fixed.SetBoolean(true);
    // The refusal of a single window comes through the range unchanged.
    EXPECT_EQ(-10003, ErrorOf([&] { range->SetProperty('ptit', fixed, 0, nullptr); }));

    CAETempDesc properties;
    // The range answers with a list that has one entry per window. There are still two entries
    // when just C is visible, so hidden windows count too.
    EXPECT_EQ(DescType(typeAEList), range->GetAllProperties(properties, 0, nullptr, 'cwin'));
    EXPECT_EQ(2, properties.CountItemsOrOne());
}

TEST_F(ScriptableWindowTest, ClosingWindowsOneThruThreeWithoutSavingAsksNothing) {
    int questions = 0;
    // Answers any question that comes up, so a wrong prompt shows as a count above zero and does
    // not leave the test waiting.
    StModalResponder responder([&](const ModalQuestion&) {
        ++questions;
        return 0;
    });
    // Opened first, so it ends as the fourth window, just behind the range of 1 to 3.
    PlainWindow* kept = OpenWithText("Kept", CFSTR("four"));
    std::vector<PlainWindow*> changed;
    for (const char* title : {"C", "B", "A"}) {
        changed.push_back(OpenWithText(title, CFSTR("changed")));
        // An unchanged document would give no reason to ask. The mark makes sure that the silence
        // comes from the option to close without saving.
        documents.back()->SetModified(true);
    }
    SmartPtr<AEWindowRange> range = AEWindowRange::New('cwin', 1, 3, 18, nullptr);
    EXPECT_TRUE(range->Close(kAESaveOptionDontSave, nullptr));
    EXPECT_EQ(0, questions);
    for (PlainWindow* window : changed)
        EXPECT_FALSE(window->IsOpened());
    EXPECT_TRUE(kept->IsOpened());
}

// Writes an object specifier for the window at an index of the application. The index is pasted in
// as text, so -1 works as well as 2, and the result joins the string literals around it.
#define WINDOW_OF_APP(index) "obj{want:type(cwin), from:'null'(), form:indx, seld:" #index "}"

TEST_F(ScriptableWindowTest, ScriptsReachTheApplicationsWindowsThroughTheManager) {
    Open("C");
    Open("B");
    Open("A");
    CAETempDesc names;
    // One event asks for the name of all windows and gets a list back, in front to back order: the
    // third name is C, the window opened first.
    ASSERT_EQ(noErr, Serve('core', 'getd',
                           "'----':obj{want:type(prop), form:prop, seld:type(pnam), "
                           "from:obj{want:type(cwin), from:'null'(), form:indx, seld:abso('all ')}}",
                           &names));
    ASSERT_EQ(3, names.CountItemsOrOne());
    CAETempDesc last;
    ASSERT_TRUE(CAEList::Over(names).GetNthDesc(3, last, typeWildCard, 0));
    EXPECT_EQ("C", Utf8(last.CopyCFString(0)));

    // Index -1 is C, which comes to the front while A and B keep their order.
    ASSERT_EQ(noErr, Serve('misc', 'actv', "'----':" WINDOW_OF_APP(-1)));
    EXPECT_EQ((std::vector<std::string>{"C", "A", "B"}), Titles());

    // Other events go to the windows of a range one by one: the last one selected ends in front.
    ASSERT_EQ(noErr, Serve('misc', 'actv',
                           "'----':obj{want:type(cwin), from:'null'(), form:rang, seld:rang{"
                           "star:obj{want:type(cwin), from:'ccnt'(), form:indx, seld:1},"
                           "stop:obj{want:type(cwin), from:'ccnt'(), form:indx, seld:2}}}"));
    EXPECT_EQ((std::vector<std::string>{"A", "C", "B"}), Titles());
    // C is second, and activating it makes the order C, A, B. The close below then hits A and B,
    // and the window opened first survives.
    ASSERT_EQ(noErr, Serve('misc', 'actv', "'----':" WINDOW_OF_APP(2)));

    ASSERT_EQ(noErr, Serve('core', 'clos',
                           "'----':obj{want:type(cwin), from:'null'(), form:rang, seld:rang{"
                           "star:obj{want:type(cwin), from:'ccnt'(), form:indx, seld:2},"
                           "stop:obj{want:type(cwin), from:'ccnt'(), form:indx, seld:3}}}, savo:enum('no  ')"));
    EXPECT_TRUE(windows[0]->IsOpened());   // C, in front
    EXPECT_FALSE(windows[1]->IsOpened());  // B
    EXPECT_FALSE(windows[2]->IsOpened());  // A
}

// Serves a 'Q*lt' search event to the range itself; the status it raises.
OSStatus SearchThroughRange(AEWindowRange* range, AEEventID id, const char* params) {
    CAETempDesc event;
    ProcessSerialNumber self{0, kCurrentProcess};
    EXPECT_EQ(noErr, AEBuildAppleEvent('Q*lt', id, typeProcessSerialNumber, &self, sizeof self,
                                       kAutoGenerateReturnID, kAnyTransactionID, event.Ptr(), nullptr, params));
    CAETempDesc reply;
    // An empty answer event, needed because a served event is made from an event and a reply
    // together.
    AEBuildAppleEvent('aevt', 'ansr', typeNull, nullptr, 0, kAutoGenerateReturnID, kAnyTransactionID, reply.Ptr(),
                      nullptr, "");
    AEDispatcher dispatcher;
    SmartPtr<TAEServerEvent> served = TAEServerEvent::New(*event.Ptr(), *reply.Ptr(), &dispatcher);
    AEResolveState target;
    // The target names the range as the container and asks for the container itself, so the event
    // is meant for the range and not for an object inside it.
    target.container = SmartPtr<AEValue>(range);
    target.key.SetSelf('cwin');
    // The handler is called directly, without the dispatcher's serving step, so a refusal arrives
    // as an Exception that ErrorOf can read.
    return ErrorOf([&] { range->HandleEvent(*served, target, 0, nullptr); });
}

// The search itself belongs to the application (tests/app/WindowRangeSearchTests.cpp).
TEST_F(ScriptableWindowTest, WithoutASearchARangeRefusesFindAndReplace) {
    OpenWithText("Only", CFSTR("apple"));
    // The bounds 1 and -1 take in the windows from first to last, however many are open.
    SmartPtr<AEWindowRange> range = AEWindowRange::New('cwin', 1, -1, 18, nullptr);
    EXPECT_EQ(-1708, SearchThroughRange(range.Get(), 'Find', "'----':“apple”"));
    EXPECT_EQ(-1708, SearchThroughRange(range.Get(), 'Repl', "'----':“apple”, Repl:“pear”"));
    // The refused replacement must not have touched the text.
    EXPECT_EQ("apple", Utf8(documents[0]->GetTextStorage()->CopyText(nullptr)));
}

}  // namespace
