// The preferences window on the offscreen platform: the module list from the
// bundle's configuration, switching panes by real clicks and keys (the
// window's size follows the pane, its top edge staying put), the keyword
// search, the pane's controls writing their preferences (heard as
// "PrefChanged"), Restore Defaults, and closing and reopening on the module
// shown last.

#include "TestSupport.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSUserDefaults.h"
#include "HIToolbox/HIViewExtras.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "prefs/window/PreferencePanes.h"
#include "prefs/window/XQPreferencesWindowController.h"
#include "prefs/window/XQPrefsNotificationConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::string>;

const Ids kAllModules = {"XQAppearancePreferences",        "XQEditorPreferences",        "XQPrintingPreferences",
                         "XQLanguagesPreferences",         "XQMenusAndShortcutsPreferences", "XQTextColorsPreferences",
                         "XQTextEncodingsPreferences",     "XQPreviewHelpersPreferences", "XQApplicationPreferences"};

std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("(null)"); }

// The keys of the preference store's change broadcasts.
class PrefChanges : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        if (CFEqual(message, kMsgPrefChanged) || CFEqual(message, kMsgPrefRemoved))
            keys.push_back(UTF8(static_cast<PrefChangeParam*>(param)->key));
    }
    bool Heard(const std::string& key) const {
        for (const auto& each : keys)
            if (each == key)
                return true;
        return false;
    }
    std::vector<std::string> keys;
};

class PreferencesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CPrefManager::Shared()) {
            ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        }
        RegisterPreferenceModules();
        XQPreferenceModule::registerDefaultsForAllModules();
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        for (NSString* key : {NSSTR("XQPreferencesSelectedModuleIdentifier"), NSSTR("NSWindow Frame XQPreferences"),
                              NSSTR("NavbarShowFunctionMenu"), NSSTR("AutoShowFileList"), NSSTR("AlwaysShowFileList")})
            defaults->removeObjectForKey(key);
        CPrefManager::Shared()->AddListener(&changes);
    }
    void TearDown() override {
        CPrefManager::Shared()->RemoveListener(&changes);
        if (XQPreferencesWindowController* open = XQPreferencesWindowController::existingController())
            open->close();
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }

    XQPreferencesWindowController* Open() {
        XQPreferencesWindowController::showPreferencesWindow();
        return XQPreferencesWindowController::existingController();
    }
    static std::string Current(XQPreferencesWindowController* controller) {
        return UTF8(controller->currentModule()->identifier());
    }
    static bool Settle(XQPreferencesWindowController* controller) {
        return testsupport::RunMainLoopUntil([&] { return !controller->isSwitchAnimationRunning(); });
    }
    // A press and release at the middle of the view, through the window's events.
    static void Click(NSView* view) {
        NSWindow* window = view->window();
        const NSRect bounds = view->bounds();
        const NSPoint where = view->convertPointToView(
            NSMakePoint(bounds.size.width / 2, bounds.size.height / 2), nullptr);
        const HIPoint point = {where.x, where.y};
        WindowRef ref = window->windowRef();
        testsupport::Later(0.03, [ref, point] { PlatformDeliverMouse(ref, kPlatformMouseRelease, point, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, point, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(80));
    }
    static void ClickRow(XQPreferencesWindowController* controller, NSInteger row) {
        XQPreferenceModuleSelectorTableView* table = controller->moduleTableView();
        const NSRect rect = table->rectOfRow(row);
        const NSPoint where = table->convertPointToView(
            NSMakePoint(rect.origin.x + 20, rect.origin.y + rect.size.height / 2), nullptr);
        const HIPoint point = {where.x, where.y};
        WindowRef ref = controller->window()->windowRef();
        testsupport::Later(0.03, [ref, point] { PlatformDeliverMouse(ref, kPlatformMouseRelease, point, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, point, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
        Settle(controller);
    }
    static NSButton* ButtonTitled(NSView* view, const std::string& title) {
        for (NSView* each : view->subviews())
            if (auto* button = dynamic_cast<NSButton*>(each); button && UTF8(button->title()) == title)
                return button;
        return nullptr;
    }
    static CGFloat TopEdge(NSWindow* window) { return window->frame().origin.y + window->frame().size.height; }

    PrefChanges changes;
};

TEST_F(PreferencesWindowTest, ListsTheConfiguredModulesAndShowsTheFirstCentredInItsContainer) {
    XQPreferencesWindowController* controller = Open();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(controller->moduleIdentifiers(), kAllModules);
    EXPECT_EQ(controller->filteredModuleIdentifiers(), kAllModules);
    EXPECT_EQ(Current(controller), "XQAppearancePreferences");
    EXPECT_EQ(controller->moduleTableView()->selectedRow(), 0);
    EXPECT_EQ(UTF8(NSUserDefaults::standardUserDefaults()->stringForKey(NSSTR("XQPreferencesSelectedModuleIdentifier"))),
              "XQAppearancePreferences");

    NSView* pane = controller->currentModule()->view();
    NSView* container = controller->moduleContainerView();
    ASSERT_EQ(pane->superview(), container);
    const NSSize size = container->frame().size;
    EXPECT_EQ(size.width, std::max<CGFloat>(pane->frame().size.width, 400));
    EXPECT_EQ(size.height, std::max<CGFloat>(pane->frame().size.height, 72));
    EXPECT_EQ(pane->frame().origin.x, std::ceil((size.width - pane->frame().size.width) / 2));
    // The list is as wide as its widest cell.
    CGFloat widest = 0;
    for (NSInteger row = 0; row < controller->moduleTableView()->numberOfRows(); ++row)
        widest = std::max(widest, controller->moduleTableView()->cellWidthOfRow(row));
    EXPECT_EQ(controller->leftSideView()->frame().size.width, std::trunc(widest));
    EXPECT_TRUE(XQPrefsNotificationConverter::sharedConverter()->isObservingKey(NSSTR("NavbarShowFunctionMenu")) ==
                false);
}

TEST_F(PreferencesWindowTest, AClickOnARowSwitchesPanesTheWindowFollowingThePaneWithItsTopEdgeKept) {
    XQPreferencesWindowController* controller = Open();
    NSWindow* window = controller->window();
    const CGFloat top = TopEdge(window);
    NSView* appearance = controller->currentModule()->view();

    ClickRow(controller, 1);
    EXPECT_EQ(Current(controller), "XQEditorPreferences");
    EXPECT_EQ(controller->moduleTableView()->selectedRow(), 1);
    NSView* editor = controller->currentModule()->view();
    EXPECT_EQ(appearance->superview(), nullptr);
    EXPECT_EQ(editor->superview(), controller->moduleContainerView());
    EXPECT_GT(editor->frame().size.height, appearance->frame().size.height);
    EXPECT_EQ(controller->moduleContainerView()->frame().size.height, editor->frame().size.height);
    EXPECT_EQ(TopEdge(window), top);
    EXPECT_TRUE(controller->currentModule()->viewIsInstalled());
    // The converter follows the shown module's keys.
    EXPECT_TRUE(XQPrefsNotificationConverter::sharedConverter()->isObservingKey(NSSTR("NavbarShowFunctionMenu")));
    EXPECT_EQ(UTF8(NSUserDefaults::standardUserDefaults()->stringForKey(NSSTR("XQPreferencesSelectedModuleIdentifier"))),
              "XQEditorPreferences");

    ClickRow(controller, 2);
    EXPECT_EQ(Current(controller), "XQPrintingPreferences");
    EXPECT_EQ(TopEdge(window), top);
    EXPECT_FALSE(XQPrefsNotificationConverter::sharedConverter()->isObservingKey(NSSTR("NavbarShowFunctionMenu")));
}

TEST_F(PreferencesWindowTest, KeysChooseModulesByNumberAndStepWithBrackets) {
    XQPreferencesWindowController* controller = Open();
    WindowRef ref = controller->window()->windowRef();
    const struct {
        UniChar key;
        const char* shown;
    } kSteps[] = {
        {'2', "XQEditorPreferences"},      {'9', "XQApplicationPreferences"},  {']', "XQAppearancePreferences"},
        {'[', "XQApplicationPreferences"}, {'[', "XQPreviewHelpersPreferences"}, {'1', "XQAppearancePreferences"},
    };
    for (const auto& step : kSteps) {
        PlatformDeliverKey(ref, step.key, 0, true);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
        Settle(controller);
        EXPECT_EQ(Current(controller), step.shown) << char(step.key);
    }
}

TEST_F(PreferencesWindowTest, TheSearchNarrowsTheListByKeywordsAndKeepsOrMovesTheSelection) {
    XQPreferencesWindowController* controller = Open();
    ClickRow(controller, 2);  // Printing
    const struct {
        const char* typed;
        Ids listed;
        const char* shown;
    } kSearches[] = {
        {"print", {"XQPrintingPreferences"}, "XQPrintingPreferences"},
        // Every term in one keyword; blank terms (two spaces) are ignored; upper case is lowered.
        {"PRINT  STAMP", {"XQPrintingPreferences"}, "XQPrintingPreferences"},
        {"", kAllModules, "XQPrintingPreferences"},
        // Printing goes: the nearest listed module above it is chosen.
        {"status", {"XQEditorPreferences"}, "XQEditorPreferences"},
        {"status bar", {"XQEditorPreferences"}, "XQEditorPreferences"},
        {"status menus", {}, "XQEmptyPreferences"},
    };
    for (const auto& search : kSearches) {
        controller->controlTextDidChange(NSString::stringWithUTF8String(search.typed));
        Settle(controller);
        EXPECT_EQ(controller->filteredModuleIdentifiers(), search.listed) << search.typed;
        EXPECT_EQ(Current(controller), search.shown) << search.typed;
    }
    EXPECT_EQ(UTF8(controller->currentModule()->name()), "No Matches");
    EXPECT_EQ(controller->moduleTableView()->numberOfRows(), 0);

    // Nothing above the selected module matches: nothing is selected.
    controller->controlTextDidChange(NSSTR(""));
    ClickRow(controller, 0);
    controller->controlTextDidChange(NSSTR("printing"));
    Settle(controller);
    EXPECT_EQ(controller->filteredModuleIdentifiers(), Ids{"XQPrintingPreferences"});
    EXPECT_EQ(controller->moduleTableView()->selectedRow(), -1);
    EXPECT_EQ(Current(controller), "XQEmptyPreferences");
}

TEST_F(PreferencesWindowTest, TypingInTheSearchFieldFilters) {
    XQPreferencesWindowController* controller = Open();
    Click(controller->searchField());
    for (UniChar c : std::u16string(u"colors"))
        PlatformDeliverKey(controller->window()->windowRef(), c, 0, true);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    Settle(controller);
    EXPECT_EQ(controller->filteredModuleIdentifiers(), Ids{"XQTextColorsPreferences"});
}

TEST_F(PreferencesWindowTest, PaneControlsWriteTheirPreferencesAndTheStoreBroadcastsThem) {
    XQPreferencesWindowController* controller = Open();
    // Appearance: the three sidebar choices as two booleans.
    NSView* appearance = controller->currentModule()->view();
    const struct {
        const char* choice;
        bool autoShow, alwaysShow;
    } kChoices[] = {{"Never show the sidebar", false, false},
                    {"Always show the sidebar", false, true},
                    {"Show the sidebar automatically", true, false}};
    for (const auto& choice : kChoices) {
        NSButton* radio = ButtonTitled(appearance, choice.choice);
        ASSERT_NE(radio, nullptr) << choice.choice;
        Click(radio);
        EXPECT_EQ(CPrefManager::Shared()->GetBoolean(CFSTR("AutoShowFileList")), choice.autoShow) << choice.choice;
        EXPECT_EQ(CPrefManager::Shared()->GetBoolean(CFSTR("AlwaysShowFileList")), choice.alwaysShow) << choice.choice;
        EXPECT_EQ(radio->state(), NSControlStateValueOn);
    }
    EXPECT_TRUE(changes.Heard("AlwaysShowFileList"));

    // Editor Defaults: a check box bound to its key; the converter broadcasts the edit.
    ClickRow(controller, 1);
    NSButton* functions = ButtonTitled(controller->currentModule()->view(), "Function menu");
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions->state(), NSControlStateValueOn);
    changes.keys.clear();
    Click(functions);
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey(NSSTR("NavbarShowFunctionMenu")));
    EXPECT_EQ(functions->state(), 0);
    EXPECT_TRUE(changes.Heard("NavbarShowFunctionMenu"));

    // Restore Defaults asks first; Cancel keeps the setting, Restore Defaults removes it.
    for (const char* answer : {"Cancel", "Restore Defaults"}) {
        std::vector<std::string> asked;
        StModalResponder responder([&](const ModalQuestion& question) {
            asked.push_back(question.title + "|" + question.informativeText);
            for (size_t i = 0; i < question.buttons.size(); ++i)
                if (question.buttons[i] == answer)
                    return int(i);
            return question.cancelButton;
        });
        Click(ButtonTitled(controller->currentModule()->view(), "Restore Defaults"));
        testsupport::RunMainLoopUntil([&] { return !asked.empty(); });
        testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "Discard custom settings?|Quillet will restore your settings for \u201C"
                            "Editor Defaults\u201D to factory defaults.");
        EXPECT_EQ(NSUserDefaults::standardUserDefaults()->boolForKey(NSSTR("NavbarShowFunctionMenu")),
                  std::string(answer) == "Restore Defaults")
            << answer;
    }
    EXPECT_EQ(functions->state(), NSControlStateValueOn);
}

TEST_F(PreferencesWindowTest, EscapeClosesAndTheNextRequestReopensOnTheModuleShownLast) {
    XQPreferencesWindowController* controller = Open();
    ClickRow(controller, 2);
    PlatformDeliverKey(controller->window()->windowRef(), 27, 0, true);  // Escape
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_EQ(XQPreferencesWindowController::existingController(), nullptr);

    XQPreferencesWindowController* reopened = Open();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Current(reopened), "XQPrintingPreferences");
    EXPECT_EQ(reopened->moduleTableView()->selectedRow(), 2);

    // Asked for a module while it shows: it switches to it; an unknown one shows "No Matches".
    XQPreferencesWindowController::showPreferenceWindowWithActiveModule(NSSTR("XQApplicationPreferences"));
    Settle(reopened);
    EXPECT_EQ(Current(reopened), "XQApplicationPreferences");
    reopened->showPreferenceModuleWithIdentifier(NSSTR("NoSuchModule"), false);
    EXPECT_EQ(Current(reopened), "XQEmptyPreferences");
}

