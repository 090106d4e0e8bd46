/*
 * Converts between screen and content coordinates and draws theme parts, fills and edge lines into
 * a given context. Screen conversions go through the window's root view, whose origin is taken to
 * be the corner of the structure region. Rectangle conversions build on the point conversions, and
 * the coloured stroke sets the context's colour and then reuses the brush version with brush 0.
 * Functions that change the fill or stroke hold a state saver, so the caller's settings come back
 * on return.
 */
#include "foundation/DrawingUtilities.h"

#include "HIToolbox/HIView.h"
#include "foundation/CGContextUtilities.h"
#include "foundation/StCGContextGStateSaver.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The window's root and content views, false when it has none.
bool FindViews(WindowRef window, HIViewRef* root, HIViewRef* content) {
    *root = HIViewGetRoot(window);
    *content = nullptr;
    return *root && HIViewFindByID(*root, kHIViewWindowContentID, content) == noErr && *content;
}

// The global position of the root view's origin (the structure's corner).
HIPoint RootOrigin(WindowRef window) {
    QDRect structure;
    // With no bounds the origin counts as (0, 0), so screen points are then treated as root
    // points.
    if (GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr)
        return {0, 0};
    return {CGFloat(structure.left), CGFloat(structure.top)};
}

HIRect HIRectOf(const Rect& rect) { return rect.ToCGRect(); }

}  // namespace

HIPoint ConvertScreenPointToContent(WindowRef window, HIPoint point) {
    HIViewRef root = nullptr;
    HIViewRef content = nullptr;
    if (!FindViews(window, &root, &content))
        return point;
    const HIPoint origin = RootOrigin(window);
    // Screen to root is a plain shift; HIView then does root to content. With the structure corner
    // at (100, 50), screen point (130, 90) is (30, 40) in the root.
    HIPoint converted = {point.x - origin.x, point.y - origin.y};
    // On failure the original point goes back, not the half-converted one.
    if (HIViewConvertPoint(&converted, root, content) != noErr)
        return point;
    return converted;
}

HIPoint ConvertContentPointToScreen(WindowRef window, HIPoint point) {
    HIViewRef root = nullptr;
    HIViewRef content = nullptr;
    if (!FindViews(window, &root, &content))
        return point;
    HIPoint converted = point;
    if (HIViewConvertPoint(&converted, content, root) != noErr)
        return point;
    // The reverse order of the other direction: the view conversion first, then the shift by the
    // window's corner.
    const HIPoint origin = RootOrigin(window);
    return {converted.x + origin.x, converted.y + origin.y};
}

Rect ConvertContentRectToScreen(WindowRef window, const Rect& rect) {
    // Only the top left corner is converted and the size is carried over. Rect takes top, left,
    // bottom, right, hence y before x.
    const HIPoint topLeft = ConvertContentPointToScreen(window, {rect.left, rect.top});
    return Rect(float(topLeft.y), float(topLeft.x), float(topLeft.y) + (rect.bottom - rect.top),
                float(topLeft.x) + (rect.right - rect.left));
}

Rect ConvertScreenRectToContent(WindowRef window, const Rect& rect) {
    const HIPoint topLeft = ConvertScreenPointToContent(window, {rect.left, rect.top});
    return Rect(float(topLeft.y), float(topLeft.x), float(topLeft.y) + (rect.bottom - rect.top),
                float(topLeft.x) + (rect.right - rect.left));
}

void DrawListBoxFrame(const Rect& rect, ThemeDrawState state, CGContextRef context) {
    if (!context)
        return;
    const HIRect bounds = HIRectOf(rect);
    HIThemeFrameDrawInfo info;
    info.kind = kHIThemeFrameListBox;
    info.state = state;
    HIThemeDrawFrame(&bounds, &info, context, kHIThemeOrientationNormal);
}

ThemeBrush AlternatingRowBrush(SInt32 row) {
    // Comparing with 0 also works for negative rows: -3 % 2 is -1, which still counts as odd.
    return row % 2 == 0 ? kThemeBrushListViewEvenRowBackground : kThemeBrushListViewOddRowBackground;
}

void DrawWhiteTextFieldFrame(const Rect& rect, ThemeDrawState state, CGContextRef context) {
    if (!context || rect.IsEmpty())
        return;
    StCGContextGStateSaver saver(context);
    const HIRect bounds = HIRectOf(rect);
    CGContextSetGrayFillColor(context, 1, 1);
    // Filled before the frame is drawn, so that the white does not cover the frame.
    CGContextFillRect(context, bounds);
    HIThemeFrameDrawInfo info;
    info.kind = kHIThemeFrameTextFieldSquare;
    info.state = state;
    HIThemeDrawFrame(&bounds, &info, context, kHIThemeOrientationNormal);
}

