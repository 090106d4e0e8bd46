// Window geometry: bounds of the structure and content, moving and sizing,
// hit tests and zooming.

#include "HIToolbox/MacWindows.h"
#include "HIToolbox/WindowZoom.h"

#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/WindowEvents.h"
#include "HIToolbox/MacWindowInternal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

// QDRect edges are exclusive on the right and bottom, so the size is a plain difference: top 50,
// left 10, bottom 250, right 310 gives 300 by 200 at (10, 50).
QRect ContentRect(const QDRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// Adds width and height instead of using right() and bottom(), which in a QRect are one less than
// the exclusive edge. The result holds 16-bit coordinates, so the input has to lie within -32768
// to 32767.
QDRect QDRectOf(const QRect& r) {
    return {SInt16(r.top()), SInt16(r.left()), SInt16(r.top() + r.height()), SInt16(r.left() + r.width())};
}

QRect AvailableScreenArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The moving, sizing and zooming calls below all end here. The content rectangle is global and
// excludes the title bar. Bounds equal to the current ones return early with no event, which also
// ends the recursion when a bounds-changed handler sets the same bounds again.
void ApplyWindowContent(MacWindow* window, const QRect& content, UInt32 attributes) {
    const QRect old = window->content;
    if (content == old)
        return;
    // Stored before the event is sent, so a handler that asks for the window's bounds already gets
    // the new ones.
    window->content = content;
    // A widget that already has the right geometry is left alone; the rest of the update and the
    // event still follow.
    if (window->widget->geometry() != window->WidgetGeometry())
        window->widget->setGeometry(window->WidgetGeometry());
    if (window->menuBar)
        window->menuBar->setGeometry(0, 0, content.width(), window->menuBarHeight);
    // The size and origin bits are added to what the caller passed, so a zoom that moves and
    // resizes carries all three bits. Views are laid out only for a new size, not for a plain
    // move.
    if (content.size() != old.size()) {
        attributes |= kWindowBoundsChangeSizeChanged;
        WindowViewsFollowContent(window);
    }
    if (content.topLeft() != old.topLeft())
        attributes |= kWindowBoundsChangeOriginChanged;
    StEventRef changed(kEventClassWindow, kEventWindowBoundsChanged);
    WindowRef ref = window;
    SetEventParameter(changed, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
    SetEventParameterValue(changed, kEventParamAttributes, typeUInt32, attributes);
    // The change is made in one step, so the original and the previous bounds are both the old
    // content.
    SetEventParameterValue(changed, kEventParamOriginalBounds, typeQDRectangle, QDRectOf(old));
    SetEventParameterValue(changed, kEventParamPreviousBounds, typeQDRectangle, QDRectOf(old));
    SetEventParameterValue(changed, kEventParamCurrentBounds, typeQDRectangle, QDRectOf(content));
    // The result is ignored: the change has already been made, and a handler can't refuse it by
    // its status.
    SendEventToEventTarget(changed, &window->target);
}

// ---------------------------------------------------------------------------
// Geometry

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, QDRect* outBounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outBounds)
        return paramErr;
    switch (region) {
    case kWindowStructureRgn:
        *outBounds = QDRectOf(w->Structure());
        return noErr;
    case kWindowContentRgn:
    case kWindowGlobalPortRgn:
        *outBounds = QDRectOf(w->content);
        return noErr;
    // The strip directly above the content and as wide as it. With content at top 100 and a
    // StructureTop of 22 it runs from 78 to 100.
    case kWindowTitleBarRgn:
        *outBounds = QDRectOf(QRect(w->content.left(), w->content.top() - w->StructureTop(), w->content.width(),
                                    w->StructureTop()));
        return noErr;
    default:
        return paramErr;
    }
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const QDRect* bounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!bounds)
        return paramErr;
    QRect content = ContentRect(*bounds);
    // Structure bounds include the title bar, so just the top edge moves down: a structure from 0
    // to 400 with a title bar of 22 gives content from 22 to 400, 378 high. The title bar region
    // can be read but not set.
    if (region == kWindowStructureRgn)
        content.adjust(0, w->StructureTop(), 0, 0);
    else if (region != kWindowContentRgn && region != kWindowGlobalPortRgn)
        return paramErr;
    // Catches reversed edges and a structure lower than its own title bar. An empty content, width
    // or height 0, is accepted.
    if (content.width() < 0 || content.height() < 0)
        return paramErr;
    ApplyWindowContent(w, content, 0);
    return noErr;
}

