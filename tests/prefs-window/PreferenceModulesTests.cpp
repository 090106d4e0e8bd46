// The preferences modules with settings, driven by real clicks and keys on
// the offscreen platform: the font wells of the three font modules (the
// font panel's choice stored, shown and heard by an open document's view),
// the tab width typed into Editor Defaults reaching the view, and stored
// fonts that make no font giving way to the factory font.

#include "TestSupport.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSFontPanel.h"
#include "AppKit/NSTextField.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSUserDefaults.h"
#include "HIToolbox/HIViewExtras.h"
#include "documents/CTextDocument.h"
#include "editingwindow/FontPanel.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "prefs/window/PreferencePanes.h"
#include "prefs/window/XQFontPreferenceModule.h"
#include "prefs/window/XQFontWell.h"
#include "prefs/window/XQPreferencesWindowController.h"
#include "textview/CTextView.h"
#include "textview/CTextWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("(null)"); }

// The preferences, the preferences window and the font panel are shared by the whole process, so
// each test has to start from cleared keys and leave no window open.
class PreferenceModulesTest : public ::testing::Test {
protected:
    // The order matters: the preference manager comes first, and the modules are registered before
    // their defaults are. Removing the stored keys last lets lookups fall through to the
    // registered factory values.
    void SetUp() override {
        if (!CPrefManager::Shared()) {
            ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        }
        InitFontPanelBridge();
        RegisterPreferenceModules();
        XQPreferenceModule::registerDefaultsForAllModules();
        for (NSString* key : {NSSTR("XQPreferencesSelectedModuleIdentifier"), NSSTR("XQEditorFont"),
                              NSSTR("XQPrintingFont"), NSSTR("ListDisplayFont"), NSSTR("EditorDefaultTabWidth")})
            NSUserDefaults::standardUserDefaults()->removeObjectForKey(key);
    }
    // The window closes before the keys go, so no open pane reacts to their removal. The short run
    // of the loop lets work still queued finish before the next test begins.
    void TearDown() override {
        if (XQPreferencesWindowController* open = XQPreferencesWindowController::existingController())
            open->close();
        for (NSString* key : {NSSTR("XQEditorFont"), NSSTR("XQPrintingFont"), NSSTR("ListDisplayFont"),
                              NSSTR("EditorDefaultTabWidth")})
            NSUserDefaults::standardUserDefaults()->removeObjectForKey(key);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }

