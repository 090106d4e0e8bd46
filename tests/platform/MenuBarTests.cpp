// The menu bar: menus inserted in the root menu are shown by a toolkit menu
// bar on each document window, above a content that keeps its size; choosing
// an item sends its command, opening a menu asks for its items' status, and
// key equivalents are matched by character or glyph and modifiers.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyPressSimulation.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"

#include "TestSupport.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One event as Record saw it. The command and item stay 0 for menu events, and the context stays 0
// when the event carries none.
struct Seen {
    UInt32 eventClass;
    UInt32 kind;
    UInt32 command;
    MenuItemIndex item;
    UInt32 context;
};

std::vector<Seen> gSeen;
// The command whose item Record disables when asked for its status. 0 disables nothing here, since
// the items of the fixture have nonzero commands.
UInt32 gDisabledCommand = 0;

// Plays the program's part: it notes each event and answers status requests. Command events are
// reported as handled, while menu events are passed on as not handled.
OSStatus Record(EventHandlerCallRef, EventRef event, void*) {
    Seen seen = {GetEventClass(event), GetEventKind(event), 0, 0, 0};
    // The status is ignored on purpose: an event without this parameter leaves the context at its
    // initial 0.
    GetEventParameter(event, kEventParamMenuContext, typeUInt32, nullptr, sizeof seen.context, nullptr, &seen.context);
    if (seen.eventClass == kEventClassCommand) {
        HICommand command;
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        seen.command = command.commandID;
        seen.item = command.menu.menuItemIndex;
        // The item is disabled while its status is being asked, so the choice or key match that
        // caused the request finds the new state.
        if (seen.kind == kEventCommandUpdateStatus && command.commandID == gDisabledCommand)
            DisableMenuItem(command.menu.menuRef, command.menu.menuItemIndex);
    }
    gSeen.push_back(seen);
    return seen.eventClass == kEventClassCommand ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

MenuRef MakeMenu(MenuID id, CFStringRef title) {
    MenuRef menu = nullptr;
    EXPECT_EQ(noErr, CreateNewMenu(id, 0, &menu));
    SetMenuTitleWithCFString(menu, title);
    return menu;
}

// Appends an item and returns its number, counted from 1. A key of 0 leaves it without a key
// equivalent. Modifiers of 0 mean the command key alone, and kMenuShiftModifier adds Shift to it,
// as the shortcuts "Ctrl+S" and "Ctrl+Shift+S" show.
MenuItemIndex AddItem(MenuRef menu, CFStringRef text, MenuCommand command, UInt16 key, UInt8 modifiers = 0) {
    MenuItemIndex index = 0;
    AppendMenuItemTextWithCFString(menu, text, 0, command, &index);
    if (key)
        SetMenuItemCommandKey(menu, index, false, key);
    SetMenuItemModifiers(menu, index, modifiers);
    return index;
}

// The toolkit bar of the test's window (the only shown window with one).
QMenuBar* BarOf(WindowRef) {
    // The argument is not used: the search takes the first visible top-level widget that has a
    // bar, so a test may show only one such window at a time.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (QMenuBar* bar = widget->isVisible() ? widget->findChild<QMenuBar*>() : nullptr)
            return bar;
    return nullptr;
}

// Gives the toolkit's texts, not the menus' titles. There a single & marks a mnemonic and a
// literal one is doubled, so "File & Co" reads "File && Co".
std::vector<std::string> TitlesOf(QMenuBar* bar) {
    std::vector<std::string> titles;
    for (QAction* action : bar->actions())
        titles.push_back(action->text().toStdString());
    return titles;
}

// Builds a raw key-down event with the three parameters that key matching looks at. The caller
// owns the event and must release it.
EventRef MakeKey(UniChar character, UInt32 keyCode, UInt32 modifiers) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &event);
    SetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, sizeof character, &character);
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    return event;
}

