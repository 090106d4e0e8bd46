/*
 * Shows a centred message over the part of the browser window meant for documents. The window
 * decides that area: Layout copies it into the frame, and Draw places the text inside whatever
 * frame was last set.
 */
#include "browser/CBrowserWindowPlaceholderView.h"

#include "HIToolbox/HITheme.h"
#include "browser/CBrowserWindow.h"

CBrowserWindowPlaceholderView::CBrowserWindowPlaceholderView(CBrowserWindow* window)
    : CView(window), fBrowser(window) {}

void CBrowserWindowPlaceholderView::SetMessage(CFStringRef message) {
    // The copy is created with one reference, which Adopt takes over. A null message empties the
    // field, and Draw then paints the background alone, as it does for an empty string.
    fMessage = message ? Adopt(CFStringCreateCopy(nullptr, message)) : ObjectRef<CFStringRef>();
    Invalidate();
}

void CBrowserWindowPlaceholderView::Draw(CGContextRef context) {
    FillBackground(context);
    if (!fMessage || CFStringGetLength(fMessage.Get()) == 0)
        return;
    const Rect frame = GetFrame();
    HIThemeTextInfo info;
    info.version = 1;
    info.fontID = kThemeSystemFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
    info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
    HIThemeSetTextFill(kThemeTextColorDialogActive, nullptr, context, kHIThemeOrientationNormal);
    // Leaves 20 on each side, so a frame at the minimum of 320 by 170 gives the text a box of 280
    // by 130.
    const HIRect box = CGRectInset(CGRectMake(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top), 20, 20);
    HIThemeDrawTextBox(fMessage.Get(), &box, &info, context, kHIThemeOrientationNormal);
}

void CBrowserWindowPlaceholderView::Layout() {
    const Rect area = fBrowser->GetDocumentAreaBounds();
    if (!(area == GetFrame()))
        SetFrame(area);
}

void CBrowserWindowPlaceholderView::GetWidthLimits(short* outMin, short* outMax) {
    *outMin = 320;
    *outMax = 32767;
}

void CBrowserWindowPlaceholderView::GetHeightLimits(short* outMin, short* outMax) {
    *outMin = 170;
    *outMax = 32767;
}
