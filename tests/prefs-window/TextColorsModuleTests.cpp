// The Text Colors pane on the offscreen platform, driven by real clicks and
// keys: a colour picked for a well reaches an open document's view and makes
// the colours custom; a scheme chosen from the pop-up applies its colours;
// a colour edited under a scheme keeps the scheme's others; a scheme saved
// from the pane is listed and chosen when the window is opened again; and
// Restore Defaults goes back to the factory scheme.

#include "TestSupport.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSColorPanel.h"
#include "AppKit/NSTextField.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/ModalAnswers.h"
#include "Foundation/NSUserDefaults.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/Menus.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSColor-XQTextForms.h"
#include "foundation/ObjectRef.h"
#include "prefs/window/PreferencePanes.h"
#include "prefs/window/XQColorWell.h"
#include "prefs/window/XQPreferencesWindowController.h"
#include "prefs/window/XQTextColorsPreferenceModule.h"
#include "textview/CTextView.h"
#include "textview/CTextWindow.h"
#include "windows/XQSaveColorSetController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Drives the preferences pane with synthetic clicks and keys, then checks the stored defaults, the
// pop-up's title and, in two tests, the background of an open text view. A test of the fixture
// calls Open first, because the click, colour and scheme helpers read the module and pane pointers
// that it sets. A menu is answered by a chooser installed just for that click, and a modal
// question by a responder that TearDown removes. The defaults and the scheme folder outlive a
// test, so both are cleared before and after it.
std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("(null)"); }

// Chooses the item of that title in the next menu shown.
class MenuChoice {
public:
    // The chooser captures this, so the object must stay where it is for as long as a menu can ask
    // it. The chooser it displaces is kept for the destructor.
    explicit MenuChoice(std::string title) {
        previous = SetContextualMenuChooser([this, title](MenuRef menu, Point, MenuID* id, MenuItemIndex* item) {
            // Menu items are numbered from 1, so the count itself is a valid index.
            for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
                CFStringRef text = nullptr;
                CopyMenuItemTextAsCFString(menu, i, &text);
                titles.push_back(UTF8(text));
                // An item without text leaves the pointer null and is listed as "(null)"; only a
                // real copy is ours to release.
                if (text)
                    CFRelease(text);
                // The loop goes on after a match, so titles ends up holding the whole menu. If two
                // items share the title, the later one is taken.
                if (titles.back() == title) {
                    *id = GetMenuID(menu);
                    *item = i;
                    chosen = true;
                }
            }
            return chosen;
        });
    }
    // Puts the earlier chooser back, so nested choices must end in the reverse of the order they
    // began in.
    ~MenuChoice() { SetContextualMenuChooser(previous); }
    std::vector<std::string> titles;
    bool chosen = false;

private:
    ContextualMenuChooser previous;
};

