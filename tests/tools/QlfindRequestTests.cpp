// The find tool against a stand-in application served by this test process:
// the request it sends (parameters, their order, the file list), and how it
// prints the results of the reply in each output form.

#include "QlfindToolRun.h"

#include "AEEventTestSupport.h"
#include "TestSupport.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AETransport.h"
#include "Posix/ChildProcess.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using qlfindtest::RunTool;
using qlfindtest::ToolRun;

constexpr OSType kQuilletSignature = FourCharCodeFromText("!Qlt");
constexpr OSType kZendrelSignature = FourCharCodeFromText("Q*lt");
constexpr AEEventClass kFindClass = FourCharCodeFromText("Q*lt");

// A file URL of the path, every byte but the unreserved ones and "/" escaped.
std::string FileURL(const std::string& path) {
    std::string url = "file://";
    // Unsigned, because a negative char is not valid input for isalnum and would be widened to
    // more than two hex digits below.
    for (unsigned char byte : path) {
        if (std::isalnum(byte) || std::strchr("/.-_~", byte)) {
            url += char(byte);
        } else {
            // Room for "%", two digits and the final zero: a space becomes "%20".
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            url += escaped;
        }
    }
    return url;
}

// One result of the reply. The URL must already be escaped, as FileURL does, because it is sent
// byte for byte.
struct FoundLine {
    std::string fileURL;
    SInt32 line;
    std::string text;  // UTF-8, sent as 'utxt'
};

// Widens each byte to one code unit, which is right for ASCII only, so the texts of the found
// lines must stay within ASCII.
std::u16string UTF16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A stand-in for the application: it serves a socket of its own under the
// signature, keeps the last find request and answers it with the lines.
class StandInApplication {
public:
    // The handler is set up in the initializer list and the server started in the body, so no
    // request can arrive before there is something to answer it. The handler captures this, so the
    // object must stay where it was built.
    explicit StandInApplication(OSType signature, std::vector<FoundLine> lines = {})
        : fLines(std::move(lines)),
          fHandler(kFindClass, FourCharCodeFromText("Find"),
                   [this](const AppleEvent* event, AppleEvent* reply) { return Answer(event, reply); }) {
        auto identifier = CFStringCreateWithUTF8(aetest::UniqueIdentifier("qlfind"));
        fStatus = AEStartEventServer(identifier, signature);
        CFRelease(identifier);
    }
    // Runs before the members are destroyed, so the server stops while the handler and the lines
    // still exist.
    ~StandInApplication() { AEStopEventServer(); }

