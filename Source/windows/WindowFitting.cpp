/*
 * Decides whether a window at a given content rectangle could still be grabbed, and moves or trims
 * content rectangles to suit their screen. The functions work on the structure rectangle (content
 * plus frame widths) to choose a screen and measure free space, then go back to content
 * coordinates by taking the same widths off the screen's area. FreeArea does the measuring: it is
 * built from a rectangle clipped to the screen, loses its obstacles through Remove, and is then
 * asked whether a piece of a given size is left.
 */
#include "windows/WindowFitting.h"

#include "HIToolbox/MacWindows.h"
#include "windows/MWindowGeometry.h"
#include "windows/ScreenPlacement.h"
#include "windows/WindowPreferences.h"

#include <algorithm>

namespace {

constexpr float kGrip = 22;            // the least piece of a title bar one can take hold of
constexpr float kLongestGripNeeded = 132;

Rect Grown(const Rect& content, const QDRect& widths) {
    return Rect(content.top - widths.top, content.left - widths.left, content.bottom + widths.bottom,
                content.right + widths.right);
}

// The area the content may occupy if the frame around it is to stay inside: with a top width of
// 22, an area starting at 0 gives content starting at 22. It undoes Grown.
Rect Inset(const Rect& area, const QDRect& widths) {
    return Rect(area.top + widths.top, area.left + widths.left, area.bottom - widths.bottom,
                area.right - widths.right);
}

void AddEdges(std::vector<float>& edges, float low, float high, float min, float max) {
    edges.push_back(std::clamp(low, min, max));
    edges.push_back(std::clamp(high, min, max));
}

bool SizeWithinLimits(const MWindowGeometry& window, const Rect& content) {
    SInt16 minWidth, minHeight, maxWidth, maxHeight;
    window.GetMinimumSize(&minWidth, &minHeight);
    window.GetMaximumSize(&maxWidth, &maxHeight);
    const float width = content.right - content.left, height = content.bottom - content.top;
    return width >= minWidth && width <= maxWidth && height >= minHeight && height <= maxHeight;
}

// Leave room for palettes, but never for a floating window.
bool LeavesRoom(const MWindowGeometry& window) {
    return !window.IsFloating() && GetWindowPreference(kPrefLeaveRoomForPalettes);
}

}  // namespace

// ---------------------------------------------------------------------------
// FreeArea

FreeArea::FreeArea(const Rect& bounds, const Rect& allowed) : fBounds(bounds.Intersection(allowed)) {
    // An empty intersection can have crossed edges; the zero rectangle gives later calls one plain
    // empty case.
    if (fBounds.IsEmpty())
        fBounds = Rect();
}

void FreeArea::Remove(const Rect& obstacle) {
    // Obstacles are clipped to the bounds, and those that only touch or miss them are dropped, so
    // they add no edges to the grid in HoldsRect.
    const Rect inside = fBounds.Intersection(obstacle);
    if (!inside.IsEmpty())
        fObstacles.push_back(inside);
}

