#pragma once
// The shared drawing operations of the views: coordinate conversion between
// a window's content view and the screen, theme frames and arrows, filled
// and stroked rectangles, and theme metrics. Everything draws into the given
// context inside a save and restore of its state (StCGContextGStateSaver),
// and does nothing without a context. Main thread only.
//
// Contexts here are flipped as views are: y grows downward, so a Rect's top
// is its smallest y.

#include "Graphics/NSColor.h"
#include "Graphics/CGContext.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/Rect.h"

// Screen (global) points and rectangles and those of the window's content
// view; the value unchanged when the window has no content view.
HIPoint ConvertContentPointToScreen(WindowRef window, HIPoint point);
HIPoint ConvertScreenPointToContent(WindowRef window, HIPoint point);
Rect ConvertContentRectToScreen(WindowRef window, const Rect& rect);
Rect ConvertScreenRectToContent(WindowRef window, const Rect& rect);
// Truncated toward zero and clamped to 16 bits.
Point CGPointToQDPoint(CGPoint point);
CGRect QDRectToCGRect(const QDRect& rect);

// The theme's list-box frame around the rectangle.
void DrawListBoxFrame(const Rect& rect, ThemeDrawState state, CGContextRef context);
// The list view's row backgrounds: 56 for even rows, 57 for odd ones.
ThemeBrush AlternatingRowBrush(SInt32 row);
// Nothing for an empty rectangle; otherwise filled white and framed with the
// theme's square text-field frame.
void DrawWhiteTextFieldFrame(const Rect& rect, ThemeDrawState state, CGContextRef context);
// The theme's pop-up arrow in the rectangle.
void DrawThemePopupArrow(const Rect& rect, ThemeArrowOrientation orientation, ThemePopupArrowSize size,
                         ThemeDrawState state, CGContextRef context);

// Sides of a rectangle, as StrokeRectSides takes them.
enum : UInt32 {
    kStrokeTopSide = 1,
    kStrokeBottomSide = 2,
    kStrokeLeftSide = 4,
    kStrokeRightSide = 8,
};
// Strokes the chosen sides in one call: the top from (left + 0.5, top - 0.5)
// to (right - 0.5, top - 0.5), the bottom likewise at bottom + 0.5 (both half
// a point outside), the left from (left + 0.5, top + 0.5) to
// (left + 0.5, bottom - 0.5) and the right at right - 0.5 (both half a point
// inside). With a brush (not 0) that is the stroke; else the context's.
void StrokeRectSides(const Rect& rect, ThemeBrush brush, UInt32 sides, CGContextRef context);
void StrokeRectSidesWithColor(const Rect& rect, const NSColor* color, UInt32 sides, CGContextRef context);
// With a brush (not 0) filled with it, else with the context's fill.
void FillRectWithThemeBrush(const Rect& rect, ThemeBrush brush, CGContextRef context);
void FillRectWithColor(const Rect& rect, const NSColor* color, CGContextRef context);

// The theme metric, 0 when the theme does not know it.
SInt32 GetThemeMetricValue(ThemeMetric metric);
