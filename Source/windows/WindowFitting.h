#pragma once
// Keeping windows on their screens: whether a window's title bar would be
// out of reach, fitting a content rectangle into the available area, and the
// platform's constrain request. Global coordinates, top-left origin.

#include "foundation/Rect.h"
#include "HIToolbox/HIGeometry.h"

#include <cstddef>
#include <vector>

class MWindowGeometry;

// Whether the content rectangle puts the window where the user could not
// take hold of it: the structure or its title bar off the free area of its
// screen (palettes and docks taken away), no free piece of the structure at
// least min(width, 132) x 22 (or 22 x min(title-bar height, 132)), no free
// 22 x 22 piece of the title bar, a structure larger than the screen's area,
// or a size outside the window's limits. False for a window without
// structure widths.
bool TitleBarNeedsRoom(const MWindowGeometry& window, const Rect& contentRect);
// Fits the content rectangle (in place) into the available area of its best
// screen within the size limits; false, and the rectangle unchanged, for a
// window without structure widths.
bool FitRectOnScreen(const MWindowGeometry& window, Rect* contentRect);
// The answer to the platform's constrain request: when the title bar needs
// room, the window's content goes inside the best screen's area.
void ConstrainToScreen(const MWindowGeometry& window, const Rect& contentRect);
// h limited to the left and right edges of the available area of the screen
// best holding the rectangle.
Point ClampXToScreen(SInt16 v, SInt16 h, const Rect& rect);

// A rectangle less some obstacles, asked whether it holds a rectangle of a
// size (edges on the grid of all the edges involved).
class FreeArea {
public:
    FreeArea(const Rect& bounds, const Rect& allowed);
    void Remove(const Rect& obstacle);
    bool IsEmpty() const;
    bool HoldsRect(float width, float height) const;

private:
    bool IsFreePoint(float x, float y) const;
    Rect fBounds;
    std::vector<Rect> fObstacles;
};
