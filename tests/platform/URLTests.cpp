/*
 * Checks CFURL from parsing to file references: which texts are accepted, how they split into
 * components, how references resolve against a base, and how percent escapes are added and
 * removed. Most tests run a table of inputs through one or two calls and name the current input
 * with SCOPED_TRACE. Ownership is handled in two ways: Owned keeps an object alive while it is
 * being examined, and Text consumes a returned string and makes null an empty optional. The later
 * tests turn paths and raw bytes into URLs and back, and the last one uses real files.
 */
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// Owns one +1 reference for the length of a test step.
template <class T> struct Owned {
    // Takes over the caller's reference without retaining, so only results of Create or Copy
    // functions belong here. Null is accepted, which lets a test examine a refused URL.
    explicit Owned(T object) : fObject(object) {}
    ~Owned() {
        if (fObject)
            CFRelease(fObject);
    }
    // Copying is ruled out because two owners would release the same reference twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T get() const { return fObject; }
    explicit operator bool() const { return fObject != nullptr; }

private:
    T fObject;
};

// Releases the string it is given. A missing component becomes nullopt and an empty one "", a
// difference the tables rely on.
std::optional<std::string> Text(CFStringRef string) {
    if (!string)
        return std::nullopt;
    std::string text = CFStringGetUTF8(string);
    CFRelease(string);
    return text;
}

// Returns an owned URL, or null if the text is refused. The base is only borrowed and must be
// released by whoever made it.
CFURLRef MakeURL(const char* text, CFURLRef base = nullptr) {
    CFStringRef string = CFStringCreateWithUTF8(text);
    CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, string, base);
    CFRelease(string);
    return url;
}

std::string AbsoluteText(CFURLRef url) {
    // The string below belongs to this URL, so the text is copied while the owner is still in
    // scope.
    Owned<CFURLRef> absolute(CFURLCopyAbsoluteURL(url));
    return CFStringGetUTF8(CFURLGetString(absolute.get()));
}

const std::optional<std::string> kNone;

// The string lives until the surrounding autorelease pool drains, so a pool must be open before
// this is called.
NSString* AutoreleasedString(const std::string& text) {
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(CFStringCreateWithUTF8(text))));
}

// One input and the answer expected from each component function. An empty optional means that the
// component is absent; an absent port is -1.
struct ParseCase {
    const char* text;
    std::optional<std::string> scheme, user, password, host;
    SInt32 port;
    std::optional<std::string> path, strictPath, fileSystemPath, parameters, query, fragment;
};

TEST(CFURL, ParsesTheComponentsOfAURL) {
    const ParseCase cases[] = {
        {"http://user:pw@example.com:8080/a/b%20c;p?q=1#frag", "http", "user", "pw", "example.com", 8080, "/a/b%20c",
         "a/b%20c", "/a/b c", "p", "q=1", "frag"},
        {"ftp://host", "ftp", kNone, kNone, "host", -1, "", kNone, "", kNone, kNone, kNone},
        {"ftp://host/", "ftp", kNone, kNone, "host", -1, "/", "", "/", kNone, kNone, kNone},
        {"sftp://me@[::1]:22/home/me/", "sftp", "me", kNone, "::1", 22, "/home/me/", "home/me/", "/home/me", kNone,
         kNone, kNone},
        {"file:///tmp/a%20b/", "file", kNone, kNone, kNone, -1, "/tmp/a%20b/", "tmp/a%20b/", "/tmp/a b", kNone, kNone,
         kNone},
        {"mailto:someone@example.com", "mailto", kNone, kNone, kNone, -1, kNone, kNone, kNone, kNone, kNone, kNone},
        {"relative/path?x#y", kNone, kNone, kNone, kNone, -1, "relative/path", "relative/path", "relative/path",
         kNone, "x", "y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Owned<CFURLRef> url(MakeURL(c.text));
        // A null URL ends the test here, since every check below needs a real one.
        ASSERT_TRUE(url);
        EXPECT_EQ(Text(CFURLCopyScheme(url.get())), c.scheme);
        EXPECT_EQ(Text(CFURLCopyUserName(url.get())), c.user);
        EXPECT_EQ(Text(CFURLCopyPassword(url.get())), c.password);
        EXPECT_EQ(Text(CFURLCopyHostName(url.get())), c.host);
        EXPECT_EQ(CFURLGetPortNumber(url.get()), c.port);
        EXPECT_EQ(Text(CFURLCopyPath(url.get())), c.path);
        EXPECT_EQ(Text(CFURLCopyStrictPath(url.get(), nullptr)), c.strictPath);
        EXPECT_EQ(Text(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle)), c.fileSystemPath);
        EXPECT_EQ(Text(CFURLCopyParameterString(url.get(), nullptr)), c.parameters);
        EXPECT_EQ(Text(CFURLCopyQueryString(url.get(), nullptr)), c.query);
        EXPECT_EQ(Text(CFURLCopyFragment(url.get(), nullptr)), c.fragment);
    }
    Owned<CFURLRef> mail(MakeURL("mailto:someone@example.com"));
    // A mailto URL has no hierarchy, so all its text after the scheme is one resource specifier.
    EXPECT_FALSE(CFURLCanBeDecomposed(mail.get()));
    EXPECT_EQ(Text(CFURLCopyResourceSpecifier(mail.get())), "someone@example.com");
}

