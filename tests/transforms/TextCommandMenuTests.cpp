// The text view's menu commands send their events: the recorder gets the
// event as the menu built it, the application's dispatch receives it aimed
// at the window's selection, and running it on that selection leaves the
// right text; the recorded event replayed on the same text
// gives the same result.

#include "../scripting/InertApplication.h"
#include "scripting/TAEServerEvent.h"
#include "TextCommandTestSupport.h"

#include "AppleEvents/AERecording.h"
#include "AppleEvents/AESend.h"
#include "foundation/CPrefManager.h"
#include "scripting/CAEObjectSpecifier.h"
#include "textview/SingleRangeDocumentTextView.h"
#include "textview/TextViewCommands.h"
#include "transforms/TextCommandSenders.h"
#include "transforms/TextViewCommandEvents.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using transformtest::Units;
using transformtest::Utf8;

// An event as the dispatch received it or the recorder got it (a copy).
struct Captured {
    // Shared pointers let the list grow without copying the descriptors it holds.
    std::vector<std::shared_ptr<CAETempDesc>> events;
};
// The dispatch callback is a plain function that gets no pointer to the fixture, so it reaches the
// capture list and the window through these two globals. SetUp points them at the fixture's
// members and TearDown clears them before those members go away.
Captured* gExecuted = nullptr;
CWindow* gWindow = nullptr;

// The text object the window's selection stands for, as the object model
// hands it to the handler of an event aimed at the selection.
SmartPtr<CAEText> SelectionText() {
    // A selection can be a range object that hands out its text object, or a text object itself.
    // Without a window, or with another kind of selection, the result is an empty pointer.
    SmartPtr<AEValue> selection = gWindow ? gWindow->GetSelection() : SmartPtr<AEValue>();
    if (auto* range = dynamic_cast<TAETextSelectionRange*>(selection.Get()))
        return range->GetTextObject();
    return SmartPtr<CAEText>(dynamic_cast<CAEText*>(selection.Get()));
}

// Duplicates the descriptor, since the event passed to a callback belongs to its caller and can't
// be kept beyond the call.
std::shared_ptr<CAETempDesc> Copy(const AppleEvent& event) {
    auto copy = std::make_shared<CAETempDesc>();
    AEDuplicateDesc(&event, copy->Ptr());
    return copy;
}

// What the application's dispatch does with a text command: the handler of
// its table runs with the direct object resolved.
OSErr DispatchTextCommand(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    // The event is noted before its target is checked or a handler runs. The list therefore counts
    // events received, not events that succeeded, and a wait on it also ends for a refused one.
    if (gExecuted)
        gExecuted->events.push_back(Copy(*event));
    CAEDesc target;
    // Only the form of the target is checked here: it must be an object specifier that names a
    // property. The specifier isn't resolved; the text is taken straight from the window's
    // selection below.
    if (!CAERecord::Over(*event).GetParamDesc(keyDirectObject, target, typeWildCard, kAEFlagQuiet) ||
        CAEObjectSpecifier(*target.Ptr()).GetKeyForm() != formPropertyID)
        return errAENoSuchObject;
    // The local pointer holds the text object for the length of the handler call, which gets only
    // a raw pointer.
    SmartPtr<CAEText> text = SelectionText();
    // Only shifting and the three quote commands are handled. A test that sends another text
    // command needs a case here, or its event is answered as not handled.
    switch (TextCommandEventID(*event)) {
    case kAEShiftLines: return HandleShiftEvent(*event, *reply, text.Get());
    case kAEIncreaseQuoteLevel:
    case kAEDecreaseQuoteLevel:
    case kAEStripQuotes: return HandleQuoteEvent(*event, *reply, text.Get());
    default: return errAEEventNotHandled;
    }
}

