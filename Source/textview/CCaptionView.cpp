/*
 * Keeps a private copy of a caption and draws it as one line in the theme's style. Setting the
 * caption invalidates the view, and the later Draw builds a text spec from the frame, the flush
 * and the window's active state, taking the colour from another view. Without a caption, an area
 * or a colour source it returns before it paints even the background.
 */
#include "textview/CCaptionView.h"

#include "foundation/ThemeText.h"
#include "windows/CWindow.h"
#include "windows/FrontTextView.h"

namespace {

constexpr float kBaselineFromTop = 11;

// Null is tested here because CFStringCreateCopy does not accept it.
ObjectRef<CFStringRef> CopyOf(CFStringRef caption) {
    return caption ? Adopt(CFStringCreateCopy(nullptr, caption)) : ObjectRef<CFStringRef>();
}

// The theme's default flush is the left edge for the writing direction here.
UInt32 ThemeFlushOf(SInt16 flush) {
    return flush == CCaptionView::kFlushDefault ? UInt32(kHIThemeTextHorizontalFlushLeft) : UInt32(flush);
}

}  // namespace

CCaptionView::CCaptionView(CWindow* window, CFStringRef caption) : CView(window), fCaption(CopyOf(caption)) {}

void CCaptionView::SetCaption(CFStringRef caption) {
    fCaption = CopyOf(caption);
    Invalidate();
}

void CCaptionView::Draw(CGContextRef context) {
    const Rect& frame = GetFrame();
    if (!fCaption || frame.left >= frame.right || frame.top >= frame.bottom)
        return;
    CWindow* window = GetWindow();
    CView* colourSource = window ? dynamic_cast<CView*>(window->GetFrontTextView()) : nullptr;
    if (!colourSource)
        colourSource = GetParent();
    if (!colourSource)
        return;
    // This one flag picks both the theme state and the border colour.
    const bool active = window && window->IsActive();
    ThemeTextSpec spec = MakeThemeTextSpec(active);
    spec.color = colourSource->GetBorderColor(active);
    spec.baseline = frame.top + kBaselineFromTop;
    spec.left = frame.left;
    spec.right = frame.right;
    spec.horizontalFlushness = ThemeFlushOf(fHorizontalFlush);
    spec.truncationPosition = kHIThemeTextTruncationEnd;
    spec.context = context;
    FillBackground(context);
    DrawThemeText(fCaption, &spec);
}
