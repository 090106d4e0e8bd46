// Window objects: made from a nib, opened at their place with their views
// drawn, found again from their Carbon window, telling listeners about their
// life, and closing with their documents.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/NibFiles.h"
#include "HIToolbox/WindowProperties.h"
#include "HIToolbox/WindowEvents.h"
#include "HIToolbox/WindowSheets.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CTextDocument.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "windows/CView.h"
#include "windows/CWindow.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::RunMainLoopUntil;

namespace {

// The fields run top, left, bottom, right, so this is a content area 400 wide (540 - 140) and 300
// high (420 - 120).
constexpr QDRect kPlacedContent = {120, 140, 420, 540};

// A basic document window that places itself.
class PlacedWindow : public CWindow {
public:
    PlacedWindow() : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), true, nullptr) {}
    // The count goes through a pointer so that a test can read it after the object is gone. By
    // default it lands in ownCount, which is still alive while this body runs.
    ~PlacedWindow() override { ++*destroyed; }

    // The call is counted before the window is checked, so positioned rises even when there is no
    // Carbon window or the bounds are refused. True is returned only once the bounds have been
    // set.
    bool RestoreCustomPosition() override {
        ++positioned;
        return GetWindowRef() && SetWindowBounds(GetWindowRef(), kWindowContentRgn, &kPlacedContent) == noErr;
    }
    void SaveCustomPosition() override { ++*savedPositions; }

    int positioned = 0;
    // Both pointers start at ownCount, so the increments need no null check. A test that wants the
    // numbers aims them at its own variables, which must outlive the window.
    int* destroyed = &ownCount;
    int* savedPositions = &ownCount;
    int ownCount = 0;
};

class DrawnView : public CView {
public:
    // The frame is set at construction, so the view already has a 50 by 50 area when it joins a
    // window.
    explicit DrawnView(CWindow* window) : CView(window) { SetFrame(Rect(0, 0, 50, 50)); }
    void Draw(CGContextRef) override { ++draws; }
    int draws = 0;
};

// Records the window messages it hears.
class Recorder : public CListener {
public:
    // Each message adds one entry to both vectors, so heard[i] and objects[i] belong together. The
    // text is copied out of the CFString, but the object stays a bare pointer, fit only for
    // comparison once its owner may be gone.
    void ListenToMessage(CFStringRef message, TObject* object, void*) override {
        heard.push_back(CFStringGetUTF8(message));
        objects.push_back(object);
    }
    std::vector<std::string> heard;
    std::vector<TObject*> objects;
};

// The window comes back already placed: the first test reads positioned as 1 before it calls Open.
SmartPtr<PlacedWindow> MakeWindow() {
    auto* window = new PlacedWindow;
    return SmartPtr<PlacedWindow>(window);  // the first reference finishes it
}

SmartPtr<CTextDocument> MakeDirtyDocument() {
    SmartPtr<CTextDocument> document = CTextDocument::New();
    document->SetDirty(true);
    return document;
}

}  // namespace

TEST(CWindowTest, AWindowFromTheNibOpensAtItsPlaceWithItsViewsDrawn) {
    SmartPtr<PlacedWindow> window = MakeWindow();
    ASSERT_NE(window->GetWindowRef(), nullptr);
    EXPECT_EQ(window->positioned, 1);
    EXPECT_EQ(window->GetCreationStatus(), noErr);
    // The bare pointer is kept because the wait below reads the view's draw count while the window
    // is open.
    auto* view = new DrawnView(window.Get());
    window->GetViewManager()->AddView(view, nullptr, nullptr, false);

    ASSERT_TRUE(window->Open(nullptr));
    EXPECT_TRUE(window->IsOpened());
    EXPECT_TRUE(window->IsRegistered());
    EXPECT_TRUE(IsWindowVisible(window->GetWindowRef()));
    QDRect content = {};
    ASSERT_EQ(GetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &content), noErr);
    EXPECT_EQ(content.top, kPlacedContent.top);
    EXPECT_EQ(content.left, kPlacedContent.left);
    EXPECT_EQ(content.bottom, kPlacedContent.bottom);
    EXPECT_EQ(content.right, kPlacedContent.right);
    // Drawing may come after Open has returned, so the main loop runs until the first Draw, for
    // three seconds at most.
    EXPECT_TRUE(RunMainLoopUntil([&] { return view->draws > 0; }, std::chrono::seconds(3)));

    // A second Open only brings it forward.
    EXPECT_TRUE(window->Open(nullptr));
    // There is no document to ask about, so closing with the ask option returns true without a
    // responder in place.
    EXPECT_TRUE(window->Close(kAESaveOptionAsk, nullptr));
    EXPECT_FALSE(window->IsOpened());
    EXPECT_FALSE(window->IsRegistered());
}

