#pragma once
// CTextContainerView: the invisible parent of a window's text views and their
// companions. It draws nothing, always covers the window's document area and
// gives the window its minimum content size (320 x 170).

#include "windows/CView.h"

class CTextContainerView : public CView {
public:
    explicit CTextContainerView(CWindow* window) : CView(window) {}

    void Draw(CGContextRef) override {}
    // Fits the view to the owning window's document area.
    void Layout() override;
    void GetWidthLimits(short* outMin, short* outMax) override;
    void GetHeightLimits(short* outMin, short* outMax) override;
    // Nothing is erased for it.
    Rect GetClipRect(const Rect&) override { return Rect(); }
};
