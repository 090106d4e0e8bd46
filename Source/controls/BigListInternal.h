#pragma once
// Helpers the list engine's files share; not for the engine's users.

#include "controls/BigListRec.h"

void BigListInvalidateBounds(BigListRec* record, bool renderNow);
void BigListInvalidateContent(BigListRec* record, bool renderNow);
bool BigListValidRow(const BigListRec* record, int row);
// A valid row whose hidden flag is clear.
bool BigListIsVisibleRow(const BigListRec* record, int row);
float BigListContentHeight(const BigListRec* record);
// Whether the content is wide enough (over 48 points) for the horizontal bar.
bool BigListHScrollBarVisibleWidth(const BigListRec* record);
void BigListRecomputeRowsPerPage(BigListRec* record);
// Bar visibility as BigListShow sets it.
void BigListSetBarsVisibility(BigListRec* record);
// Recomputes vScrollNeeded; on a change the bar follows.
void BigListUpdateVScrollNeed(BigListRec* record, bool noInvalidate);
// The record a scroll bar belongs to, or null.
BigListRec* BigListFromControl(ControlRef control);
// Visible rows above `row` (rows past the end count as visible).
int BigListVisibleRowsAbove(const BigListRec* record, int row);
