// Unix scripts run from documents by real interpreters: the "#!" line names
// the interpreter and its words, the document's file or a private copy of
// its unsaved text is the script, every argument arrives as one element
// whatever it holds, a failing script's status is told, a long one stops
// when the user stops it, and the terminal gets a private command file with
// every word quoted.

#include "AppKit/ProgressPanel.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/StProgressController.h"
#include "pipeline/BSDScriptTask.h"
#include "pipeline/ScriptOutput.h"
#include "pipeline/TemporaryFileRegistry.h"
#include "scripting/ProcessUtilities.h"
#include "textengine/CTextStorage.h"
#include "windows/XQProgressController.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

// Null gets a visible text of its own, so a missing string in a failed check cannot be mistaken
// for an empty one.
std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("<null>"); }

// Gives each test its own folder and catches the script output in a list instead of showing it in
// a window.
class ScriptTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        fFolder = testsupport::MakeTemporaryFolder("script");
        // The writer captures the fixture, so TearDown must remove it before the fixture is gone.
        // Each entry has the form "name: text".
        SetScriptOutputWriter([this](CFStringRef text, CFURLRef, CFStringRef name, CFDictionaryRef) {
            written.push_back(UTF8(name) + ": " + UTF8(text));
            return OSStatus(noErr);
        });
    }
    void TearDown() override {
        SetScriptOutputWriter(nullptr);
        // Clears away the private copies and command files a test's runs have registered, so the
        // next test starts without them.
        DeleteRegisteredTemporaryFiles();
    }

    // Writes the text to a file first and opens that, so the document counts as saved and
    // unchanged. The caller keeps the returned pointer for as long as a task works on the
    // document.
    SmartPtr<CZendrelTextDocument> Open(const std::string& name, const std::string& text) {
        const std::filesystem::path path = fFolder / name;
        testsupport::WriteFile(path, text);
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.string().size()), false));
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        AEFileRecord file((NSURL*)url.Get());
        document->OpenFromFile(file, nullptr);
        return document;
    }

    static void Append(CTextDocument* document, const char16_t* added) {
        CTextStorage* storage = document->GetTextStorage();
        const SInt32 end = storage->GetTextLength();
        // An empty range at the end makes the replacement an insertion. The length is counted in
        // UTF-16 units, not bytes.
        storage->ReplaceRange(end, end, reinterpret_cast<const UniChar*>(added),
                              SInt32(std::char_traits<char16_t>::length(added)));
        // Marks the text as differing from its file, which is what makes a task use a private
        // copy.
        document->SetDirty(true);
    }

    std::filesystem::path fFolder;
    std::vector<std::string> written;
};

}  // namespace

// The first word after "#!" is the interpreter and the others are its words, split at runs of
// spaces; a carriage return before the line break belongs to neither. A space in front of "#!"
// means there is no such line at all.
TEST(ShebangLine, NamesTheInterpreterAndItsWords) {
    struct Row {
        const char* text;
        OSStatus status;
        const char* interpreter;
        std::vector<std::string> words;
    } rows[] = {
        {"#!/bin/sh\necho", noErr, "/bin/sh", {}},
        {"#! /bin/sh\n", noErr, "/bin/sh", {}},
        {"#!/usr/bin/env awk -f\n{print}", noErr, "/usr/bin/env", {"awk", "-f"}},
        {"#!/usr/bin/env  python3\r\nprint(1)", noErr, "/usr/bin/env", {"python3"}},
        {"#!", kNoInterpreterErr, "", {}},
        {"#!   \nx", kNoInterpreterErr, "", {}},
        {"#!/no/such/interpreter\n", kNoInterpreterErr, "", {}},
        {"#!sh\n", kNoInterpreterErr, "", {}},  // a relative path would depend on our own folder
        {"#!/tmp\n", kNoInterpreterErr, "", {}},  // a folder is no interpreter
        {"echo hi\n", kNoShebangLineErr, "", {}},
        {" #!/bin/sh\n", kNoShebangLineErr, "", {}},
    };
    for (const Row& row : rows) {
        auto text = Adopt(CFStringCreateWithUTF8(row.text));
        std::string interpreter;
        std::vector<std::string> words;
        EXPECT_EQ(ParseShebangLine(text, &interpreter, &words), row.status) << row.text;
        // The two results are compared only on success; after a failure just the status counts.
        if (row.status == noErr) {
            EXPECT_EQ(interpreter, row.interpreter) << row.text;
            EXPECT_EQ(words, row.words) << row.text;
        }
    }
}

