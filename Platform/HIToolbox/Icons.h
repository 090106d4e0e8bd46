#pragma once
// Icon references and plotting them into a context. An icon here is one
// image; references are counted (AcquireIconRef / ReleaseIconRef).

#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"  // kOnSystemDisk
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

// ---------------------------------------------------------------------------
// System icons: the generic folder and document icons and the alias badge
// (creator kSystemIconsCreator), icons for file types, and compositing. The
// desktop's icon theme gives them where it has them; otherwise small drawn
// stand-ins do, so every answer is a real image.

enum : OSType {
    kSystemIconsCreator = 'macs',
    kGenericFolderIcon = 'fldr',
    kGenericDocumentIcon = 'docu',
    kAliasBadgeIcon = 'abdg',
};
using IconServicesUsageFlags = UInt32;
enum : IconServicesUsageFlags { kIconServicesNormalUsageFlag = 0 };

// A new reference to a system icon; noSuchIconErr for an unknown creator or
// type (the volume is not used).
OSErr GetIconRef(SInt16 vRefNum, OSType creator, OSType iconType, IconRef* outIcon);
// The icon the desktop registers for a file-name extension (or MIME type):
// noErr with a new reference, or noSuchIconErr when it registers none;
// paramErr without either tag or without outIcon. Creator and type unused.
OSStatus GetIconRefFromTypeInfo(OSType creator, OSType type, CFStringRef extension, CFStringRef mimeType,
                                IconServicesUsageFlags usage, IconRef* outIcon);
// A new icon: the foreground drawn over the background, both scaled to the
// background's size.
OSErr CompositeIconRef(IconRef background, IconRef foreground, IconRef* outComposite);
// Ours: the icon's image (not retained), or null.
CGImageRef _IconRefGetImage(IconRef icon);
