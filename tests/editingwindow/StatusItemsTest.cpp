// The status bar of a text view over a document read from a real file: the
// items follow the caret and the document, and their pop-ups change the
// document; clicks are real mouse events in the window, keys real key events.

#include "BarsTestSupport.h"

#include "CoreServices/Events.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/TextEncodingMenus.h"
#include "documents/TextEncodings.h"
#include "editingwindow/CCursorPositionStatusBarItem.h"
#include "editingwindow/CLanguageNameStatusBarItem.h"
#include "editingwindow/CLineEndingsStatusBarItem.h"
#include "editingwindow/CTextEncodingStatusBarItem.h"
#include "editingwindow/CTextStatisticsStatusBarItem.h"
#include "editingwindow/DocumentDateStatusBarItem.h"
#include "editingwindow/DocumentLockStateStatusBarItem.h"
#include "editingwindow/DocumentMagnificationStatusBarItem.h"
#include "editingwindow/ShellServerStatusItem.h"
#include "editingwindow/StatusItemActions.h"
#include "foundation/BroadcastMessages.h"

#include <sys/stat.h>

using namespace barstest;

namespace {

const char* const kSource = "int main(void)\n{\n\treturn helper(1, 2);\n}\n";

std::string PositionText(DocumentWindow& w) {
    auto text = Adopt(w.Find<CCursorPositionStatusBarItem>()->CopyPositionText());
    return UTF8(text);
}

std::string StatisticsText(DocumentWindow& w) { return UTF8(w.Find<CTextStatisticsStatusBarItem>()->GetDisplayText()); }

}  // namespace