class TextCommandMenu : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        // Kept so that TearDown can put it back; the application object is shared by whatever else
        // runs in the process.
        previous = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        InstallTextCommandSenders();
        // Set before the handler is installed, so the first event that arrives is already
        // captured.
        gExecuted = &executed;
        ASSERT_EQ(AEInstallEventHandler(kTextCommandEventClass, typeWildCard, DispatchTextCommand, 0, false), noErr);
        // The recorder holds a pointer to this fixture, so it must be replaced before the fixture
        // is destroyed. TearDown does that first.
        previousRecorder = AESetRecorder([this](const AppleEvent& event) { recorded.events.push_back(Copy(event)); });
        ASSERT_EQ(window.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, {100, 100, 400, 500}), noErr);
        window.Show();
        SelectWindow(window.GetWindowRef());
        // The window has to become active before the view is added and given the focus. The result
        // isn't looked at here; a window without a selection shows up in the last check of SetUp.
        testsupport::RunMainLoopUntil([&] { return window.IsActive(); });
        storage = CTextStorage::Create(nullptr);
        view = new SingleRangeDocumentTextView(&window, storage.Get(), nullptr, true, true);
        view->SetFrame(Rect(0, 0, 300, 400));
        view->InitPEView();
        window.GetViewManager()->AddView(view, nullptr, nullptr, true);
        window.GetViewManager()->EnsureFocus();
        gWindow = &window;
        // The tests aim events at the window's selection, so setting up ends only when the window
        // has one to offer.
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return bool(window.GetSelection()); }));
    }
    // Takes back what SetUp installed in the process: the recorder, the handler, the two globals,
    // the view class's command sender and the application. One left behind would point into a
    // fixture that no longer exists.
    void TearDown() override {
        AESetRecorder(previousRecorder);
        AERemoveEventHandler(kTextCommandEventClass, typeWildCard, DispatchTextCommand, false);
        gExecuted = nullptr;
        gWindow = nullptr;
        CTextView::SetTextCommandSender(nullptr);
        AEValue::SetApplication(previous.Get());
    }
    void SetText(const std::string& text, SInt32 start, SInt32 end) {
        // The text is replaced first, as the offsets of the selection refer to the new text.
        const ObjectRef<CFStringRef> string = Adopt(CreateStringFromUnits(Units(text)));
        storage->SetText(string.Get());
        view->SetSelection(start, end, -1, false, true);
    }
    std::string Text() {
        OSStatus err = noErr;
        const ObjectRef<CFStringRef> all = Adopt(storage->CopyText(&err));
        return Utf8(CFStringGetU16(all.Get()));
    }
    // The command's status once the dispatch has run the events it sent.
    int Obey(UInt32 command) {
        int result = noErr;
        // The number of events the recorder gained during the command is the number the dispatch
        // still has to receive. A command that records nothing therefore doesn't wait.
        const size_t before = recorded.events.size();
        EXPECT_TRUE(view->ObeyCommand(command, &result));
        WaitForDispatch(recorded.events.size() - before);
        return result;
    }
    void WaitForDispatch(size_t more) {
        // Counted from the events already dispatched at this moment, so it must be called before
        // the main loop delivers the new ones. An event handled while it was being sent would be
        // counted as old, and the wait would then expect one too many.
        const size_t expected = executed.events.size() + more;
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return executed.events.size() >= expected; }));
    }

    SmartPtr<AEValue> previous;
    SmartPtr<InertApplication> application;
    AERecorder previousRecorder;
    Captured executed;
    Captured recorded;
    CWindow window;
    SmartPtr<CTextStorage> storage;
    SingleRangeDocumentTextView* view = nullptr;
};

OSType EnumOf(const CAETempDesc& event, AEKeyword key) {
    return CAERecord::Over(*const_cast<CAETempDesc&>(event).Ptr()).GetEnum(key, 0, kAEFlagQuiet);
}

// The selection from 0 to 3 ends behind "b" and before its line feed. The second line is still
// shifted as a whole, while "c" is not touched.
TEST_F(TextCommandMenu, ShiftRightByOneSpaceIsRecordedAimedAtTheWindowsSelection) {
    SetText("a\nb\nc\n", 0, 3);
    ASSERT_EQ(Obey(kCmdShiftRightOneSpace), noErr);
    ASSERT_EQ(recorded.events.size(), 1u);
    ASSERT_EQ(executed.events.size(), 1u);
    const CAETempDesc& event = *recorded.events[0];
    EXPECT_EQ(TextCommandEventID(*event.Ptr()), kAEShiftLines);
    EXPECT_EQ(EnumOf(event, keyShiftDirection), OSType(kShiftRight));
    EXPECT_TRUE(CAERecord::Over(*recorded.events[0]->Ptr()).GetBoolean(keyShiftBySpace, false, kAEFlagQuiet));
    CAEDesc target;
    ASSERT_TRUE(CAERecord::Over(*recorded.events[0]->Ptr()).GetParamDesc(keyDirectObject, target, typeWildCard,
                                                                          kAEFlagQuiet));
    CAEObjectSpecifier specifier(*target.Ptr());
    EXPECT_EQ(specifier.GetKeyForm(), formPropertyID);
    // The dispatch ran it on the selection's whole lines, one step.
    EXPECT_EQ(Text(), " a\n b\nc\n");
    // The undo step keeps its own reference to the name. The copy gives Adopt a string of its own
    // to release.
    EXPECT_EQ(Utf8(CFStringGetU16(Adopt(CFStringCreateCopy(nullptr, storage->GetNewestUndoStep()->kind)).Get())),
              "Shift");
}

