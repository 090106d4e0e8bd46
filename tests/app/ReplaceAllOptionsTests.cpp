// The options of a text factory's replace-all action: the strings shown with
// backslash escapes unless they are a grep pattern, typed escapes stored as
// the characters, OK only with a search string, a bad pattern refused, and
// the other options passed through. The dialog runs on its own (application
// modal) and is filled in with real clicks and keys.

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/ModalAnswers.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/Menus.h"
#include "app/CApplication.h"
#include "foundation/ObjectRef.h"
#include "pipeline/TextFactoryOptionSheets.h"
#include "pipeline/TextFactoryReplaceAllController.h"

#include "../textview/TextViewTestSupport.h"
#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

using apptest::UTF8;
// DialogControl pairs this signature with a number for its lookups. The numbers are per sheet: 10
// is the search field in the replace-all sheet, the pop-up in the line-endings sheet and the
// script path in the Unix filter sheet.
constexpr OSType kSignature = TextTransformDialogController::kSignature;

// The CFType callbacks make the dictionary retain its keys and values, so a caller may pass the
// Get() of a reference that is released before the dictionary is.
ObjectRef<CFMutableDictionaryRef> Options(std::initializer_list<std::pair<CFStringRef, CFTypeRef>> values) {
    auto made = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks));
    for (const auto& [key, value] : values)
        CFDictionarySetValue(made, key, value);
    return made;
}

std::string StringOf(CFDictionaryRef options, CFStringRef key) {
    auto value = static_cast<CFStringRef>(CFDictionaryGetValue(options, key));
    return value ? UTF8(value) : "<none>";
}

// Searches the window that has the user focus, so it finds a dialog's controls only while that
// dialog is up, which is why the tests call it inside their modal responders. The result stays
// null when no control matches.
ControlRef DialogControl(SInt32 id) {
    const ControlID controlID = {kSignature, id};
    ControlRef control = nullptr;
    GetControlByID(GetUserFocusWindow(), &controlID, &control);
    return control;
}

TEST(ReplaceAllOptions, TheFormsConvertAsTheTableSays) {
    struct Case {
        const char* search;
        CFBooleanRef grep;
        const char* shown;
    };
    // In characters, the second row stores a, backslash, b, newline and shows a, two backslashes,
    // b, backslash, n. The third row is a grep pattern, so its backslash is not doubled.
    const Case cases[] = {
        {"\t", kCFBooleanFalse, "\\t"},
        {"a\\b\n", kCFBooleanFalse, "a\\\\b\\n"},
        {"\\t(x)", kCFBooleanTrue, "\\t(x)"},
    };
    for (const Case& row : cases) {
        auto search = Adopt(CFStringCreateWithUTF8(row.search));
        auto stored = Options({{CFSTR("SearchString"), search.Get()}, {CFSTR("UseGrep"), row.grep},
                               {CFSTR("MatchWords"), kCFBooleanTrue}});
        auto internal = Adopt(TextFactoryReplaceAllController::CreateInternalForm(stored));
        EXPECT_EQ(StringOf(internal, CFSTR("SearchString")), row.shown) << row.search;
        EXPECT_EQ(StringOf(internal, CFSTR("ReplaceString")), row.grep == kCFBooleanTrue ? "<none>" : "")
            << "a missing string shows empty, unless the options are a pattern's (shown as they are)";
        auto back = Adopt(TextFactoryReplaceAllController::CreateStoredForm(internal));
        EXPECT_EQ(StringOf(back, CFSTR("SearchString")), row.search) << "round trip";
        // The CFBoolean constants are single shared objects, so comparing pointers is enough here
        // and in the checks below.
        EXPECT_EQ(CFDictionaryGetValue(back, CFSTR("MatchWords")), kCFBooleanTrue) << "passed through";
    }
    // An unclosed group does not compile as a pattern. The same dictionary is then switched to a
    // literal search, so only UseGrep can account for the different result.
    auto bad = Options({{CFSTR("SearchString"), CFSTR("(")}, {CFSTR("UseGrep"), kCFBooleanTrue}});
    EXPECT_NE(TextFactoryReplaceAllController::ValidatePattern(bad), noErr);
    CFDictionarySetValue(bad, CFSTR("UseGrep"), kCFBooleanFalse);
    EXPECT_EQ(TextFactoryReplaceAllController::ValidatePattern(bad), noErr) << "a literal ( is fine";
}

class ReplaceAllOptionsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::StartTestApplication(fApplication, "replaceall");
        ASSERT_TRUE(fApplication);
    }
    void TearDown() override { apptest::StopTestApplication(fApplication, std::chrono::milliseconds(300)); }
    SmartPtr<CApplication> fApplication;
};