void DrawThemePopupArrow(const Rect& rect, ThemeArrowOrientation orientation, ThemePopupArrowSize size,
                         ThemeDrawState state, CGContextRef context) {
    if (!context)
        return;
    const HIRect bounds = HIRectOf(rect);
    HIThemePopupArrowDrawInfo info;
    info.state = state;
    info.orientation = orientation;
    info.size = size;
    HIThemeDrawPopupArrow(&bounds, &info, context, kHIThemeOrientationNormal);
}

// The half-point offsets centre a one-point line on a whole unit. For left 10, top 20, right 30,
// bottom 40 the top line runs from (10.5, 19.5) to (29.5, 19.5) and the left one from (10.5, 20.5)
// to (10.5, 39.5).
void StrokeRectSides(const Rect& rect, ThemeBrush brush, UInt32 sides, CGContextRef context) {
    if (sides == 0 || !context)
        return;
    StCGContextGStateSaver saver(context);
    std::vector<CGPoint> segments;
    // Each side adds two points, because the stroke call reads the array as pairs of start and
    // end.
    const auto add = [&](CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2) {
        segments.push_back({x1, y1});
        segments.push_back({x2, y2});
    };
    if (sides & kStrokeTopSide)
        add(rect.left + 0.5, rect.top - 0.5, rect.right - 0.5, rect.top - 0.5);
    if (sides & kStrokeBottomSide)
        add(rect.left + 0.5, rect.bottom + 0.5, rect.right - 0.5, rect.bottom + 0.5);
    if (sides & kStrokeLeftSide)
        add(rect.left + 0.5, rect.top + 0.5, rect.left + 0.5, rect.bottom - 0.5);
    if (sides & kStrokeRightSide)
        add(rect.right - 0.5, rect.top + 0.5, rect.right - 0.5, rect.bottom - 0.5);
    // Brush 0 keeps the stroke colour already in the context, which StrokeRectSidesWithColor
    // depends on.
    if (brush != 0)
        HIThemeSetStroke(brush, nullptr, context, kHIThemeOrientationNormal);
    CGContextStrokeLineSegments(context, segments.data(), segments.size());
}

void StrokeRectSidesWithColor(const Rect& rect, const NSColor* color, UInt32 sides, CGContextRef context) {
    if (!context)
        return;
    // Needed besides the saver inside StrokeRectSides: that one saves the state after the colour
    // is set and so would not undo it.
    StCGContextGStateSaver saver(context);
    CGContextSetStrokeColorWithNSColor(context, color);
    StrokeRectSides(rect, 0, sides, context);
}

void FillRectWithThemeBrush(const Rect& rect, ThemeBrush brush, CGContextRef context) {
    if (!context)
        return;
    // This path changes no state, so it needs no saver.
    if (brush == 0) {
        CGContextFillRect(context, HIRectOf(rect));
        return;
    }
    StCGContextGStateSaver saver(context);
    HIThemeSetFill(brush, nullptr, context, kHIThemeOrientationNormal);
    CGContextFillRect(context, HIRectOf(rect));
}

void FillRectWithColor(const Rect& rect, const NSColor* color, CGContextRef context) {
    if (!context)
        return;
    StCGContextGStateSaver saver(context);
    CGContextSetFillColorWithNSColor(context, color);
    CGContextFillRect(context, HIRectOf(rect));
}

SInt32 GetThemeMetricValue(ThemeMetric metric) {
    SInt32 value = 0;
    // A metric that really is 0 looks the same as a failed query.
    return GetThemeMetric(metric, &value) == noErr ? value : 0;
}

namespace {

SInt16 ClampToShort(CGFloat value) {
    // Truncated and clamped as a double, because converting an out-of-range value to SInt16 is
    // undefined. 40000.7 gives 32767 and -1.9 gives -1.
    const double truncated = std::trunc(double(value));
    return SInt16(std::clamp(truncated, -32768.0, 32767.0));
}

}  // namespace

// A QuickDraw Point holds the vertical coordinate first, so y goes before x.
Point CGPointToQDPoint(CGPoint point) { return {ClampToShort(point.y), ClampToShort(point.x)}; }

CGRect QDRectToCGRect(const QDRect& rect) {
    return CGRectMake(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}