    OSStatus status() const { return fStatus; }
    int requests() const { return fRequests; }
    // The request's parameters as AEPrintDescToString shows them.
    std::string Parameter(AEKeyword keyword) {
        aetest::Desc value;
        // The wild card keeps the type the tool sent, so a wrong type shows in the printed text
        // instead of being converted. An absent parameter gives "(none)", which a test can compare
        // like any value.
        if (AEGetParamDesc(fRequest.get(), keyword, typeWildCard, value.get()) != noErr)
            return "(none)";
        return AEPrintDescToString(value.get());
    }
    // Shows the whole event with its class and ID, which is what a check of the parameters' order
    // needs.
    std::string Printed() { return AEPrintDescToString(fRequest.get()); }
    // The file list's items, each a file URL, with a space between them.
    std::string Files() {
        aetest::Desc files;
        long count = 0;
        if (AEGetParamDesc(fRequest.get(), 'FnIn', typeAEList, files.get()) != noErr ||
            AECountItems(files.get(), &count) != noErr)
            return "(none)";
        std::string urls;
        // Apple event lists count from 1.
        for (long index = 1; index <= count; ++index) {
            aetest::Desc item;
            // Asks for the item as it was sent and then checks its type, since a request for a
            // file URL could convert another type and hide the difference.
            if (AEGetNthDesc(files.get(), index, typeWildCard, nullptr, item.get()) != noErr ||
                item.type() != typeFileURL)
                return "(not a file URL)";
            urls += (index > 1 ? " " : "") + aetest::Bytes(item.get());
        }
        return urls;
    }

private:
    // Replaces the kept request, so after several requests only the last can be read. The answer
    // is a record with the found flag and, if there are lines, the list of results; it goes into
    // the reply's direct object.
    OSErr Answer(const AppleEvent* event, AppleEvent* reply) {
        ++fRequests;
        AEDisposeDesc(fRequest.get());
        // The copy outlives this call, so the test can look at the request after the tool has
        // exited.
        AEDuplicateDesc(event, fRequest.get());
        aetest::Desc answer, list;
        // True makes a record with keys, false a plain list.
        AECreateList(nullptr, 0, true, answer.get());
        const Boolean found = !fLines.empty();
        AEPutKeyPtr(answer.get(), 'Fnd?', typeBoolean, &found, sizeof found);
        AECreateList(nullptr, 0, false, list.get());
        for (const FoundLine& line : fLines) {
            aetest::Desc result;
            AECreateList(nullptr, 0, true, result.get());
            const OSType kind = FourCharCodeFromText("Note");
            AEPutKeyPtr(result.get(), 'Ersl', typeEnumerated, &kind, sizeof kind);
            AEPutKeyPtr(result.get(), 'Elin', typeSInt32, &line.line, sizeof line.line);
            AEPutKeyPtr(result.get(), 'Efil', typeFileURL, line.fileURL.data(), Size(line.fileURL.size()));
            const std::u16string text = UTF16(line.text);
            // The size is in bytes, two for each UTF-16 code unit.
            AEPutKeyPtr(result.get(), 'Etxt', typeUnicodeText, text.data(), Size(text.size() * 2));
            // Index 0 appends, so the results keep the order of the lines, and the expected
            // outputs depend on it.
            AEPutDesc(list.get(), 0, result.get());
        }
        // With no lines the reply holds only a false flag and no list, and the tool then exits
        // with status 1.
        if (found)
            AEPutKeyDesc(answer.get(), 'MLst', list.get());
        return AEPutParamDesc(reply, keyDirectObject, answer.get());
    }

    std::vector<FoundLine> fLines;
    aetest::StHandler fHandler;
    aetest::Desc fRequest;
    OSStatus fStatus = noErr;
    int fRequests = 0;
};

class QlfindRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resolves symbolic links first, because the tests compare this path as text with the one
        // the tool sends or prints.
        folder = fs::canonical(testsupport::MakeTemporaryFolder("tree"));
        std::ofstream(folder / "a.txt") << "needle\n";
        std::ofstream(folder / "b.txt") << "needle\n";
        std::ofstream(folder / "c.txt") << "needle\n";
    }
    // An empty name gives the folder itself with a slash at the end, the form expected for a
    // folder in the file list.
    std::string URL(const std::string& name) { return FileURL((folder / name).string()); }
    fs::path folder;
};

