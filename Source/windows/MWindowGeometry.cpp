/*
 * Works out where a window's content goes and moves it there: on opening, on zooming, when
 * cascading, after the displays change and around full screen. PositionWindow drives the opening:
 * it tries a saved position, then the subclass's own, then the cascade, and afterwards hands the
 * system a fresh standard frame. Computed frames reach the window through MoveAndResize, which may
 * fit them to the screen, and then SetBounds, which makes the actual system call. The full-screen
 * flag and the restore frame are shared state: while the flag is set, property reads and the frame
 * store use the restore frame instead of the live bounds. Edges are floats here and are rounded to
 * 16-bit rectangles for preferences and the Carbon window states.
 */
#include "windows/MWindowGeometry.h"

#include "AppKit/NSGeometryStrings.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSWindow.h"
#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFDictionary.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/NSString-XQDisplayGeometryUtils.h"
#include "foundation/ObjectRef.h"
#include "windows/ScreenPlacement.h"
#include "windows/WindowFitting.h"
#include "windows/WindowPreferences.h"

#include <algorithm>
#include <cmath>

namespace {

// One lookup for the whole process. Until SetLookup has run, FromWindowRef answers null for every
// window.
MWindowGeometry::Lookup gLookup = nullptr;

constexpr EventParamName kEventParamDimensions = 'dims';
// The answer of GetStandardWidth whenever no visible text view with a column count decides the
// width, and also when measuring throws.
constexpr SInt16 kStandardWidthWithoutTextView = 850;
// The top of the SInt16 range, so it works as "no limit": later clamps to the screen area cut it
// down.
constexpr SInt16 kLargestWidth = 32767;

// One edge that is infinite or not a number is enough for true.
bool IsInfinite(const Rect& r) {
    return !std::isfinite(r.top) || !std::isfinite(r.left) || !std::isfinite(r.bottom) || !std::isfinite(r.right);
}

// The vertical distance comes first, matching the top-before-left order of Rect. The size is
// unchanged.
Rect Offset(const Rect& r, float dv, float dh) { return Rect(r.top + dv, r.left + dh, r.bottom + dv, r.right + dh); }

}  // namespace

// On false the widths may be untouched, so a caller either tests the result or passes a rectangle
// it has zeroed.
bool GetWindowStructureWidthsOf(const MWindowGeometry& window, QDRect* widths) {
    WindowRef ref = window.GetWindowRef();
    return ref && GetWindowStructureWidths(ref, widths) == noErr;
}

// The store is created with one reference, which the destructor gives back; copying is deleted in
// the class, so it is released once.
MWindowGeometry::MWindowGeometry() : fFrameStore(new NSMutableDictionary) {}

MWindowGeometry::~MWindowGeometry() { fFrameStore->release(); }

void MWindowGeometry::SetLookup(Lookup lookup) { gLookup = lookup; }

MWindowGeometry* MWindowGeometry::FromWindowRef(WindowRef window) {
    return window && gLookup ? gLookup(window) : nullptr;
}

// ---------------------------------------------------------------------------
// What the base supplies

void MWindowGeometry::GetMinimumSize(SInt16* width, SInt16* height) const {
    *width = 256;
    *height = 96;
}

void MWindowGeometry::GetMaximumSize(SInt16* width, SInt16* height) const {
    *width = kLargestWidth;
    *height = kLargestWidth;
}

float MWindowGeometry::GetTitleBarHeight() const {
    QDRect widths;
    return GetWindowStructureWidthsOf(*this, &widths) ? widths.top : 22;
}

Rect MWindowGeometry::GetBounds() const {
    QDRect content;
    WindowRef ref = GetWindowRef();
    if (!ref || GetWindowBounds(ref, kWindowContentRgn, &content) != noErr)
        return Rect();
    return RectFromQDRect(content);
}


OSStatus MWindowGeometry::GetBoundsProperty(QDRect* out) const {
    if (!out)
        return paramErr;
    *out = QDRectRoundedOutward(IsFullScreen() ? fFullScreenRestoreFrame : GetBounds());
    return noErr;
}

