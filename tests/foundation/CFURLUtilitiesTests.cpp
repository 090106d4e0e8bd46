// URL utilities.

#include "foundation/CFURLUtilities.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// The rows change the case in the URL and in the asked scheme, so neither side can be compared as
// it stands. Asking the https URL for "http" shows that the whole scheme has to match, not just
// its beginning, and a relative URL has no scheme to match.
TEST(CFURLUtilitiesTest, SchemesCompareWithoutCase) {
    struct Case {
        const char* url;
        CFStringRef scheme;
        bool has;
    } cases[] = {
        {"file:///tmp/x", CFSTR("file"), true},
        {"FILE:///tmp/x", CFSTR("file"), true},
        {"file:///tmp/x", CFSTR("FiLe"), true},
        {"https://example.org/", CFSTR("file"), false},
        {"https://example.org/", CFSTR("http"), false},
        {"relative/path", CFSTR("file"), false},
    };
    for (const auto& c : cases) {
        CFStringRef text = CFStringCreateWithUTF8(c.url);
        CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, text, nullptr);
        ASSERT_NE(nullptr, url) << c.url;
        EXPECT_EQ(c.has, CFURLHasScheme(url, c.scheme)) << c.url;
        CFRelease(url);
        CFRelease(text);
    }
    EXPECT_FALSE(CFURLHasScheme(nullptr, CFSTR("file")));
}

namespace {

// A URL from text (+1 wrapped: released with the holder).
class TestURL {
public:
    explicit TestURL(const std::string& text) {
        CFStringRef string = CFStringCreateWithUTF8(text.c_str());
        fURL = CFURLCreateWithString(kCFAllocatorDefault, string, nullptr);
        CFRelease(string);
    }
    explicit TestURL(CFURLRef adopted) : fURL(adopted) {}
    ~TestURL() {
        if (fURL)
            CFRelease(fURL);
    }
    // A copy would hold the same pointer without a retain, and the two destructors would then
    // release one URL twice.
    TestURL(const TestURL&) = delete;
    TestURL& operator=(const TestURL&) = delete;
    // The pointer handed out is borrowed. A temporary holder lives to the end of the full
    // expression, so it covers the call it is an argument of, but not a later statement.
    operator CFURLRef() const { return fURL; }

private:
    CFURLRef fURL = nullptr;
};

// Uses up the reference it is given, so it fits only results the caller owns. Null becomes the
// text "(null)", which lets one string comparison cover both a value and a refusal.
std::string TakeText(CFStringRef text) {
    if (!text)
        return "(null)";
    std::string utf8 = CFStringGetUTF8(text);
    CFRelease(text);
    return utf8;
}

}  // namespace

TEST(CFURLUtilitiesTest, HostAndPortKeysAndDefaultPorts) {
    // Starts at 1 so that the noErr check proves the call wrote the status.
    OSStatus err = 1;
    EXPECT_EQ("host:21", TakeText(CFURLCopyHostAndPortKey(nullptr, TestURL("ftp://host:21/"), &err)));
    EXPECT_EQ(noErr, err);
    EXPECT_EQ("host", TakeText(CFURLCopyHostAndPortKey(nullptr, TestURL("ftp://host/"), &err)));
    EXPECT_EQ("(null)", TakeText(CFURLCopyHostAndPortKey(nullptr, TestURL("file:///tmp/x"), &err)));
    EXPECT_EQ(-4960, err);
    EXPECT_EQ(21, CFURLGetPortNumberWithDefault(TestURL("ftp://host/"), 21));
    EXPECT_EQ(2121, CFURLGetPortNumberWithDefault(TestURL("ftp://host:2121/"), 21));
}

