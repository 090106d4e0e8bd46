/*
 * Makes aliases, not new types, so values pass to CoreGraphics calls without conversion; the
 * makers store widths and heights as given, negative ones too.
 */
#pragma once
// The AppKit names of the CoreGraphics geometry.

#include "Graphics/CGGeometry.h"

using NSPoint = CGPoint;
using NSSize = CGSize;
using NSRect = CGRect;

inline NSSize NSMakeSize(CGFloat width, CGFloat height) { return {width, height}; }
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return {{x, y}, {width, height}}; }
inline constexpr NSRect NSZeroRect = {{0, 0}, {0, 0}};
inline NSPoint NSMakePoint(CGFloat x, CGFloat y) { return {x, y}; }
