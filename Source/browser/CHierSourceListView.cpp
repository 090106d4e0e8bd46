/*
 * Sets the owner's frame, when it differs, before the base class lays out the list.
 */
#include "browser/CHierSourceListView.h"

void CHierSourceListView::Layout() {
    if (auto* owner = dynamic_cast<SourceListFrameOwner*>(GetParent())) {
        const Rect frame = owner->GetSourceListFrame();
        if (!frame.IsEmpty() && !(frame == GetFrame()))
            SetFrame(frame);
    }
    CHierListView::Layout();
}
