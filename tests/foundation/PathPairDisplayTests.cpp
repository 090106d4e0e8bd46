#include "foundation/PathPairDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Shown {
    int calls = 0;
    bool shortened = false;
    std::string display1, display2;
};

Shown Shorten(const char* path1, const char* path2) {
    Shown shown;
    ShortenPathPairForDisplay(NSString::stringWithUTF8String(path1), NSString::stringWithUTF8String(path2),
                              [&](bool shortened, NSString* display1, NSString* display2) {
                                  ++shown.calls;
                                  shown.shortened = shortened;
                                  shown.display1 = display1->UTF8String();
                                  shown.display2 = display2->UTF8String();
                              });
    return shown;
}

TEST(PathPairDisplay, KeepsTheDifferingFoldersVisible) {
    NSAutoreleasePool pool;
    const std::string home = getenv("HOME");
    const struct {
        std::string path1, path2;
        bool shortened;
        const char* display1;
        const char* display2;
    } cases[] = {
        {home + "/x/a/lib/deep/src/main.c", home + "/x/b/lib/deep/src/main.c", true, "~/x/a/…/src/main.c",
         "~/x/b/…/src/main.c"},
        {"~/p/a/src/main.c", "~/p/b/src/main.c", true, "~/p/a/src/main.c", "~/p/b/src/main.c"},
        {"a/main.c", "b/other.c", false, "a/main.c", "b/other.c"},
        {"/srv/one/x.txt", "/srv/two/x.txt", true, "one/x.txt", "two/x.txt"},  // the parents differ
        {"/a/b/c/d.txt", "/a/b/c/d.txt", true, "c/d.txt", "c/d.txt"},
        {"/q/r/s/t.txt", "/z/r/s/t.txt", true, "/q/…/s/t.txt", "/z/…/s/t.txt"},
        {"/w/lib/k.h", "/w/v/lib/k.h", true, "/w/lib/k.h", "/w/v/lib/k.h"},
        {"a.c", "/x/y/a.c", true, "a.c", "a.c"},
        {"/x/y/../z/a.c", "/x/w/z/a.c", true, "/x/z/a.c", "/x/w/z/a.c"},  // standardized first
    };
    for (const auto& c : cases) {
        Shown shown = Shorten(c.path1.c_str(), c.path2.c_str());
        EXPECT_EQ(shown.calls, 1);
        EXPECT_EQ(shown.shortened, c.shortened) << c.path1;
        EXPECT_EQ(shown.display1, c.display1) << c.path1;
        EXPECT_EQ(shown.display2, c.display2) << c.path2;
    }
}

}  // namespace
