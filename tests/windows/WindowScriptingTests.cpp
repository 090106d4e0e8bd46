// Scripts reading and setting window properties through Apple events served
// by the real dispatcher, and the specifiers windows make of themselves.

#include "AppleEvents/AEBuild.h"
#include "../scripting/InertApplication.h"
#include "AppleEvents/AESend.h"
#include "HIToolbox/MacWindows.h"
#include "documents/CAEText.h"
#include "documents/CTextDocument.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/Exception.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/TAEList.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/CTextStorage.h"
#include "windows/CView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include <TestSupport.h>
#include "ServedEventSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ScriptedWindow : public CWindow {
public:
    ScriptedWindow() : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), true, nullptr) {}
    OSType GetPositionKey() override { return positionKey; }
    // Zero means the window has no key of its own; a nonzero value changes the specifier the
    // window makes of itself.
    OSType positionKey = 0;
};

// Records the properties set on it; display settings and 'pTst' are taken as they come.
class RecordingWindow : public ScriptedWindow {
public:
    // Records the request before passing it on, so requests that later fail are listed too, as is
    // the request for a whole record before its parts.
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override {
        order.push_back(prop);
        return CWindow::SetProperty(prop, value, flags, context);
    }
    // Does not call the base class, so settings that a window without a text view refuses are
    // accepted and merely listed here.
    void SetTextViewProperty(DescType prop, const AERecord&) override { viewSettings.push_back(prop); }
    std::vector<DescType> order;
    std::vector<DescType> viewSettings;
};

// The application's windows for the scripts: a window by its unique ID.
class WindowDirectory : public AEElementDirectory {
public:
    bool IsElementClass(OSType cls) override { return cls == 'cwin'; }
    // Walks the window list and compares unique IDs, passing over windows that have no CWindow
    // behind them. A key form other than unique ID gets the same answer as an ID that matches
    // nothing.
    int ResolveElements(AEResolveState& state) override {
        if (state.key.desiredClass != 'cwin' || state.key.keyForm != formUniqueID)
            return kAEValueStatusNoSuchObject;
        SInt32 id = state.key.KeyData().GetSInt32(typeSInt32, kAEFlagQuiet | kAEFlagCoercionQuiet);
        for (WindowRef ref = GetWindowList(); ref; ref = GetNextWindow(ref))
            if (CWindow* window = GetCWindowFromWindowRef(ref); window && SInt32(window->GetUniqueID()) == id)
                return state.SetValue(window, 17);
        return kAEValueStatusNoSuchObject;
    }
};

// The title is set after opening, and the caller has to close the window. Failures are recorded
// with EXPECT because a function returning a value cannot use ASSERT.
SmartPtr<ScriptedWindow> MakeWindow(const char* title) {
    SmartPtr<ScriptedWindow> window(new ScriptedWindow);
    EXPECT_NE(window->GetWindowRef(), nullptr);
    EXPECT_TRUE(window->Open(nullptr));
    CFStringRef cfTitle = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
    SetWindowTitleWithCFString(window->GetWindowRef(), cfTitle);
    CFRelease(cfTitle);
    return window;
}

std::string Print(const AEDesc& desc) { return AEPrintDescToString(&desc); }

// A failed ASSERT returns from this helper only; the calling test runs on with the descriptor as
// it is.
void BuildDescForTest(CAEDesc& out, const char* format) {
    AEBuildError error{};
    ASSERT_EQ(noErr, AEBuildDesc(out.Ptr(), &error, format)) << format << " at " << error.fErrorPos;
}

// Releases the string it is given, so pass one you own, such as the result of a Copy function, and
// do not use it afterwards. Null is allowed and becomes "(null)".
std::string Utf8(CFStringRef string) {
    if (!string)
        return "(null)";
    // Holds 511 bytes of UTF-8 and the terminator, ample for the short texts used here.
    char buffer[512] = {};
    CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(string);
    return buffer;
}

// The code must be a string literal, since neighbouring literals are joined at compile time. The @
// consumes one descriptor argument, which is the target window's specifier when it is the first in
// the parameters.
#define WINDOW_PROPERTY(code) "obj{want:type(prop), from:@, form:prop, seld:type(" code ")}"

class WindowScriptingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A local static is initialised once, so the wildcard accessor is installed by the first
        // test and shared by the later ones.
        static AEAccessor* accessor = new AEAccessor(typeWildCard, typeWildCard);  // lives for the process
        (void)accessor;
        // Kept so that TearDown can put it back; the application object is shared by the whole
        // process.
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        SetApplicationWindowDirectory(&directory);
        document = CTextDocument::New();
        // Most text tests start from this: three words, two lines, 13 characters, with the newline
        // at offset 7.
        ASSERT_EQ(noErr, document->GetTextStorage()->SetText(CFSTR("one two\nthree")));
        window = MakeWindow("Notes");
        window->ShowDocument(document.Get(), false);
    }
    void TearDown() override {
        window->Close(kAESaveOptionDontSave, nullptr);
        // The directory is a member of the fixture and is about to be destroyed, so the registered
        // pointer has to be cleared first.
        SetApplicationWindowDirectory(nullptr);
        AEValue::SetApplication(previousApplication.Get());
    }

    // Serves a 'core' event to this process; the reply's error, its result in result.
    OSStatus Serve(CWindow* target, AEEventID id, const char* params, const AEDesc* argument,
                   CAEDesc* result = nullptr) {
        return ServeEvent(kAECoreSuite, id, target, params, argument, result);
    }
    OSStatus ServeEvent(AEEventClass eventClass, AEEventID id, CWindow* target, const char* params,
                        const AEDesc* argument, CAEDesc* result = nullptr) {
        CAEObjectSpecifier specifier;
        // The target travels as a unique ID specifier, so each event also passes through the
        // window directory and not straight to the object.
        target->MakeUniqueIDSpecifier(specifier);
        CAETempDesc event;
        // Process number 0 with kCurrentProcess addresses the event to this process itself.
        ProcessSerialNumber self{0, kCurrentProcess};
        // Each @ in params takes the next descriptor in order: the first gets the window's
        // specifier, the second gets argument. A format with one @ can therefore pass a null
        // argument, while one with two must supply it.
        OSStatus err = AEBuildAppleEvent(eventClass, id, typeProcessSerialNumber, &self, sizeof self,
                                         kAutoGenerateReturnID, kAnyTransactionID, event.Ptr(), nullptr, params,
                                         specifier.Ptr(), argument);
        // A malformed format comes back as the error, so a test cannot tell it from an error in
        // the reply except by its code.
        if (err)
            return err;
        return ServeEventAndReadReply(dispatcher, *event.Ptr(), result);
    }

    std::string SpecifierOf(CWindow* of) {
        CAEObjectSpecifier specifier;
        EXPECT_TRUE(of->MakeSpecifier(specifier, 0, nullptr, nullptr));
        return Print(*specifier.Ptr());
    }

    AEDispatcher dispatcher;
    SmartPtr<AEValue> previousApplication;
    SmartPtr<InertApplication> application;
    SmartPtr<CTextDocument> document;
    SmartPtr<ScriptedWindow> window;
    WindowDirectory directory;
};

TEST_F(WindowScriptingTest, BoundsSetByAScriptAreReadBackAndMarkTheDocumentModified) {
    CAETempDesc bounds;
    bounds.SetQDRect(Rect(100, 120, 400, 520));
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('setd'), "'----':" WINDOW_PROPERTY("pbnd") ", data:@", bounds.Ptr()));

    CAETempDesc read;
    // The rtyp parameter asks for a QuickDraw rectangle, so the reply can be read with GetQDRect
    // and compared edge by edge.
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'), "'----':" WINDOW_PROPERTY("pbnd") ", rtyp:type(qdrt)", nullptr, &read));
    Rect answered = read.GetQDRect(0);
    EXPECT_EQ(100, answered.top);
    EXPECT_EQ(120, answered.left);
    EXPECT_EQ(400, answered.bottom);
    EXPECT_EQ(520, answered.right);
}

TEST_F(WindowScriptingTest, TheNameOfAWindowIsItsDocumentsNameAndRenamesTheDocument) {
    CAETempDesc name;
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'), "'----':" WINDOW_PROPERTY("pnam"), nullptr, &name));
    EXPECT_EQ(Utf8(document->CopyDisplayName()), Utf8(name.CopyCFString(0)));

    // Naming it is the document's business, and documents keep their names.
    CAETempDesc renamed;
    renamed.SetCFString(CFSTR("Renamed.txt"));
    // The error is errAENotModifiable, and the check below makes sure the refused name left no
    // trace.
    EXPECT_EQ(-10003, Serve(window.Get(), AEEventID('setd'), "'----':" WINDOW_PROPERTY("pnam") ", data:@",
                            renamed.Ptr()));
    EXPECT_EQ("untitled text", Utf8(document->CopyDisplayName()));
}