class MenuBar : public ::testing::Test {
protected:
    // The tests refer to the items by number, so their order matters: in File, Save is 1, Save As
    // 2, Help 3 and Clear 4; in Edit, Copy is 1.
    void SetUp() override {
        gSeen.clear();
        gDisabledCommand = 0;
        file = MakeMenu(200, CFSTR("File & Co"));
        AddItem(file, CFSTR("Save"), 'save', 'S');
        AddItem(file, CFSTR("Save As"), 'svas', 'S', kMenuShiftModifier);
        AddItem(file, CFSTR("Help"), 'help', 0);
        // Help was added without a command character, so the glyph alone gives it a key
        // equivalent.
        SetMenuItemKeyGlyph(file, 3, kMenuF1Glyph + 4);  // F5
        AddItem(file, CFSTR("Clear"), 'clea', 0);
        edit = MakeMenu(201, CFSTR("Edit"));
        AddItem(edit, CFSTR("Copy"), 'copy', 'C');
        // A before-ID of 0 puts the menu at the end of the bar. Edit has to go in first, because
        // File then names its ID, 201, as the menu to stand before.
        ASSERT_EQ(noErr, InsertMenu(edit, 0));
        ASSERT_EQ(noErr, InsertMenu(file, 201));  // before Edit
        static const EventTypeSpec kTypes[] = {{kEventClassCommand, kEventCommandProcess},
                                               {kEventClassCommand, kEventCommandUpdateStatus},
                                               {kEventClassMenu, kEventMenuEnableItems},
                                               {kEventClassMenu, kEventMenuPopulate}};
        // The count must equal the number of entries in kTypes.
        InstallApplicationEventHandler(Record, 4, kTypes, nullptr, &handler);
        ShowMenuBarInDocumentWindows(true);
        // The order is top, left, bottom, right: a content 300 wide and 200 high with its corner
        // at (100, 100). The tests rely on these numbers.
        const QDRect bounds = {100, 100, 300, 400};
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window));
        ShowWindow(window);
    }
    // The bar setting, the application handler and the root menu outlive a single window, so each
    // is undone here for the next test. The menus leave the bar before the fixture gives up its
    // own references to them.
    void TearDown() override {
        ShowMenuBarInDocumentWindows(false);
        DisposeWindow(window);
        RemoveEventHandler(handler);
        ClearMenuBar();
        ReleaseMenu(file);
        ReleaseMenu(edit);
    }
    MenuRef file = nullptr;
    MenuRef edit = nullptr;
    WindowRef window = nullptr;
    EventHandlerRef handler = nullptr;
};

TEST_F(MenuBar, ADocumentWindowShowsTheBarAboveAContentThatKeepsItsSize) {
    QMenuBar* bar = BarOf(window);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(WindowHasMenuBar(window));
    EXPECT_EQ((std::vector<std::string>{"File && Co", "Edit"}), TitlesOf(bar));
    EXPECT_GT(bar->height(), 10);
    QDRect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    // The content stays where the window's bounds put it, at 100 and 300 - 100 = 200 high, so the
    // bar takes its room from above and not from the content.
    EXPECT_EQ(100, content.top);
    EXPECT_EQ(200, content.bottom - content.top);
    QDRect structure;
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    EXPECT_LT(structure.top, content.top - bar->height());  // the title bar and the menu bar above
    // The window's pixels are its content's, without the bar.
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    ASSERT_EQ(noErr, PlatformCopyWindowPixels(window, &pixels, &width, &height));
    EXPECT_EQ(300, width);
    EXPECT_EQ(200, height);
    // Other windows have no bar.
    WindowRef floating = nullptr;
    const QDRect bounds = {50, 50, 100, 100};
    ASSERT_EQ(noErr, CreateNewWindow(kFloatingWindowClass, 0, &bounds, &floating));
    EXPECT_FALSE(WindowHasMenuBar(floating));
    DisposeWindow(floating);
}

