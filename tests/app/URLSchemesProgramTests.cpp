// URLs as other programs hand them to the real `quillet`: on its command line
// (as the desktop starts it for a URL), from a second start, and over its
// socket as 'GURL' events; and the desktop entry it writes for its schemes.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using apptest::Folder;
using apptest::Property;
using apptest::QuilletProgram;

std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

void WaitForDocuments(QuilletProgram& program, int count) {
    for (int i = 0; i < 100 && program.Count("TxtD") < count; ++i)
        program.WaitForOutput("\x01", 100);
}

// Types a mark at the front window's insertion point (the window showing the
// document) and answers the line it landed in, so that the place the URL
// chose is seen in the text.
std::string LineWithMark(QuilletProgram& program, const std::string& document, int line) {
    EXPECT_EQ(program.Get(Property("pnam", apptest::Element("TxtD", "indx", "1", apptest::WindowAt(1)))),
              program.Get(Property("pnam", document)));
    const std::string selection = Property("pcnt", Property("pusl", apptest::WindowAt(1)));
    EXPECT_EQ(program.Send('core', 'setd', "'----':" + selection + ", data:" + apptest::Quoted("X"))->errorNumber, 0);
    const std::string text = program.Get(Property("pcnt", apptest::WindowAt(1)));
    size_t start = 0;
    for (int i = 1; i < line && start != std::string::npos; ++i)
        start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

std::string TxmtURL(const std::string& path, const std::string& rest) {
    return "txmt://open?url=file://" + path + rest;
}

TEST(URLSchemesProgram, ATxmtURLOnTheCommandLineOpensTheFileAtItsLineAndColumn) {
    Folder folder;
    const std::string file = folder.Write("lines.txt", NumberedLines(20));
    QuilletProgram program({TxmtURL(file, "&line=12&column=3")});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    WaitForDocuments(program, 1);
    ASSERT_EQ(program.Count("TxtD"), 1) << program.Output();
    EXPECT_EQ(LineWithMark(program, apptest::DocumentNamed("lines.txt"), 12), "liXne 12");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

TEST(URLSchemesProgram, ASecondStartAndTheSocketHandURLsToTheRunningOne) {
    Folder folder;
    const std::string first = folder.Write("first.txt", NumberedLines(5));
    const std::string second = folder.Write("second.txt", NumberedLines(30));
    QuilletProgram running;
    ASSERT_TRUE(running.WaitUntilServing()) << running.Output();

    QuilletProgram again({TxmtURL(first, "&LINE=4")});
    EXPECT_EQ(again.WaitForExit(), 0) << again.Output();
    WaitForDocuments(running, 2);
    // Without a column the whole line is selected: the mark replaces it.
    EXPECT_EQ(LineWithMark(running, apptest::DocumentNamed("first.txt"), 4), "X" "line 5");

    // Over the socket, the way a browser's helper hands a URL on.
    EXPECT_EQ(running.Send('GURL', 'GURL', "'----':" + apptest::Quoted(TxmtURL(second, "&line=25&column=99")))
                  ->errorNumber,
              0);
    WaitForDocuments(running, 3);
    EXPECT_EQ(LineWithMark(running, apptest::DocumentNamed("second.txt"), 25), "line 25X");
    running.Send('aevt', 'quit', "savo:enum('no  ')");
}

// A URL from outside opens a document, never runs anything: other schemes
// inside url=, paths through "..", and schemes the program does not know are
// refused, and the refusal says why.
TEST(URLSchemesProgram, RefusedURLsSayWhyAndOpenNothing) {
    Folder folder;
    const std::string script = folder.Write("run.sh", "#!/bin/sh\ntouch '" + folder.Path("ran") + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    const SInt32 documents = program.Count("TxtD");
    const struct {
        std::string url;
        const char* said;
    } cases[] = {
        {"txmt://open?url=http://example.com/run.sh", "only file URLs are opened, not \u201Chttp\u201D ones"},
        {"txmt://open?url=file://" + folder.Path("x/../run.sh"), "its path goes through \u201C..\u201D"},
        {"gopher://example.com/1", "Quillet does not open \u201Cgopher\u201D URLs"},
        {"sftp://-oProxyCommand=sh/x", "cannot be used as the name of an SFTP server"},
        {"file://" + folder.Path("missing.txt"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto reply = program.Send('GURL', 'GURL', "'----':" + apptest::Quoted(c.url));
        EXPECT_NE(reply->errorNumber, 0);
        EXPECT_NE(reply->errorString.find(c.said), std::string::npos) << reply->errorString;
    }
    EXPECT_EQ(program.Send('GURL', 'GURL', "'----':" + apptest::Quoted("txmt://open?url=txmt://open"))->errorNumber,
              -128);
    EXPECT_EQ(program.Count("TxtD"), documents);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("ran")));

    // The command line says it too, in words.
    QuilletProgram refused({"txmt://open?url=http://example.com/"});
    EXPECT_EQ(refused.WaitForExit(), 1) << refused.Output();
    EXPECT_NE(refused.Output().find("only file URLs are opened"), std::string::npos) << refused.Output();
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

TEST(URLSchemesProgram, TheProgramRegistersItsSchemesThroughADesktopEntry) {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(dataHome);
    const std::string entry = std::string(dataHome) + "/applications/com.orvane.Quillet.desktop";
    std::filesystem::remove(entry);
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    // The entry is written during the launch, which may end after serving began.
    std::string text;
    for (int attempt = 0; attempt < 100 && text.find("Exec=") == std::string::npos; ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(entry);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(text.find("MimeType=x-scheme-handler/txmt;x-scheme-handler/editor;"), std::string::npos) << text;
    const std::string program_path = std::filesystem::canonical(QL_QUILLET_PROGRAM).string();
    EXPECT_NE(text.find("Exec=\"" + program_path + "\" %u"), std::string::npos) << text;
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

}  // namespace

// An x-pydoc URL handed over the socket, as a browser's helper hands it on:
// pydoc's text for the path in a reference window in front; another host,
// or a path that reads as an option, runs nothing that could do harm.
TEST(URLSchemesProgram, AnXPydocURLOverTheSocketOpensAReferenceWindow) {
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    auto reply = program.Send('GURL', 'GURL', "'----':" + apptest::Quoted("x-pydoc://lookup/os.path"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->errorNumber, 0) << program.Output();
    EXPECT_EQ(program.Get(Property("pnam", apptest::WindowAt(1))), "Reference: os.path") << program.Output();
    EXPECT_EQ(program.Send('GURL', 'GURL', "'----':" + apptest::Quoted("x-pydoc://other/os.path"))->errorNumber, -50);
    // "-w" would make pydoc write a file: it is not a name, refused in words, and nothing opens.
    EXPECT_EQ(program.Send('GURL', 'GURL', "'----':" + apptest::Quoted("x-pydoc://lookup/-w"))->errorNumber, -128);
    EXPECT_TRUE(program.WaitForOutput("\u201C-w\u201D cannot be looked up")) << program.Output();
    EXPECT_EQ(program.Get(Property("pnam", apptest::WindowAt(1))), "Reference: os.path");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

std::string EscapedSlashes(const std::string& path) {
    std::string escaped;
    for (char c : path)
        escaped += c == '/' ? std::string("%2F") : std::string(1, c);
    return escaped;
}

// pydoc runs a file it is given by its path: a URL that names one, in every
// way a URL can reach the program, is refused in words and runs nothing.
TEST(URLSchemesProgram, AnXPydocURLNamingAFileRunsNothing) {
    Folder folder;
    const std::string marker = folder.Path("ran");
    const std::string evil = folder.Write("evil.py", "open('" + marker + "', 'w').write('ran')\n");
    const std::string plain = "x-pydoc://lookup/" + evil;
    const std::string escaped = "x-pydoc://lookup/" + EscapedSlashes(evil);
    const std::string refusal = "\u201C" + evil + "\u201D cannot be looked up";
    {
        QuilletProgram first({plain});  // started for the URL
        ASSERT_TRUE(first.WaitUntilServing()) << first.Output();
        // Whether the refusal was written after the first `from` bytes of the output.
        auto refusedSince = [&](size_t from) {
            for (int i = 0; i < 100 && first.Output().find(refusal, from) == std::string::npos; ++i)
                first.WaitForOutput("\x01", 100);
            return first.Output().find(refusal, from) != std::string::npos;
        };
        EXPECT_TRUE(refusedSince(0)) << first.Output();
        for (const std::string& url : {plain, escaped}) {
            SCOPED_TRACE(url);
            const size_t before = first.Output().size();
            EXPECT_EQ(first.Send('GURL', 'GURL', "'----':" + apptest::Quoted(url))->errorNumber, -128);
            EXPECT_TRUE(refusedSince(before)) << first.Output();
        }
        const size_t before = first.Output().size();
        QuilletProgram second({escaped});  // hands the URL to the running one
        second.WaitForExit();
        EXPECT_TRUE(refusedSince(before)) << first.Output();
        first.Send('aevt', 'quit', "savo:enum('no  ')");
        EXPECT_EQ(first.WaitForExit(), 0) << first.Output();
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}
