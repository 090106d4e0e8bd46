// Rectangles as text and back.

#include "AppKit/NSGeometryStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NSGeometryStrings, RectTextRoundTrips) {
    // Whole numbers are written without a decimal point, while 20.5 keeps its fraction.
    EXPECT_EQ(std::string(NSStringFromRect(NSMakeRect(10, 20.5, 300, 400))->UTF8String()), "{{10, 20.5}, {300, 400}}");
    EXPECT_EQ(std::string(NSStringFromRect(NSMakeRect(-1440, 0, 0, 0))->UTF8String()), "{{-1440, 0}, {0, 0}}");
    // Reading is lenient: a plus sign and an exponent are accepted, so 7e1 is 70, and numbers that
    // are absent count as 0, which leaves {{1, 2}} without a size.
    struct Case {
        const char* text;
        NSRect rect;
    } cases[] = {
        {"{{10, 20.5}, {300, 400}}", NSMakeRect(10, 20.5, 300, 400)},
        {"{{-5, +6}, {7e1, 8}}", NSMakeRect(-5, 6, 70, 8)},
        {"{{1, 2}}", NSMakeRect(1, 2, 0, 0)},
        {"no numbers", NSZeroRect},
        {"", NSZeroRect},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(CGRectEqualToRect(NSRectFromString(NSString::stringWithUTF8String(c.text)), c.rect)) << c.text;
    // A null string gives the zero rectangle.
    EXPECT_TRUE(CGRectEqualToRect(NSRectFromString(nullptr), NSZeroRect));
}

}  // namespace
