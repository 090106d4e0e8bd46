// A window's answers to the toolbox's events and its menu commands, on real
// windows of the offscreen platform with synthetic events: keys with and
// without a text view, click activation, instant help tags while Option is
// held, recorded moves, the Command-click zoom, moving the document to the
// Trash, saving a copy and the close question. Printing is the text view's
// (tests/textview/WindowPrintingTests.cpp).

#include "AppleEvents/AEEventHandlers.h"
#include "../scripting/InertApplication.h"
#include "TestSupport.h"
#include "AppleEvents/AERecording.h"
#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HelpTags.h"
#include "HIToolbox/MacWindowInternal.h"
#include "HIToolbox/WindowEvents.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/Exception.h"
#include "documents/CTextDocument.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/CTextStorage.h"
#include "windows/AlertSheets.h"
#include "windows/CView.h"
#include "windows/CWindow.h"
#include "windows/FrontTextView.h"

#include "CommandStatusRecorder.h"
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <QWidget>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {
using testsupport::ReadFile;
using testsupport::WriteFile;
using testsupport::FileURL;

// Sends synthetic Carbon events and menu commands to windows and checks the returned status as
// well as the effect. WindowEvent builds and sends one event, SelfEvents catches Apple events in
// place of their real handlers, recorders collect the recorded ones, and StModalResponder answers
// questions. Some results arrive only once the main loop has run, so the tests turn it before
// looking. EventWindow notes each key that reaches it and reports it as handled, and TextLikeView
// plays the focused text view. The tests close their windows without saving, and the fixture puts
// an inert application in place meanwhile.
class EventWindow : public CWindow {
public:
    EventWindow() : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), true, nullptr) {}
    bool HandleKeyDown(UniChar character, UInt32, UInt32, double) override {
        keys.push_back(char(character));
        return true;
    }
    std::string keys;
};

// A focusable view that plays the text view: it takes text input and has a
// selection.
class TextLikeView : public CView, public MFrontTextView {
public:
    explicit TextLikeView(CWindow* window) : CView(window) { SetFrame(Rect(0, 0, 200, 300)); }
    void Draw(CGContextRef) override {}
    bool CanTakeFocus() override { return true; }
    bool HasNonEmptySelection() override { return selection; }
    bool HasMultipleSelection() override { return false; }
    OSStatus HandleTextInputEvent(EventHandlerCallRef, EventRef) override {
        ++textInputs;
        return noErr;
    }
    // Without a tag the outputs stay untouched. With one, the text is created for the call, so a
    // reference goes out with it, and the whole frame becomes the tag's area.
    bool GetHelpTagContent(FloatPoint, CFStringRef* mainText, CFStringRef*, Rect* area, short*) override {
        if (!helpTag)
            return false;
        *mainText = CFStringCreateCopy(nullptr, CFSTR("A tag"));
        *area = GetFrame();
        return true;
    }
    bool selection = false;
    bool helpTag = false;
    int textInputs = 0;
};

// Uses EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
// void.
SmartPtr<EventWindow> OpenWindow() {
    SmartPtr<EventWindow> window(new EventWindow);
    EXPECT_TRUE(window->Open(nullptr));
    return window;
}

TextLikeView* AddTextView(CWindow* window) {
    auto* view = new TextLikeView(window);
    window->GetViewManager()->AddView(view, nullptr, nullptr, true);
    // Focus is settled after the view is added, when there is a view that can take it; text input
    // is then expected to reach that view.
    window->GetViewManager()->EnsureFocus();
    return view;
}

// A window event with the window as its direct object, and the status of
// sending it to the window.
class WindowEvent {
public:
    WindowEvent(CWindow* window, EventClass eventClass, UInt32 kind) : fWindow(window->GetWindowRef()) {
        CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeUserEvent, &fEvent);
        // The window is only the default direct object. Setting the same parameter again replaces
        // it, as the test of the close command does with its HICommand.
        SetEventParameter(fEvent, kEventParamDirectObject, typeWindowRef, sizeof fWindow, &fWindow);
    }
    ~WindowEvent() { ReleaseEvent(fEvent); }
    // The size is taken from the C++ type of the value, so that type has to match the Carbon
    // parameter type; this is why callers write UInt32(0) and not a plain 0.
    template <class T> WindowEvent& Set(EventParamName name, EventParamType type, const T& value) {
        SetEventParameter(fEvent, name, type, sizeof value, &value);
        return *this;
    }
    // The status is dropped and the value starts zeroed, so a missing parameter reads as zero. A
    // test that must tell the two apart needs a starting value other than zero.
    template <class T> T Get(EventParamName name, EventParamType type) const {
        T value{};
        GetEventParameter(fEvent, name, type, nullptr, sizeof value, nullptr, &value);
        return value;
    }
    bool Has(EventParamName name) const {
        return GetEventParameter(fEvent, name, typeWildCard, nullptr, 0, nullptr, nullptr) == noErr;
    }
    // Returns what the handlers answered; eventNotHandledErr means that none of them took the
    // event.
    OSStatus Send() { return SendEventToEventTarget(fEvent, GetWindowEventTarget(fWindow)); }
    EventRef Ref() const { return fEvent; }