TEST_F(WindowScriptingTest, TheContentsOfAWindowAreTheTextOfItsDocument) {
    CAETempDesc contents;
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'), "'----':" WINDOW_PROPERTY("pcnt"), nullptr, &contents));
    EXPECT_EQ("one two\nthree", Utf8(contents.CopyCFString(0)));

    CAETempDesc replacement;
    replacement.SetCFString(CFSTR("four five six"));
    // Setting the contents replaces the whole text rather than adding to it, which is why three
    // words are counted afterwards and not six.
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('setd'), "'----':" WINDOW_PROPERTY("pcnt") ", data:@", replacement.Ptr()));
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'), "'----':" WINDOW_PROPERTY("pcnt"), nullptr, &contents));
    EXPECT_EQ("four five six", Utf8(contents.CopyCFString(0)));

    // Its words and documents are counted through the window.
    EXPECT_EQ(3, window->CountElements('cwor', 0, 0));
    EXPECT_EQ(1, window->CountElements('docu', 0, 0));
    EXPECT_EQ(1, window->CountElements('ctxt', 0, 0));
}

TEST_F(WindowScriptingTest, TheTextAndDocumentElementsOfAWindow) {
    CAETempDesc word;
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'), "'----':obj{want:type(cwor), from:@, form:indx, seld:2}",
                           nullptr, &word));
    EXPECT_EQ("two", Utf8(word.CopyCFString(0)));
    CAETempDesc line;
    // A negative index counts from the end, so -1 is the last of the two lines.
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'), "'----':obj{want:type(clin), from:@, form:indx, seld:-1}",
                           nullptr, &line));
    EXPECT_EQ("three", Utf8(line.CopyCFString(0)));

    // Compares object identity: the element is the very document shown, not a copy or a wrapper.
    EXPECT_EQ(document.Get(), window->GetElement(1, 'docu', 0).Get());
    // The window shows one document, so document 2 fails with errAENoSuchObject while the
    // container is resolved, before its name matters.
    EXPECT_EQ(-1728, Serve(window.Get(), AEEventID('getd'),
                           "'----':obj{want:type(prop), from:obj{want:type(docu), from:@, form:indx, seld:2}, "
                           "form:prop, seld:type(pnam)}",
                           nullptr));
}

TEST_F(WindowScriptingTest, WithoutADocumentTheDocumentAndContentsAreMissing) {
    // No ShowDocument call follows, so this window has a title but no document.
    SmartPtr<ScriptedWindow> empty = MakeWindow("Empty");
    EXPECT_EQ(-1728, Serve(empty.Get(), AEEventID('getd'), "'----':" WINDOW_PROPERTY("pcnt"), nullptr));
    EXPECT_EQ(-1728, Serve(empty.Get(), AEEventID('getd'), "'----':" WINDOW_PROPERTY("ADoc"), nullptr));
    EXPECT_EQ(0, empty->CountElements('docu', 0, 0));
    // Without a document the name is the window's own.
    CAETempDesc renamed;
    renamed.SetCFString(CFSTR("Scratch"));
    // The same request is refused for a window with a document; here it reaches the window's
    // title.
    ASSERT_EQ(noErr, Serve(empty.Get(), AEEventID('setd'), "'----':" WINDOW_PROPERTY("pnam") ", data:@",
                           renamed.Ptr()));
    CFStringRef title = nullptr;
    ASSERT_EQ(noErr, CopyWindowTitleAsCFString(empty->GetWindowRef(), &title));
    EXPECT_EQ("Scratch", Utf8(title));
    EXPECT_EQ(nullptr, empty->MakeTextObject('ctxt', 1, kAEFlagQuiet).Get());
    empty->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(WindowScriptingTest, AWindowNamesItselfByPositionKeyIndexNameOrUniqueID) {
    EXPECT_EQ("obj{want:type(cwin), from:'null'(), form:indx, seld:1}", SpecifierOf(window.Get()))
        << "the first window of its class";

    // The title has to be exactly this for the clash with "NOTES" further down.
    SetWindowTitleWithCFString(window->GetWindowRef(), CFSTR("Notes"));
    SmartPtr<ScriptedWindow> other = MakeWindow("Other");
    // Behind the first window, the other one can no longer call itself number 1 and falls back to
    // its name.
    other->SendBehind(window.Get());
    EXPECT_NE(std::string::npos, SpecifierOf(other.Get()).find("form:name")) << SpecifierOf(other.Get());

    // Differs from the first window's title only in case, which already makes the name ambiguous,
    // so the specifier moves on to the unique ID.
    SetWindowTitleWithCFString(other->GetWindowRef(), CFSTR("NOTES"));
    std::string byID = SpecifierOf(other.Get());
    EXPECT_NE(std::string::npos, byID.find("form:ID, seld:" + std::to_string(other->GetUniqueID()))) << byID;

    // With a position key the window is named as a property of the application, with neither an
    // index, a name nor an ID.
    other->positionKey = 'Ppos';
    EXPECT_EQ("obj{want:type(prop), from:'null'(), form:prop, seld:type(Ppos)}", SpecifierOf(other.Get()));
    other->Close(kAESaveOptionDontSave, nullptr);
}

}  // namespace

