// The CoreGraphics and QuickDraw geometry conversions: truncation toward
// zero, the low 16 bits kept, standardized rectangles, integer widths.

#include "foundation/GeometryConversions.h"

#include <gtest/gtest.h>

namespace {

TEST(GeometryConversions, RectanglesGoToSixteenBitsAndBack) {
    struct Case {
        CGRect rect;
        QDRect expected;
    };
    const Case cases[] = {
        {CGRectMake(10.7, 20.2, 5.5, 3.9), {20, 10, 24, 16}},
        {CGRectMake(10, 10, -4, -2), {8, 6, 10, 10}},
        {CGRectMake(40000.0, -2.9, 1, 1), {-2, -25536, -1, -25535}},
        {CGRectMake(-0.5, 65536.0 + 3.0, 0, 0), {3, 0, 3, 0}},
    };
    for (const Case& row : cases) {
        const QDRect got = CGRectToQDRect(&row.rect);
        EXPECT_EQ(got, row.expected) << row.rect.origin.x << "," << row.rect.origin.y;
    }
    const QDRect backwards{5, 7, 2, 3};
    const CGRect made = CGRectFromQDRect(&backwards);
    EXPECT_EQ(made.origin.x, 7);
    EXPECT_EQ(made.origin.y, 5);
    EXPECT_EQ(made.size.width, -4);
    EXPECT_EQ(made.size.height, -3);
    CGRect out{};
    EXPECT_EQ(QDRectToCGRect(&backwards, &out), &out);
    EXPECT_EQ(out.size.width, -4);
    const QDRect wide{-32768, -32768, 32767, 32767};
    EXPECT_EQ(CGRectFromQDRect(&wide).size.width, 65535) << "the difference is taken before it becomes a float";
}

TEST(GeometryConversions, PointsSwapTheirOrderAndWrap) {
    const CGPoint point = CGPointMake(40000.0, -7.8);
    const Point qd = CGPointToQDPoint(&point);
    EXPECT_EQ(qd.v, -7);
    EXPECT_EQ(qd.h, -25536);
    const Point back{3, -4};
    const CGPoint made = QDPointToCGPoint(&back);
    EXPECT_EQ(made.x, -4);
    EXPECT_EQ(made.y, 3);
}

}  // namespace