// Creation from a string is strict and answers null. The rows hold a space in the host, a
// malformed and a cut-off escape, a port above 65535, a letter in a port, raw non-ASCII bytes, a
// second '#', empty text and an unclosed bracket.
TEST(CFURL, RefusesTextThatIsNotAURL) {
    for (const char* text : {"http://a b/", "http://host/%zz", "http://host/%4", "http://host:99999/",
                             "http://host:8x/", "http://host/\xC3\xA9", "a#b#c", "", "http://[::1/"}) {
        SCOPED_TRACE(text);
        Owned<CFURLRef> url(MakeURL(text));
        EXPECT_FALSE(url);
    }
}

TEST(CFURL, ResolvesReferencesAgainstABaseAsRFC3986Says) {
    Owned<CFURLRef> base(MakeURL("http://a/b/c/d;p?q"));
    // The base path is "/b/c/d;p". For "../g" its last segment is dropped, leaving "/b/c/"; ".."
    // then removes "c/" and the result is "/b/g". Surplus ".." steps stop at the root, so
    // "../../../g" gives "/g". Dots are treated as steps only within the path: "g?y/./x" keeps
    // them in its query. A reference with its own scheme, such as "g:h", ignores the base.
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},          {"g", "http://a/b/c/g"},       {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"}, {"/g", "http://a/g"},        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"}, {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"}, {";x", "http://a/b/c/;x"},  {"g;x", "http://a/b/c/g;x"},
        {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"},      {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},    {"../g", "http://a/b/g"},      {"../..", "http://a/"},
        {"../../g", "http://a/g"}, {"../../../g", "http://a/g"}, {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},  {"g.", "http://a/b/c/g."},     {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"}, {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"}, {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"}, {"g#s/../x", "http://a/b/c/g#s/../x"},
    };
    for (const auto& [reference, expected] : cases) {
        SCOPED_TRACE(reference);
        Owned<CFURLRef> url(MakeURL(reference, base.get()));
        ASSERT_TRUE(url);
        EXPECT_EQ(AbsoluteText(url.get()), expected);
    }
    // A relative URL is not flattened when it is made: the host is looked up in the base, while
    // the path is still the reference's own.
    Owned<CFURLRef> relative(MakeURL("x/y", base.get()));
    EXPECT_EQ(Text(CFURLCopyHostName(relative.get())), "a");  // from the base
    EXPECT_EQ(Text(CFURLCopyPath(relative.get())), "x/y");    // its own
}

// Shared by the adding and the replacing test; the second has no use for alsoEscape and leaves it
// null. An empty expected value means that the conversion must return null.
struct EscapeCase {
    const char* text;
    const char* leave;
    const char* alsoEscape;
    CFStringEncoding encoding;
    std::optional<std::string> expected;
};

TEST(CFURL, AddsPercentEscapes) {
    // Characters legal in a URL, such as '/' and '?', stay unless alsoEscape lists them, and leave
    // exempts characters that would be escaped. A '%' is itself escaped, to "%25". The encoding
    // decides which bytes are written: é is C3 A9 in UTF-8, hence two escapes, but the single byte
    // 8E in Mac OS Roman.
    const EscapeCase cases[] = {
        {"a b/c?d", nullptr, nullptr, kCFStringEncodingUTF8, "a%20b/c?d"},
        {"a b/c?d", nullptr, "?", kCFStringEncodingUTF8, "a%20b/c%3Fd"},
        {"a b", " ", nullptr, kCFStringEncodingUTF8, "a b"},
        {"\xC3\xA9%\"<>", nullptr, nullptr, kCFStringEncodingUTF8, "%C3%A9%25%22%3C%3E"},
        {"\xC3\xA9", nullptr, nullptr, kCFStringEncodingMacRoman, "%8E"},
        {"\xE2\x98\x83", nullptr, nullptr, kCFStringEncodingMacRoman, kNone},  // no snowman in Mac OS Roman
        {"\xF0\x9F\x98\x80", nullptr, nullptr, kCFStringEncodingUTF8, "%F0%9F%98%80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Owned<CFStringRef> text(CFStringCreateWithUTF8(c.text));
        // A null list is passed on as null and not as an empty string.
        Owned<CFStringRef> leave(c.leave ? CFStringCreateWithUTF8(c.leave) : nullptr);
        Owned<CFStringRef> also(c.alsoEscape ? CFStringCreateWithUTF8(c.alsoEscape) : nullptr);
        EXPECT_EQ(Text(CFURLCreateStringByAddingPercentEscapes(kCFAllocatorDefault, text.get(), leave.get(),
                                                                also.get(), c.encoding)),
                  c.expected);
    }
}

TEST(CFURL, ReplacesPercentEscapes) {
    // Here leave names the characters whose escapes stay. An empty string therefore decodes
    // everything, "/" keeps "%2F" as it is, and null decodes nothing at all. Malformed escapes
    // give null, and so does "%C3" alone, which is only the first half of a UTF-8 character.
    const EscapeCase cases[] = {
        {"a%20b%2Fc", "", nullptr, kCFStringEncodingUTF8, "a b/c"},
        {"a%20b%2Fc", "/", nullptr, kCFStringEncodingUTF8, "a b%2Fc"},
        {"a%20b", nullptr, nullptr, kCFStringEncodingUTF8, "a%20b"},
        {"%C3%A9t%C3%A9", "", nullptr, kCFStringEncodingUTF8, "\xC3\xA9t\xC3\xA9"},
        {"%zz", "", nullptr, kCFStringEncodingUTF8, kNone},
        {"%C3", "", nullptr, kCFStringEncodingUTF8, kNone},
        {"%8E", "", nullptr, kCFStringEncodingMacRoman, "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Owned<CFStringRef> text(CFStringCreateWithUTF8(c.text));
        // Null and "" have opposite meanings for this function, so the difference must survive the
        // conversion.
        Owned<CFStringRef> leave(c.leave ? CFStringCreateWithUTF8(c.leave) : nullptr);
        EXPECT_EQ(Text(CFURLCreateStringByReplacingPercentEscapesUsingEncoding(kCFAllocatorDefault, text.get(),
                                                                              leave.get(), c.encoding)),
                  c.expected);
    }
}

TEST(CFURL, FileURLsKeepNamesWithSpacesPunctuationAndNonASCII) {
    Owned<CFStringRef> path(CFStringCreateWithUTF8("/tmp/a b/\xC3\xBC;x#y[1].txt"));
    Owned<CFURLRef> url(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.get(), kCFURLPOSIXPathStyle, false));
    ASSERT_TRUE(url);
    // The characters ';', '#', '[' and ']' are escaped as well; left bare, ';' would start
    // parameters and '#' a fragment, and the name would be cut short.
    EXPECT_EQ(CFStringGetUTF8(CFURLGetString(url.get())), "file:///tmp/a%20b/%C3%BC%3Bx%23y%5B1%5D.txt");
    EXPECT_EQ(Text(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle)), "/tmp/a b/\xC3\xBC;x#y[1].txt");
    EXPECT_EQ(Text(CFURLCopyLastPathComponent(url.get())), "\xC3\xBC;x#y[1].txt");
    EXPECT_EQ(Text(CFURLCopyPathExtension(url.get())), "txt");
    EXPECT_EQ(Text(CFURLCopyParameterString(url.get(), nullptr)), kNone);
    EXPECT_FALSE(CFURLHasDirectoryPath(url.get()));

    Owned<CFStringRef> folder(CFStringCreateWithUTF8("/tmp/folder"));
    // The last argument says that the path is a folder, which puts a trailing slash on the URL;
    // the file system path comes back without it.
    Owned<CFURLRef> folderURL(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, folder.get(), kCFURLPOSIXPathStyle, true));
    EXPECT_EQ(CFStringGetUTF8(CFURLGetString(folderURL.get())), "file:///tmp/folder/");
    EXPECT_TRUE(CFURLHasDirectoryPath(folderURL.get()));
    EXPECT_EQ(Text(CFURLCopyFileSystemPath(folderURL.get(), kCFURLPOSIXPathStyle)), "/tmp/folder");

    // A file name that is not UTF-8 survives as escapes.
    const char raw[] = "/tmp/\xFF\xFEname";
    // The size leaves out the literal's closing NUL, which is no part of the name.
    Owned<CFURLRef> rawURL(CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(raw), sizeof raw - 1, false));
    UInt8 buffer[64];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(rawURL.get(), true, buffer, sizeof buffer));
    // The comparison reads up to a NUL, so this also shows that the buffer is terminated.
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), raw);
    // Four bytes cannot hold the path, so the call must report failure.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(rawURL.get(), true, buffer, 4));
}

