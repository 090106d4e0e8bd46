// A script's own argument panel: a Designer file the script's author made,
// checked and kept in the cache until it changes, shown as a real dialog
// whose controls are driven here by keys and mouse clicks, its values (from
// the remembered ones) and descriptions handed back on OK and on Cancel.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/NibFiles.h"
#include "HIToolbox/StandardControls.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/ObjectRef.h"
#include "pipeline/XQUserScriptPanelController.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

// A null string becomes "<null>", so a missing value shows up in a failed comparison instead of
// crashing the test.
std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("<null>"); }

// Writes one control in Designer's XML. All are 260 by 24 at x 20 and differ in y, so a control at
// y 40 covers 40 to 64 and none overlaps another at the positions PanelFile uses.
std::string Widget(const char* cls, const char* name, int y, const char* text, const char* extra = "") {
    return std::string("  <widget class=\"") + cls + "\" name=\"" + name + "\">\n"
           "   <property name=\"geometry\"><rect><x>20</x><y>" + std::to_string(y) +
           "</y><width>260</width><height>24</height></rect></property>\n"
           "   <property name=\"text\"><string>" + text + "</string></property>\n" + extra + "  </widget>\n";
}

// The control names carry the meaning: "args.name" is the field for the argument "name", and
// "chooseFilePath_out_dir" fills the field of "out". Go stands below Stop (160 against 130) but
// comes first in the file, so the tests can tell file order from position. The title varies to
// show which version of the file was used.
std::string PanelFile(const char* title) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>Panel</class>\n"
                       " <widget class=\"QWidget\" name=\"Panel\">\n"
                       "  <property name=\"geometry\"><rect><x>300</x><y>200</y><width>300</width><height>200</height></rect></property>\n"
                       "  <property name=\"windowTitle\"><string>") + title + "</string></property>\n"
           "  <property name=\"windowClass\" stdset=\"0\"><string>movableModal</string></property>\n" +
           Widget("QLineEdit", "args.name", 10, "") + Widget("QCheckBox", "args.verbose", 40, "Verbose") +
           Widget("QLineEdit", "args.out", 70, "") + Widget("QPushButton", "chooseFilePath_out_dir", 100, "Choose\u2026") +
           Widget("QPushButton", "okButton", 160, "Go") + Widget("QPushButton", "cancelButton", 130, "Stop") +
           " </widget>\n</ui>\n";
}

ObjectRef<CFURLRef> URLOf(const std::filesystem::path& path) {
    const std::string text = path.string();
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                         CFIndex(text.size()), false));
}

// Searches the views of the window that has the focus, depth first with a list of views still to
// visit. It finds the panel's controls only while the panel is up, so it is called from inside the
// modal responder. Null if no view has the name.
HIViewRef ViewNamed(const std::string& name) {
    WindowRef window = GetUserFocusWindow();
    std::vector<HIViewRef> pending{HIViewGetRoot(window)};
    while (!pending.empty()) {
        HIViewRef view = pending.back();
        pending.pop_back();
        // Views without an identifier give null and have to be passed over before the comparison.
        if (auto id = Adopt(CopyNibViewIdentifier(view)); id && UTF8(id) == name)
            return view;
        for (HIViewRef child = HIViewGetFirstSubview(view); child; child = HIViewGetNextView(child))
            pending.push_back(child);
    }
    return nullptr;
}

// Presses and releases the mouse 10 points in from the control's left edge, at half its height.
// The frame is in the superview's coordinates while the mouse events take the content view's,
// hence the conversion. The short loop afterwards lets the control act before the caller reads it.
void Click(const std::string& name) {
    HIViewRef view = ViewNamed(name);
    ASSERT_NE(view, nullptr) << name;
    HIRect frame;
    HIViewGetFrame(view, &frame);
    HIPoint point = {frame.origin.x + 10, frame.origin.y + frame.size.height / 2};
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(GetUserFocusWindow()), kHIViewWindowContentID, &content);
    HIViewConvertPoint(&point, HIViewGetSuperview(view), content);
    PlatformDeliverMouse(GetUserFocusWindow(), kPlatformMousePress, point, 1, 0);
    PlatformDeliverMouse(GetUserFocusWindow(), kPlatformMouseRelease, point, 1, 0);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
}

