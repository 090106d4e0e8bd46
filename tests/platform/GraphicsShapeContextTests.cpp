/*
 * Checks two drawing foundations: HIShape regions and bitmap contexts that draw into memory owned
 * by the caller. The shape test combines two overlapping squares and compares bounds, point
 * queries and the enumerated rectangles, then grows and moves a mutable shape. The context test
 * first tries layouts that must be refused, then draws two fills and reads the pixel words
 * directly.
 */
#include "Graphics/CGContext.h"
#include "Graphics/HIShape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CGRect Bounds(HIShapeRef shape) {
    CGRect bounds;
    HIShapeGetBounds(shape, &bounds);
    return bounds;
}

TEST(HIShape, CombinesAndAnswersQueries) {
    CGRect a = CGRectMake(0, 0, 10, 10), b = CGRectMake(5, 5, 10, 10);
    HIShapeRef first = HIShapeCreateWithRect(&a);
    HIShapeRef second = HIShapeCreateWithRect(&b);
    HIShapeRef both = HIShapeCreateUnion(first, second);
    HIShapeRef overlap = HIShapeCreateIntersection(first, second);
    // What is left of the first square once the second is taken away is an L shape. The point (7,
    // 7) lies in the shared part from 5 to 10 and so is outside it.
    HIShapeRef rest = HIShapeCreateDifference(first, second);
    EXPECT_TRUE(CGRectEqualToRect(Bounds(both), CGRectMake(0, 0, 15, 15)));
    EXPECT_TRUE(CGRectEqualToRect(Bounds(overlap), CGRectMake(5, 5, 5, 5)));
    EXPECT_FALSE(HIShapeIsRectangular(both));
    EXPECT_TRUE(HIShapeIsRectangular(overlap));
    CGPoint inside{7, 7}, corner{12, 2};
    EXPECT_FALSE(HIShapeContainsPoint(rest, &inside));
    // (12, 2) is within the union's 15 by 15 bounds but in neither square, so the query must look
    // at the region and not just its bounds.
    EXPECT_FALSE(HIShapeContainsPoint(both, &corner));
    EXPECT_TRUE(HIShapeIntersectsRect(both, &b));

    std::vector<CGRect> rects;
    // The callback has no captures, so it converts to a plain function pointer; the vector reaches
    // it through refcon.
    HIShapeEnumerate(
        both, 0,
        [](int, HIShapeRef, const CGRect* rect, void* refcon) -> OSStatus {
            static_cast<std::vector<CGRect>*>(refcon)->push_back(*rect);
            return 0;
        },
        &rects);
    // Cut into horizontal bands, the union is x 0 to 10 for y 0 to 5, x 0 to 15 for y 5 to 10, and
    // x 5 to 15 for y 10 to 15.
    EXPECT_EQ(rects.size(), 3u);

    // Fractional rectangles widen to whole pixels.
    CGRect fraction = CGRectMake(0.5, 0.5, 1, 1);
    HIMutableShapeRef shape = HIShapeCreateMutable();
    EXPECT_TRUE(HIShapeIsEmpty(shape));
    // The edges at 0.5 and 1.5 move outwards to 0 and 2.
    EXPECT_EQ(HIShapeUnionWithRect(shape, &fraction), 0);
    EXPECT_TRUE(CGRectEqualToRect(Bounds(shape), CGRectMake(0, 0, 2, 2)));
    EXPECT_EQ(HIShapeOffset(shape, 3, 4), 0);
    EXPECT_TRUE(CGRectEqualToRect(Bounds(shape), CGRectMake(3, 4, 2, 2)));
    EXPECT_EQ(HIShapeUnionWithRect(nullptr, &fraction), -50);
    EXPECT_EQ(HIShapeCreateWithRect(nullptr), nullptr);
    for (HIShapeRef each : {first, second, both, overlap, rest, static_cast<HIShapeRef>(shape)})
        CFRelease(each);
}

TEST(CGBitmapContext, DrawsIntoItsPixelsAndRefusesOtherLayouts) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    const CGBitmapInfo info = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;
    // The refused calls ask in turn for 16 bits per component, rows of 12 bytes where four pixels
    // need 16, no colour space, and a width of zero.
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 16, 16, space, info), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 12, space, info), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 16, nullptr, info), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 0, 4, 8, 0, space, info), nullptr);

    std::vector<uint32_t> pixels(4 * 4, 0);
    CGContextRef context = CGBitmapContextCreate(pixels.data(), 4, 4, 8, 16, space, info);
    // The context goes on drawing after this release, so the caller needn't keep its own
    // reference.
    CGColorSpaceRelease(space);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(CGBitmapContextGetData(context), pixels.data());
    // Keeps the fills free of blended edges, so the pixels can be compared exactly.
    CGContextSetShouldAntialias(context, false);
    CGContextSaveGState(context);
    CGContextClipToRect(context, CGRectMake(0, 0, 2, 4));
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 4, 1));  // clipped to the left half
    // Drops the clip. Otherwise the blue fill would stop at x = 2 and the last pixel of its row
    // would stay zero.
    CGContextRestoreGState(context);
    CGContextTranslateCTM(context, 0, 2);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 4, 1));  // row 2, top-down coordinates
    CGContextRelease(context);
    // Read as a 32-bit word, a pixel is alpha, red, green, blue from the top byte down, so opaque
    // red is 0xFFFF0000.
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[1], 0xFFFF0000u);
    EXPECT_EQ(pixels[2], 0u);
    // Index 2 * 4 + 3 = 11 is the last column of row 2, reached only by a fill that is both moved
    // down and unclipped.
    EXPECT_EQ(pixels[2 * 4 + 3], 0xFF0000FFu);
    EXPECT_EQ(pixels[4], 0u);
}

}  // namespace
