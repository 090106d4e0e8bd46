// The save-colour-scheme sheet on a real window, typed into and clicked: the
// warning while the name is another existing scheme's, the overwrite
// question (Cancel keeps the sheet, Overwrite writes), the pop-up of
// existing names, the keys left out of the file, names that cannot leave
// the folder, and a failed write that keeps the old file.

#include "../controls/CocoaTestSupport.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSIndexSet.h"
#include "HIToolbox/Menus.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/CPrefManager.h"
#include "windows/XQSaveColorSetController.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A null string becomes the empty string, so the tests can compare a missing name or path with ""
// and need no null check.
std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : ""; }

// Reads the folder through CPrefManager on each call, which is why SetUp makes the shared manager
// before it first uses this path.
fs::path SchemesFolder() { return Text(CPrefManager::SupportItemURL(NSSTR("Color Schemes"), true)->path()); }

// The user's schemes as the language host lists them.
NSArray* ListSchemes() {
    // The folder is read afresh on each call, so schemes that a test writes between two sheets are
    // seen. The array is autoreleased, so each test opens a pool first.
    NSMutableArray* references = NSMutableArray::array();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SchemesFolder()))
        if (entry.path().extension() == ".xqColorScheme")
            names.push_back(entry.path().stem().string());
    // directory_iterator gives its entries in no fixed order. Sorting fixes the order of the
    // pop-up's items, on which choosing item 2 to get "Night" depends.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        NSMutableDictionary* reference = NSMutableDictionary::dictionary();
        reference->setObject(NSString::stringWithUTF8String(name.c_str()), NSSTR("name"));
        references->addObject(reference);
    }
    return references;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Contents(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteScheme(const std::string& name, const std::string& contents) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the next step. An existing scheme of that name is replaced.
    std::ofstream(SchemesFolder() / (name + ".xqColorScheme")) << contents;
}

// The result is a mutable dictionary behind an NSDictionary pointer. The trimming test relies on
// this when it checks that the trimmed set is not mutable.
NSDictionary* ColorSet(std::initializer_list<std::pair<const char*, NSObject*>> entries) {
    NSMutableDictionary* set = NSMutableDictionary::dictionary();
    for (const auto& [key, value] : entries)
        set->setObject(value, NSString::stringWithUTF8String(key));
    return set;
}

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// The CFBoolean constants are const, while the dictionary takes plain NSObject pointers, hence the
// cast. Nothing writes through it.
NSObject* Bool(bool value) { return const_cast<NSObject*>(static_cast<const NSObject*>(value ? kCFBooleanTrue : kCFBooleanFalse)); }

class SaveColorSetSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here ends SetUp before any path is built from the manager, and gtest then
        // skips the test body.
        ASSERT_EQ(noErr, CPrefManager::MakeShared());
        // Each test starts with an empty folder. A "Dusk" left by an earlier test would otherwise
        // bring up warnings and questions that the next one does not expect.
        fs::remove_all(SchemesFolder());
        // The folder must exist even when it holds no schemes, because directory_iterator throws
        // on a missing directory.
        fs::create_directories(SchemesFolder());
        SetColorSchemeListLoader(ListSchemes);
    }
    // The loader is set outside the fixture and would outlast it, so it is cleared for whatever
    // runs next.
    void TearDown() override { SetColorSchemeListLoader(nullptr); }

    // Opens the sheet and points controller and sheet at it, so a test that calls this twice
    // closes the first sheet beforehand. The default set has its custom highlight off, so of its
    // three entries only BackgroundColor should reach the file.
    void Begin(NSString* initialName, NSDictionary* set = nullptr) {
        if (!set)
            set = ColorSet({{"BackgroundColor", S("#FFFFFF")}, {"UseCustomHighlightColor", Bool(false)},
                            {"PrimaryHighlightColor", S("#FF0000")}});
        // The block captures the fixture and counts its calls. A nil URL, from Cancel or a failed
        // write, leaves written empty.
        controller = XQSaveColorSetController::beginSaveColorSetSheet(parent.window, set, initialName,
                                                                      [this](NSURL* url) {
                                                                          ++completions;
                                                                          written = url ? Text(url->path()) : "";
                                                                      });
        sheet = controller->window()->windowRef();
        parent.Settle();
    }
    // Sends one key per UTF-16 unit with key code 0, so the character alone tells the keys apart;
    // \b is a backspace.
    void Type(const std::u16string& keys) {
        for (char16_t key : keys)
            PlatformDeliverKey(sheet, key, 0, true);
        parent.Settle();
    }
    // Clicks the middle of the view's frame without converting coordinates, so the view must be
    // placed directly in the sheet's content coordinates. A frame at (20, 30) sized 80 by 20 is
    // clicked at (60, 40).
    void Click(NSView* view) {
        const NSRect frame = view->frame();
        const NSPoint at = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
        PlatformDeliverMouse(sheet, kPlatformMousePress, at, 1, 0);
        parent.Settle();
        PlatformDeliverMouse(sheet, kPlatformMouseRelease, at, 1, 0);
        parent.Settle();
    }
    // Redraws the whole content view first, so that the copy shows the current state. Pixels are
    // stored row by row, one 32-bit value each, with red in bits 16 to 23: 0xFF8040 gives 255,
    // 128, 64. The point must lie inside the sheet.
    cocoatest::Rgb Pixel(NSPoint at) {
        controller->window()->contentView()->setNeedsDisplay(true);
        parent.Settle();
        std::vector<UInt32> pixels;
        int width = 0, height = 0;
        PlatformCopyWindowPixels(sheet, &pixels, &width, &height);
        const UInt32 p = pixels[size_t(at.y) * size_t(width) + size_t(at.x)];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    // Centred only across the icon; in y the point is 4 short of the frame's far edge. For a frame
    // at y 10 with height 32 that is 38.
    NSPoint WarningIconCentre() {
        const NSRect frame = controller->warningIcon()->frame();
        return {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height - 4};
    }

    cocoatest::CocoaWindow parent{480, 320};
    XQSaveColorSetController* controller = nullptr;
    WindowRef sheet = nullptr;
    int completions = 0;
    // Empty both before the completion has run and after a nil URL, so the tests check completions
    // along with it.
    std::string written;
};

