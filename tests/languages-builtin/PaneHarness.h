#pragma once
// A text storage shown in one engine pane (DejaVu Sans Mono), drawn through a
// delegate that counts what the engine asks it to redraw.

#include "Graphics/NSFont.h"
#include "textengine/CTextStorage.h"
#include "textengine/PEGraphicsDelegate.h"
#include "textengine/PERec.h"
#include "textengine/PEViewGroup.h"

class CountingDelegate : public PEGraphicsDelegate {
public:
    Rect GetContentBounds() override { return Rect(0, 0, 400, 300); }
    WindowRef GetWindow() override { return nullptr; }
    void InvalidateShape(HIShapeRef, bool) override { ++invalidations; }
    void ScrollRect(CGRect, CGFloat, CGFloat) override {}
    int invalidations = 0;
};

// The pane lives as long as the holder; the storage must outlive it.
struct StPane {
    explicit StPane(CTextStorage* storage) : record(storage->GetRecord()) {
        pane = PENewView(&delegate, nullptr, record, nullptr);
        PESetFont(pane, NSFont::fontWithName(NSSTR("DejaVu Sans Mono"), 12), 1.0f, 1.0f);
    }
    ~StPane() { PEDisposeView(pane, record); }
    StPane(const StPane&) = delete;
    StPane& operator=(const StPane&) = delete;
    CountingDelegate delegate;
    PERec* record;
    PEView* pane = nullptr;
};