TEST(CFURL, RelativePathsAreRelativeToTheCurrentFolder) {
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The colon is deliberate: at the start of a relative reference "a:" could be taken for a
    // scheme, yet the path must come back unchanged.
    Owned<CFStringRef> path(CFStringCreateWithUTF8("a:b/c"));
    Owned<CFURLRef> url(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.get(), kCFURLPOSIXPathStyle, false));
    ASSERT_TRUE(url);
    // The URL keeps the current folder as its base, which is why the plain path stays relative and
    // only the full one begins with cwd.
    EXPECT_TRUE(CFURLGetBaseURL(url.get()));
    EXPECT_EQ(Text(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle)), "a:b/c");
    EXPECT_EQ(_CFURLGetFileSystemPath(url.get()), std::string(cwd) + "/a:b/c");
}

TEST(CFURL, AppendsAndDeletesPathComponentsAndExtensions) {
    Owned<CFURLRef> folder(MakeURL("file:///a/b/"));
    Owned<CFStringRef> name(CFStringCreateWithUTF8("c d"));
    // The name is given unescaped and its space becomes "%20"; false means that no slash is added
    // at the end.
    Owned<CFURLRef> child(CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folder.get(), name.get(), false));
    EXPECT_EQ(CFStringGetUTF8(CFURLGetString(child.get())), "file:///a/b/c%20d");
    Owned<CFStringRef> extension(CFStringCreateWithUTF8("txt"));
    Owned<CFURLRef> withExtension(CFURLCreateCopyAppendingPathExtension(kCFAllocatorDefault, child.get(), extension.get()));
    EXPECT_EQ(CFStringGetUTF8(CFURLGetString(withExtension.get())), "file:///a/b/c%20d.txt");
    Owned<CFURLRef> without(CFURLCreateCopyDeletingPathExtension(kCFAllocatorDefault, withExtension.get()));
    EXPECT_EQ(CFStringGetUTF8(CFURLGetString(without.get())), "file:///a/b/c%20d");

    // The parent always ends in a slash. A trailing slash belongs to the last component, so "c"
    // and "c/" have the same parent; the root is its own parent, and a query is kept.
    const std::pair<const char*, const char*> parents[] = {
        {"file:///a/b/c", "file:///a/b/"}, {"file:///a/b/c/", "file:///a/b/"}, {"file:///a", "file:///"},
        {"file:///", "file:///"},          {"http://h/x?q", "http://h/?q"},
    };
    for (const auto& [text, parent] : parents) {
        SCOPED_TRACE(text);
        Owned<CFURLRef> url(MakeURL(text));
        Owned<CFURLRef> up(CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, url.get()));
        EXPECT_EQ(CFStringGetUTF8(CFURLGetString(up.get())), parent);
    }
    Owned<CFURLRef> hidden(MakeURL("file:///a/.profile"));
    // A leading dot marks a hidden file and does not begin an extension.
    EXPECT_EQ(Text(CFURLCopyPathExtension(hidden.get())), kNone);
}

