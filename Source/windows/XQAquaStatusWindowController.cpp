/*
 * Shows notice bezels that run and delete themselves. A ShowStatusBezelFor... call makes a
 * controller on the heap, and notifyWithImage fills, places and shows its nib window, then leaves
 * the rest to timers. The first timer leads to doFadeOut, which starts a repeating timer that
 * lowers the alpha until cleanupAfterBezel hides the window and deletes the controller. Windows
 * and timers belong to one controller, while the count of live notices is shared. The object can
 * already be gone when notifyWithImage returns, so callers must not touch it afterwards.
 */
#include "windows/XQAquaStatusWindowController.h"

#include "AppKit/NSImage.h"
#include "controls/NSImage-XQExtensions.h"
#include "controls/XTHIView.h"
#include "CoreFoundation/CFDate.h"
#include "foundation/AppIdentity.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/NibFiles.h"
#include "HIToolbox/StandardControls.h"
#include "windows/CWindow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr OSType kBezelSignature = 'Bzel';
constexpr SInt32 kBezelViewID = 1;
constexpr SInt32 kMessageID = 2;
constexpr UInt32 kVisibleMessage = 'Show';
constexpr UInt32 kFadeMessage = 'Fade';
constexpr double kFadeStep = 1.0 / 30;

int gLiveNotices = 0;

#define kXQBezelViewClassID CFSTR("com.orvane.XQBezelView")

// The bezel itself: a black rounded rectangle with the image centred on it.
class XQBezelView : public XTHIView {
public:
    explicit XQBezelView(HIViewRef view) : XTHIView(view) {}
    ControlKind GetKind() override { return {'Q*lt', 'Bzel'}; }
    void SetImage(NSImage* image) {
        fImage = image;
        Invalidate();
    }
    void Draw(HIShapeRef, CGContextRef context) override {
        const CGRect b = GetBounds();
        // Limiting the radius to half of either side keeps the arcs from overlapping on a small
        // bezel: 30 by 100 gives 15 instead of 20.
        const CGFloat r = std::min({XQAquaStatusWindowController::kCornerRadius, b.size.width / 2, b.size.height / 2});
        CGContextSaveGState(context);
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
        CGContextBeginPath(context);
        // The path starts just past the first corner, because an arc call also draws the straight
        // edge that leads up to its own corner.
        CGContextMoveToPoint(context, CGRectGetMinX(b) + r, CGRectGetMinY(b));
        CGContextAddArcToPoint(context, CGRectGetMaxX(b), CGRectGetMinY(b), CGRectGetMaxX(b), CGRectGetMaxY(b), r);
        CGContextAddArcToPoint(context, CGRectGetMaxX(b), CGRectGetMaxY(b), CGRectGetMinX(b), CGRectGetMaxY(b), r);
        CGContextAddArcToPoint(context, CGRectGetMinX(b), CGRectGetMaxY(b), CGRectGetMinX(b), CGRectGetMinY(b), r);
        CGContextAddArcToPoint(context, CGRectGetMinX(b), CGRectGetMinY(b), CGRectGetMaxX(b), CGRectGetMinY(b), r);
        CGContextClosePath(context);
        CGContextFillPath(context);
        CGContextRestoreGState(context);
        if (!fImage)
            return;
        const NSSize size = fImage->size();
        // Rounding keeps the image off fractional positions: 31 wide in a bezel 100 wide would
        // start at 34.5 and is put at 35.
        const CGRect place = CGRectMake(std::round(b.origin.x + (b.size.width - size.width) / 2),
                                        std::round(b.origin.y + (b.size.height - size.height) / 2), size.width,
                                        size.height);
        NSImageXQExtensions::drawInCGContext(fImage, context, &place);
    }

private:
    ObjectRef<NSImage*> fImage;
};

OSStatus RegisterBezelView() {
    // The static runs the registration for the first notice only; later calls get that first
    // status back, even if it was a failure.
    static const OSStatus registered =
        XTHIObject::RegisterViewSubclass(kXQBezelViewClassID, &XTHIObject::MakeObject<XQBezelView>);
    return registered;
}

bool IsGiven(CFStringRef text) { return text && CFStringGetLength(text) > 0; }

ControlRef ControlOf(WindowRef window, SInt32 id) {
    const ControlID controlID = {kBezelSignature, id};
    ControlRef control = nullptr;
    return window && GetControlByID(window, &controlID, &control) == noErr ? control : nullptr;
}

}  // namespace

