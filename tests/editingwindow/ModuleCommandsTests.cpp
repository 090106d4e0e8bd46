// A language module's commands run on real documents by real tools: Check
// Syntax of a Python file with an error fills a results window with the
// error's line; a document's path reaches the tool as one argument, whatever
// it holds; a stdio tool replaces the selection, or leaves the text alone
// when it fails; "Run in Terminal" starts the terminal with an argument
// vector and a private script.

#include "BarsTestSupport.h"
#include "EditingWindowTestSupport.h"

#include "editingwindow/FrontDocumentScriptCommands.h"
#include "editingwindow/ModuleCommandRunner.h"
#include "editingwindow/XQDocumentNavigationWindowController.h"
#include "find/CResultsWindow.h"
#include "find/XQResultEntry.h"
#include "Posix/ChildProcess.h"
#include "languages/XQLMInterface.h"
#include "scripting/ProcessUtilities.h"
#include "textengine/CTextStorage.h"

#include <sys/stat.h>

namespace {

using ewtest::EditingWindowTest;
using ewtest::UTF8;

// Goes through the windows from the front and gives the first one that is a results window, or
// null when there is none, which the tests use both to wait for one and to show that none came.
CResultsWindow* FrontResults() {
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        if (auto* results = dynamic_cast<CResultsWindow*>(GetCWindowFromWindowRef(window)))
            return results;
    return nullptr;
}

// Searches from the front again after each close, since a pointer into the list may not outlast
// it. The loop ends because a closed window leaves the list.
void CloseResults() {
    while (CResultsWindow* results = FrontResults())
        results->Close(kAESaveOptionDontSave, nullptr);
}

// Catches the text that a tool would show in an output window and keeps it in shown, so most tests
// can compare it without opening one.
class ModuleCommandsTest : public EditingWindowTest {
protected:
    void SetUp() override {
        // The modules have to be loaded before a test adds a document, because commands are looked
        // up through the language of the document.
        barstest::LoadLanguages();
        EditingWindowTest::SetUp();
        SetModuleCommandOutputPresenter([this](CFStringRef text, CFURLRef, CFStringRef) {
            shown.push_back(UTF8(text));
            return OSStatus(noErr);
        });
    }
    void TearDown() override {
        // The presenter captures the fixture, so it is taken out first. Null brings back the real
        // output window.
        SetModuleCommandOutputPresenter(nullptr);
        CloseResults();
        EditingWindowTest::TearDown();
    }
    CTextView* ViewOf(CDocument* document) { return ActiveTextViewOfDocument(document); }
    std::vector<std::string> shown;
};

}  // namespace

TEST_F(ModuleCommandsTest, CheckSyntaxOfAPythonFileWithAnErrorShowsTheErrorsLine) {
    SmartPtr<CZendrelTextDocument> script = Add("bad.py", "x = 1\ndef f(:\n    pass\n");
    CTextView* view = ViewOf(script.Get());
    // An ASSERT, because without the command everything after it would fail for the wrong reason.
    ASSERT_TRUE(ViewHasModuleCommand(view, CFSTR("CheckSyntax")));
    EXPECT_FALSE(ViewHasModuleCommand(view, CFSTR("ShowDocumentation")));
    ASSERT_EQ(RunModuleCommandNamed(view, CFSTR("CheckSyntax"), 0), noErr);
    // The command returns once the check is under way and the window appears later from the main
    // loop, so the result has to be waited for.
    testsupport::RunMainLoopUntil([] { return FrontResults() != nullptr; });
    CResultsWindow* results = FrontResults();
    ASSERT_NE(results, nullptr);
    const auto entries = results->Entries();
    ASSERT_EQ(entries.size(), 1u);
    // Lines count from 1: "x = 1" is the first, and the broken "def" is the second.
    EXPECT_EQ(entries[0]->lineNumber(), 2);
    EXPECT_EQ(entries[0]->resultKind(), kResultError);
    EXPECT_NE(UTF8(entries[0]->messageString()).find("SyntaxError"), std::string::npos);

    // A correct file gives no results window.
    CloseResults();
    SmartPtr<CZendrelTextDocument> good = Add("good.py", "x = 1\n");
    EXPECT_EQ(RunModuleCommandNamed(ViewOf(good.Get()), CFSTR("CheckSyntax"), 0), noErr);
    // Lets the check finish. Without this, having no window would only show that the tool was not
    // done yet.
    Settle();
    EXPECT_EQ(FrontResults(), nullptr);
    // The Python module has no such command, and the caller is told so by an error code of its
    // own.
    EXPECT_EQ(RunModuleCommandNamed(ViewOf(good.Get()), CFSTR("Lint"), 0), kXQLMNoSuchCommandErr);
}