TEST(CFURL, MakesURLsFromBytesLeniently) {
    // Unlike creation from a string, this repairs its input: spaces and stray '%' signs are
    // escaped, while a valid "%20" is not escaped again. The byte 8E is é in Mac OS Roman, so it
    // ends up as the UTF-8 escapes "%C3%A9".
    const std::pair<const char*, const char*> cases[] = {
        {"file:///tmp/a b", "file:///tmp/a%20b"},
        {"file:///tmp/\xC3\xA9", "file:///tmp/%C3%A9"},
        {"file:///tmp/\x8E", "file:///tmp/%C3%A9"},  // not UTF-8: read as Mac OS Roman
        {"file:///tmp/100%", "file:///tmp/100%25"},
        {"file:///tmp/a%20b", "file:///tmp/a%20b"},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes);
        Owned<CFURLRef> url(CFURLCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes),
                                                 static_cast<CFIndex>(strlen(bytes)), kCFStringEncodingUTF8, nullptr));
        ASSERT_TRUE(url);
        EXPECT_EQ(CFStringGetUTF8(CFURLGetString(url.get())), expected);
        UInt8 buffer[64];
        CFIndex length = CFURLGetBytes(url.get(), buffer, sizeof buffer);
        // The text is built from the returned length, so no closing NUL is expected in the buffer.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(length)), expected);
        Owned<CFDataRef> data(CFURLCreateData(kCFAllocatorDefault, url.get(), kCFStringEncodingUTF8, true));
        ASSERT_TRUE(data);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data.get())),
                              static_cast<size_t>(CFDataGetLength(data.get()))),
                  expected);
    }
}