private:
    WindowRef fWindow;
    EventRef fEvent = nullptr;
};

// The character goes in both as a Mac character and as Unicode. One number serves for both as long
// as it is ASCII, such as 'x'.
WindowEvent& KeyParameters(WindowEvent& event, char character) {
    const UniChar unicode = UniChar(character);
    return event.Set(kEventParamKeyCode, typeUInt32, UInt32(0))
        .Set(kEventParamKeyModifiers, typeUInt32, UInt32(0))
        .Set(kEventParamKeyMacCharCodes, typeChar, character)
        .Set(kEventParamKeyUnicodes, typeUnicodeText, unicode);
}

// The Apple events the application sends itself, recorded instead of done.
class SelfEvents {
public:
    // The handlers receive the address of this object as their refcon, so it has to stay in place
    // until the destructor has removed them.
    explicit SelfEvents(std::vector<std::pair<AEEventClass, AEEventID>> kinds) : fKinds(std::move(kinds)) {
        // Goes over the member and not the parameter, whose contents have been moved away by now.
        for (auto [eventClass, eventID] : fKinds)
            AEInstallEventHandler(eventClass, eventID, Handler, this, false);
    }
    ~SelfEvents() {
        // The handlers go first, so no further event can be added while the collected ones are
        // disposed of.
        for (auto [eventClass, eventID] : fKinds)
            AERemoveEventHandler(eventClass, eventID, Handler, false);
        for (AEDesc& event : events)
            AEDisposeDesc(&event);
    }
    static OSErr Handler(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
        auto* self = static_cast<SelfEvents*>(refcon);
        AEDesc copy;
        // The event belongs to the sender and lasts only for the call, so a duplicate is kept.
        // Returning noErr makes it count as handled although nothing was done.
        AEDuplicateDesc(event, &copy);
        self->events.push_back(copy);
        return noErr;
    }
    std::vector<AEDesc> events;

private:
    std::vector<std::pair<AEEventClass, AEEventID>> fKinds;
};

// Gives 0 both for a missing parameter and for one that is no enumeration, so a test that expects
// absence asks HasParameter too.
OSType EnumParameter(const AEDesc& event, AEKeyword key) {
    OSType value = 0;
    DescType type = 0;
    Size size = 0;
    return AEGetParamPtr(&event, key, typeEnumerated, &type, &value, sizeof value, &size) == noErr ? value : 0;
}

// Asks only for type and size, so a parameter of whatever type counts as present.
bool HasParameter(const AEDesc& event, AEKeyword key) {
    DescType type = 0;
    Size size = 0;
    return AESizeOfParam(&event, key, &type, &size) == noErr;
}

// A text document of a file, saving its copies into another folder.
class FileDocument : public CTextDocument {
public:
    static SmartPtr<FileDocument> Open(const fs::path& path) {
        SmartPtr<FileDocument> document(new FileDocument);
        FileURL url(path);
        AEFileRecord file((NSURL*)(CFURLRef)url);
        document->OpenFromFile(file, nullptr);
        return document;
    }
    CFURLRef CopyDefaultSaveDirectory() override {
        if (saveFolder.empty())
            return CTextDocument::CopyDefaultSaveDirectory();
        FileURL url(saveFolder);
        // Callers of a Copy function expect a reference of their own, and the local url gives up
        // its hold on return, hence the retain. An empty saveFolder leaves the choice to the base
        // class.
        return static_cast<CFURLRef>(CFRetain((CFURLRef)url));
    }
    fs::path saveFolder;
};

// Lies below the temporary home, so the tests look for trashed files there and not in the user's
// own Trash.
fs::path TrashFiles() { return testsupport::TemporaryHome() / ".local/share/Trash/files"; }

// Finds the first button that begins with the prefix, or -1 if there is none. "Save" therefore
// does not match "Don't Save", and "Don" finds that button whichever apostrophe its title uses.
int ButtonTitled(const ModalQuestion& question, const std::string& prefix) {
    for (size_t index = 0; index < question.buttons.size(); ++index)
        if (question.buttons[index].rfind(prefix, 0) == 0)
            return int(index);
    return -1;
}

class WindowEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
    }
    void TearDown() override { AEValue::SetApplication(previous.Get()); }
    SmartPtr<AEValue> previous;
    SmartPtr<InertApplication> application;
};

}  // namespace