TEST(CWindowTest, TheWindowPropertyHoldsTheWholePointer) {
    SmartPtr<PlacedWindow> window = MakeWindow();
    WindowRef ref = window->GetWindowRef();
    ASSERT_NE(ref, nullptr);
    ByteCount size = 0;
    ASSERT_EQ(GetWindowPropertySize(ref, kCWindowPropertyCreator, kCWindowPropertyTag, &size), noErr);
    // The property holds the pointer's own bytes, 8 on a 64-bit build, rather than a 32-bit value.
    EXPECT_EQ(size, sizeof(void*));
    EXPECT_EQ(GetCWindowFromWindowRef(ref), window.Get());

    // A property of another size names no window; removing it forgets the window.
    UInt32 narrow = 1;
    // This overwrites the pointer with 4 bytes under the same creator and tag. With 8-byte
    // pointers the size no longer matches, and the lookup has to give null instead of building a
    // pointer from too few bytes.
    ASSERT_EQ(SetWindowProperty(ref, kCWindowPropertyCreator, kCWindowPropertyTag, sizeof(narrow), &narrow), noErr);
    EXPECT_EQ(GetCWindowFromWindowRef(ref), nullptr);
    // Setting the window again replaces the narrow value with a full pointer, so the lookup works
    // once more.
    EXPECT_EQ(SetCWindowForWindowRef(ref, window.Get()), noErr);
    EXPECT_EQ(GetCWindowFromWindowRef(ref), window.Get());
    EXPECT_EQ(SetCWindowForWindowRef(ref, nullptr), noErr);
    EXPECT_EQ(GetCWindowFromWindowRef(ref), nullptr);
    // A null window reference is tolerated when reading, which gives null, but reported when
    // writing, which gives paramErr.
    EXPECT_EQ(GetCWindowFromWindowRef(nullptr), nullptr);
    EXPECT_EQ(SetCWindowForWindowRef(nullptr, window.Get()), paramErr);
}

TEST(CWindowTest, BroadcastsReachTheWindowsListenersThenTheGlobalOnesInOrder) {
    // Both recorders are declared outside the block, so they outlive the window. The global one is
    // still registered while the window is released.
    Recorder own, global;
    CWindow::AddGlobalWindowListener(&global);
    {
        SmartPtr<PlacedWindow> window = MakeWindow();
        window->AddListener(&own);
        ASSERT_TRUE(window->Open(nullptr));
        ASSERT_TRUE(window->Close(kAESaveOptionAsk, nullptr));
        const std::vector<std::string> expected = {"WindowWillOpen", "WindowDidOpen", "WindowWillClose",
                                                   "WindowDidClose"};
        // Opening and closing may also broadcast focus or activation messages, such as
        // WindowDidBecomeKey. Only names containing "Open" or "Close" are kept, in the order
        // heard, so the comparison does not depend on the others.
        auto filtered = [](const Recorder& recorder) {
            std::vector<std::string> lifecycle;
            for (const std::string& message : recorder.heard)
                if (message.find("Open") != std::string::npos || message.find("Close") != std::string::npos)
                    lifecycle.push_back(message);
            return lifecycle;
        };
        EXPECT_EQ(filtered(own), expected);
        EXPECT_EQ(filtered(global), expected);
        // This looks at every message the window's own listener heard, not just the filtered ones.
        // The cast makes both sides pointers to the same base, TObject.
        for (TObject* object : own.objects)
            EXPECT_EQ(object, static_cast<TObject*>(window.Get()));
        window->RemoveListener(&own);
    }
    CWindow::RemoveGlobalWindowListener(&global);
}