std::string FieldText(const std::string& name) {
    CFStringRef text = nullptr;
    GetControlData(ViewNamed(name), 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
    // The text handed out is a copy that the caller has to release. It is held until the return
    // value has been made from it.
    auto held = Adopt(text);
    return UTF8(text);
}

class UserScriptPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = testsupport::MakeTemporaryFolder("panel");
        // The panel lies in Resources, and the descriptions of its arguments lie beside it under
        // the same base name with "-arguments.plist" added. Only "verbose" is described there.
        fPanel = fFolder / "Resources" / "tidy.ui";
        std::filesystem::create_directories(fPanel.parent_path());
        testsupport::WriteFile(fPanel, PanelFile("Tidy"));
        testsupport::WriteFile(fFolder / "Resources" / "tidy-arguments.plist",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>verbose</key><dict><key>ArgumentType</key><string>VerboseFlag</string></dict>"
                               "</dict></plist>\n");
    }
    std::filesystem::path fFolder, fPanel;
};

}  // namespace

TEST_F(UserScriptPanelTest, ThePanelShowsTheRememberedValuesAndHandsBackWhatWasEntered) {
    // This script is not created on disk; its path serves only as part of the preferences key.
    const std::string script = (fFolder / "Scripts" / "tidy.sh").string();
    // Kept values: only plain ones are taken.
    CFMutableDictionaryRef kept =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const SInt32 on = 1;
    auto one = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &on));
    CFDictionarySetValue(kept, CFSTR("name"), CFSTR("first"));
    CFDictionarySetValue(kept, CFSTR("verbose"), one);
    // An array is not a plain value, so of the three kept entries only "name" and "verbose" should
    // come back.
    auto nested = Adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    CFDictionarySetValue(kept, CFSTR("odd"), nested);
    auto key = Adopt(CFStringCreateWithUTF8("UserScriptArguments_" + script));
    CFPreferencesSetAppValue(key, kept, kCFPreferencesCurrentApplication);
    CFRelease(kept);
    auto initial = Adopt(XQUserScriptPanelController::CopyRememberedArguments(script));
    ASSERT_TRUE(initial);
    EXPECT_EQ(CFDictionaryGetCount(initial), 2) << "the array is not a plain value";

    const std::filesystem::path chosen = fFolder / "out dir";
    std::filesystem::create_directories(chosen);
    // Filled in while the panel is up and checked after it has closed. The starting values differ
    // from the expected ones, so a responder that was not called fails the checks.
    struct Seen {
        std::string title, name;
        SInt32 verbose = -1;
        std::vector<std::string> buttons;
        bool choseFolder = false;
    } seen;
    bool ok = false;
    ObjectRef<CFDictionaryRef> arguments, info;
    // Called for the panel and, from within that call, again for the file chooser that the Choose
    // button opens. The chooser has to be recognised first, or the steps for the panel would be
    // run on it.
    StModalResponder responder([&](const ModalQuestion& question) {
        if (question.kind == ModalQuestion::Kind::panel && question.choosePath) {  // the file chooser
            seen.choseFolder = question.choosePath(chosen.string());
            return question.defaultButton;
        }
        seen.title = question.title;

        seen.buttons = question.buttons;
        seen.name = FieldText("args.name");
        seen.verbose = GetControl32BitValue(ViewNamed("args.verbose"));
        // Gives the field the focus, so that the keys that follow go to it. Five deletions match
        // the five letters of "first".
        Click("args.name");
        for (int i = 0; i < 5; ++i)  // "first" taken back from the end, where the caret stands
            PlatformDeliverKeyCode(GetUserFocusWindow(), kVK_Delete, 0, 0);
        for (char c : std::string("two words"))
            PlatformDeliverKey(GetUserFocusWindow(), UniChar(c), 0, true);
        // The remembered value 1 had the box checked, so one click takes it to 0, the value
        // expected after OK.
        Click("args.verbose");
        Click("chooseFilePath_out_dir");
        testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
        EXPECT_EQ(FieldText("args.out"), chosen.string()) << "the bound field shows the choice";
        // The answer is an index into the buttons, which stand in the order Choose, Go, Stop.
        return 1;  // "Go"
    });
    XQUserScriptPanelController* panel = XQUserScriptPanelController::Make(URLOf(fPanel), initial);
    ASSERT_NE(panel, nullptr);
    // The dictionaries are kept in ObjectRefs so that they can be examined after the completion
    // has returned.
    EXPECT_EQ(panel->RunModalWithCompletion([&](bool good, CFDictionaryRef values, CFDictionaryRef descriptions) {
        ok = good;
        arguments = values;
        info = descriptions;
    }),
              noErr);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(seen.title, "Tidy");
    // The order is that of the interface file, not of the buttons' places in the window.
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Choose\u2026", "Go", "Stop"}));
    EXPECT_EQ(seen.name, "first");
    EXPECT_EQ(seen.verbose, 1);
    EXPECT_TRUE(seen.choseFolder);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(arguments);
    EXPECT_EQ(UTF8(CFStringRef(CFDictionaryGetValue(arguments, CFSTR("name")))), "two words");
    SInt32 verbose = -1;
    CFNumberGetValue(CFNumberRef(CFDictionaryGetValue(arguments, CFSTR("verbose"))), kCFNumberSInt32Type, &verbose);
    EXPECT_EQ(verbose, 0);
    CFTypeRef out = CFDictionaryGetValue(arguments, CFSTR("out"));
    // The type is checked before the cast below, since the field itself shows only a path as text.
    ASSERT_TRUE(out && CFGetTypeID(out) == CFURLGetTypeID()) << "a chosen file is handed back as a URL";
    char outPath[PATH_MAX] = {};
    CFURLGetFileSystemRepresentation(CFURLRef(out), true, reinterpret_cast<UInt8*>(outPath), sizeof outPath);
    EXPECT_EQ(std::string(outPath), chosen.string());
    ASSERT_TRUE(info);
    EXPECT_TRUE(CFDictionaryGetValue(info, CFSTR("verbose")));
    // A null value removes the key, so the arguments kept here do not stay in the preferences.
    CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
}