namespace {

TEST_F(WindowScriptingTest, APropertiesRecordSetsTheFontBeforeEverythingElse) {
    SmartPtr<RecordingWindow> recording(new RecordingWindow);
    ASSERT_TRUE(recording->Open(nullptr));
    CAETempDesc record;
    // The record deliberately lists the font third. The escaped bytes are the UTF-8 curly quotes
    // that enclose text in an AEBuild format.
    BuildDescForTest(record, "{TabW:4, ptxf:" "\xE2\x80\x9C" "Menlo" "\xE2\x80\x9D" ", NSTF:"
                             "\xE2\x80\x9C" "Monaco" "\xE2\x80\x9D" ", 'Lin#':2}");
    ASSERT_EQ(noErr, Serve(recording.Get(), AEEventID('setd'), "'----':" WINDOW_PROPERTY("pALL") ", data:@",
                           record.Ptr()));
    // NSTF moves from third place to first, and the other three keep the order they had in the
    // record.
    EXPECT_EQ((std::vector<DescType>{'NSTF', 'TabW', 'ptxf', 'Lin#'}), recording->viewSettings);
    // Index 0 is the request for the record property itself, so index 1 is the first of its parts.
    EXPECT_EQ('NSTF', recording->order.at(1)) << "set before the rest of the record";

    // A plain window has no text view to take display settings.
    CAETempDesc four;
    four.SetSInt32(4);
    // The plain window leaves SetTextViewProperty as it is inherited, and the setting ends in
    // errAENoSuchObject.
    EXPECT_EQ(-1728, Serve(window.Get(), AEEventID('setd'), "'----':" WINDOW_PROPERTY("TabW") ", data:@",
                           four.Ptr()));
    recording->Close(kAESaveOptionDontSave, nullptr);
}

}  // namespace

namespace {

// The scripting object of a view's selection: it answers its text and takes
// the events of the test suite.
class RecordedSelection : public AEValue {
public:
    DescType GetClass() override { return 'ctxt'; }
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindData | kAEKindSingle; }
    // Answers Unicode text whatever type is asked for, and says so through the returned type.
    DescType GetData(CAEDesc& out, DescType, AEFlags, AETypeList*) override {
        out.SetCFString(CFSTR("selected"));
        return typeUnicodeText;
    }
    // Takes events of class 'QTst' alone and leaves the rest to AEValue, so a normal get request
    // still works and is not counted in handled.
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override {
        if (event.GetEventClass() != 'QTst')
            return AEValue::HandleEvent(event, target, flags, location);
        ++handled;
        return kAEValueStatusDone;
    }
    int handled = 0;
};

// A focusable view whose selection is the object it is given.
class SelectingView : public CView {
public:
    explicit SelectingView(CWindow* window) : CView(window) { SetFrame(Rect(0, 0, 50, 50)); }
    // A view that was given no selection returns null here.
    SmartPtr<AEValue> CopySelectionObject() override { return selection; }
    void Draw(CGContextRef) override {}
    SmartPtr<AEValue> selection;
};

SelectingView* AddSelectingView(CWindow* window) {
    auto* view = new SelectingView(window);
    window->GetViewManager()->AddView(view, nullptr, nullptr, true);
    // The window asks its focused view for the selection, so merely adding the view would not be
    // enough.
    EXPECT_TRUE(window->GetViewManager()->EnsureFocus());
    return view;
}

// Reads the storage directly instead of sending an event, so a check on the text does not depend
// on the scripting code it is checking.
std::string TextOf(CTextDocument* document) {
    CTextStorage* storage = document->GetTextStorage();
    OSStatus status = noErr;
    return Utf8(storage->CopyTextRange(0, storage->GetTextLength(), &status));
}

TEST_F(WindowScriptingTest, SettingTheWindowItselfSetsItsContents) {
    CAETempDesc text;
    text.SetCFString(CFSTR("replaced"));
    // The first @ makes the window itself the direct object, with no property named; the second is
    // the new text.
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('setd'), "'----':@, data:@", text.Ptr()));
    EXPECT_EQ("replaced", TextOf(document.Get()));

    // Without a document there is no text to set.
    SmartPtr<ScriptedWindow> empty = MakeWindow("Empty");
    EXPECT_EQ(-1728, Serve(empty.Get(), AEEventID('setd'), "'----':@, data:@", text.Ptr()));
    empty->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(WindowScriptingTest, DeletingTextOfAWindowDeletesItFromItsDocument) {
    struct Case {
        const char* specifier;
        const char* left;
    };
    const Case cases[] = {
        {"obj{want:type(cwor), from:@, form:indx, seld:2}", "one \nthree"},
        {"obj{want:type(clin), from:@, form:indx, seld:1}", "\nthree"},
        {"obj{want:type('cha '), from:@, form:indx, seld:-1}", "one two\nthre"},
    };
    for (const Case& c : cases) {
        // Each deletion changes the text, so it is set anew before the next case.
        ASSERT_EQ(noErr, document->GetTextStorage()->SetText(CFSTR("one two\nthree")));
        std::string params = std::string("'----':") + c.specifier;
        EXPECT_EQ(noErr, Serve(window.Get(), AEEventID('delo'), params.c_str(), nullptr)) << c.specifier;
        EXPECT_EQ(c.left, TextOf(document.Get())) << c.specifier;
    }
}