TEST_F(SaveColorSetSheetTest, TypingAnExistingNameWarnsAndOverwritingIsAskedFirst) {
    NSAutoreleasePool pool;
    WriteScheme("Dusk", "old scheme");
    std::vector<ModalQuestion> asked;
    // The responder captures this by reference, so changing it later changes the answer. The
    // values index the question's buttons: 0 is Overwrite, 1 is Cancel.
    int answer = 1;  // Cancel
    StModalResponder responder([&](const ModalQuestion& question) {
        asked.push_back(question);
        return answer;
    });
    Begin(S("Night"));
    ASSERT_TRUE(IsWindowVisible(sheet));
    EXPECT_EQ("Night", Text(controller->nameField()->stringValue()));
    EXPECT_TRUE(controller->okButton()->isEnabled());
    EXPECT_EQ(nullptr, controller->warningText());
    // Taken while no warning shows, as the baseline that the icon's pixel must differ from.
    const cocoatest::Rgb background = Pixel(WarningIconCentre());

    // Emptied, the name cannot be saved; typed as the existing scheme's, it warns.
    Type(u"\b\b\b\b\b");
    // The five backspaces match the five letters of "Night".
    EXPECT_FALSE(controller->okButton()->isEnabled());
    Type(u"Dusk");
    EXPECT_EQ("Dusk", Text(controller->colorSetName()));
    EXPECT_TRUE(controller->shouldShowWarningIcon());
    EXPECT_EQ("A color scheme with this name already exists.", Text(controller->warningLabel()->stringValue()));
    const cocoatest::Rgb icon = Pixel(WarningIconCentre());
    EXPECT_NE(background, icon);
    EXPECT_GT(icon.r, 200) << icon;
    EXPECT_LT(icon.b, 100) << icon;

    // Cancel in the question keeps the sheet and the old file.
    Click(controller->okButton());
    // Fatal on a mismatch, because the lines below read asked[0].
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ("A color scheme named \u201CDusk\u201D already exists.", asked[0].title);
    EXPECT_EQ("Do you want to overwrite it?", asked[0].informativeText);
    EXPECT_EQ((std::vector<std::string>{"Overwrite", "Cancel"}), asked[0].buttons);
    EXPECT_TRUE(IsWindowVisible(sheet));
    EXPECT_EQ(0, completions);
    EXPECT_EQ("Dusk", Text(controller->nameField()->stringValue()));
    EXPECT_EQ("old scheme", Contents(SchemesFolder() / "Dusk.xqColorScheme"));

    // Overwrite writes the trimmed set.
    answer = 0;
    Click(controller->okButton());
    // The question comes up again on the second click: the earlier Cancel is not remembered.
    EXPECT_EQ(2u, asked.size());
    EXPECT_EQ(1, completions);
    EXPECT_EQ((SchemesFolder() / "Dusk.xqColorScheme").string(), written);
    EXPECT_FALSE(IsWindowVisible(sheet));
    // Reading the file back as a property list shows that the old plain text was really replaced.
    NSDictionary* saved = NSDictionary::dictionaryWithContentsOfFile(S(written.c_str()));
    ASSERT_NE(nullptr, saved);
    EXPECT_EQ("#FFFFFF", Text(static_cast<NSString*>(saved->objectForKey(NSSTR("BackgroundColor")))));
    // Three entries went in. The switched-off highlight flag and PrimaryHighlightColor are
    // dropped, which leaves the background colour.
    EXPECT_EQ(1u, saved->count());
}

