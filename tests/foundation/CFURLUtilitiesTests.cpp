// URL utilities.

#include "foundation/CFURLUtilities.h"

#include <gtest/gtest.h>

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
