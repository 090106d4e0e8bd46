#pragma once
// Small Core Graphics helpers of the interface: colours from the theme and
// from NSColor objects, and the rounded-rectangle path.

#include "Graphics/NSColor.h"
#include "Graphics/CGContext.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/Icons.h"

// The theme text colour as red, green and blue (0-1) and alpha 1.0; the
// theme's status (themeBadTextColorErr for an unknown colour) otherwise,
// with out untouched.
OSStatus GetThemeTextColorComponents(ThemeTextColor color, float out[4]);
// The theme text colour as the fill or stroke colour; the status of
// GetThemeTextColorComponents.
OSStatus CGContextSetFillColorWithThemeTextColor(CGContextRef context, ThemeTextColor color);
OSStatus CGContextSetStrokeColorWithThemeTextColor(CGContextRef context, ThemeTextColor color);

// The colour (in RGB) as the fill or stroke colour; nothing for nil.
void CGContextSetFillColorWithNSColor(CGContextRef context, const NSColor* color);
void CGContextSetStrokeColorWithNSColor(CGContextRef context, const NSColor* color);

// Adds to the current path: from the middle of the bottom edge (minimum y),
// arcs of the radius through the corners (max x, min y), (max x, max y),
// (min x, max y), (min x, min y), then a line back to the start. The path is
// not closed.
void CGContextAddRoundedRectPath(CGContextRef context, const CGRect* rect, float radius);

// What PlotIconRefFlipped plots, and where.
struct PlotIconRefFlippedParams {
    CGContextRef context;
    CGRect rect;
    IconAlignmentType alignment;
    IconTransformType transform;
    RGBColor labelColor;
    IconRef icon;
};
// paramErr without a context; otherwise, inside a save and restore of the
// state, the origin moved to (x, y + height) of the rect and the y axis
// turned, the icon plotted in the rect at origin 0 (PlotIconRefInContext with
// the alignment, transform and label colour, no flags) and its status
// answered. The icon thus stands upright in a flipped context.
OSStatus PlotIconRefFlipped(PlotIconRefFlippedParams params);