TEST(CWindowTest, ClosingWithADirtyDocumentAsksAndReleasesTheWindow) {
    // The answer is the index of the button pressed, so 1 is Don't Save and 2 is Cancel. Only the
    // first of these lets the window close.
    struct Case {
        const char* name;
        int answer;  // Save, Don't Save, Cancel
        bool closes;
    } cases[] = {{"don't save", 1, true}, {"cancel", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window writes to these through its pointers up to its destructor, so they are
        // declared outside the block that holds it.
        int destroyed = 0, saved = 0;
        int asked = 0;
        StModalResponder responder([&](const ModalQuestion& question) {
            ++asked;
            EXPECT_EQ(question.kind, ModalQuestion::Kind::sheet);
            return c.answer;
        });
        SmartPtr<CTextDocument> document = MakeDirtyDocument();
        {
            SmartPtr<PlacedWindow> window = MakeWindow();
            window->destroyed = &destroyed;
            window->savedPositions = &saved;
            // With this off, the window does not close merely because its last document did, so
            // the Close calls below are what closes it.
            window->SetClosesWithLastDocument(false);
            window->ShowDocument(document.Get(), true);
            EXPECT_EQ(window->CountDocumentsOfClass('****'), 1);
            EXPECT_TRUE(IsWindowModified(window->GetWindowRef()));
            if (c.closes) {
                EXPECT_TRUE(window->Close(kAESaveOptionAsk, nullptr));
                EXPECT_FALSE(document->IsOpen());
                EXPECT_EQ(window->CountDocumentsOfClass('****'), 0);
            } else {
                try {
                    // A cancelled close is reported by an exception, not by returning false, so
                    // reaching the next line is itself a failure.
                    window->Close(kAESaveOptionAsk, nullptr);
                    ADD_FAILURE() << "the close was not refused";
                } catch (const Exception& exception) {
                    EXPECT_EQ(exception.GetError(), -128);
                }
                EXPECT_TRUE(window->IsOpened());
                EXPECT_TRUE(document->IsOpen());
                EXPECT_EQ(window->CountDocumentsOfClass('****'), 1);
                // The refused close left everything open. The window is now closed without a
                // question, so asked stays at 1 and both cases end in the same state.
                ASSERT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
            }
        }
        // One question in both cases: the cancel case closes twice, but its second close uses the
        // don't-save option.
        EXPECT_EQ(asked, 1);
        // The last reference went: position saved, window released, object gone.
        EXPECT_EQ(saved, 1);
        // The document is still held here, so the count also shows that it does not keep the
        // window alive.
        EXPECT_EQ(destroyed, 1);
    }
}

TEST(CWindowTest, ADocumentShownInTwoWindowsIsDetachedWithoutBeingAsked) {
    int asked = 0;
    // The comma expression counts the question and then answers 2, Cancel. Had the first close
    // asked, it would have been refused as well as counted.
    StModalResponder responder([&](const ModalQuestion&) { return ++asked, 2; });
    SmartPtr<CTextDocument> document = MakeDirtyDocument();
    SmartPtr<PlacedWindow> first = MakeWindow();
    SmartPtr<PlacedWindow> second = MakeWindow();
    first->ShowDocument(document.Get(), true);
    second->ShowDocument(document.Get(), true);
    EXPECT_EQ(document->CountWindows('****'), 2);
    // The document is dirty, but the second window still shows it. Closing the first only takes
    // the count from 2 to 1 and loses nothing, so no question is due.
    EXPECT_TRUE(first->Close(kAESaveOptionAsk, nullptr));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(document->IsOpen());
    EXPECT_EQ(document->CountWindows('****'), 1);
    // This is the document's last window, so closing it closes the document too. The don't-save
    // option keeps the dirty state from raising a question.
    EXPECT_TRUE(second->Close(kAESaveOptionDontSave, nullptr));
    EXPECT_FALSE(document->IsOpen());
}

TEST(CWindowTest, AWindowWhoseLastDocumentClosesTellsItsListeners) {
    Recorder recorder;
    SmartPtr<CTextDocument> document = CTextDocument::New();
    SmartPtr<PlacedWindow> window = MakeWindow();
    window->SetClosesWithLastDocument(false);
    window->AddListener(&recorder);
    window->ShowDocument(document.Get(), true);
    // Here the document is closed, not the window. The window loses its only document and, with
    // the setting above turned off, stays open and empty.
    ASSERT_TRUE(document->Close(kAESaveOptionDontSave, nullptr));
    EXPECT_FALSE(window->HasDocument());
    EXPECT_TRUE(window->IsOpened());
    // Other messages are heard as well, so the test searches for this one instead of comparing the
    // whole list.
    EXPECT_NE(std::find(recorder.heard.begin(), recorder.heard.end(), "WindowRemovedLastDocument"),
              recorder.heard.end());
    window->RemoveListener(&recorder);
    EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
}

TEST(CWindowTest, AClosingWithASheetUpIsRefused) {
    SmartPtr<PlacedWindow> window = MakeWindow();
    ASSERT_TRUE(window->Open(nullptr));
    // No real sheet is shown; the window is only marked as having one. The mark must be taken off
    // again before any close can succeed.
    HIWindowNoteSheetAttached(window->GetWindowRef(), true);
    EXPECT_TRUE(window->IsDocumentModalTarget());
    try {
        // There is no document and the option asks nothing, so the sheet mark alone accounts for
        // the refusal.
        window->Close(kAESaveOptionDontSave, nullptr);
        ADD_FAILURE() << "closed under a sheet";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetError(), kCloseWithSheetErr);
    }
    EXPECT_TRUE(window->IsOpened());
    HIWindowNoteSheetAttached(window->GetWindowRef(), false);
    EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
}