bool FreeArea::IsFreePoint(float x, float y) const {
    return std::none_of(fObstacles.begin(), fObstacles.end(), [&](const Rect& r) {
        // Left and top edges belong to the obstacle, right and bottom ones do not. HoldsRect asks
        // about cell centres, which never lie on an edge.
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
}

// A size of 0 by 0 asks for any free piece at all, because HoldsRect still insists on a positive
// width and height.
bool FreeArea::IsEmpty() const { return !HoldsRect(0, 0); }

bool FreeArea::HoldsRect(float width, float height) const {
    if (fBounds.IsEmpty())
        return false;
    // The edges of the bounds and obstacles cut the area into cells, each wholly free or wholly
    // covered, so testing one centre settles a cell. Any free rectangle can be widened until it
    // meets such edges, so trying spans of whole cells is enough.
    std::vector<float> xs, ys;
    AddEdges(xs, fBounds.left, fBounds.right, fBounds.left, fBounds.right);
    AddEdges(ys, fBounds.top, fBounds.bottom, fBounds.top, fBounds.bottom);
    for (const Rect& r : fObstacles) {
        AddEdges(xs, r.left, r.right, fBounds.left, fBounds.right);
        AddEdges(ys, r.top, r.bottom, fBounds.top, fBounds.bottom);
    }
    std::sort(xs.begin(), xs.end());
    // Equal edges would make cells of no size. The bounds are not empty here, so at least two
    // different edges remain on each axis and the subtraction below cannot wrap.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const std::size_t columns = xs.size() - 1, rows = ys.size() - 1;
    // Every span of columns wide enough; in it, a run of free rows high enough.
    for (std::size_t first = 0; first < columns; ++first) {
        // A row stays free only while every column from first to last is free in it, so widening
        // the span needs just the new column tested.
        std::vector<bool> rowFree(rows, true);
        for (std::size_t last = first; last < columns; ++last) {
            for (std::size_t row = 0; row < rows; ++row)
                rowFree[row] = rowFree[row] && IsFreePoint((xs[last] + xs[last + 1]) / 2, (ys[row] + ys[row + 1]) / 2);
            // The span is too narrow so far, but its covered rows are already noted in rowFree;
            // the next column may make it wide enough.
            if (xs[last + 1] - xs[first] < width || xs[last + 1] - xs[first] <= 0)
                continue;
            float run = 0;
            for (std::size_t row = 0; row < rows; ++row) {
                // Adjoining free rows add up and a covered row starts again from 0: free rows of
                // 10 and 15 make 25, enough for a height of 22.
                run = rowFree[row] ? run + (ys[row + 1] - ys[row]) : 0;
                if (rowFree[row] && run >= height && run > 0)
                    return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------

bool TitleBarNeedsRoom(const MWindowGeometry& window, const Rect& contentRect) {
    QDRect widths;
    if (!GetWindowStructureWidthsOf(window, &widths))
        return false;
    const Rect structure = Grown(contentRect, widths);
    const float titleBarHeight = window.GetTitleBarHeight();
    const Rect titleBar(structure.top, structure.left, structure.top + titleBarHeight, structure.right);

    Rect screenArea;
    GetBestScreenForRect(structure, false, &screenArea);
    FreeArea freeStructure(structure, screenArea);
    FreeArea freeTitleBar(titleBar, screenArea);
    auto removeObstacle = [&](const Rect& obstacle) {
        freeStructure.Remove(obstacle);
        freeTitleBar.Remove(obstacle);
    };
    const WindowRef self = window.GetWindowRef();
    for (WindowRef other = GetFrontWindowOfClass(kFloatingWindowClass, true); other;
         other = GetNextWindowOfClass(other, kFloatingWindowClass, true)) {
        QDRect bounds;
        // The window itself is left out, or a floating window would cover all of its own free
        // area.
        if (other != self && GetWindowBounds(other, kWindowStructureRgn, &bounds) == noErr)
            removeObstacle(RectFromQDRect(bounds));
    }
    if (GetWindowPreference(kPrefLeaveRoomForPalettes) && GetWindowPreference(kPrefLeaveRoomForDragThing)) {
        const VArray<_DockedWindowInfo>& docks = GetDragThingDocks();
        for (SInt32 i = 0; i < docks.GetCount(); ++i)
            removeObstacle(RectFromQDRect(docks.GetItemAt(i).bounds));
    }

    const float structureWidth = structure.right - structure.left;
    const float structureHeight = structure.bottom - structure.top;
    if (freeStructure.IsEmpty() || freeTitleBar.IsEmpty())
        return true;
    // One strip will do, lying or standing. A structure 400 wide needs a free piece of 132 x 22,
    // one 100 wide needs 100 x 22; failing that, a title bar 16 high asks for 22 x 16.
    if (!freeStructure.HoldsRect(std::min(structureWidth, kLongestGripNeeded), kGrip) &&
        !freeStructure.HoldsRect(kGrip, std::min(titleBarHeight, kLongestGripNeeded)))
        return true;
    if (!freeTitleBar.HoldsRect(kGrip, kGrip))
        return true;
    // Grabbable or not, a structure that cannot fit its screen's area needs room.
    if (screenArea.right - screenArea.left < structureWidth || screenArea.bottom - screenArea.top < structureHeight)
        return true;
    return !SizeWithinLimits(window, contentRect);
}

bool FitRectOnScreen(const MWindowGeometry& window, Rect* contentRect) {
    QDRect widths;
    if (!contentRect || !GetWindowStructureWidthsOf(window, &widths))
        return false;
    Rect screenArea;
    GetBestScreenForRect(Grown(*contentRect, widths), LeavesRoom(window), &screenArea);
    const Rect area = Inset(screenArea, widths);

    SInt16 minWidth, minHeight, maxWidth, maxHeight;
    window.GetMinimumSize(&minWidth, &minHeight);
    window.GetMaximumSize(&maxWidth, &maxHeight);
    float width = contentRect->right - contentRect->left;
    float height = contentRect->bottom - contentRect->top;
    // With all four limits zero there is no range to clamp to, so the window's present size
    // replaces the requested one.
    if (minWidth == 0 && minHeight == 0 && maxWidth == 0 && maxHeight == 0) {
        const Rect current = window.GetBounds();
        width = current.right - current.left;
        height = current.bottom - current.top;
    } else {
        width = std::min<float>(maxWidth, std::max<float>(minWidth, width));
        height = std::max<float>(minHeight, std::min<float>(maxHeight, height));
    }
    // Moving comes before shrinking: in an area from 0 to 1000, a left of 900 with a width of 300
    // moves to 700 and keeps its width. The vertical pass below works the same way.
    float left = std::max(area.left, contentRect->left);
    if (left + width > area.right) {
        if (area.right - area.left < width)
            width = area.right - left;
        else
            left = area.right - width;
    }
    float top = std::max(area.top, contentRect->top);
    if (top + height > area.bottom) {
        if (area.bottom - area.top < height)
            height = area.bottom - top;
        else
            top = area.bottom - height;
    }
    *contentRect = Rect(top, left, top + height, left + width);
    return true;
}

void ConstrainToScreen(const MWindowGeometry& window, const Rect& contentRect) {
    if (!TitleBarNeedsRoom(window, contentRect))
        return;
    QDRect widths;
    if (!GetWindowStructureWidthsOf(window, &widths))
        return;
    Rect screenArea;
    GetBestScreenForRect(Grown(contentRect, widths), false, &screenArea);
    const Rect area = Inset(screenArea, widths);
    const float width = contentRect.right - contentRect.left;
    const float height = contentRect.bottom - contentRect.top;
    // Unlike FitRectOnScreen, this moves the content up only when its top is below the area: with
    // an area from 0 to 800 and a height of 300, a top of 900 becomes 500. A top of 700 stays, and
    // the bottom is cut to 800, leaving a height of 100.
    float top = std::max(area.top, contentRect.top);
    if (top > area.bottom)
        top = area.bottom - std::min(area.bottom - area.top, height);
    float left = contentRect.left;
    if (left > area.right)
        left = area.right - std::min(area.right - area.left, width);
    // Applied last so that the left edge wins over the correction above.
    left = std::max(area.left, left);
    const float right = std::min(area.right, left + width);
    const float bottom = std::min(area.bottom, top + height);
    const HIRect bounds = CGRectMake(left, top, right - left, bottom - top);
    HIWindowSetBounds(window.GetWindowRef(), kWindowContentRgn, kHICoordSpace72DPIGlobal, &bounds);
}

Point ClampXToScreen(SInt16 v, SInt16 h, const Rect& rect) {
    Rect area;
    GetBestScreenForRect(rect, false, &area);
    // The left edge is applied last and so wins if the area is ever narrower than nothing; the
    // cast then drops any fraction.
    const float clamped = std::max(area.left, std::min(area.right, float(h)));
    return Point{v, SInt16(clamped)};
}
