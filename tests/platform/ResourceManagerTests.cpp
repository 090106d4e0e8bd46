// The Resource Manager over the main bundle's resource files, with the
// build's generated resources (the compiled scripting dictionary).

#include "CoreFoundation/CFBundle.h"
#include "CoreServices/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The name is the four type bytes, a hyphen, the signed number and ".rsrc". Letters, '#' and '.'
// stay as they are, while a space, a slash and the byte 0xA6 become %20, %2F and %A6. Escaping the
// slash keeps 'a/..' from turning into a path. For -1 the separator and the sign give two hyphens.
TEST(ResourceManager, NamesResourceFilesAfterTypeAndNumber) {
    struct Case {
        ResType type;
        ResID id;
        const char* name;
    };
    const Case cases[] = {
        {'aete', 0, "aete-0.rsrc"},
        {'STR#', 128, "STR#-128.rsrc"},
        {'snd ', -1, "snd%20--1.rsrc"},
        {'a/..', 2, "a%2F..-2.rsrc"},
        {0xA6526566, 3, "%A6Ref-3.rsrc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_ResourceFileName(c.type, c.id), c.name);
}

TEST(ResourceManager, ReadsTheGeneratedDictionaryAndTakesItBackOnce) {
    // Looked up through the bundle first, so that a missing build product fails here with a clear
    // message and not as a null handle below.
    CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("aete-0"), CFSTR("rsrc"), nullptr);
    ASSERT_NE(url, nullptr) << "the build's generated resources are not reachable through the main bundle";
    std::string path = _CFURLGetFileSystemPath(url);
    CFRelease(url);

    Handle resource = Get1Resource('aete', 0);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(ResError(), noErr);
    // The handle must hold the file's whole content, with no header added or removed.
    EXPECT_EQ(GetHandleSize(resource), Size(std::filesystem::file_size(path)));
    ReleaseResource(resource);
    EXPECT_EQ(ResError(), noErr);
    ReleaseResource(resource);  // not a resource any more
    EXPECT_EQ(ResError(), resNotFound);
}

TEST(ResourceManager, AMissingResourceOrAForeignHandleGivesResNotFound) {
    EXPECT_EQ(Get1Resource('aete', 31999), nullptr);
    EXPECT_EQ(ResError(), resNotFound);

    StHandle plain(NewHandle(8));
    ReleaseResource(plain.get());
    EXPECT_EQ(ResError(), resNotFound);
    // A refused handle must not be freed or resized, since its owner still uses it.
    EXPECT_EQ(GetHandleSize(plain.get()), 8);  // left alone
    ReleaseResource(nullptr);
    EXPECT_EQ(ResError(), resNotFound);
}

}  // namespace