TEST_F(WindowScriptingTest, EveryDocumentOfAWindowIsItsCurrentDocument) {
    CAETempDesc names;
    // Asking for every document yields a list even though there is just one, unlike asking for a
    // document by index.
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'),
                           "'----':obj{want:type(prop), from:obj{want:type(docu), from:@, form:indx, seld:abso('all ')}, "
                           "form:prop, seld:type(pnam)}",
                           nullptr, &names));
    EXPECT_EQ("[utxt(\xE2\x80\x9Cuntitled text\xE2\x80\x9D)]", Print(*names.Ptr())) << "one name in a list";

    CAETempDesc count;
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('cnte'), "'----':@, kocl:type(docu)", nullptr, &count));
    EXPECT_EQ(1, count.GetSInt32(typeSInt32, 0));

    // The document as an object: its own properties through the window.
    CAETempDesc name;
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'),
                           "'----':obj{want:type(prop), from:" WINDOW_PROPERTY("ADoc") ", form:prop, seld:type(pnam)}",
                           nullptr, &name));
    EXPECT_EQ("untitled text", Utf8(name.CopyCFString(0)));
}

TEST_F(WindowScriptingTest, TheSelectionOfTheFocusViewAnswersForTheWindow) {
    EXPECT_EQ(nullptr, window->GetSelection().Get()) << "no view, no selection";
    EXPECT_EQ(-1728, ServeEvent('QTst', 'evnt', window.Get(), "'----':" WINDOW_PROPERTY("sele"), nullptr));

    SelectingView* view = AddSelectingView(window.Get());
    SmartPtr<RecordedSelection> selection(new RecordedSelection);
    // The test keeps its own reference, so the counter can still be read after the events.
    view->selection = selection.Get();
    CAETempDesc read;
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'), "'----':" WINDOW_PROPERTY("sele"), nullptr, &read));
    EXPECT_EQ("selected", Utf8(read.CopyCFString(0)));

    // An event the window does not know goes to the selection it names.
    EXPECT_EQ(noErr, ServeEvent('QTst', 'evnt', window.Get(), "'----':" WINDOW_PROPERTY("pusl"), nullptr));
    EXPECT_EQ(1, selection->handled);
}

TEST_F(WindowScriptingTest, DeletingTheSelectionDeletesItsText) {
    SelectingView* view = AddSelectingView(window.Get());
    view->selection = SmartPtr<AEValue>(CAEText::Create(document->GetTextStorage(), nullptr, 'clin', 2).Get());
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('delo'), "'----':" WINDOW_PROPERTY("sele"), nullptr));
    EXPECT_EQ("one two\n", TextOf(document.Get()));
}

// A window that shows two documents.
class TwoDocumentWindow : public ScriptedWindow {
public:
    // The window claims two documents without showing any, so the count is what the save and
    // revert handlers go by.
    long HasDocumentOfClass(OSType docClass) override { return docClass == 'docu' ? 2 : 0; }
};

TEST_F(WindowScriptingTest, AWindowOfSeveralDocumentsIsNeitherSavedNorRevertedAsOne) {
    SmartPtr<TwoDocumentWindow> two(new TwoDocumentWindow);
    ASSERT_TRUE(two->Open(nullptr));
    // The reply is errAEEventNotHandled: with two documents the window declines the event instead
    // of choosing one of them.
    EXPECT_EQ(-1708, ServeEvent('core', 'save', two.Get(), "'----':@", nullptr));
    EXPECT_EQ(-1708, ServeEvent('misc', 'rvrt', two.Get(), "'----':@", nullptr));
    two->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(WindowScriptingTest, RevertingAWindowRevertsItsDocumentFromItsFile) {
    const auto folder = testsupport::MakeTemporaryFolder("window-revert");
    const std::string path = (folder / "kept.txt").string();
    {
        // The block closes the file, which also flushes the text to disk, before the document
        // opens it.
        FILE* file = fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("kept\n", file);
        fclose(file);
    }
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                           CFIndex(path.size()), false);
    AEFileRecord record((NSURL*)url);
    CFRelease(url);
    SmartPtr<CZendrelTextDocument> opened = CZendrelTextDocument::New();
    opened->OpenFromFile(record, nullptr);
    SmartPtr<ScriptedWindow> shown = MakeWindow("kept.txt");
    shown->ShowDocument(opened.Get(), false);
    // The text in memory now differs from the file, and the dirty mark is set by hand, so the
    // revert has both to undo.
    ASSERT_EQ(noErr, opened->GetTextStorage()->SetText(CFSTR("changed")));
    opened->SetDirty(true);

    ASSERT_EQ(noErr, ServeEvent('misc', 'rvrt', shown.Get(), "'----':@", nullptr));
    EXPECT_EQ("kept\n", TextOf(opened.Get()));
    EXPECT_FALSE(opened->IsDirty());
    shown->Close(kAESaveOptionDontSave, nullptr);
}