    // Waits for the switch animation to end, because clicks are aimed at positions computed from
    // the pane's views. The controller belongs to the window code, not to the caller.
    static XQPreferencesWindowController* OpenOn(NSString* identifier) {
        XQPreferencesWindowController::showPreferenceWindowWithActiveModule(identifier);
        XQPreferencesWindowController* controller = XQPreferencesWindowController::existingController();
        testsupport::RunMainLoopUntil([&] { return !controller->isSwitchAnimationRunning(); });
        return controller;
    }
    // Takes a point in the view's own coordinates and converts it to the window's. The release is
    // queued 30 ms ahead, as the press may not return until the button comes up.
    static void ClickAt(NSView* view, NSPoint local) {
        const NSPoint where = view->convertPointToView(local, nullptr);
        const HIPoint point = {where.x, where.y};
        WindowRef ref = view->window()->windowRef();
        testsupport::Later(0.03, [ref, point] { PlatformDeliverMouse(ref, kPlatformMouseRelease, point, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, point, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(80));
    }
    static void Click(NSView* view) {
        ClickAt(view, NSMakePoint(view->bounds().size.width / 2, view->bounds().size.height / 2));
    }
    // Looks at the direct subviews only, in order, and answers the first of the type that the
    // predicate accepts, or null. A control nested inside another view is not found.
    template <class T> static T* Find(NSView* view, const std::function<bool(T*)>& wanted = [](T*) { return true; }) {
        for (NSView* each : view->subviews())
            if (auto* found = dynamic_cast<T*>(each); found && wanted(found))
                return found;
        return nullptr;
    }
    // The title must match exactly, including the single ellipsis character in "Select…"; three
    // full stops would find nothing.
    static NSButton* ButtonTitled(NSView* view, const std::string& title) {
        return Find<NSButton>(view, [&](NSButton* button) { return UTF8(button->title()) == title; });
    }
    // Gives the family and whole points, such as "DejaVu Serif 15"; a fraction of a point is cut
    // off. With nothing stored, objectForKey answers the registered value, so this reads the
    // factory font and not "(none)".
    static std::string StoredFamily(NSString* key) {
        NSFont* font = XQFontFromFontDescriptorDataValueTransformer::fontFromStoredValue(
            NSUserDefaults::standardUserDefaults()->objectForKey(key));
        return font ? UTF8(font->familyName()) + " " + std::to_string(int(font->pointSize())) : "(none)";
    }
};

struct FontModuleRow {
    const char* identifier;
    const char* key;
};

// Joins the fixture to the parameter, so that each row gets the same SetUp and TearDown and the
// helpers above.
class FontModules : public PreferenceModulesTest, public ::testing::WithParamInterface<FontModuleRow> {};

TEST_P(FontModules, TheWellShowsTheFactoryFontAndStoresTheFontPickedInThePanel) {
    const FontModuleRow row = GetParam();
    // The key is still used in the wait below, after the main loop has run, so the string is held
    // here; the plain pointer is good only as long as this reference lives.
    ObjectRef<NSString*> held = NSString::stringWithUTF8String(row.key);
    NSString* key = held.Get();
    XQPreferencesWindowController* controller = OpenOn(NSString::stringWithUTF8String(row.identifier));
    ASSERT_EQ(UTF8(controller->currentModule()->identifier()), row.identifier);
    NSView* pane = controller->currentModule()->view();
    XQFontWell* well = Find<XQFontWell>(pane);
    ASSERT_NE(well, nullptr);
    // The factory font, as registered.
    // Held: the main loop drains autoreleased objects.
    ObjectRef<NSFont*> factory = XQFontFromFontDescriptorDataValueTransformer::fontFromStoredValue(
        NSUserDefaults::standardUserDefaults()->registeredObjectForKey(key));
    ASSERT_NE(factory, nullptr) << row.key;
    EXPECT_TRUE(well->targetFont()->isEqual(factory.Get()));
    // The well names the font itself, not its family, then an em dash and the whole point size.
    EXPECT_EQ(UTF8(well->displayText()),
              UTF8(factory->fontName()) + " \u2014 " + std::to_string(int(factory->pointSize())));

    Click(ButtonTitled(pane, "Select…"));
    // Passing false asks for the panel without creating it, so null here means that the click
    // brought none into being.
    NSFontPanel* panel = NSFontManager::sharedFontManager()->fontPanel(false);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(UTF8(panel->familyName()), UTF8(factory->familyName()));
    panel->chooseFamily(NSSTR("DejaVu Serif"));
    panel->chooseSize(15);
    // Family and size are chosen in two steps, so the new family may be stored with the old size
    // for a moment. The wait wants both together.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return StoredFamily(key) == "DejaVu Serif 15"; }))
        << StoredFamily(key);
    EXPECT_EQ(UTF8(well->displayText()), "DejaVu Serif \u2014 15");
    // The panel is shared, so it is hidden again; otherwise the next row would find it visible
    // without its own click having worked.
    panel->orderOut();
}

// Each row pairs a module with the defaults key its well writes, so a well bound to another
// module's key fails.
INSTANTIATE_TEST_SUITE_P(EachFontModule, FontModules,
                         ::testing::Values(FontModuleRow{"XQAppearancePreferences", "ListDisplayFont"},
                                           FontModuleRow{"XQEditorPreferences", "XQEditorFont"},
                                           FontModuleRow{"XQPrintingPreferences", "XQPrintingFont"}));

TEST_F(PreferenceModulesTest, EditorFontAndTabWidthReachEveryOpenDocumentsView) {
    // Two windows with a document each show that a change reaches every open view, not just the
    // first or the frontmost.
    SmartPtr<CTextWindow> first(new CTextWindow(true, true));
    SmartPtr<CTextWindow> second(new CTextWindow(true, true));
    SmartPtr<CTextDocument> one = CTextDocument::New(), two = CTextDocument::New();
    first->SetDocument(one.Get());
    second->SetDocument(two.Get());
    CTextView* views[] = {first->GetTextView(), second->GetTextView()};

    XQPreferencesWindowController* controller = OpenOn(NSSTR("XQEditorPreferences"));
    NSView* pane = controller->currentModule()->view();
    Click(ButtonTitled(pane, "Select…"));
    NSFontPanel* panel = NSFontManager::sharedFontManager()->fontPanel(false);
    ASSERT_NE(panel, nullptr);
    panel->chooseFamily(NSSTR("DejaVu Serif"));
    panel->chooseSize(17);
    // Each view gets its own wait, as they need not hear of the change in the same turn of the
    // loop.
    for (CTextView* view : views)
        ASSERT_TRUE(testsupport::RunMainLoopUntil([&] {
            return UTF8(view->GetFont()->familyName()) == "DejaVu Serif" && view->GetFont()->pointSize() == 17;
        })) << UTF8(view->GetFont()->fontName());
    panel->orderOut();

    // The tab width, typed into its field.
    auto* field = Find<NSTextField>(pane, [](NSTextField* each) {
        return each->isEditable() && UTF8(each->identifier()) == "EditorDefaultTabWidth";
    });
    ASSERT_NE(field, nullptr);
    // Clicking 4 points inside the right edge puts the insertion point after the last digit, so
    // that deleting backwards removes the old number.
    ClickAt(field, NSMakePoint(field->bounds().size.width - 4, field->bounds().size.height / 2));
    WindowRef ref = controller->window()->windowRef();
    // Four deletes clear a number of up to four digits; those left over find an empty field and do
    // nothing.
    for (int i = 0; i < 4; ++i)
        PlatformDeliverKeyCode(ref, 51, 8, 0);  // delete backwards
    PlatformDeliverKey(ref, '7', 0, true);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    // No Return is typed and the focus does not move, so the value has to be stored as the digit
    // is typed.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey(NSSTR("EditorDefaultTabWidth")), 7);
    for (CTextView* view : views)
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return view->GetTabWidth() == 7; })) << view->GetTabWidth();
    // Closing without saving keeps the documents from asking, and it comes after the last use of
    // the view pointers, which belong to the windows.
    first->Close(kAESaveOptionDontSave, nullptr);
    second->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(PreferenceModulesTest, AStoredFontThatMakesNoFontGivesWayToTheFactoryFont) {
    // Autoreleased and used again further down, after the defaults have dropped it. That works
    // because this test does not run the main loop, which would drain it.
    NSMutableDictionary* broken = NSMutableDictionary::dictionary();
    broken->setObject(NSSTR("No Such Family Anywhere"), NSSTR("family"));
    NSUserDefaults::standardUserDefaults()->setObject(broken, NSSTR("XQPrintingFont"));
    // True means that a bad value was found and dropped. The comparison after it is between
    // pointers: the lookup must reach the registered object itself. With the bad value gone, the
    // second call has nothing to do and answers false.
    EXPECT_TRUE(XQFontPreferenceModule::ValidateStoredFont(NSSTR("XQPrintingFont")));
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(NSSTR("XQPrintingFont")),
              NSUserDefaults::standardUserDefaults()->registeredObjectForKey(NSSTR("XQPrintingFont")));
    // Missing data counts as valid.
    EXPECT_FALSE(XQFontPreferenceModule::ValidateStoredFont(NSSTR("XQPrintingFont")));

    // A well bound to a key whose value makes no font shows the registered one.
    NSUserDefaults::standardUserDefaults()->setObject(broken, NSSTR("XQEditorFont"));
    // The well is in no window and no pane; setting its key must be enough to make it load the
    // font.
    auto well = Adopt(new XQFontWell(NSMakeRect(0, 0, 200, 22)));
    well->setFontUserDefaultsKey(NSSTR("XQEditorFont"));
    NSFont* factory = XQFontFromFontDescriptorDataValueTransformer::fontFromStoredValue(
        NSUserDefaults::standardUserDefaults()->registeredObjectForKey(NSSTR("XQEditorFont")));
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(well->targetFont()->isEqual(factory));
}