TEST_F(ScriptTaskTest, ASavedShellScriptRunsFromItsFileWithEveryArgumentIntact) {
    SmartPtr<CZendrelTextDocument> document =
        Open("args.sh", "#!/bin/sh -u\nprintf '%s\\n' \"$0\"\nfor a; do printf '[%s]\\n' \"$a\"; done\n");
    OSStatus err = noErr;
    StScriptTask task(document.Get(), &err);
    ASSERT_EQ(err, noErr);
    // Each one would change if a shell read it again: spaces would split it, quotes would vanish,
    // the substitution would run, and the empty one would disappear.
    const char* arguments[] = {"two words", "it's \"quoted\"", "$(touch pwned); rm -rf x", "-n", ""};
    for (const char* argument : arguments)
        task->AddArgument(std::string(argument));
    ASSERT_EQ(task->Run(kScriptRunInScriptFolder, nullptr), noErr);
    EXPECT_FALSE(task->MadeTemporaryFile()) << "an unchanged, saved script runs from its own file";
    EXPECT_EQ(task->GetExitStatus(), 0);
    const std::string path = (fFolder / "args.sh").string();
    // The order is the interpreter, its words from the "#!" line, the script and then the
    // arguments. "-n" comes after the script's path, so the shell takes it as the script's
    // argument and not as an option of its own.
    EXPECT_EQ(task->GetCommand().GetArguments(),
              (std::vector<std::string>{"/bin/sh", "-u", path, "two words", "it's \"quoted\"",
                                        "$(touch pwned); rm -rf x", "-n", ""}));
    EXPECT_EQ(UTF8(Adopt(task->CopyCombinedOutput())),
              path + "\n[two words]\n[it's \"quoted\"]\n[$(touch pwned); rm -rf x]\n[-n]\n[]\n");
    // The script ran in this folder, so a substitution that had been carried out would have left
    // the file here.
    EXPECT_FALSE(std::filesystem::exists(fFolder / "pwned"));
    EXPECT_EQ(task->GetCommand().GetWorkingDirectory(), fFolder.string());
    ASSERT_EQ(task->ShowOutput(nullptr), noErr);
    ASSERT_EQ(written.size(), 1u);
    // Nine characters are exactly "args.sh: ", the document's name as the writer received it.
    EXPECT_EQ(written[0].substr(0, 9), "args.sh: ");
}

TEST_F(ScriptTaskTest, AChangedPythonScriptRunsFromAPrivateCopyThatNamesTheDocument) {
    SmartPtr<CZendrelTextDocument> document =
        Open("hello.py", "#!/usr/bin/env python3\nimport sys\nprint('argv0', sys.argv[0])\n");
    // The added line is in the document but not in the file, so its output below can come only
    // from the copy.
    Append(document.Get(), u"print('unsaved', sys.argv[1:])\n");
    OSStatus err = noErr;
    StScriptTask task(document.Get(), &err);
    ASSERT_EQ(err, noErr);
    task->AddArgument(CFSTR("a b"));
    // Accented letters in a CFString have to reach the script as UTF-8, as the printed list shows.
    task->AddArgument(CFSTR("\u00e9t\u00e9"));
    // Taken before the run, so the check further down measures the one file this run adds.
    const size_t registered = CountRegisteredTemporaryFiles();
    ASSERT_EQ(task->Run(0, nullptr), noErr);
    ASSERT_TRUE(task->MadeTemporaryFile());
    const std::string copy = task->GetTemporaryFile();
    // The copy keeps the start of the name and the extension, with something of its own in
    // between: "hello-", then the rest, then ".py".
    EXPECT_EQ(std::filesystem::path(copy).filename().string().substr(0, 6), "hello-");
    EXPECT_EQ(std::filesystem::path(copy).extension(), ".py");
    struct stat info {};
    ASSERT_EQ(stat(copy.c_str(), &info), 0);
    // The mask strips the file type bits and leaves the permissions, 0600: read and write for the
    // owner, nothing for others. No execute right is needed, since the interpreter reads the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the unsaved text is the user's alone";
    EXPECT_EQ(task->GetCommand().GetArguments()[0], "/usr/bin/env");
    EXPECT_EQ(task->GetCommand().GetArguments()[1], "python3");
    EXPECT_EQ(task->GetCommand().GetArguments()[2], copy);
    // The interpreter's words name the document, not the copy.
    EXPECT_EQ(UTF8(Adopt(task->CopyStandardOutput())),
              "argv0 " + (fFolder / "hello.py").string() + "\nunsaved ['a b', '\u00e9t\u00e9']\n");
    EXPECT_EQ(CountRegisteredTemporaryFiles(), registered + 1);
    DeleteRegisteredTemporaryFiles();
    EXPECT_FALSE(std::filesystem::exists(copy));
    // Deleting also empties the register, so the count is zero and not merely back at its earlier
    // value.
    EXPECT_EQ(CountRegisteredTemporaryFiles(), 0u);
}

