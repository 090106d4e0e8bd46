// Documentation lookup with the real tools: perldoc and pydoc as installed,
// ri as a stand-in script on PATH that shows the arguments it was given;
// and the reference windows the lookups open, on Qt's offscreen platform.

#include "CoreFoundation/ModalAnswers.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/DeveloperTools.h"
#include "languages/builtin/DocumentationLookup.h"
#include "languages/builtin/PerlReferenceWindow.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

#include "BuiltInModuleHarness.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string Text(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("(null)"); }

std::string WindowText(PerlReferenceWindow* window) {
    OSStatus err = noErr;
    auto text = Adopt(window->GetTextView()->GetTextStorage()->CopyText(&err));
    return Text(text.Get());
}

void CloseAll() {
    while (!PerlReferenceWindow::OpenWindows().empty()) {
        PerlReferenceWindow* window = PerlReferenceWindow::OpenWindows().front();
        window->Close(0, nullptr);
        testsupport::RunMainLoopUntil([window] {
            const auto& open = PerlReferenceWindow::OpenWindows();
            return std::find(open.begin(), open.end(), window) == open.end();
        });
    }
}

// A folder put before the search path for the test's life, holding a
// stand-in "ri" that prints its arguments in overstruck bold, one a line.
class FakeRiOnPath {
public:
    FakeRiOnPath() : fFolder(testsupport::MakeTemporaryFolder("fakeri")), fSaved(std::getenv("PATH")) {
        const fs::path ri = fFolder / "ri";
        testsupport::WriteFile(ri, "#!/bin/sh\n"
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\" | sed 's/./&\\x08&/g'; done\n");
        ::chmod(ri.c_str(), 0755);
        setenv("PATH", (fFolder.string() + ":" + fSaved).c_str(), 1);
    }
    ~FakeRiOnPath() { setenv("PATH", fSaved.c_str(), 1); }

private:
    fs::path fFolder;
    std::string fSaved;
};

class DocumentationLookup : public testing::Test {
protected:
    void SetUp() override {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        CloseAll();
    }
    void TearDown() override { CloseAll(); }
};

}  // namespace

TEST(DocumentationOverstrikes, BackspacesTakeTheByteBeforeThem) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"p\bpr\bri\bin\bnt\bt", "print"},  // bold
        {"_\bx_\by", "xy"},                 // underlined
        {"\bat start", "\bat start"},       // a backspace at the very start stays
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveOverstrikes(c.in), c.out) << c.in;
}

TEST_F(DocumentationLookup, PerlFunctionsAndModulesOpenOneWindowEachAndAreFoundAgain) {
    if (FindDeveloperTool("perldoc", nullptr).empty())
        GTEST_SKIP() << "perldoc is not installed";
    ASSERT_EQ(LookUpPerlDocumentation(CFSTR("print")), noErr);
    ASSERT_EQ(PerlReferenceWindow::OpenWindows().size(), 1u);
    PerlReferenceWindow* print = PerlReferenceWindow::OpenWindows().front();
    EXPECT_EQ(Text(Adopt(print->CopyDisplayName()).Get()), "Reference: print");
    EXPECT_NE(WindowText(print).find("print FILEHANDLE LIST"), std::string::npos) << WindowText(print);
    EXPECT_FALSE(print->GetTextView()->CanModifyText());

    // "-f" has nothing for a module: its page instead.
    ASSERT_EQ(LookUpPerlDocumentation(CFSTR("List::Util")), noErr);
    ASSERT_EQ(PerlReferenceWindow::OpenWindows().size(), 2u);
    EXPECT_NE(WindowText(PerlReferenceWindow::OpenWindows().back()).find("List::Util - "), std::string::npos);

    // The same word in other letters brings the first window forward.
    ASSERT_EQ(LookUpPerlDocumentation(CFSTR("PRINT")), noErr);
    EXPECT_EQ(PerlReferenceWindow::OpenWindows().size(), 2u);
    EXPECT_EQ(FindReferenceWindow(kReferenceLanguagePerl, CFSTR("Print")), print);
    OSType language = 0;
    EXPECT_TRUE(GetReferenceWindowLanguage(print->GetWindowRef(), &language));
    EXPECT_EQ(language, kReferenceLanguagePerl);

    // A file test operator is a word for "-f".
    ASSERT_EQ(LookUpPerlDocumentation(CFSTR("-X")), noErr);
    EXPECT_NE(WindowText(PerlReferenceWindow::OpenWindows().back()).find("-X FILEHANDLE"), std::string::npos);
    const size_t before = PerlReferenceWindow::OpenWindows().size();
    EXPECT_EQ(LookUpPerlDocumentation(CFSTR("No::Such::Module::Here")), noErr);
    EXPECT_EQ(PerlReferenceWindow::OpenWindows().size(), before);  // nothing printed: a beep, no window
    EXPECT_EQ(LookUpPerlDocumentation(nullptr), paramErr);
}

