// The text view's contextual menu on a real window, opened by a right click:
// the clipboard group by what the view may do and the clipboard holds, the
// folding group by the folds in the selection, and the selection's items.

#include "TextViewTestSupport.h"

#include "AppKit/NSPasteboard.h"
#include "HIToolbox/Menus.h"
#include "textview/CClipboardManager.h"

#include <algorithm>
#include <cstddef>

using namespace textviewtest;

namespace {

const Prefs kMenuPrefs = {{"ContextMenuClipboard", 1},
                          {"ContextMenuTextFolding", 1},
                          {"ContextMenuSaveNewSelection", 1},
                          {"ContextMenuResolveURL", 1}};

// A right click on the selection's first character (a caret stays where it is clicked).
void RightClickOnSelection(TextViewWindow& w) {
    SInt32 start = 0, end = 0;
    w.view->GetSelection(&start, &end);
    CGPoint baseline = {};
    PEOffsetToCGPoint(w.view->GetActivePEView(), start, &baseline);
    const HIPoint point = {baseline.x + 2, baseline.y - 3};
    WindowRef ref = w.window.GetWindowRef();
    testsupport::Later(0.02, [ref, point] { PlatformDeliverMouse(ref, kPlatformMouseRelease, point, 2, 0); });
    PlatformDeliverMouse(ref, kPlatformMousePress, point, 2, 0);
}

// The titles of the menu a right click in the text opens ("-" a separator), nothing chosen.
std::string MenuAfterRightClick(TextViewWindow& w) {
    std::string titles;
    ContextualMenuChooser previous = SetContextualMenuChooser([&](MenuRef menu, Point, MenuID*, MenuItemIndex*) {
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
            CFStringRef text = nullptr;
            CopyMenuItemTextAsCFString(menu, i, &text);
            const std::string title = text ? CFStringGetUTF8(text) : "";
            if (text)
                CFRelease(text);
            titles += (titles.empty() ? "" : "|") + (title.empty() ? std::string("-") : title);
        }
        return false;
    });
    RightClickOnSelection(w);
    testsupport::RunMainLoopUntil([&] { return !titles.empty(); }, std::chrono::milliseconds(500));
    SetContextualMenuChooser(std::move(previous));
    return titles;
}

}  // namespace

TEST(TextViewContextualMenu, TheGroupsFollowTheSelectionTheViewAndTheClipboard) {
    CClipboardManager clipboards;
    NSPasteboard::generalPasteboard()->clearContents();
    clipboards.PutText(false, CFSTR("held"));
    struct Row {
        const char* text;
        bool modifiable;
        const char* menu;
    };
    const Row rows[] = {
        {"so|me text here", true, "-|Paste|Paste & Select|Paste with Matching Indentation|-|-|Open URL"},
        {"[some] text here", false,
         "-|Copy|Copy & Append|-|-|Fold Selection|-|-|New Document with Selection|Open Selection|-|Open URL"},
        {"[some] text here", true,
         "-|Cut|Cut & Append|Copy|Copy & Append|Paste|Paste & Select|Paste with Matching Indentation|-|-|Fold "
         "Selection|-|-|New Document with Selection|Open Selection|-|Open URL"},
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.text, kMenuPrefs);
        w.view->SetModifiable(row.modifiable);
        const std::string menu = MenuAfterRightClick(w);
        EXPECT_EQ(menu, row.menu) << row.text;
    }
}

TEST(TextViewContextualMenu, ExactlyOneFoldSelectedOffersOnlyToUnfoldIt) {
    TextViewWindow w("one\ntwo\nthree\nfour\n", kMenuPrefs);
    ASSERT_EQ(w.view->FoldRange(4, 13), noErr);
    w.view->SetSelection(4, 13, -1, false, false);
    const std::string menu = MenuAfterRightClick(w);
    EXPECT_NE(menu.find("Unfold Selection"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Fold Selection"), std::string::npos) << menu;
}

// A misspelled word at the caret: its guesses come first (choosing one
// replaces the word as one undoable "Spelling" step), then Ignore and Learn,
// then Look Up; a word spelled right offers only Look Up.
TEST(TextViewContextualMenu, AMisspelledWordOffersGuessesIgnoreAndLearn) {
    Prefs prefs = kMenuPrefs;
    prefs.emplace("ContextMenuSpellChecking", 1);
    {
        TextViewWindow w("some he|lpo text", prefs);
        const std::string menu = MenuAfterRightClick(w);
        const size_t ignore = menu.find("|-|Ignore Spelling|Learn Spelling|-|Look Up in Dictionary|-|");
        ASSERT_NE(ignore, std::string::npos) << menu;
        const std::string firstGuess = menu.substr(0, menu.find('|'));
        ASSERT_FALSE(firstGuess.empty()) << menu;
        EXPECT_LE(std::count(menu.begin(), menu.begin() + std::ptrdiff_t(ignore), '|'), 9) << menu;  // ten guesses at most

        // Choosing the first guess.
        ContextualMenuChooser previous =
            SetContextualMenuChooser([](MenuRef menu, Point, MenuID* outMenu, MenuItemIndex* outItem) {
                *outMenu = GetMenuID(menu);
                *outItem = 1;
                return true;
            });
        RightClickOnSelection(w);
        testsupport::RunMainLoopUntil([&] { return w.Marked().find("helpo") == std::string::npos; },
                                      std::chrono::milliseconds(500));
        SetContextualMenuChooser(std::move(previous));
        EXPECT_EQ(w.Marked(), "some [" + firstGuess + "] text");
        EXPECT_EQ(w.view->Undo(), noErr);
        EXPECT_NE(w.Marked().find("helpo"), std::string::npos);
    }
    TextViewWindow spelled("some te|xt here", prefs);
    EXPECT_EQ(MenuAfterRightClick(spelled).rfind("Look Up in Dictionary|-|", 0), 0u);
}

TEST(TextViewContextualMenu, ARightClickKeepsTheSelectionItFallsOnAndElsewhereMovesTheCaret) {
    struct Row {
        const char* before;
        SInt32 click;  // the offset clicked at
        const char* after;
    };
    for (const Row& row : {Row{"so[me te]xt", 4, "so[me te]xt"}, Row{"so[me te]xt", 9, "some text|"},
                           Row{"so[me te]xt", 1, "s|ome text"}}) {
        TextViewWindow w(row.before, kMenuPrefs);
        ContextualMenuChooser previous =
            SetContextualMenuChooser([](MenuRef, Point, MenuID*, MenuItemIndex*) { return false; });
        CGPoint baseline = {};
        PEOffsetToCGPoint(w.view->GetActivePEView(), row.click, &baseline);
        const HIPoint point = {baseline.x + 1, baseline.y - 3};
        WindowRef ref = w.window.GetWindowRef();
        testsupport::Later(0.02, [ref, point] { PlatformDeliverMouse(ref, kPlatformMouseRelease, point, 2, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, point, 2, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(60));
        SetContextualMenuChooser(std::move(previous));
        EXPECT_EQ(w.Marked(), row.after) << row.before << " at " << row.click;
    }
}