OSStatus HIWindowGetBounds(WindowRef window, WindowRegionCode region, HICoordinateSpace space, HIRect* outBounds) {
    QDRect bounds;
    // Checks the window and the region before the output pointer, so an invalid window is reported
    // even when outBounds is null.
    if (OSStatus status = GetWindowBounds(window, region, &bounds); status != noErr)
        return status;
    if (!outBounds)
        return paramErr;
    *outBounds = HIRectFromQDRect(bounds);
    // Window coordinates start at the top left of the structure, not of the content, so the
    // content lies below the title bar's height. The two global spaces are treated as the same,
    // with no scaling.
    if (space == kHICoordSpaceWindow) {
        const QRect structure = MacWindowOf(window)->Structure();
        *outBounds = CGRectOffset(*outBounds, -structure.left(), -structure.top());
    } else if (space != kHICoordSpace72DPIGlobal && space != kHICoordSpaceScreenPixel) {
        return paramErr;
    }
    return noErr;
}

OSStatus HIWindowSetBounds(WindowRef window, WindowRegionCode region, HICoordinateSpace space, const HIRect* bounds) {
    // Bounds can be set in the global spaces only; window-relative ones, which the getter accepts,
    // are refused.
    if (!bounds || (space != kHICoordSpace72DPIGlobal && space != kHICoordSpaceScreenPixel))
        return paramErr;
    const QDRect rect = QDRectFromHIRect(*bounds);
    return SetWindowBounds(window, region, &rect);
}

// The widths are in the order top, left, bottom, right. Only the title bar takes room; the other
// three sides have no frame.
OSStatus GetWindowStructureWidths(WindowRef window, QDRect* outWidths) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outWidths)
        return paramErr;
    *outWidths = {w->StructureTop(), 0, 0, 0};
    return noErr;
}

void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return;
    // The point given is the corner of the content, so the title bar ends up above vGlobal. The
    // size is kept.
    ApplyWindowContent(w, QRect(QPoint(hGlobal, vGlobal), w->content.size()), 0);
    if (front)
        SelectWindow(window);
}

// Sizes the content, not the structure, and keeps its top left corner. Negative sizes are ignored
// silently, and the last argument has no effect.
void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean) {
    MacWindow* w = MacWindowOf(window);
    if (!w || width < 0 || height < 0)
        return;
    ApplyWindowContent(w, QRect(w->content.topLeft(), QSize(width, height)), 0);
}

// ---------------------------------------------------------------------------
// Hit tests

OSStatus HIWindowFindAtLocation(const HIPoint* location, HICoordinateSpace space, WindowRef startWindow, OptionBits,
                                WindowRef* outWindow, WindowPartCode* outPart, HIPoint* outWindowLocation) {
    if (!location || (space != kHICoordSpace72DPIGlobal && space != kHICoordSpaceScreenPixel))
        return paramErr;
    auto& order = WindowOrder();
    auto from = order.begin();
    // The search includes the start window itself and goes on to the end of the list. A start
    // window that isn't in the list gives the end at once, so nothing is found.
    if (MacWindow* start = MacWindowOf(startWindow))
        from = std::find(order.begin(), order.end(), start);
    const QPointF point(location->x, location->y);
    for (auto it = from; it != order.end(); ++it) {
        MacWindow* w = *it;
        const QRect structure = w->Structure();
        // QRectF::contains accepts points on the right and bottom edges, so these are excluded by
        // hand. A structure at left 10 and 100 wide takes 109.5 but not 110, and adjacent windows
        // never both claim the shared edge.
        if (!w->visible || !QRectF(structure).contains(point) || point.x() >= structure.left() + structure.width() ||
            point.y() >= structure.top() + structure.height())
            continue;
        if (outWindow)
            *outWindow = w;
        // Just two parts are told apart: from the content's top edge down is content, and anything
        // above it in the structure is the drag area.
        if (outPart)
            *outPart = point.y() >= w->content.top() ? inContent : inDrag;
        if (outWindowLocation)
            *outWindowLocation = {location->x - structure.left(), location->y - structure.top()};
        return noErr;
    }
    // Hitting no window is a success with a null window and inNoWindow. The window location is
    // left as the caller had it.
    if (outWindow)
        *outWindow = nullptr;
    if (outPart)
        *outPart = inNoWindow;
    return noErr;
}