int XQAquaStatusWindowController::CountLiveNotices() { return gLiveNotices; }

XQAquaStatusWindowController::XQAquaStatusWindowController() {
    ++gLiveNotices;
    // Must precede the nib, which can only build its bezel view from a class that is already
    // registered.
    RegisterBezelView();
    IBNibRef nib = nullptr;
    WindowRef window = nullptr;
    if (CreateNibReference(CFSTR("BezelAlert"), &nib) == noErr) {
        CreateWindowFromNib(nib, CFSTR("BezelAlert"), &window);
        DisposeNibReference(nib);
    }
    // Still null when the nib or its window could not be opened; notifyWithImage checks for that.
    fWindow = Adopt(window);
}

XQAquaStatusWindowController::~XQAquaStatusWindowController() {
    --gLiveNotices;
    if (fWindow)
        HideWindow(fWindow);
}

void XQAquaStatusWindowController::notifyWithImage(CFStringRef imageName, CFStringRef message, CWindow* window) {
    // Stored before the window test, since cleanupAfterBezel uses the parent even when there is no
    // bezel to show.
    fImageName = imageName;
    fMessage = message;
    if (window && window->GetWindowRef())
        fParentWindow = window->GetWindowRef();
    if (!fWindow) {  // no nib: nothing to show, and nobody to wait for
        cleanupAfterBezel();
        return;
    }
    windowDidLoad();
    // Transparent while it is sized, moved and shown, so that the bezel becomes visible only once
    // it is in its final place.
    SetWindowAlpha(fWindow, 0);
    adjustWindowPosition(window);
    ShowWindow(fWindow);
    SetWindowAlpha(fWindow, kShownAlpha);
    fVisibleTimer.reset(CTimer::NewTimer(this, kVisibleMessage, nullptr, kVisibleSeconds, false));
}

void XQAquaStatusWindowController::windowDidLoad() {
    ControlRef text = ControlOf(fWindow, kMessageID);
    XQBezelView* bezel = nullptr;
    if (ControlRef view = ControlOf(fWindow, kBezelViewID))
        bezel = dynamic_cast<XQBezelView*>(XTHIView::FromHIView(view));
    if (IsGiven(fImageName)) {
        if (text)
            HIViewSetVisible(text, false);
        if (bezel)
            bezel->SetImage(NSImageXQExtensions::imageFromMainBundleResource(const_cast<NSString*>(fImageName.Get())));
    } else if (IsGiven(fMessage) && text) {
        HIViewSetVisible(text, true);
        CFStringRef shown = fMessage;
        // The CFString tag takes the address and size of the reference itself, not of the
        // characters, hence the local variable.
        SetControlData(text, kControlEntireControl, kControlStaticTextCFStringTag, sizeof shown, &shown);
        ControlFontStyleRec style;
        // Only the fields named in flags are used, so the rest of the record may stay unset. White
        // is needed to be readable on the black bezel.
        style.flags = kControlUseForeColorMask;
        style.foreColor = {0xFFFF, 0xFFFF, 0xFFFF};
        SetControlFontStyle(text, &style);
    }
}

