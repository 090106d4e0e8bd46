// MQuickFindViewHost: attaching, showing and hiding the bar.

#include "editingwindow/MQuickFindViewHost.h"

#include "editingwindow/QuickFindView.h"
#include "windows/CWindow.h"

void MQuickFindViewHost::AttachQuickFindView(QuickFindView* view) {
    fQuickFindView = view;
    if (!view)
        return;
    view->BuildSubviews();
    // The bar starts hidden and takes no height until ShowQuickFind(true).
    view->SetVisible(false);
}

bool MQuickFindViewHost::IsQuickFindVisible() const { return fQuickFindView && fQuickFindView->IsVisible(); }

float MQuickFindViewHost::GetQuickFindHeight() const {
    // This tests IsOwnVisible, not the IsVisible of IsQuickFindVisible.
    return fQuickFindView && fQuickFindView->IsOwnVisible() ? QuickFindView::kBarHeight : 0;
}

void MQuickFindViewHost::ShowQuickFind(bool show) {
    if (!fQuickFindView)
        return;
    // Visibility is set before the layout, because GetQuickFindHeight depends on it.
    fQuickFindView->SetVisible(show);
    CWindow* window = fQuickFindView->GetWindow();
    if (!window)
        return;
    window->LayoutViews();
    // The focus moves after the layout, and not while the window is still opening.
    if (show && !window->IsOpening())
        fQuickFindView->FocusSearchField(false);
}

void MQuickFindViewHost::InvalidateQuickFind() {
    if (fQuickFindView)
        fQuickFindView->Invalidate();
}