// Fixture that gives each test the factory colours, no saved schemes and no window left from the
// test before.
class TextColorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is shared by the process, so it is made by whichever test runs first and
        // then kept.
        if (!CPrefManager::Shared()) {
            ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        }
        RegisterPreferenceModules();
        XQPreferenceModule::registerDefaultsForAllModules();
        ClearColors();
        std::filesystem::remove_all(SchemesFolder());
    }
    void TearDown() override {
        // The responder goes first, so a question raised while the window closes is not answered
        // by the finished test.
        SetModalResponder(nullptr);
        // A test may end with the window open, either by design or because an ASSERT returned
        // early.
        if (XQPreferencesWindowController* open = XQPreferencesWindowController::existingController())
            open->close();
        // Lets work queued by the close run before the colours are cleared under it.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
        ClearColors();
        std::filesystem::remove_all(SchemesFolder());
    }
    static std::filesystem::path SchemesFolder() {
        NSURL* folder = CPrefManager::SupportItemURL(NSSTR("Color Schemes"), true);
        // Without a support folder the path is one that should not exist, and remove_all on a
        // missing path does nothing.
        return folder ? UTF8(folder->path()) : "/nonexistent";
    }
    // Removes only the user's own values. Registered defaults are untouched and show through
    // again.
    static void ClearColors() {
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        for (NSString* key : {NSSTR("SelectedColorScheme"), NSSTR("UseCustomHighlightColor"), NSSTR("XQPreferencesSelectedModuleIdentifier")})
            defaults->removeObjectForKey(key);
        for (const auto& key : XQTextColorsPreferenceModule::EditorColorKeys())
            defaults->removeObjectForKey(key.Get());
        // Removed by name because it cannot be among EditorColorKeys: the last test here expects
        // isColorPreferenceKey to accept each of those and to reject this one.
        defaults->removeObjectForKey(NSSTR("com•orvane•xqlm•comment"));
    }
    // Waits for the pane switch to finish before reading currentModule. If another kind of module
    // is current, module and pane are both null, which is why tests assert module before they use
    // a helper.
    XQPreferencesWindowController* Open() {
        XQPreferencesWindowController::showPreferenceWindowWithActiveModule(NSSTR("XQTextColorsPreferences"));
        XQPreferencesWindowController* controller = XQPreferencesWindowController::existingController();
        testsupport::RunMainLoopUntil([&] { return !controller->isSwitchAnimationRunning(); });
        module = dynamic_cast<XQTextColorsPreferenceModule*>(controller->currentModule());
        pane = module ? module->view() : nullptr;
        return controller;
    }
    static void Click(NSView* view) {
        // Converting to a null view gives window coordinates, which go with the window reference
        // passed to the mouse calls.
        const NSPoint where =
            view->convertPointToView(NSMakePoint(view->bounds().size.width / 2, view->bounds().size.height / 2), nullptr);
        const HIPoint point = {where.x, where.y};
        WindowRef ref = view->window()->windowRef();
        // The release is scheduled before the press is sent, because a press may be tracked in a
        // loop that returns only when the button goes up. If the press returns at once, the run of
        // the main loop at the end gives the release time to arrive.
        testsupport::Later(0.03, [ref, point] { PlatformDeliverMouse(ref, kPlatformMouseRelease, point, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, point, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(80));
    }
    // Searches the pane's direct subviews only and gives null when none matches.
    NSView* Subview(const std::string& identifier) const {
        for (NSView* each : pane->subviews())
            if (UTF8(each->identifier()) == identifier)
                return each;
        return nullptr;
    }
    // The title must match exactly: "Save Scheme…" ends in the single ellipsis character, not
    // three full stops.
    NSButton* Button(const std::string& title) const {
        for (NSView* each : pane->subviews())
            if (auto* button = dynamic_cast<NSButton*>(each); button && UTF8(button->title()) == title)
                return button;
        return nullptr;
    }
    // The preference key doubles as the identifier of its well. An ASSERT that fails here leaves
    // only this helper, and the calling test goes on.
    void PickColor(const std::string& key, NSColor* color) {
        auto* well = dynamic_cast<XQColorWell*>(Subview(key));
        ASSERT_NE(well, nullptr) << key;
        Click(well);
        // The colour panel is shared, so the well has to be active before the panel's choice can
        // be meant for it.
        ASSERT_TRUE(well->isActive());
        NSColorPanel::sharedColorPanel()->chooseColor(color);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(10));
    }
    void ChooseScheme(const std::string& title) {
        // Installed before the click, since the menu is opened and answered while Click is still
        // running.
        MenuChoice choice(title);
        Click(Subview("SchemePopUp"));
        ASSERT_TRUE(choice.chosen) << title;
    }
    std::string PopUpTitle() const { return UTF8(module->schemeButton()->popUpCell()->displayedTitle()); }
    // The value in effect: the user's own if there is one, otherwise a registered one, and
    // "(null)" if there is neither.
    static std::string Stored(NSString* key) {
        return UTF8(NSUserDefaults::standardUserDefaults()->stringForKey(key));
    }
    // The user's own value of the key (not the registered one), or "(null)".
    static std::string Explicit(NSString* key) {
        // CFPreferences does not see values registered through NSUserDefaults, which is what sets
        // this apart from Stored. A missing value and one that is not a string both end as
        // "(null)".
        ObjectRef<CFPropertyListRef> value = Adopt(CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication));
        auto* text = dynamic_cast<const NSString*>(static_cast<const NSObject*>(value.Get()));
        return text ? UTF8(text) : std::string("(null)");
    }
    // Gives a colour the same text form as the stored preference, so colours are compared as
    // strings.
    static std::string Hsla(NSColor* color) { return UTF8(NSColorXQExtensions::HSLAString(color)); }

    // Set by Open and not owned here. After closing the window a test must call Open again before
    // using either.
    XQTextColorsPreferenceModule* module = nullptr;
    NSView* pane = nullptr;
};