TEST(StatusItems, TheBarHoldsItsItemsInOrderAndShowsThemFromThePreferences) {
    DocumentWindow w("order.c", kSource);
    ASSERT_EQ(w.bar->CountItems(), 9u);
    EXPECT_NE(dynamic_cast<CCursorPositionStatusBarItem*>(w.ItemAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<ShellServerStatusItem*>(w.ItemAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<CLanguageNameStatusBarItem*>(w.ItemAt(2)), nullptr);
    EXPECT_NE(dynamic_cast<CTextEncodingStatusBarItem*>(w.ItemAt(3)), nullptr);
    EXPECT_NE(dynamic_cast<CLineEndingsStatusBarItem*>(w.ItemAt(4)), nullptr);
    EXPECT_NE(dynamic_cast<DocumentLockStateStatusBarItem*>(w.ItemAt(5)), nullptr);
    EXPECT_NE(dynamic_cast<DocumentDateStatusBarItem*>(w.ItemAt(6)), nullptr);
    EXPECT_NE(dynamic_cast<CTextStatisticsStatusBarItem*>(w.ItemAt(7)), nullptr);
    EXPECT_NE(dynamic_cast<DocumentMagnificationStatusBarItem*>(w.ItemAt(8)), nullptr);
    // The shell item belongs to worksheets only; the others are laid out
    // from the left, each after the one before.
    EXPECT_FALSE(w.ItemAt(1)->IsVisible());
    float right = -1;
    for (size_t i = 0; i < w.bar->CountItems(); ++i) {
        if (!w.ItemAt(i)->IsVisible())
            continue;
        const Rect r = w.bar->GetItemRect(w.ItemAt(i));
        EXPECT_GE(r.left, right - 1) << i;
        EXPECT_GT(r.right, r.left) << i;
        right = r.right;
    }
    // Switching one off through its preference takes it out of the bar.
    SetBooleanPreference("TextStatusBarShowDocumentDate", false);
    CStatusBarItem* date = w.Find<DocumentDateStatusBarItem>();
    const OSType code = 'DDat';
    date->ListenToMessage(kMsgStatusBarVisibilityPropertyChange, nullptr, const_cast<OSType*>(&code));
    EXPECT_FALSE(date->IsVisible());
}

TEST(StatusItems, TheCursorPositionFollowsTheCaretWithTabsToTheirStops) {
    DocumentWindow w("caret.c", kSource);
    w.view->SetSelection(0, 0, -1, false, true);
    w.Settle();
    EXPECT_EQ(PositionText(w), "L: 1 C: 1");
    w.KeyCode(kVK_DownArrow);
    EXPECT_EQ(PositionText(w), "L: 2 C: 1");
    w.KeyCode(kVK_DownArrow);
    w.KeyCode(kVK_RightArrow);
    // Line 3 starts with a tab: its stop is column 5 with tab width 4.
    EXPECT_EQ(PositionText(w), "L: 3 C: 5");
    w.view->SetSelection(38, 38, -1, false, true);
    w.Settle();
    // After the tab and "return helper(1, 2);".
    EXPECT_EQ(PositionText(w), "L: 3 C: 25");
    w.Type("x");
    EXPECT_EQ(PositionText(w), "L: 3 C: 26");
    // Its width leaves room for four line digits and three column digits.
    EXPECT_EQ(PositionDigits(3, 1000), 4);  // rint(3.5): halves round to even
    EXPECT_EQ(PositionDigits(10000, 1000), 4);
    EXPECT_EQ(PositionDigits(10001, 1000), 5);
}

TEST(StatusItems, StatisticsCountTheTextAndTheSelectionWithWordsAtIdle) {
    DocumentWindow w("stats.c", "one two three\nfour five\n");
    CTextStatisticsStatusBarItem* stats = w.Find<CTextStatisticsStatusBarItem>();
    EXPECT_EQ(StatisticsText(w), "24 / 5 / 3");
    EXPECT_FALSE(stats->IsSelectionMode());
    // Typing changes characters at once, the words figure only when idle.
    w.view->SetSelection(24, 24, -1, false, true);
    w.Type("six ");
    EXPECT_EQ(StatisticsText(w), "28 / 5 / 3");
    testsupport::RunMainLoopUntil([&] { return StatisticsText(w) == "28 / 6 / 3"; }, std::chrono::seconds(5));
    EXPECT_EQ(StatisticsText(w), "28 / 6 / 3");
    // Selecting switches to the selection's figures; to the end of a text
    // without a final line feed counts the last line. The whole text's line
    // figure is the view's line count (the empty line after the last break too).
    w.view->SetSelection(4, 13, -1, false, true);
    w.Settle();
    EXPECT_TRUE(stats->IsSelectionMode());
    EXPECT_EQ(StatisticsText(w), "9 / 2 / 0");
    w.view->SetSelection(14, 28, -1, false, true);
    w.Settle();
    EXPECT_EQ(StatisticsText(w), "14 / 3 / 2");
    w.view->SetSelection(3, 3, -1, false, true);
    w.Settle();
    EXPECT_FALSE(stats->IsSelectionMode());
    auto help = Adopt(stats->CopyHelpText());
    EXPECT_EQ(UTF8(help), "28 characters,\n6 words,\n3 lines");
}

TEST(StatusItems, WordsOverTheThresholdShowInfinityAndStaleOnesAnEllipsis) {
    LoadLanguages();  // and the preference store
    struct Case {
        UInt32 threshold;
        SInt32 words;
        const char* text;
    };
    const Case cases[] = {
        {0, CTextStatisticsStatusBarItem::kOverThreshold, "5 / \u221E / 1"},
        {6, CTextStatisticsStatusBarItem::kOverThreshold, "5 / \u221E / 1"},
        {0, CTextStatisticsStatusBarItem::kStale, "5 / \u2026 / 1"},
        {0, 1, "5 / 1 / 1"},
    };
    for (const Case& c : cases) {
        auto text = Adopt(CopyTextStatistics(5, c.words, 1, false));
        EXPECT_EQ(UTF8(text), c.text);
    }
    DocumentWindow::gKeepThreshold = true;
    CPrefManager::Shared()->SetShort(CFSTR("Editor_AutoWordCountSizeThreshold"), 10);
    {
        DocumentWindow w("big.txt", "many words in this text\n");
        EXPECT_EQ(StatisticsText(w), "24 / \u221E / 2");
        // A selection below the threshold is counted.
        w.view->SetSelection(0, 4, -1, false, true);
        w.Settle();
        EXPECT_EQ(StatisticsText(w), "4 / 1 / 0");
    }
    DocumentWindow::gKeepThreshold = false;
}

TEST(StatusItems, TheLanguagePopupListsLanguagesAndChangesTheDocumentsLanguage) {
    DocumentWindow w("lang.c", kSource);
    CLanguageNameStatusBarItem* language = w.Find<CLanguageNameStatusBarItem>();
    EXPECT_EQ(UTF8(language->GetText()), "C");
    MenuChooser chooser;
    chooser.choose = "Perl";
    w.Click(language);
    ASSERT_EQ(chooser.opened, 1);
    ASSERT_GE(chooser.titles.size(), 5u);
    EXPECT_EQ(chooser.titles[0], "Automatic");
    EXPECT_EQ(chooser.titles[2], "None");
    // Chosen by the file's name: automatic and C are checked.
    EXPECT_EQ(chooser.checked, (std::vector<std::string>{"Automatic", "C"}));
    EXPECT_EQ(w.view->GetTextStorage()->GetLanguageCode(), OSType('Perl'));
    EXPECT_TRUE(w.view->GetTextStorage()->IsLanguageExplicit());
    EXPECT_EQ(UTF8(language->GetText()), "Perl");
    chooser.choose = "None";
    w.Click(language);
    EXPECT_EQ(chooser.checked, (std::vector<std::string>{"Perl"}));
    EXPECT_EQ(w.view->GetTextStorage()->GetLanguageCode(), OSType('null'));
    EXPECT_EQ(UTF8(language->GetText()), "None");
    chooser.choose = "Automatic";
    w.Click(language);
    EXPECT_EQ(chooser.checked, (std::vector<std::string>{"None"}));
    EXPECT_EQ(w.view->GetTextStorage()->GetLanguageCode(), OSType('C   '));
    EXPECT_FALSE(w.view->GetTextStorage()->IsLanguageExplicit());
}

TEST(StatusItems, TheEncodingPopupChangesTheEncodingTheNextSaveWrites) {
    DocumentWindow w("enc.txt", "caf\xC3\xA9\n");
    CTextEncodingStatusBarItem* encoding = w.Find<CTextEncodingStatusBarItem>();
    const std::string before = UTF8(encoding->GetText());
    EXPECT_NE(before.find("UTF-8"), std::string::npos) << before;
    MenuChooser chooser;
    chooser.choose = "Western (ISO Latin 1)";
    w.Click(encoding);
    ASSERT_EQ(chooser.opened, 1);
    ASSERT_EQ(chooser.checked.size(), 1u);
    EXPECT_NE(chooser.checked[0].find("UTF-8"), std::string::npos);
    EXPECT_EQ(chooser.titles.back(), "Other…");
    EXPECT_EQ(UTF8(encoding->GetText()), "Western (ISO Latin 1)");
    EXPECT_TRUE(w.document->IsDirty());
    AEFileRecord file;
    ASSERT_EQ(w.document->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(testsupport::ReadFile(w.path), "caf\xE9\n");
}

// The encodings' numbers are no commands: when the menu's items are brought
// up to date, none takes the title or state of a command of the same number
// (ISO Latin 3 is 515, the command that hides the palettes).
TEST(StatusItems, TheEncodingMenuKeepsItsEntriesWhenItsItemsAreUpdated) {
    DocumentWindow w("enc.txt", "text\n");
    // A command of the palettes' number, as the window manager answers it.
    static const EventTypeSpec kUpdate[] = {{kEventClassCommand, kEventCommandUpdateStatus}};
    EventHandlerRef handler = nullptr;
    InstallApplicationEventHandler(
        [](EventHandlerCallRef, EventRef e, void*) -> OSStatus {
            HICommand command;
            GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
            if (command.commandID != 515)
                return eventNotHandledErr;
            SetMenuItemTextWithCFString(command.menu.menuRef, command.menu.menuItemIndex, CFSTR("Hide Palettes"));
            return noErr;
        },
        1, kUpdate, nullptr, &handler);
    std::vector<std::string> wrong;
    int opened = 0;
    auto previous = SetContextualMenuChooser([&](MenuRef menu, Point, MenuID*, MenuItemIndex*) {
        ++opened;
        UpdateMenuItemsStatus(menu, kMenuContextPullDown);  // as a shown menu is brought up to date
        for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
            if (IsMenuItemSeparator(menu, item))
                continue;
            CFStringRef text = nullptr;
            CopyMenuItemTextAsCFString(menu, item, &text);
            const std::string title = UTF8(text);
            if (text)
                CFRelease(text);
            UInt32 named = 0;
            if (title != "Other…" && (!GetEncodingOfMenuItem(menu, item, &named) || !IsMenuItemEnabled(menu, item)))
                wrong.push_back(title);
        }
        return false;
    });
    w.Click(w.Find<CTextEncodingStatusBarItem>());
    SetContextualMenuChooser(previous);
    RemoveEventHandler(handler);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST(StatusItems, TheLineBreakPopupChangesTheBreaksTheNextSaveWrites) {
    DocumentWindow w("breaks.txt", "a\nb\n");
    CLineEndingsStatusBarItem* breaks = w.Find<CLineEndingsStatusBarItem>();
    EXPECT_EQ(UTF8(breaks->GetText()), "Unix (LF)");
    MenuChooser chooser;
    chooser.choose = "Windows (CRLF)";
    w.Click(breaks);
    EXPECT_EQ(chooser.checked, (std::vector<std::string>{"Unix (LF)"}));
    EXPECT_EQ(UTF8(breaks->GetText()), "Windows (CRLF)");
    ASSERT_EQ(w.document->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(testsupport::ReadFile(w.path), "a\r\nb\r\n");
    // Unicode separators have no name of their own.
    w.document->SetLineBreakStyle(3);
    EXPECT_EQ(UTF8(breaks->GetText()), "Unknown");
}

TEST(StatusItems, TheMagnificationPopupSetsTheViewsMagnification) {
    DocumentWindow w("zoom.txt", "zoom\n");
    DocumentMagnificationStatusBarItem* zoom = w.Find<DocumentMagnificationStatusBarItem>();
    EXPECT_EQ(UTF8(zoom->GetText()), "100%");
    MenuChooser chooser;
    chooser.choose = "200%";
    w.Click(zoom);
    ASSERT_EQ(chooser.titles.size(), 14u);
    EXPECT_EQ(chooser.titles.front(), "800%");
    EXPECT_EQ(chooser.titles[11], "33%");
    EXPECT_FLOAT_EQ(w.view->GetMagnification(), 2.0f);
    EXPECT_EQ(UTF8(zoom->GetText()), "200%");
}

// The bar hands each chosen entry to its view: the same entries broadcast
// straight to the view do what the clicks above do.
TEST(StatusItems, TheViewAppliesTheEntriesChosenFromThePopups) {
    DocumentWindow w("routed.c", "a\nb\n");
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(0, 0, &menu), noErr);
    for (CFStringRef title : {CFSTR("one"), CFSTR("two"), CFSTR("three")})
        AppendMenuItemTextWithCFString(menu, title, 0, 0, nullptr);
    const float factor = 1.5f;
    SetMenuItemProperty(menu, 2, kMagnificationItemCreator, kMagnificationItemTag, sizeof factor, &factor);
    const struct {
        CFStringRef message;
        SInt16 entry;
        std::function<bool()> applied;
    } table[] = {
        {kMsgTextStatusBarMagnificationPopupMsg, 2, [&] { return w.view->GetMagnification() == factor; }},
        {kMsgTextStatusBarLineBreakPopupMsg, 3, [&] { return w.document->GetLineBreakStyle() == 2; }},
        {kMsgTextStatusBarLanguagePopupMsg, kLanguageMenuNoneItem,
         [&] { return w.view->GetTextStorage()->GetLanguageCode() == OSType('null'); }},
        {kMsgTextStatusBarLanguagePopupMsg, kLanguageMenuAutomaticItem,
         [&] { return w.view->GetTextStorage()->GetLanguageCode() == OSType('C   '); }},
    };
    for (const auto& row : table) {
        StatusBarPopupChoice choice{nullptr, menu, row.entry};
        w.view->ListenToMessage(row.message, nullptr, &choice);
        w.Settle();
        EXPECT_TRUE(row.applied()) << UTF8(row.message) << " " << row.entry;
    }
    ReleaseMenu(menu);
}

TEST(StatusItems, TheDateFollowsSavesAndTheLockFollowsClicks) {
    DocumentWindow w("lock.txt", "locked text\n");
    DocumentDateStatusBarItem* date = w.Find<DocumentDateStatusBarItem>();
    const std::string opened = UTF8(date->GetText());
    EXPECT_EQ(opened.rfind("Saved: ", 0), 0u) << opened;
    auto never = Adopt(CopyLastSavedText(0));
    EXPECT_EQ(UTF8(never), "Never saved");

    DocumentLockStateStatusBarItem* lock = w.Find<DocumentLockStateStatusBarItem>();
    EXPECT_TRUE(w.document->IsUnlocked());
    w.Click(lock);
    EXPECT_FALSE(w.document->IsUnlocked());
    EXPECT_FALSE(w.view->IsModifiable());
    // Option-clicking unlocks without asking.
    w.Click(lock, optionKey);
    EXPECT_TRUE(w.document->IsUnlocked());
}

TEST(StatusItems, AnItemsDrawingReachesTheWindowsPixels) {
    DocumentWindow w("pixels.txt", "some text\n");
    DocumentLockStateStatusBarItem* lock = w.Find<DocumentLockStateStatusBarItem>();
    const Rect r = w.bar->GetItemRect(lock);
    ASSERT_GT(r.right, r.left);
    const Rect inside(r.top + 1, r.left + 2, r.bottom - 1, r.right - 2);
    w.Settle(50);
    const int open = w.Grab().CountDark(inside);
    EXPECT_GT(open, 10);
    w.Click(lock);
    w.Settle(50);
    // The closed padlock covers more of the item than the open one.
    const DocumentWindow::Image image = w.Grab();
    DocumentWindow::Keep(image, "status-bar");
    const int closed = image.CountDark(inside);
    EXPECT_GT(closed, open);
}

TEST(StatusItems, TheItemsForgetAViewThatGoesBeforeThem) {
    DocumentWindow w("gone.txt", "text\n");
    CTextStatisticsStatusBarItem* stats = w.Find<CTextStatisticsStatusBarItem>();
    w.view->SetSelection(5, 5, -1, false, true);
    w.Type("more ");
    EXPECT_TRUE(stats->IsIdleTimerRunning());
    w.window->Close(kAESaveOptionDontSave, nullptr);
    w.window = SmartPtr<CTextWindow>();  // the last reference: the window and its views go
    w.closed = true;
    w.Settle();
    EXPECT_EQ(w.bar->GetTextView(), nullptr);
    EXPECT_FALSE(stats->IsIdleTimerRunning());
    // The text changes on without the view; nothing reaches the items' old view.
    const UniChar more[] = {'!'};
    w.document->GetTextStorage()->ReplaceRange(0, 0, more, 1);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(900));
    EXPECT_FALSE(stats->IsIdleTimerRunning());
}

TEST(StatusItems, ClicksOnThePositionAndTheStatisticsOpenTheirPanels) {
    DocumentWindow w("panels.txt", "text\n");
    std::vector<std::string> journal;
    SetGoToLinePresenter([&](CTextView* view, HIPoint) { journal.push_back(view == w.view ? "go to line" : "?"); });
    SetDocumentInfoPresenter(
        [&](CTextView*, const char* path, HIPoint, UInt32 tabs) {
            journal.push_back(std::string("info ") + path + " tab " + std::to_string(tabs));
        });
    w.Click(w.Find<CCursorPositionStatusBarItem>());
    w.Click(w.Find<CTextStatisticsStatusBarItem>());
    EXPECT_EQ(journal, (std::vector<std::string>{"go to line", "info " + w.path.string() + " tab 1"}));
    SetGoToLinePresenter(nullptr);
    SetDocumentInfoPresenter(nullptr);
}
