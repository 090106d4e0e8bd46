// The application object in this process: the kinds it knows, the untitled
// names it gives, the flags others read, activation and its broadcasts.

#include "HIToolbox/ApplicationActivation.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIObject.h"
#include "Foundation/NSNotification.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/CApplication.h"
#include "controls/CBigListHIView.h"
#include "controls/XTHIView.h"
#include "documents/TextEncodings.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ProgressDisplay.h"
#include "languages/XQLanguageMap.h"
#include "scripting/AEValue.h"
#include "textview/CClipboardManager.h"
#include "windows/CWindow.h"
#include "windows/XQProgressController.h"
#include "Graphics/CGDisplay.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>

namespace {

// A null string becomes the text "(null)", so a lookup that finds nothing ends in a readable
// mismatch rather than a null dereference.
std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : "(null)"; }

// Takes the string (+1) and answers its text.
std::string Adopted(CFStringRef text) {
    // The text has to be copied out before the release, because this may drop the last reference
    // to the string.
    std::string utf8 = UTF8(text);
    if (text)
        CFRelease(text);
    return utf8;
}

class Recorder : public CListener {
public:
    // Only the message name is kept, in order of arrival; the sender and the data are ignored.
    void ListenToMessage(CFStringRef message, TObject*, void*) override { messages.push_back(UTF8(message)); }
    std::vector<std::string> messages;
};

// Gives each test an application object of its own. The event server identifier is set before the
// object is created and cleared after it has been let go, so keep that order when adding steps.
class ApplicationObject : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID keeps test processes that run at the same time from sharing one
        // identifier.
        std::string identifier = "org.quillet.test.appobject." + std::to_string(getpid());
        CFStringRef name = CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8);
        CApplication::SetEventServerIdentifier(name);
        CFRelease(name);
        CreateApplication(fApplication);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(fApplication);
    }
    void TearDown() override {
        // The fixture's reference must be the last one. A test that keeps another would leave the
        // object alive, and the two checks below would then fail.
        fApplication = SmartPtr<CApplication>();
        CApplication::SetEventServerIdentifier(nullptr);
        EXPECT_EQ(CApplication::Get(), nullptr);
        EXPECT_FALSE(AEValue::GetApplication(0));
    }
    SmartPtr<CApplication> fApplication;
};

TEST_F(ApplicationObject, IsTheScriptingApplicationAndKnowsTheKinds) {
    EXPECT_EQ(CApplication::Get(), fApplication.Get());
    // The cast goes to the AEValue base, so both sides compare the address of the same base
    // object.
    EXPECT_EQ(AEValue::GetApplication(0).Get(), static_cast<AEValue*>(fApplication.Get()));

    struct WindowCase {
        OSType code;
        const char* name;
    };
    // The two numeric codes begin with a byte above 0x7F, which a character literal would make
    // dependent on the source encoding.
    const WindowCase windows[] = {
        {'TxtW', "TextWindow"}, {'GrpW', "ProjectWindow"}, {'SRsl', "SearchResultsWindow"},
        {0xA646636E, "FunctionsPalette"}, {0xAA435365, "CSSSelectorPalette"},
    };
    // Each row is checked both ways, from code to name and from name back to code.
    for (const WindowCase& c : windows) {
        EXPECT_EQ(UTF8(fApplication->LookUpWindowClassName(c.code)), c.name);
        CFStringRef name = CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8);
        EXPECT_EQ(fApplication->LookUpWindowClassCode(name), c.code) << c.name;
        CFRelease(name);
    }
    EXPECT_EQ(fApplication->LookUpWindowClassName('zzzz'), nullptr);
    // The two lookups report an unknown kind differently: null for a name, zero for a code.
    EXPECT_EQ(fApplication->LookUpWindowClassCode(CFSTR("NoSuchWindow")), OSType(0));
    // Palettes keep their positions under their own key bases.
    EXPECT_EQ(UTF8(fApplication->GetWindowPrefKeyBase('Wlst')), "WindowsPalette");
    EXPECT_EQ(UTF8(fApplication->GetWindowPrefKeyBase(0xA6536370)), "ScriptsPalette");
    EXPECT_EQ(fApplication->GetWindowPrefKeyBase('TxtW'), nullptr);

    EXPECT_EQ(UTF8(CApplication::GetDocumentClassName('TxtD')), "Text");
    EXPECT_EQ(UTF8(CApplication::GetDocumentClassName('GrpD')), "Project");
    EXPECT_EQ(CApplication::GetDocumentClassName('zzzz'), nullptr);
    EXPECT_TRUE(CApplication::IsEditableDocumentClass('TxtD'));
    EXPECT_FALSE(CApplication::IsEditableDocumentClass('QTID'));
    EXPECT_EQ(CApplication::GetDefaultDocumentClass(), OSType('TxtD'));
}

