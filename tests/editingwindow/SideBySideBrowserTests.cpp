// A browser window with its list at the left and the editor at the right,
// on the offscreen platform: hiding the editor gives its width back to the
// screen, showing it again widens the window by the width it had and lays
// the splitter out before it, keeping the window on its screen. The editor shows a real file; the command is the menu's.

#include "../find/WindowScreenshot.h"
#include "ObjectModelSupport.h"

#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/MacWindows.h"
#include "scripting/TAEServerEvent.h"
#include "browser/CBrowserWindow.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/CViewResizer.h"
#include "windows/ScreenPlacement.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// The list side: a plain view that fills its part of the window.
class ListSide : public CView {
public:
    explicit ListSide(CWindow* window) : CView(window) {}
    void Draw(CGContextRef) override {}
};

// A browser of one file, shown in the editor whenever the editor side is.
class FileBrowser : public CBrowserWindow {
public:
    // The URL is stored without a retain, so the caller must keep it alive as long as the browser;
    // the fixture's file member does that.
    FileBrowser(const QDRect& bounds, CFURLRef file) : CBrowserWindow(1, CFSTR("SideBySideTest")), fFile(file) {
        Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds);
    }
    // The list gets its frame before it goes to the view manager and then to the splitter as its
    // first side. The status argument is left untouched, so the caller sees the value it put
    // there.
    CView* CreateListView(const Rect& frame, CViewResizer* splitter, OSStatus*) override {
        auto* list = new ListSide(this);
        list->SetFrame(frame);
        GetViewManager()->AddView(list, nullptr, nullptr, false);
        splitter->AddFirstSideView(list);
        return list;
    }
    OSStatus ShowSelectionInEditor() override { return ShowURLInEditor(fFile, nullptr); }

private:
    CFURLRef fFile;
};

class SideBySideBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        scripting = std::make_unique<testsupport::ScriptableDocuments>(
            [] { return SmartPtr<CDocument>(CTextDocument::New().Get()); });
        // The key ends in the name given to the CBrowserWindow constructor. A split position kept
        // from an earlier run could otherwise change where the splitter starts.
        CPrefManager::Shared()->RemovePref(CFSTR("BrowserWindowSavedSplitPosition:SideBySideTest"));
        const std::filesystem::path folder = testsupport::MakeTemporaryFolder("sidebyside");
        testsupport::WriteFile(folder / "shown.c", "int shown;\n");
        file = std::make_unique<testsupport::FileURL>(folder / "shown.c");
    }
    void TearDown() override {
        // A test that failed before Open has no browser to close. The window is closed and its
        // reference dropped before the scripting support, which was set up ahead of it.
        if (browser)
            browser->Close(kAESaveOptionDontSave, nullptr);
        browser = {};
        scripting.reset();
    }

    // Bounds run top, left, bottom, right: {60, 20, 560, 720} is 700 wide and 500 high. The window
    // has to be active and settled before the file is put in the editor.
    FileBrowser* Open(const QDRect& bounds) {
        browser = SmartPtr<FileBrowser>(new FileBrowser(bounds, *file));
        browser->Show();
        SelectWindow(browser->GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return browser->IsActive(); });
        Settle();
        browser->ShowSelectionInEditor();
        Settle();
        return browser.Get();
    }
    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(40)); }
    bool Toggle() {
        // -1 is no success code, so a command that is handled but leaves the result unset counts
        // as a failure.
        int result = -1;
        const bool handled = browser->ObeyCommand(kBrowserToggleEditorCommand, &result);
        Settle();
        return handled && result == noErr;
    }
    float Width() const {
        const Rect bounds = browser->GetBounds();
        return bounds.right - bounds.left;
    }
    Rect Structure() const {
        QDRect bounds{};
        GetWindowBounds(browser->GetWindowRef(), kWindowStructureRgn, &bounds);
        return Rect(bounds.top, bounds.left, bounds.bottom, bounds.right);
    }
    // Drags the splitter to x in the window's content.
    void PlaceSplitterAt(float x) {
        CViewResizer* splitter = browser->GetSplitter();
        Rect frame = splitter->GetFrame();
        // The right edge is set first because it needs the old left edge for the splitter's
        // thickness. A splitter from 200 to 208 sent to 300 becomes 300 to 308; with left changed
        // first, the thickness would come out as -92.
        frame.right = x + (frame.right - frame.left);
        frame.left = x;
        splitter->SetFrameAndLayout(frame, true);
        Settle();
    }

    std::unique_ptr<testsupport::ScriptableDocuments> scripting;
    std::unique_ptr<testsupport::FileURL> file;
    SmartPtr<FileBrowser> browser;
};

}  // namespace

