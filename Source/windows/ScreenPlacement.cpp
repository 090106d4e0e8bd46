/*
 * Works out which screen a window belongs on and how much of it is free, and keeps default
 * positions and settings per window class in the preferences. Screen frames have a bottom-left
 * origin and are flipped into global top-left rectangles before they are compared with windows.
 * When room is to be left, the visible floating windows of a screen are collected and push its
 * edges inward. The preference keys contain the active displays, so each arrangement of screens
 * has its own entries.
 */
#include "windows/ScreenPlacement.h"

#include "AppKit/NSScreen.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSString-XQDisplayGeometryUtils.h"
#include "foundation/ObjectRef.h"
#include "windows/MWindowGeometry.h"
#include "windows/ViewGeometry.h"
#include "windows/WindowPreferences.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

bool gPrefersDocumentWindows = false;

// Clamped before the cast, because converting a double that does not fit the integer type is
// undefined.
SInt16 ClampToShort(double value) { return SInt16(std::clamp(value, double(SHRT_MIN), double(SHRT_MAX))); }

// Negative sides count as zero, so an area whose edges have crossed has no size instead of a
// positive product of two negatives.
double AreaOf(const Rect& r) { return std::max(0.0f, r.right - r.left) * double(std::max(0.0f, r.bottom - r.top)); }

double OverlapArea(const Rect& a, const Rect& b) {
    const double width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

NSScreen* FirstScreen() {
    NSArray* screens = NSScreen::screens();
    return screens->count() ? static_cast<NSScreen*>(screens->objectAtIndex(0)) : nullptr;
}

// The visible frame in global top-left coordinates.
Rect VisibleRectOf(NSScreen* screen) {
    NSScreen* first = FirstScreen();
    if (!screen || !first)
        return Rect();
    const NSRect visible = screen->visibleFrame();
    // Both coordinate systems are anchored to the first screen, so its height does the flip for
    // the other screens too. With a first screen 900 high and a visible frame at y 80, 797 high,
    // top is 900 - 877 = 23 and bottom 820.
    const float top = float(first->frame().size.height - (visible.origin.y + visible.size.height));
    return Rect(top, float(visible.origin.x), top + float(visible.size.height),
                float(visible.origin.x + visible.size.width));
}

struct Dock {
    Rect bounds;
    bool resizable;
};

bool IsSameScreen(NSScreen* a, NSScreen* b) { return a && b && a->isEqual(b); }

std::vector<Dock> CollectDocks(NSScreen* screen) {
    std::vector<Dock> docks;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        WindowClass windowClass = 0;
        if (GetWindowClass(window, &windowClass) != noErr || windowClass != kFloatingWindowClass ||
            !IsWindowVisible(window))
            continue;
        // Only a window that has an MWindowGeometry can be left out here for not being open; a
        // floating window without one still counts.
        if (MWindowGeometry* geometry = MWindowGeometry::FromWindowRef(window); geometry && !geometry->IsOpen())
            continue;
        QDRect structure;
        if (GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr)
            continue;
        const Rect bounds = RectFromQDRect(structure);
        // A palette lying across two screens counts only for the one it overlaps most.
        if (!IsSameScreen(GetBestScreenForRect(bounds, false, nullptr), screen))
            continue;
        WindowAttributes attributes = 0;
        // The attributes stay 0 if the call fails, which makes the window count as not resizable.
        GetWindowAttributes(window, &attributes);
        docks.push_back({bounds, (attributes & kWindowResizableAttribute) != 0});
    }
    if (GetWindowPreference(kPrefLeaveRoomForDragThing)) {
        const VArray<_DockedWindowInfo>& dragThing = GetDragThingDocks();
        for (SInt32 i = 0; i < dragThing.GetCount(); ++i)
            docks.push_back({RectFromQDRect(dragThing.GetItemAt(i).bounds), false});
    }
    return docks;
}

// One edge pair: docks near the low or high edge move it past them, until a
// pass finds none. A dock found near an edge is used up and marks the edge.
template <class Takes, class Low, class High>
void PushEdges(std::vector<Dock>& docks, float& low, float& high, bool& lowMarked, bool& highMarked, Takes takes,
               Low dockLow, High dockHigh) {
    // Passes repeat because a moved edge can come within 10 points of a dock skipped earlier. With
    // low at 0, high far away and docks at 45 to 85 and 0 to 40 in that order, the first pass
    // skips the former (35 is not below 0) and moves low to 40; the second takes it (35 is below
    // 40) and moves low to 85. Each find erases a dock, so the loop ends.
    bool found = true;
    while (found) {
        found = false;
        for (auto it = docks.begin(); it != docks.end();) {
            if (!takes(*it)) {
                ++it;
                continue;
            }
            if (dockLow(*it) - 10 < low) {
                // The max, like the min below, keeps a dock that lies behind the edge from moving
                // it back outward.
                low = std::max(low, dockHigh(*it));
                lowMarked = true;
            } else if (high < dockHigh(*it) + 10) {
                high = std::min(high, dockLow(*it));
                highMarked = true;
            } else {
                ++it;
                continue;
            }
            it = docks.erase(it);
            found = true;
        }
    }
}

