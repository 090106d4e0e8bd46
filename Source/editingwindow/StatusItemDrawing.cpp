/*
 * Draws the small images of the bar items from plain Core Graphics shapes and supplies their text,
 * width and menu helpers. A caller first turns its pressed and active flags into a
 * StatusImageState and an alpha, then passes both with a top-left corner. The drawing functions
 * add their offsets to that corner with y growing downwards, and bracket their work with a saved
 * graphics state, so colours and line widths do not leak into the caller's context. The functions
 * that create images or texts hand the reference to the caller.
 */
#include "editingwindow/StatusItemDrawing.h"

#include "foundation/ImageUtilities.h"
#include "foundation/CGContextUtilities.h"
#include "CoreFoundation/CFBundle.h"
#include "Graphics/CGContext.h"
#include "Graphics/CGImage.h"

#include "foundation/ObjectRef.h"
#include "foundation/ThemeText.h"
#include "windows/CStatusBarItem.h"

#include <cmath>

namespace {

// The grey of an image in its state (0 black, 1 white).
float ImageGray(StatusImageState state) {
    switch (state) {
        case StatusImageState::pressed:
            return 0.1f;
        case StatusImageState::dimmed:
            return 0.55f;
        // Leaves the switch for the return below, which also gives the function a result after the
        // last case.
        case StatusImageState::normal:
            break;
    }
    return 0.3f;
}

void SetGray(CGContextRef context, StatusImageState state, float fraction) {
    const float gray = ImageGray(state);
    // Fill and stroke get the same grey, so an image can mix filled and outlined parts without
    // setting colours again.
    CGContextSetRGBFillColor(context, gray, gray, gray, fraction);
    CGContextSetRGBStrokeColor(context, gray, gray, gray, fraction);
}

}  // namespace

CFStringRef CopyStatusItemText(CFStringRef key) {
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, CFSTR(""), nullptr);
}

void SetStatusItemHelpText(CStatusBarItem* item, CFStringRef key) {
    // The copied text is released when this function returns; the item is passed a borrowed
    // reference.
    auto text = Adopt(CopyStatusItemText(key));
    item->SetHelpText(text);
}

float StatusItemTextWidth(CFStringRef text, bool useCache) {
    // One point is added on top of the rounding as slack: a measured 41.2 gives 43, and an exact
    // 41 gives 42.
    return std::ceil(CStatusBarItem::MeasureText(text, useCache)) + 1;
}

void DrawStatusItemText(CFStringRef text, float left, float right, float baseline, bool active,
                        CGContextRef context) {
    // Written as a negated comparison so that an empty or reversed span is refused, and a NaN edge
    // too.
    if (!text || !context || !(left < right))
        return;
    ThemeTextSpec spec = MakeThemeTextSpec(active);
    spec.context = context;
    spec.left = left;
    spec.right = right;
    spec.baseline = baseline;
    spec.truncationPosition = kHIThemeTextTruncationEnd;
    DrawThemeText(text, &spec);
}

StatusImageState StatusImageStateFor(bool pressed, bool active) {
    // Pressed wins over the window's state, so a pressed image in an inactive window is darkened,
    // not dimmed.
    return pressed ? StatusImageState::pressed : active ? StatusImageState::normal : StatusImageState::dimmed;
}

float StatusImageFraction(bool active) { return active ? 0.75f : 0.4f; }

void DrawDocumentImage(float left, float top, StatusImageState state, float fraction, const float* tint,
                       CGContextRef context) {
    CGContextSaveGState(context);
    // A page with a folded corner.
    CGContextSetRGBFillColor(context, 1, 1, 1, fraction);
    // The page is painted first and the tint, outline and text lines go over it; another order
    // would hide them.
    CGContextFillRect(context, CGRectMake(left + 3, top + 1, 10, 14));
    if (tint) {
        CGContextSetRGBFillColor(context, tint[0], tint[1], tint[2], fraction);
        // The tint runs from left + 4 to left + 12 and down to top + 14, which just fills the
        // inside of the one-point outline and leaves a white strip at the top.
        CGContextFillRect(context, CGRectMake(left + 4, top + 5, 8, 9));
    }
    SetGray(context, state, fraction);
    CGContextSetLineWidth(context, 1);
    CGContextBeginPath(context);
    // Half-point coordinates make a one-point stroke cover whole points: the line at left + 3.5
    // fills left + 3 to left + 4. On whole coordinates it would straddle two columns and look
    // blurred.
    CGContextMoveToPoint(context, left + 3.5f, top + 1.5f);
    CGContextAddLineToPoint(context, left + 9.5f, top + 1.5f);
    CGContextAddLineToPoint(context, left + 12.5f, top + 4.5f);
    CGContextAddLineToPoint(context, left + 12.5f, top + 14.5f);
    CGContextAddLineToPoint(context, left + 3.5f, top + 14.5f);
    CGContextClosePath(context);
    CGContextStrokePath(context);
    // Three text lines, at top + 7, top + 9.5 and top + 12.
    for (int line = 0; line < 3; ++line)
        CGContextFillRect(context, CGRectMake(left + 5, top + 7 + 2.5f * float(line), 6, 1));
    CGContextRestoreGState(context);
}