TEST_F(ModuleCommandsTest, TheDocumentsPathAndTheModulesArgumentsReachTheToolUnchanged) {
    // Each name holds something that a shell would treat specially: spaces, a semicolon and a
    // command substitution, both quotes and a backslash, and a leading dash that could be taken
    // for an option.
    const std::string names[] = {"plain.c", "two words.c", "semi;colon $(touch pwned).c", "quote'\"back\\slash.c",
                                 "-dash.c"};
    for (const std::string& name : names) {
        SmartPtr<CZendrelTextDocument> source = Add(name, "int x;\n");
        // Removes the output of the previous name, so a tool that did not run cannot pass on an
        // old file.
        std::filesystem::remove(fFolder / "args.out");
        ASSERT_EQ(RunModuleCommandNamed(ViewOf(source.Get()), CFSTR("Run"), 0), noErr) << name;
        // The tool writes one argument per line: first the module's own, which itself looks like
        // shell code, then the full path. A path split at its spaces would give more lines. The
        // file is read straight after the call, so the tool must have ended when Run returns.
        const std::string expected = "one arg; $(touch pwned)\n" + (fFolder / name).string() + "\n";
        EXPECT_EQ(testsupport::ReadFile(fFolder / "args.out"), expected) << name;
        // This file would appear if a shell had carried out the substitution in the name or in the
        // module's argument.
        EXPECT_FALSE(std::filesystem::exists(fFolder / "pwned")) << name;
    }
    EXPECT_TRUE(shown.empty()) << "a tool that prints nothing shows nothing";
}

TEST_F(ModuleCommandsTest, AStdioToolReplacesTheSelectionOrLeavesTheTextAloneWhenItFails) {
    SmartPtr<CZendrelTextDocument> source = Add("upper.c", "int main;\n");
    CTextView* view = ViewOf(source.Get());
    // Units 4 to 8 are "main", so only that word may change; the rest of the line shows that the
    // tool got the selection and not the whole text.
    view->SetSelection(4, 8, -1, false, true);
    ASSERT_EQ(RunModuleCommandNamed(view, CFSTR("Upper"), 0), noErr);
    EXPECT_EQ(ewtest::TextOf(source.Get()), "int MAIN;\n");

    view->SetSelection(0, 3, -1, false, true);
    ASSERT_EQ(RunModuleCommandNamed(view, CFSTR("Failing"), 0), noErr);
    EXPECT_EQ(ewtest::TextOf(source.Get()), "int MAIN;\n");
    // One entry in all, so the successful command before it showed nothing.
    ASSERT_EQ(shown.size(), 1u) << "the failure is shown, not only logged";
    // What the tool printed comes first, followed by a line with the shell's exit status.
    EXPECT_EQ(shown[0], "broken\nsh exited with status 1.\n");
}

TEST_F(ModuleCommandsTest, RunInTerminalStartsTheTerminalWithAPrivateScript) {
    std::vector<std::vector<std::string>> started;
    // While this object lives, a process start is recorded and reported as successful but not
    // carried out, so no terminal opens.
    StProcessSpawner spawner([&](const std::vector<std::string>& argv, const std::string&) {
        started.push_back(argv);
        return OSStatus(noErr);
    });
    // The apostrophe would end a single-quoted string in a shell script, so the script has to
    // escape it for the path to arrive whole.
    SmartPtr<CZendrelTextDocument> source = Add("it's here.c", "int x;\n");
    ASSERT_EQ(RunModuleCommandNamed(ViewOf(source.Get()), CFSTR("Run"), kModuleCommandRunInTerminal), noErr);
    ASSERT_EQ(started.size(), 1u);
    // The terminal program, "-e" and the script's path. The program itself is not compared.
    ASSERT_EQ(started[0].size(), 3u);
    EXPECT_EQ(started[0][1], "-e");
    const std::string script = started[0][2];
    // The last six characters are "-sh.sh": the name of the tool and then the extension.
    EXPECT_EQ(script.substr(script.size() - 6), "-sh.sh") << "the tool /bin/sh names the script";
    struct stat info {};
    ASSERT_EQ(stat(script.c_str(), &info), 0);
    // Only the owner may read, change or run the script, which holds the document's path and the
    // arguments.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
    // Running the script itself gives what the tool would get.
    std::filesystem::remove(fFolder / "args.out");
    // ChildProcess really starts the shell even though the spawner is still in place, so the
    // script's quoting is tested by a true run.
    ChildProcessResult run = ChildProcess({"/bin/sh", script}).Run();
    EXPECT_TRUE(run.ExitedWithStatusZero()) << run.standardError;
    EXPECT_EQ(testsupport::ReadFile(fFolder / "args.out"),
              "one arg; $(touch pwned)\n" + (fFolder / "it's here.c").string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(fFolder / "pwned"));
    // The terminal was never started, so the test clears the script away itself.
    std::filesystem::remove(script);
}