// With only a caret at 1, the command works on the line around it and leaves "two" alone. The
// second command runs on the selection the first one left, and finds the same line again.
TEST_F(TextCommandMenu, QuoteLevelsFromTheMenuUseAGreaterThanSignAndASpace) {
    SetText("one\ntwo\n", 1, 1);
    ASSERT_EQ(Obey(kCmdIncreaseQuoteLevel), noErr);
    EXPECT_EQ(Text(), "> one\ntwo\n");
    ASSERT_EQ(Obey(kCmdDecreaseQuoteLevel), noErr);
    EXPECT_EQ(Text(), "one\ntwo\n");
    ASSERT_EQ(recorded.events.size(), 2u);
    EXPECT_EQ(TextCommandEventID(*recorded.events[0]->Ptr()), kAEIncreaseQuoteLevel);
}

TEST_F(TextCommandMenu, ARecordedCommandReplayedGivesTheSameText) {
    SetText("  x\n  y\n", 0, 8);
    ASSERT_EQ(Obey(kCmdShiftRight), noErr);
    const std::string byMenu = Text();
    ASSERT_FALSE(recorded.events.empty());
    // The recorded event names the selection and not the text it once covered. Text and selection
    // must both be set back, or the replay would work on lines that are already shifted.
    SetText("  x\n  y\n", 0, 8);
    CAETempDesc reply;
    // With kAENoReply the send returns without waiting for the handler, so the text may be read
    // only after the main loop has delivered the event. Nothing is added to the recorder's count
    // to wait on, hence the fixed 1 below.
    ASSERT_EQ(AESend(recorded.events.back()->Ptr(), reply.Ptr(), kAENoReply, kAENormalPriority, kAEDefaultTimeout,
                     nullptr, nullptr),
              noErr);
    WaitForDispatch(1);
    EXPECT_EQ(Text(), byMenu);
    EXPECT_EQ(byMenu, "\t  x\n\t  y\n");
}

}  // namespace

namespace {

// The exchange commands change the text directly and send no event, so there is no dispatch to
// wait for and the recorder stays empty. At the end of the line "xab" the two characters before
// the caret are swapped; at the end of "one two" the last two words are.
TEST_F(TextCommandMenu, ExchangeRunsAtOnceAsOneUndoStep) {
    SetText("xab\nz", 3, 3);
    int result = noErr;
    ASSERT_TRUE(view->ObeyCommand(kCmdExchangeCharacters, &result));
    EXPECT_EQ(result, noErr);
    EXPECT_EQ(Text(), "xba\nz");
    SetText("one two", 7, 7);
    ASSERT_TRUE(view->ObeyCommand(kCmdExchangeWords, &result));
    EXPECT_EQ(Text(), "two one");
    // A caret inside a word has no two words to exchange. The command still counts as obeyed, but
    // its result is a cancel and the text stays.
    SetText("onetwo", 3, 3);
    ASSERT_TRUE(view->ObeyCommand(kCmdExchangeWords, &result));
    EXPECT_EQ(result, userCanceledErr);
    EXPECT_EQ(Text(), "onetwo");
    EXPECT_TRUE(recorded.events.empty());
}

}  // namespace

namespace {

// The caret at 5 is between "1" and "]". The first call selects what the brackets enclose, 4 to 5,
// and the second what the parentheses enclose, 2 to 6. No pair lies further out, so the third
// leaves the selection as it is.
TEST_F(TextCommandMenu, BalanceFromTheMenuSelectsThePairsOutward) {
    SetText("f(a[1])", 5, 5);
    const auto selected = [&] {
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        // The selection counts UTF-16 units and the string holds UTF-8 bytes; the offsets agree
        // only because the text is ASCII.
        return Text().substr(size_t(start), size_t(end - start));
    };
    ASSERT_EQ(Obey(kCmdBalance), noErr);
    EXPECT_EQ(selected(), "1");
    ASSERT_EQ(Obey(kCmdBalance), noErr);
    EXPECT_EQ(selected(), "a[1]");
    ASSERT_EQ(Obey(kCmdBalance), noErr);
    EXPECT_EQ(selected(), "a[1]");
}

}  // namespace