WindowPartCode FindWindow(Point globalPoint, WindowRef* outWindow) {
    const HIPoint location = {CGFloat(globalPoint.h), CGFloat(globalPoint.v)};
    // Set beforehand so that the returned part is defined whatever the search answers.
    WindowPartCode part = inNoWindow;
    HIWindowFindAtLocation(&location, kHICoordSpace72DPIGlobal, nullptr, 0, outWindow, &part, nullptr);
    return part;
}

// ---------------------------------------------------------------------------
// Zooming

OSStatus SetWindowStandardState(WindowRef window, const QDRect* bounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!bounds)
        return paramErr;
    // Only recorded here; the window doesn't move until it is zoomed. These are content bounds, as
    // ZoomWindow applies them without allowing for a title bar.
    w->standardState = *bounds;
    w->hasStandardState = true;
    return noErr;
}

OSStatus GetWindowStandardState(WindowRef window, QDRect* outBounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outBounds)
        return paramErr;
    // Worked out at the first request and then kept, so a later change of the screen area doesn't
    // alter it. An area of 1024 by 768 at (0, 0) with a title bar of 22 gives top 22, left 0,
    // bottom 768, right 1024.
    if (!w->hasStandardState) {
        // The available screen area below the title bar.
        w->standardState = QDRectOf(AvailableScreenArea().adjusted(0, w->StructureTop(), 0, 0));
        w->hasStandardState = true;
    }
    *outBounds = w->standardState;
    return noErr;
}

OSStatus SetWindowUserState(WindowRef window, const QDRect* bounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!bounds)
        return paramErr;
    // Content bounds for the next zoom in. A zoom out from any other place than the standard state
    // overwrites them.
    w->userState = *bounds;
    return noErr;
}

OSStatus GetWindowUserState(WindowRef window, QDRect* outBounds) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!outBounds)
        return paramErr;
    *outBounds = w->userState;
    return noErr;
}

OSStatus ZoomWindow(WindowRef window, WindowPartCode part, Boolean front) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    QDRect target;
    // Zooming out goes to the standard state, zooming in back to the user state. A window at (50,
    // 60) of 400 by 300 has these bounds saved on the way out and returns to exactly them.
    if (part == inZoomOut) {
        // Zooming out again keeps the user state the window came from.
        if (!IsWindowInStandardState(window, nullptr, nullptr))
            w->userState = QDRectOf(w->content);
        GetWindowStandardState(window, &target);
    } else if (part == inZoomIn) {
        target = w->userState;
    } else {
        return paramErr;
    }
    // The zoom bit tells handlers of the bounds change that it came from a zoom. A window already
    // at the target gets no event.
    ApplyWindowContent(w, ContentRect(target), kWindowBoundsChangeZoom);
    if (front)
        SelectWindow(window);
    return noErr;
}

Boolean IsWindowInStandardState(WindowRef window, const Point* idealSize, QDRect* idealStandardState) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return false;
    QDRect standard;
    // With an ideal size the stored standard state is neither read nor changed.
    if (idealSize) {
        // The ideal size at the window's origin, kept within the screen.
        const QRect screen = AvailableScreenArea();
        QRect ideal(w->content.topLeft(), QSize(idealSize->h, idealSize->v));
        // Only the size is limited; the origin stays where the window is. An ideal of 2000 by 900
        // on a 1024 by 768 area with a title bar of 22 becomes 1024 by 746.
        ideal.setWidth(std::min(ideal.width(), screen.width()));
        ideal.setHeight(std::min(ideal.height(), screen.height() - w->StructureTop()));
        standard = QDRectOf(ideal);
    } else {
        GetWindowStandardState(window, &standard);
    }
    if (idealStandardState)
        *idealStandardState = standard;
    // The comparison is exact: a window one pixel off counts as not being in the standard state.
    return QDRectOf(w->content) == standard;
}