TEST_F(MenuBar, ItemsShowTheirShortcutsAndHiddenMenusLeaveTheBar) {
    QMenuBar* bar = BarOf(window);
    ASSERT_TRUE(bar);
    // The toolkit counts from 0 and the Menu Manager from 1, so items[0] is item 1. File is the
    // bar's first action.
    const QList<QAction*> items = bar->actions()[0]->menu()->actions();
    EXPECT_EQ("Save\tCtrl+S", items[0]->text().toStdString());
    EXPECT_EQ("Save As\tCtrl+Shift+S", items[1]->text().toStdString());
    EXPECT_EQ("Help\tCtrl+F5", items[2]->text().toStdString());
    // With neither a character nor a glyph, the text has no tab and no shortcut after it.
    EXPECT_EQ("Clear", items[3]->text().toStdString());
    CFStringRef text = nullptr;
    // The shortcut belongs to the toolkit's text only: the menu's own text reads back without it.
    // The copy is the caller's to release.
    ASSERT_EQ(noErr, CopyMenuItemTextAsCFString(file, 1, &text));
    EXPECT_EQ("Save", CFStringGetUTF8(text));
    CFRelease(text);
    // Hiding takes the title off the bar but leaves the menu inserted, so its ID still finds it.
    // The second argument sets attributes and the third clears them.
    ChangeMenuAttributes(edit, kMenuAttrHidden, 0);
    EXPECT_EQ((std::vector<std::string>{"File && Co"}), TitlesOf(bar));
    EXPECT_EQ(edit, GetMenuRef(201));
    ChangeMenuAttributes(edit, 0, kMenuAttrHidden);
    EXPECT_EQ(2u, TitlesOf(bar).size());
}

// With the PC keyboard's meanings the bar's titles take mnemonics, each the
// first letter no title before it took; the titles read back as they were set.
TEST_F(MenuBar, WithThePCMeaningsTheBarsTitlesTakeMnemonics) {
    QMenuBar* bar = BarOf(window);
    ASSERT_TRUE(bar);
    MenuRef extras = MakeMenu(202, CFSTR("Extras"));
    MenuRef digits = MakeMenu(203, CFSTR("42"));
    ASSERT_EQ(noErr, InsertMenu(extras, 0));
    ASSERT_EQ(noErr, InsertMenu(digits, 0));
    SetPCKeyboardMeanings(true);
    // File takes F and Edit takes E. Extras finds its E taken and goes on to x, while "42" has no
    // letter to take and stays as it is.
    EXPECT_EQ((std::vector<std::string>{"&File && Co", "&Edit", "E&xtras", "42"}), TitlesOf(bar));
    EXPECT_EQ(QKeySequence::mnemonic(bar->actions()[0]->text()), QKeySequence(Qt::ALT | Qt::Key_F));
    // A title set later keeps its mnemonic; a hidden menu gives its letter up.
    SetMenuTitleWithCFString(edit, CFSTR("Edit & More"));
    ChangeMenuAttributes(file, kMenuAttrHidden, 0);
    // The new title of Edit is marked at once and its own & is doubled. Extras keeps x, since Edit
    // still holds E.
    EXPECT_EQ((std::vector<std::string>{"&Edit && More", "E&xtras", "42"}), TitlesOf(bar));
    CFStringRef title = nullptr;
    ASSERT_EQ(noErr, CopyMenuTitleAsCFString(edit, &title));
    EXPECT_EQ("Edit & More", CFStringGetUTF8(title));
    CFRelease(title);
    ChangeMenuAttributes(file, 0, kMenuAttrHidden);
    SetPCKeyboardMeanings(false);
    // Turning the meanings off takes the marks away again but leaves the doubled &, which stands
    // for a real character.
    EXPECT_EQ((std::vector<std::string>{"File && Co", "Edit && More", "Extras", "42"}), TitlesOf(bar));
    // These two menus are unknown to TearDown, so the test takes them off the bar and releases
    // them itself.
    DeleteMenu(202);
    DeleteMenu(203);
    ReleaseMenu(extras);
    ReleaseMenu(digits);
}

