/*
 * Draws and tracks an icon button that is just a frame inside its owner view, with redraws
 * requested through the owner's InvalidateRect. SetImage prepares the normal, pressed and disabled
 * pictures in advance, and CurrentImage picks one from the state flags whenever Draw runs.
 * SetPosition supplies the frame that drawing, hit tests and redraws depend on. TrackClick keeps
 * control from the press until tracking ends, and broadcasts the click after clearing the pressed
 * state.
 */
#include "windows/CLWIconButton.h"

#include "AppKit/NSImage.h"
#include "controls/NSImage-XQExtensions.h"
#include "windows/CView.h"
#include "windows/MouseTracking.h"

#include <cmath>

namespace {

bool IsEmpty(const Rect& r) { return r.top >= r.bottom || r.left >= r.right; }

SInt16 Trunc16(float value) { return SInt16(std::trunc(value)); }

}  // namespace

CLWIconButton::CLWIconButton(CView* owner, CFStringRef clickMessage, SInt32 flags, CFStringRef imageName)
    : fOwner(owner), fClickMessage(clickMessage), fFlags(flags) {
    if (imageName)
        SetImage(NSImageXQExtensions::imageFromMainBundleResource(const_cast<NSString*>(imageName)));
}

CLWIconButton::~CLWIconButton() = default;

void CLWIconButton::SetImage(NSImage* image) {
    fImage = image;
    fPressedImage = image ? NSImageXQExtensions::imageByApplyingTransform(image, 2) : nullptr;
    fDisabledImage = image ? NSImageXQExtensions::imageByApplyingTransform(image, 1) : nullptr;
    Invalidate();
}

SInt16 CLWIconButton::GetWidth() const {
    return (fFlags & kIconButtonLarge) ? 36 : (fFlags & kIconButtonSmall) ? 12 : 22;
}

SInt16 CLWIconButton::GetIconSide() const {
    return (fFlags & kIconButtonLarge) ? 32 : (fFlags & kIconButtonSmall) ? 12 : 16;
}

// The gap after the frame is 5 in each size: 41 - 36, 17 - 12 and 27 - 22.
SInt16 CLWIconButton::Step() const { return (fFlags & kIconButtonLarge) ? 41 : (fFlags & kIconButtonSmall) ? 17 : 27; }

Point CLWIconButton::SetPosition(Point topLeft) {
    // Both places need a redraw: the old frame here, before it is overwritten, and the new one
    // below. A regular button placed at h = 10 covers 10 to 32 and answers 37 for its neighbour.
    Invalidate();
    const SInt16 side = GetWidth();
    fFrame = Rect(topLeft.v, topLeft.h, topLeft.v + side, topLeft.h + side);
    Invalidate();
    return Point{topLeft.v, SInt16(topLeft.h + Step())};
}

void CLWIconButton::Invalidate() {
    if (fOwner && !IsEmpty(fFrame))
        fOwner->InvalidateRect(fFrame);
}

void CLWIconButton::SetActive(bool active) {
    if (fActive == active)
        return;
    fActive = active;
    Invalidate();
}

void CLWIconButton::SetEnabled(bool enabled) {
    if (fEnabled == enabled)
        return;
    fEnabled = enabled;
    Invalidate();
}

bool CLWIconButton::ContainsPoint(Point where) const {
    return fVisible && where.h >= fFrame.left && where.h < fFrame.right && where.v >= fFrame.top &&
           where.v < fFrame.bottom;
}

bool CLWIconButton::TrackClick(Point where) {
    if (!fEnabled || !ContainsPoint(where))
        return false;
    const bool wasTracking = fTracking;
    fTracking = true;
    fInside = true;
    Invalidate();
    FloatPoint point = {float(where.v), float(where.h)};
    UInt32 modifiers = 0;
    MouseTrackingResult result = 0;
    auto follow = [&](FloatPoint p) {
        const bool inside = ContainsPoint(Point{SInt16(p.v), SInt16(p.h)});
        if (inside != fInside) {
            fInside = inside;
            Invalidate();
        }
    };
    while (TrackMouseLocationEx(0, kEventDurationForever, &point, &modifiers, &result))
        follow(point);
    // The release point gets a last test, so a release outside the frame is no click. Tracking
    // that ends in another way is no click either.
    if (result == kMouseTrackingMouseUp)
        follow(point);
    const bool releasedInside = fInside && result == kMouseTrackingMouseUp;
    // Cleared before the broadcast, so a redraw caused by a listener no longer gets the pressed
    // picture.
    fInside = false;
    Invalidate();
    if (releasedInside && fClickMessage) {
        CLWIconButton* self = this;
        BroadcastMessage(fClickMessage, nullptr, self, kBroadcastParamPointer, {});
    }
    // Written after the broadcast, so the button must still exist when its listeners return.
    fTracking = wasTracking;
    return releasedInside;
}

NSImage* CLWIconButton::CurrentImage() const {
    if (!fImage)
        return nullptr;
    if (fTracking && fInside)
        return fPressedImage;
    // fActive starts false, so a new button shows the disabled picture until SetActive(true),
    // although TrackClick already accepts clicks on it.
    return fActive && fEnabled ? fImage.Get() : fDisabledImage.Get();
}

void CLWIconButton::Draw(CGContextRef context) {
    NSImage* image = fVisible ? CurrentImage() : nullptr;
    if (!image)
        return;
    const SInt16 icon = GetIconSide();
    // Centres the icon: a regular frame of 22 around an icon of 16 leaves 6, so a frame at 10 puts
    // the icon at 13.
    const SInt16 top = Trunc16(fFrame.top + (fFrame.bottom - fFrame.top - icon) / 2);
    const SInt16 left = Trunc16(fFrame.left + (fFrame.right - fFrame.left - icon) / 2);
    NSImageXQExtensions::drawInCGContext(image, context, Rect(top, left, top + icon, left + icon));
}