// Goes straight to SetBounds, so a rectangle set through the property is taken as given, without
// the fitting MoveAndResize may do.
OSStatus MWindowGeometry::SetBoundsProperty(const QDRect& bounds) {
    if (IsFullScreen())
        return errAEEventNotHandled;
    if (!SetBounds(bounds.top, bounds.left, bounds.bottom, bounds.right))
        return errInvalidWindowRef;
    return noErr;
}

// ---------------------------------------------------------------------------
// Saved positions

bool MWindowGeometry::HasPositionKey(OSType* key) const {
    // Both 0 and 'null' count as no key. The raw value is still written to the caller's variable
    // when the answer is false.
    const OSType positionKey = GetPositionKey();
    if (key)
        *key = positionKey;
    return positionKey != 0 && positionKey != 'null';
}

// For the base "Find" this gives "WindowPosition:Find", or with the display list
// "WindowPosition:Find:" followed by the display IDs, so each arrangement of displays keeps its
// own position. The caller owns the result; it is null without a base or when the display list
// cannot be had.
CFStringRef MWindowGeometry::CopyWindowPositionKey(CFStringRef positionKeyBase, bool withDisplayList) {
    if (!positionKeyBase)
        return nullptr;
    auto legacy = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@:%@"), CFSTR("WindowPosition"),
                                                 positionKeyBase));
    // The extra reference lets the string outlive the local holder. If creating it failed, the
    // same line passes the null on.
    if (!legacy || !withDisplayList)
        return static_cast<CFStringRef>(CFRetainIfNotNull(legacy.Get()));
    auto displays = Adopt(CopyActiveDisplayIDs(nullptr));
    if (!displays)
        return nullptr;
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@:%@"), legacy.Get(), displays.Get());
}

// A window whose frame a Cocoa controller owns is left entirely alone.
void MWindowGeometry::PositionWindow() {
    if (HasController())
        return;
    OSType positionKey = 0;
    if (HasPositionKey(&positionKey)) {
        auto base = Adopt(CopyPositionKeyBase(positionKey));
        RestoreWindowPosition(base.Get());
    } else if (!RestoreCustomPosition()) {
        // The cascade index counts from zero: with three windows of the kind the index is 2. A
        // count of 0 gives -1, which CascadeWindow takes as a request to count again, and so ends
        // at 0.
        CascadeWindow(CountWindowsOfKind() - 1);
    }
    WindowRef ref = GetWindowRef();
    if (!ref)
        return;
    // Done after the placement, because the screen is chosen by where the window now lies.
    NSScreen* screen = GetPlacementScreen(kScreenNearestWindow, ref, false, false, nullptr);
    const QDRect standard = QDRectRoundedOutward(GetStandardFrame(screen));
    SetWindowStandardState(ref, &standard);
    ChangeWindowAttributes(ref, kWindowLiveResizeAttribute, 0);
    LayoutViews();
}

// Tries the key for the present displays, then the legacy key without them, then cascades at index
// 0. Without preferences or a key the window stays where it is.
void MWindowGeometry::RestoreWindowPosition(CFStringRef positionKeyBase) {
    CPrefManager* prefs = CPrefManager::Shared();
    auto key = Adopt(CopyWindowPositionKey(positionKeyBase, true));
    if (!prefs || !key)
        return;
    QDRect stored;
    OSErr err = prefs->GetRect(key.Get(), &stored);
    if (err != noErr) {
        auto legacy = Adopt(CopyWindowPositionKey(positionKeyBase, false));
        // If the legacy key cannot be built, the first read's error stands and leads to the
        // cascade.
        err = legacy ? prefs->GetRect(legacy.Get(), &stored) : err;
    }
    if (err != noErr)
        CascadeWindow(0);
    else
        MoveAndResize(RectFromQDRect(stored));
}