TEST_F(ApplicationObject, UntitledNamesCountPerKindAndNeverGoBack) {
    // No document is made here, so the counter follows the requests. 'TxtD' gives "untitled", then
    // "untitled 2"; 'GrpD' starts its own count; the next 'TxtD' goes on with "untitled 3".
    EXPECT_EQ(Adopted(fApplication->CopyUntitledDocumentName('TxtD')), "untitled");
    EXPECT_EQ(Adopted(fApplication->CopyUntitledDocumentName('TxtD')), "untitled 2");
    EXPECT_EQ(Adopted(fApplication->CopyUntitledDocumentName('GrpD')), "untitled");
    EXPECT_EQ(Adopted(fApplication->CopyUntitledDocumentName('TxtD')), "untitled 3");
    // A kind without a name still gets one.
    EXPECT_EQ(Adopted(fApplication->CopyUntitledDocumentName('zzzz')).rfind("untitled", 0), 0u);
}

TEST_F(ApplicationObject, ActivationBroadcastsOnceForEachNewActivation) {
    Recorder recorder;
    fApplication->AddListener(&recorder);
    // Builds an event with a chosen time, so the test decides which activations look alike. A
    // failed assertion inside leaves only this lambda, not the test.
    auto send = [](UInt32 kind, EventTime when) {
        EventRef event = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, kEventClassApplication, kind, when, 0, &event), noErr);
        SendEventToEventTarget(event, GetApplicationEventTarget());
        ReleaseEvent(event);
    };
    send(kEventAppActivated, 10);
    send(kEventAppActivated, 10);  // the same activation again
    EXPECT_FALSE(fApplication->IsInBackground());
    send(kEventAppDeactivated, 11);
    EXPECT_TRUE(fApplication->IsInBackground());
    send(kEventAppActivated, 10.5);  // after a deactivation any activation is new
    // Every change first resets the Emacs key state.
    const std::vector<std::string> expected{
        "ApplicationDidChangeEmacsState", "ApplicationDidActivate",   "ApplicationDidChangeEmacsState",
        "ApplicationDidChangeEmacsState", "ApplicationDidDeactivate", "ApplicationDidChangeEmacsState",
        "ApplicationDidActivate"};
    // Traced by event: the activation at 10 gives the Emacs message and DidActivate; its repeat
    // gives the Emacs message alone; the deactivation at 11 gives two messages, and so does the
    // activation at 10.5, although its time is earlier than 11.
    EXPECT_EQ(recorder.messages, expected);
    // The recorder is a local, while the application lives on until TearDown, so it is taken off
    // the list before it goes away.
    fApplication->RemoveListener(&recorder);
}

TEST_F(ApplicationObject, AChangedEncodingsListIsRebuilt) {
    int rebuilt = 0;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    NSObject* observer = center->addObserverForName(const_cast<NSString*>(kMsgTextEncodingsChanged), nullptr,
                                                    [&](NSNotification*) { ++rebuilt; });
    // Posting runs the observers before it returns, so the count can be read without running the
    // main loop.
    center->postNotificationName(const_cast<NSString*>(static_cast<const NSString*>(CFSTR("EncodingsListChanged"))),
                                 nullptr);
    // The block holds a reference to the local counter and must not outlive this test.
    center->removeObserver(observer);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_NE(GetEnabledTextEncodingsList(), nullptr);
}

// The start-up gives the lower layers what they ask of the higher ones.
TEST_F(ApplicationObject, TheStartUpInstallsTheLowerLayersHooks) {
    CPrefManager* store = CPrefManager::Shared();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->HasPref(CFSTR("LogExceptions")));  // a preference module's factory default
    // Read together with the check above: the key exists and its value is false, which a false
    // result alone would not tell apart from a missing key.
    EXPECT_FALSE(store->GetBoolean(CFSTR("LogExceptions")));

    NSMutableDictionary* language = NSMutableDictionary::dictionary();
    language->setObject(NSSTR("QlAp"), NSSTR("XQLMLanguageCode"));
    language->setObject(NSSTR("Quillapp"), NSSTR("XQLMLanguageDisplayName"));
    ASSERT_TRUE(XQLanguageMap::sharedLanguageMap()->addLanguagePropertyList(language, nullptr, nullptr, nullptr));
    // The key is the plain name, an underscore and the language's display name, so the code 'QlAp'
    // has to be resolved through the map entry added above.
    EXPECT_EQ(Adopted(CPrefManager::CopyKeyForLanguage('QlAp', CFSTR("TabWidth"))), "TabWidth_Quillapp");
    // The language map is shared by the whole process, so the made-up language is removed again.
    XQLanguageMap::sharedLanguageMap()->unloadModule('QlAp');

    ProgressDisplay* display = MakeProgressDisplay(nullptr, 3);
    // A failed dynamic_cast also gives null, so this one check covers both a missing display and
    // one of another class.
    ASSERT_NE(dynamic_cast<XQProgressController*>(display), nullptr);
    display->endProgress();
    display->release();

    CClipboardManager clipboards;
    int asked = 0;
    {
        // Answers modal questions while it is in scope; returning 1 picks the copy button. The
        // inner block ends it before the clipboard is read.
        StModalResponder copyButton([&](const ModalQuestion&) {
            ++asked;
            return 1;  // "Copy Explanation"
        });
        ShowErrorAlert(-43);
        // The question need not have been asked when ShowErrorAlert returns, so the main loop runs
        // until the responder has counted it.
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return asked == 1; }));
    }
    EXPECT_EQ(UTF8(clipboards.GetText(clipboards.GetCurrentIndex())), "The file could not be found. (-43)");
}