TEST_F(ReplaceAllOptionsDialog, TypedEscapesAreStoredAsCharactersAndOKWaitsForASearchString) {
    auto options = Options({{CFSTR("SearchString"), CFSTR("")}, {CFSTR("UseGrep"), kCFBooleanFalse},
                            {CFSTR("CaseSensitive"), kCFBooleanTrue}});
    // Both flags start at the opposite of what is expected, so a responder that never runs fails
    // both checks.
    bool okBefore = true, okAfter = false;
    int called = 0;
    // The responder has to be in place before the sheet is run, since it is what fills in and
    // answers the dialog. Its return value picks the button.
    StModalResponder responder([&](const ModalQuestion&) {
        ControlRef ok = DialogControl(TextTransformDialogController::kOKID);
        // A control that is not found counts as disabled, which okAfter then reports as a failure.
        okBefore = ok && IsControlEnabled(ok);
        textviewtest::ClickControl(DialogControl(10));
        // Four keys are sent: a, backslash, t, b. No tab is typed, so the three characters checked
        // at the end, a, tab, b, come from converting the escape.
        for (char c : std::string("a\\tb"))
            PlatformDeliverKey(GetUserFocusWindow(), UniChar(c), 0, true);
        textviewtest::ClickControl(DialogControl(11));
        for (char c : std::string("\\n"))
            PlatformDeliverKey(GetUserFocusWindow(), UniChar(c), 0, true);
        // Gives the main loop a turn to handle the typing before the state of OK is read again.
        RunMainLoopFor(std::chrono::milliseconds(20));
        okAfter = ok && IsControlEnabled(ok);
        return 0;  // OK
    });
    // The callback captures nothing and reaches the counter through the pointer passed last, so
    // `called` must outlive the wait below.
    ASSERT_EQ(RunReplaceAllOptionsSheet(nullptr, options, [](void* count) { ++*static_cast<int*>(count); }, &called),
              noErr);
    // Waits up to three seconds for the callback; the later check for exactly 1 also catches a
    // second call made by then.
    RunMainLoopUntil([&] { return called > 0; }, std::chrono::seconds(3));
    EXPECT_FALSE(okBefore) << "no search string yet";
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(called, 1);
    // The sheet writes its results into the dictionary it was given, so the same `options` is read
    // back.
    EXPECT_EQ(StringOf(options, CFSTR("SearchString")), "a\tb");
    EXPECT_EQ(StringOf(options, CFSTR("ReplaceString")), "\n");
    EXPECT_EQ(CFDictionaryGetValue(options, CFSTR("CaseSensitive")), kCFBooleanTrue);
}

// The folder-scan sheet opened on an empty dictionary and OK: the defaults;
// a filter without terms is taken away; a two-character line-end type
// shows as CR.
TEST(FactoryOptionSheets, TheSheetsReadAndWriteTheirKeysAsTheTableSays) {
    auto empty = Options({});
    // Options pass through the dialog's form and back without a dialog being shown, so the values
    // below come from the two conversions alone.
    auto shown = Adopt(CreateFolderScanDialogSettings(empty));
    auto written = Adopt(CreateFolderScanOptions(shown, empty));
    EXPECT_EQ(CFDictionaryGetValue(written, CFSTR("SearchRecursive")), kCFBooleanTrue);
    EXPECT_EQ(CFDictionaryGetValue(written, CFSTR("SearchInvisibles")), kCFBooleanFalse);
    EXPECT_EQ(CFDictionaryGetValue(written, CFSTR("SkipShielded")), kCFBooleanFalse);
    EXPECT_EQ(CFDictionaryGetValue(written, CFSTR("TextFilesOnly")), kCFBooleanTrue);
    EXPECT_EQ(CFDictionaryGetValue(written, CFSTR("EnableFileFilter")), kCFBooleanFalse);
    EXPECT_EQ(StringOf(written, CFSTR("SaveMode")), "no  ");
    EXPECT_FALSE(CFDictionaryGetValue(written, CFSTR("FilterDictionary")));
    // The filter dictionary exists but its term array is empty, which is the case that gets
    // dropped, unlike the missing filter above.
    auto noTerms = Adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    auto filter = Options({{CFSTR("FilterTerms"), noTerms.Get()}});
    auto ask = Options({{CFSTR("SaveMode"), CFSTR("ask ")}, {CFSTR("FilterDictionary"), filter.Get()}});
    // The inner Adopt is a temporary that lives until the end of the full expression, so the
    // pointer from Get() stays valid during the outer call.
    auto again = Adopt(CreateFolderScanOptions(Adopt(CreateFolderScanDialogSettings(ask)).Get(), ask));
    EXPECT_EQ(StringOf(again, CFSTR("SaveMode")), "ask ");
    EXPECT_FALSE(CFDictionaryGetValue(again, CFSTR("FilterDictionary"))) << "a filter without terms goes";
    // The codes are four characters long, padded with spaces: "LF  " is kept, while "LF" and "odd"
    // are too short and come back as "CR  ". The `written` of this loop hides the dictionary of
    // that name above.
    for (const auto& [stored, written] : std::vector<std::pair<CFStringRef, const char*>>{
             {CFSTR("LF"), "CR  "}, {CFSTR("LF  "), "LF  "}, {CFSTR("CRLF"), "CRLF"}, {CFSTR("odd"), "CR  "}}) {
        auto options = Options({{CFSTR("LineEndType"), stored}});
        auto back = Adopt(CreateLineEndingsOptions(Adopt(CreateLineEndingsDialogSettings(options)).Get(), options));
        EXPECT_EQ(StringOf(back, CFSTR("LineEndType")), written) << UTF8(stored);
    }
}