TEST_F(QlfindRequestTest, SendsTheScopeFirstThenTheStringTheOptionsAndTheFiles) {
    StandInApplication application(kQuilletSignature);
    ASSERT_EQ(application.status(), noErr);
    const ToolRun run = RunTool({"-I", "-nwg", "-R", "--name-pattern", "*.c", "-I", "--name-pattern", "*.h",
                                 "ne+dle", "a.txt", folder.string()},
                                {}, folder);
    EXPECT_EQ(run.exitStatus, 1) << run.errors;  // nothing found
    EXPECT_EQ(run.output, "");
    ASSERT_EQ(application.requests(), 1);
    const std::string printed = application.Printed();
    EXPECT_NE(printed.find("'Q*lt'\\Find{"), std::string::npos) << printed;
    // A missing key gives npos, the largest value, which breaks the chain unless it is the last
    // key. The comparison of the file list below covers that one.
    const size_t invisible = printed.find("Invi:"), nested = printed.find("Recu:"),
                 string = printed.find("'----':"), options = printed.find("Opts:"), files = printed.find("FnIn:");
    EXPECT_TRUE(invisible < nested && nested < string && string < options && options < files) << printed;
    EXPECT_EQ(application.Parameter('Invi'), "true(«»)");
    EXPECT_EQ(application.Parameter('Recu'), "fals(«»)");
    EXPECT_EQ(application.Parameter('Cmp?'), "(none)");
    // Both sides go through the same printing function, so the check does not depend on how it
    // quotes text.
    aetest::Desc text;
    aetest::MakeUnicode(u"ne+dle", text.get());
    EXPECT_EQ(application.Parameter(keyDirectObject), AEPrintDescToString(text.get()));
    // From "-nwg" come Case, Wrds and SMod, and the two name patterns keep their order. Without
    // "--gui" and "-b", Rrsl is true and Orsl false, the reverse of the next test.
    EXPECT_EQ(application.Parameter('Opts'),
              "{Case:true(«»), Wrds:true(«»), SMod:Grep, Npat:[utxt(“*.c”), utxt(“*.h”)], Rrsl:true(«»), Orsl:fals(«»)}");
    EXPECT_EQ(application.Files(), URL("a.txt") + " " + URL(""));
}

TEST_F(QlfindRequestTest, WithTheWindowTheResultsStayInTheApplication) {
    StandInApplication application(kQuilletSignature, {{URL("a.txt"), 1, "needle"}});
    const ToolRun run = RunTool({"--gui", "-b", "needle", "a.txt"}, {}, folder);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(application.Parameter('Opts'), "{Rrsl:fals(«»), Orsl:true(«»)}");
}

// The file c.txt exists and would resolve, so only the empty line before it can keep it out of the
// request.
TEST_F(QlfindRequestTest, ReadsPathsFromInputUpToTheFirstEmptyLine) {
    StandInApplication application(kQuilletSignature);
    RunTool({"needle"}, "a.txt\nb.txt\n\nc.txt\n", folder);
    EXPECT_EQ(application.Files(), URL("a.txt") + " " + URL("b.txt"));
}

TEST_F(QlfindRequestTest, ReadsNulSeparatedPathsFromInput) {
    StandInApplication application(kQuilletSignature);
    // The s suffix keeps the zero bytes; a plain literal would end at the first one. Unlike an
    // empty line, the empty path between two zero bytes is skipped and reading goes on to c.txt.
    RunTool({"-0", "needle"}, "a.txt\0\0c.txt\0"s, folder);
    EXPECT_EQ(application.Files(), URL("a.txt") + " " + URL("c.txt"));
}

// An unknown name brings a warning and the Zendrel signature, and "-E" then writes "zendrel" where
// Quillet gets "edit". The file a b.txt is not on disk: the path is printed as the reply gives it.
TEST_F(QlfindRequestTest, AToolOfAnotherNameAsksZendrel) {
    StandInApplication application(kZendrelSignature, {{URL("a b.txt"), 3, "x"}});
    const ToolRun run = RunTool({"-E", "needle", "a.txt"}, {}, folder, qlfindtest::ToolLinkNamed("findtool"));
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.errors.find("findtool: can't figure out which app to use, trying Zendrel.\n"), std::string::npos);
    EXPECT_EQ(run.output, "zendrel " + folder.string() + "/a\\ b.txt:3\n");
}

struct OutputCase {
    const char* name;
    std::vector<std::string> options;
    std::string expected;  // FOLDER stands for the tree's path
};

// Tests are named and shown by the case name.
void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }


// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class QlfindOutputTest : public QlfindRequestTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(QlfindOutputTest, PrintsEachResultInTheForm) {
    // Names with a space, parentheses, "$" and ";" show that only the editor form escapes them.
    StandInApplication application(kQuilletSignature, {{URL("a b.txt"), 3, "first line"},
                                                       {URL("x(1)$;.c"), 12, "second"}});
    std::vector<std::string> arguments = GetParam().options;
    arguments.insert(arguments.end(), {"needle", folder.string()});
    const ToolRun run = RunTool(arguments, {}, folder);
    std::string expected = GetParam().expected;
    // The folder's path must not contain "FOLDER", or the loop would not end.
    for (size_t at; (at = expected.find("FOLDER")) != std::string::npos;)
        expected.replace(at, 6, folder.string());
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output, expected);
}