TEST(CFURLUtilitiesTest, NamesInFoldersStayInsideTheFolder) {
    TestURL folder("file:///tmp/some%20folder/");
    struct Case {
        const char* name;
        const char* path;  // "(null)" when refused
    } cases[] = {
        {"a b.txt", "tmp/some folder/a b.txt"},  // the strict path: no leading "/"
        {"a/b", "tmp/some folder/a:b"},
        {"..", "(null)"},
        {".", "(null)"},
        {"", "(null)"},
    };
    // A slash in a name must not start a new path component: "a/b" is stored as "a:b" in the path,
    // and the display name turns it back into "a/b".
    for (const auto& c : cases) {
        CFStringRef name = CFStringCreateWithUTF8(c.name);
        CFURLRef url = CFURLCreateForNameInFolder(nullptr, folder, name, false);
        CFRelease(name);
        EXPECT_EQ(c.path, url ? TakeText(CFURLCreateUnescapedPath(nullptr, url)) : "(null)") << c.name;
        if (url) {
            EXPECT_EQ(c.name, TakeText(CFURLCopyDisplayLastPathComponent(url)));
            CFRelease(url);
        }
    }
    // The length is passed separately because a C string would end at the zero, leaving just "a",
    // which is no longer the name to be refused.
    const UniChar withNul[] = {'a', 0, 'b'};
    CFStringRef nul = CFStringCreateWithCharacters(nullptr, withNul, 3);
    EXPECT_EQ(nullptr, CFURLCreateForNameInFolder(nullptr, folder, nul, false));
    CFRelease(nul);
    EXPECT_EQ(nullptr, CFURLCreateForNameInFolder(nullptr, nullptr, CFSTR("x"), false));
}

TEST(CFURLUtilitiesTest, SameItemComparisonAndExistence) {
    char folderTemplate[] = "/tmp/ql-urls-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folderTemplate));
    std::string folder = folderTemplate;
    std::string file = folder + "/file.txt";
    FILE* made = std::fopen(file.c_str(), "w");
    ASSERT_NE(nullptr, made);
    std::fclose(made);
    std::string link = folder + "/link.txt";  // a second name of the same file
    // A hard link has its own path but shares the file's inode, so the match for it below cannot
    // come from cleaning up and comparing paths.
    ASSERT_EQ(0, ::link(file.c_str(), link.c_str()));

    TestURL direct("file://" + file);
    TestURL otherPath("file://" + folder + "/./file.txt");
    TestURL viaLink("file://" + link);
    TestURL missing("file://" + folder + "/missing.txt");
    EXPECT_TRUE(CFURLsReferToSameItem(direct, otherPath));
    EXPECT_TRUE(CFURLsReferToSameItem(direct, viaLink));
    EXPECT_FALSE(CFURLsReferToSameItem(direct, missing));
    EXPECT_FALSE(CFURLsReferToSameItem(TestURL("http://Host/x"), TestURL("http://host/x")));
    EXPECT_EQ(kCFCompareEqualTo, CFURLCompareURLs(direct, TestURL("file://" + file)));
    EXPECT_EQ(kCFCompareLessThan, CFURLCompareURLs(TestURL("http://a/"), TestURL("http://b/")));

    EXPECT_TRUE(CFURLIsExistingFile(direct, nullptr));
    EXPECT_FALSE(CFURLIsExistingFile(missing, nullptr));
    EXPECT_FALSE(CFURLIsExistingFile(TestURL("http://host/"), nullptr));

    // The caller owns the buffer and gives it back with free, not CFRelease. The bytes are the
    // URL's own text, so the escape "%20" is not decoded.
    char* bytes = CFURLAllocateBufferAndCopyToCString(TestURL("http://host/a%20b"), kCFStringEncodingUTF8);
    ASSERT_NE(nullptr, bytes);
    EXPECT_STREQ("http://host/a%20b", bytes);
    std::free(bytes);
    EXPECT_EQ(nullptr, CFURLAllocateBufferAndCopyToCString(nullptr, kCFStringEncodingUTF8));

    // Both names have to go first, since rmdir removes only an empty folder.
    unlink(link.c_str());
    unlink(file.c_str());
    rmdir(folderTemplate);
}
