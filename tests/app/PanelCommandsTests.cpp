// The shared panels from the application's menu commands, with the real
// application object in this process: Show Fonts opens the font panel on the
// front window's text view (a size picked in the panel changes that view),
// Show Spelling Panel opens the spelling panel whose Find Next searches the
// front text view; each item names what choosing it would do.

#include "AppKit/NSFontPanel.h"
#include "AppKit/NSSpellChecker.h"
#include "AppKit/NSSpellingPanel.h"
#include "Graphics/NSFont.h"
#include "HIToolbox/Menus.h"
#include "app/CApplication.h"
#include "app/CMenuManager.h"
#include "editingwindow/CFontPanelEventTarget.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "editingwindow/FontPanel.h"
#include "editingwindow/SpellingPanel.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>

using namespace testsupport;

namespace {

constexpr UInt32 kShowFonts = 'shfp', kShowSpelling = 329;

CTolvarEditingWindow* FrontEditingWindow() { return dynamic_cast<CTolvarEditingWindow*>(GetFrontCommandWindow()); }

// The item's text once its menu was opened, as the bar would show it.
std::string ItemText(UInt32 command) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) != noErr)
        return "(no item)";
    UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, item, &text);
    ObjectRef<CFStringRef> held = Adopt(text);
    return apptest::UTF8(held.Get());
}

bool ItemEnabled(UInt32 command) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) != noErr)
        return false;
    UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
    return IsMenuItemEnabled(menu, item);
}

class PanelCommands : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::StartTestApplication(fApplication, "panelcommands");
        ASSERT_TRUE(fApplication);
        fApplication->NewUntitledDocument(nullptr);
        ASSERT_TRUE(RunMainLoopUntil([] { return FrontEditingWindow() != nullptr; }));
        view = FrontEditingWindow()->GetTextView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        ShowFontPanel(false, false);
        HideSpellingPanel();
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(200));
    }
    bool Run(UInt32 command) {
        OSStatus status = 1;
        const bool handled = CMenuManager::Get()->ExecuteCommand(command, &status, nullptr);
        return handled && status == noErr;
    }
    void Type(const char16_t* text) {
        const std::u16string chars(text);
        view->InsertChars(reinterpret_cast<const UniChar*>(chars.data()), SInt32(chars.size()), nullptr, false);
    }
    SmartPtr<CApplication> fApplication;
    CTextView* view = nullptr;
};

}  // namespace

TEST_F(PanelCommands, ShowFontsOpensThePanelOnTheFrontTextView) {
    EXPECT_TRUE(ItemEnabled(kShowFonts));
    EXPECT_EQ(ItemText(kShowFonts), "Show Fonts");
    ASSERT_TRUE(Run(kShowFonts));
    ASSERT_TRUE(IsFontPanelVisible());
    EXPECT_EQ(GetFontPanelEventTarget(), GetTextViewFontPanelTarget(view));
    NSFontPanel* panel = NSFontManager::sharedFontManager()->fontPanel(false);
    EXPECT_TRUE(panel->hasAccessoryView()) << "a text view wants the tab-width field";
    EXPECT_EQ(ItemText(kShowFonts), "Hide Fonts");

    const CGFloat size = view->GetFont()->pointSize() + 5;
    panel->chooseSize(size);
    EXPECT_TRUE(RunMainLoopUntil([&] { return view->GetFont()->pointSize() == size; })) << "the view takes the size";

    ASSERT_TRUE(Run(kShowFonts));
    EXPECT_FALSE(IsFontPanelVisible());
    EXPECT_EQ(ItemText(kShowFonts), "Show Fonts");
}

// A text view becoming active takes the panel over, so the panel works on the
// window brought to the front.
TEST_F(PanelCommands, TheTextViewOfTheWindowBroughtToTheFrontBecomesTheTarget) {
    ASSERT_TRUE(Run(kShowFonts));
    CTolvarEditingWindow* editing = FrontEditingWindow();
    ASSERT_TRUE(Run(401));  // the find window comes in front
    ASSERT_TRUE(RunMainLoopUntil([&] { return GetFrontCommandWindow() != editing; }));
    ClearFontPanelEventTarget();
    editing->Select();
    EXPECT_TRUE(RunMainLoopUntil([&] { return GetFontPanelEventTarget() == GetTextViewFontPanelTarget(view); }));
}

TEST_F(PanelCommands, ShowSpellingPanelOpensThePanelOnTheFrontTextView) {
    EXPECT_TRUE(ItemEnabled(kShowSpelling));
    EXPECT_EQ(ItemText(kShowSpelling), "Show Spelling Panel");
    ASSERT_TRUE(Run(kShowSpelling));
    ASSERT_TRUE(IsSpellingPanelVisible());
    EXPECT_EQ(ItemText(kShowSpelling), "Hide Spelling Panel");

    if (NSSpellChecker::sharedSpellChecker()->hasDictionaryForLanguage(CFSTR("en_US"))) {
        Type(u"a good wrod here");
        view->SetSelection(0, 0, -1, false, true);
        NSSpellingPanel::sharedPanel(false)->press(NSSpellingPanel::Action::kFindNext);
        SInt32 start = -1, end = -1;
        view->GetSelection(&start, &end);
        EXPECT_EQ(start, 7);
        EXPECT_EQ(end, 11);
    }

    ASSERT_TRUE(Run(kShowSpelling));
    EXPECT_FALSE(IsSpellingPanelVisible());
    EXPECT_EQ(ItemText(kShowSpelling), "Show Spelling Panel");
}