TEST_F(ScriptTaskTest, AFailingScriptsStatusAndErrorsAreTold) {
    // Output and errors arrive in one text, followed by a line about the status. A script ended by
    // a signal counts as 128 plus its number, so signal 9 gives 137. "before" has no line break of
    // its own, and one is put in so the last line stands alone.
    struct Row {
        const char* name;
        const char* text;
        int exitStatus;
        std::string output;
    } rows[] = {
        {"fails.sh", "#!/bin/sh\necho partial\necho 'no such thing' >&2\nexit 3\n", 3,
         "partial\nno such thing\nfails.sh exited with status 3.\n"},
        {"killed.sh", "#!/bin/sh\nprintf 'before'\nkill -9 $$\n", 128 + SIGKILL,
         "before\nkilled.sh was ended by signal 9.\n"},
        {"quiet.sh", "#!/bin/sh\nexit 0\n", 0, ""},
    };
    for (const Row& row : rows) {
        // The list is shared by the rows; the quiet script must find it empty for its check to
        // mean anything.
        written.clear();
        SmartPtr<CZendrelTextDocument> document = Open(row.name, row.text);
        OSStatus err = noErr;
        StScriptTask task(document.Get(), &err);
        ASSERT_EQ(err, noErr) << row.name;
        ASSERT_EQ(task->Run(0, nullptr), noErr) << row.name << ": a status other than 0 is no failure to run";
        EXPECT_EQ(task->GetExitStatus(), row.exitStatus) << row.name;
        ASSERT_EQ(task->ShowOutput(nullptr), noErr);
        if (row.output.empty()) {
            EXPECT_TRUE(written.empty()) << row.name << ": no output, nothing shown";
        } else {
            ASSERT_EQ(written.size(), 1u) << row.name;
            EXPECT_EQ(written[0], std::string(row.name) + ": " + row.output);
        }
    }
}

TEST_F(ScriptTaskTest, TextWithoutAUsableShebangLineIsNotRun) {
    struct Row {
        const char* text;
        OSStatus status;
    } rows[] = {{"echo hi > ran\n", kNoShebangLineErr}, {"#!/no/such/sh\necho hi > ran\n", kNoInterpreterErr}};
    for (const Row& row : rows) {
        SmartPtr<CZendrelTextDocument> document = Open("plain.txt", row.text);
        OSStatus err = noErr;
        StScriptTask task(document.Get(), &err);
        // The constructor already tells why the text cannot run. Run then answers the same status
        // again and starts nothing, so a caller that overlooks the first error still gets it.
        EXPECT_EQ(err, row.status) << row.text;
        EXPECT_EQ(task->Run(kScriptRunInScriptFolder, nullptr), row.status) << row.text;
        // The script would have written "ran" in its own folder, so a missing file shows that no
        // shell was given the text.
        EXPECT_FALSE(std::filesystem::exists(fFolder / "ran"));
    }
}

