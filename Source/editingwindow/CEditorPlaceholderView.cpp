/*
 * Fills the window's text area with the background, taking the area from the window at each layout
 * and setting the frame only when it differs.
 */
#include "editingwindow/CEditorPlaceholderView.h"

#include "editingwindow/CTolvarEditingWindow.h"

CEditorPlaceholderView::CEditorPlaceholderView(CTolvarEditingWindow* window) : CView(window), fEditingWindow(window) {}

void CEditorPlaceholderView::Draw(CGContextRef context) { FillBackground(context); }

void CEditorPlaceholderView::Layout() {
    const Rect area = fEditingWindow->GetTextAreaBounds();
    if (!(area == GetFrame()))
        SetFrame(area);
}
