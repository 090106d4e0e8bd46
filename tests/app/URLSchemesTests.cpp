// The txmt URL's grammar, what a URL from outside may open, and the desktop
// entry that registers the program for its schemes.

#include "app/LaunchFiles.h"
#include "app/TxmtURL.h"
#include "app/URLSchemeDesktopEntry.h"

#include "AppleEvents/AESend.h"
#include "CoreFoundation/CFString.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Each Create call answers an object the caller owns, and Adopt takes over that reference, so
// neither is leaked. The tests pass URL(...).Get() within one expression, which keeps the
// temporary alive until the call returns.
ObjectRef<CFURLRef> URL(const std::string& text) {
    auto string = Adopt(CFStringCreateWithUTF8(text));
    return Adopt(CFURLCreateWithString(nullptr, string.Get(), nullptr));
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each row gives a URL and the whole request expected from it, with 0 for a line or column that
// was not given. The row with %20 and %26 fixes the order of work: the query is cut at "&" before
// the escapes are decoded, so "%26c.txt" stays in the value and becomes "&c.txt". In the same row
// an unknown key and a word without "=" are passed over without an error.
TEST(TxmtURL, KeysAndHostAreReadWithoutRegardToCaseAndTheLastValueWins) {
    const struct {
        const char* url;
        bool openHost;
        const char* inner;
        SInt32 line, column;
    } cases[] = {
        {"txmt://open?url=file:///tmp/a.txt&line=12&column=3", true, "file:///tmp/a.txt", 12, 3},
        {"TXMT://OPEN?URL=file:///tmp/a.txt&LINE=4", true, "file:///tmp/a.txt", 4, 0},
        {"txmt://open?line=7", true, "", 7, 0},                                     // no url: nothing to open
        {"txmt://open?url=file:///a&url=file:///b&line=1&line=2", true, "file:///b", 2, 0},
        {"txmt://open?url=file:///a%20b%26c.txt&x=y&junk&line=0", true, "file:///a b&c.txt", 0, 0},
        {"txmt://show?url=file:///a", false, "", 0, 0},                             // another host: no effect
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh request for each row, so that a 0 or an empty url cannot be hidden or faked by
        // what the row before left there.
        TxmtRequest request;
        ASSERT_EQ(ParseTxmtURL(URL(c.url).Get(), &request), noErr);
        EXPECT_EQ(request.openHost, c.openHost);
        EXPECT_EQ(request.url, c.inner);
        EXPECT_EQ(request.line, c.line);
        EXPECT_EQ(request.column, c.column);
    }
    TxmtRequest request;
    // A URL of the wrong shape is an error, whereas another host, as in the last row above, parses
    // with noErr and only leaves openHost false.
    EXPECT_EQ(ParseTxmtURL(URL("txmt:open").Get(), &request), coreFoundationUnknownErr);      // no host
    EXPECT_EQ(ParseTxmtURL(URL("txmt://open").Get(), &request), coreFoundationUnknownErr);    // no query
}

// The answer is the reason for refusing, as a phrase, and an empty one lets the URL through.
// "localhost" counts as this computer just as a missing host does. The "%2E%2E" row shows that the
// path is judged after decoding: a check on the raw text would find no ".." there.
TEST(TxmtURL, AURLFromOutsideOpensOnlyPlainFileURLs) {
    const struct {
        const char* url;
        const char* refusal;  // empty: may be opened
    } cases[] = {
        {"file:///home/me/notes.txt", ""},
        {"file://localhost/home/me/notes.txt", ""},
        {"http://example.com/x.sh", "only file URLs are opened, not \u201Chttp\u201D ones"},
        {"txmt://open?url=file:///a", "only file URLs are opened, not \u201Ctxmt\u201D ones"},
        {"file://server/share/x.txt", "it names a file on another computer (\u201Cserver\u201D)"},
        {"file:///home/me/../../etc/passwd", "its path goes through \u201C..\u201D"},
        {"file:///home/me/%2E%2E/secret", "its path goes through \u201C..\u201D"},
        {"file:///home/./me", "its path goes through \u201C.\u201D"},
        {"notes.txt", "it has no scheme"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WhyOutsideFileURLIsRefused(c.url), c.refusal) << c.url;
}

// OpenTxmtURL ends in one of three ways here: a nested txmt URL returns userCanceledErr, a URL
// with nothing to open returns noErr, and a refused inner URL throws an Exception carrying the
// reason.
TEST(TxmtURL, ANestedTxmtURLIsRefusedAndARefusedOneSaysWhy) {
    EXPECT_EQ(OpenTxmtURL(URL("txmt://open?url=txmt://open%3Furl%3Dfile:///a").Get()), userCanceledErr);
    EXPECT_EQ(OpenTxmtURL(URL("txmt://open?line=3").Get()), noErr);  // no url: nothing happens
    // The http URL inside is never complained of, because a host other than "open" has no effect.
    EXPECT_EQ(OpenTxmtURL(URL("txmt://elsewhere?url=http://x").Get()), noErr);
    // A pair with a second "=" is no pair at all, so nothing is opened.
    EXPECT_EQ(OpenTxmtURL(URL("txmt://open?url=http://x/?a=b").Get()), noErr);
    try {
        // "%3D" keeps this a pair with a single "="; written plainly, the URL would be ignored
        // like the one above and nothing would be thrown.
        OpenTxmtURL(URL("txmt://open?url=ftp://example.com/-oProxyCommand%3Dx").Get());
        ADD_FAILURE() << "a remote URL inside was not refused";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), errAEEventFailed);
        auto message = Adopt(e.CopyErrorString());
        ASSERT_TRUE(message);
        EXPECT_NE(CFStringGetUTF8(message.Get()).find("only file URLs are opened"), std::string::npos);
    }
}