TEST_F(SaveColorSetSheetTest, TheInitialNameInOtherCaseSavesWithoutAsking) {
    NSAutoreleasePool pool;
    WriteScheme("Dusk", "old scheme");
    int asked = 0;
    // Counts the question and answers Cancel, so a question asked by mistake would also keep the
    // sheet open and leave completions at 0.
    StModalResponder responder([&](const ModalQuestion&) { return ++asked, 1; });
    Begin(S("Dusk"));
    Type(u"\b\b\b\bDUSK");
    // "Dusk" exists on disk, but it is also the name the sheet opened with, and that name is
    // matched without regard to case.
    EXPECT_FALSE(controller->shouldShowWarningIcon());
    EXPECT_EQ(nullptr, controller->warningText());
    Click(controller->okButton());
    EXPECT_EQ(0, asked);
    EXPECT_EQ(1, completions);
    // Uses the reported path, so the test does not depend on which letter case the file name ends
    // up with.
    EXPECT_TRUE(fs::exists(written));
}

TEST_F(SaveColorSetSheetTest, CancelWritesNothing) {
    NSAutoreleasePool pool;
    Begin(S("Night"));
    Click(controller->cancelButton());
    // Cancelling still runs the completion, once and with a nil URL, so the caller learns that the
    // sheet is done.
    EXPECT_EQ(1, completions);
    EXPECT_EQ("", written);
    EXPECT_FALSE(fs::exists(SchemesFolder() / "Night.xqColorScheme"));
}

TEST_F(SaveColorSetSheetTest, ThePopUpOffersTheExistingNamesOrOneDisabledItem) {
    NSAutoreleasePool pool;
    struct Seen {
        std::vector<std::string> items;
        std::vector<bool> enabled;
    } seen;
    // Menu items count from 1, so 0 stands for closing the menu without a choice.
    MenuItemIndex choose = 0;
    ContextualMenuChooser previous =
        SetContextualMenuChooser([&](MenuRef menu, Point, MenuID* id, MenuItemIndex* item) {
            // Starts afresh each time the menu opens; otherwise the second sheet's items would be
            // added to the first one's.
            seen = {};
            for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
                CFStringRef text = nullptr;
                CopyMenuItemTextAsCFString(menu, i, &text);
                seen.items.push_back(Text(text));
                seen.enabled.push_back(IsMenuItemEnabled(menu, i));
                // The Copy call hands over a reference that must be released, and CFRelease does
                // not accept null.
                if (text)
                    CFRelease(text);
            }
            *id = GetMenuID(menu);
            *item = choose;
            return choose != 0;
        });
    {
        Begin(S("Untitled"));
        Click(controller->colorSetsPopup());
        // SetUp left the folder empty, so the menu holds just the disabled placeholder.
        EXPECT_EQ((std::vector<std::string>{"(no color schemes)"}), seen.items);
        EXPECT_EQ((std::vector<bool>{false}), seen.enabled);
        // Closes this sheet before the next Begin overwrites controller and sheet.
        Click(controller->cancelButton());
    }
    WriteScheme("Dusk", "x");
    WriteScheme("Night", "y");
    Begin(S("Untitled"));
    choose = 2;
    Click(controller->colorSetsPopup());
    EXPECT_EQ((std::vector<std::string>{"Dusk", "Night"}), seen.items);
    EXPECT_EQ((std::vector<bool>{true, true}), seen.enabled);
    // Choosing an item puts its name in the field, and the warning then appears just as it does
    // for a typed name.
    EXPECT_EQ("Night", Text(controller->nameField()->stringValue()));
    EXPECT_TRUE(controller->shouldShowWarningIcon());
    Click(controller->cancelButton());
    // The chooser refers to seen and choose on this stack frame, so it must be taken out before
    // they go.
    SetContextualMenuChooser(previous);
}

