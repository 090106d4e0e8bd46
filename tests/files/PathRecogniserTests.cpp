// The recognisers of typed locations and the open-by-name query parser, as
// tables of the forms users type and compilers print.

#include "TestSupport.h"
#include "files/OwnedCF.h"
#include "files/PathRecognisers.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Checks two tables of typed text, one against the location recognisers and one against the query
// parser. S turns a row's text into an owned CFString, and the row also holds the answers expected
// for it. The loops use EXPECT checks that print the row's text, so a wrong row is named and the
// rows after it still run.
OwnedCF<CFStringRef> S(const std::string& text) { return Own(CFStringCreateWithUTF8(text)); }

}  // namespace

TEST(PathRecognisers, TellURLsTildePathsAndRelativePaths) {
    struct Case {
        const char* text;
        // The flags can overlap: relative is also true of the URL and tilde rows. The empty text
        // and the one with a space and a tab before its slash answer false to all four, while a
        // carriage return before the slash gives relative.
        bool url, absolute, tilde, relative;
    } cases[] = {
        {"HTTP://example.org", true, false, false, true},
        {"SFTP:host/x", true, false, false, true},
        {"Editor:open?url=x", true, false, false, true},
        {"txmtest.c", true, false, false, true},  // begins with the four letters of a handled scheme
        {"mailto:a@b", false, false, false, true},
        {"main.c", false, false, false, true},
        {"/etc/passwd", false, true, false, false},
        {"", false, false, false, false},
        {"~", false, false, true, true},
        {"~/", false, false, true, true},
        {"~guest/a", false, false, true, true},
        {"~web.dev/x", false, false, false, true},
        {"a/~b", false, false, false, true},
        {"./a", false, false, false, true},
        {"../a", false, false, false, true},
        {" \t/x", false, false, false, false},
        {"\r/x", false, false, false, true},
    };
    for (const Case& c : cases) {
        auto text = S(c.text);
        EXPECT_EQ(PathIsURL(text.get()), c.url) << c.text;
        EXPECT_EQ(PathIsAbsolute(text.get()), c.absolute) << c.text;
        EXPECT_EQ(PathIsTildePath(text.get()), c.tilde) << c.text;
        EXPECT_EQ(PathIsRelative(text.get()), c.relative) << c.text;
    }
}

TEST(PathRecognisers, QueriesGiveTheirPathBaseLineAndColumn) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    struct passwd* root = getpwuid(0);
    const std::string rootName = root ? root->pw_name : "root";
    const std::string rootHome = root ? root->pw_dir : "/root";
    struct Case {
        // "~/src/a.c" splits into the path "src/a.c" and the home folder as base, but a bare "~"
        // gives home as the path and no base. An unknown user leaves the text whole.
        std::string query, path, base;
        SInt32 line, column;
    } cases[] = {
        {"~", home, "", 0, 0},
        {"~/", home, "", 0, 0},
        {"~/src/a.c", "src/a.c", home, 0, 0},
        {"~nosuchuser4711/a.c", "~nosuchuser4711/a.c", "", 0, 0},
        {"~" + rootName, "", rootHome, 0, 0},
        {"~a", "~a", "", 0, 0},
        {"main.c:12:5", "main.c", "", 12, 5},
        {"main.c:12:", "main.c", "", 12, 0},
        {"main.c:12:5:", "main.c", "", 12, 5},
        {"main.c:", "main.c:", "", 0, 0},
        {":12", "", "", 12, 0},
        {":12:", ":12:", "", 0, 0},
        {"main.c:12 ", "main.c:12 ", "", 0, 0},
        {"main.c:0", "main.c", "", 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the parser writes both numbers even when the query has none,
        // where the rows expect 0.
        SInt32 line = -1, column = -1;
        CFURLRef base = nullptr;
        auto path = Own(ParsePathQuery(S(c.query).get(), &line, &column, &base));
        // The base comes back as the caller's to release.
        auto heldBase = Own(base);
        EXPECT_EQ(CFStringGetUTF8(path.get()), c.path) << c.query;
        EXPECT_EQ(line, c.line) << c.query;
        EXPECT_EQ(column, c.column) << c.query;
        std::string basePath;
        if (base) {
            auto text = Own(CFURLCopyFileSystemPath(base, kCFURLPOSIXPathStyle));
            basePath = CFStringGetUTF8(text.get());
        }
        EXPECT_EQ(basePath, c.base) << c.query;
    }
}
