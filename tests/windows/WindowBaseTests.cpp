// What a window tells the window manager and its listeners as it is renamed,
// activated and its documents change; its proxy; and the operations that
// the window menu, palettes, drags and help tags use.

#include "ViewTestSupport.h"

#include "HIToolbox/Drag.h"
#include "HIToolbox/HelpTags.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "HIToolbox/WindowAvailability.h"
#include "HIToolbox/WindowCollapse.h"
#include "HIToolbox/WindowProxies.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "textengine/CTextStorage.h"
#include "windows/CView.h"
#include "windows/CViewManager.h"
#include "foundation/ObjectBridge.h"
#include "windows/XQWindowController.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"
#include "windows/WindowClassNames.h"

#include <DocumentFile.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Counts the hooks the windows call.
class HookCounter : public MAEWindowManager {
public:
    // The tests construct a HookCounter without passing it to a window, so construction alone has
    // to make it the manager that windows call. They declare it before the windows so that it
    // outlives them.
    void WindowChanged(CWindow*) override { ++changed; }
    void WindowChanged2(CWindow*) override { ++changedBack; }
    void WindowActivatedByKey(CWindow*) override { ++activated; }
    void WindowDeactivatedByKey(CWindow*) override { ++deactivated; }
    int changed = 0;
    int changedBack = 0;
    int activated = 0;
    int deactivated = 0;
};

// Keeps the messages in order of arrival, so that a test can check their sequence too. A message
// name has to fit in 127 UTF-8 bytes plus the terminator.
class Heard : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void*) override {
        char buffer[128] = {};
        CFStringGetCString(message, buffer, sizeof buffer, kCFStringEncodingUTF8);
        messages.push_back(buffer);
    }
    std::vector<std::string> messages;
};

// A window made in code, of the class given; the first reference finishes it.
SmartPtr<CWindow> MakeWindow(WindowClass windowClass) {
    // Create runs before the SmartPtr takes the first reference, so its settings are in place when
    // the window is finished. The rectangle reads top, left, bottom, right: 200 high and 300 wide.
    // The lone close box attribute matters to the miniaturizing test, which needs a window without
    // a collapse box.
    auto* made = new CWindow;
    const QDRect content = {100, 100, 300, 400};
    EXPECT_EQ(made->Create(windowClass, kWindowCloseBoxAttribute, content), noErr);
    return SmartPtr<CWindow>(made);
}

std::string WriteTemporaryFile(const char* name, const char* text) {
    const auto folder = testsupport::MakeTemporaryFolder("window-base");
    const std::string path = (folder / name).string();
    FILE* file = fopen(path.c_str(), "w");
    // ASSERT returns without a value, so it cannot be used in a function that returns a string;
    // the test for null below keeps a failed open from being written to.
    EXPECT_NE(file, nullptr);
    if (file) {
        fputs(text, file);
        fclose(file);
    }
    return path;
}

// The caller owns the returned URL and releases it. The path need not exist, which lets a test
// make a URL for a missing file; false says that it is not a folder.
CFURLRef CopyURL(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                   CFIndex(path.size()), false);
}

SmartPtr<CZendrelTextDocument> OpenDocument(const std::string& path) {
    return OpenDocumentAt<CZendrelTextDocument>(path);
}

}  // namespace

TEST(WindowBaseTest, OnlyARealRenameTellsTheWindowManager) {
    HookCounter hooks;
    SmartPtr<CWindow> window = MakeWindow(kDocumentWindowClass);
    ASSERT_TRUE(window->SetName(CFSTR("Notes")));
    // Creating and first naming the window may already have called the hook, so the cases count
    // from here. Letter case matters: "Notes" again adds 0, "notes" adds 1 and "Other" 1 more,
    // ending at afterFirst + 2. SetName returns true even when the name stays the same.
    const int afterFirst = hooks.changed;
    struct Case {
        CFStringRef name;
        int calls;
    };
    const Case cases[] = {{CFSTR("Notes"), 0}, {CFSTR("notes"), 1}, {CFSTR("Other"), 1}};
    int expected = afterFirst;
    for (const Case& c : cases) {
        EXPECT_TRUE(window->SetName(c.name));
        expected += c.calls;
        EXPECT_EQ(hooks.changed, expected);
    }
}