// Writes only the key with the display list; the legacy key is read but not updated. Any failure,
// including unreadable bounds, leaves the stored position as it was.
void MWindowGeometry::SaveWindowPosition(CFStringRef positionKeyBase) {
    CPrefManager* prefs = CPrefManager::Shared();
    auto key = Adopt(CopyWindowPositionKey(positionKeyBase, true));
    WindowRef ref = GetWindowRef();
    QDRect content;
    if (!prefs || !key || !ref || GetWindowBounds(ref, kWindowContentRgn, &content) != noErr)
        return;
    const QDRect rounded = QDRectRoundedOutward(RectFromQDRect(content));
    prefs->SetRect(key.Get(), &rounded);
}

// ---------------------------------------------------------------------------
// The frame store

void MWindowGeometry::SaveFrameForScreenConfiguration(CFStringRef key) {
    if (!key)
        return;
    const Rect bounds = IsFullScreen() ? fFullScreenRestoreFrame : GetBounds();
    // The NSRect is only a container for the text form: its y is the top edge in top-left
    // coordinates, not a Cocoa origin. Top 50, left 100, bottom 450, right 700 becomes origin
    // (100, 50), size 600 by 400, and the restore reverses exactly this.
    const NSRect frame = NSMakeRect(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    fFrameStore->setObject(NSStringFromRect(frame), key);
}

void MWindowGeometry::RestoreFrameForScreenConfiguration(CFStringRef key) {
    auto* text = key ? static_cast<NSString*>(fFrameStore->objectForKey(key)) : nullptr;
    if (!text)
        return;
    const NSRect frame = NSRectFromString(text);
    const Rect bounds(frame.origin.y, frame.origin.x, frame.origin.y + frame.size.height,
                      frame.origin.x + frame.size.width);
    // In full screen the window itself must not move, so only the frame to return to is replaced;
    // FullScreenExitCompleted applies it later.
    if (IsFullScreen())
        fFullScreenRestoreFrame = bounds;
    else
        MoveAndResize(bounds);
}

// The saving message must come before the change and the restoring one after it. Both count as
// handled even if nothing is stored under the key, in which case the window does not move.
bool MWindowGeometry::ListenToScreenConfigurationMessage(CFStringRef message, void* param) {
    auto key = static_cast<CFStringRef>(param);
    if (!message || !key)
        return false;
    if (CFEqual(message, kMsgApplicationScreenConfigurationWillChange))
        SaveFrameForScreenConfiguration(key);
    else if (CFEqual(message, kMsgApplicationDesktopShapeDidChange))
        RestoreFrameForScreenConfiguration(key);
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Moving and zooming

bool MWindowGeometry::MoveAndResize(const Rect& contentRect) {
    Rect target = contentRect;
    // Fitting is tried only when the title bar lacks room. If it fails, the window is not moved at
    // all.
    if (TitleBarNeedsRoom(*this, target) && !FitRectOnScreen(*this, &target))
        return false;
    return SetBounds(target.top, target.left, target.bottom, target.right);
}

bool MWindowGeometry::SetBounds(float top, float left, float bottom, float right) {
    WindowRef ref = GetWindowRef();
    if (!ref)
        return false;
    const HIRect bounds = CGRectMake(left, top, right - left, bottom - top);
    HIWindowSetBounds(ref, kWindowContentRgn, kHICoordSpace72DPIGlobal, &bounds);
    return true;
}

namespace {

// The Cocoa window a window controller runs over the WindowRef, or nil
// (a bare bridge made for a sheet is not one: it has no controller).
NSWindow* CocoaControlledWindow(WindowRef ref) {
    NSWindow* window = ref ? NSWindow::windowForWindowRef(ref) : nullptr;
    return window && window->windowController() ? window : nullptr;
}

}  // namespace

// A window run by a Cocoa controller is asked through Cocoa, any other through the Carbon window
// state, the same split SetZoomed makes.
bool MWindowGeometry::IsZoomed() const {
    WindowRef ref = GetWindowRef();
    if (NSWindow* cocoa = CocoaControlledWindow(ref))
        return cocoa->isZoomed();
    return ref && IsWindowInStandardState(ref, nullptr, nullptr);
}

// True zooms out to the standard frame, false back to the user frame. WindowZoomed is called in
// either case, even when the state already matched.
bool MWindowGeometry::SetZoomed(bool zoomOut) {
    WindowRef ref = GetWindowRef();
    if (ref && zoomOut) {
        NSScreen* screen = GetPlacementScreen(kScreenNearestWindow, ref, false, false, nullptr);
        const QDRect standard = QDRectRoundedOutward(GetStandardFrame(screen));
        SetWindowStandardState(ref, &standard);
        // The user state is what a later zoom in returns to, so it is brought within the size
        // limits first. Top and left stay. With the base minimum of 256, a user width of 200
        // becomes 255.
        QDRect user;
        GetWindowUserState(ref, &user);
        SInt16 minWidth, minHeight, maxWidth, maxHeight;
        GetMinimumSize(&minWidth, &minHeight);
        GetMaximumSize(&maxWidth, &maxHeight);
        Rect limited = RectFromQDRect(user);
        const float width = limited.right - limited.left, height = limited.bottom - limited.top;
        if (width < minWidth - 1)
            limited.right = limited.left + minWidth - 1;
        else if (width > maxWidth - 1)
            limited.right = limited.left + maxWidth - 1;
        if (height < minHeight - 1)
            limited.bottom = limited.top + minHeight - 1;
        else if (height > maxHeight - 1)
            limited.bottom = limited.top + maxHeight - 1;
        const QDRect rounded = QDRectRoundedOutward(limited);
        SetWindowUserState(ref, &rounded);
    }
    if (NSWindow* cocoa = CocoaControlledWindow(ref)) {
        // The controller gives the standard frame (the window's delegate).
        if (cocoa->isZoomed() != zoomOut)
            cocoa->zoom(nullptr);
    } else if (ref) {
        ZoomWindow(ref, zoomOut ? inZoomOut : inZoomIn, false);
    }
    WindowZoomed();
    return true;
}

// Starts from the screen's available area, trims it to the size limits and the zoomed width, and
// then either returns that frame at the area's corner or carries its size over to the window's
// present place.
Rect MWindowGeometry::GetStandardFrame(NSScreen* screen) {
    QDRect widths{};
    GetWindowStructureWidthsOf(*this, &widths);
    const float titleInset = widths.top, sideInset = widths.left;
    const bool leaveRoom = !IsFloating() && GetWindowPreference(kPrefLeaveRoomForPalettes);
    const Rect area = GetScreenAvailableRect(screen, leaveRoom);
    // The limits are for the content region, so the title bar and borders are taken off. The left
    // border's width serves for the bottom and right as well.
    const Rect limits(area.top + titleInset, area.left + sideInset, area.bottom - sideInset, area.right - sideInset);
    Rect frame = limits;

    SInt16 minWidth, minHeight, maxWidth, maxHeight;
    GetMinimumSize(&minWidth, &minHeight);
    GetMaximumSize(&maxWidth, &maxHeight);
    const float h = std::max<float>(minHeight, GetZoomedHeight());
    const float h2 = std::min<float>(h, maxHeight);
    if (maxWidth - 1 < frame.right - frame.left)
        frame.right = frame.left + maxWidth - 1;
    if (h2 - 1 < frame.bottom - frame.top)
        frame.bottom = frame.top + h2 - 1;
    // The minimum height is applied last and beats the screen: on a very low screen the frame may
    // reach below the limits.
    if (frame.bottom - frame.top < minHeight - 1)
        frame.bottom = frame.top + minHeight - 1;
    SInt16 w = GetZoomedWidth();
    w = std::min<SInt16>(w, SInt16(maxWidth - 1));
    w = std::max<SInt16>(w, SInt16(minWidth - 1));
    // For the width the screen has the last word, even over the minimum. A zoomed width of 850
    // stays 850 in limits 1400 wide and becomes 700 in limits 700 wide.
    w = SInt16(std::min<float>(w, frame.right - frame.left));
    frame.right = frame.left + w;

    WindowRef ref = GetWindowRef();
    const bool inPlace = IsFloating() || GetWindowPreference(kPrefZoomWindowsInPlace);
    NSScreen* placement = ref ? GetPlacementScreen(kScreenNearestWindow, ref, false, false, nullptr) : nullptr;
    // Zooming in place makes sense only on the window's own screen. For another screen the frame
    // at that screen's corner is the answer, whatever the preference.
    if (!inPlace || (screen && !screen->isEqual(placement)))
        return frame;

    // Zoom in place: keep the window's corner, then shift it back inside
    // the limits.
    const Rect current = GetBounds();
    const float height = std::min(h, frame.bottom - frame.top);
    Rect zoomed;
    // A floating window at the right limit keeps its right edge and grows leftward.
    if (IsFloating() && current.right >= limits.right)
        zoomed = Rect(current.top, current.right - w, current.top + height, current.right);
    else
        zoomed = Rect(current.top, current.left, current.top + height, current.left + w);
    if (zoomed.right > limits.right)
        zoomed = Offset(zoomed, 0, limits.right - zoomed.right);
    if (zoomed.left < limits.left)
        zoomed = Offset(zoomed, 0, limits.left - zoomed.left);
    // Bottom is corrected before top, so a frame too tall for the limits ends with its top edge,
    // and thus its title bar, in view. With a bottom limit of 900, a frame from 300 to 1000 moves
    // up by 100 to 200 through 900.
    if (zoomed.bottom > limits.bottom)
        zoomed = Offset(zoomed, limits.bottom - zoomed.bottom, 0);
    if (zoomed.top < limits.top)
        zoomed = Offset(zoomed, limits.top - zoomed.top, 0);
    return IsInfinite(zoomed) ? Rect() : zoomed;
}

// The zoom-to-maximum flag wins, then the width of the stored default position, then the standard
// width less the side borders.
SInt16 MWindowGeometry::GetZoomedWidth() const {
    if (fZoomToMaximum)
        return GetStandardWidth(true);
    QDRect position;
    if (ReadDefaultWindowPosition(*this, &position) == noErr)
        return SInt16(position.right - position.left);
    QDRect widths{};
    GetWindowStructureWidthsOf(*this, &widths);
    return SInt16(GetStandardWidth(false) - widths.left - widths.right);
}

SInt16 MWindowGeometry::GetStandardWidth(bool maximal) const {
    if (maximal)
        return kLargestWidth;
    try {
        const MStandardWidthTextView* view = GetFocusTextView();
        if (!view || !view->IsVisible())
            return kStandardWidthWithoutTextView;
        SInt16 columns = 0;
        // The first matching source gives the column count: the preference when 'PhBr' is on,
        // otherwise 'ChWd' when 'SfWr' is on and 'WrMd' is 'WrCh'.
        if (GetBooleanDisplayProperty('PhBr')) {
            CPrefManager* prefs = CPrefManager::Shared();
            columns = prefs ? prefs->GetShort(kPrefEditingWindowPageGuideWidth) : 0;
        } else if (GetBooleanDisplayProperty('SfWr') && GetEnumDisplayProperty('WrMd') == 'WrCh') {
            columns = GetShortDisplayProperty('ChWd');
        } else {
            return kStandardWidthWithoutTextView;
        }
        const CGRect frame = view->GetFrame();
        // Adds 32 points and the view's left offset to the text. Columns measuring 560 in a view
        // at x 40.5 give 560 + 32 + 40 = 632. An offset that is not finite is left out.
        float width = view->GetWidthOfCharacters(columns) + 32;
        if (std::isfinite(frame.origin.x))
            width += std::floor(frame.origin.x);
        // Clamped before the cast, since converting a float outside the SInt16 range is undefined.
        return SInt16(std::clamp<float>(width, SHRT_MIN, SHRT_MAX));
    } catch (const Exception& e) {
        e.Log(false);
        return kStandardWidthWithoutTextView;
    }
}

void MWindowGeometry::GetStandardSize(SInt16* width, SInt16* height) const {
    SInt16 maxWidth, maxHeight;
    GetMaximumSize(&maxWidth, &maxHeight);
    *width = GetStandardWidth(false);
    *height = maxHeight;
}

// ---------------------------------------------------------------------------
// Cascading

bool MWindowGeometry::GetSavedKindFrame(OSType, Point* topLeft) const {
    // The selector is ignored; the position key picks the case. True means the point is the kind's
    // own place, false that it is only a default whose top GetCascadeOrigin replaces.
    const QDRect area = QDRectRoundedOutward(GetScreenAvailableRect(nullptr, false));
    SInt16 minWidth, minHeight;
    GetMinimumSize(&minWidth, &minHeight);
    switch (GetPositionKey()) {
    case 'FNDW':
    case 'FNMW':
    case 'OFBN':
        // Centres a window of minimum size: an area from 0 to 1440 and a width of 256 give 720 -
        // 128 = 592.
        topLeft->h = SInt16((area.left + area.right) / 2 - minWidth * 0.5);
        topLeft->v = SInt16((area.top + area.bottom) / 2 - minHeight * 0.5);
        return true;
    case 'SCRW':
    case 'UnxW':
        topLeft->h = area.left;
        topLeft->v = area.bottom;
        return true;
    default:
        topLeft->h = area.left;
        topLeft->v = SInt16(area.top + GetTitleBarHeight());
        return false;
    }
}

// The base rectangle comes from the stored default, else from the kind's own place, else from an
// assumed size in the area. The index then moves its corner by title-bar heights.
void MWindowGeometry::GetCascadeOrigin(SInt32 index, OSType style, OSType selector, SInt16* top, SInt16* left) {
    const int step = int(GetTitleBarHeight());
    QDRect area;
    GetPlacementScreenRect(selector, GetWindowRef(), false, false, &area);
    QDRect base;
    if (ReadDefaultWindowPosition(*this, &base) != noErr) {
        Point saved{};
        const bool known = GetSavedKindFrame(selector, &saved);
        // A kind with its own place gets an empty rectangle there; only the corner matters.
        base = {saved.v, saved.h, saved.v, saved.h};
        if (!known) {
            base.top = SInt16(area.top + step);
            if (GetClass() != 'FWin') {
                // The assumed 612 by 792, cut to the area, only serves to count the steps below.
                // GetCascadeFrame works out the real size.
                base.right = SInt16(base.left + std::min(area.right - area.left, 612));
                base.bottom = SInt16(base.top + std::min(area.bottom - base.top, 792));
            } else {
                // Windows of class 'FWin' sit against the right edge of the area and leave before
                // the stepping.
                base.left = SInt16(area.right - GetStandardWidth(false));
                base.right = base.left;
                base.bottom = SInt16(base.top + GetZoomedHeight());
            }
        }
    }
    *top = base.top;
    *left = base.left;
    if (GetClass() == 'FWin')
        return;
    // A window without a title bar steps by nothing: one column, one row.
    const int columns = step > 0 ? std::max(1, ((area.right - area.left) - (base.right - base.left)) / step) : 1;
    const int rows = step > 0 ? std::max(1, ((area.bottom - area.top) - (base.bottom - base.top)) / step) : 1;
    // Columns and rows wrap separately. In an area 1440 by 875 with a 612 by 792 base and a step
    // of 22 there are 37 columns and 3 rows, so index 4 lies 88 right and 22 down, while index 3
    // is back at the top but 66 right.
    const int i = int(index % columns), j = int(index % rows);
    switch (style) {
    case kCascadeAtOrigin:
        break;
    case kCascadeDownRight:
        *top = SInt16(base.top + j * step);
        *left = SInt16(base.left + i * step);
        break;
    case kCascadeDownLeft:
        *top = SInt16(base.top + j * step);
        *left = SInt16(base.left - i * step);
        break;
    case kCascadeDownOnly:
        *top = SInt16(base.top + j * step);
        break;
    // An unknown style drops the base and answers the global origin.
    default:
        *top = 0;
        *left = 0;
        break;
    }
}

void MWindowGeometry::GetCascadeFrame(SInt32 index, OSType style, OSType selector, QDRect* out) {
    SInt16 top = 0, left = 0;
    GetCascadeOrigin(index, style, selector, &top, &left);
    Rect area;
    GetPlacementScreen(selector, GetWindowRef(), false, false, &area);
    SInt16 maxWidth, maxHeight;
    GetMaximumSize(&maxWidth, &maxHeight);
    float right, bottom;
    QDRect position;
    // Without a stored default the frame takes the standard width and the maximum height, cut at
    // the edges of the selected screen. A left of 88 and a standard width of 850 give a right edge
    // of 937 if the area reaches that far.
    if (ReadDefaultWindowPosition(*this, &position) != noErr) {
        const float w = GetStandardWidth(false) - 1;
        right = std::min(area.right, left + w);
        bottom = std::min(area.bottom, float(top) + maxHeight - 1);
    } else {
        Rect best;
        // A stored default keeps its size, but is cut at the edges of the screen that best holds
        // the stored rectangle, which need not be the one the selector names.
        GetBestScreenForRect(RectFromQDRect(position), GetWindowPreference(kPrefLeaveRoomForPalettes), &best);
        right = std::min(best.right, float(left + (position.right - position.left)));
        bottom = std::min(best.bottom, float(top + (position.bottom - position.top)));
    }
    *out = {top, left, SInt16(bottom), SInt16(right)};
}

void MWindowGeometry::CascadeWindow(SInt32 index) {
    // -1 asks for the present count of the kind as the index.
    if (index == -1)
        index = CountWindowsOfKind();
    const OSType style = GetWindowPreference(kPrefCascadeNewWindows) ? kCascadeDownRight : kCascadeAtOrigin;
    QDRect frame;
    GetCascadeFrame(index, style, kScreenWithMenuBar, &frame);
    Rect target = RectFromQDRect(frame);
    // The fit is always tried here, unlike in MoveAndResize, and a frame that cannot be fitted
    // leaves the window in place.
    if (FitRectOnScreen(*this, &target))
        MoveAndResize(target);
}

// ---------------------------------------------------------------------------
// Full screen

OSStatus MWindowGeometry::HandleFullScreenContentSize(EventRef event) {
    // While this ends up true the event is reported as not handled, which leaves the proposed size
    // alone. Otherwise the window keeps its own width in full screen.
    bool hog = GetWindowPreference(kPrefFullScreenWindowsHogScreen);
    if (EventRef current = GetCurrentEvent();
        current && GetEventClass(current) == kEventClassMouse && GetEventKind(current) == kEventMouseDown) {
        UInt32 modifiers = 0;
        GetEventParameter(current, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                          &modifiers);
        // Command must be the only modifier for the click to reverse the preference; with Shift
        // held too, nothing is reversed.
        if (modifiers == cmdKey)
            hog = !hog;
    }
    const Rect bounds = GetBounds();
    const float width = bounds.right - bounds.left;
    if (!hog) {
        CPrefManager* prefs = CPrefManager::Shared();
        const float threshold = std::clamp(prefs ? prefs->GetFloat(kPrefFullScreenWidthThreshold) : 0.0f, 0.0f, 1.0f);
        Rect area;
        GetBestScreenForRect(bounds, false, &area);
        const float areaWidth = area.right - area.left;
        // A window already wide enough takes the whole screen: 1200 on 1440 is 0.83, above a
        // threshold of 0.75. An exact match does not count, and an area without width skips the
        // division.
        if (areaWidth > 0 && width / areaWidth > threshold)
            hog = true;
    }
    if (hog)
        return eventNotHandledErr;
    // Reads the proposed size first so that its height survives; only the width is replaced.
    HISize size{};
    GetEventParameter(event, kEventParamDimensions, typeHISize, nullptr, sizeof size, nullptr, &size);
    size.width = width;
    SetEventParameter(event, kEventParamDimensions, typeHISize, sizeof size, &size);
    return noErr;
}

// The bounds are taken before the flag is set, and must be the windowed ones, since they are what
// the exit goes back to.
void MWindowGeometry::FullScreenEnterStarted() {
    fFullScreenRestoreFrame = GetBounds();
    fFullScreen = true;
}

void MWindowGeometry::FullScreenExitCompleted() {
    fFullScreen = false;
    MoveAndResize(fFullScreenRestoreFrame);
    // Cleared only after the move, which takes this very member by reference. The frame may have
    // been replaced during full screen by a display change.
    fFullScreenRestoreFrame = Rect();
}
