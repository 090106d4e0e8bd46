// A script with an argument panel chosen from the Scripts menu, with the real
// application object in this process: the panel beside the script's folder
// is shown first (with the values remembered for the script), and what it
// hands back reaches the script as options by the argument descriptions.
// Cancelling the panel runs nothing.

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/ModalAnswers.h"
#include "HIToolbox/Menus.h"
#include "app/CApplication.h"
#include "app/ScriptsMenu.h"
#include "app/SupportFolders.h"
#include "foundation/ObjectRef.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

using namespace testsupport;

namespace {

using apptest::IndexOfText;
using apptest::ItemTexts;
using apptest::UTF8;

// Ties a shell script, a panel, an argument description list and a stored dictionary of values
// together through the name "Tidy" and the script's full path, then chooses the script's menu item
// twice, pressing a different button each time. The fixture lays all of this out before it starts
// the application. The script writes its arguments to a marker file, so the file's absence proves
// the cancel and its content proves the run. The cancelled choice has to come first, because
// nothing removes the marker between the two.
std::string SupportFolder() {
    return UTF8(static_cast<CFStringRef>(static_cast<const void*>(SupportFolderURL(true)->path())));
}

// Only the vertical place varies, so the widgets stack in one column. The text goes in unescaped:
// a "<" or "&" in it would break the XML.
std::string Widget(const char* cls, const char* name, int y, const char* text) {
    return std::string("  <widget class=\"") + cls + "\" name=\"" + name + "\">\n"
           "   <property name=\"geometry\"><rect><x>20</x><y>" + std::to_string(y) +
           "</y><width>260</width><height>24</height></rect></property>\n"
           "   <property name=\"text\"><string>" + text + "</string></property>\n  </widget>\n";
}

// The part of a widget's name after "args." is the key used both in the description list and in
// the remembered values, so the three must be changed together. The buttons are captioned "Go" and
// "Stop", and the test finds them by these captions. The lowest widget ends at 120 + 24 = 144,
// inside the panel's height of 160.
std::string PanelFile() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>Panel</class>\n"
                       " <widget class=\"QWidget\" name=\"Panel\">\n"
                       "  <property name=\"geometry\"><rect><x>300</x><y>200</y><width>300</width><height>160</height></rect></property>\n"
                       "  <property name=\"windowTitle\"><string>Tidy</string></property>\n"
                       "  <property name=\"windowClass\" stdset=\"0\"><string>movableModal</string></property>\n") +
           Widget("QLineEdit", "args.name", 10, "") + Widget("QCheckBox", "args.verbose", 40, "Verbose") +
           Widget("QPushButton", "okButton", 120, "Go") + Widget("QPushButton", "cancelButton", 90, "Stop") +
           " </widget>\n</ui>\n";
}

class ScriptArgumentPanel : public ::testing::Test {
protected:
    void SetUp() override {
        scripts = SupportFolder() + "/Scripts";
        resources = SupportFolder() + "/Resources";
        std::error_code ignored;
        // Scripts left by an earlier run would otherwise appear in the menu too.
        std::filesystem::remove_all(scripts, ignored);
        std::filesystem::create_directories(scripts);
        std::filesystem::create_directories(resources);
        // The folder is made for this run, and the marker in it does not exist until the script
        // writes it.
        marker = MakeTemporaryFolder("args").string() + "/args";
        // The shell's printf repeats its format for each argument, so every argument ends up on a
        // line of its own and one with a space in it stays whole. The marker's path stands in
        // single quotes inside the script and so must not contain one.
        WriteFile(scripts + "/Tidy.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker + "'\n");
        chmod((scripts + "/Tidy.sh").c_str(), 0755);
        WriteFile(resources + "/Tidy.ui", PanelFile());
        // The two types lead to different forms on the command line: the flag becomes "--verbose"
        // alone, the standard argument becomes "-name" followed by its value.
        WriteFile(resources + "/Tidy-arguments.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>verbose</key><dict><key>ArgumentType</key><string>VerboseFlag</string></dict>"
                  "<key>name</key><dict><key>ArgumentType</key><string>StandardArgument</string></dict>"
                  "</dict></plist>\n");
        // The values remembered for the script, which the panel shows.
        auto kept = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
        const SInt32 on = 1;
        auto one = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &on));
        CFDictionarySetValue(kept, CFSTR("verbose"), one.Get());
        CFDictionarySetValue(kept, CFSTR("name"), CFSTR("two words"));
        // The key holds the script's full path, so values are remembered for each script file and
        // not for each name.
        key = Adopt(CFStringCreateWithUTF8("UserScriptArguments_" + scripts + "/Tidy.sh"));
        CFPreferencesSetAppValue(key, kept.Get(), kCFPreferencesCurrentApplication);
        apptest::StartTestApplication(fApplication, "scriptargs");
        ASSERT_TRUE(fApplication);
    }
    void TearDown() override {
        // A null value removes the entry, so the remembered values do not outlive the test.
        CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(400));
    }
    // Brings the menu up to date and looks the item up by its text on each call, so no index is
    // kept across a rebuild of the menu. The test takes 0 to mean that the item is not there yet.
    MenuItemIndex TidyItem() {
        MenuRef menu = GetMenuRef(kScriptsMenuID);
        UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
        return IndexOfText(menu, "Tidy");
    }
    std::string scripts, resources, marker;
    ObjectRef<CFStringRef> key;
    SmartPtr<CApplication> fApplication;
};

TEST_F(ScriptArgumentPanel, ThePanelsValuesReachTheScriptAndCancelRunsNothing) {
    RemoveScriptsMenu();
    InstallScriptsMenu();
    ASSERT_TRUE(RunMainLoopUntil([&] { return TidyItem() != 0; }, std::chrono::seconds(20)));
    std::vector<std::string> buttons;
    std::string title;
    // Makes a responder that presses the button with the given caption, or answers -1 when the
    // question has none. The caption is captured by value because the inner function outlives the
    // call that received it.
    auto press = [&](const char* wanted) {
        return [&, wanted](const ModalQuestion& question) {
            // A question other than the panel adds its informative text, so a failed title check
            // shows what was asked instead.
            title = question.title + (question.title == "Tidy" ? "" : " " + question.informativeText);
            buttons = question.buttons;
            auto found = std::find(question.buttons.begin(), question.buttons.end(), wanted);
            return found == question.buttons.end() ? -1 : int(found - question.buttons.begin());
        };
    };
    {
        StModalResponder responder(press("Stop"));
        ASSERT_TRUE(ChooseMenuItem(GetMenuRef(kScriptsMenuID), TidyItem()));
        // A cancel gives no event to wait for, so the loop runs for a fixed time in which a
        // wrongly started script could still write the marker.
        RunMainLoopFor(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(title, "Tidy");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a cancelled panel ran the script";
    {
        StModalResponder responder(press("Go"));
        ASSERT_TRUE(ChooseMenuItem(GetMenuRef(kScriptsMenuID), TidyItem()));
        ASSERT_TRUE(RunMainLoopUntil([&] { return std::filesystem::exists(marker); }, std::chrono::seconds(20)));
    }
    const std::string arguments = ReadFile(marker);
    EXPECT_NE(arguments.find("--verbose\n"), std::string::npos) << arguments;
    // The option and its value are separate arguments, and "two words" was not split at its space.
    EXPECT_NE(arguments.find("-name\ntwo words\n"), std::string::npos) << arguments;
}

}  // namespace
