/*
 * Builds a live editing window for the tests, with a text view and a quick-find bar, and offers
 * short ways to send keys and read results back. Construction waits until the window is active and
 * then adds both views to its view manager. The key helpers deliver their presses and then run the
 * main loop for a moment, so state is read after the events were handled. A search ends later than
 * that, so a test calls WaitForSearch before it reads matches, selection or caption. The readers
 * turn toolkit ranges and strings into standard values that assertions can compare and print.
 */
#pragma once
// A real window on the offscreen platform hosting a quick-find bar above a
// CTextView, the way the editing window hosts it: keys go in through the
// toolkit's key translation, the bar searches on its own queue.

#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/KeyTranslation.h"
#include "editingwindow/MQuickFindViewHost.h"
#include "editingwindow/QuickFindView.h"
#include "foundation/CPrefManager.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quickfindtest {

using Ranges = std::vector<std::pair<SInt32, SInt32>>;

inline Ranges RangesOf(const CRangeList& list) {
    Ranges ranges;
    for (SInt32 i = 0; i < list.GetCount(); ++i) {
        SInt32 start = 0, end = 0;
        list.GetRange(i, &start, &end);
        ranges.emplace_back(start, end);
    }
    return ranges;
}

inline std::string UTF8Of(CFStringRef string) {
    // A missing string becomes visible text, so a failed expectation prints it instead of
    // crashing.
    if (!string)
        return "(null)";
    char buffer[512] = {};
    CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

class QuickFindTestWindow : public CWindow, public MQuickFindViewHost {
public:
    explicit QuickFindTestWindow(const std::u16string& text, QDRect content = {100, 100, 500, 700}) {
        // The preference manager is shared by the whole process, so only the first window makes
        // it; the tab width is set again each time because an earlier test may have changed it.
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        CPrefManager::Shared()->SetShort(CFSTR("EditorDefaultTabWidth"), 4);
        EXPECT_EQ(Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content), noErr);
        Show();
        SelectWindow(GetWindowRef());
        // Activation arrives through the main loop, so the views are not built before it has been
        // seen.
        testsupport::RunMainLoopUntil([&] { return IsActive(); });
        storage = CTextStorage::Create(nullptr);
        SetText(text);
        view = new CTextView(this, storage.Get(), nullptr, true, true);
        view->SetFrame(GetDocumentAreaBounds());
        view->InitPEView();
        GetViewManager()->AddView(view, nullptr, nullptr, true);
        bar = new QuickFindView(this, this);
        GetViewManager()->AddView(bar, nullptr, nullptr, false);
        AttachQuickFindView(bar);
        LayoutViews();
        GetViewManager()->EnsureFocus();
        // The caret starts at 0, so the first search selects the first match of the document
        // unless a test moves it.
        view->SetSelection(0, 0, -1, false, true);
        Settle();
    }

    CTextView* GetSearchTextView() override { return view; }
    Rect GetDocumentAreaBounds() override { return GetContentBounds(); }
    Rect GetDocumentContentRect() override {
        Rect area = GetDocumentAreaBounds();
        // The text starts below the bar. A hidden bar has height 0, which gives the text the whole
        // area.
        area.top += GetQuickFindHeight();
        return area;
    }
    void LayoutViews() override {
        // The view is null until the constructor makes it, so a layout asked for before then must
        // skip it.
        if (view)
            view->SetFrame(GetDocumentContentRect());
        CWindow::LayoutViews();
    }

    void SetText(const std::u16string& text) {
        CFStringRef string = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                                          CFIndex(text.size()));
        storage->SetText(string);
        CFRelease(string);
    }

    // Typed characters, each a key press of the toolkit.
    void Type(const std::string& characters, UInt32 modifiers = 0) {
        // Each byte becomes one UTF-16 unit, so this takes ASCII only. The loop runs once after
        // the last key, not between keys.
        for (char c : characters)
            PlatformDeliverKey(GetWindowRef(), UniChar(c), modifiers, true);
        Settle();
    }
    void KeyCode(UInt16 code, UniChar character, UInt32 modifiers = 0) {
        PlatformDeliverKeyCode(GetWindowRef(), code, character, modifiers);
        Settle();
    }
    void Return(UInt32 modifiers = 0) { KeyCode(kVK_Return, '\r', modifiers); }
    void Escape() { KeyCode(kVK_Escape, 0x1B); }

    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(20)); }
    // Runs the loop until the bar's searches are done and their completions applied.
    void WaitForSearch() {
        testsupport::RunMainLoopUntil([&] { return !bar->IsSearching(); });
        Settle();
    }

    std::pair<SInt32, SInt32> Selection() {
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        return {start, end};
    }
    PEViewGroup* Group() { return view->GetActivePEView()->group; }
    Ranges Highlighted() { return RangesOf(Group()->liveMatches); }
    Ranges CurrentMatch() { return RangesOf(Group()->quickFindMatches); }
    std::string FieldText() {
        CFStringRef text = bar->CopySearchText();
        std::string out = UTF8Of(text);
        // The copied text belongs to this function; CFRelease must not be given null.
        if (text)
            CFRelease(text);
        return out;
    }
    std::string Caption() { return UTF8Of(bar->GetFoundCaptionText()); }

    SmartPtr<CTextStorage> storage;
    CTextView* view = nullptr;     // owned by the view manager
    QuickFindView* bar = nullptr;  // owned by the view manager
};

}  // namespace quickfindtest