TEST_F(ReplaceAllOptionsDialog, TheLineEndingsSheetTakesThePopUpsChoice) {
    // Starts from CR so that the CRLF checked at the end can only come from the pop-up.
    auto options = Options({{CFSTR("LineEndType"), CFSTR("CR  ")}});
    int called = 0;
    StModalResponder responder([&](const ModalQuestion&) {
        // Stands in for the user's pick from the pop-up menu; item numbers start at 1. The chooser
        // is set only around the click and the previous one is put back, so that later menus are
        // not answered with item 3.
        ContextualMenuChooser previous = SetContextualMenuChooser([](MenuRef, Point, MenuID* menuID,
                                                                      MenuItemIndex* chosen) {
            *menuID = 0;
            *chosen = 3;  // CRLF
            return true;
        });
        textviewtest::ClickControl(DialogControl(10));
        SetContextualMenuChooser(std::move(previous));
        return 0;
    });
    ASSERT_EQ(RunLineEndingsSheet(nullptr, options, [](void* count) { ++*static_cast<int*>(count); }, &called), noErr);
    RunMainLoopUntil([&] { return called > 0; }, std::chrono::seconds(3));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(StringOf(options, CFSTR("LineEndType")), "CRLF");
}

TEST_F(ReplaceAllOptionsDialog, TheUnixFilterSheetWantsAFileAndStoresItsRecord) {
    // The script must really exist on disk, because the stored record is resolved back to a path
    // at the end.
    const std::filesystem::path script = MakeTemporaryFolder("filter") / "tidy.sh";
    WriteFile(script, "#!/bin/sh\ncat\n");
    // Starts as true so that the click on control 12, a toggle, has a visible effect: the value
    // stored afterwards is false.
    auto options = Options({{CFSTR("UseUTF8ForIO"), kCFBooleanTrue}});
    bool okBefore = true, okAfter = false;
    int called = 0;
    StModalResponder responder([&](const ModalQuestion&) {
        ControlRef ok = DialogControl(TextTransformDialogController::kOKID);
        okBefore = ok && IsControlEnabled(ok);
        textviewtest::ClickControl(DialogControl(10));
        for (char c : script.string())
            PlatformDeliverKey(GetUserFocusWindow(), UniChar(c), 0, true);
        textviewtest::ClickControl(DialogControl(11));
        // The quotes are part of the typed text and are expected back unchanged: the arguments are
        // stored as one string, not split into words.
        for (char c : std::string("-n 'a b'"))
            PlatformDeliverKey(GetUserFocusWindow(), UniChar(c), 0, true);
        textviewtest::ClickControl(DialogControl(12));
        RunMainLoopFor(std::chrono::milliseconds(20));
        okAfter = ok && IsControlEnabled(ok);
        return 0;
    });
    ASSERT_EQ(RunUnixFilterSheet(nullptr, options, [](void* count) { ++*static_cast<int*>(count); }, &called), noErr);
    RunMainLoopUntil([&] { return called > 0; }, std::chrono::seconds(3));
    EXPECT_FALSE(okBefore) << "no script yet";
    EXPECT_TRUE(okAfter);
    // Stops here unless the callback came exactly once, since the options checked next are filled
    // in only when the sheet is accepted.
    ASSERT_EQ(called, 1);
    EXPECT_EQ(StringOf(options, CFSTR("Arguments")), "-n 'a b'");
    EXPECT_EQ(CFDictionaryGetValue(options, CFSTR("UseUTF8ForIO")), kCFBooleanFalse);
    // Converts the stored options back to the dialog's form to get a path again. It is compared
    // with the canonical path, so a symbolic link in the temporary folder's path does not cause a
    // mismatch.
    auto shown = Adopt(CreateUnixFilterDialogSettings(options));
    EXPECT_EQ(StringOf(shown, CFSTR("ScriptPath")), std::filesystem::canonical(script).string())
        << "the record resolves to the script";
}

}  // namespace