TEST_F(DocumentationLookup, PydocTextIsDecodedAndAWordNeverBecomesAnOption) {
    auto page = Adopt(RunPydoc(nullptr, CFSTR("os.path")));
    if (!page)
        GTEST_SKIP() << "pydoc cannot run here";
    EXPECT_NE(Text(page.Get()).find("posixpath"), std::string::npos) << Text(page.Get());
    // pydoc -w would write a file and -b start a server: they are not names, and pydoc is not run for them.
    for (CFStringRef option : {CFSTR("-w"), CFSTR("-b")})
        EXPECT_EQ(Adopt(RunPydoc(nullptr, option)).Get(), nullptr) << Text(option);
    auto unknown = Adopt(RunPydoc(nullptr, CFSTR("no_such_module_here")));
    EXPECT_NE(Text(unknown.Get()).find("No Python documentation found for 'no_such_module_here'"), std::string::npos)
        << Text(unknown.Get());
    ASSERT_EQ(LookUpPythonDocumentation(CFSTR("os.path")), noErr);
    ASSERT_EQ(PerlReferenceWindow::OpenWindows().size(), 1u);
    EXPECT_EQ(PerlReferenceWindow::OpenWindows().front()->GetLanguage(), kReferenceLanguagePython);
}

TEST_F(DocumentationLookup, RiOutputLosesItsOverstrikeAndPerlAndRubyKeepWindowsApart) {
    FakeRiOnPath ri;
    ASSERT_EQ(LookUpRubyDocumentation(CFSTR("Array#each")), noErr);
    ASSERT_EQ(PerlReferenceWindow::OpenWindows().size(), 1u);
    // The arguments ri was given, one a line, overstrike taken out.
    EXPECT_EQ(WindowText(PerlReferenceWindow::OpenWindows().front()), "--format\nbs\n-T\n--\nArray#each\n");
    if (!FindDeveloperTool("perldoc", nullptr).empty()) {
        ASSERT_EQ(LookUpPerlDocumentation(CFSTR("-i")), noErr);
        EXPECT_EQ(PerlReferenceWindow::OpenWindows().size(), 1u);  // perldoc has nothing for it
        ASSERT_EQ(LookUpRubyDocumentation(CFSTR("print")), noErr);
        ASSERT_EQ(LookUpPerlDocumentation(CFSTR("print")), noErr);
        EXPECT_EQ(PerlReferenceWindow::OpenWindows().size(), 3u);
    }
}

