#include "foundation/Rect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectRect(const Rect& r, float top, float left, float bottom, float right) {
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.bottom, bottom);
    EXPECT_EQ(r.right, right);
}

void ExpectCGRect(const CGRect& r, CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    EXPECT_EQ(r.origin.x, x);
    EXPECT_EQ(r.origin.y, y);
    EXPECT_EQ(r.size.width, width);
    EXPECT_EQ(r.size.height, height);
}

TEST(Rect, ConvertsFromCGRectStandardising) {
    ExpectRect(Rect(CGRectMake(10, 20, 30, 40)), 20, 10, 60, 40);
    ExpectRect(Rect(CGRectMake(40, 60, -30, -40)), 20, 10, 60, 40);
    EXPECT_TRUE(Rect(CGRectNull).IsZero());
    EXPECT_TRUE(Rect(CGRectMake(NAN, 0, 5, 5)).IsZero());
    ExpectCGRect(Rect(20, 10, 60, 40).ToCGRect(), 10, 20, 30, 40);
}

TEST(Rect, SetTakesTheRectAsItStands) {
    Rect r;
    CGRect flipped = CGRectMake(40, 60, -30, -40);
    r.Set(&flipped);
    ExpectRect(r, 60, 40, 20, 10);
    EXPECT_TRUE(r.IsEmpty());
    r.Set(&CGRectNull);
    EXPECT_TRUE(r.IsZero());
    r = Rect(1, 2, 3, 4);
    r.Set(nullptr);
    EXPECT_TRUE(r.IsZero());
}

struct OverlapCase {
    Rect a;
    Rect b;
    Rect expected;
};

class RectIntersection : public testing::TestWithParam<OverlapCase> {};

TEST_P(RectIntersection, WithRectsAndCGRects) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(c.a.Intersection(c.b), c.expected);
    EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    EXPECT_EQ(c.a.Intersection(c.b.ToCGRect()), c.expected);
    // The same overlap as a CGRect; CGRectZero for none.
    CGRect asCG = c.a.CGIntersection(c.b);
    EXPECT_TRUE(c.expected.IsZero() ? CGRectEqualToRect(asCG, CGRectZero)
                                    : CGRectEqualToRect(asCG, c.expected.ToCGRect()));
    EXPECT_TRUE(CGRectEqualToRect(c.a.CGIntersection(c.b.ToCGRect()), asCG));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RectIntersection,
    testing::Values(OverlapCase{{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}},
                    OverlapCase{{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
                    // Touching along an edge: empty, but not the zero rect.
                    OverlapCase{{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 10, 10, 10}},
                    OverlapCase{{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}},
                    OverlapCase{{0, 0, 10, 10}, {10, 10, 20, 20}, {10, 10, 10, 10}},
                    OverlapCase{{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}},
                    OverlapCase{{0, 0, 10, 10}, {0, 11, 10, 20}, {0, 0, 0, 0}},
                    OverlapCase{{-5, -5, 5, 5}, {-10, -10, 0, 0}, {-5, -5, 0, 0}}));

TEST(Rect, IntersectionWithUnusualCGRects) {
    Rect r(0, 0, 10, 10);
    ExpectRect(r.Intersection(CGRectMake(8, 8, -4, -4)), 4, 4, 8, 8);  // standardised first
    EXPECT_TRUE(r.Intersection(CGRectNull).IsZero());
    EXPECT_TRUE(CGRectEqualToRect(r.CGIntersection(CGRectNull), CGRectZero));
    // Edges beyond float's range make an infinite top or left: no overlap.
    EXPECT_TRUE(Rect(-INFINITY, -INFINITY, 10, 10).Intersection(Rect(-INFINITY, -INFINITY, 5, 5)).IsZero());
}

TEST(Rect, UnionWithCGRect) {
    Rect r(0, 0, 10, 10);
    ExpectRect(r.Union(CGRectMake(5, 5, 10, 20)), 0, 0, 25, 15);
    ExpectRect(r.Union(CGRectMake(-1, 30, 2, -5)), 0, -1, 30, 10);
    ExpectRect(r.Union(CGRectNull), 0, 0, 10, 10);
    EXPECT_TRUE(r.Union(CGRectInfinite).IsZero());
}

TEST(Rect, EqualsAndContainsCGRects) {
    Rect r(20, 10, 60, 40);
    EXPECT_TRUE(r == CGRectMake(10, 20, 30, 40));
    EXPECT_TRUE(r == CGRectMake(40, 60, -30, -40));
    EXPECT_FALSE(r == CGRectMake(10, 20, 30, 41));
    EXPECT_FALSE(r.IsEqualTo(CGRectNull));
    EXPECT_TRUE(Rect(5, 5, 5, 9).IsEqualTo(CGRectNull));  // any empty rect

    EXPECT_TRUE(r.Contains(CGRectMake(10, 20, 30, 40)));
    EXPECT_TRUE(r.Contains(CGRectMake(15, 25, 5, 5)));
    EXPECT_TRUE(r.Contains(CGRectMake(20, 30, -5, -5)));
    EXPECT_FALSE(r.Contains(CGRectMake(5, 25, 10, 5)));
    EXPECT_FALSE(r.Contains(CGRectNull));
}

struct CornerCase {
    Rect rect;
    float v;
    float h;
    bool expected;
};

class RectCorner : public testing::TestWithParam<CornerCase> {};

TEST_P(RectCorner, Test) {
    EXPECT_EQ(GetParam().rect.CornerTest(GetParam().v, GetParam().h), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RectCorner,
                         testing::Values(CornerCase{{0, 0, 10, 10}, 0, 0, true}, CornerCase{{0, 0, 10, 10}, 5, 5, true},
                                         CornerCase{{0, 0, 10, 10}, 10, 5, false},
                                         CornerCase{{0, 0, 10, 10}, 0, 10, false},
                                         CornerCase{{0, 0, 10, 10}, -3, -3, true},
                                         CornerCase{{5, 5, 5, 5}, 5, 5, true}, CornerCase{{5, 5, 5, 5}, 6, 5, false},
                                         CornerCase{{5, 5, 5, 5}, 5, 6, false}));

TEST(Rect, StandardizesCGRectsInPlace) {
    CGRect r = CGRectMake(10, 10, -4, -6);
    EXPECT_TRUE(Rect::StandardizeCGRect(&r));
    ExpectCGRect(r, 6, 4, 4, 6);
    CGRect null = CGRectNull;
    EXPECT_FALSE(Rect::StandardizeCGRect(&null));
    EXPECT_TRUE(std::isinf(null.origin.x));
    EXPECT_FALSE(Rect::StandardizeCGRect(nullptr));
}

}  // namespace