TEST_F(MenuBar, OpeningAMenuAsksForItsItemsStatusAndChoosingSendsTheCommand) {
    // Clear is item 4, so choosing item 1 is still possible, and the refusal further down has its
    // cause in this opening's status requests.
    gDisabledCommand = 'clea';
    ASSERT_TRUE(ChooseMenuItem(file, 1));
    // Populate and enable-items went to the menu (and on to the application), then
    // each item's status, then the chosen command.
    ASSERT_GE(gSeen.size(), 7u);
    EXPECT_EQ(kEventMenuPopulate, gSeen[0].kind);
    EXPECT_EQ(kEventMenuEnableItems, gSeen[1].kind);
    // Entries 2 to 5 are the status requests for items 1 to 4: entry i belongs to item i - 1. With
    // the two menu events before them and the command after them, that makes the seven expected
    // above.
    for (size_t i = 2; i < 6; ++i) {
        EXPECT_EQ(kEventCommandUpdateStatus, gSeen[i].kind);
        EXPECT_EQ(MenuItemIndex(i - 1), gSeen[i].item);
    }
    EXPECT_EQ(kEventCommandProcess, gSeen.back().kind);
    EXPECT_EQ(UInt32('save'), gSeen.back().command);
    EXPECT_EQ(1, gSeen.back().item);
    // A disabled item is not chosen.
    gSeen.clear();
    EXPECT_FALSE(ChooseMenuItem(file, 4));
    // Reading the last entry relies on the refused choice having sent its opening events, since
    // the list was just cleared.
    EXPECT_NE(kEventCommandProcess, gSeen.back().kind);
    // A disabled menu neither.
    DisableMenuItem(file, 0);
    // Item number 0 stands for the menu as a whole, so Save is refused although it was not
    // disabled itself, and the title on the bar is disabled too.
    EXPECT_FALSE(ChooseMenuItem(file, 1));
    EXPECT_FALSE(BarOf(window)->actions()[0]->isEnabled());
    EnableMenuItem(file, 0);
}

TEST_F(MenuBar, KeyEquivalentsMatchByCharacterGlyphAndModifiers) {
    // The modifiers must match exactly: Command-S is Save, Shift added makes it Save As, and
    // Option added matches nothing. Function keys share the character 0x10, so the key code
    // decides: 96 is the F5 of Help, and 97 finds no item.
    struct Case {
        UniChar character;
        UInt32 keyCode;
        UInt32 modifiers;
        MenuRef menu;
        MenuItemIndex item;  // 0: no match
    } cases[] = {
        {u's', 1, cmdKey, file, 1},
        {u'S', 1, cmdKey | shiftKey, file, 2},
        {u's', 1, 0, nullptr, 0},
        {u's', 1, cmdKey | optionKey, nullptr, 0},
        {0x10, 96, cmdKey, file, 3},  // F5
        {0x10, 97, cmdKey, nullptr, 0},
        {u'c', 8, cmdKey, edit, 1},
    };
    for (const Case& c : cases) {
        EventRef key = MakeKey(c.character, c.keyCode, c.modifiers);
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        // Cleared for each key, so that the last entry comes from this match.
        gSeen.clear();
        EXPECT_EQ(c.item != 0, bool(IsMenuKeyEvent(nullptr, key, 0, &menu, &item))) << char(c.character);
        if (c.item) {
            EXPECT_EQ(c.menu, menu);
            EXPECT_EQ(c.item, item);
            // Matching a key asks for item status as opening a menu does. The context lets a
            // handler tell the two apart.
            EXPECT_EQ(kMenuContextKeyMatching, gSeen.back().context);
        }
        ReleaseEvent(key);
    }
    // A key whose item the program disables matches no enabled item.
    gDisabledCommand = 'save';
    EventRef key = MakeKey(u's', 1, cmdKey);
    // The menu and item results may be null when only the answer is wanted.
    EXPECT_FALSE(IsMenuKeyEvent(nullptr, key, 0, nullptr, nullptr));
    // A query-only match still finds Save, although Record disabled it during the call before.
    EXPECT_TRUE(IsMenuKeyEvent(nullptr, key, kMenuEventQueryOnly, nullptr, nullptr));
    ReleaseEvent(key);
}