TEST(TxmtURL, TheCommandLineTellsURLsFromPaths) {
    const struct {
        const char* argument;
        bool url;
    } cases[] = {
        {"txmt://open?url=file:///a", true}, {"x-quillet://update", true}, {"editor:/home/me/a.c", true},
        {"notes.txt", false},                {"notes:12", false},          {"C://x", false},
        {"/tmp/a:b", false},                 {"2x://y", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeURL(c.argument), c.url) << c.argument;
}

TEST(URLSchemeDesktopEntry, ClaimsTheSchemesAndQuotesTheProgramsPath) {
    // The path has a space, a percent sign and double quotes, the characters that an Exec line
    // treats specially.
    const std::string text = URLSchemeDesktopEntryText("/opt/my apps/100% \"q\"/quillet");
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=x-scheme-handler/txmt;x-scheme-handler/editor;x-scheme-handler/x-quillet;"
                        "x-scheme-handler/x-zendrel;x-scheme-handler/x-perldoc;x-scheme-handler/x-pydoc;"
                        "x-scheme-handler/x-rubydoc;\n"),
              std::string::npos)
        << text;
    // Inside double quotes " is escaped with \, which the key's own rules double; % doubles.
    EXPECT_NE(text.find("Exec=\"/opt/my apps/100%% \\\\\"q\\\\\"/quillet\" %u\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("x-scheme-handler/file"), std::string::npos);
}

TEST(URLSchemeDesktopEntry, IsWrittenUnderTheDataHomeOnceAndForTheUserAlone) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer getenv gave. After that, saved
    // serves only to tell an unset variable from an empty one.
    const std::string before = saved ? saved : "";
    const std::filesystem::path dataHome =
        std::filesystem::temp_directory_path() / ("quillet-entry-" + std::to_string(getpid()));
    // This has to come before the path is asked for, since the path is worked out from the
    // variable.
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    const std::string path = URLSchemeDesktopEntryPath();
    EXPECT_EQ(path, (dataHome / "applications/com.orvane.Quillet.desktop").string());
    ASSERT_EQ(WriteURLSchemeDesktopEntry(), 0);
    const std::string text = ReadAll(path);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(text, URLSchemeDesktopEntryText(program));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode; 0600 is reading and writing for the owner
    // and nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The same text is not written again.
    const auto written = std::filesystem::last_write_time(path);
    ASSERT_EQ(WriteURLSchemeDesktopEntry(), 0);
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
    std::filesystem::remove_all(dataHome);
    if (saved)
        setenv("XDG_DATA_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