TEST(CFURL, ConvertsToAndFromFileReferences) {
    // The space in the folder and the ü in the file make every conversion below pass through
    // escapes.
    auto folder = testsupport::MakeTemporaryFolder("url ref");
    std::ofstream(folder / "file ü.txt") << "x";
    NSAutoreleasePool pool;
    NSURL* url = NSURL::fileURLWithPath(AutoreleasedString((folder / "file ü.txt").string()));
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileURL());
    FSRef ref;
    ASSERT_TRUE(CFURLGetFSRef(url, &ref));
    EXPECT_EQ(_FSRefGetPath(&ref), (folder / "file ü.txt").string());
    Owned<CFURLRef> back(CFURLCreateFromFSRef(kCFAllocatorDefault, &ref));
    // The way from URL to FSRef and back must end in an equal URL, not merely in the same path.
    EXPECT_TRUE(CFEqual(back.get(), url));

    NSURL* folderURL = NSURL::fileURLWithPath(AutoreleasedString(folder.string()));
    EXPECT_TRUE(folderURL->hasDirectoryPath());  // found to be a folder on disk
    NSURL* missing = folderURL->URLByAppendingPathComponent(NSSTR("missing"));
    // A URL may name an item that does not exist, but an FSRef needs one that does.
    EXPECT_FALSE(CFURLGetFSRef(missing, &ref));
    EXPECT_EQ(CFStringGetUTF8(missing->lastPathComponent()), "missing");
    EXPECT_EQ(CFStringGetUTF8(url->pathExtension()), "txt");
    EXPECT_EQ(CFStringGetUTF8(url->path()), (folder / "file ü.txt").string());
    EXPECT_EQ(CFStringGetUTF8(url->URLByDeletingLastPathComponent()->path()), folder.string());
}

}  // namespace
