/*
 * Converts points between the screen and a window's content view, with the root view as the
 * intermediate step. One direction subtracts the root's screen origin and then converts from root
 * to content; the other does the same steps reversed.
 */
#include "controls/WindowContentCoordinates.h"

#include "HIToolbox/HIView.h"

namespace {

// The window's root and content views, false when it has none.
bool FindViews(WindowRef window, HIViewRef* root, HIViewRef* content) {
    *root = HIViewGetRoot(window);
    *content = nullptr;
    return *root && HIViewFindByID(*root, kHIViewWindowContentID, content) == noErr && *content;
}

// The global position of the root view's origin (the structure's corner).
HIPoint RootOrigin(WindowRef window) {
    QDRect structure;
    // If the bounds cannot be read, a zero origin leaves the offset step without effect.
    if (GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr)
        return {0, 0};
    return {CGFloat(structure.left), CGFloat(structure.top)};
}

}  // namespace

HIPoint ConvertScreenPointToContent(WindowRef window, HIPoint point) {
    HIViewRef root = nullptr;
    HIViewRef content = nullptr;
    if (!FindViews(window, &root, &content))
        return point;
    const HIPoint origin = RootOrigin(window);
    // With the structure at (100, 50), the screen point (130, 90) becomes (30, 40) in the root;
    // content starting 22 below the root's top makes it (30, 18).
    HIPoint converted = {point.x - origin.x, point.y - origin.y};
    if (HIViewConvertPoint(&converted, root, content) != noErr)
        return point;
    return converted;
}

HIPoint ConvertContentPointToScreen(WindowRef window, HIPoint point) {
    HIViewRef root = nullptr;
    HIViewRef content = nullptr;
    if (!FindViews(window, &root, &content))
        return point;
    HIPoint converted = point;
    if (HIViewConvertPoint(&converted, content, root) != noErr)
        return point;
    const HIPoint origin = RootOrigin(window);
    return {converted.x + origin.x, converted.y + origin.y};
}
