/*
 * Feeds theme text colours, NSColor objects and icons to Core Graphics, and builds a
 * rounded-rectangle path. The fill and stroke setters of a pair share one helper that turns the
 * source into components, so both treat a colour alike. The theme setters answer a status and
 * leave the context's colour alone on failure; the NSColor setters answer nothing.
 */
#include "foundation/CGContextUtilities.h"

#include "foundation/NSColor-XQTextForms.h"
#include "foundation/StCGContextGStateSaver.h"

OSStatus GetThemeTextColorComponents(ThemeTextColor color, float out[4]) {
    RGBColor rgb;
    const OSStatus status = GetThemeTextColor(color, 32, true, &rgb);
    if (status != noErr)
        return status;
    // RGBColor channels have 16 bits, so dividing by 65535 maps the full value to exactly 1.0;
    // 32768 becomes just over 0.5.
    out[0] = float(rgb.red) / 65535.0f;
    out[1] = float(rgb.green) / 65535.0f;
    out[2] = float(rgb.blue) / 65535.0f;
    out[3] = 1.0f;
    return noErr;
}

OSStatus CGContextSetFillColorWithThemeTextColor(CGContextRef context, ThemeTextColor color) {
    float c[4];
    const OSStatus status = GetThemeTextColorComponents(color, c);
    if (status == noErr)
        CGContextSetRGBFillColor(context, c[0], c[1], c[2], c[3]);
    return status;
}

OSStatus CGContextSetStrokeColorWithThemeTextColor(CGContextRef context, ThemeTextColor color) {
    float c[4];
    const OSStatus status = GetThemeTextColorComponents(color, c);
    if (status == noErr)
        CGContextSetRGBStrokeColor(context, c[0], c[1], c[2], c[3]);
    return status;
}

namespace {

struct RGBA {
    CGFloat r = 0, g = 0, b = 0, a = 0;
};

// The conversion comes first because getRed needs a colour in an RGB space, which a grey or
// pattern colour is not. The colour must not be null; both callers check that.
RGBA ComponentsOf(const NSColor* color) {
    RGBA c;
    NSColorXQExtensions::colorByNormalizingToRGBColorSpace(color)->getRed(&c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace

void CGContextSetFillColorWithNSColor(CGContextRef context, const NSColor* color) {
    if (!color)
        return;
    const RGBA c = ComponentsOf(color);
    CGContextSetRGBFillColor(context, c.r, c.g, c.b, c.a);
}

void CGContextSetStrokeColorWithNSColor(CGContextRef context, const NSColor* color) {
    if (!color)
        return;
    const RGBA c = ComponentsOf(color);
    CGContextSetRGBStrokeColor(context, c.r, c.g, c.b, c.a);
}

void CGContextAddRoundedRectPath(CGContextRef context, const CGRect* rect, float radius) {
    if (!context || !rect)
        return;
    const CGFloat minX = CGRectGetMinX(*rect), maxX = CGRectGetMaxX(*rect);
    const CGFloat minY = CGRectGetMinY(*rect), maxY = CGRectGetMaxY(*rect);
    const CGFloat midX = CGRectGetMidX(*rect);
    // Starting between two corners leaves a straight run before the first arc.
    // CGContextAddArcToPoint draws a line from the current point to where its arc begins, and
    // these lines form the edges.
    CGContextMoveToPoint(context, midX, minY);
    CGContextAddArcToPoint(context, maxX, minY, maxX, maxY, radius);
    CGContextAddArcToPoint(context, maxX, maxY, minX, maxY, radius);
    CGContextAddArcToPoint(context, minX, maxY, minX, minY, radius);
    CGContextAddArcToPoint(context, minX, minY, midX, minY, radius);
    CGContextAddLineToPoint(context, midX, minY);
}

OSStatus PlotIconRefFlipped(PlotIconRefFlippedParams params) {
    if (!params.context)
        return paramErr;
    StCGContextGStateSaver saver(params.context);
    // For a rect at y 20 with height 30, the origin moves to y 50 and the axis turns, so the
    // icon's y 0 lands on 50 and its y 30 on 20: the same span, upside down.
    CGContextTranslateCTM(params.context, params.rect.origin.x, params.rect.origin.y + params.rect.size.height);
    CGContextScaleCTM(params.context, 1, -1);
    const CGRect atOrigin = CGRectMake(0, 0, params.rect.size.width, params.rect.size.height);
    return PlotIconRefInContext(params.context, &atOrigin, params.alignment, params.transform, &params.labelColor,
                                kPlotIconRefNormalFlags, params.icon);
}