// Works in two steps: the frame is first resized around the centre the nib gave it, then moved
// over the parent. If nothing could be measured the nib's size stays, and without a parent the
// nib's centre stays.
void XQAquaStatusWindowController::adjustWindowPosition(CWindow* parent) {
    QDRect frame;
    GetWindowBounds(fWindow, kWindowContentRgn, &frame);
    CGSize content = CGSizeZero;
    bool sized = false;
    if (IsGiven(fImageName)) {
        if (NSImage* image = NSImageXQExtensions::imageFromMainBundleResource(const_cast<NSString*>(fImageName.Get()))) {
            content = image->size();
            sized = true;
        }
    } else if (IsGiven(fMessage)) {
        HIThemeTextInfo info;
        info.version = 1;
        CGFloat width = 0, height = 0;
        // A width limit of 0 measures the message without wrapping; rounding up then keeps its
        // last fraction of a point from being cut off.
        sized = HIThemeGetTextDimensions(fMessage, 0, &info, &width, &height, nullptr) == noErr;
        content = CGSizeMake(std::ceil(width), std::ceil(height));
    }
    if (sized) {
        // Content of 100 by 30 gives 140 by 70; around the centre (500, 400) that is left 430,
        // right 570, top 365, bottom 435. The far edges add the full size to the near ones, so an
        // odd size does not lose a point to the halving.
        const int width = int(content.width + 2 * kMargin), height = int(content.height + 2 * kMargin);
        const int centreH = (frame.left + frame.right) / 2, centreV = (frame.top + frame.bottom) / 2;
        frame = {SInt16(centreV - height / 2), SInt16(centreH - width / 2), SInt16(centreV - height / 2 + height),
                 SInt16(centreH - width / 2 + width)};
        if (ControlRef text = ControlOf(fWindow, kMessageID)) {
            const HIRect textFrame = CGRectMake(kMargin, kMargin, content.width, content.height);
            HIViewSetFrame(text, &textFrame);
        }
        if (ControlRef view = ControlOf(fWindow, kBezelViewID)) {
            const HIRect all = CGRectMake(0, 0, width, height);
            HIViewSetFrame(view, &all);
        }
    }
    if (parent && fParentWindow) {
        QDRect over;
        if (GetWindowBounds(fParentWindow, kWindowContentRgn, &over) == noErr) {
            const int width = frame.right - frame.left, height = frame.bottom - frame.top;
            // Centres by the sum of the edges: a parent from 100 to 700 and a bezel 140 wide give
            // left 330 and right 470, both around 400.
            const int left = (over.left + over.right - width) / 2, top = (over.top + over.bottom - height) / 2;
            frame = {SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width)};
        }
    }
    SetWindowBounds(fWindow, kWindowContentRgn, &frame);
}

void XQAquaStatusWindowController::doFadeOut() {
    if (fFadingOut)
        return;
    // Set before the timer is made, so a second call can neither restart the clock nor replace the
    // running timer.
    fFadingOut = true;
    fFadeStart = CFAbsoluteTimeGetCurrent();
    fFadeTimer.reset(CTimer::NewTimer(this, kFadeMessage, nullptr, kFadeStep, true));
    // Without a timer nothing would ever end the notice, so it ends at once; the object is deleted
    // when this returns.
    if (!fFadeTimer)
        cleanupAfterBezel();
}

// Message and timer must both match, so a firing that does not come from the timer currently held
// is ignored.
void XQAquaStatusWindowController::TimerFired(CTimer* timer, UInt32 message, void*) {
    if (message == kVisibleMessage && timer == fVisibleTimer.get()) {
        doFadeOut();
        return;
    }
    if (message != kFadeMessage || timer != fFadeTimer.get())
        return;
    // Progress comes from the clock and not from counting ticks, so late ticks do not lengthen the
    // fade: 0.25 s after the start it is 0.5 and the alpha 0.325.
    const double progress = (CFAbsoluteTimeGetCurrent() - fFadeStart) / kFadeSeconds;
    if (progress < 1) {
        SetWindowAlpha(fWindow, kShownAlpha * (1 - progress));
        return;
    }
    SetWindowAlpha(fWindow, 0);
    fFadeTimer->Stop();
    // Has to stay last, because it deletes this object.
    cleanupAfterBezel();
}

void XQAquaStatusWindowController::cleanupAfterBezel() {
    // Hiding the bezel and selecting the parent reach the screen as one update.
    PerformWithScreenUpdatesDisabled([this] {
        if (fWindow)
            HideWindow(fWindow);
        // Holding a reference does not prove that the window is still a valid one, so it is
        // checked before use.
        if (WindowRef parent = fParentWindow.Get(); parent && IsValidWindowPtr(parent)) {
            WindowClass windowClass = kDocumentWindowClass;
            if (GetWindowClass(parent, &windowClass) != noErr)
                windowClass = kDocumentWindowClass;
            // Selects the parent only if it still leads its class, so a fading notice does not
            // pull forward a window the user has moved away from.
            if (GetFrontWindowOfClass(windowClass, true) == parent)
                SelectWindow(parent);
        }
    });
    fParentWindow = nullptr;
    // Relies on the controller having been made with new; the private destructor keeps outside
    // code from putting one on the stack.
    delete this;
}

void ShowStatusBezelForMessage(CFStringRef message, CWindow* window) {
    (new XQAquaStatusWindowController)->notifyWithImage(nullptr, message, window);
}

void ShowStatusBezelForImage(CFStringRef imageName, CWindow* window) {
    (new XQAquaStatusWindowController)->notifyWithImage(imageName, nullptr, window);
}
