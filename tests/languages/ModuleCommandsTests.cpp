// A module's commands and preview generator as its property list declares
// them: which tool is found, what the argument vector holds, the statuses of
// incomplete descriptions, and that a codeless module (no bundle) cannot
// make its preview generator run anything.

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFPropertyList.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/ModuleCommands.h"
#include "languages/XQLMInterface.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// Builds property lists in memory, hands them to language modules and checks what ModuleCommands
// makes of them. Command and Commands wrap XML fragments that Plist completes and parses, so a
// test states just the keys it is about. For commands, the result of FindCommand goes to
// MakeCommand, which returns a status and fills a ModuleCommand whose fields are compared. The
// preview test calls CopyPreviewHTML with modules that differ in bundle or generator type, and
// writes a small bundle to disk for the one that runs a script.
NSDictionary* Plist(const std::string& body) {
    // The body goes in as raw XML, so a "<" or "&" meant as text must arrive escaped. The language
    // code matches the 'Tcmd' given to the module constructors.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                            "<key>XQLMLanguageCode</key><string>Tcmd</string>" +
                            body + "</dict></plist>";
    auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()), CFIndex(xml.size())));
    auto plist = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
    // A fatal assertion needs a function returning void, so this one records the failure, with the
    // XML, and goes on.
    EXPECT_NE(plist, nullptr) << xml;
    // The autorelease pool takes over the reference from the create call, so callers use the
    // dictionary without releasing it.
    return static_cast<NSDictionary*>(const_cast<void*>(CFAutorelease(plist)));
}

// Takes any number of command dictionaries joined into one string.
std::string Commands(const std::string& dicts) { return "<key>XQLMBuiltInCommands</key><array>" + dicts + "</array>"; }

std::string Command(const std::string& name, const std::string& rest) {
    return "<dict><key>XQLMCommandName</key><string>" + name + "</string>" + rest + "</dict>";
}


}  // namespace

TEST(ModuleCommands, TheFirstToolFoundIsUsedAndEveryArgumentStaysOneElement) {
    // The three paths are tried in order: the first names no tool, "sh" is found, and "/bin/sh" is
    // not needed. The second argument holds blanks, a semicolon and a command substitution, which
    // a shell would split or expand.
    CPlugInLanguageModule module('Tcmd', nullptr,
                                 Plist(Commands(Command("Run",
                                                        "<key>XQLMCommandType</key><string>UnixCommand</string>"
                                                        "<key>XQLMCommandPath</key><array><string>no-such-tool-xq</string>"
                                                        "<string>sh</string><string>/bin/sh</string></array>"
                                                        "<key>XQLMCommandArguments</key><array><string>-c</string>"
                                                        "<string>a b; $(rm -rf x)</string></array>"))));
    ModuleCommands commands(&module);
    EXPECT_TRUE(commands.HasCommand(CFSTR("Run")));
    // An empty name and an undeclared one are both answered with false.
    EXPECT_FALSE(commands.HasCommand(CFSTR("")));
    EXPECT_FALSE(commands.HasCommand(CFSTR("CheckSyntax")));
    ModuleCommand command;
    ASSERT_EQ(commands.MakeCommand(commands.FindCommand(CFSTR("Run")), &command), noErr);
    // The tool's name stays as the property list writes it, while the first element of the vector
    // is the absolute path it was resolved to.
    EXPECT_EQ(command.toolName, "sh") << "the entry as written";
    ASSERT_EQ(command.argv.size(), 3u);
    EXPECT_EQ(command.argv[0].front(), '/');
    EXPECT_EQ(command.argv[1], "-c");
    // The text comes through as one element, unchanged. The test only inspects the vector and does
    // not launch it.
    EXPECT_EQ(command.argv[2], "a b; $(rm -rf x)");
    // Inside single quotes a shell cannot escape a quote, so the quoted part is closed, an escaped
    // quote is added and a new part is opened: it's becomes 'it'\''s'.
    EXPECT_EQ(QuotedCommandLine({"it's", "a b"}), "'it'\\''s' 'a b'");
}

TEST(ModuleCommands, IncompleteDescriptionsGiveTheirStatuses) {
    // The rows add one key after another, so each fails at a different point. A missing type, a
    // missing path and a tool that is not found all count as incomplete. A script without a path
    // has a status of its own, and a script path in a module without a bundle gives file not
    // found. In the last row the tool "sh" exists, so the status comes from the runner.
    struct Case {
        const char* rest;
        OSErr status;
    } cases[] = {
        {"", kXQLMIncompleteModuleErr},
        {"<key>XQLMCommandType</key><string>UnixCommand</string>", kXQLMIncompleteModuleErr},
        {"<key>XQLMCommandType</key><string>UnixCommand</string><key>XQLMCommandPath</key><string>no-such-tool-xq</string>",
         kXQLMIncompleteModuleErr},
        {"<key>XQLMCommandType</key><string>ScriptInBundleResource</string>", kXQLMEmptyScriptPathErr},
        {"<key>XQLMCommandType</key><string>ScriptInBundleResource</string><key>XQLMCommandPath</key><string>run.sh</string>",
         fnfErr},
        {"<key>XQLMCommandType</key><string>CommandLine</string><key>XQLMCommandPath</key><string>sh $FILEPATH</string>",
         kXQLMUnsupportedCommandTypeErr},
        {"<key>XQLMCommandType</key><string>UnixCommand</string><key>XQLMCommandPath</key><string>sh</string>"
         "<key>XQLMScriptRunner</key><string>no-such-runner-xq</string>",
         fnfErr},
    };
    for (const Case& c : cases) {
        // A new module for each row keeps one description from influencing the next.
        CPlugInLanguageModule module('Tcmd', nullptr, Plist(Commands(Command("Run", c.rest))));
        ModuleCommands commands(&module);
        ModuleCommand command;
        EXPECT_EQ(commands.MakeCommand(commands.FindCommand(CFSTR("Run")), &command), c.status) << c.rest;
    }
}