TEST(WindowBaseTest, OnlyWindowsThatDoNotFloatBecomeMain) {
    HookCounter hooks;
    Heard heard;
    SmartPtr<CWindow> document = MakeWindow(kDocumentWindowClass);
    SmartPtr<CWindow> palette = MakeWindow(kFloatingWindowClass);
    // One listener hears both windows, so the palette is tried first, while the list can still be
    // checked for being empty.
    document->AddListener(&heard);
    palette->AddListener(&heard);

    palette->SetActive(true);
    palette->SetActive(false);
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_EQ(hooks.activated + hooks.deactivated, 0);

    document->SetActive(true);
    document->SetActive(false);
    EXPECT_EQ(heard.messages, (std::vector<std::string>{"WindowDidBecomeMain", "WindowDidResignMain"}));
    EXPECT_EQ(hooks.activated, 1);
    EXPECT_EQ(hooks.deactivated, 1);
}

TEST(WindowBaseTest, ADocumentsChangesReachTheWindowManagerByTheirDirection) {
    HookCounter hooks;
    SmartPtr<CWindow> window = MakeWindow(kDocumentWindowClass);
    SmartPtr<CTextDocument> document = CTextDocument::New();
    window->ShowDocument(document.Get(), false);
    // Showing the document may itself count as a change, so the checks start from this figure.
    // Turning dirty adds one to changed; turning clean adds one to changedBack and leaves changed
    // alone.
    const int renames = hooks.changed;

    document->SetDirty(true);
    EXPECT_EQ(hooks.changed, renames + 1);
    EXPECT_EQ(hooks.changedBack, 0);
    document->SetDirty(false);
    EXPECT_EQ(hooks.changed, renames + 1);
    EXPECT_EQ(hooks.changedBack, 1);
    // The document's SmartPtr is declared after the window's and so is destroyed first; the window
    // lets go of the document before that.
    window->SetCurrentDocument(nullptr);
}

// The window carries one kind of proxy at a time: a file reference for a saved document, or a
// creator and type when there is no file to refer to. Asking for the other kind gives
// errWindowDoesNotHaveProxy, and without a document both questions do.
TEST(WindowBaseTest, TheProxyIsTheDocumentsFileOrElseATextFileOfTheProgram) {
    SmartPtr<CWindow> window = MakeWindow(kDocumentWindowClass);
    WindowRef ref = window->GetWindowRef();
    FSRef proxy;
    OSType creator = 0, type = 0;

    SmartPtr<CTextDocument> untitled = CTextDocument::New();
    window->ShowDocument(untitled.Get(), false);
    ASSERT_EQ(_GetWindowProxyCreatorAndType(ref, &creator, &type), noErr);
    EXPECT_EQ(creator, OSType('!Qlt'));
    EXPECT_EQ(type, OSType('TEXT'));
    EXPECT_EQ(HIWindowGetProxyFSRef(ref, &proxy), errWindowDoesNotHaveProxy);

    const std::string path = WriteTemporaryFile("proxy.txt", "text\n");
    SmartPtr<CZendrelTextDocument> saved = OpenDocument(path);
    window->ShowDocument(saved.Get(), false);
    ASSERT_EQ(HIWindowGetProxyFSRef(ref, &proxy), noErr);
    FSRef expected;
    ASSERT_EQ(saved->GetFSRef(&expected), noErr);
    EXPECT_EQ(FSCompareFSRefs(&proxy, &expected), noErr);
    EXPECT_EQ(_GetWindowProxyCreatorAndType(ref, &creator, &type), errWindowDoesNotHaveProxy);

    // A scratch document has no file to stand for.
    saved->SetScratch(true);
    // The test refreshes the proxy itself after setting the flag. The file still exists, yet the
    // window goes back to a creator and type.
    window->UpdateProxyIcon(saved.Get());
    EXPECT_EQ(_GetWindowProxyCreatorAndType(ref, &creator, &type), noErr);

    window->SetCurrentDocument(nullptr);
    EXPECT_EQ(_GetWindowProxyCreatorAndType(ref, &creator, &type), errWindowDoesNotHaveProxy);
    EXPECT_EQ(HIWindowGetProxyFSRef(ref, &proxy), errWindowDoesNotHaveProxy);
}