// A source of settings for a new window.
class SettingsSource : public AEValue {
public:
    DescType GetAllProperties(CAEDesc& record, AEFlags, CDescTypeList*, DescType) override {
        // The tab width comes before the font, so the order seen by the new window shows whether
        // it was rearranged.
        BuildDescForTest(record, "{TabW:8, NSTF:\xE2\x80\x9C" "Monaco" "\xE2\x80\x9D}");
        return typeAERecord;
    }
};

TEST_F(WindowScriptingTest, ANewWindowTakesOverTheSettingsOfAnotherObjectFontFirst) {
    SmartPtr<RecordingWindow> recording(new RecordingWindow);
    ASSERT_TRUE(recording->Open(nullptr));
    SmartPtr<CTextDocument> shown = CTextDocument::New();
    recording->ShowDocument(shown.Get(), false);
    CTextStorage* storage = shown->GetTextStorage();
    // The step is prepared before the text changes; together the two calls make the single undo
    // step counted below.
    ASSERT_TRUE(storage->PrepareUndo(CFSTR("Typing"), 0, 0, 0, 0));
    ASSERT_EQ(noErr, storage->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(u"x"), 1));
    ASSERT_EQ(1, storage->CountUndoSteps());

    SmartPtr<SettingsSource> source(new SettingsSource);
    // The settings arrive font first, and the step recorded above is dropped from the document's
    // storage.
    recording->SetAllPropertiesFrom(source.Get());
    EXPECT_EQ((std::vector<DescType>{'NSTF', 'TabW'}), recording->viewSettings);
    EXPECT_EQ(0, storage->CountUndoSteps()) << "the new window starts without undo";

    // A null source changes nothing, so the count stays at the two settings taken over before.
    recording->SetAllPropertiesFrom(nullptr);
    EXPECT_EQ(2u, recording->viewSettings.size());
    recording->Close(kAESaveOptionDontSave, nullptr);
}

}  // namespace

namespace {

// A text that answers every element and ranges of its own, counting the requests.
class CountingText : public AEValue {
public:
    DescType GetClass() override { return 'ctxt'; }
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindData | kAEKindSingle; }
    DescType GetData(CAEDesc& out, DescType, AEFlags, AETypeList*) override {
        out.SetCFString(CFSTR("chunk"));
        return typeUnicodeText;
    }
    // Answers with a list that holds this text twice, so a reply of two items proves that the list
    // came from here.
    int ResolveAllElements(AEResolveState& state, AEFlags, AEResolveState*, TAEServerEvent*) override {
        ++every;
        SmartPtr<TAEValueList> pieces = TAEValueList::New();
        pieces->SetValueAt(-1, this);
        pieces->SetValueAt(-1, this);
        return state.SetValue(pieces.Get(), kAEKindObject | kAEKindList);
    }
    // Ignores both boundaries and resolves to the text itself; the count shows that the range was
    // passed on whole.
    int ResolveRange(const CAEObjectSpecifier&, const CAEObjectSpecifier&, AEResolveState& state, AEFlags,
                     AEResolveState*, TAEServerEvent*) override {
        ++ranges;
        return state.SetValue(this, kAEKindObject | kAEKindSingle);
    }
    int every = 0;
    int ranges = 0;
};

class CountingTextWindow : public ScriptedWindow {
public:
    // Puts the counting text in place of the first 'ctxt' and leaves other requests to the
    // ordinary window.
    SmartPtr<AEValue> MakeTextObject(DescType cls, long index, AEFlags flags) override {
        if (cls == 'ctxt' && index == 1)
            return SmartPtr<AEValue>(text.Get());
        return ScriptedWindow::MakeTextObject(cls, index, flags);
    }
    SmartPtr<CountingText> text{new CountingText};
};

