/*
 * Checks that a buffer object retains its string, hands out the characters as UTF-16 and gives up
 * the string when it is replaced, cleared or destroyed. Retain counts are read around each step to
 * prove this.
 */
#include "foundation/CFStringCharacterBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CFStringCharacterBuffer, HoldsTheStringAndItsCharacters) {
    OSErr err = 1;
    CFStringCharacterBuffer none;
    EXPECT_EQ(none.GetCharacters(&err), nullptr);
    EXPECT_EQ(err, paramErr);

    CFStringRef empty = CFStringCreateWithUTF8("");
    {
        CFStringCharacterBuffer buffer(empty);
        err = 1;
        // An empty string still gives a non-null pointer; null is kept for a buffer without a
        // string.
        EXPECT_NE(buffer.GetCharacters(&err), nullptr);
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(buffer.GetLength(), 0);
    }
    CFRelease(empty);

    CFStringRef text = CFStringCreateWithUTF8("héllo");
    CFStringRef other = CFStringCreateWithUTF8("bye");
    {
        CFStringCharacterBuffer buffer(text);
        EXPECT_EQ(CFGetRetainCount(text), 2);
        const UniChar* chars = buffer.GetCharacters(&err);
        ASSERT_NE(chars, nullptr);
        EXPECT_EQ(std::u16string(chars, 5), u"héllo");
        EXPECT_EQ(buffer.GetCharacters(nullptr), chars);  // cached
        buffer.SetString(other);
        EXPECT_EQ(CFGetRetainCount(text), 1);
        EXPECT_EQ(buffer.GetLength(), 3);
        EXPECT_EQ(std::u16string(buffer.GetCharacters(&err), 3), u"bye");
        buffer.SetString(other);  // the same string again stays held
        EXPECT_EQ(CFGetRetainCount(other), 2);
        buffer.Clear();
        EXPECT_EQ(CFGetRetainCount(other), 1);
        EXPECT_EQ(buffer.GetCharacters(&err), nullptr);
        EXPECT_EQ(err, paramErr);
        // Set again so that the buffer holds a string at the end of the scope; the count of 1
        // afterwards shows that the destructor released it.
        buffer.SetString(other);
    }
    EXPECT_EQ(CFGetRetainCount(other), 1);
    CFRelease(text);
    CFRelease(other);
}

}  // namespace
