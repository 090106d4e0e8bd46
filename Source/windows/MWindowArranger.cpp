/*
 * Arranges the open document windows, one registered window class after another, either as a
 * cascade or as tiles. ArrangeWindows walks the class table in registration order; for each class
 * the eligible windows are collected front to back and handed to Stack or Tile, which compute a
 * frame, apply it and report windows whose frame changed. Each class is laid out on its own from
 * the start of the area, so windows of different classes can overlap. Windows may have moved under
 * a still mouse, so the cursor is worked out again at the end, by the same function that is
 * installed as the cursor update hook when the program loads.
 */
#include "windows/MWindowArranger.h"

#include "foundation/AppIdentity.h"
#include "foundation/VArray.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/ThemeCursor.h"
#include "HIToolbox/WindowCollapse.h"
#include "controls/CursorUpdateHook.h"
#include "windows/MWindowGeometry.h"
#include "windows/ScreenPlacement.h"
#include "windows/WindowPreferences.h"

#include <algorithm>
#include <cmath>

namespace {

// Only the first count entries of kinds are valid. The table is shared by the whole process, and
// its order is the order in which classes are arranged.
struct ArrangeableClasses {
    OSType kinds[MWindowArranger::kMaxArrangeableClasses];
    UInt8 count;
};
ArrangeableClasses gClasses{};

constexpr UInt32 kEventWindowCursorChange = 40;

// The cursor follows content that a wheel or a gesture moved under the mouse.
const bool kCursorFollowsContent = (SetCursorUpdateHook(&UpdateCursorAtMouseLocation), true);

// Any code not listed here goes to Tile, where an unknown one moves nothing.
bool IsStackCode(OSType code) {
    return code == kCascadeDownLeft || code == kCascadeDownOnly || code == kCascadeDownRight ||
           code == kCascadeAtOrigin;
}

// Visible document windows of the kind, front to back; false when the list
// cannot be made.
bool CollectCandidates(OSType kind, VArray<MWindowGeometry*>* candidates) {
    for (WindowRef window = GetFrontWindowOfClass(kDocumentWindowClass, true); window;
         window = GetNextWindowOfClass(window, kDocumentWindowClass, true)) {
        if (IsWindowCollapsed(window))
            continue;
        MWindowGeometry* geometry = MWindowGeometry::FromWindowRef(window);
        // Windows without a geometry object are not ours to move, and full-screen ones must keep
        // their frame.
        if (!geometry || geometry->IsFullScreen() || !geometry->IsKindOf(kind))
            continue;
        if (candidates->AppendItem(geometry) != noErr)
            return false;
    }
    return true;
}

void Stack(const VArray<MWindowGeometry*>& candidates, OSType placement, OSType style) {
    // The frontmost window gets the highest cascade position and the rearmost gets 0: three
    // windows front to back take 2, 1 and 0.
    SInt32 position = candidates.GetCount() - 1;
    for (SInt32 i = 0; i < candidates.GetCount(); ++i, --position) {
        MWindowGeometry* window = candidates.GetItemAt(i);
        QDRect frame;
        window->GetCascadeFrame(position, style, placement, &frame);
        // The bounds must be read before the move. Their origin is floored for the comparison
        // because the new frame has whole coordinates: a window at 100.4 placed at 100 does not
        // count as moved.
        const Rect before = window->GetBounds();
        window->MoveAndResize(RectFromQDRect(frame));
        const bool moved = frame.right - frame.left != before.right - before.left ||
                           frame.bottom - frame.top != before.bottom - before.top ||
                           frame.left != std::floor(before.left) || frame.top != std::floor(before.top);
        if (moved)
            window->WindowZoomed();
    }
}

// groupSize is the number of windows placed before the tiling starts again from the area's top
// left corner.
struct Tiling {
    SInt16 tileWidth = 0;
    SInt16 tileHeight = 0;
    SInt16 groupSize = 1;
};

// The tile sizes in 16-bit integers; sizes that would divide by zero are
// taken as 1.
bool ComputeTiling(OSType code, SInt16 n, SInt16 W, SInt16 H, SInt16 minW, SInt16 minH, SInt16 maxWidth,
                   Tiling* tiling) {
    auto atLeastOne = [](int value) { return SInt16(std::max(1, value)); };
    switch (code) {
    case kArrangeAllAcross:
    case kArrangeTwoAcross: {
        // The share of each window is raised to the minimum width, then as many columns as fit are
        // stretched over the full width. Four windows in 1200 with a minimum of 350 have a share
        // of 300, raised to 350, which gives 3 columns of 400; the fourth window starts a new
        // group.
        const SInt16 k = code == kArrangeAllAcross ? n : 2;
        const SInt16 per = atLeastOne(std::max<int>(W / k, minW));
        const SInt16 columns = atLeastOne(W / per);
        tiling->tileWidth = SInt16(W / columns);
        tiling->tileHeight = H;
        tiling->groupSize = columns;
        return true;
    }
    case kArrangeAllDown:
    case kArrangeTwoDown: {
        // The same calculation on the height. The width is the full area, held to the maximum
        // width of the reference window.
        const SInt16 k = code == kArrangeAllDown ? n : 2;
        const SInt16 per = atLeastOne(std::max<int>(H / k, minH));
        const SInt16 rows = atLeastOne(H / per);
        tiling->tileHeight = SInt16(H / rows);
        tiling->tileWidth = std::min(maxWidth, W);
        tiling->groupSize = rows;
        return true;
    }
    case kArrangeGrid: {
        // Starts from the rounded square root and adds a column when there would be more rows than
        // columns. Six windows give 2, but 6 / 2 is 3, so there are 3 columns and 2 rows.
        const SInt16 c = atLeastOne(int(std::lround(std::sqrt(double(n)))));
        SInt16 columns = c < n / c ? SInt16(c + 1) : c;
        tiling->tileWidth = SInt16(W / columns);
        // When the columns are too narrow, their number drops to what the minimum width allows,
        // and the rows below are counted from the reduced number.
        if (tiling->tileWidth < minW) {
            columns = atLeastOne(W / atLeastOne(minW));
            tiling->tileWidth = SInt16(W / columns);
        }
        // Rounds up, so a partly filled line still has room: 7 windows in 3 columns need 3 rows.
        SInt16 rows = atLeastOne((n + columns - 1) / columns);
        tiling->tileHeight = SInt16(H / rows);
        if (tiling->tileHeight >= minH) {
            tiling->groupSize = atLeastOne(rows * columns);
        } else {
            // Too many rows for the minimum height: only those that fit are kept, and windows
            // beyond rows times columns begin a new group on top of the first.
            rows = atLeastOne(H / atLeastOne(minH));
            tiling->tileHeight = SInt16(H / rows);
            tiling->groupSize = atLeastOne(std::min<int>(n, rows * columns));
        }
        return true;
    }
    default:
        return false;
    }
}

void Tile(const VArray<MWindowGeometry*>& candidates, OSType placement, OSType code) {
    if (candidates.GetCount() == 0)
        return;
    // The frontmost window supplies the border widths and size limits for all tiles, so the
    // windows of a class are treated as having the same frame.
    MWindowGeometry* reference = candidates.GetItemAt(0);
    QDRect area;
    GetPlacementScreenRect(placement, nullptr, GetWindowPreference(kPrefLeaveRoomForPalettes), false, &area);
    const SInt16 W = SInt16(area.right - area.left), H = SInt16(area.bottom - area.top);
    QDRect widths{};
    GetWindowStructureWidthsOf(*reference, &widths);
    SInt16 minWidth, minHeight, maxWidth, maxHeight;
    reference->GetMinimumSize(&minWidth, &minHeight);
    reference->GetMaximumSize(&maxWidth, &maxHeight);
    // Tiles are measured with the window borders included, so the borders are added to the minimum
    // content size.
    const SInt16 minW = SInt16(widths.left + widths.right + minWidth - 1);
    const SInt16 minH = SInt16(widths.top + widths.bottom + minHeight - 1);
    const SInt16 n = SInt16(std::min<SInt32>(candidates.GetCount(), SHRT_MAX));
    Tiling tiling;
    // An empty area or an unknown code leaves all windows where they are.
    if (W <= 0 || H <= 0 || !ComputeTiling(code, n, W, H, minW, minH, maxWidth, &tiling))
        return;

    const bool onlyTwo = code == kArrangeTwoAcross || code == kArrangeTwoDown;
    const SInt16 tileW = tiling.tileWidth, tileH = tiling.tileHeight;
    SInt16 x = 0, y = 0;
    SInt32 i = 0;
    for (SInt32 placed = 0; placed < candidates.GetCount(); ++placed) {
        // The two-window arrangements move only the front two windows of the class; the others
        // stay put.
        if (onlyTwo && placed == 2)
            break;
        // x and y mark the content corner of the current tile, hence the added borders. Both are
        // reset at the start of each group, the first included.
        if (i % tiling.groupSize == 0) {
            x = SInt16(area.left + widths.left);
            y = SInt16(area.top + widths.top);
        }
        ++i;
        Rect frame;
        // Tiles after the first column move in by 2, and tiles before the last column give up 2 on
        // the right, which leaves 4 pixels between neighbours. Rows are treated the same way
        // below.
        frame.left = x - tileW >= area.left ? x + 2 : x;
        frame.right = x + tileW - widths.left - widths.right;
        // The tile is in the last column when the middle of the next one would fall outside the
        // area. Testing the middle absorbs the remainder of the integer division: 1000 split in 3
        // gives 333, and a tile at 666 reaches 1165.5, so it keeps its full width.
        if (!(x + 1.5 * tileW > area.right))
            frame.right -= 2;
        frame.top = y - tileH >= area.top ? y + 2 : y;
        frame.bottom = y + tileH - widths.top - widths.bottom;
        if (!(y + 1.5 * tileH > area.bottom))
            frame.bottom -= 2;

        MWindowGeometry* window = candidates.GetItemAt(placed);
        const QDRect before = QDRectRoundedOutward(window->GetBounds());
        window->MoveAndResize(frame);
        const bool moved = frame.right - frame.left != before.right - before.left ||
                           frame.bottom - frame.top != before.bottom - before.top || frame.left != before.left ||
                           frame.top != before.top;
        if (moved)
            window->WindowZoomed();

        // Tiles fill a column downwards before moving right. With a height of 900, tiles of 300
        // and a top border of 22, y runs 22, 322, 622; then 622 + 300 passes 900 and the next
        // column begins. Tiles of full height move right after every window.
        if (y + tileH > area.top + H) {
            x = SInt16(x + tileW);
            y = SInt16(area.top + widths.top);
        } else {
            y = SInt16(y + tileH);
        }
    }
}

// False when the candidates could not be collected, which ends the arrangement.
bool ArrangeKind(OSType kind, OSType placement, OSType arrangement) {
    VArray<MWindowGeometry*> candidates;
    if (!CollectCandidates(kind, &candidates))
        return false;
    // A class without eligible windows passes through either branch untouched and still returns
    // true, so the next class gets its turn.
    if (IsStackCode(arrangement))
        Stack(candidates, placement, arrangement);
    else
        Tile(candidates, placement, arrangement);
    return true;
}

void SetArrowCursor() { SetThemeCursor(kThemeArrowCursor); }

}  // namespace