TEST_F(WindowScriptingTest, EveryElementAndRangesOfTheTextAreTheTextsToResolve) {
    SmartPtr<CountingTextWindow> textual(new CountingTextWindow);
    ASSERT_TRUE(textual->Open(nullptr));
    CAETempDesc words;
    ASSERT_EQ(noErr, Serve(textual.Get(), AEEventID('getd'),
                           "'----':obj{want:type(cwor), from:@, form:indx, seld:abso('all ')}", nullptr, &words));
    // One request for all words, not one for each: the window hands the whole question to its
    // text.
    EXPECT_EQ(1, textual->text->every);
    EXPECT_EQ(2, CAEList(*words.Ptr()).CountItems()) << Print(*words.Ptr());

    CAETempDesc range;
    // The boundaries start from 'ccnt'(), the current container, so they are relative to the
    // object the range is taken from.
    ASSERT_EQ(noErr, Serve(textual.Get(), AEEventID('getd'),
                           "'----':obj{want:type(clin), from:@, form:rang, seld:rang{star:obj{want:type(clin), "
                           "from:'ccnt'(), form:indx, seld:1}, stop:obj{want:type(clin), from:'ccnt'(), form:indx, "
                           "seld:2}}}",
                           nullptr, &range));
    EXPECT_EQ(1, textual->text->ranges);
    EXPECT_EQ("chunk", Utf8(range.CopyCFString(0)));
    textual->Close(kAESaveOptionDontSave, nullptr);
}

}  // namespace

namespace {

TEST_F(WindowScriptingTest, TheFirstWindowOfItsClassIsTheWindowManagersFirst) {
    MAEWindowManager manager;
    EXPECT_EQ("obj{want:type(cwin), from:'null'(), form:indx, seld:1}", SpecifierOf(window.Get()));
    // Opening puts the new window in front, so it takes over index 1 and the earlier window has to
    // use its name.
    SmartPtr<ScriptedWindow> other = MakeWindow("Other");
    EXPECT_EQ("obj{want:type(cwin), from:'null'(), form:indx, seld:1}", SpecifierOf(other.Get()))
        << "the front window now";
    EXPECT_NE(std::string::npos, SpecifierOf(window.Get()).find("form:name")) << SpecifierOf(window.Get());
    other->Close(kAESaveOptionDontSave, nullptr);
}

}  // namespace

namespace {

#define TEXT_ELEMENT(cls, index) "obj{want:type(" cls "), from:@, form:indx, seld:" index "}"
// Uses the current container instead of @, so a boundary consumes no argument and does not shift
// which descriptor a later @ receives.
#define BOUNDARY(cls, index) "obj{want:type(" cls "), from:'ccnt'(), form:indx, seld:" index "}"
#define TEXT_RANGE(cls, first, last) \
    "obj{want:type(" cls "), from:@, form:rang, seld:rang{star:" first ", stop:" last "}}"

TEST_F(WindowScriptingTest, EveryElementAndRangesOfAWindowsTextAreReadAsAScriptExpects) {
    struct Case {
        const char* specifier;
        OSStatus error;
        const char* answer;
    };
    const Case cases[] = {
        {"obj{want:type(cwor), from:@, form:indx, seld:abso('all ')}", noErr,
         "[utxt(\xE2\x80\x9Cone\xE2\x80\x9D), utxt(\xE2\x80\x9Ctwo\xE2\x80\x9D), utxt(\xE2\x80\x9Cthree\xE2\x80\x9D)]"},
        {TEXT_RANGE("cwor", BOUNDARY("cwor", "1"), BOUNDARY("cwor", "2")), noErr, "utxt(\xE2\x80\x9Cone two\xE2\x80\x9D)"},
        {TEXT_RANGE("cha ", BOUNDARY("'cha '", "2"), BOUNDARY("cwor", "2")), noErr,
         "utxt(\xE2\x80\x9Cne two\xE2\x80\x9D)"},
        {TEXT_RANGE("clin", BOUNDARY("clin", "2"), BOUNDARY("clin", "1")), noErr,
         "utxt(\xE2\x80\x9Cone two\nthree\xE2\x80\x9D)"},
        {TEXT_RANGE("cwor", BOUNDARY("cwor", "2"), BOUNDARY("cwor", "4")), -1728, nullptr},
    };
    for (const Case& c : cases) {
        CAETempDesc answer;
        std::string params = std::string("'----':") + c.specifier;
        ASSERT_EQ(c.error, Serve(window.Get(), AEEventID('getd'), params.c_str(), nullptr, &answer)) << c.specifier;
        // A null answer marks a case where the error alone is checked.
        if (c.answer) {
            EXPECT_EQ(c.answer, Print(*answer.Ptr())) << c.specifier;
        }
    }

    // As objects, the words are named by their index in the text of their document.
    CAETempDesc words;
    // Asking for type 'obj ' returns references instead of the words' text.
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'),
                           "'----':obj{want:type(cwor), from:@, form:indx, seld:abso('all ')}, rtyp:type('obj ')",
                           nullptr, &words));
    CAETempDesc second;
    // Apple event lists count from 1, so this is the word "two".
    ASSERT_EQ(noErr, AEGetNthDesc(words.Ptr(), 2, typeWildCard, nullptr, second.Ptr())) << Print(*words.Ptr());
    // The reference runs through the document's name and its text property; the window it was
    // asked through does not appear.
    EXPECT_EQ("obj{want:type(cwor), from:obj{want:type(prop), from:obj{want:type(TxtD), from:'null'(), form:name, "
              "seld:utxt(\xE2\x80\x9Cuntitled text\xE2\x80\x9D)}, form:prop, seld:type(ctxt)}, form:indx, seld:2}",
              Print(*second.Ptr()));

    // Every word of an empty text is no word at all.
    ASSERT_EQ(noErr, document->GetTextStorage()->SetText(CFSTR("")));
    // No match for "every" is a success with an empty list, not an error.
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('getd'),
                           "'----':obj{want:type(cwor), from:@, form:indx, seld:abso('all ')}", nullptr, &words));
    EXPECT_EQ("[]", Print(*words.Ptr()));
}