// Rows with "-Z" end each result with a zero byte in place of the line feed, so their expected
// text needs the s suffix to keep what follows the first one.
INSTANTIATE_TEST_SUITE_P(
    Forms, QlfindOutputTest,
    ::testing::Values(
        OutputCase{"Default", {}, "FOLDER/a b.txt:3: first line\nFOLDER/x(1)$;.c:12: second\n"},
        OutputCase{"SuppressContext", {"-S"}, "FOLDER/a b.txt:3\nFOLDER/x(1)$;.c:12\n"},
        OutputCase{"EditorCommands", {"-E"}, "edit FOLDER/a\\ b.txt:3\nedit FOLDER/x\\(1\\)\\$\\;.c:12\n"},
        OutputCase{"NulTerminated", {"-Z"}, "FOLDER/a b.txt:3: first line\0FOLDER/x(1)$;.c:12: second\0"s},
        OutputCase{"SuppressContextNul", {"-SZ"}, "FOLDER/a b.txt:3\0FOLDER/x(1)$;.c:12\0"s},
        OutputCase{"Count", {"-c"}, "2\n"}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// The count is not printed as "0"; status 1 alone tells that nothing matched.
TEST_F(QlfindRequestTest, NoMatchPrintsNothingEvenTheCount) {
    StandInApplication application(kQuilletSignature);
    const ToolRun run = RunTool({"-c", "needle", "a.txt"}, {}, folder);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, "");
}

TEST(QlfindEditorCommand, EscapesEveryShellCharacterAndDoublesBackslashes) {
    // Run through the whole tool: the escaped form of a path of every special character.
    const fs::path folder = fs::canonical(testsupport::MakeTemporaryFolder("esc"));
    // The tool resolves its file argument before it asks, so this file must exist, while the name
    // in the reply need not.
    std::ofstream(folder / "a.txt") << "x\n";
    const std::string name = "\\ <>()[]{}&|'\"`*?$;.txt";
    StandInApplication application(kQuilletSignature, {{FileURL(folder.string() + "/" + name), 1, "x"}});
    const ToolRun run = RunTool({"-E", "x", "a.txt"}, {}, folder);
    // Each special character gets one backslash: the name's leading backslash and space become two
    // backslashes, then a backslash and a space.
    EXPECT_EQ(run.output, "edit " + folder.string() + "/\\\\\\ \\<\\>\\(\\)\\[\\]\\{\\}\\&\\|\\'\\\"\\`\\*\\?\\$\\;.txt:1\n");
}

TEST(QlfindEditorCommand, KeepsALineFeedOrTabInThePathWithinTheWord) {
    const fs::path folder = fs::canonical(testsupport::MakeTemporaryFolder("esc"));
    std::ofstream(folder / "a.txt") << "x\n";
    StandInApplication application(kQuilletSignature, {{FileURL(folder.string() + "/a\nb\tc"), 2, "x"}});
    const ToolRun run = RunTool({"-E", "x", "a.txt"}, {}, folder);
    // A shell drops a backslash together with the line feed after it, so the line feed is put in
    // single quotes, while a backslash is enough for the tab.
    EXPECT_EQ(run.output, "edit " + folder.string() + "/a'\n'b\\\tc:2\n");
    // What a shell makes of that line: the command and one word, the path with its line feed and tab.
    ChildProcess shell({"/bin/sh", "-c", "printf '[%s]' " + run.output.substr(5)});
    // The substr(5) above cuts off "edit ". The shell's printf repeats its format for each
    // argument, so a path split into two words would show two pairs of brackets.
    EXPECT_EQ(shell.Run().standardOutput, "[" + folder.string() + "/a\nb\tc:2]");
}

}  // namespace
