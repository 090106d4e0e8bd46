#include "CoreFoundation/CFString.h"

#include <gtest/gtest.h>

namespace {

class Probe : public NSObject {
public:
    explicit Probe(int* deaths) : fDeaths(deaths) {}
    ~Probe() override { ++*fDeaths; }

private:
    int* fDeaths;
};

TEST(CFBase, RetainReleaseLifeCycle) {
    int deaths = 0;
    auto* probe = new Probe(&deaths);
    EXPECT_EQ(CFGetRetainCount(probe), 1);
    CFRetain(probe);
    EXPECT_EQ(CFGetRetainCount(probe), 2);
    CFRelease(probe);
    EXPECT_EQ(deaths, 0);
    probe->release();
    EXPECT_EQ(deaths, 1);
}

TEST(CFBase, AutoreleasePoolDrainsOnExit) {
    int deaths = 0;
    {
        NSAutoreleasePool pool;
        (new Probe(&deaths))->autorelease();
        {
            NSAutoreleasePool inner;
            (new Probe(&deaths))->autorelease();
        }
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(CFBase, ConstantStringsAreInternedAndImmortal) {
    CFStringRef a = CFSTR("héllo");
    EXPECT_EQ(a, CFSTR("héllo"));
    EXPECT_EQ(CFStringGetLength(a), 5);
    CFRelease(a);
    CFRelease(a);
    EXPECT_EQ(CFStringGetUTF8(a), "héllo");
    EXPECT_EQ(CFGetRetainCount(a), INT32_MAX);
}

TEST(CFBase, StringEqualityAndHashFollowTheUnits) {
    CFStringRef a = CFStringCreateWithUTF8("x\xF0\x9F\x98\x80y");
    CFStringRef b = CFStringCreateWithUTF8("x😀y");
    EXPECT_EQ(CFStringGetLength(a), 4);
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    EXPECT_EQ(CFStringGetUTF8(a), "x😀y");
    CFRelease(a);
    CFRelease(b);
}

}  // namespace
