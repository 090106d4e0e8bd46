// XTRoundRectButton: the class, the outline, hit testing and drawing.

#include "editingwindow/XTRoundRectButton.h"

#include "HIToolbox/HITheme.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cmath>

OSStatus RegisterXTRoundRectButtonClass() {
    // The static initialiser runs once, so later calls return the first result, a failure
    // included.
    static const OSStatus registered =
        XTHIObject::RegisterViewSubclass(kXTRoundRectButtonClassID, &XTRoundRectButton::Construct);
    return registered;
}

CFStringRef GetXTRoundRectButtonClassID() { return kXTRoundRectButtonClassID; }

XTRoundRectButton::XTRoundRectButton(HIViewRef view) : XTHIView(view) {}

OSStatus XTRoundRectButton::Construct(HIObjectRef object, XTHIObject** outObject) {
    return MakeObject<XTRoundRectButton>(object, outObject);
}

XTRoundRectButton* XTRoundRectButton::FromView(HIViewRef view) {
    return dynamic_cast<XTRoundRectButton*>(XTHIView::FromHIView(view));
}

void XTRoundRectButton::SetFlatLeftEdge(bool flat) {
    fFlatLeftEdge = flat;
    Invalidate();
}

void XTRoundRectButton::SetFlatRightEdge(bool flat) {
    fFlatRightEdge = flat;
    Invalidate();
}

void XTRoundRectButton::SetImage(Image image) {
    fImage = image;
    Invalidate();
}

namespace {

CGRect OutlineRect(CGRect bounds, bool inset) { return inset ? CGRectInset(bounds, 1, 1) : bounds; }

}  // namespace

void XTRoundRectButton::AddOutlinePath(CGContextRef context, bool inset) const {
    // The path starts at the top left and runs along the top, down the right end, back along the
    // bottom and up the left end. A round end is two quarter arcs whose radius is half the height:
    // at 60 x 20 the right end leaves the top edge at x 50, touches x 60 at y 10 and meets the
    // bottom at x 50. The inset outline is 58 x 18, so its radius is 9 and its ends keep the same
    // centres. Two round ends need a width of at least the height.
    const CGRect r = OutlineRect(GetBounds(), inset);
    const CGFloat left = CGRectGetMinX(r), right = CGRectGetMaxX(r);
    const CGFloat top = CGRectGetMinY(r), bottom = CGRectGetMaxY(r);
    const CGFloat radius = r.size.height / 2, middle = top + radius;
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, fFlatLeftEdge ? left : left + radius, top);
    if (fFlatRightEdge) {
        CGContextAddLineToPoint(context, right, top);
        CGContextAddLineToPoint(context, right, bottom);
    } else {
        CGContextAddLineToPoint(context, right - radius, top);
        CGContextAddArcToPoint(context, right, top, right, middle, radius);
        CGContextAddArcToPoint(context, right, bottom, right - radius, bottom, radius);
    }
    if (fFlatLeftEdge) {
        CGContextAddLineToPoint(context, left, bottom);
        CGContextAddLineToPoint(context, left, top);
    } else {
        CGContextAddLineToPoint(context, left + radius, bottom);
        CGContextAddArcToPoint(context, left, bottom, left, middle, radius);
        CGContextAddArcToPoint(context, left, top, left + radius, top, radius);
    }
    CGContextClosePath(context);
}

// Mirrors AddOutlinePath without the inset, so clicks match the drawn shape. Only the area beyond
// a round end's centre needs the circle test: at 60 x 20 the point (2, 2) lies 11.3 from the
// centre (10, 10) and misses, while (4, 4) lies 8.5 away and hits.
bool XTRoundRectButton::OutlineContains(HIPoint p) const {
    const CGRect r = GetBounds();
    if (!CGRectContainsPoint(r, p))
        return false;
    const CGFloat radius = r.size.height / 2, middle = CGRectGetMinY(r) + radius;
    const auto inCircle = [&](CGFloat cx) { return std::hypot(p.x - cx, p.y - middle) <= radius; };
    if (!fFlatLeftEdge && p.x < CGRectGetMinX(r) + radius)
        return inCircle(CGRectGetMinX(r) + radius);
    if (!fFlatRightEdge && p.x > CGRectGetMaxX(r) - radius)
        return inCircle(CGRectGetMaxX(r) - radius);
    return true;
}

ControlPartCode XTRoundRectButton::HitTest(HIPoint where) { return OutlineContains(where) ? kButtonPart : 0; }