VArray<_DockedWindowInfo>& DragThingDockList() {
    static VArray<_DockedWindowInfo>* const docks = new VArray<_DockedWindowInfo>;  // for the process
    return *docks;
}

CFStringRef CopyKindKey(CFStringRef prefix, CFStringRef windowClassName) {
    // A missing class name gives a null key, which the callers test for instead of checking the
    // name themselves. The finished string belongs to the caller, who must release it.
    if (!windowClassName)
        return nullptr;
    auto displays = Adopt(CopyActiveDisplayIDs(nullptr));
    if (!displays)
        return nullptr;
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@:%@:%@"), prefix, windowClassName, displays.Get());
}

}  // namespace

QDRect QDRectRoundedOutward(const Rect& rect) {
    // Edges that are equal stay as they are there: floored here.
    const Rect r = RoundRectOutward(rect);
    return {ClampToShort(std::floor(r.top)), ClampToShort(std::floor(r.left)), ClampToShort(std::floor(r.bottom)),
            ClampToShort(std::floor(r.right))};
}

Rect RectFromQDRect(const QDRect& rect) { return Rect(rect.top, rect.left, rect.bottom, rect.right); }

Rect GetScreenAvailableRect(NSScreen* screen, bool leaveRoom) {
    if (!screen)
        screen = FirstScreen();
    const Rect whole = VisibleRectOf(screen);
    if (!leaveRoom || !screen)
        return whole;

    // The side edges go first and use up their docks, so a palette in a corner narrows the area or
    // shortens it, but not both.
    std::vector<Dock> docks = CollectDocks(screen);
    Rect area = whole;
    bool leftMarked = false, rightMarked = false, topMarked = false, bottomMarked = false;
    PushEdges(
        docks, area.left, area.right, leftMarked, rightMarked,
        [](const Dock& d) {
            const float width = d.bounds.right - d.bounds.left, height = d.bounds.bottom - d.bounds.top;
            // Tall or squarish docks push the sides. One 90 wide and 70 high qualifies (105 over
            // 90); one 120 wide and 50 high does so only when it is not resizable (75 is not over
            // 120, but 150 is).
            return height * 1.5f > width || (!d.resizable && height * 3 >= width);
        },
        [](const Dock& d) { return d.bounds.left; }, [](const Dock& d) { return d.bounds.right; });
    PushEdges(
        docks, area.top, area.bottom, topMarked, bottomMarked,
        [](const Dock& d) {
            const float width = d.bounds.right - d.bounds.left, height = d.bounds.bottom - d.bounds.top;
            // For docks that are not resizable this is the exact opposite of the side test, so
            // each is offered to one edge pair only. A wide resizable palette pushes no edge.
            return !d.resizable && width > height * 3;
        },
        [](const Dock& d) { return d.bounds.top; }, [](const Dock& d) { return d.bounds.bottom; });
    // Leaves a gap of 3 points beside the docks, added once per edge however many docks moved it.
    if (leftMarked)
        area.left += 3;
    if (rightMarked)
        area.right -= 3;
    if (topMarked)
        area.top += 3;
    if (bottomMarked)
        area.bottom -= 3;
    // Docks that would take more than half of the screen are disregarded. For a whole of 1000 by
    // 800, an area of 390000 gives the whole screen back, while exactly 400000 is kept.
    return AreaOf(whole) / 2 > AreaOf(area) ? whole : area;
}

NSScreen* GetBestScreenForRect(const Rect& rect, bool leaveRoom, Rect* area) {
    NSScreen* best = nullptr;
    double bestOverlap = 0;
    for (id object : *NSScreen::screens()) {
        auto* screen = static_cast<NSScreen*>(object);
        // This must ask for the plain area: leaving room runs CollectDocks, which calls this
        // function for the floating windows and would recurse without end.
        const double overlap = OverlapArea(rect, GetScreenAvailableRect(screen, false));
        // Strictly greater, so the earlier screen wins a tie, and a rectangle that overlaps no
        // screen leaves best null for the fallback below.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = screen;
        }
    }
    if (!best)
        best = FirstScreen();
    if (area)
        *area = GetScreenAvailableRect(best, leaveRoom);
    return best;
}

void SetPlacementPrefersDocumentWindows(bool prefers) { gPrefersDocumentWindows = prefers; }