TEST_F(ScriptTaskTest, StoppingALongScriptEndsItAndItsChildren) {
    // The delay and the display maker are global settings, so both are remembered here and put
    // back at the end.
    const CFTimeInterval delay = XQProgressController::displayDelay();
    // The panel must be showing when the click comes at 0.6 seconds, so the delay is cut to 0.05.
    XQProgressController::setDisplayDelay(0.05);
    ProgressDisplayMaker previous = SetProgressDisplayMaker(nullptr);
    XQProgressController::installAsProgressDisplayMaker();
    SmartPtr<CZendrelTextDocument> document =
        Open("long.sh", "#!/bin/sh\nsleep 30 &\necho $! > child.pid\necho started\nwait\necho finished\n");
    OSStatus err = noErr;
    StScriptTask task(document.Get(), &err);
    ASSERT_EQ(err, noErr);
    const auto start = std::chrono::steady_clock::now();
    {
        StProgressController progress(CFSTR("Running script:"), -1);
        auto* controller = dynamic_cast<XQProgressController*>(progress.GetController());
        ASSERT_NE(controller, nullptr);
        progress.SetCancelButtonToStop();
        // Scheduled before Run, because Run returns only once the script has ended. The controller
        // belongs to the progress object, which outlives the call, so the bare pointer is still
        // good when the click comes.
        testsupport::Later(0.6, [controller] {
            EXPECT_TRUE(controller->progressPanel().IsVisible());
            EXPECT_EQ(controller->progressPanel().Subtitle(), "long.sh");
            controller->progressPanel().ClickCancelButton();
        });
        err = task->Run(kScriptRunInScriptFolder, &progress);
    }
    EXPECT_EQ(err, userCanceledErr);
    // Well under the 30 seconds of the sleep, so the script was stopped and did not simply finish.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // What was printed before the stop is kept, and "finished" is missing because the shell never
    // got past its wait.
    EXPECT_EQ(UTF8(Adopt(task->CopyStandardOutput())), "started\n");
    const int child = std::stoi(testsupport::ReadFile(fFolder / "child.pid"));
    // Signal 0 sends nothing and only asks whether the process exists. The check is repeated for a
    // while, since an ended child can take a moment to disappear.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([child] { return kill(child, 0) != 0; }))
        << "the script's own child is stopped with it";
    SetProgressDisplayMaker(previous);
    XQProgressController::setDisplayDelay(delay);
}