TEST_F(MenuBar, CommandsAreFoundEnabledAndDisabledThroughTheWholeBar) {
    MenuRef found = nullptr;
    MenuItemIndex item = 0;
    // A null menu searches from the root menu. The index counts the items with that command from
    // 1, so with a single Copy item, asking for the second one fails.
    ASSERT_EQ(noErr, GetIndMenuItemWithCommandID(nullptr, 'copy', 1, &found, &item));
    EXPECT_EQ(edit, found);
    EXPECT_EQ(menuItemNotFoundErr, GetIndMenuItemWithCommandID(nullptr, 'copy', 2, &found, &item));
    DisableMenuCommand(nullptr, 'copy');
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, 'copy'));
    EnableMenuCommand(nullptr, 'copy');
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, 'copy'));
    // Deleting only takes the menu off the bar. The fixture still holds its reference, which
    // TearDown releases.
    DeleteMenu(201);
    EXPECT_EQ(nullptr, GetMenuRef(201));
    EXPECT_EQ(menuItemNotFoundErr, GetIndMenuItemWithCommandID(nullptr, 'copy', 1, &found, &item));
    EXPECT_EQ(1u, BarOf(window)->actions().size());
}

TEST_F(MenuBar, GlyphsStandForTheirKeys) {
    // Return and Space are known by their characters, with a key code of 0. The function keys all
    // give character 16 and differ by key code.
    struct Case {
        const char* name;
        SInt16 glyph;
        UInt8 character;
        SInt16 keyCode;
    } cases[] = {{"Return", kMenuReturnGlyph, 13, 0}, {"Space", kMenuSpaceGlyph, 32, 0},
                 {"F1", kMenuF1Glyph, 16, 122},      {"F13", kMenuF13Glyph, 16, 105},
                 {"F19", kMenuF19Glyph, 16, 80},     {"Nope", kMenuNullGlyph, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.glyph, MenuKeyGlyphNamed(c.name)) << c.name;
        UInt8 character = 0;
        SInt16 keyCode = 0;
        // The null glyph, which an unknown name gives, has no key: the call returns false and both
        // results are still 0.
        EXPECT_EQ(c.glyph != kMenuNullGlyph, KeyGlyphCharacter(c.glyph, &character, &keyCode)) << c.name;
        EXPECT_EQ(c.character, character) << c.name;
        EXPECT_EQ(c.keyCode, keyCode) << c.name;
    }
}

// A click in the content reaches it at the point it was made, below the bar.
TEST_F(MenuBar, MouseInTheContentKeepsItsCoordinates) {
    // Starts at a point the click cannot give, so a handler that never ran is noticed.
    HIPoint seen = {-1, -1};
    EventHandlerRef mouse = nullptr;
    static const EventTypeSpec kDown[] = {{kEventClassMouse, kEventMouseDown}};
    InstallWindowEventHandler(
        window,
        [](EventHandlerCallRef, EventRef event, void* data) {
            GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof(HIPoint), nullptr,
                              static_cast<HIPoint*>(data));
            // Not handled, so the click goes on to the handlers after this one.
            return OSStatus(eventNotHandledErr);
        },
        1, kDown, &seen, &mouse);
    ASSERT_EQ(noErr, PlatformDeliverMouse(window, kPlatformMousePress, {10, 20}, 1, 0));
    PlatformDeliverMouse(window, kPlatformMouseRelease, {10, 20}, 1, 0);
    // Gives events that are still queued time to arrive before the point is read.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    // The delivered point is relative to the content and the handler's is global: 100 + 10 and 100
    // + 20. A bar counted into the content would shift the second.
    EXPECT_EQ(110, seen.x);
    EXPECT_EQ(120, seen.y);
    // The handler writes into a local variable, so it has to go before the test returns, while the
    // window lives on until TearDown.
    RemoveEventHandler(mouse);
}

}  // namespace
