#pragma once
// Icon references and plotting them into a context. An icon here is one
// image; references are counted (AcquireIconRef / ReleaseIconRef).

#include "Graphics/CGImage.h"
#include "HIToolbox/QuickDrawColor.h"

struct OpaqueIconRef;
using IconRef = OpaqueIconRef*;

using IconAlignmentType = SInt16;
enum : IconAlignmentType {
    kAlignNone = 0x00,
    kAlignVerticalCenter = 0x01,
    kAlignTop = 0x02,
    kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04,
    kAlignLeft = 0x08,
    kAlignRight = 0x0C,
};

using IconTransformType = SInt16;
enum : IconTransformType {
    kTransformNone = 0x00,
    kTransformDisabled = 0x01,
    kTransformSelected = 0x4000,
};

using PlotIconRefFlags = UInt32;
enum : PlotIconRefFlags { kPlotIconRefNormalFlags = 0 };

enum : OSStatus { noSuchIconErr = -2582 };

// Ours: a new reference (count 1) to an icon showing the image (retained).
OSStatus CreateIconRefFromImage(CGImageRef image, IconRef* outIcon);
OSErr AcquireIconRef(IconRef icon);
OSErr ReleaseIconRef(IconRef icon);

// Draws the icon's image scaled to fit the rect (keeping its proportions),
// centred unless the alignment puts it at an edge, upright on the device;
// disabled icons at half opacity. The label colour and flags are not used.
// paramErr without context or rect, noSuchIconErr without icon.
OSStatus PlotIconRefInContext(CGContextRef context, const CGRect* rect, IconAlignmentType align,
                              IconTransformType transform, const RGBColor* labelColor, PlotIconRefFlags flags,
                              IconRef icon);
