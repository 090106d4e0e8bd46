/*
 * Keeps the frame on the document area and answers size limits itself, ending the climb of such
 * queries through parents.
 */
#include "windows/CTextContainerView.h"

#include "windows/CWindow.h"

void CTextContainerView::Layout() {
    if (CWindow* window = GetWindow())
        SetFrame(window->GetDocumentAreaBounds());
}

void CTextContainerView::GetWidthLimits(short* outMin, short* outMax) {
    *outMin = 320;
    *outMax = 32767;
}

void CTextContainerView::GetHeightLimits(short* outMin, short* outMax) {
    *outMin = 170;
    *outMax = 32767;
}