// The command's own tool and that of the first alternative do not exist, so the second alternative
// supplies the tool and the options.
TEST(ModuleCommands, AnAlternativeWhoseToolIsFoundReplacesTheCommand) {
    CPlugInLanguageModule module(
        'Tcmd', nullptr,
        Plist(Commands(Command(
            "CheckSyntax",
            "<key>XQLMCommandType</key><string>UnixCommand</string><key>XQLMCommandPath</key><string>no-such-tool-xq</string>"
            "<key>XQLMCommandAlternatives</key><array>"
            "<dict><key>XQLMCommandType</key><string>UnixCommand</string><key>XQLMCommandPath</key><string>no-such-2</string></dict>"
            "<dict><key>XQLMCommandName</key><string>CheckSyntax</string><key>XQLMCommandType</key><string>UnixCommand</string>"
            "<key>XQLMCommandPath</key><string>sh</string><key>XQLMCommandOptions</key><dict>"
            "<key>XQLMParseErrorsFromSTDERR_sh</key><true/><key>XQLMErrorParsePattern_sh</key><string>perl</string>"
            "<key>XQLMCommandOutputWarningsByDefault</key><true/></dict></dict></array>"))));
    ModuleCommands commands(&module);
    ModuleCommand command;
    ASSERT_EQ(commands.MakeCommand(commands.FindCommand(CFSTR("CheckSyntax")), &command), noErr);
    EXPECT_EQ(command.toolName, "sh");
    // The option key ends in "_sh", the name of the tool that was found; the pattern below is
    // chosen by the same suffix.
    EXPECT_EQ(command.errorStream, ModuleCommandErrorStream::kStandardError) << "the per-tool key";
    // Compares the characters, since the parsed string and the constant are different objects.
    EXPECT_TRUE(CFEqual(command.errorPattern.Get(), CFSTR("perl")));
    EXPECT_EQ(command.resultOptions, 2u);
}

TEST(ModuleCommands, OnlyABundlesOwnScriptMakesThePreview) {
    // A codeless module has no bundle: its generator script is never found, nothing runs.
    const std::filesystem::path folder = testsupport::MakeTemporaryFolder("modcmd");
    // Used for the codeless module and for the one with a bundle, so the bundle alone makes the
    // difference between their results.
    const std::string generator = "<key>XQLMPreviewHTMLGenerator</key><dict><key>XQLMPreviewCommandType</key>"
                                  "<string>ScriptInBundleResource</string><key>XQLMPreviewCommandPath</key>"
                                  "<string>preview.sh</string></dict>";
    CPlugInLanguageModule codeless('Tcmd', nullptr, Plist(generator));
    bool direct = true;
    // Starts as success, so the status checked below must have been set by the call.
    OSErr err = noErr;
    EXPECT_EQ(ModuleCommands(&codeless).CopyPreviewHTML(CFSTR("text"), &direct, &err), nullptr);
    EXPECT_EQ(err, kXQLMIncompleteModuleErr);

    // A bundle's script turns the text into HTML; a name leading out of the bundle is refused.
    const std::filesystem::path bundle = folder / "Test.xqlm";
    std::filesystem::create_directories(bundle / "Contents/Resources");
    testsupport::WriteFile(bundle / "Contents/Info.plist",
                           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                           "<string>test.cmd</string></dict></plist>");
    // The script wraps its standard input in a paragraph. The result "<p>hi</p>" thus shows both
    // that the text arrives on standard input and that standard output becomes the HTML.
    testsupport::WriteFile(bundle / "Contents/Resources/preview.sh", "#!/bin/sh\nprintf '<p>'; cat; printf '</p>'\n");
    // A script started through its "#!" line needs the execute permission.
    chmod((bundle / "Contents/Resources/preview.sh").c_str(), 0755);
    testsupport::WriteFile(folder / "outside.sh", "#!/bin/sh\necho outside\n");
    chmod((folder / "outside.sh").c_str(), 0755);
    testsupport::FileURL url(bundle);
    // The bundle is read from disk, so its folder and property list must be written before this.
    auto made = Adopt(CFBundleCreate(nullptr, url));
    ASSERT_TRUE(made);
    CPlugInLanguageModule plugIn('Tcmd', nullptr, Plist(generator), made);
    // The copy call returns an owned reference, which Adopt releases at the end of the test.
    auto html = Adopt(ModuleCommands(&plugIn).CopyPreviewHTML(CFSTR("hi"), &direct, &err));
    ASSERT_TRUE(html) << err;
    EXPECT_EQ(CFStringGetUTF8(html), "<p>hi</p>");
    EXPECT_FALSE(direct);
    EXPECT_EQ(ModuleCommands(&plugIn).CopyResolvedPath(CFSTR("../../outside.sh")), "");

    // This generator type needs neither a path nor a bundle.
    CPlugInLanguageModule directModule(
        'Tcmd', nullptr,
        Plist("<key>XQLMPreviewHTMLGenerator</key><dict><key>XQLMPreviewCommandType</key><string>DirectPreview</string></dict>"));
    auto copy = Adopt(ModuleCommands(&directModule).CopyPreviewHTML(CFSTR("<b>x</b>"), &direct, &err));
    ASSERT_TRUE(copy);
    // The script's preview left the flag false, so this call must have set it. The text comes back
    // as it was given, its tags neither escaped nor wrapped.
    EXPECT_TRUE(direct);
    EXPECT_EQ(CFStringGetUTF8(copy), "<b>x</b>");
    std::filesystem::remove_all(folder);
}