TEST_F(PreferenceModulesTest, ALargeFontIsDrawnSmallerInTheWellButNamedAtItsSize) {
    auto well = Adopt(new XQFontWell(NSMakeRect(0, 0, 200, 22)));
    well->setTargetFont(NSFont::fontWithName(NSSTR("DejaVu Sans"), 48));
    EXPECT_EQ(UTF8(well->displayText()), "DejaVu Sans \u2014 48");
    NSFont* shown = well->displayFont();
    EXPECT_LE(shown->pointSize(), 33);
    // The descender is negative, so subtracting it adds the depth below the baseline. The sum is
    // the line's height, which has to fit inside a well 22 high.
    EXPECT_LE(shown->ascender() - shown->descender() + shown->leading(), 18.5);
    // Too small a well: the label font.
    well->setFrame(NSMakeRect(0, 0, 200, 8));
    // At a height of 8 the font is not shrunk further to fit; it stops at the small system size.
    EXPECT_EQ(well->displayFont()->pointSize(), NSFont::smallSystemFontSize());
}

TEST(PreferenceTransformers, ColourStringsAndFontsConvertBothWays) {
    // Null is treated differently each way: a missing string reads as the clear colour, while a
    // missing colour is written as black.
    EXPECT_TRUE(XQStringToColorValueTransformer::transformedValue(nullptr)->isEqual(NSColor::clearColor()));
    EXPECT_EQ(UTF8(XQStringToColorValueTransformer::reverseTransformedValue(nullptr)),
              UTF8(XQStringToColorValueTransformer::reverseTransformedValue(NSColor::blackColor())));
    // The text has to come back character for character, so the writer's two decimals and spacing
    // are part of the stored format.
    NSColor* red = XQStringToColorValueTransformer::transformedValue(NSSTR("hsla(0.00, 1.00, 1.00, 1.00)"));
    EXPECT_EQ(UTF8(XQStringToColorValueTransformer::reverseTransformedValue(red)), "hsla(0.00, 1.00, 1.00, 1.00)");
    // A string is neither stored font data nor a font.
    EXPECT_EQ(XQFontFromFontDescriptorDataValueTransformer::reverseTransformedValue(NSSTR("Menlo")), nullptr);
    XQFontFromFontDescriptorDataValueTransformer transformer;
    EXPECT_EQ(transformer.transformedValue(NSSTR("Menlo")), nullptr);
    NSFont* font = NSFont::fontWithName(NSSTR("DejaVu Sans Mono"), 11);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(transformer.transformedValue(transformer.reverseTransformedValue(font))->isEqual(font));
}

}  // namespace