TEST_F(ScriptTaskTest, TheTerminalRunsAPrivateCommandFileWithEveryWordQuoted) {
    std::vector<std::vector<std::string>> started;
    // Takes the place of the real process start: the words are kept and noErr is answered, so no
    // terminal opens.
    StProcessSpawner spawner([&](const std::vector<std::string>& argv, const std::string&) {
        started.push_back(argv);
        return OSStatus(noErr);
    });
    // The folder has an apostrophe and the script a space, the two cases the quoting has to
    // survive.
    std::filesystem::create_directories(fFolder / "it's here");
    SmartPtr<CZendrelTextDocument> document = Open("it's here/run me.sh", "#!/bin/sh -e\necho hi\n");
    OSStatus err = noErr;
    StScriptTask task(document.Get(), &err);
    ASSERT_EQ(err, noErr);
    ASSERT_EQ(task->Run(kScriptRunInTerminal | kScriptRunInScriptFolder, nullptr), noErr);
    ASSERT_EQ(started.size(), 1u);
    const std::vector<std::string>& argv = started[0];
    // Makes sure the look at the last two words stays inside the list, with a terminal program
    // before them.
    ASSERT_GE(argv.size(), 3u);
    EXPECT_EQ(argv[argv.size() - 2], "-e");
    const std::string file = argv.back();
    EXPECT_EQ(std::filesystem::path(file).extension(), ".command");
    const std::string folder = (fFolder / "it's here").string();
    // Inside single quotes only the quote itself needs care: it closes the string, adds an escaped
    // quote and opens the string again. "it's" becomes 'it'\''s'.
    auto quoted = [](const std::string& word) {
        std::string q = "'";
        for (char c : word)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    // The file first changes to the script's folder and gives up if that fails, so the script
    // cannot run in the wrong place. The interpreter and its "-e" are quoted like the paths.
    EXPECT_EQ(testsupport::ReadFile(file), "#!/bin/sh\n\ncd " + quoted(folder) + " || exit 1\n'/bin/sh' '-e' " +
                                               quoted(folder + "/run me.sh") + "\n");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // Unlike the copy of a script, this file is itself started as a command, so its owner also
    // needs the execute right; others still get nothing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    DeleteRegisteredTemporaryFiles();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the command file does not outlive the program";
    EXPECT_TRUE(written.empty()) << "the terminal shows the output, not the editor";
}

TEST_F(ScriptTaskTest, AnInterpreterThatCannotRunIsToldAndNotTakenForAStatus) {
    const std::filesystem::path notProgram = fFolder / "not-a-program";
    testsupport::WriteFile(notProgram, "plain text\n");
    ::chmod(notProgram.c_str(), 0644);
    // The interpreter exists, so making the task succeeds, and the failure shows only when it is
    // run. The script's text asks for 252 too, but no program ever reads it.
    SmartPtr<CZendrelTextDocument> document = Open("odd.sh", "#!" + notProgram.string() + "\nexit 252\n");
    OSStatus err = noErr;
    StScriptTask task(document.Get(), &err);
    ASSERT_EQ(err, noErr);
    EXPECT_EQ(task->Run(0, nullptr), kShellCommandCannotExecuteErr);
    // A script that really exits with 252 is a script that exited with 252.
    SmartPtr<CZendrelTextDocument> exits = Open("exits.sh", "#!/bin/sh\nexit 252\n");
    StScriptTask second(exits.Get(), &err);
    // The same number from a script that did run is an ordinary exit status, so Run answers noErr.
    // The two cases must be told apart by something other than the number.
    ASSERT_EQ(second->Run(0, nullptr), noErr);
    EXPECT_EQ(second->GetExitStatus(), 252);
}

TEST(ShellCommandLogin, TheLoginEnvironmentCannotBeWidenedByALineBreakInAValue) {
    const std::filesystem::path profile = testsupport::TemporaryHome() / ".profile";
    // The printf puts a real line break into the value. Reading the environment line by line would
    // cut the value after "a" and take the rest for a variable named QL_INJECTED. The last line
    // also prints text that is no part of the environment.
    testsupport::WriteFile(profile, "QL_TEST_VALUE=\"$(printf 'a\\nQL_INJECTED=1')\"; export QL_TEST_VALUE\n"
                                    "export ZENDREL_CLIENT_INTERACTIVE=1\necho chatter from the profile\n");
    ShellCommand command;
    ASSERT_EQ(command.ApplyLoginEnvironment(), noErr);
    // Removed before the checks, so one that fails does not leave the profile behind for later
    // tests.
    std::filesystem::remove(profile);
    const auto& environment = command.GetEnvironment();
    ASSERT_TRUE(environment.count("QL_TEST_VALUE")) << "the profile was read";
    EXPECT_EQ(environment.at("QL_TEST_VALUE"), "a\nQL_INJECTED=1");
    EXPECT_FALSE(environment.count("QL_INJECTED"));
    // The profile exported this variable, but it is not taken over into the command's environment.
    EXPECT_FALSE(environment.count("ZENDREL_CLIENT_INTERACTIVE"));
}

TEST_F(ScriptTaskTest, ANeverSavedDocumentRunsFromACopyThatGoesByItsName) {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    auto text = Adopt(CFStringCreateWithUTF8("#!/bin/sh\necho \"I am $0\"\n"));
    ASSERT_EQ(document->ReloadText(text), noErr);
    document->SetUntitledName(CFSTR("scratch"));
    // Marked unchanged on purpose: a document without a file still needs a copy, so the unsaved
    // flag cannot be the only reason for making one.
    document->SetDirty(false);
    OSStatus err = noErr;
    StScriptTask task(document.Get(), &err);
    ASSERT_EQ(err, noErr);
    ASSERT_EQ(task->Run(kScriptRunInScriptFolder, nullptr), noErr);
    EXPECT_TRUE(task->MadeTemporaryFile());
    // The option asks for the script's folder, and the root is used when there is none. The folder
    // of the temporary copy is not taken in its place.
    EXPECT_EQ(task->GetCommand().GetWorkingDirectory(), "/") << "no folder of its own to run in";
    // The script sees the document's untitled name as $0, not the path of the copy it was read
    // from.
    EXPECT_EQ(UTF8(Adopt(task->CopyStandardOutput())), "I am scratch\n");
}