CGPoint XTRoundRectButton::ImageOrigin(CGRect bounds, bool flatLeft, bool flatRight) {
    // An odd width puts the arrow on a half point: 25 wide gives 8.5. A flat end rounds it towards
    // that end, to 8 for a flat left and 9 for a flat right; with both flat the left one decides,
    // and with neither the half stays.
    CGFloat x = bounds.origin.x + (bounds.size.width - kImageSide) / 2;
    if (flatLeft)
        x = std::floor(x);
    else if (flatRight)
        x = std::ceil(x);
    return CGPointMake(x, bounds.origin.y + (bounds.size.height - kImageSide) / 2);
}

// The gradient from the top to the bottom inside the inset outline, one
// band of a point at a time.
void XTRoundRectButton::DrawGradient(CGContextRef context, CGRect bounds, bool pressed) const {
    const CGFloat from = pressed ? kGradientPressedTop : kGradientNormalTop;
    const CGFloat to = pressed ? kGradientPressedBottom : kGradientNormalBottom;
    const CGFloat top = CGRectGetMinY(bounds), height = std::max<CGFloat>(bounds.size.height, 1);
    for (CGFloat y = top; y < CGRectGetMaxY(bounds); y += 1) {
        CGContextSaveGState(context);
        CGContextClipToRect(context, CGRectMake(bounds.origin.x, y, bounds.size.width, 1));
        // Each band takes the gray at its middle: at height 20 the normal gradient starts at 0.95
        // - 0.11 x 0.025, about 0.947, and ends at about 0.843.
        const CGFloat gray = from + (to - from) * ((y - top + 0.5) / height);
        CGContextSetGrayFillColor(context, gray, 1);
        // Filling consumes the path, so it is traced anew for each band; the clip limits the fill
        // to that band.
        AddOutlinePath(context, true);
        CGContextFillPath(context);
        CGContextRestoreGState(context);
    }
}

void XTRoundRectButton::DrawTitle(CGContextRef context, CGRect bounds, bool enabled) const {
    CFStringRef raw = nullptr;
    if (CopyControlTitleAsCFString(GetView(), &raw) != noErr || !raw)
        return;
    // Adopted right after the copy so that the later returns release it.
    ObjectRef<CFStringRef> title = Adopt(raw);
    if (CFStringGetLength(title.Get()) == 0)
        return;
    HIThemeTextInfo info;
    info.state = enabled ? kThemeStateActive : kThemeStateInactive;
    info.fontID = kThemeSmallSystemFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
    info.truncationPosition = kHIThemeTextTruncationMiddle;
    info.truncationMaxLines = 1;
    CGFloat width = 0, height = 0, baseline = 0;
    HIThemeGetTextDimensions(title.Get(), 0, &info, &width, &height, &baseline);
    const CGFloat centre = bounds.origin.y + bounds.size.height / 2 + 4 - baseline / 2;
    const HIRect box = CGRectMake(bounds.origin.x + 5, centre - height / 2, bounds.size.width - 10, height);
    CGContextSetGrayFillColor(context, enabled ? 0 : 0.5, 1);
    HIThemeDrawTextBox(title.Get(), &box, &info, context, kHIThemeOrientationNormal);
}

// The arrows stand where the template images of the platform would.
void XTRoundRectButton::DrawImage(CGContextRef context, CGRect bounds, bool enabled) const {
    if (fImage == Image::kNone)
        return;
    const CGPoint origin = ImageOrigin(bounds, fFlatLeftEdge, fFlatRightEdge);
    const bool left = fImage == Image::kGoLeft;
    CGContextSetGrayFillColor(context, 0.2, enabled ? kImageOpacityEnabled : kImageOpacityDisabled);
    CGContextBeginPath(context);
    // For the left arrow the corners are (8, 0), (0, 4) and (8, 8) from the origin; the right
    // arrow swaps the x values.
    CGContextMoveToPoint(context, origin.x + (left ? kImageSide : 0), origin.y);
    CGContextAddLineToPoint(context, origin.x + (left ? 0 : kImageSide), origin.y + kImageSide / 2);
    CGContextAddLineToPoint(context, origin.x + (left ? kImageSide : 0), origin.y + kImageSide);
    CGContextClosePath(context);
    CGContextFillPath(context);
}

void XTRoundRectButton::Draw(HIShapeRef, CGContextRef context) {
    if (!context)
        return;
    const CGRect bounds = GetBounds();
    const bool pressed = GetHilite() == kButtonPart;
    const bool enabled = IsActive() && IsEnabled();
    // The order matters: the base fill covers the full outline and the inset gradient goes over
    // it, leaving the base gray as a one-point rim, with title and arrow on top. A disabled button
    // takes the disabled gray even while pressed, and an inactive one counts as disabled.
    CGContextSetGrayFillColor(context, !enabled ? kFillDisabled : pressed ? kFillPressed : kFillNormal, 1);
    AddOutlinePath(context, false);
    CGContextFillPath(context);
    DrawGradient(context, bounds, pressed);
    DrawTitle(context, bounds, enabled);
    DrawImage(context, bounds, enabled);
}
