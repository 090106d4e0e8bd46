/*
 * Describes a text engine highlight list to the code behind the scroll bar's tick marks. Colour
 * and line counts are taken at once, while line lookup is handed over as a function that asks the
 * pane later.
 */
#include "app/ScrollerTickPanes.h"

#include "foundation/ScrollerTickMarks.h"
#include "textengine/CustomHiliteRange.h"
#include "textengine/PERec.h"
#include "textengine/PEView.h"
#include "textengine/PEViewGroup.h"

namespace {

bool ReadHighlightPane(const CRangeList& list, ScrollerTickPane* out) {
    // A list of another type, or one without a pane or group, returns false and leaves *out
    // untouched.
    const auto* highlights = dynamic_cast<const CustomHiliteRange*>(&list);
    PEView* pane = highlights ? highlights->GetPane() : nullptr;
    if (!pane || !pane->group)
        return false;
    const PEViewGroup& group = *pane->group;
    out->color = highlights->GetColor();
    // A part line is dropped: a height of 300 at 16 per line gives 18. A line height of 0 gives 0
    // instead of a division by zero.
    out->visibleLineCount =
        group.lineHeight > 0 ? SInt32((pane->frame.bottom - pane->frame.top) / float(group.lineHeight)) : 0;
    out->totalLineCount = PEGetLineCount(pane);
    const bool wrapsSoftly = group.wrapMode != kPEWrapNone;
    // Holds the bare pane pointer, so it may be called only while the pane lives. The wrap mode is
    // fixed at this moment, and the hints are used only without soft wrapping.
    out->lineOfOffset = [pane, wrapsSoftly](SInt32 offset, SInt32 hintLine, SInt32 hintOffset) {
        return wrapsSoftly ? PEGetLineIndex(pane, offset, true)
                           : PECountHardLinesFromHint(pane, offset, hintLine, hintOffset);
    };
    return true;
}

}  // namespace

void InstallScrollerTickPaneReader() { SetScrollerTickPaneReader(ReadHighlightPane); }
