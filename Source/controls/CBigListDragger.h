#pragma once
// CBigListDragger: the mix-in through which a view starts a drag of its
// list's rows from a click (also in an inactive window, where the click
// does not activate it).

#include "controls/CBigList.h"

class CBigListDragger {
public:
    virtual ~CBigListDragger() = default;
    // False when there is no list, the point is on no row, dragging is off
    // or the mouse does not move the drag distance. A row that is not
    // selected is selected alone first (selectionChanged then). True from
    // the moment a drag was attempted, with its status in *status.
    virtual bool TrackRowDrag(FloatPoint point, UInt32 modifiers, double time, OSStatus* status,
                              bool* selectionChanged);
    virtual CBigList* GetList() = 0;
};
