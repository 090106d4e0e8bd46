#include "CoreServices/URLSchemeHandlers.h"
#include "foundation/URLRecognition.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using Finder = const UniChar* (*)(const UniChar*, int*);

// What the finder finds in text: the text of the find, or "<none>".
std::u16string Found(Finder find, const std::u16string& text) {
    int length = -1;
    const UniChar* start = find(reinterpret_cast<const UniChar*>(text.c_str()), &length);
    if (!start)
        return u"<none>";
    return std::u16string(reinterpret_cast<const char16_t*>(start), static_cast<size_t>(length));
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

struct Case {
    const char16_t* text;
    const char16_t* expected;
};

void ExpectFinds(Finder find, std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(Found(find, c.text), c.expected) << Narrow(c.text);
}

TEST(URLRecognition, SchemeURLs) {
    ExpectFinds(&FindSchemeURLInText,
                {
                    {u"see http://host/a_(b).html, then", u"http://host/a_(b).html"},
                    {u"(http://host/x)", u"http://host/x"},
                    {u"[http://host/[a]]", u"http://host/[a]"},
                    {u"go to https://example.com/path.", u"https://example.com/path"},
                    {u"go to https://example.com/a.b", u"https://example.com/a.b"},
                    {u"at ftp://host/x.txt.\nnext", u"ftp://host/x.txt."},  // a final "." goes only before a NUL or space
                    {u"<mailto:a@b.c>", u"mailto:a@b.c"},
                    {u"http://", u"<none>"},
                    {u"http:", u"<none>"},
                    {u"1abc:x", u"<none>"},
                    {u"nothing here", u"<none>"},
                    {u"std::vector", u"<none>"},        // no application handles "std"
                    {u"a:b http://h/", u"http://h/"},   // an unknown scheme is passed over
                    {u"http://h/100%", u"http://h/100%"},  // "%" not followed by two hex digits ends it after itself
                    {u"http://h/a%zzb", u"http://h/a%"},
                    {u"http://h/a%41b c", u"http://h/a%41b"},
                    {u"http://h/q?a=1&b=2 x", u"http://h/q?a=1&b=2"},
                });
}

TEST(URLRecognition, EnclosedURLsGoOnAfterALineBreak) {
    ExpectFinds(&FindSchemeURLInText,
                {
                    {u"\"http://host/a\n   b/c\"", u"http://host/a\n   b/c"},
                    {u"http://host/a\n   b/c\"", u"http://host/a"},
                    // a second break with only escapes since the first ends it at the first
                    {u"\"http://host/a\n%41\nb\"", u"http://host/a"},
                    // another character allows the next break again
                    {u"\"http://host/a\nb\nc\"", u"http://host/a\nb\nc"},
                    // nothing of the URL on the next line
                    {u"\"http://host/a\n\"", u"http://host/a"},
                });
}

TEST(URLRecognition, SchemesStartingXDashAreLearned) {
    EXPECT_FALSE(IsKnownURLScheme(CFSTR("x-quill-learned")));
    EXPECT_EQ(Found(&FindSchemeURLInText, u"open x-quill-learned:bar now"), u"x-quill-learned:bar");
    EXPECT_TRUE(IsKnownURLScheme(CFSTR("x-quill-learned")));
    EXPECT_EQ(Found(&FindSchemeURLInText, u"x-:bar"), u"<none>");  // too short
}

TEST(URLRecognition, SchemesWithAnInstalledHandlerAreAccepted) {
    const char* dataHome = getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const std::filesystem::path applications = std::filesystem::path(dataHome) / "applications" / "sub";
    std::filesystem::create_directories(applications);
    EXPECT_EQ(LSCopyAllHandlersForURLScheme(CFSTR("quilltestscheme")), nullptr);
    EXPECT_EQ(Found(&FindSchemeURLInText, u"quilltestscheme:thing"), u"<none>");
    {
        std::ofstream entry(applications / "viewer.desktop");
        entry << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %u\n"
                 "MimeType=text/plain;x-scheme-handler/QuillTestScheme;\n"
                 "[Other Group]\nMimeType=x-scheme-handler/quillother;\n";
    }
    std::ofstream(std::filesystem::path(dataHome) / "applications" / "gone.desktop")
        << "[Desktop Entry]\nHidden=true\nMimeType=x-scheme-handler/quillhidden;\n";
    // Writing into the folders is what the index notices.
    std::filesystem::last_write_time(std::filesystem::path(dataHome) / "applications",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(2));

    CFArrayRef handlers = LSCopyAllHandlersForURLScheme(CFSTR("quilltestscheme"));
    ASSERT_NE(handlers, nullptr);
    ASSERT_EQ(CFArrayGetCount(handlers), 1);
    EXPECT_EQ(CFStringCompare(static_cast<CFStringRef>(CFArrayGetValueAtIndex(handlers, 0)),
                              CFSTR("sub-viewer.desktop"), 0),
              kCFCompareEqualTo);
    CFRelease(handlers);
    EXPECT_EQ(LSCopyAllHandlersForURLScheme(CFSTR("quillother")), nullptr);
    EXPECT_EQ(LSCopyAllHandlersForURLScheme(CFSTR("quillhidden")), nullptr);

    EXPECT_EQ(Found(&FindSchemeURLInText, u"quilltestscheme:thing"), u"quilltestscheme:thing");
    EXPECT_TRUE(IsKnownURLScheme(CFSTR("quilltestscheme")));
}

TEST(URLRecognition, WebHosts) {
    ExpectFinds(&FindWebHostInText,
                {
                    {u"visit www.example.com.", u"www.example.com"},
                    {u"visit www.example.com. Then", u"www.example.com"},
                    {u"visit WWW.Example.com, then", u"WWW.Example.com"},
                    {u"wwwx", u"wwwx"},
                    {u"www.", u"<none>"},
                    {u"www. and more", u"<none>"},
                    {u"see web.de/x: here", u"web.de/x"},
                    {u"webx.de", u"<none>"},
                    {u"awww.example.com", u"<none>"},     // inside a word
                    {u"a.www.example.com", u"<none>"},
                    {u"(www.example.com)", u"www.example.com"},
                    {u"www.a.b\nnext", u"www.a.b"},       // never enclosed
                });
}

TEST(URLRecognition, EmailAddresses) {
    ExpectFinds(&FindEmailAddressInText,
                {
                    {u"write -john.doe@example.com.", u"john.doe@example.com"},
                    {u"write to john+tag@mail.example.org now", u"john+tag@mail.example.org"},
                    {u"_.bob@host", u"_.bob@host"},             // from the start: nothing dropped
                    {u"x (_.bob@host-.)", u"bob@host"},
                    {u"a@[192.168.0.1] b", u"a@[192.168.0.1]"},
                    {u"a@[192.168.1] b", u"<none>"},
                    {u"a@[1.2.3.4.5]", u"<none>"},
                    {u"@example.com", u"<none>"},
                    {u"a.@example.com", u"<none>"},
                    {u"a@-example.com", u"<none>"},
                    {u"first @x then b@y.z", u"b@y.z"},
                    {u"\u00e9t\u00e9@exemple.fr", u"\u00e9t\u00e9@exemple.fr"},
                });
}

TEST(URLRecognition, URLEndStopsAtTheNul) {
    const std::u16string text = u"http://host/a";
    const UniChar* start = reinterpret_cast<const UniChar*>(text.c_str());
    EXPECT_EQ(FindURLEnd(start, true), start + text.size());
    URLCandidate a{3, 1, nullptr}, b{5, 2, nullptr}, c{3, 9, nullptr};
    EXPECT_EQ(CompareURLCandidates(&a, &b), -1);
    EXPECT_EQ(CompareURLCandidates(&b, &a), 1);
    EXPECT_EQ(CompareURLCandidates(&a, &c), 0);
}

}  // namespace