TEST(WindowBaseTest, ElementBridgesDragURLsAndDropURLsComeFromTheDocument) {
    SmartPtr<CWindow> window = MakeWindow(kDocumentWindowClass);
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    // Success here does not mean that a URL was added: looking up 'furl' on item 1 fails until a
    // document with a file is shown, when the same call adds it.
    EXPECT_EQ(window->DocumentMatchesURL(drag, 1), noErr) << "nothing to add without a document";
    Size size = 0;
    EXPECT_NE(GetFlavorDataSize(drag, 1, 'furl', &size), noErr);

    const std::string path = WriteTemporaryFile("dragged.txt", "text\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    window->ShowDocument(document.Get(), false);

    CFArrayRef bridges = window->CopyElementBridges('docu');
    ASSERT_EQ(CFArrayGetCount(bridges), 1);
    // The array holds the bridge pointers themselves, as the cast from void* requires. The bridge
    // is read before the array is released, which is up to the caller of a Copy method.
    auto* bridge = static_cast<ObjectBridge*>(const_cast<void*>(CFArrayGetValueAtIndex(bridges, 0)));
    EXPECT_EQ(bridge->object(), static_cast<TObject*>(document.Get()));
    CFRelease(bridges);

    ASSERT_EQ(window->DocumentMatchesURL(drag, 1), noErr);
    EXPECT_EQ(GetFlavorDataSize(drag, 1, 'furl', &size), noErr);
    EXPECT_GT(size, 0);
    DisposeDrag(drag);

    CFURLRef url = CopyURL(path);
    CFURLRef missing = CopyURL(path + ".gone");
    EXPECT_TRUE(window->IsValidDropURL(url));
    EXPECT_FALSE(window->IsValidDropURL(missing));
    EXPECT_FALSE(window->IsValidDropURL(nullptr));
    CFRelease(url);
    CFRelease(missing);
    window->SetCurrentDocument(nullptr);
}

TEST(WindowBaseTest, HelpTagsComeFromTheViewUnderThePoint) {
    SmartPtr<CWindow> window = MakeWindow(kDocumentWindowClass);
    // The view covers 0 to 50 both ways, so (10, 10) hits it and (100, 100) misses.
    auto* view = new viewtest::TestView(window.Get(), "tagged", nullptr, Rect(0, 0, 50, 50));
    view->helpText = CFSTR("A tag");
    window->GetViewManager()->AddView(view, nullptr, nullptr, false);

    CFStringRef text = nullptr;
    CFStringRef extended = nullptr;
    Rect hot;
    short side = 0;
    ASSERT_TRUE(window->GetHelpTagContentAt(FloatPoint{10, 10}, &text, &extended, &hot, &side));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(CFStringCompare(text, CFSTR("A tag"), 0), kCFCompareEqualTo);
    CFRelease(text);
    EXPECT_FALSE(window->GetHelpTagContentAt(FloatPoint{100, 100}, &text, &extended, &hot, &side));
    EXPECT_FALSE(window->HasHelpTagAt(FloatPoint{100, 100}));
}

TEST(WindowBaseTest, ARecordedSelectBringsTheWindowForwardAndBoundsReadAsARectangle) {
    SmartPtr<CWindow> back = MakeWindow(kDocumentWindowClass);
    SmartPtr<CWindow> front = MakeWindow(kDocumentWindowClass);
    // The window opened last lies in front, so back starts out behind and selecting it has
    // something to change.
    ASSERT_TRUE(back->Open(nullptr));
    ASSERT_TRUE(front->Open(nullptr));
    ASSERT_EQ(FrontNonFloatingWindow(), front->GetWindowRef());
    back->SelectViaAppleEvent();
    EXPECT_EQ(FrontNonFloatingWindow(), back->GetWindowRef());

    const Rect bounds = back->GetBounds();
    EXPECT_GT(bounds.right, bounds.left);
    EXPECT_EQ(AEValueGetBoundsRect(back.Get()), bounds);
    // A null object reads as a default Rect, not as an error.
    EXPECT_EQ(AEValueGetBoundsRect(nullptr), Rect());
    back->Close(kAESaveOptionDontSave, nullptr);
    front->Close(kAESaveOptionDontSave, nullptr);
}


namespace {

// A view showing text, as the editing view does.
class ShowingTextView : public CView, public DocumentTextView {
public:
    // Both bases matter: as a CView it can be added to the view manager, and as a DocumentTextView
    // it is what GetFocusTextView returns. The storage is a borrowed pointer, so its document has
    // to stay alive while the view is used.
    ShowingTextView(CWindow* window, CTextStorage* storage) : CView(window), storage(storage) {
        SetFrame(Rect(0, 0, 100, 100));
    }
    void Draw(CGContextRef) override {}
    bool CanModifyText() override { return true; }
    CTextStorage* GetTextStorage() override { return storage; }
    OSErr CopySelectionRanges(CRangeList&) override { return noErr; }
    void ApplyDocumentState(CFDictionaryRef, const AERecord*, CFArrayRef, CFArrayRef) override {}
    CFDictionaryRef CopyDocumentState() override { return nullptr; }
    CTextStorage* storage;
};

void Type(CTextStorage* storage, const char16_t* text, SInt32 length) {
    // PrepareUndo comes before the replacement so that the typing is recorded as an undo step. The
    // text goes in at 0 and replaces nothing; length counts UTF-16 units without the terminator,
    // so u"in view" is 7. A failed ASSERT ends just this function, so the caller checks the step
    // count itself.
    ASSERT_TRUE(storage->PrepareUndo(CFSTR("Typing"), 0, 0, 0, 0));
    ASSERT_EQ(storage->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(text), length), noErr);
}

}  // namespace