TEST_F(SaveColorSetSheetTest, KeysThatNeedNotBeStoredAreLeftOut) {
    NSAutoreleasePool pool;
    struct Case {
        const char* name;
        NSDictionary* set;
        // Listed in alphabetical order, because the keys are sorted before the comparison.
        // UseCustomHighlightColor is in none of these lists: even when on, it is dropped and only
        // the highlight colours stay.
        std::vector<std::string> kept;
    } cases[] = {
        {"no custom highlight",
         ColorSet({{"A", S("#000")}, {"PrimaryHighlightColor", S("#111")}, {"SecondaryHighlightColor", S("#222")}}),
         {"A"}},
        {"custom highlight off",
         ColorSet({{"A", S("#000")}, {"UseCustomHighlightColor", Bool(false)}, {"PrimaryHighlightColor", S("#1")}}),
         {"A"}},
        {"custom highlight on",
         ColorSet({{"A", S("#000")}, {"UseCustomHighlightColor", Bool(true)}, {"PrimaryHighlightColor", S("#1")},
                   {"SecondaryHighlightColor", S("#2")}}),
         {"A", "PrimaryHighlightColor", "SecondaryHighlightColor"}},
        {"the factory insertion-point colour",
         ColorSet({{"A", S("#000")}, {"InsertionPointLineHighlightColor", S("hsla(0.6, 0.2, 0.9, 1)")}}),
         {"A"}},
        {"another insertion-point colour",
         ColorSet({{"A", S("#000")}, {"InsertionPointLineHighlightColor", S("#EEEEFF")}}),
         {"A", "InsertionPointLineHighlightColor"}},
        {"custom highlight as a number",
         ColorSet({{"UseCustomHighlightColor", NSNumber::numberWithInt(1)}, {"PrimaryHighlightColor", S("#1")}}),
         {"PrimaryHighlightColor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the factory insertion-point colour. A set that holds the same
        // value loses that key, while "#EEEEFF" is kept.
        NSDictionary* trimmed = XQSaveColorSetController::trimmedColorSet(c.set, S("hsla(0.6, 0.2, 0.9, 1)"));
        std::vector<std::string> kept;
        NSArray* keys = trimmed->allKeys();
        for (NSUInteger i = 0; i < keys->count(); ++i)
            kept.push_back(Text(static_cast<NSString*>(keys->objectAtIndex(i))));
        // allKeys promises no order.
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(c.kept, kept);
        EXPECT_FALSE(trimmed->isMutable());
    }
}

TEST_F(SaveColorSetSheetTest, NamesNeverLeaveTheFolderAndAFailedWriteKeepsTheOldFile) {
    NSAutoreleasePool pool;
    // Serves only to turn names into URLs; no sheet is opened for it, and the test releases it
    // itself.
    auto* probe = new XQSaveColorSetController(ColorSet({{"A", S("#000")}}), nullptr);
    struct Case {
        const char* typed;
        const char* file;  // "" when nothing can be saved
    } cases[] = {
        {"Dusk", "Dusk.xqColorScheme"},     {"a/b", "a-b.xqColorScheme"},
        {"../up", "-up.xqColorScheme"},     {".hidden", "hidden.xqColorScheme"},
        {"..", ""},                         {"...", ""},
        {"tab\there", "tab-here.xqColorScheme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        NSURL* url = probe->fileURLForName(S(c.typed));
        // Slashes and control characters become dashes and leading dots go, so "../up" gives
        // "-up". Names made of dots alone have nothing left and must give a null URL, which reads
        // as "".
        EXPECT_EQ(*c.file ? (SchemesFolder() / c.file).string() : std::string(), url ? Text(url->path()) : "");
    }
    probe->release();

    // A set that cannot be written as a property list: nil, the old file kept.
    WriteScheme("Dusk", "old scheme");
    // Answers Overwrite to any question, so an unanswered prompt cannot be the reason that nothing
    // is written.
    StModalResponder overwrite([](const ModalQuestion&) { return 0; });
    // An index set is not a property-list type, so the set cannot be serialised.
    Begin(S("Dusk"), ColorSet({{"A", NSIndexSet::indexSetWithIndex(3)}}));
    Click(controller->okButton());
    EXPECT_EQ(1, completions);
    EXPECT_EQ("", written);
    EXPECT_EQ("old scheme", Contents(SchemesFolder() / "Dusk.xqColorScheme"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(SchemesFolder()))
        left.push_back(entry.path().filename().string());
    // The exact listing also shows that the failed write left no partial or temporary file behind.
    EXPECT_EQ((std::vector<std::string>{"Dusk.xqColorScheme"}), left);
}

TEST_F(SaveColorSetSheetTest, AnEmptyColorSetIsTheCallersFault) {
    // Declared outside the try block, so the pool is still open while the handler reads the
    // exception's reason.
    NSAutoreleasePool pool;
    try {
        XQSaveColorSetController::beginSaveColorSetSheet(parent.window, NSDictionary::dictionary(), nullptr,
                                                         [](NSURL*) {});
        // Reached only if the call returns normally, which would otherwise let the test pass
        // without checking anything.
        ADD_FAILURE() << "no exception";
    } catch (NSException* exception) {
        EXPECT_EQ("Must pass a populated colorSet dictionary.", Text(exception->reason()));
    }
}

}  // namespace