namespace {

// A stored value of the wrong type is ignored at start-up: the factory value
// applies (the view's tab width is the factory one), and a line is logged.
TEST_F(PreferenceModulesTest, AStoredValueOfTheWrongTypeGivesWayToTheFactoryValue) {
    // Two values of the wrong type are stored, text for a number and a dictionary for a flag,
    // beside one of the right type that must survive.
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(NSSTR("wide"), NSSTR("EditorDefaultTabWidth"));
    NSMutableDictionary* notAFlag = NSMutableDictionary::dictionary();
    notAFlag->setObject(NSSTR("x"), NSSTR("y"));
    defaults->setObject(notAFlag, NSSTR("EditingWindowShowGutter"));
    defaults->setBool(false, NSSTR("EditorAutoIndent"));  // the right type stays
    // SetUp has already registered the defaults; this second call plays the start-up again, now
    // over the bad values.
    XQPreferenceModule::registerDefaultsForAllModules();
    EXPECT_EQ(defaults->objectForKey(NSSTR("EditorDefaultTabWidth")),
              defaults->registeredObjectForKey(NSSTR("EditorDefaultTabWidth")));
    EXPECT_EQ(defaults->objectForKey(NSSTR("EditingWindowShowGutter")),
              defaults->registeredObjectForKey(NSSTR("EditingWindowShowGutter")));
    EXPECT_FALSE(defaults->boolForKey(NSSTR("EditorAutoIndent")));
    SInt16 tabWidth = 0;
    CPrefManager::Shared()->GetTextDisplayFont('null', &tabWidth);
    EXPECT_EQ(tabWidth, defaults->integerForKey(NSSTR("EditorDefaultTabWidth")));
    // Equality alone would prove little: tabWidth starts at 0, and integerForKey also answers 0
    // for text that is no number. More than 1 shows that a real factory width arrived.
    EXPECT_GT(tabWidth, 1);
    // This key is not among those that TearDown clears, so it is removed here to keep the false
    // out of later tests.
    defaults->removeObjectForKey(NSSTR("EditorAutoIndent"));
}

}  // namespace