NSScreen* GetPlacementScreen(OSType selector, WindowRef window, bool leaveRoom, bool avoidFirstScreenSize,
                             Rect* area) {
    NSScreen* first = FirstScreen();
    NSScreen* result = first;
    if (selector == kScreenLargest || selector == kScreenSmallest) {
        // For the largest, -1 lets even an empty screen be chosen; for the smallest, 0 means none
        // chosen yet. With sizes 0, 500 and 300 the smallest search skips 0, takes 500, then 300.
        double chosen = selector == kScreenLargest ? -1 : 0;
        for (id object : *NSScreen::screens()) {
            auto* screen = static_cast<NSScreen*>(object);
            const NSRect visible = screen->visibleFrame();
            const double size = double(visible.size.width) * visible.size.height;
            if (selector == kScreenLargest ? size > chosen : size > 0 && (chosen == 0 || size < chosen)) {
                chosen = size;
                result = screen;
            }
        }
        // Compares full frames, not visible ones: of two equal monitors, the one without the menu
        // bar can win as largest merely by that strip, and the first screen is then used instead.
        if (avoidFirstScreenSize && result && first && !result->isEqual(first) &&
            CGSizeEqualToSize(result->frame().size, first->frame().size))
            result = first;
    } else if (selector == kScreenNearestWindow) {
        // With no window to go by, or when its bounds cannot be read, the result remains the first
        // screen.
        if (!window)
            window = gPrefersDocumentWindows ? GetFrontWindowOfClass(kDocumentWindowClass, true) : GetUserFocusWindow();
        QDRect content;
        if (window && GetWindowBounds(window, kWindowContentRgn, &content) == noErr)
            result = GetBestScreenForRect(RectFromQDRect(content), false, nullptr);
    }
    if (area)
        *area = GetScreenAvailableRect(result, leaveRoom);
    return result;
}

NSScreen* GetPlacementScreenRect(OSType selector, WindowRef window, bool leaveRoom, bool avoidFirstScreenSize,
                                 QDRect* area) {
    Rect available;
    NSScreen* screen = GetPlacementScreen(selector, window, leaveRoom, avoidFirstScreenSize, &available);
    if (area)
        *area = QDRectRoundedOutward(available);
    return screen;
}

CFStringRef CopyDefaultPositionKey(CFStringRef windowClassName) {
    return CopyKindKey(CFSTR("DefaultPosition"), windowClassName);
}

CFStringRef CopyDefaultPropertiesKey(CFStringRef windowClassName) {
    return CopyKindKey(CFSTR("DefaultProperties"), windowClassName);
}

OSStatus ReadDefaultWindowPosition(const MWindowGeometry& window, QDRect* out) {
    // Cleared up front, so the caller has a zero rectangle when no key can be made.
    if (out)
        *out = QDRect{};
    CPrefManager* prefs = CPrefManager::Shared();
    auto className = Adopt(window.CopyWindowClassName());
    auto key = Adopt(CopyDefaultPositionKey(className.Get()));
    if (!prefs || !key)
        return kPrefNotFoundErr;
    return prefs->GetRect(key.Get(), out);
}

OSStatus SaveDefaultPosition(MWindowGeometry& window) {
    CPrefManager* prefs = CPrefManager::Shared();
    auto className = Adopt(window.CopyWindowClassName());
    auto key = Adopt(CopyDefaultPositionKey(className.Get()));
    if (!prefs || !key)
        return kPrefNotFoundErr;
    QDRect bounds;
    if (OSStatus status = window.GetBoundsProperty(&bounds); status != noErr)
        return status;
    return prefs->SetRect(key.Get(), &bounds);
}

OSStatus SaveDefaultProperties(MWindowGeometry& window) {
    CPrefManager* prefs = CPrefManager::Shared();
    auto className = Adopt(window.CopyWindowClassName());
    auto key = Adopt(CopyDefaultPropertiesKey(className.Get()));
    if (!prefs || !key)
        return kPrefNotFoundErr;
    auto settings = Adopt(window.CopyKindSettings());
    // Having nothing to store is not an error; an entry saved earlier stays as it is.
    if (!settings)
        return noErr;
    return prefs->SetDictionary(key.Get(), settings.Get());
}

OSStatus ApplyDefaultProperties(MWindowGeometry& window) {
    CPrefManager* prefs = CPrefManager::Shared();
    auto className = Adopt(window.CopyWindowClassName());
    auto key = Adopt(CopyDefaultPropertiesKey(className.Get()));
    if (!prefs || !key)
        return noErr;
    OSErr err = noErr;
    auto settings = Adopt(prefs->CopyDictionary(key.Get(), &err));
    // Nothing stored counts as success here and the window keeps its settings, whereas
    // ApplyDefaultPosition hands the not-found status on to its caller.
    if (!settings)
        return err == kPrefNotFoundErr ? noErr : err;
    return window.ApplyKindSettings(settings.Get());
}

OSStatus ApplyDefaultPosition(MWindowGeometry& window) {
    QDRect bounds;
    if (OSStatus status = ReadDefaultWindowPosition(window, &bounds); status != noErr)
        return status;
    return window.SetBoundsProperty(bounds);
}

const VArray<_DockedWindowInfo>& GetDragThingDocks() { return DragThingDockList(); }

void RefreshDragThingDocks() {
    // No dock application of that kind runs on this system: nothing to ask,
    // so the list stays empty.
    DragThingDockList().RemoveAllItems();
}