void DrawPadlockImage(float left, float top, bool closed, StatusImageState state, float fraction,
                      CGContextRef context) {
    CGContextSaveGState(context);
    SetGray(context, state, fraction);
    // The body, and the shackle: closed it comes down on both sides, open
    // it stands up on the left only.
    CGContextFillRect(context, CGRectMake(left, top + 7, kPadlockImageWidth, 8));
    CGContextSetLineWidth(context, 2);
    CGContextBeginPath(context);
    // Closed, the legs stand at left + 3 and left + 9, centred on the 12-point body. Open, the
    // whole shackle moves 4 points to the right.
    const float shackleLeft = closed ? left + 3 : left + 7;
    CGContextMoveToPoint(context, shackleLeft, top + 7);
    CGContextAddLineToPoint(context, shackleLeft, top + 3);
    CGContextAddLineToPoint(context, shackleLeft + 6, top + 3);
    // The right leg of an open shackle ends at top + 5, 2 points above the body, which starts at
    // top + 7.
    CGContextAddLineToPoint(context, shackleLeft + 6, closed ? top + 7 : top + 5);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}

void DrawMarkerImage(float left, float top, StatusImageState state, CGContextRef context) {
    CGContextSaveGState(context);
    SetGray(context, state, 1);
    CGContextFillRect(context, CGRectMake(left + 2, top, 1.5f, 12));
    CGContextBeginPath(context);
    // The flag starts where the pole ends, at left + 2 + 1.5, so the two shapes meet without a
    // gap.
    CGContextMoveToPoint(context, left + 3.5f, top);
    CGContextAddLineToPoint(context, left + 11, top + 3);
    CGContextAddLineToPoint(context, left + 3.5f, top + 6);
    CGContextClosePath(context);
    CGContextFillPath(context);
    CGContextRestoreGState(context);
}

void DrawCounterpartImage(float left, float top, StatusImageState state, CGContextRef context) {
    CGContextSaveGState(context);
    SetGray(context, state, 1);
    CGContextSetLineWidth(context, 1);
    // With their strokes the two outlines cover 0 to 8 by 0 to 10 and 4 to 12 by 2 to 12, together
    // the full 12 x 12 square. Neither is filled, so both stay visible where they overlap.
    CGContextStrokeRect(context, CGRectMake(left + 0.5f, top + 0.5f, 7, 9));
    CGContextStrokeRect(context, CGRectMake(left + 4.5f, top + 2.5f, 7, 9));
    CGContextRestoreGState(context);
}

void DrawTextOptionsImage(float left, float top, StatusImageState state, float fraction, CGContextRef context) {
    CGContextSaveGState(context);
    SetGray(context, state, fraction);
    CGContextFillEllipseInRect(context, CGRectMake(left + 1, top + 1, 10, 10));
    // The hole is white painted over the disc, not a cut-out, so at a fraction below 1 some of the
    // grey shows through. Both circles are centred on (left + 6, top + 6).
    CGContextSetRGBFillColor(context, 1, 1, 1, fraction);
    CGContextFillEllipseInRect(context, CGRectMake(left + 4, top + 4, 4, 4));
    CGContextRestoreGState(context);
}

OSStatus AppendStatusMenuItem(MenuRef menu, CFStringRef text, MenuCommand command, MenuItemIndex* outItem) {
    return AppendMenuItemTextWithCFString(menu, text, 0, command, outItem);
}

CGImageRef CreateIconImage(IconRef icon) {
    if (!icon)
        return nullptr;
    return CreateImageByDrawing(16, 16, true, [icon](CGContextRef context, size_t width, size_t height) {
        PlotIconRefFlipped({context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), kAlignNone, kTransformNone,
                            RGBColor{}, icon});
    });
}

CGImageRef CreateDocumentIconImage() {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // A row size of 0 lets Core Graphics choose it. The context keeps its own reference to the
    // colour space, which is why the space can be released before the context is checked.
    CGContextRef context = CGBitmapContextCreate(nullptr, size_t(kDocumentImageWidth), size_t(kDocumentImageWidth), 8,
                                                 0, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (!context)
        return nullptr;
    DrawDocumentImage(0, 0, StatusImageState::normal, 1.0f, nullptr, context);
    // The image does not depend on the context's lifetime, so the context is released here and
    // only the image goes to the caller.
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return image;
}