TEST_F(UserScriptPanelTest, CancelHandsBackNoAndTheCurrentValues) {
    StModalResponder responder([&](const ModalQuestion& question) {
        Click("args.verbose");
        // Finds Stop by its title instead of its place in the list. If it is missing, -1 is the
        // answer, which is no button's index.
        for (size_t i = 0; i < question.buttons.size(); ++i)
            if (question.buttons[i] == "Stop")
                return int(i);
        return -1;
    });
    // ok starts as true, so the false checked below must have come from the completion.
    bool called = false, ok = true;
    SInt32 verbose = -1;
    XQUserScriptPanelController* panel = XQUserScriptPanelController::Make(URLOf(fPanel), nullptr);
    ASSERT_NE(panel, nullptr);
    panel->RunModalWithCompletion([&](bool good, CFDictionaryRef values, CFDictionaryRef) {
        called = true;
        ok = good;
        if (CFTypeRef value = CFDictionaryGetValue(values, CFSTR("verbose")))
            CFNumberGetValue(CFNumberRef(value), kCFNumberSInt32Type, &verbose);
    });
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    // Without remembered values the box starts unchecked and the click makes it 1. Cancel still
    // hands that back, so callers have to look at the flag before they use the values.
    EXPECT_EQ(verbose, 1);
}

TEST_F(UserScriptPanelTest, APanelIsCompiledOnceUntilItsFileChanges) {
    const std::string cached = XQUserScriptPanelController::CompiledNibCachePath(fPanel.string()) + "/Panel.nib/Panel.ui";
    // The cache repeats the panel's full path below its own folder, so panels of the same name in
    // different folders do not share a copy.
    EXPECT_NE(cached.find("/CachedCompiledNibs" + fPanel.string() + "/"), std::string::npos);
    ASSERT_TRUE(Adopt(XQUserScriptPanelController::CopyCompiledNib(URLOf(fPanel))));
    ASSERT_TRUE(std::filesystem::exists(cached));
    // The copy gets the date of the interface file, and equal dates are what makes it count as
    // current.
    EXPECT_EQ(std::filesystem::last_write_time(cached), std::filesystem::last_write_time(fPanel));
    // A cached copy with the file's date is taken as it is.
    testsupport::WriteFile(cached, PanelFile("Cached"));
    // Writing the copy gave it a new date, so the old one is put back. The title "Cached" then
    // shows whether the copy was used or made again.
    std::filesystem::last_write_time(cached, std::filesystem::last_write_time(fPanel));
    ASSERT_TRUE(Adopt(XQUserScriptPanelController::CopyCompiledNib(URLOf(fPanel))));
    EXPECT_NE(testsupport::ReadFile(cached).find("Cached"), std::string::npos);
    // Touching the interface file makes it again.
    std::filesystem::last_write_time(fPanel, std::filesystem::last_write_time(fPanel) + std::chrono::seconds(5));
    ASSERT_TRUE(Adopt(XQUserScriptPanelController::CopyCompiledNib(URLOf(fPanel))));
    // The five seconds made the dates differ, so the copy was made from the interface file again
    // and "Cached" is gone.
    EXPECT_NE(testsupport::ReadFile(cached).find("Tidy"), std::string::npos);
    // A file that is no panel, or none at all, gives none.
    testsupport::WriteFile(fFolder / "bad.ui", "<ui><broken");
    EXPECT_FALSE(Adopt(XQUserScriptPanelController::CopyCompiledNib(URLOf(fFolder / "bad.ui"))));
    // A missing file gives a null panel and not an exception, so callers have to check before they
    // run it.
    EXPECT_EQ(XQUserScriptPanelController::Make(URLOf(fFolder / "missing.ui"), nullptr), nullptr);
}
