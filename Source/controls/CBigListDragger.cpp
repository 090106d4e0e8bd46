/*
 * Turns a press on a row into a drag of the selected rows, once the mouse has moved far enough,
 * and leaves the drag itself to the list.
 */
#include "controls/CBigListDragger.h"

#include "controls/ListMouseTracking.h"

bool CBigListDragger::TrackRowDrag(FloatPoint point, UInt32, double, OSStatus* status, bool* selectionChanged) {
    if (status)
        *status = noErr;
    if (selectionChanged)
        *selectionChanged = false;
    CBigList* list = GetList();
    if (!list || !list->GetRecord() || !list->IsDragEnabled())
        return false;
    const int row = BigListRowAtPoint(list->GetRecord(), point.v, point.h);
    if (row < 0 || !ListWaitForDragStart(point.v, point.h))
        return false;
    const bool selectFirst = !BigListIsRowSelected(list->GetRecord(), row);
    // StartRowDrag takes the current selection, so the pressed row must be in it first.
    if (selectFirst)
        list->SelectOnlyRow(row);
    const OSStatus result = list->StartRowDrag(point);
    // A completed drag also ends in userCanceledErr, hence noErr here.
    if (status)
        *status = result == userCanceledErr ? noErr : result;
    if (selectFirst) {
        BigListScrollToRow(list->GetRecord(), row, kBigListScrollToTop, kBigListScrollToBottom);
        if (selectionChanged)
            *selectionChanged = true;
    }
    return true;
}