TEST_F(WindowEventTest, RawKeysGoToTheWindowOnlyWithoutATextView) {
    struct Case {
        const char* name;
        bool textView;
        OSStatus rawKey;
        OSStatus textInput;
    } cases[] = {{"without a text view", false, noErr, eventNotHandledErr},
                 {"with a text view", true, eventNotHandledErr, noErr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPtr<EventWindow> window = OpenWindow();
        TextLikeView* view = c.textView ? AddTextView(window.Get()) : nullptr;
        WindowEvent key(window.Get(), kEventClassKeyboard, kEventRawKeyDown);
        // With a text view the window has to leave the raw key unhandled, since that is what lets
        // the toolbox go on to text input. The text input event sent next must then reach the view
        // exactly once.
        EXPECT_EQ(KeyParameters(key, 'x').Send(), c.rawKey);
        EXPECT_EQ(window->keys, c.textView ? "" : "x");
        WindowEvent text(window.Get(), kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
        EXPECT_EQ(text.Send(), c.textInput);
        if (view) {
            EXPECT_EQ(view->textInputs, 1);
        }
        window->Close(kAESaveOptionDontSave, nullptr);
    }
}

TEST_F(WindowEventTest, AClickIntoTheContentActivatesTheWindowAndIgnoresTheClick) {
    struct Case {
        const char* name;
        WindowPartCode part;
        OSStatus status;
        ClickActivationResult activation;
    } cases[] = {{"content", inContent, noErr, kActivateAndIgnoreClick},
                 {"title bar", inDrag, eventNotHandledErr, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPtr<EventWindow> window = OpenWindow();
        // None of the answers the window could give here, so reading 99 afterwards shows that the
        // parameter was not written. That is expected for the title bar, where the event stays
        // unhandled.
        const ClickActivationResult untouched = 99;
        WindowEvent ask(window.Get(), kEventClassWindow, kEventWindowGetClickActivation);
        ask.Set(kEventParamWindowPartCode, typeWindowPartCode, c.part)
            .Set(kEventParamMouseLocation, typeHIPoint, HIPoint{200, 200})
            .Set(kEventParamKeyModifiers, typeUInt32, UInt32(0))
            .Set(kEventParamClickActivation, typeClickActivationResult, untouched);
        EXPECT_EQ(ask.Send(), c.status);
        EXPECT_EQ(ask.Get<ClickActivationResult>(kEventParamClickActivation, typeClickActivationResult),
                  c.activation);
        window->Close(kAESaveOptionDontSave, nullptr);
    }
}

TEST_F(WindowEventTest, OptionOverAViewWithAHelpTagShowsTagsAtOnceUntilItIsReleased) {
    SmartPtr<EventWindow> window = OpenWindow();
    TextLikeView* view = AddTextView(window.Get());
    view->helpTag = true;
    // A delay that differs from zero, so both the switch to instant tags and the return to the old
    // value can be seen.
    ASSERT_EQ(HMSetTagDelay(700), noErr);
    const HIPoint inside = ConvertContentPointToScreen(window->GetWindowRef(), HIPoint{50, 50});
    // Sets the modifiers and the mouse position as the current input state before sending the
    // event, since the view is found by where the mouse is. The result is the tag delay
    // afterwards; it starts at -1, so a failed query cannot pass for 0.
    auto modifiersChanged = [&](UInt32 modifiers) {
        NoteInputState(modifiers, 0, inside, true);
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyModifiersChanged, 0, kEventAttributeUserEvent, &event);
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
        Duration delay = -1;
        HMGetTagDelay(&delay);
        return delay;
    };
    EXPECT_EQ(modifiersChanged(optionKey), 0);
    // A repeated Option event must not save the delay again: it would then remember 0, and the
    // release below would not bring back 700.
    EXPECT_EQ(modifiersChanged(optionKey), 0);
    EXPECT_EQ(modifiersChanged(0), 700);

    // Without a tag under the mouse the delay stays.
    view->helpTag = false;
    // Without a tag, Option does not shorten the delay, and the release that follows has nothing
    // to restore.
    EXPECT_EQ(modifiersChanged(optionKey), 700);
    EXPECT_EQ(modifiersChanged(0), 700);

    // The window's tag callback answers with the view's text at screen coordinates.
    view->helpTag = true;
    HMContentProvidedType provided = kHMContentNotProvided;
    HMHelpContentRec content;
    // A Point lists v before h, so y comes first.
    ASSERT_EQ(HMRequestWindowHelpContent(window->GetWindowRef(), Point{SInt16(inside.y), SInt16(inside.x)}, &provided,
                                         &content),
              noErr);
    EXPECT_EQ(provided, kHMContentProvided);
    EXPECT_EQ(content.version, kMacHelpVersion);
    ASSERT_EQ(content.content[kHMMinimumContentIndex].contentType, kHMCFStringContent);
    EXPECT_EQ(CFStringGetUTF8(content.content[kHMMinimumContentIndex].tagCFString), "A tag");
    // The view starts at the corner of the content, so the hot rectangle must begin where the
    // content's (0, 0) lies on the screen.
    const HIPoint origin = ConvertContentPointToScreen(window->GetWindowRef(), HIPoint{0, 0});
    EXPECT_EQ(content.absHotRect.left, SInt16(origin.x));
    EXPECT_EQ(content.absHotRect.top, SInt16(origin.y));
    // Disposing also resets the content type to none, which the next check reads.
    EXPECT_EQ(HMDisposeWindowHelpContent(window->GetWindowRef(), &content), noErr);
    EXPECT_EQ(content.content[kHMMinimumContentIndex].contentType, kHMNoContent);
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(WindowEventTest, AResizeIsRecordedAsOneSetOfTheBoundsThatIsNotCarriedOut) {
    // Takes the place of the handler for setting data, so a bounds event that was carried out and
    // not merely recorded would end up here.
    SelfEvents carriedOut({{'core', 'setd'}});
    std::vector<AEDesc> recorded;
    // The recorder writes into the local vector, so the previous one has to be put back before the
    // test ends. Each event is duplicated because it is passed in only for the call.
    AERecorder previous = AESetRecorder([&](const AppleEvent& event) {
        AEDesc copy;
        AEDuplicateDesc(&event, &copy);
        recorded.push_back(copy);
    });
    const fs::path path = testsupport::MakeTemporaryFolder("resize") / "moved.txt";
    WriteFile(path, "text\n");
    SmartPtr<FileDocument> document = FileDocument::Open(path);
    SmartPtr<EventWindow> window = OpenWindow();
    window->ShowDocument(document.Get(), false);
    WindowEvent resized(window.Get(), kEventClassWindow, kEventWindowResizeCompleted);
    resized.Send();
    QDRect structure = {};
    GetWindowBounds(window->GetWindowRef(), kWindowStructureRgn, &structure);
    // Gives events that were put off the time to arrive, both for the recorder and for the
    // handler, before their numbers are checked.
    RunMainLoopFor(std::chrono::milliseconds(20));
    AESetRecorder(std::move(previous));

    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_TRUE(carriedOut.events.empty());
    QDRect data = {};
    DescType type = 0;
    Size size = 0;
    // The recorded rectangle is that of the structure region, frame and title bar included, and
    // not that of the content.
    ASSERT_EQ(AEGetParamPtr(&recorded[0], AEKeyword('data'), typeQDRectangle, &type, &data, sizeof data, &size), noErr);
    EXPECT_EQ(data.top, structure.top);
    EXPECT_EQ(data.left, structure.left);
    EXPECT_EQ(data.bottom, structure.bottom);
    EXPECT_EQ(data.right, structure.right);
    AEDesc target = {typeNull, nullptr};
    // The object specifier is asked for as a record, so that the code of the property it names can
    // be read by key.
    ASSERT_EQ(AEGetParamDesc(&recorded[0], keyDirectObject, typeAERecord, &target), noErr);
    OSType property = 0;
    ASSERT_EQ(AEGetKeyPtr(&target, keyAEKeyData, typeType, &type, &property, sizeof property, &size), noErr);
    EXPECT_EQ(property, OSType('pbnd'));
    AEDisposeDesc(&target);
    for (AEDesc& event : recorded)
        AEDisposeDesc(&event);
    // The document keeps the new bounds with its state.
    EXPECT_TRUE(document->IsModified());
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(WindowEventTest, CommandClickingTheZoomBoxAsksForTheLargestSize) {
    struct Case {
        const char* name;
        UInt32 modifiers;
        OSStatus idealSize;
        OSStatus standardState;
    } cases[] = {{"Command-click", cmdKey, noErr, eventNotHandledErr},
                 {"plain click", 0, eventNotHandledErr, noErr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPtr<EventWindow> window = OpenWindow();
        // Both answers are collected through this struct: the handler is a plain function that
        // cannot capture, so it receives the address as its user data.
        struct Answers {
            CWindow* window;
            OSStatus idealSize = 0, standardState = 0;
            Point dimensions = {0, 0};
            HIRect state = {};
        } answers{window.Get()};
        EventHandlerRef handler = nullptr;
        static const EventTypeSpec kDown[] = {{kEventClassMouse, kEventMouseDown}};
        // The two questions are sent from inside the mouse-down handler, while the click is the
        // event in progress, because the answers depend on its modifiers. A Command-click gets an
        // ideal size and no standard state; a plain click gets the reverse.
        InstallWindowEventHandler(
            window->GetWindowRef(),
            [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
                auto* a = static_cast<Answers*>(data);
                WindowEvent ideal(a->window, kEventClassWindow, kEventWindowGetIdealSize);
                a->idealSize = ideal.Send();
                a->dimensions = ideal.Get<Point>(kEventParamDimensions, typeQDPoint);
                WindowEvent standard(a->window, kEventClassWindow, kEventWindowGetIdealStandardState);
                a->standardState = standard.Send();
                a->state = standard.Get<HIRect>(kEventParamBounds, typeHIRect);
                return noErr;
            },
            1, kDown, &answers, &handler);
        WindowEvent click(window.Get(), kEventClassMouse, kEventMouseDown);
        click.Set(kEventParamWindowPartCode, typeWindowPartCode, WindowPartCode(inZoomOut))
            .Set(kEventParamKeyModifiers, typeUInt32, c.modifiers);
        click.Send();
        // The handler holds the address of answers, so it is removed before that goes out of
        // scope.
        RemoveEventHandler(handler);
        EXPECT_EQ(answers.idealSize, c.idealSize);
        EXPECT_EQ(answers.standardState, c.standardState);
        if (c.idealSize == noErr) {
            // The largest value a signed 16-bit coordinate can hold, so the ideal size sets no
            // practical limit.
            EXPECT_EQ(answers.dimensions.h, 32767);
            EXPECT_EQ(answers.dimensions.v, 32767);
        } else {
            // For the plain click the height must equal that of the window's own standard frame;
            // the width is only required to be positive.
            const Rect frame = window->GetStandardFrame(nullptr);
            EXPECT_GT(answers.state.size.width, 0);
            EXPECT_FLOAT_EQ(float(answers.state.size.height), frame.bottom - frame.top);
        }
        window->Close(kAESaveOptionDontSave, nullptr);
    }
}

TEST_F(WindowEventTest, MovingToTheTrashAsksWithTheMessageOfTheDocumentsState) {
    struct Case {
        const char* name;
        bool dirty;
        const char* message;
        bool expectNoSave;
    } cases[] = {{"clean", false, "The document will close", false}, {"dirty", true, "The document has unsaved", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = testsupport::MakeTemporaryFolder("trash");
        // Each case has its own file name, such as "clean notes.txt", so the second file does not
        // meet the first in the Trash.
        const fs::path path = folder / (std::string(c.name) + " notes.txt");
        WriteFile(path, "some text\n");
        SmartPtr<FileDocument> document = FileDocument::Open(path);
        document->SetDirty(c.dirty);
        SmartPtr<EventWindow> window = OpenWindow();
        window->ShowDocument(document.Get(), false);
        SelfEvents closes({{'core', 'clos'}});

        std::vector<std::string> asked;
        // Captured by reference, so changing it later changes what the responder answers to the
        // next question.
        int answer = 1;  // Cancel first
        StModalResponder responder([&](const ModalQuestion& question) {
            asked.push_back(question.informativeText);
            return answer;
        });
        int result = 0;
        ASSERT_TRUE(window->ObeyCommand(118, &result));
        // The question may come only from the main loop, after ObeyCommand has returned, so the
        // test waits for it. The short run that follows gives a wrongly sent close event time to
        // show up.
        ASSERT_TRUE(RunMainLoopUntil([&] { return !asked.empty(); }, std::chrono::seconds(2)));
        RunMainLoopFor(std::chrono::milliseconds(20));
        EXPECT_EQ(asked[0].rfind(c.message, 0), 0u) << asked[0];
        EXPECT_TRUE(fs::exists(path));
        EXPECT_TRUE(closes.events.empty());

        answer = 0;  // Move to Trash
        // After Cancel the file and the window are still there, so the same command can ask again
        // and this time go through.
        window->ObeyCommand(118, &result);
        ASSERT_TRUE(RunMainLoopUntil([&] { return !closes.events.empty(); }, std::chrono::seconds(2)));
        EXPECT_FALSE(fs::exists(path));
        EXPECT_TRUE(fs::exists(TrashFiles() / path.filename()));
        // A dirty document is closed with 'no  ', since its unsaved changes were already part of
        // the question. For a clean one the parameter is absent, which the next check confirms,
        // because 0 alone could also mean another type.
        EXPECT_EQ(EnumParameter(closes.events[0], 'savo'), c.expectNoSave ? OSType('no  ') : OSType(0));
        EXPECT_EQ(HasParameter(closes.events[0], 'savo'), c.expectNoSave);
        window->Close(kAESaveOptionDontSave, nullptr);
    }
}

TEST_F(WindowEventTest, DraggingACleanDocumentsProxyToTheTrashDoesNotAsk) {
    const fs::path folder = testsupport::MakeTemporaryFolder("proxy");
    const fs::path path = folder / "dragged.txt";
    WriteFile(path, "text\n");
    SmartPtr<FileDocument> document = FileDocument::Open(path);
    SmartPtr<EventWindow> window = OpenWindow();
    window->ShowDocument(document.Get(), false);
    SelfEvents closes({{'core', 'clos'}});
    int asked = 0;
    // Would answer Cancel, so an unwanted question would show in the count and also leave the file
    // where it was.
    StModalResponder responder([&](const ModalQuestion&) {
        ++asked;
        return 1;
    });
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    // The window learns of the drop in the Trash from the delete action set on the finished drag.
    ASSERT_EQ(SetDragDropAction(drag, kDragActionDelete), noErr);
    WindowEvent ended(window.Get(), kEventClassWindow, kEventWindowProxyEndDrag);
    EXPECT_EQ(ended.Set(kEventParamDragRef, typeDragRef, drag).Send(), noErr);
    // The event refers to the drag, so it is disposed of only after sending.
    DisposeDrag(drag);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(TrashFiles() / "dragged.txt"));
    // Checked without turning the main loop: the close event must have been sent by the time Send
    // returns.
    ASSERT_EQ(closes.events.size(), 1u);
    EXPECT_FALSE(HasParameter(closes.events[0], 'savo'));

    // A drag elsewhere: the document follows its proxy to the new place.
    const fs::path moved = folder / "moved.txt";
    // The window is still open, because the close event was only collected. The new file has to
    // exist before an FSRef to it can be made.
    WriteFile(moved, "text\n");
    FSRef movedRef;
    FileURL movedURL(moved);
    ASSERT_TRUE(CFURLGetFSRef((CFURLRef)movedURL, &movedRef));
    ASSERT_EQ(HIWindowSetProxyFSRef(window->GetWindowRef(), &movedRef), noErr);
    // Carries no drag this time, so the window has to find the new place from its proxy, which now
    // refers to moved.txt.
    WindowEvent elsewhere(window.Get(), kEventClassWindow, kEventWindowProxyEndDrag);
    EXPECT_EQ(elsewhere.Send(), noErr);
    CFURLRef bound = window->CopyDocumentURL();
    ASSERT_NE(bound, nullptr);
    EXPECT_NE(CFStringGetUTF8(CFURLGetString(bound)).find("moved.txt"), std::string::npos);
    CFRelease(bound);
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(WindowEventTest, CommandsAreEnabledByTheStateOfTheDocumentAndWindow) {
    const fs::path folder = testsupport::MakeTemporaryFolder("status");
    WriteFile(folder / "file.txt", "text\n");
    CommandStatusRecorder commands;
    enum DocumentState { kNone, kUntitled, kClean, kDirty };
    // Each row sets up one state and names one command. 'save' and 'rvrt' need a dirty document,
    // 'svas' and 124 need a document at all, and 118 needs one that has a file.
    struct Case {
        const char* name;
        UInt32 command;
        DocumentState document;
        bool textView;
        bool selection;
        bool enabled;
    } cases[] = {
        {"save a clean file", 'save', kClean, false, false, false},
        {"save a dirty file", 'save', kDirty, false, false, true},
        {"revert a dirty file", 'rvrt', kDirty, false, false, true},
        {"revert a clean file", 'rvrt', kClean, false, false, false},
        {"save as without a document", 'svas', kNone, false, false, false},
        {"save as an untitled document", 'svas', kUntitled, false, false, true},
        {"trash a file", 118, kClean, false, false, true},
        {"trash an untitled document", 118, kUntitled, false, false, false},
        {"save a copy", 124, kUntitled, false, false, true},
        {"save a copy without a document", 124, kNone, false, false, false},
        {"zoom a document window", 'zoom', kNone, false, false, true},
        // The views print through the text view's printing, which is not installed here.
        {"print a view without printing", 'prnt', kClean, true, false, false},
        {"print a selection without printing", 115, kClean, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPtr<EventWindow> window = OpenWindow();
        SmartPtr<CTextDocument> document;
        // With kNone the pointer stays null and the window shows no document.
        if (c.document == kUntitled)
            document = CTextDocument::New();
        else if (c.document != kNone)
            document = SmartPtr<CTextDocument>(FileDocument::Open(folder / "file.txt").Get());
        if (document) {
            // Set after opening, so the case alone decides whether the document counts as changed.
            document->SetDirty(c.document == kDirty);
            window->ShowDocument(document.Get(), false);
        }
        if (c.textView)
            AddTextView(window.Get())->selection = c.selection;
        HICommandExtended command;
        command.commandID = c.command;
        // The status call returns noErr for disabled commands as well; whether a command is
        // enabled is read from the recorder.
        EXPECT_EQ(window->GetCommandStatus(&command, 0), noErr);
        EXPECT_EQ(commands.IsCommandEnabled(c.command), c.enabled);
        window->Close(kAESaveOptionDontSave, nullptr);
    }
}

TEST_F(WindowEventTest, SavingACopyWritesTheTextWithThePermissionsOfTheOriginal) {
    const fs::path folder = testsupport::MakeTemporaryFolder("original");
    const fs::path copies = testsupport::MakeTemporaryFolder("copies");
    const fs::path path = folder / "letter.txt";
    WriteFile(path, "Dear reader\n");
    // Unlike the 0644 that a new file gets under the usual umask of 022, so finding 0640 on the
    // copy shows that the permissions were carried over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    SmartPtr<FileDocument> document = FileDocument::Open(path);
    document->saveFolder = copies;
    // A file of the same name is already there, so the save must replace its contents and not stop
    // at it.
    WriteFile(copies / "letter.txt", "an older copy\n");
    SmartPtr<EventWindow> window = OpenWindow();
    window->ShowDocument(document.Get(), false);
    std::string asked;
    StModalResponder responder([&](const ModalQuestion& question) {
        asked = question.informativeText;
        // Picks the button by its title, so the test does not depend on the order of the buttons.
        return ButtonTitled(question, "Save");
    });
    int result = 0;
    EXPECT_TRUE(window->ObeyCommand(124, &result));
    EXPECT_EQ(asked, "letter.txt");
    EXPECT_EQ(ReadFile(copies / "letter.txt"), "Dear reader\n");
    struct stat info = {};
    ASSERT_EQ(stat((copies / "letter.txt").c_str(), &info), 0);
    // The mask drops the bits for the file type and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The document still belongs to its own file.
    CFURLRef own = window->CopyDocumentURL();
    ASSERT_NE(own, nullptr);
    // Only the source folder was made with "original" in its name, so the match shows that the
    // document was not rebound to the copy.
    EXPECT_NE(CFStringGetUTF8(CFURLGetString(own)).find("original"), std::string::npos);
    CFRelease(own);
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(WindowEventTest, TheCloseQuestionsAnswerBecomesACloseEventWithItsSavingOption) {
    struct Case {
        const char* name;
        const char* button;
        OSType saving;  // 0: no close event
    } cases[] = {{"save", "Save", 'yes '}, {"don't save", "Don", 'no  '}, {"cancel", "Cancel", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelfEvents closes({{'core', 'clos'}});
        // The button is found by the start of its title: "Don" leads to a close event with 'no  ',
        // "Save" to one with 'yes ', and "Cancel" to none.
        StModalResponder responder([&](const ModalQuestion& question) { return ButtonTitled(question, c.button); });
        SmartPtr<CTextDocument> document = CTextDocument::New();
        document->SetDirty(true);
        SmartPtr<EventWindow> window = OpenWindow();
        window->ShowDocument(document.Get(), false);
        WindowEvent close(window.Get(), kEventClassWindow, kEventWindowClose);
        EXPECT_EQ(close.Send(), noErr);
        if (c.saving) {
            ASSERT_TRUE(RunMainLoopUntil([&] { return !closes.events.empty(); }, std::chrono::seconds(2)));
            EXPECT_EQ(EnumParameter(closes.events[0], 'savo'), c.saving);
        } else {
            // That no event comes can only be seen by waiting, so the loop runs for a fixed time
            // here and not until a condition holds.
            RunMainLoopFor(std::chrono::milliseconds(50));
            EXPECT_TRUE(closes.events.empty());
        }
        // The close event was collected and not carried out, so the window stays open even after
        // Save or Don't Save.
        EXPECT_TRUE(window->IsOpened());
        window->Close(kAESaveOptionDontSave, nullptr);
    }
}

// With the application the menu manager carries it out (tests/app/MenuManagerTests.cpp).
TEST_F(WindowEventTest, WithoutTheApplicationNobodyTakesTheCloseCommand) {
    SmartPtr<CTextDocument> document = CTextDocument::New();
    document->SetDirty(true);
    SmartPtr<EventWindow> window = OpenWindow();
    window->ShowDocument(document.Get(), false);
    int asked = 0;
    StModalResponder responder([&](const ModalQuestion& question) {
        ++asked;
        return question.cancelButton;
    });
    WindowEvent command(window.Get(), kEventClassCommand, kEventCommandProcess);
    HICommand close;
    close.commandID = kHICommandClose;
    // Replaces the window as the direct object with the command. With only the inert application
    // in place, the event comes back unhandled.
    EXPECT_EQ(command.Set(kEventParamDirectObject, typeHICommand, close).Send(), eventNotHandledErr);
    RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(window->IsOpened());
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(WindowEventTest, WithoutTheTextViewsPrintingNothingPrints) {
    SmartPtr<EventWindow> window = OpenWindow();
    AddTextView(window.Get());
    EXPECT_EQ(window->GetPrinter(nullptr), nullptr);
    // Print returns true even without a printer, so its result alone does not tell whether
    // something was printed.
    EXPECT_TRUE(window->Print(nullptr));
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(WindowEventTest, ZoomingAllWindowsIsRecordedAndZoomsEachOfThem) {
    std::vector<AEDesc> recorded;
    // Set before the windows open, so the single event expected below also means that opening them
    // records nothing.
    AERecorder previous = AESetRecorder([&](const AppleEvent& event) {
        AEDesc copy;
        AEDuplicateDesc(&event, &copy);
        recorded.push_back(copy);
    });
    SmartPtr<EventWindow> first = OpenWindow();
    SmartPtr<EventWindow> second = OpenWindow();
    int result = 0;
    // The command goes to the first window only, but the second has to be zoomed too, and both
    // together make one recorded event.
    EXPECT_TRUE(first->ObeyCommand(908, &result));
    AESetRecorder(std::move(previous));
    EXPECT_TRUE(first->IsZoomed());
    EXPECT_TRUE(second->IsZoomed());
    ASSERT_EQ(recorded.size(), 1u);
    Boolean zoomed = false;
    DescType type = 0;
    Size size = 0;
    // The value is recorded as a Boolean, true for zooming in.
    EXPECT_EQ(AEGetParamPtr(&recorded[0], AEKeyword('data'), typeBoolean, &type, &zoomed, sizeof zoomed, &size), noErr);
    EXPECT_TRUE(zoomed);
    for (AEDesc& event : recorded)
        AEDisposeDesc(&event);
    first->Close(kAESaveOptionDontSave, nullptr);
    second->Close(kAESaveOptionDontSave, nullptr);
}

namespace {

// A toolbox window with size limits of its own.
class LimitedWindow : public EventWindow {
public:
    // The two overrides turn the Points below into widths and heights; the using lines keep base
    // class overloads of the same names callable, which the overrides would otherwise hide.
    void GetMinimumSize(short* width, short* height) override {
        *width = minimum.h;
        *height = minimum.v;
    }
    void GetMaximumSize(short* width, short* height) override {
        *width = maximum.h;
        *height = maximum.v;
    }
    using CWindow::GetMaximumSize;
    using CWindow::GetMinimumSize;
    // With v first, {200, 300} is a minimum 300 wide and 200 high, and the maximum below is 700
    // wide and 500 high.
    Point minimum = {200, 300};  // v, h
    Point maximum = {500, 700};
};

// Measures the content region, so the title bar and frame do not count. QSize takes the width
// first, the reverse of Point.
QSize ContentSize(WindowRef window) {
    QDRect bounds{};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    return QSize(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

// What the window system does when the user drags the window's corner.
void ResizeAsTheWindowSystem(WindowRef window, QSize content) {
    QWidget* widget = MacWindowOf(window)->widget;
    // The widget also contains the menu bar, so its height is added; otherwise the content would
    // come out shorter than asked.
    widget->resize(content.width(), content.height() + MacWindowOf(window)->menuBarHeight);
    // Lets the resize reach the window before the size is measured.
    RunMainLoopFor(std::chrono::milliseconds(20));
}

}  // namespace

TEST_F(WindowEventTest, TheWindowSystemResizesAToolboxWindowOnlyWithinTheWindowsOwnLimits) {
    SmartPtr<LimitedWindow> window(new LimitedWindow);
    ASSERT_TRUE(window->Open(nullptr));
    WindowRef ref = window->GetWindowRef();
    struct Case {
        QSize asked, got;
    } cases[] = {
        {{400, 300}, {400, 300}},   // within the limits
        {{1000, 900}, {700, 500}},  // past the maximum
        {{50, 40}, {300, 200}},     // past the minimum
        {{50, 900}, {300, 500}},    // past both, one side each
    };
    for (const Case& c : cases) {
        // The same window is used for each case, so every resize starts from the size the last one
        // left. For {50, 900} the width is raised to 300 and the height cut to 500.
        ResizeAsTheWindowSystem(ref, c.asked);
        EXPECT_EQ(ContentSize(ref), c.got) << c.asked.width() << " x " << c.asked.height();
    }
    // Limits that change are asked for again at the next resize.
    window->maximum = {600, 800};
    // The maximum is now 600 high and 800 wide, so 1000 x 900 is held to 800 x 600 and not to the
    // earlier 700 x 500.
    ResizeAsTheWindowSystem(ref, {1000, 900});
    EXPECT_EQ(ContentSize(ref), QSize(800, 600));
    // The program's own resizing is not the user's: it is not held to them.
    const HIRect small = CGRectMake(100, 100, 120, 80);
    // 120 x 80 lies below the minimum of 300 x 200, yet it is kept because the program asked for
    // it.
    HIWindowSetBounds(ref, kWindowContentRgn, kHICoordSpace72DPIGlobal, &small);
    EXPECT_EQ(ContentSize(ref), QSize(120, 80));
    window->Close(kAESaveOptionDontSave, nullptr);

    // A plain window keeps the base class's minimum of 256 x 96.
    SmartPtr<EventWindow> plain = OpenWindow();
    ResizeAsTheWindowSystem(plain->GetWindowRef(), {10, 10});
    EXPECT_EQ(ContentSize(plain->GetWindowRef()), QSize(256, 96));
    plain->Close(kAESaveOptionDontSave, nullptr);
}
