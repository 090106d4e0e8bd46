#pragma once
// CustomHiliteRange: a list of text ranges drawn in a colour of its own in one
// pane's group (misspellings, instances of the selected text, live and quick
// find matches, differences, find results). Every change redraws the ranges
// it affects, unless redrawing is suppressed.

#include "foundation/CRangeList.h"
#include "foundation/ObjectRef.h"

#include <functional>

class NSColor;
struct PEView;

class CustomHiliteRange : public CRangeList {
public:
    explicit CustomHiliteRange(PEView* pane = nullptr, NSColor* color = nullptr);
    ~CustomHiliteRange() override;

    // Redraw the old ranges, copy, redraw the new ones.
    OSErr SetRanges(const CRangeList& ranges);
    OSErr SetSingleRange(SInt32 start, SInt32 end);
    OSErr AddRange(SInt32 start, SInt32 end);
    OSErr CopyFrom(const CustomHiliteRange& other);
    // Redraws the ranges, then removes them.
    OSErr Clear() override;
    // Nothing for nil or an equal colour; otherwise stored (retained) and redrawn.
    void SetColor(NSColor* color);
    NSColor* GetColor() const { return fColor; }
    PEView* GetPane() const { return fPane; }
    void SetPane(PEView* pane) { fPane = pane; }

    // Misspellings: one more range; every range inside [start, end) removed.
    OSErr AddMisspellingRange(SInt32 start, SInt32 end);
    OSErr RemoveMisspellingRangesIn(SInt32 start, SInt32 end);

    // While the counter is above zero nothing is redrawn.
    void SuppressRedraw() { ++fSuppressRedraw; }
    void ResumeRedraw() {
        if (fSuppressRedraw > 0)
            --fSuppressRedraw;
    }

    // Called after every change.
    std::function<void(CustomHiliteRange*)> changedBlock;
    // The colour of one range (nil: the list's colour).
    std::function<NSColor*(CustomHiliteRange*, SInt32 start, SInt32 end)> colorForRangeBlock;
    // Draws one rectangle of a range in place of the plain fill.
    std::function<void(CustomHiliteRange*, CGRect rect, CGContextRef context)> drawRectBlock;
    // Draws one rectangle of the range [start, end) in place of the plain
    // fill; an empty range is drawn too, its rectangle zero wide at its place.
    std::function<void(CustomHiliteRange*, SInt32 start, SInt32 end, CGRect rect, CGContextRef context)>
        drawRangeRectBlock;

private:
    void Redraw(SInt32 start, SInt32 end) const;
    void RedrawAll() const;
    void Changed();

    PEView* fPane;
    ObjectRef<NSColor*> fColor;
    int fSuppressRedraw = 0;
};