TEST(WindowBaseTest, TheTextViewInFrontIsTheWindowsTextAndStartsWithoutUndo) {
    SmartPtr<CWindow> window = MakeWindow(kDocumentWindowClass);
    SmartPtr<CTextDocument> document = CTextDocument::New();
    ASSERT_EQ(document->GetTextStorage()->SetText(CFSTR("the document")), noErr);
    window->ShowDocument(document.Get(), false);
    // Showing a document is not enough: the window has no focus text view until a view that shows
    // text is added.
    EXPECT_EQ(window->GetFocusTextView(), nullptr);

    // The view gets the storage of a second document with other text. Reading "in view" below then
    // proves that the window's text comes from the view, not from the document the window shows.
    SmartPtr<CTextDocument> shown = CTextDocument::New();
    CTextStorage* storage = shown->GetTextStorage();
    Type(storage, u"in view", 7);
    ASSERT_EQ(storage->CountUndoSteps(), 1);
    auto* view = new ShowingTextView(window.Get(), storage);
    window->GetViewManager()->AddView(view, nullptr, nullptr, true);
    ASSERT_EQ(window->GetFocusTextView(), static_cast<DocumentTextView*>(view));

    CAETempDesc contents;
    SmartPtr<AEValue> text = window->GetTextObject(0);
    ASSERT_TRUE(text);
    ASSERT_NE(text->GetData(contents, typeUnicodeText, 0, nullptr), 0u);
    CFStringRef read = contents.CopyCFString(0);
    EXPECT_EQ(CFStringCompare(read, CFSTR("in view"), 0), kCFCompareEqualTo);
    CFRelease(read);

    // The cursor setting is ignored; settings the view cannot take are refused.
    CAETempDesc record;
    ASSERT_EQ(AECreateList(nullptr, 0, true, record.Ptr()), noErr);
    EXPECT_NO_THROW(window->SetTextViewProperty('Curs', *record.Ptr()));
    // Starts as noErr, so that the check below also fails if nothing is thrown.
    OSStatus refused = noErr;
    try {
        window->SetTextViewProperty('TabW', *record.Ptr());
    } catch (const Exception& e) {
        refused = e.GetError();
    }
    EXPECT_EQ(refused, errAEEventNotHandled);

    // Opening drops the undo step that Type made, so the count goes from 1 to 0.
    ASSERT_TRUE(window->Open(nullptr));
    EXPECT_EQ(storage->CountUndoSteps(), 0);
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST(WindowBaseTest, EscapeAsksForCompletionsOnlyInAWindowWithATextView) {
    ASSERT_EQ(CPrefManager::MakeShared(), noErr);
    CPrefManager* prefs = CPrefManager::Shared();
    // Both windows see the same setting, so their different answers come from the text view alone.
    prefs->SetBoolean(CFSTR("UseEscapeKeyAsCompletionTrigger"), true);
    SmartPtr<CWindow> plain = MakeWindow(kDocumentWindowClass);
    SmartPtr<CWindow> editing = MakeWindow(kDocumentWindowClass);
    SmartPtr<CTextDocument> document = CTextDocument::New();
    editing->GetViewManager()->AddView(new ShowingTextView(editing.Get(), document->GetTextStorage()), nullptr,
                                       nullptr, true);
    EXPECT_FALSE(plain->HandlesEscapeKey());
    EXPECT_TRUE(editing->HandlesEscapeKey());
    // Without the preference even the window with a text view declines the key, so both conditions
    // are needed.
    prefs->RemovePref(CFSTR("UseEscapeKeyAsCompletionTrigger"));
    EXPECT_FALSE(editing->HandlesEscapeKey());
}

namespace {

class PaletteController : public XQWindowController {
public:
    explicit PaletteController(NSWindow* window) : XQWindowController(window) {}
    OSType windowClass() const override { return 'Tpal'; }
};

// The library side of a Cocoa window, bound to its controller as the
// window factories bind them.
class ControllerWindow : public CWindow {
public:
    // The controller is set in the constructor, before the first reference finishes the window.
    // Create is not called: the window stands on the controller's existing WindowRef instead of
    // making its own.
    explicit ControllerWindow(NSObject* controller) { windowController = controller; }
};

}  // namespace

TEST(WindowBaseTest, AWindowOfACocoaControllerStandsOnTheControllersWindow) {
    NSWindow* cocoa = NSWindow::windowWithContentRect(NSMakeRect(100, 100, 300, 200),
                                                      NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
    ASSERT_NE(cocoa, nullptr);
    auto* controller = new PaletteController(cocoa);
    // The reference is read while cocoa is still held here. After the release below the controller
    // keeps the window alive, so ref stays valid until the controller is released at the end.
    WindowRef ref = cocoa->windowRef();
    cocoa->release();
    {
        // The inner block ends the CWindow while the controller lives on, so the checks after it
        // see what the destructor undoes: the link from ref to the CWindow and the help tag
        // callback.
        SmartPtr<CWindow> window(new ControllerWindow(controller));
        EXPECT_EQ(window->GetWindowRef(), ref);
        EXPECT_EQ(GetCWindowFromWindowRef(ref), window.Get());
        EXPECT_TRUE(window->IsCocoaControlled());
        HMWindowContentUPP callback = nullptr;
        EXPECT_EQ(HMGetWindowContentCallback(ref, &callback), noErr);
        EXPECT_NE(callback, nullptr) << "help tags come from the window's views";

        ASSERT_TRUE(window->Open(nullptr));
        EXPECT_TRUE(controller->window()->isVisible());
        EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
        EXPECT_FALSE(controller->window()->isVisible());
    }
    // The window object let go of what it took: the controller's window lives on.
    EXPECT_TRUE(IsValidWindowPtr(ref));
    EXPECT_EQ(GetCWindowFromWindowRef(ref), nullptr);
    HMWindowContentUPP callback = nullptr;
    EXPECT_EQ(HMGetWindowContentCallback(ref, &callback), noErr);
    EXPECT_EQ(callback, nullptr);
    controller->release();
}

TEST(WindowBaseTest, MiniaturizingCollapsesAWindowThatCanBe) {
    // MakeWindow would give just a close box; the standard document attributes include the
    // collapse box that Miniaturize needs.
    SmartPtr<CWindow> window(new CWindow);
    const QDRect content = {100, 100, 300, 400};
    ASSERT_EQ(window->Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content), noErr);
    ASSERT_TRUE(window->Open(nullptr));
    EXPECT_EQ(window->Miniaturize(), noErr);
    EXPECT_TRUE(IsWindowCollapsed(window->GetWindowRef()));

    SmartPtr<CWindow> fixed = MakeWindow(kDocumentWindowClass);
    EXPECT_EQ(fixed->Miniaturize(), paramErr) << "no collapse box";
    window->Close(kAESaveOptionDontSave, nullptr);
}

namespace {

// A modeless window such as the find window.
class ModelessWindow : public CWindow {
public:
    ModelessWindow() { SetModelessSpaceHandling(true); }
    // The test registers the name "FindWindow" for this kind, and that name is the ending of the
    // default's key for the kind.
    OSType GetWindowKind() override { return 'FndW'; }
    using CWindow::GetWindowKind;
    void Make() {
        const QDRect content = {100, 100, 300, 400};
        EXPECT_EQ(Create(kFloatingWindowClass, kWindowCloseBoxAttribute, content), noErr);
    }
};

HIWindowAvailability AvailabilityOfNewModelessWindow() {
    // Each call makes a fresh window, so the answer reflects the defaults as they stand at that
    // moment.
    auto* made = new ModelessWindow;
    made->Make();
    SmartPtr<CWindow> window(made);  // the first reference finishes it
    HIWindowAvailability availability = 0;
    EXPECT_EQ(HIWindowGetAvailability(window->GetWindowRef(), &availability), noErr);
    return availability;
}

}  // namespace

TEST(WindowBaseTest, AModelessWindowJoinsTheSpacesItsUserDefaultsSay) {
    ASSERT_EQ(RegisterWindowClassName(CFSTR("FindWindow"), 'FndW'), noErr);
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    const NSString* general = NSSTR("MoveModelessWindowsToActiveSpace");
    const NSString* ofKind = NSSTR("MoveModelessWindowsToActiveSpace_FindWindow");
    struct Case {
        int general;  // -1: not set
        int ofKind;
        HIWindowAvailability expected;
    };
    // The setting for the kind wins when it is present; otherwise the general one decides, and
    // with neither the window joins all spaces. In the third case the general key says to move,
    // the key for the kind says not to, and the result is kHIWindowCanJoinAllSpaces.
    const Case cases[] = {
        {-1, -1, kHIWindowCanJoinAllSpaces},
        {1, -1, kHIWindowMoveToActiveSpace},
        {1, 0, kHIWindowCanJoinAllSpaces},
        {0, 1, kHIWindowMoveToActiveSpace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.general << "/" << c.ofKind);
        // Both keys are cleared first so that -1 means absent and not left over from the case
        // before.
        defaults->removeObjectForKey(general);
        defaults->removeObjectForKey(ofKind);
        if (c.general >= 0)
            defaults->setBool(c.general == 1, general);
        if (c.ofKind >= 0)
            defaults->setBool(c.ofKind == 1, ofKind);
        EXPECT_EQ(AvailabilityOfNewModelessWindow(), c.expected);
    }
    // The standard defaults are shared beyond this test, so neither key may stay set.
    defaults->removeObjectForKey(general);
    defaults->removeObjectForKey(ofKind);

    // Other windows are left as they are.
    SmartPtr<CWindow> plain = MakeWindow(kDocumentWindowClass);
    // Starts at 1, so that reading 0 shows that the call wrote the value.
    HIWindowAvailability availability = 1;
    EXPECT_EQ(HIWindowGetAvailability(plain->GetWindowRef(), &availability), noErr);
    EXPECT_EQ(availability, 0u);
}

TEST(WindowBaseTest, DocumentWindowsGoFullScreenOnTheirOwnAndPalettesWithThem) {
    SmartPtr<CWindow> document = MakeWindow(kDocumentWindowClass);
    SmartPtr<CWindow> palette = MakeWindow(kFloatingWindowClass);
    // The windows have not been opened: the full screen bits are there once the first reference is
    // taken. Each window is also checked for the bit it must not have.
    EXPECT_TRUE(HIWindowTestAttribute(document->GetWindowRef(), kHIWindowBitFullScreenPrimary));
    EXPECT_FALSE(HIWindowTestAttribute(document->GetWindowRef(), kHIWindowBitFullScreenAuxiliary));
    EXPECT_TRUE(HIWindowTestAttribute(palette->GetWindowRef(), kHIWindowBitFullScreenAuxiliary));
    EXPECT_FALSE(HIWindowTestAttribute(palette->GetWindowRef(), kHIWindowBitFullScreenPrimary));
    // The low bits are the window's own attributes.
    EXPECT_TRUE(HIWindowTestAttribute(document->GetWindowRef(), 1)) << "the close box";
    // Attributes are passed as a list of bit numbers ended by 0, which is why the numbering starts
    // at 1. Number 65 is refused with paramErr.
    const int bad[] = {65, 0};
    EXPECT_EQ(HIWindowChangeAttributes(document->GetWindowRef(), bad, nullptr), paramErr);
}