// Only a name is looked up. A path would be read as a file (pydoc imports
// it, running its code), an option would change what the tool does: each is
// refused in an alert naming it, and no tool runs. Names of every form the
// languages write reach the tool.
TEST_F(DocumentationLookup, OnlyANameIsLookedUpAndAnythingElseRunsNothing) {
    FakeRiOnPath ri;
    const fs::path folder = testsupport::MakeTemporaryFolder("evil");
    const fs::path marker = folder / "ran";
    const fs::path evil = folder / "evil.py";
    testsupport::WriteFile(evil, "open('" + marker.string() + "', 'w').write('ran')\n");
    std::string asked;
    StModalResponder responder([&](const ModalQuestion& question) {
        asked += question.title + " " + question.informativeText + "\n";
        return question.defaultButton;
    });
    using LookUp = OSErr (*)(CFStringRef);
    const struct {
        LookUp lookUp;
        std::string word;
    } refused[] = {
        {LookUpPythonDocumentation, evil.string()},
        {LookUpPythonDocumentation, "../" + evil.filename().string()},
        {LookUpPythonDocumentation, "os/path"},
        {LookUpPythonDocumentation, "-w"},
        {LookUpPythonDocumentation, "os..path"},
        {LookUpPythonDocumentation, ".os"},
        {LookUpPythonDocumentation, "os."},
        {LookUpPythonDocumentation, "os path"},
        {LookUpPythonDocumentation, "List::Util"},
        {LookUpPerlDocumentation, "/etc/passwd"},
        {LookUpPerlDocumentation, "-Mstrict"},
        {LookUpPerlDocumentation, "--"},
        {LookUpPerlDocumentation, "Foo::"},
        {LookUpRubyDocumentation, "-i"},
        {LookUpRubyDocumentation, "/usr/lib/ruby"},
        {LookUpRubyDocumentation, "~/notes"},
        {LookUpRubyDocumentation, "Array#"},
        {LookUpRubyDocumentation, "?"},
        {LookUpRubyDocumentation, "a\tb"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.word);
        asked.clear();
        auto word = Adopt(CFStringCreateWithUTF8(c.word));
        EXPECT_EQ(c.lookUp(word.Get()), userCanceledErr);
        testsupport::RunMainLoopUntil([&] { return !asked.empty(); });
        EXPECT_NE(asked.find("\u201C" + c.word + "\u201D cannot be looked up"), std::string::npos) << asked;
        EXPECT_TRUE(PerlReferenceWindow::OpenWindows().empty());
    }
    auto path = Adopt(CFStringCreateWithUTF8(evil.string()));
    EXPECT_EQ(Adopt(RunPydoc(nullptr, path.Get())).Get(), nullptr);
    EXPECT_FALSE(fs::exists(marker));

    // The stand-in ri shows every name it is given.
    for (const char* name : {"Array", "Array#each", "String#empty?", "Array#map!", "Foo::Bar.baz", "Hash#store=",
                             "IO::readlines"}) {
        SCOPED_TRACE(name);
        auto word = Adopt(CFStringCreateWithUTF8(name));
        ASSERT_EQ(LookUpRubyDocumentation(word.Get()), noErr);
        ASSERT_FALSE(PerlReferenceWindow::OpenWindows().empty());
        EXPECT_NE(WindowText(PerlReferenceWindow::OpenWindows().back()).find(std::string("--\n") + name + "\n"),
                  std::string::npos);
    }
}

TEST_F(DocumentationLookup, AMissingToolIsNamedInAnAlert) {
    const std::string saved = std::getenv("PATH");
    const fs::path empty = testsupport::MakeTemporaryFolder("nopath");
    setenv("PATH", empty.c_str(), 1);
    std::string asked;
    ModalResponder previous = SetModalResponder([&](const ModalQuestion& question) {
        asked += question.title + " " + question.informativeText;
        return question.defaultButton;
    });
    EXPECT_EQ(LookUpRubyDocumentation(CFSTR("Array")), userCanceledErr);
    testsupport::RunMainLoopUntil([&] { return !asked.empty(); });
    SetModalResponder(previous);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_NE(asked.find("\u201Cri\u201D was not found"), std::string::npos) << asked;
    EXPECT_TRUE(PerlReferenceWindow::OpenWindows().empty());
}

