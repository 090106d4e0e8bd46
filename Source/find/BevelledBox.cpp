/*
 * Chooses three greys for the style, then paints both halves and strokes the frame last, so that
 * the fills cannot cover it.
 */
#include "find/BevelledBox.h"

namespace {

struct BevelGreys {
    float frame, firstHalf, secondHalf;  // of 255
};

BevelGreys GreysOfStyle(int style) {
    switch (style) {
        case 0:
            return {181, 249, 242};
        case 2:
            return {127, 175, 168};
        default:
            return {179, 250, 239};
    }
}

}  // namespace

void DrawBevelledBox(CGContextRef context, float x, float y, float width, float height, int style) {
    const BevelGreys greys = GreysOfStyle(style);
    CGContextSaveGState(context);
    CGContextSetGrayFillColor(context, greys.firstHalf / 255, 1);
    CGContextFillRect(context, CGRectMake(x, y, width, height / 2));
    CGContextSetGrayFillColor(context, greys.secondHalf / 255, 1);
    CGContextFillRect(context, CGRectMake(x, y + height / 2, width, height / 2));
    const float frame = greys.frame / 255;
    CGContextSetRGBStrokeColor(context, frame, frame, frame, 1);
    // The half-unit inset centres a line of width 1 inside the box: for x 0 and width 10 it runs
    // from 0.5 to 9.5 and covers 0 to 10.
    CGContextStrokeRect(context, CGRectMake(x + 0.5f, y + 0.5f, width - 1, height - 1));
    CGContextRestoreGState(context);
}