OSStatus ConstrainWindowToScreen(WindowRef window, WindowRegionCode region, WindowConstrainOptions options,
                                 const QDRect* screenRect, QDRect* outStructure) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (region != kWindowStructureRgn)
        return paramErr;
    const QRect area = screenRect ? ContentRect(*screenRect) : AvailableScreenArea();
    const QRect structure = w->Structure();
    const int top = w->content.top() - structure.top();
    QRect placed = structure;
    const bool fits = area.contains(structure);
    const bool whollyOff = !area.intersects(structure);
    // A window that fits is left alone. With the allow-partial option so is one that still
    // overlaps the area, but one wholly outside is brought back regardless.
    if (!fits && (!(options & kWindowConstrainAllowPartial) || whollyOff)) {
        if ((options & kWindowConstrainMayResize) && placed.width() > area.width())
            placed.setWidth(area.width());
        if ((options & kWindowConstrainMayResize) && placed.height() > area.height())
            placed.setHeight(area.height());
        // A window still too large after any resizing stays where it is unless the option to move
        // regardless is set.
        const bool canFit = placed.width() <= area.width() && placed.height() <= area.height();
        if (canFit || (options & kWindowConstrainMoveRegardlessOfFit)) {
            // The max keeps the upper bound from falling below the lower one, which std::clamp
            // requires. In an area from 0 to 1024 a window 300 wide goes no further right than
            // 724; one 1200 wide would give -176, raised to 0, so its left edge shows.
            const int rightmost = std::max(area.left(), area.right() + 1 - placed.width());
            const int lowest = std::max(area.top(), area.bottom() + 1 - placed.height());
            placed.moveLeft(std::clamp(placed.left(), area.left(), rightmost));
            placed.moveTop(std::clamp(placed.top(), area.top(), lowest));
        }
        // Turns the placed structure back into content by taking the title bar off the top. If
        // nothing was moved or resized, the bounds are equal and no event is sent.
        ApplyWindowContent(w, QRect(placed.left(), placed.top() + top, placed.width(), placed.height() - top), 0);
    }
    // Read again from the window, so it includes whatever a handler of the bounds change did.
    if (outStructure)
        *outStructure = QDRectOf(w->Structure());
    return noErr;
}

OSStatus RepositionWindow(WindowRef window, WindowRef, WindowPositionMethod method) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    constexpr WindowPositionMethod kAlertPositionOnMainScreen = 7;
    // Both accepted methods place the window alike, and the second window argument is not used.
    if (method != kAlertPositionOnMainScreen && method != 0x300A)
        return paramErr;
    const QRect area = AvailableScreenArea();
    const QRect structure = w->Structure();
    const int top = w->content.top() - structure.top();
    // Centred across, with a fifth of the free height above. A structure of 400 by 268 in a 1024
    // by 768 area at (0, 0) goes to left 312, top 100. One taller than the area starts at its top;
    // one wider sticks out on both sides.
    const int left = area.left() + (area.width() - structure.width()) / 2;
    const int above = area.top() + std::max(0, (area.height() - structure.height()) / 5);
    ApplyWindowContent(w, QRect(left, above + top, w->content.width(), w->content.height()), 0);
    return noErr;
}

// ---------------------------------------------------------------------------
// Resize limits and the window system's zoom

OSStatus SetWindowResizeLimits(WindowRef window, const HISize* minLimits, const HISize* maxLimits) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    // Fractions round up, so 100.2 becomes 101, and the result stays between 0 and kNoSizeLimit. A
    // null argument leaves that limit unchanged.
    auto limit = [](CGFloat value) { return int(std::clamp<CGFloat>(std::ceil(value), 0, MacWindow::kNoSizeLimit)); };
    if (minLimits)
        w->minLimits = QSize(limit(minLimits->width), limit(minLimits->height));
    if (maxLimits)
        w->maxLimits = QSize(limit(maxLimits->width), limit(maxLimits->height));
    if (w->widget) {
        // The limits are for the content, but the widget also holds the menu bar, so its height is
        // added for the widget.
        const QSize extra(0, w->menuBarHeight);
        w->widget->setMinimumSize(w->minLimits + extra);
        const QSize most = w->maxLimits;
        // Each dimension is treated on its own: one at kNoSizeLimit becomes Qt's own maximum, with
        // no menu bar height added to it.
        w->widget->setMaximumSize(most.width() >= MacWindow::kNoSizeLimit ? QWIDGETSIZE_MAX : most.width(),
                                  most.height() >= MacWindow::kNoSizeLimit ? QWIDGETSIZE_MAX
                                                                           : most.height() + extra.height());
    }
    return noErr;
}