TEST_F(DocumentationLookup, TheLastWindowLeavesItsPlaceForTheNextFirstOne) {
    CPrefManager* prefs = CPrefManager::Shared();
    CFStringRef key = CFSTR("#!FindInReference_LastWindowRect");
    ASSERT_EQ(ShowReferenceText(kReferenceLanguagePerl, CFSTR("one"), CFSTR("the first text\n")), noErr);
    ASSERT_EQ(ShowReferenceText(kReferenceLanguagePerl, CFSTR("two"), CFSTR("the second text\n")), noErr);
    PerlReferenceWindow* first = PerlReferenceWindow::OpenWindows().front();
    ASSERT_TRUE(first->MoveAndResize(Rect(120, 130, 420, 530)));
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    QDRect stored = {};
    prefs->SetRect(key, &stored);  // nothing stored yet
    first->Close(0, nullptr);       // another is still open: nothing stored
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    ASSERT_EQ(prefs->GetRect(key, &stored), noErr);
    EXPECT_EQ(stored.right - stored.left, 0);
    PerlReferenceWindow* second = PerlReferenceWindow::OpenWindows().front();
    ASSERT_TRUE(second->MoveAndResize(Rect(140, 150, 440, 550)));
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    second->Close(0, nullptr);
    testsupport::RunMainLoopUntil([] { return PerlReferenceWindow::OpenWindows().empty(); });
    ASSERT_EQ(prefs->GetRect(key, &stored), noErr);
    EXPECT_EQ(stored.top, 140);
    EXPECT_EQ(stored.left, 150);

    ASSERT_EQ(ShowReferenceText(kReferenceLanguageRuby, CFSTR("three"), CFSTR("x\n")), noErr);
    PerlReferenceWindow* third = PerlReferenceWindow::OpenWindows().front();
    const Rect bounds = third->GetBounds();
    EXPECT_EQ(bounds.top, 140);
    EXPECT_EQ(bounds.left, 150);
    EXPECT_EQ(bounds.right - bounds.left, third->GetZoomedWidth());  // the standard size, not the old one
    // Nothing to show: no window.
    EXPECT_EQ(ShowReferenceText(kReferenceLanguageRuby, CFSTR("four"), CFSTR("")), noErr);
    EXPECT_EQ(PerlReferenceWindow::OpenWindows().size(), 1u);
}

// What a window keeps for the next launch, and a window made by a script
// (empty) that takes it back: language, query, text and title.
TEST_F(DocumentationLookup, AWindowsStateIsRestoredIntoAnother) {
    LoadBuiltInLanguages();
    ASSERT_EQ(ShowReferenceText(kReferenceLanguagePerl, CFSTR("kept"), CFSTR("the kept text\n")), noErr);
    CFDictionaryRef saved = nullptr;
    ASSERT_EQ(PerlReferenceWindow::OpenWindows().front()->CopyRestorableState(&saved), noErr);
    auto state = Adopt(saved);
    SmartPtr<PerlReferenceWindow> made = PerlReferenceWindow::CreateForScripting('null', CFSTR(""), CFSTR(""), true, nullptr);
    EXPECT_EQ(Text(Adopt(made->CopyDisplayName()).Get()), "Reference: ");
    ASSERT_EQ(made->RestoreState(state.Get()), noErr);
    EXPECT_EQ(made->GetLanguage(), kReferenceLanguagePerl);
    EXPECT_EQ(Text(made->GetQuery()), "kept");
    EXPECT_EQ(WindowText(made.Get()), "the kept text\n");
    EXPECT_EQ(Text(Adopt(made->CopyDisplayName()).Get()), "Reference: kept");
    auto broken = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, state.Get()));
    CFDictionarySetValue(broken.Get(), CFSTR("LanguageName"), CFSTR("No Such Language"));
    EXPECT_EQ(made->RestoreState(broken.Get()), paramErr);
    CFDictionaryRemoveValue(broken.Get(), CFSTR("QueryString"));
    EXPECT_EQ(made->RestoreState(broken.Get()), coreFoundationUnknownErr);
}