// The "#!" menu's commands follow the front view's language module: each is
// enabled when the module offers its command and the text is not empty.
TEST_F(ModuleCommandsTest, TheScriptCommandsAreEnabledByWhatTheFrontDocumentsModuleOffers) {
    // The five documents of the table differ in one thing each: the empty file has the Python
    // module but no text, the plain one has text but no commands, and the C module offers no
    // syntax check.
    SmartPtr<CZendrelTextDocument> python = Add("some.py", "print(1)\n");
    SmartPtr<CZendrelTextDocument> empty = Add("empty.py", "");
    SmartPtr<CZendrelTextDocument> c = Add("some.c", "int x;\n");
    SmartPtr<CZendrelTextDocument> plain = Add("notes.txt", "words\n");
    const UInt32 commands[] = {kCheckSyntaxCommand, kRunFrontDocumentCommand, kRunInTerminalCommand,
                               kDebugFrontDocumentCommand, kShowDocumentationCommand};
    const struct {
        CDocument* document;
        std::vector<bool> enabled;  // in the order of commands
    } table[] = {
        {python.Get(), {true, true, true, true, false}},
        {empty.Get(), {false, false, false, false, false}},
        {c.Get(), {false, true, true, true, false}},
        {plain.Get(), {false, false, false, false, false}},
        {nullptr, {false, false, false, false, false}},
    };
    for (const auto& row : table) {
        CTextView* view = row.document ? ViewOf(row.document) : nullptr;
        for (size_t i = 0; i < std::size(commands); ++i) {
            // Starts with the opposite of what is expected, so a function that returns noErr
            // without setting the value fails the test.
            bool enabled = !row.enabled[i];
            EXPECT_EQ(UpdateScriptCommandStatus(commands[i], view, &enabled), noErr);
            EXPECT_EQ(enabled, row.enabled[i]) << (row.document ? ewtest::NameOf(row.document) : "none") << " "
                                               << commands[i];
        }
    }
    bool enabled = false;
    // A command that is not one of the five is passed on as not handled, so other handlers can
    // still take it.
    EXPECT_EQ(UpdateScriptCommandStatus(22003, ViewOf(python.Get()), &enabled), eventNotHandledErr);
    // The two errors keep the cases apart: no view at all, and a view whose module does not offer
    // the command.
    EXPECT_EQ(HandleScriptCommand(nullptr, kCheckSyntaxCommand), kNoFrontTextViewErr);
    EXPECT_EQ(HandleScriptCommand(ViewOf(python.Get()), kShowDocumentationCommand), kCommandNotOfferedErr);
    EXPECT_EQ(HandleScriptCommand(ViewOf(plain.Get()), kCheckSyntaxCommand), kCommandNotOfferedErr);
}

// Check Syntax from the menu fills a results window; Debug of the C module
// (a tool that prints and exits with status 3) opens the output window in
// front with the tool's output and a line saying how it ended.
TEST_F(ModuleCommandsTest, TheMenuCommandsRunTheModulesToolsAndShowTheirOutputInAWindow) {
    SmartPtr<CZendrelTextDocument> script = Add("broken.py", "def f(:\n");
    ASSERT_EQ(HandleScriptCommand(ViewOf(script.Get()), kCheckSyntaxCommand), noErr);
    testsupport::RunMainLoopUntil([] { return FrontResults() != nullptr; });
    ASSERT_NE(FrontResults(), nullptr);
    ASSERT_EQ(FrontResults()->Entries().size(), 1u);
    EXPECT_EQ(FrontResults()->Entries()[0]->lineNumber(), 1);
    CloseResults();

    SetModuleCommandOutputPresenter(nullptr);  // the real output window
    SmartPtr<CZendrelTextDocument> source = Add("tool.c", "int x;\n");
    ASSERT_EQ(HandleScriptCommand(ViewOf(source.Get()), kDebugFrontDocumentCommand), noErr);
    Settle();
    CTolvarEditingWindow* output = nullptr;
    // Skips the fixture's own window, which is an editing window too, and stops at the first other
    // one from the front.
    for (WindowRef window = GetWindowList(); window && !output; window = GetNextWindow(window))
        if (auto* editing = dynamic_cast<CTolvarEditingWindow*>(GetCWindowFromWindowRef(window));
            editing && editing != fWindow.Get())
            output = editing;
    ASSERT_NE(output, nullptr);
    SmartPtr<CDocument> shown = output->GetCurrentDocumentRef();
    ASSERT_TRUE(shown);
    EXPECT_EQ(ewtest::NameOf(shown.Get()), "tool.c output");
    // The tool's normal output with the path comes first, then "trouble", then the exit status,
    // all in one document.
    EXPECT_EQ(ewtest::TextOf(shown.Get()),
              "ran " + (fFolder / "tool.c").string() + "\ntrouble\nsh exited with status 3.\n");
    EXPECT_TRUE(output->IsVisible());
    // CloseResults looks for results windows only, so the test closes the output window itself.
    output->Close(kAESaveOptionDontSave, nullptr);
}