namespace {

// The size the window's handlers answer for a minimum or maximum request
// ('dims', a QuickDraw point: v the height, h the width); false when none does.
bool AskedSizeLimit(MacWindow* window, UInt32 kind, QSize* out) {
    StEventRef request(kEventClassWindow, kind);
    WindowRef ref = window;
    SetEventParameter(request, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
    // Any status but noErr counts as no answer, and *out then keeps its value; the caller relies
    // on this to fall back to the stored limits.
    if (SendEventToEventTarget(request, &window->target) != noErr)
        return false;
    Point dimensions{};
    if (!GetEventParameterValue(request, kEventParamDimensions, typeQDPoint, &dimensions))
        return false;
    *out = QSize(std::max<int>(0, dimensions.h), std::max<int>(0, dimensions.v));
    return true;
}

}  // namespace

QSize SizeWithinResizeLimits(MacWindow* window, QSize size) {
    // Starts from the stored limits; a handler's answer replaces either one for this call without
    // being stored.
    QSize least = window->minLimits, most = window->maxLimits;
    AskedSizeLimit(window, kEventWindowGetMinimumSize, &least);
    AskedSizeLimit(window, kEventWindowGetMaximumSize, &most);
    // Where the limits conflict, the minimum wins. A minimum of 500 by 300 and a maximum of 400 by
    // 600 make the maximum 500 by 600, so a size of 450 by 700 becomes 500 by 600.
    most = most.expandedTo(least);
    return size.expandedTo(least).boundedTo(most);
}

OSStatus GetWindowResizeLimits(WindowRef window, HISize* outMinLimits, HISize* outMaxLimits) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    // These are the stored limits; the window's handlers are not asked, unlike in
    // SizeWithinResizeLimits.
    if (outMinLimits)
        *outMinLimits = CGSizeMake(w->minLimits.width(), w->minLimits.height());
    if (outMaxLimits)
        *outMaxLimits = CGSizeMake(w->maxLimits.width(), w->maxLimits.height());
    return noErr;
}

OSStatus ZoomWindowToStandardState(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    StEventRef ask(kEventClassWindow, kEventWindowGetIdealStandardState);
    SetEventParameter(ask, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    HIRect answer = CGRectMake(0, 0, 0, 0);
    // The answer counts only if a handler took the event, supplied bounds and they aren't empty.
    // Otherwise the standard state already stored, or the default one, is used.
    if (SendEventToEventTarget(ask, &w->target) == noErr &&
        GetEventParameter(ask, kEventParamBounds, typeHIRect, nullptr, sizeof answer, nullptr, &answer) == noErr &&
        !CGRectIsEmpty(answer)) {
        const QDRect standard = QDRectFromHIRect(answer);
        SetWindowStandardState(window, &standard);
    }
    // Works as a toggle: from the standard state back to the user state, else out to the standard
    // state. It must come after the answer is stored, since the test compares with that state.
    return ZoomWindow(window, IsWindowInStandardState(window, nullptr, nullptr) ? inZoomIn : inZoomOut, false);
}

void WindowSystemAskedToZoom(MacWindow* window) {
    if ((window->attributes & kWindowFullZoomAttribute) == 0)
        return;
    WindowRef ref = window;
    // A handler of the zoom event may dispose of the window. The extra reference keeps ref usable
    // for the check after the event, and it is released last.
    RetainWindow(ref);
    StEventRef zoom(kEventClassWindow, kEventWindowZoom);
    SetEventParameter(zoom, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
    // The default zoom runs only when no handler took the event and the window still exists. Any
    // other status, an error included, means no default zoom.
    if (SendEventToEventTarget(zoom, &window->target) == eventNotHandledErr && MacWindowOf(ref))
        ZoomWindowToStandardState(ref);
    ReleaseWindow(ref);
}

OSStatus PlatformDeliverMaximize(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w || !w->widget)
        return errInvalidWindowRef;
    // What the window system's notice of a maximize does to the toolkit
    // window: its state changes, nothing is asked of the platform.
    w->widget->overrideWindowState(w->widget->windowState() | Qt::WindowMaximized);
    // Handles the events already queued before returning, so their effects are visible to the
    // caller. The handlers may do anything to the window, and w isn't used after this.
    QCoreApplication::processEvents();
    return noErr;
}