TEST(PreferenceModuleClass, DefaultsOfEveryModuleAreRegisteredAndKeywordsFilterByWholeTerms) {
    RegisterPreferenceModules();
    XQPreferenceModule::registerDefaultsForAllModules();
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(NSSTR("EditingWindowShowLineNumbers"));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey(NSSTR("EditingWindowShowLineNumbers")));

    NSDictionary* configuration = NSDictionary::dictionaryWithObjectsAndKeys(
        NSSTR("T"), NSSTR("Identifier"), NSSTR("XQEmptyPreferenceModule"), NSSTR("NibName"),
        NSArray::arrayWithObjects(NSSTR("font size"), NSSTR("tab width")), NSSTR("Keywords"));
    auto module = Adopt(XQPreferenceModule::preferenceModuleWithConfigurationDictionary(configuration));
    ASSERT_TRUE(module);
    auto terms = [](std::vector<const char*> words) {
        NSMutableArray* array = NSMutableArray::array();
        for (const char* word : words)
            array->addObject(NSString::stringWithUTF8String(word));
        return array;
    };
    EXPECT_TRUE(module->passesFilter(terms({"font", "size"})));
    EXPECT_TRUE(module->passesFilter(terms({"font", "", "size"})));
    EXPECT_FALSE(module->passesFilter(terms({"font", "width"})));
    EXPECT_FALSE(module->passesFilter(terms({"Font"})));
    auto bare = Adopt(XQPreferenceModule::preferenceModuleWithConfigurationDictionary(NSDictionary::dictionaryWithObjectsAndKeys(
        NSSTR("U"), NSSTR("Identifier"), NSSTR("XQEmptyPreferenceModule"), NSSTR("NibName"))));
    EXPECT_FALSE(bare->passesFilter(terms({"font"})));
    // A configuration without an interface or with an unknown class makes no module.
    EXPECT_FALSE(Adopt(XQPreferenceModule::preferenceModuleWithConfigurationDictionary(
        NSDictionary::dictionaryWithObjectsAndKeys(NSSTR("V"), NSSTR("Identifier")))));
    EXPECT_FALSE(Adopt(XQPreferenceModule::preferenceModuleWithConfigurationDictionary(NSDictionary::dictionaryWithObjectsAndKeys(
        NSSTR("W"), NSSTR("Identifier"), NSSTR("X"), NSSTR("NibName"), NSSTR("NoSuchClass"), NSSTR("PrincipalClass")))));
}

}  // namespace