TEST_F(TextColorsTest, APickedColourReachesTheOpenViewAndMakesTheColoursCustom) {
    SmartPtr<CTextWindow> window(new CTextWindow(true, true));
    SmartPtr<CTextDocument> document = CTextDocument::New();
    window->SetDocument(document.Get());
    CTextView* view = window->GetTextView();
    Open();
    ASSERT_NE(module, nullptr);
    // SetUp removed both the chosen scheme and the user's colours, so the pane must start from the
    // factory state.
    EXPECT_EQ(PopUpTitle(), "Default Settings");

    ObjectRef<NSColor*> red = NSColor::colorWithCalibratedRed(0.8, 0.2, 0.2, 1);
    PickColor("BackgroundColor", red.Get());
    EXPECT_EQ(Stored(NSSTR("BackgroundColor")), Hsla(red.Get()));
    ASSERT_NE(view->GetPaneBackgroundColor(), nullptr);
    EXPECT_EQ(Hsla(view->GetPaneBackgroundColor()), Hsla(red.Get()));
    EXPECT_EQ(PopUpTitle(), "Custom Settings");
    EXPECT_EQ(UTF8(module->factoryOrCustomTitle()), "Custom Settings");

    // A run colour set back to what it showed when the pane opened is no setting of its own.
    NSString* comment = NSSTR("com•orvane•xqlm•comment");
    // SetUp cleared this key, so the text read here is the registered colour.
    ObjectRef<NSString*> before = NSUserDefaults::standardUserDefaults()->stringForKey(comment);
    ASSERT_TRUE(before);
    ObjectRef<NSColor*> blue = NSColor::colorWithCalibratedRed(0, 0, 1, 1);
    PickColor(UTF8(comment), blue.Get());
    EXPECT_NE(Stored(comment), UTF8(before.Get()));
    ObjectRef<NSColor*> again = NSColorXQExtensions::colorWithExternalRepresentation(before.Get(), 65536);
    PickColor(UTF8(comment), again.Get());
    // Explicit is needed here: Stored would return the same text whether the user's value was
    // removed or merely rewritten with the old colour.
    EXPECT_EQ(Explicit(comment), "(null)");
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(TextColorsTest, AChosenSchemeAppliesAndAnEditKeepsItsOtherColoursAsTheUsers) {
    SmartPtr<CTextWindow> window(new CTextWindow(true, true));
    SmartPtr<CTextDocument> document = CTextDocument::New();
    window->SetDocument(document.Get());
    CTextView* view = window->GetTextView();
    Open();
    ASSERT_NE(module, nullptr);
    ChooseScheme("Zendrel Dark");
    auto* record = NSUserDefaults::standardUserDefaults()->dictionaryForKey(NSSTR("SelectedColorScheme"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(UTF8(static_cast<NSString*>(record->objectForKey(NSSTR("name")))), "Zendrel Dark");
    EXPECT_EQ(PopUpTitle(), "Zendrel Dark");
    // These colours are in effect without being the user's own: under this same scheme, Explicit
    // gives "(null)" for the background further down.
    const std::string darkBackground = Stored(NSSTR("BackgroundColor"));
    const std::string darkComment = Stored(NSSTR("com•orvane•xqlm•comment"));
    // The scheme has to differ from the factory's white, or the checks that follow could pass with
    // no scheme applied.
    EXPECT_NE(darkBackground, "hsla(0.00, 0.00, 1.00, 1.00)");
    ASSERT_NE(view->GetPaneBackgroundColor(), nullptr);
    EXPECT_EQ(Hsla(view->GetPaneBackgroundColor()), darkBackground);

    ObjectRef<NSColor*> green = NSColor::colorWithCalibratedRed(0, 0.6, 0, 1);
    PickColor("SpellingColor", green.Get());
    // Editing a single colour is enough to drop the scheme's record.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(NSSTR("SelectedColorScheme")), nullptr);
    EXPECT_EQ(PopUpTitle(), "Custom Settings");
    // The scheme's other colours stay, now as the user's own.
    EXPECT_EQ(Explicit(NSSTR("BackgroundColor")), darkBackground);
    EXPECT_EQ(Stored(NSSTR("com•orvane•xqlm•comment")), darkComment);

    // The first item changes nothing without a scheme; with one it drops it
    // and every colour goes back to the factory's.
    ChooseScheme("Custom Settings");
    // No scheme is chosen at this point, so the user's copy of the dark background has to survive.
    EXPECT_EQ(Explicit(NSSTR("BackgroundColor")), darkBackground);
    ChooseScheme("Zendrel Dark");
    // Choosing a scheme removes the user's own values, so the scheme's colours are not hidden
    // behind them.
    EXPECT_EQ(Explicit(NSSTR("BackgroundColor")), "(null)");
    // The item is still titled "Custom Settings" while a scheme is chosen; the pop-up shows
    // "Default Settings" only once the scheme has been dropped.
    ChooseScheme("Custom Settings");
    EXPECT_EQ(Stored(NSSTR("BackgroundColor")), "hsla(0.00, 0.00, 1.00, 1.00)");
    EXPECT_EQ(PopUpTitle(), "Default Settings");
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(TextColorsTest, ASavedSchemeIsOfferedAfterReopeningAndRestoreDefaultsChoosesTheFactoryScheme) {
    XQPreferencesWindowController* controller = Open();
    ASSERT_NE(module, nullptr);
    ObjectRef<NSColor*> teal = NSColor::colorWithCalibratedRed(0.2, 0.6, 0.6, 1);
    PickColor("BackgroundColor", teal.Get());
    Click(Button("Save Scheme…"));
    XQSaveColorSetController* sheet = module->activeSaveSheet();
    ASSERT_NE(sheet, nullptr);
    WindowRef sheetWindow = sheet->window()->windowRef();
    // The backspaces empty the name field before the new name is typed. The file looked for below
    // is named exactly "Teal Night", so leftover text would make the test fail.
    for (char16_t key : std::u16string(u"\b\b\b\b\b\b\b\bTeal Night"))
        PlatformDeliverKey(sheetWindow, key, 0, true);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    Click(sheet->okButton());
    // The sheet may end after the click has returned, so the file and the title are checked only
    // once the module has let go of it.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return module->activeSaveSheet() == nullptr; }));
    EXPECT_TRUE(std::filesystem::exists(SchemesFolder() / "Teal Night.xqColorScheme"));
    EXPECT_EQ(PopUpTitle(), "Teal Night");

    // Another look, then the saved scheme again from a newly opened window.
    controller->close();
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    // With the record and the teal background both gone, teal can only come back through the saved
    // scheme.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(NSSTR("SelectedColorScheme"));
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(NSSTR("BackgroundColor"));
    controller = Open();
    ChooseScheme("Teal Night");
    EXPECT_EQ(Stored(NSSTR("BackgroundColor")), Hsla(teal.Get()));

    // Only the expected question is answered with 0. Any other gets its cancel button, so an
    // unexpected prompt is not agreed to.
    SetModalResponder([](const ModalQuestion& question) {
        return question.title == "Discard custom settings?" ? 0 : question.cancelButton;
    });
    Click(Button("Restore Defaults"));
    // Restoring may finish after the click, so the title is polled; it is printed if it never
    // changes.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return PopUpTitle() == "Zendrel Light"; })) << PopUpTitle();
    EXPECT_EQ(Stored(NSSTR("BackgroundColor")), "hsla(0.00, 0.00, 1.00, 1.00)");
}

TEST(TextColorsKeys, ColourPreferenceKeysEndInColorButNotTheHighlightSwitch) {
    for (const auto& key : XQTextColorsPreferenceModule::EditorColorKeys())
        EXPECT_TRUE(XQTextColorsPreferenceModule::isColorPreferenceKey(key.Get())) << UTF8(key.Get());
    // This key also ends in "Color", so the suffix alone cannot decide.
    EXPECT_FALSE(XQTextColorsPreferenceModule::isColorPreferenceKey(NSSTR("UseCustomHighlightColor")));
    EXPECT_FALSE(XQTextColorsPreferenceModule::isColorPreferenceKey(NSSTR("com•orvane•xqlm•comment")));
}

}  // namespace
