#pragma once
// CEditorPlaceholderView: what an editing window shows in its text area
// while no document is current: the window's background, nothing to click.

#include "windows/CView.h"

class CTolvarEditingWindow;

class CEditorPlaceholderView : public CView {
public:
    explicit CEditorPlaceholderView(CTolvarEditingWindow* window);

    void Draw(CGContextRef context) override;
    // Covers the window's text area.
    void Layout() override;

private:
    CTolvarEditingWindow* fEditingWindow;
};
