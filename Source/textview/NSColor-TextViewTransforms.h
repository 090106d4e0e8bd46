#pragma once
// The colour transforms of the text view (a category on NSColor): the
// inactive-window form of a highlight colour, and the three forms the
// differences window uses. Each answers a new autoreleased colour; nil for nil.

#include "Graphics/NSColor.h"

namespace NSColorTextViewTransforms {
// Red, green and blue halved; then, for a colour brighter than 0.5, 0.5 added
// to each (light colours fade to white, dark ones to black). Alpha kept.
NSColor* colorByAdjustingForInactiveState(const NSColor* self);
// The same colour with alpha 0.65.
NSColor* colorByTransformingForSublineDiffHighlight(const NSColor* self);
// Hue, saturation and brightness rounded to two decimals; then a light colour
// (relative luminance at least 0.65) gains saturation (+0.08, not for grey,
// staying below 1) and loses brightness (-0.12, not below 0), a dark one
// loses saturation (-0.12, not for grey, staying above 0) and gains
// brightness (+0.12, staying below 1). Alpha kept.
NSColor* colorByTransformingForSelectedDifference(const NSColor* self);
// The colour without saturation, transformed as a selected difference, at alpha 0.25.
NSColor* colorByTransformingForNonSelectedDifference(const NSColor* self);
}  // namespace NSColorTextViewTransforms