// The program's own view classes are made by class ID from start-up on, as a
// nib or a dialog of another layer makes them, without registering them itself.
TEST_F(ApplicationObject, TheStartUpRegistersTheViewClasses) {
    const CFStringRef classes[] = {
        CBigListHIView::GetClassID(),
        CFSTR("com.orvane.CActionGearHIView"),
        CFSTR("com.orvane.XTFileWellView"),
    };
    for (CFStringRef classID : classes) {
        // Names the class in the message of any failure within this pass of the loop.
        SCOPED_TRACE(UTF8(classID));
        EventRef init = XTHIObject::CreateInitializeEvent();
        HIObjectRef object = nullptr;
        EXPECT_EQ(HIObjectCreate(classID, init, &object), noErr);
        ReleaseEvent(init);
        // Fatal, because the calls below need an object; the remaining classes are then not tried.
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(HIObjectIsOfClass(object, classID));
        CFRelease(object);
    }
}

TEST_F(ApplicationObject, QuitIsTheOnlyWayToCloseTheApplication) {
    EXPECT_FALSE(fApplication->IsQuitting());
    EXPECT_FALSE(fApplication->IsStateDirty());
    try {
        fApplication->Close(1, nullptr);
        // Reached only when Close returns normally, so a missing exception counts as a failure.
        ADD_FAILURE() << "closing the application without a quit succeeded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), -1728);
    }
    // The refused close must not have started a quit either.
    EXPECT_FALSE(fApplication->IsQuitLoopSet());
}

}  // namespace


// A second screen comes and goes: the application tells its windows, which
// keep their frames per arrangement and go back to them.
TEST_F(ApplicationObject, WindowsKeepTheirFramesAcrossDisplayChanges) {
    // Kept so that the last line can put the displays back for the tests that follow.
    const std::vector<CGDisplayArrangementEntry> original = testsupport::CurrentDisplayArrangement();
    ASSERT_FALSE(original.empty());
    const CGDirectDisplayID main = original.front().display;
    const std::vector<CGDisplayArrangementEntry> one = {{main, CGRectMake(0, 0, 1440, 900)}};
    const std::vector<CGDisplayArrangementEntry> two = {{main, CGRectMake(0, 0, 1440, 900)},
                                                        {main + 1000, CGRectMake(1440, 0, 1280, 800)}};
    ASSERT_EQ(CGDisplayApplyArrangement(two.data(), uint32_t(two.size())), kCGErrorSuccess);

    Recorder heard;
    fApplication->AddListener(&heard);
    SmartPtr<CWindow> window(new CWindow());
    // The order is top, left, bottom, right: x runs from 1600 to 2000, inside the second screen's
    // 1440 to 2720, and y from 200 to 500, inside its 800.
    const QDRect content = {200, 1600, 500, 2000};  // on the second screen
    ASSERT_EQ(window->Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content), noErr);
    // The later comparison uses what the window itself reports, not the content rectangle it was
    // created with.
    const Rect before = window->GetBounds();

    ASSERT_EQ(CGDisplayApplyArrangement(one.data(), uint32_t(one.size())), kCGErrorSuccess);
    // Gives the application time to handle the display change before the window is moved, so that
    // the move belongs to the one-screen arrangement.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    // Puts the window somewhere else on the remaining screen, so that finding it at its old frame
    // later proves it was moved back.
    window->MoveAndResize(Rect(100, 100, 300, 400));
    ASSERT_EQ(CGDisplayApplyArrangement(two.data(), uint32_t(two.size())), kCGErrorSuccess);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(window->GetBounds(), before) << "back where it was on this arrangement";
    // Only the presence of the two messages is checked; their number and order are left open.
    EXPECT_NE(std::find(heard.messages.begin(), heard.messages.end(), "ApplicationScreenConfigurationWillChange"),
              heard.messages.end());
    EXPECT_NE(std::find(heard.messages.begin(), heard.messages.end(), "ApplicationDesktopShapeDidChange"),
              heard.messages.end());

    fApplication->RemoveListener(&heard);
    window->Close(kAESaveOptionDontSave, nullptr);
    window = SmartPtr<CWindow>();
    CGDisplayApplyArrangement(original.data(), uint32_t(original.size()));
}