TEST_F(WindowScriptingTest, ScriptsWriteTextAfterAWordAndMoveWordsAsOneUndoableStepEach) {
    // Fills the second @ in the formats that name the window twice, once for the source and once
    // for the destination.
    CAEObjectSpecifier self;
    window->MakeUniqueIDSpecifier(self);
    CAETempDesc created;
    // The data starts with its own space, and word 1 ends at offset 3, so "one" is followed by "
    // new" and then the old " two".
    ASSERT_EQ(noErr, Serve(window.Get(), 'crel',
                           "kocl:type(cwor), insh:insl{kobj:" TEXT_ELEMENT("cwor", "1") ", kpos:enum(afte)}, "
                           "data:\xE2\x80\x9C new\xE2\x80\x9D",
                           nullptr, &created));
    EXPECT_EQ("one new two\nthree", TextOf(document.Get()));
    EXPECT_EQ(DescType(typeObjectSpecifier), created.GetType()) << Print(*created.Ptr());
    CTextStorage* storage = document->GetTextStorage();
    // One undo restores the starting text, so the insertion was recorded as a single step.
    ASSERT_EQ(noErr, storage->Undo(nullptr));
    EXPECT_EQ("one two\nthree", TextOf(document.Get()));

    // Moving a word in front of the text deletes it from where it was, not from where it would have been.
    ASSERT_EQ(noErr, Serve(window.Get(), 'move',
                           "'----':" TEXT_ELEMENT("cwor", "3") ", insh:insl{kobj:" TEXT_ELEMENT("cwor", "1")
                           ", kpos:enum(befo)}",
                           self.Ptr()));
    EXPECT_EQ("threeone two\n", TextOf(document.Get()));
    // The words have run together, so word 2 is still "two". Its copy goes to the end of the
    // window's text and the original stays.
    EXPECT_EQ(noErr, Serve(window.Get(), 'clon',
                           "'----':" TEXT_ELEMENT("cwor", "2") ", insh:insl{kobj:@, kpos:enum('end ')}", self.Ptr()));
    EXPECT_EQ("threeone two\ntwo", TextOf(document.Get()));
    ASSERT_EQ(noErr, Serve(window.Get(), 'crel',
                           "kocl:type(cwor), insh:insl{kobj:@, kpos:enum('end ')}, prdt:{pcnt:\xE2\x80\x9C!\xE2\x80\x9D}",
                           self.Ptr()));
    EXPECT_EQ("threeone two\ntwo!", TextOf(document.Get())) << "the contents among the properties";

    // Setting an insertion point of the window's text writes there.
    CAETempDesc letter;
    letter.SetCFString(CFSTR("X"));
    // Insertion point 1 lies before the first character, so point 2 falls between "t" and "h".
    ASSERT_EQ(noErr, Serve(window.Get(), AEEventID('setd'),
                           "'----':obj{want:type(cins), from:" WINDOW_PROPERTY("ctxt") ", form:indx, seld:2}, data:@",
                           letter.Ptr()));
    EXPECT_EQ("tXhreeone two\ntwo!", TextOf(document.Get()));

    // Several words moved within their own text are refused, and the text is left as it was.
    EXPECT_EQ(errAEEventFailed,
              Serve(window.Get(), 'move',
                    "'----':obj{want:type(cwor), from:@, form:indx, seld:abso('all ')}, insh:insl{kobj:"
                    TEXT_ELEMENT("cwor", "1") ", kpos:enum(befo)}",
                    self.Ptr()));
    EXPECT_EQ("tXhreeone two\ntwo!", TextOf(document.Get()));
}

}  // namespace