#include "CoreFoundation/CFBundle.h"
#include "CoreServices/LaunchServicesOpen.h"
#include "Help/AppleHelp.h"

namespace {

// A static list behind a function, because the opener's closure captures nothing and must still
// reach it. It outlives each test, so it is emptied before use.
std::vector<std::string>& OpenedURLs() {
    static std::vector<std::string> opened;
    return opened;
}

// Each pane's "?" opens the program's own help at the pane's anchor.
TEST_F(PreferenceModulesTest, EachPanesHelpButtonOpensTheHelpPageAtItsAnchor) {
    auto folder = Adopt(CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("Quillet Help"), nullptr, nullptr));
    ASSERT_TRUE(folder);
    char path[4096] = {};
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(folder, true, reinterpret_cast<UInt8*>(path), sizeof path));
    ASSERT_EQ(AHRegisterHelpBookFolder(CFSTR("Quillet Help"), path), noErr);
    // Records the address instead of opening it, so no browser starts, and answers noErr so that
    // the help code sees a success.
    PlatformSetURLOpener([](CFURLRef url, LSLaunchFlags) {
        OpenedURLs().push_back(UTF8(CFURLGetString(url)));
        return OSStatus(noErr);
    });
    const std::pair<const char*, const char*> panes[] = {{"XQEditorPreferences", "#editor-defaults"},
                                                         {"XQTextColorsPreferences", "#text-colors"},
                                                         {"XQMenusAndShortcutsPreferences", "#menus-and-shortcuts"}};
    for (const auto& [identifier, anchor] : panes) {
        // Cleared for each pane, so a count of 1 means that this click opened exactly one page.
        OpenedURLs().clear();
        XQPreferencesWindowController* controller = OpenOn(NSString::stringWithUTF8String(identifier));
        NSView* help = nullptr;
        for (NSView* each : controller->currentModule()->view()->subviews())
            if (UTF8(each->identifier()) == "Help")
                help = each;
        ASSERT_NE(help, nullptr) << identifier;
        Click(help);
        ASSERT_EQ(OpenedURLs().size(), 1u) << identifier;
        const std::string& url = OpenedURLs().front();
        // Only the end of the address is looked for, such as "preferences.html#editor-defaults",
        // since the folder before it depends on where the program was built.
        EXPECT_NE(url.find("preferences.html" + std::string(anchor)), std::string::npos) << url;
    }
    // Takes the recording opener out again, so that addresses opened by later tests do not land in
    // this list.
    PlatformSetURLOpener(nullptr);
}

}  // namespace