// False means the table is full. Duplicates are not filtered, so a class added twice is arranged
// twice.
bool MWindowArranger::AddArrangeableClass(OSType kind) {
    if (gClasses.count >= kMaxArrangeableClasses)
        return false;
    gClasses.kinds[gClasses.count++] = kind;
    return true;
}

bool MWindowArranger::GetArrangeableClass(UInt8 index, OSType* out) {
    // A null out also gives false, the same answer as an index past the end, which callers use to
    // stop their loop.
    if (index >= gClasses.count || !out)
        return false;
    *out = gClasses.kinds[index];
    return true;
}

UInt8 MWindowArranger::CountArrangeableClasses() { return gClasses.count; }

void MWindowArranger::RemoveAllArrangeableClasses() { gClasses.count = 0; }

OSStatus MWindowArranger::ArrangeWindows(OSType placement, OSType arrangement) {
    PerformWithScreenUpdatesDisabled([&] {
        OSType kind = 0;
        // When collecting fails, the classes already arranged keep their new places and the result
        // is still noErr.
        for (UInt8 index = 0; GetArrangeableClass(index, &kind); ++index) {
            if (!ArrangeKind(kind, placement, arrangement))
                break;
        }
    });
    UpdateCursorAtMouseLocation();
    return noErr;
}