TEST(CWindowTest, AWindowWhoseNibIsMissingHasNoWindowAndWillNotOpen) {
    // The first case fails on the nib file, the second on a window name inside a nib that exists.
    // Each gives its own status, first from GetCreationStatus and then as the error thrown by
    // Open.
    struct Case {
        const char* name;
        CFStringRef nib;
        CFStringRef window;
        OSStatus status;
    } cases[] = {{"no nib", CFSTR("NoSuchNib"), CFSTR("BasicDocumentWindow"), kIBCarbonRuntimeCantFindNibFile},
                 {"no window", CFSTR("BasicWindows"), CFSTR("NoSuchWindow"), kIBCarbonRuntimeCantFindObject}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor does not throw when the nib or window is missing. It leaves a null
        // window reference and keeps the status for later.
        SmartPtr<CWindow> window(new CWindow(c.nib, c.window, false, nullptr));
        EXPECT_EQ(window->GetWindowRef(), nullptr);
        EXPECT_EQ(window->GetCreationStatus(), c.status);
        try {
            window->Open(nullptr);
            ADD_FAILURE() << "a window without a Carbon window opened";
        } catch (const Exception& exception) {
            EXPECT_EQ(exception.GetError(), c.status);
        }
        EXPECT_FALSE(window->IsOpened());
    }  // and it is released without error
}

TEST(CWindowTest, TheTitleKeyNamesTheWindowAndTheMenuTitleCarriesTheDocument) {
    SmartPtr<CWindow> window(new CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), false, CFSTR("FIND")));
    CFStringRef name = window->CopyDisplayName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(CFStringGetUTF8(name), "FIND");  // the key stands for itself without a strings table
    CFRelease(name);
    // With no document shown, the menu title is just the window's name. Both copies belong to the
    // caller and are released here.
    CFStringRef title = window->CopyMenuTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(CFStringGetUTF8(title), "FIND");
    CFRelease(title);
}

namespace {

// Sends the event straight to the window's own target instead of queueing it, so the handlers have
// run by the time this returns. The result is their status, or the creation error if no event
// could be made. The window needs a Carbon window.
OSStatus SendWindowEvent(CWindow* window, UInt32 kind) {
    EventRef event = nullptr;
    if (OSStatus status = CreateEvent(nullptr, kEventClassWindow, kind, 0, 0, &event))
        return status;
    WindowRef ref = window->GetWindowRef();
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof(ref), &ref);
    const OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(ref));
    ReleaseEvent(event);
    return status;
}

}  // namespace

TEST(CWindowEventTest, TheCloseBoxAsksAboutADirtyDocumentAndNeverClosesDirectly) {
    struct Case {
        const char* name;
        bool sheet;    // a sheet is up: the box only beeps, nothing is asked
        int expected;  // questions asked
    } cases[] = {{"dirty document", false, 1}, {"under a sheet", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        StModalResponder responder([&](const ModalQuestion& question) {
            ++asked;
            // Answers with the question's cancel button, or with button 0 when that index is
            // negative. Cancelling is what leaves window and document open for the checks below.
            return question.cancelButton >= 0 ? question.cancelButton : 0;
        });
        SmartPtr<CTextDocument> document = MakeDirtyDocument();
        SmartPtr<PlacedWindow> window = MakeWindow();
        window->ShowDocument(document.Get(), true);
        if (c.sheet)
            HIWindowNoteSheetAttached(window->GetWindowRef(), true);
        EXPECT_EQ(SendWindowEvent(window.Get(), kEventWindowClose), noErr);
        // The question may come after the event has been handled, so the loop runs for 30 ms
        // before the count is read. In the sheet case the same wait gives an unwanted question
        // time to show up.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
        EXPECT_EQ(asked, c.expected);
        EXPECT_TRUE(window->IsOpened());
        EXPECT_TRUE(document->IsOpen());
        if (c.sheet)
            HIWindowNoteSheetAttached(window->GetWindowRef(), false);
        // The sheet mark has to be gone by now, or this close would throw kCloseWithSheetErr.
        EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
    }
}

TEST(CWindowEventTest, FocusAndActivationEventsBecomeBroadcasts) {
    Recorder recorder;
    SmartPtr<PlacedWindow> window = MakeWindow();
    // The listener joins after the window is made, so nothing broadcast during creation is in the
    // list.
    window->AddListener(&recorder);
    const UInt32 kinds[] = {kEventWindowFocusAcquired, kEventWindowFocusRelinquish, kEventWindowHandleActivate,
                            kEventWindowHandleDeactivate};
    for (UInt32 kind : kinds)
        SendWindowEvent(window.Get(), kind);
    // The whole list is compared without a filter: four events must give exactly four messages in
    // the order sent. Focus events map to the Key names and activation events to the Main names.
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"WindowDidBecomeKey", "WindowDidResignKey",
                                                        "WindowDidBecomeMain", "WindowDidResignMain"}));
    window->RemoveListener(&recorder);
}
