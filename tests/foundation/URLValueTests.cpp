#include "foundation/URL.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string UTF8(const NSString* text) { return text ? CFStringGetUTF8(text) : std::string("<nil>"); }

NSString* String(const std::string& utf8) {
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(CFStringCreateWithUTF8(utf8))));
}

std::string Code(OSType code) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((code >> shift) & 0xFF));
    return out;
}

// nil parts are written "<nil>".
struct ParseCase {
    const char* text;
    bool escape;
    OSType scheme;
    bool local;
    const char* host;
    SInt32 port;
    const char* user;
    const char* password;
    const char* path;
    const char* query;
    const char* extra;
    const char* fragment;
    const char* written;  // GetString of every part
};

const char* N = "<nil>";

TEST(URLValue, ParsesTheFormsUsersWrite) {
    NSAutoreleasePool pool;
    const ParseCase cases[] = {
        {"<URL:http://host/a?b#c>", false, 'http', false, "host", 0, N, N, "/a", "b", N, "c", "http://host/a?b#c"},
        {"HTTP://Host:8080/x", false, 'http', false, "Host", 8080, N, N, "/x", N, N, N, "http://Host:8080/x"},
        {"http://Host:40000/x", false, 'http', false, "Host", 40000, N, N, "/x", N, N, N, "http://Host:40000/x"},
        {"http://Host:65535", false, 'http', false, "Host", 65535, N, N, "/", N, N, N, "http://Host:65535/"},
        {"http://Host:65536/x", false, 'http', false, "Host", 0, N, N, "/x", N, N, N, "http://Host/x"},
        {"http://Host:http/x", false, 'http', false, "Host", 0, N, N, "/x", N, N, N, "http://Host/x"},
        {"ftp://user:secret@ftp.example.com/dir/f", false, 'ftp ', false, "ftp.example.com", 0, "user", "secret",
         "dir/f", N, N, N, "ftp://user:secret@ftp.example.com/dir/f"},
        {"ftp://host", false, 'ftp ', false, "host", 0, N, N, "/", N, N, N, "ftp://host//"},
        {"ftp://host/", false, 'ftp ', false, "host", 0, N, N, "", N, N, N, "ftp://host"},
        {"ftp://user@host:21/x", false, 'ftp ', false, "user@host", 21, N, N, "x", N, N, N, "ftp://user@host:21/x"},
        {"ftp://anonymous@host/pub", false, 'ftp ', false, "host", 0, "anonymous", N, "pub", N, N, N,
         "ftp://anonymous:@host/pub"},
        {"sftp://me:pw@host:2222/home/me", false, 'sftp', false, "host", 2222, "me", "pw", "home/me", N, N, N,
         "sftp://me:pw@host:2222/home/me"},
        {"telnet://user@host", false, 'teln', false, "host", 0, "user", N, "/", N, N, N, "telnet://user:@host/"},
        {"gopher://host:70/1", false, 'goph', false, "host", 70, N, N, "/1", N, N, N, "gopher://host:70/1"},
        {"index.html#top", false, 'http', true, N, 0, N, N, "index.html", N, N, "top", "index.html#top"},
        {"about:blank", false, 'unko', false, "about:blank", 0, N, N, N, N, N, N, "about:blank"},
        {"http://h/a&#38;b", false, 'http', false, "h", 0, N, N, "/a&#38;b", N, N, N, "http://h/a&#38;b"},
        {"http://h#", false, 'http', false, "h", 0, N, N, "", N, N, "", "http://h"},
        {"http://h?q", false, 'http', false, "h", 0, N, N, "/", "q", N, N, "http://h/?q"},
        {"https://example.com/search?q=a$b#frag?x", false, 'htps', false, "example.com", 0, N, N, "/search",
         "q=a$b", N, "frag?x", "https://example.com/search?q=a$b#frag?x"},
        {"http://h/cgi$extra#f", false, 'http', false, "h", 0, N, N, "/cgi", N, "extra", "f",
         "http://h/cgi$extra#f"},
        {"http://[::1]:8080/p", false, 'http', false, "[::1]", 8080, N, N, "/p", N, N, N, "http://[::1]:8080/p"},
        {"http://[2001:db8::1]/p", false, 'http', false, "[2001:db8::1]", 0, N, N, "/p", N, N, N,
         "http://[2001:db8::1]/p"},
        {"mailto:someone@example.com?subject=Hi there", false, 'mail', false, N, 0, N, N,
         "someone@example.com?subject=Hi there", N, N, N, "mailto:someone@example.com?subject=Hi there"},
        {"MAILTO:a@b", false, 'mail', false, N, 0, N, N, "a@b", N, N, N, "mailto:a@b"},
        {"file:///Users/x/a.html", false, 'file', true, N, 0, N, N, "/Users/x/a.html", N, N, N,
         "file:///Users/x/a.html"},
        {"editor://open?x", false, 'edit', true, N, 0, N, N, "open?x", N, N, N, "editor://open?x"},
        {"news:comp.lang.c", false, 'news', false, N, 0, N, N, "comp.lang.c", N, N, N, "news:comp.lang.c"},
        {"javascript:alert(1)", false, 'javs', false, N, 0, N, N, "alert(1)", N, N, N, "javascript:alert(1)"},
        {"http://h/a b?c d#e f", true, 'http', false, "h", 0, N, N, "/a%20b", "c%20d", N, "e%20f",
         "http://h/a%20b?c%20d#e%20f"},
        {"http://\u4F8B\u3048.jp/\u30D1\u30B9", true, 'http', false, "\u4F8B\u3048.jp", 0, N, N,
         "/%E3%83%91%E3%82%B9", N, N, N, "http://\u4F8B\u3048.jp/%E3%83%91%E3%82%B9"},
        {"mailto:a b@c", true, 'mail', false, N, 0, N, N, "a%20b@c", N, N, N, "mailto:a%20b@c"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        OSStatus err = 1;
        URL url(String(c.text), c.escape, &err);
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(Code(url.GetScheme()), Code(c.scheme));
        EXPECT_EQ(url.IsLocalReference(), c.local);
        EXPECT_EQ(UTF8(url.GetHost()), c.host);
        EXPECT_EQ(url.GetPort(), c.port);
        EXPECT_EQ(UTF8(url.GetUser()), c.user);
        EXPECT_EQ(UTF8(url.GetPassword()), c.password);
        EXPECT_EQ(UTF8(url.GetPath()), c.path);
        EXPECT_EQ(UTF8(url.GetQuery()), c.query);
        EXPECT_EQ(UTF8(url.GetExtra()), c.extra);
        EXPECT_EQ(UTF8(url.GetFragment()), c.fragment);
        EXPECT_EQ(UTF8(url.GetString(kURLPartsAllButPassword | kURLPartPassword)), c.written);
    }
}

TEST(URLValue, WritesOnlyThePartsAskedFor) {
    NSAutoreleasePool pool;
    URL url(NSSTR("ftp://user:secret@host:2121/dir/f"), false);
    const struct {
        UInt32 parts;
        const char* written;
    } cases[] = {
        {kURLPartScheme | kURLPartUserInfo | kURLPartPassword | kURLPartHostAndPort, "ftp://user:secret@host:2121/dir/f"},
        {kURLPartsAllButPassword, "ftp://user:@host:2121/dir/f"},
        {kURLPartScheme | kURLPartHostAndPort, "ftp://host:2121/dir/f"},
        {kURLPartHostAndPort, "host:2121/dir/f"},
        {0, "/dir/f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTF8(url.GetString(c.parts)), c.written);

    // A web address without a host has no scheme prefix; a relative path
    // after a host gets its slash.
    URL relative(kURLSchemeHTTP);
    relative.SetPath(NSSTR("a/b.html"), false);
    EXPECT_EQ(UTF8(relative.GetString(kURLPartsAllButPassword)), "a/b.html");
    relative.SetHost(NSSTR("example.org"));
    EXPECT_EQ(UTF8(relative.GetString(kURLPartsAllButPassword)), "http://example.org/a/b.html");
}

TEST(URLValue, ReportsEmptyTextAndStartsBlank) {
    NSAutoreleasePool pool;
    OSStatus err = noErr;
    URL empty(NSSTR(""), true, &err);
    EXPECT_EQ(err, paramErr);
    URL none(nullptr, true, &err);
    EXPECT_EQ(err, paramErr);

    URL blank;
    EXPECT_EQ(blank.GetScheme(), OSType(kURLSchemeUnknown));
    EXPECT_EQ(blank.GetHost(), nullptr);
    EXPECT_EQ(blank.GetPath(), nullptr);
    EXPECT_EQ(blank.GetPort(), 0);
    EXPECT_FALSE(blank.IsLocalReference());

    blank.SetHost(nullptr);
    ASSERT_TRUE(blank.GetHost());
    EXPECT_EQ(blank.GetHost()->length(), 0);
}

TEST(URLValue, SettersEscapeByScheme) {
    NSAutoreleasePool pool;
    URL web(kURLSchemeHTTP);
    web.SetPath(NSSTR("/a b?x#y#z"), true);
    EXPECT_EQ(UTF8(web.GetPath()), "/a%20b?x#y%23z");
    web.SetFragment(NSSTR("a#b"), true);
    EXPECT_EQ(UTF8(web.GetFragment()), "a%23b");

    URL mail(kURLSchemeMail);
    mail.SetPath(NSSTR("a?b@c?subject=x?y"), true);
    EXPECT_EQ(UTF8(mail.GetPath()), "a%3Fb@c?subject=x?y");

    URL ftp(kURLSchemeFTP);
    ftp.SetPath(NSSTR("a?b#c"), true);
    EXPECT_EQ(UTF8(ftp.GetPath()), "a?b%23c");
}

TEST(URLValue, CopiesAreIndependent) {
    NSAutoreleasePool pool;
    URL original(NSSTR("http://user@h:81/p?q#f"), false);
    URL copy(original);
    original.SetPath(NSSTR("/changed"), false);
    EXPECT_EQ(UTF8(copy.GetPath()), "/p");
    EXPECT_EQ(copy.GetPort(), 81);
    URL assigned;
    assigned = copy;
    copy.SetQuery(nullptr, false);
    EXPECT_EQ(UTF8(assigned.GetQuery()), "q");
    // User information is read for FTP-like schemes only.
    EXPECT_EQ(UTF8(assigned.GetHost()), "user@h");
    EXPECT_EQ(UTF8(assigned.GetString(kURLPartsAllButPassword)), "http://user@h:81/p?q#f");
}

TEST(URLPercentEscaping, EscapesByMode) {
    NSAutoreleasePool pool;
    const struct {
        const char16_t* text;
        UInt8 mode;
        const char16_t* escaped;
    } cases[] = {
        {u"a?b=c&d:e#f#g h \u00E9", kURLEscapeWebMode, u"a?b=c&d:e#f%23g%20h%20%C3%A9"},
        {u"%41 %4G %4 %", kURLEscapeWebMode, u"%41%20%254G%20%254%20%25"},
        {u"a&#38;b#c", kURLEscapeWebMode, u"a&#38;b%23c"},
        {u"p#f?q", kURLEscapeWebMode, u"p#f?q"},
        {u"a?b#c", 0, u"a?b%23c"},
        {u"a&#b", 0, u"a&#b"},
        {u"a/b@c", 0, u"a/b@c"},
        {u"a/b", kURLEscapeSlash, u"a%2Fb"},
        {u"a@b", kURLEscapeAt, u"a%40b"},
        {u"%41", kURLEscapeEveryPercent, u"%2541"},
        {u"a#b%41;c=d?e", kURLEscapeMarksAndPercent, u"a%23b%2541%3Bc%3Dd%3Fe"},
        {u"a&#b", kURLEscapeMarksAndPercent, u"a&%23b"},
        {u"a;b=c?d#e", kURLEscapeQueryMarks, u"a%3Bb%3Dc%3Fd%23e"},
        {u"a?b@c.com?subject=x?y", kURLEscapeMailMode, u"a%3Fb@c.com?subject=x?y"},
        {u"a?b@c", kURLEscapeMailMode, u"a%3Fb@c"},
        {u" \"<>[\\]^`{|}", 0, u"%20%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"},
        {u"!$&'()*+,-.:~_", 0, u"!$&'()*+,-.:~_"},
        {u"\t\u007F\u0000", 0, u"%09%7F%00"},
        {u"\U0001F600", 0, u"%F0%9F%98%80"},
        {u"a\xD83D", 0, u"a%EF%BF%BD"},
        {u"\xD83D" u"b", 0, u"%EF%BF%BD%62"},
        {u"\xD83D\xD83D", 0, u"%EF%BF%BD%EF%BF%BD"},
        {u"\xDE00x", 0, u"%EF%BF%BDx"},
        {u"a&b<c", kURLEscapeEncodeEntities, u"a&amp;b%3Cc"},
        {u"", kURLEscapeWebMode, u""},
    };
    for (const auto& c : cases) {
        std::u16string text(c.text);
        if (text == u"\t\u007F")
            text.push_back(u'\0');
        NSString* escaped = PercentEscapeURLText(NSStringWithU16(text), c.mode);
        ASSERT_TRUE(escaped);
        EXPECT_EQ(std::u16string(escaped->view()), std::u16string(c.escaped)) << UTF8(NSStringWithU16(text));
    }

    // A lead surrogate before U+0000 stands alone.
    std::u16string lead = u"\xD83D";
    lead.push_back(u'\0');
    EXPECT_EQ(std::u16string(PercentEscapeURLText(NSStringWithU16(lead), 0)->view()), u"%EF%BF%BD%00");
    EXPECT_EQ(PercentEscapeURLText(nullptr, 0)->length(), 0);
}

TEST(URLPercentEscaping, TellsWhetherEscapingChangesTheText) {
    NSAutoreleasePool pool;
    EXPECT_FALSE(URLTextNeedsEscaping(NSSTR("abc/def?x=1"), kURLEscapeWebMode));
    EXPECT_TRUE(URLTextNeedsEscaping(NSSTR("a b"), kURLEscapeWebMode));
    EXPECT_FALSE(URLTextNeedsEscaping(NSSTR("%41"), 0));
    EXPECT_TRUE(URLTextNeedsEscaping(NSSTR("%41"), kURLEscapeEveryPercent));
    EXPECT_TRUE(URLTextNeedsEscaping(NSSTR("a&b"), kURLEscapeEncodeEntities));
    EXPECT_FALSE(URLTextNeedsEscaping(nullptr, 0));
}

TEST(URLPercentEscaping, DisplayStringsDecodeEntitiesThenEscapes) {
    NSAutoreleasePool pool;
    EXPECT_EQ(UTF8(DisplayStringForURLText(NSSTR("caf%C3%A9&amp;x%20y"))), "caf\u00E9&x y");
    EXPECT_EQ(UTF8(DisplayStringForURLText(NSSTR("a&amp b"))), "a&amp b");  // strict entities
    EXPECT_EQ(UTF8(DisplayStringForURLText(NSSTR("bad%FFbyte"))), "bad%FFbyte");
    EXPECT_EQ(DisplayStringForURLText(nullptr), nullptr);
    // Escaping and the display form are inverse for the text itself.
    NSString* text = NSSTR("/\u00FCber uns/\u4F8B?q=1#\U0001F600");
    EXPECT_EQ(UTF8(DisplayStringForURLText(PercentEscapeURLText(text, kURLEscapeWebMode))), UTF8(text));
}

class LinkResolution : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::MakeTemporaryFolder("links");
        existing = folder / "a page.html";
        std::ofstream(existing) << "<html></html>";
    }

    std::filesystem::path folder;
    std::filesystem::path existing;
    UInt8 scratch[kLinkResolutionScratchSize];
};

TEST_F(LinkResolution, ResolvesLocalFileLinks) {
    NSAutoreleasePool pool;
    memset(scratch, 0xAA, sizeof scratch);
    URL link(String("file://" + existing.string()), true);
    OSStatus err = 99;
    UInt32 flags = 99;
    NSURL* url = LocalFileURLForLink(&link, nullptr, &err, &flags, scratch);
    ASSERT_TRUE(url);
    EXPECT_EQ(UTF8(url->path()), existing.string());
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(flags, 0u);
    for (UInt8 byte : scratch)
        ASSERT_EQ(byte, 0);

    URL editorLink(String("editor://" + existing.string()), true);
    EXPECT_TRUE(LocalFileURLForLink(&editorLink, nullptr, &err, &flags, scratch));

    URL missing(String("file://" + (folder / "gone.html").string()), true);
    EXPECT_EQ(LocalFileURLForLink(&missing, nullptr, &err, &flags, scratch), nullptr);
    EXPECT_EQ(flags, UInt32(kLinkFileNotFound));
    EXPECT_EQ(err, noErr);

    // Not escaped, the space makes no valid URL: not found either.
    URL unescaped(String("file://" + existing.string()), false);
    EXPECT_EQ(LocalFileURLForLink(&unescaped, nullptr, &err, &flags, scratch), nullptr);
    EXPECT_EQ(flags, UInt32(kLinkFileNotFound));
}

TEST_F(LinkResolution, LeavesOtherLinksAlone) {
    NSAutoreleasePool pool;
    LinkResolutionContext context;
    URL server(NSSTR("http://www.example.com/"), false);
    context.SetServerURL(&server);

    const struct {
        const char* link;
        UInt32 flags;
        bool statusCleared;
    } cases[] = {
        {"mailto:a@b.c", 0, false},
        {"news:comp.lang.c", 0, false},
        {"javascript:go()", 0, false},
        {"http://other.example.org/x.html", kLinkNotLocalFile, false},
        {"ftp://www.example.com/x", kLinkNotLocalFile, false},
        {"http://WWW.Example.COM/x.html", kLinkNotLocalFile, true},  // the server's host: local, but no file
        {"index.html", kLinkNotLocalFile, true},                       // a relative web address
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        URL link(String(c.link), true);
        OSStatus err = 77;
        UInt32 flags = 77;
        memset(scratch, 0xAA, 4);
        EXPECT_EQ(LocalFileURLForLink(&link, &context, &err, &flags, scratch), nullptr);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(err, c.statusCleared ? noErr : 77);
        EXPECT_EQ(scratch[0] | scratch[1], 0);  // the first unit
        EXPECT_EQ(scratch[2], c.statusCleared ? 0 : 0xAA);
    }

    // Without a server (or one without a host) every web link is local.
    LinkResolutionContext noServer;
    URL web(NSSTR("http://anywhere.example/x"), true);
    OSStatus err = 77;
    UInt32 flags = 77;
    EXPECT_EQ(LocalFileURLForLink(&web, &noServer, &err, &flags, scratch), nullptr);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(flags, UInt32(kLinkNotLocalFile));
}

TEST(LinkResolutionContextTest, CopiesDeeplyAndClearsTheFlagWithAnEmptyName) {
    NSAutoreleasePool pool;
    LinkResolutionContext context;
    URL server(NSSTR("http://example.com/root"), false);
    context.SetServerURL(&server);
    NSObject* object = NSSTR("caller");
    context.SetCallerObject(object);
    context.SetName(NSSTR("site"));
    context.firstFlag = true;
    context.number = 5;

    LinkResolutionContext copy(context);
    ASSERT_TRUE(copy.GetServerURL());
    EXPECT_NE(copy.GetServerURL(), context.GetServerURL());
    EXPECT_EQ(UTF8(copy.GetServerURL()->GetHost()), "example.com");
    EXPECT_EQ(copy.GetCallerObject(), object);
    EXPECT_EQ(UTF8(copy.GetName()), "site");
    EXPECT_TRUE(copy.firstFlag);
    EXPECT_EQ(copy.number, 5);

    context.SetServerURL(nullptr);
    EXPECT_TRUE(copy.GetServerURL());
    copy.SetName(NSSTR(""));
    EXPECT_FALSE(copy.firstFlag);

    LinkResolutionContext assigned;
    assigned = copy;
    EXPECT_EQ(UTF8(assigned.GetServerURL()->GetPath()), "/root");
    EXPECT_FALSE(assigned.firstFlag);
}

}  // namespace