// Asks the window under the mouse to set its cursor, and falls back to the arrow when it does not
// handle the event. If the lookup itself fails, the cursor is left as it is.
void UpdateCursorAtMouseLocation() {
    HIPoint mouse{};
    HIGetMousePosition(kHICoordSpace72DPIGlobal, nullptr, &mouse);
    WindowRef window = nullptr;
    WindowPartCode part = inNoWindow;
    if (HIWindowFindAtLocation(&mouse, kHICoordSpace72DPIGlobal, nullptr, 0, &window, &part, nullptr) != noErr)
        return;
    if (!window || part == inNoWindow) {
        SetArrowCursor();
        return;
    }
    const bool active = IsWindowActive(window);
    const bool isOurs = MWindowGeometry::FromWindowRef(window) != nullptr;
    // Content is asked only in an active window, while the frame is asked in any of our windows,
    // active or not. Content of an inactive window gets the arrow, and the frame of a window that
    // is not ours leaves the cursor alone.
    if ((part == inContent && active) || (part != inContent && isOurs)) {
        StEventRef event(kEventClassWindow, kEventWindowCursorChange);
        SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
        SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof mouse, &mouse);
        const UInt32 modifiers = GetCurrentEventKeyModifiers();
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        if (SendEventToEventTarget(event, GetWindowEventTarget(window)) == eventNotHandledErr)
            SetArrowCursor();
    } else if (part == inContent) {
        SetArrowCursor();
    }
}
