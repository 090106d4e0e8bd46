/*
 * Checks the rectangle functions of CGGeometry against small literal rectangles whose results can
 * be worked out by hand. Comparisons are exact, as the coordinates used are whole numbers or
 * halves. The cases centre on three conventions: a negative size means the same area measured from
 * the opposite corner, the null rectangle is distinct from an empty one, and the far edges lie
 * outside the area. The tests share no state and can run in any order.
 */
#include "Graphics/CGGeometry.h"

#include <gtest/gtest.h>

namespace {

// Compares the stored fields without standardizing, so a result that still has a negative size
// fails here even where CGRectEqualToRect would accept it.
void ExpectRect(CGRect r, CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    EXPECT_EQ(r.origin.x, x);
    EXPECT_EQ(r.origin.y, y);
    EXPECT_EQ(r.size.width, width);
    EXPECT_EQ(r.size.height, height);
}

TEST(CGGeometry, StandardizeAndEdges) {
    // Spans x from 10 - 4 = 6 to 10 and y from 20 - 5 = 15 to 20; the accessors below must answer
    // for that area although the fields stay flipped.
    CGRect flipped = CGRectMake(10, 20, -4, -5);
    ExpectRect(CGRectStandardize(flipped), 6, 15, 4, 5);
    EXPECT_EQ(CGRectGetMinX(flipped), 6);
    EXPECT_EQ(CGRectGetMaxX(flipped), 10);
    EXPECT_EQ(CGRectGetMinY(flipped), 15);
    EXPECT_EQ(CGRectGetMaxY(flipped), 20);
    EXPECT_EQ(CGRectGetMidX(flipped), 8);
    EXPECT_EQ(CGRectGetMidY(flipped), 17.5);
    EXPECT_EQ(CGRectGetWidth(flipped), 4);
    EXPECT_EQ(CGRectGetHeight(flipped), 5);
    EXPECT_TRUE(CGRectEqualToRect(flipped, CGRectMake(6, 15, 4, 5)));
    EXPECT_TRUE(CGRectIsNull(CGRectStandardize(CGRectNull)));
}

TEST(CGGeometry, EmptyNullAndInfinite) {
    EXPECT_TRUE(CGRectIsEmpty(CGRectZero));
    EXPECT_TRUE(CGRectIsEmpty(CGRectMake(1, 1, 0, 5)));
    EXPECT_TRUE(CGRectIsEmpty(CGRectNull));
    // A negative width still covers area, here x from 0 to 1; zero is what makes a rectangle
    // empty.
    EXPECT_FALSE(CGRectIsEmpty(CGRectMake(1, 1, -1, 5)));
    EXPECT_TRUE(CGRectIsNull(CGRectNull));
    EXPECT_FALSE(CGRectIsNull(CGRectZero));
    EXPECT_TRUE(CGRectIsInfinite(CGRectInfinite));
    EXPECT_FALSE(CGRectIsInfinite(CGRectZero));
    EXPECT_TRUE(CGRectEqualToRect(CGRectNull, CGRectNull));
    EXPECT_FALSE(CGRectEqualToRect(CGRectNull, CGRectZero));
}

TEST(CGGeometry, IntersectionAndUnion) {
    CGRect a = CGRectMake(0, 0, 10, 10);
    ExpectRect(CGRectIntersection(a, CGRectMake(5, 5, 10, 10)), 5, 5, 5, 5);
    ExpectRect(CGRectIntersection(a, CGRectMake(15, 5, -10, 10)), 5, 5, 5, 5);
    // Sharing an edge gives a zero-width rectangle, not null, yet the next check shows it does not
    // count as intersecting.
    ExpectRect(CGRectIntersection(a, CGRectMake(10, 0, 5, 5)), 10, 0, 0, 5);  // touching
    EXPECT_FALSE(CGRectIntersectsRect(a, CGRectMake(10, 0, 5, 5)));
    EXPECT_TRUE(CGRectIntersectsRect(a, CGRectMake(9, 0, 5, 5)));
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectMake(11, 0, 5, 5))));
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectNull)));

    // x runs from 0 to 25 and y from -5 to 10, hence 25 by 15.
    ExpectRect(CGRectUnion(a, CGRectMake(20, -5, 5, 5)), 0, -5, 25, 15);
    ExpectRect(CGRectUnion(CGRectNull, CGRectMake(3, 3, -1, 1)), 2, 3, 1, 1);
    ExpectRect(CGRectUnion(a, CGRectNull), 0, 0, 10, 10);
    EXPECT_TRUE(CGRectIsNull(CGRectUnion(CGRectNull, CGRectNull)));
}

TEST(CGGeometry, OffsetInsetAndContainment) {
    CGRect a = CGRectMake(0, 0, 10, 10);
    ExpectRect(CGRectOffset(a, 2, -3), 2, -3, 10, 10);
    ExpectRect(CGRectInset(a, 2, 3), 2, 3, 6, 4);
    ExpectRect(CGRectInset(a, -1, -1), -1, -1, 12, 12);
    // Taking 6 off both sides leaves 10 - 12 = -2, which must become null and not a flipped
    // rectangle.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(a, 6, 0)));
    EXPECT_TRUE(CGRectContainsPoint(a, CGPointMake(0, 0)));
    EXPECT_FALSE(CGRectContainsPoint(a, CGPointMake(10, 5)));
    // The inner rectangle ends at 2 + 8 = 10, so it may share the far edge although a point on
    // that edge is outside.
    EXPECT_TRUE(CGRectContainsRect(a, CGRectMake(2, 2, 8, 8)));
    EXPECT_FALSE(CGRectContainsRect(a, CGRectMake(2, 2, 9, 8)));
    EXPECT_TRUE(CGRectContainsRect(a, CGRectNull));
    EXPECT_FALSE(CGRectContainsRect(CGRectNull, a));
}

}  // namespace