TEST_F(SideBySideBrowser, HidingTheEditorNarrowsTheWindowAndShowingItWidensItByTheWidthItHad) {
    Open({60, 20, 560, 720});
    ASSERT_TRUE(browser->IsEditorVisible());
    ASSERT_TRUE(browser->GetEditorTextView());
    const float width = Width();
    PlaceSplitterAt(300);
    const float editorWidth = width - browser->GetSplitterFrame().right;
    ASSERT_GT(editorWidth, 320);
    SaveScreenshot(browser->GetWindowRef(), "side-by-side-shown.ppm");

    ASSERT_TRUE(Toggle());
    EXPECT_FALSE(browser->IsEditorVisible());
    EXPECT_FALSE(browser->GetEditorTextView()) << "the document was let go";
    EXPECT_NEAR(Width(), width - editorWidth, 1);
    SaveScreenshot(browser->GetWindowRef(), "side-by-side-hidden.ppm");

    ASSERT_TRUE(Toggle());
    EXPECT_TRUE(browser->IsEditorVisible());
    EXPECT_NEAR(Width(), width, 1);
    // Width() - editorWidth is the narrowed window's width, so the splitter starts where that
    // window ended.
    EXPECT_NEAR(browser->GetSplitterFrame().left, Width() - editorWidth, 1) << "the splitter before the editor";
    ASSERT_TRUE(browser->GetEditorTextView()) << "the selection shows again";
    EXPECT_GE(browser->GetEditorTextView()->GetFrame().left, browser->GetSplitterFrame().right - 1);
    EXPECT_NEAR(browser->GetDocumentAreaBounds().right - browser->GetDocumentAreaBounds().left, editorWidth, 1);
    SaveScreenshot(browser->GetWindowRef(), "side-by-side-shown-again.ppm");
    // What the window would restore remembers the width.
    CFDictionaryRef settings = nullptr;
    ASSERT_EQ(browser->CopyKindSettings(&settings), noErr);
    // CopyKindSettings hands over a reference, which Adopt releases at the end of the test; the
    // number looked up below is only borrowed from the dictionary.
    auto held = Adopt(settings);
    SInt16 expanded = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(settings, CFSTR("ExpandedEditorWidth"))),
                     kCFNumberSInt16Type, &expanded);
    EXPECT_NEAR(expanded, editorWidth, 1);
}

TEST_F(SideBySideBrowser, TheWidenedWindowStaysOnItsScreen) {
    Open({60, 20, 560, 620});
    Rect sized = browser->GetBounds();
    // The width is pinned to 600, so with the splitter at 250 the editor takes 350 less the
    // splitter's thickness.
    sized.right = sized.left + 600;
    ASSERT_TRUE(browser->MoveAndResize(sized));
    Settle();
    PlaceSplitterAt(250);
    const float editorWidth = Width() - browser->GetSplitterFrame().right;
    ASSERT_TRUE(Toggle());
    const float narrowed = Width();
    // The narrowed window moved against the screen's right edge.
    NSScreen* screen = GetPlacementScreen(kScreenNearestWindow, browser->GetWindowRef(), false, false, nullptr);
    ASSERT_TRUE(screen);
    const Rect area = GetScreenAvailableRect(screen, false);
    const float side = Structure().right - browser->GetBounds().right;
    // The widened window and its frame on both sides must fit between the area's edges, or the
    // last two checks could not both hold.
    ASSERT_GE(area.right - area.left, narrowed + editorWidth + 2 * side) << "the screen holds the widened window";
    Rect moved = browser->GetBounds();
    // The outer right edge is put on the area's right edge. With an area ending at 1440, a side of
    // 0 and a narrowed width of 250, the content runs from 1190 to 1440; growing by 350 to the
    // right would end at 1790, off the screen.
    moved.left = area.right - side - narrowed;
    moved.right = area.right - side;
    ASSERT_TRUE(browser->MoveAndResize(moved));
    Settle();
    ASSERT_NEAR(Structure().right, area.right, 1);
    ASSERT_TRUE(Toggle());
    EXPECT_TRUE(browser->IsEditorVisible());
    EXPECT_NEAR(Width(), narrowed + editorWidth, 1);
    EXPECT_LE(Structure().right, area.right) << "moved left by the editor's width";
    EXPECT_GE(Structure().left, area.left);
}
