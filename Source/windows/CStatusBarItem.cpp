/*
 * Implements the cells of a status bar and their pop-up variant, which share one manager for
 * layout, redraws and the record of the item being tracked. An item joins the manager in its
 * constructor, takes its first visibility from a preference or from the manager, and follows later
 * changes through ListenToMessage and SetVisible. Plain items go from Click through TrackClick to
 * PerformAction. Pop-up items replace Click: they build a menu, let the callback fill it, run it
 * and broadcast the choice. Both paths save the manager's tracked item first and put it back at
 * the end, so that one tracking run can take place inside another.
 */
#include "windows/CStatusBarItem.h"

#include "HIToolbox/MenuResources.h"

#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "HIToolbox/HITheme.h"
#include "windows/CView.h"
#include "windows/MStatusBarItemManager.h"
#include "windows/MouseTracking.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <memory>
#include <string>

namespace {

// Widths of texts measured with useCache. Only constant texts are meant to
// be cached; a bound keeps a careless caller from growing it for ever.
constexpr size_t kMeasureCacheLimit = 1024;

// Held by MeasureText for the lookup, the measuring and the store together, even when the caller
// does not use the cache.
std::mutex gMeasureMutex;
std::map<std::string, float>& MeasureCache() {
    static std::map<std::string, float> cache;
    return cache;
}

// Right and bottom edges are outside, so a point on the border of two adjoining items belongs to
// one of them.
bool Contains(const Rect& rect, FloatPoint where) {
    return where.h >= rect.left && where.h < rect.right && where.v >= rect.top && where.v < rect.bottom;
}

}  // namespace

CStatusBarItem::CStatusBarItem(OSStatus* status, MStatusBarItemManager* manager, OSType visibilityCode,
                               CFStringRef visibilityPrefKey, bool tracksClicks, bool rightAligned,
                               UInt32 commandID)
    : fManager(manager),
      fTracksClicks(tracksClicks),
      fRightAligned(rightAligned),
      fCommandID(commandID),
      fVisibilityCode(visibilityCode) {
    // The manager receives the item while just its base part is constructed. A virtual call made
    // on it from AddItem would reach the versions of this class, such as a GetWidth of 0, and
    // fVisible is still true.
    const OSStatus added = manager ? manager->AddItem(this) : OSStatus(paramErr);
    if (status)
        *status = added;
    if (visibilityCode != kStatusBarVisibilityFromPreference) {
        // An item bound to a property code stays hidden when it has no manager to ask.
        fVisible = manager && manager->GetItemVisibility(visibilityCode);
        return;
    }
    if (!visibilityPrefKey)
        return;
    fVisibilityPrefKey = visibilityPrefKey;
    if (CPrefManager* prefs = CPrefManager::Shared()) {
        // Set directly rather than through SetVisible, so construction causes neither a
        // LayoutItems nor a VisibilityChanged call from here.
        fVisible = prefs->GetBoolean(visibilityPrefKey);
        prefs->AddListener(this);
    }
}

CStatusBarItem::~CStatusBarItem() = default;

void CStatusBarItem::ListenToMessage(CFStringRef message, TObject*, void* param) {
    // Messages are compared by pointer, so senders must pass the shared constant itself. The
    // preference key below is compared by content.
    if (message == kMsgPrefChanged && fVisibilityPrefKey && param) {
        const auto* change = static_cast<const PrefChangeParam*>(param);
        if (change->key && CFStringCompare(change->key, fVisibilityPrefKey, 0) == kCFCompareEqualTo)
            if (CPrefManager* prefs = CPrefManager::Shared())
                SetVisible(prefs->GetBoolean(fVisibilityPrefKey));
        return;
    }
    if (message == kMsgStatusBarVisibilityPropertyChange && param &&
        *static_cast<const OSType*>(param) == fVisibilityCode)
        SetVisible(fManager->GetItemVisibility(fVisibilityCode));
}

void CStatusBarItem::Draw(Rect, bool, CGContextRef) {}

void CStatusBarItem::Click(Rect rect, FloatPoint where, UInt32) {
    if (fTracksClicks)
        ShowErrorAlert(TrackClick(rect, where));
}

void CStatusBarItem::MouseDown(Rect rect) {
    // Rounds down and keeps the result in the 16-bit range: 10.7 becomes 10, -0.5 becomes -1 and
    // 40000 becomes 32767. TrackClick does not test this starting point; it takes the press as
    // inside.
    auto whole = [](float value) {
        return float(std::clamp(std::floor(double(value)), double(INT16_MIN), double(INT16_MAX)));
    };
    Click(rect, FloatPoint{whole(rect.top), whole(rect.left)}, 0);
}

float CStatusBarItem::GetWidth() { return GetContentWidth(); }
float CStatusBarItem::GetContentWidth() { return 0; }
CFStringRef CStatusBarItem::CopyHelpText() { return fHelpText ? CFStringCreateCopy(nullptr, fHelpText) : nullptr; }
OSStatus CStatusBarItem::PerformAction() { return noErr; }
void CStatusBarItem::VisibilityChanged(bool) {}

void CStatusBarItem::SetVisible(bool visible) {
    if (fVisible == visible)
        return;
    // When hiding, the redraw is requested while the item still counts as visible and before
    // LayoutItems can change the arrangement. VisibilityChanged comes last, so overrides find the
    // new flag set and the layout call made.
    if (!visible)
        fManager->RedrawItem(this);
    fVisible = visible;
    fManager->LayoutItems(true, this);
    VisibilityChanged(visible);
}

void CStatusBarItem::SetEnabled(bool enabled) {
    if (fEnabled == enabled)
        return;
    fEnabled = enabled;
    fManager->RedrawItem(this);
}

void CStatusBarItem::SetHelpText(CFStringRef text) {
    // Keeps its own copy, so later edits to a mutable string do not reach the item. Null removes
    // the text.
    fHelpText = Adopt(text ? CFStringCreateCopy(nullptr, text) : nullptr);
}

OSStatus CStatusBarItem::TrackClick(Rect rect, FloatPoint where) {
    if (!fEnabled)
        return noErr;
    CStatusBarItem* const savedItem = fManager->GetTrackedItem();
    const bool savedPressed = fManager->IsTrackedItemPressed();
    // Restores the manager's earlier tracked item when the function is left, also by an exception.
    // The return expression is evaluated first, so this happens after PerformAction.
    struct StRestore {
        MStatusBarItemManager* manager;
        CStatusBarItem* item;
        bool pressed;
        ~StRestore() { manager->SetTrackedItem(item, pressed); }
    } restore{fManager, savedItem, savedPressed};
    bool pressed = true;
    fManager->SetTrackedItem(this, true);
    fManager->RedrawItem(this);
    FloatPoint point = where;
    UInt32 modifiers = 0;
    MouseTrackingResult result = 0;
    while (TrackMouseLocationEx(0, kEventDurationForever, &point, &modifiers, &result)) {
        const bool inside = Contains(rect, point);
        // Redraws when the mouse crosses the edge, not for each movement.
        if (inside != pressed) {
            pressed = inside;
            fManager->SetTrackedItem(this, pressed);
            fManager->RedrawItem(this);
        }
    }
    if (result == kMouseTrackingMouseUp)
        pressed = Contains(rect, point);
    // The item is released and a redraw requested before PerformAction, so it does not stay marked
    // as pressed while a long action runs.
    fManager->SetTrackedItem(nullptr, false);
    fManager->RedrawItem(this);
    return pressed ? PerformAction() : noErr;
}

float CStatusBarItem::MeasureText(CFStringRef text, bool useCache) {
    if (!text || CFStringGetLength(text) == 0)
        return 0;
    std::lock_guard lock(gMeasureMutex);
    // The text alone can serve as the key because the font is fixed below.
    const std::string key = CFStringGetUTF8(text);
    auto& cache = MeasureCache();
    if (useCache)
        if (auto found = cache.find(key); found != cache.end())
            return found->second;
    HIThemeTextInfo info;
    info.version = 1;
    info.fontID = kThemeSmallSystemFont;
    CGFloat width = 0;
    if (HIThemeGetTextDimensions(text, 0, &info, &width, nullptr, nullptr) != noErr)
        width = 0;
    if (useCache) {
        // A new text that finds 1024 entries empties the whole cache and becomes its first entry.
        // A failed measurement is stored too, as width 0.
        if (cache.size() >= kMeasureCacheLimit)
            cache.clear();
        cache[key] = float(width);
    }
    return float(width);
}

// ---------------------------------------------------------------------------
// CStatusBarPopupItem

CStatusBarPopupItem::CStatusBarPopupItem(OSStatus* status, MStatusBarItemManager* manager, OSType visibilityCode,
                                         CFStringRef visibilityPrefKey, bool rightAligned, SInt32 arrowFlags,
                                         SInt16 menuID, StatusBarPopulateMenu populateMenu, void* refcon,
                                         CFStringRef choiceMessage, UInt32 commandID)
    : CStatusBarItem(status, manager, visibilityCode, visibilityPrefKey, false, rightAligned, commandID),
      fArrowFlags(arrowFlags),
      fMenuID(menuID),
      fPopulateMenu(populateMenu),
      fRefcon(refcon),
      fChoiceMessage(choiceMessage) {
    // The base constructor has already set the status of joining the bar; a missing callback
    // replaces it.
    if (!populateMenu && status)
        *status = paramErr;
    if (menuID != 0)
        if (MenuRef menu = GetMenu(menuID)) {
            // The menu is loaded here just to count its entries; Click loads a new one for each
            // pop-up.
            fBaseItemCount = CountMenuItems(menu);
            ReleaseMenu(menu);
        }
}

void CStatusBarPopupItem::MenuDidClose(MenuRef) {}

void CStatusBarPopupItem::Draw(Rect rect, bool pressed, CGContextRef context) {
    // Centres the title and keeps 5 free at each end. In a rectangle from 0 to 100, a title of 41
    // gives half = 21, so it runs from 29 to 71 with the arrow at 73. A title of 120 is cut to 5
    // to 95.
    const float half = std::ceil(GetTitleWidth() * 0.5f);
    const float left = std::max(rect.left + 5, (rect.left + rect.right) / 2 - half);
    const float right = std::min(rect.right - 5, left + 2 * half);
    DrawTitle(rect, left, right, pressed, context);
    // The arrow: at the left end with kStatusBarArrowAtLeft, else after the title.
    constexpr float kArrowWidth = 7;
    const float offset = right - rect.left + 2;
    const float arrowLeft = (fArrowFlags & kStatusBarArrowAtLeft) ? rect.left + 2 : rect.left + offset;
    HIThemePopupArrowDrawInfo info;
    info.state = IsEnabled() && GetManager()->GetActiveState() ? kThemeStateActive : kThemeStateInactive;
    const HIRect arrow = CGRectMake(arrowLeft, rect.top, kArrowWidth, rect.bottom - rect.top);
    HIThemeDrawPopupArrow(&arrow, &info, context, kHIThemeOrientationNormal);
}

Point CStatusBarPopupItem::MenuLocation(Rect rect, SInt16 popupItem) const {
    // A negative entry opens the menu 1 to the right of the item's left edge and 4 below its
    // bottom; others open at its top-left corner. Without a host window the point stays in view
    // coordinates.
    HIPoint place = popupItem < 0 ? CGPointMake(rect.left + 1, rect.bottom + 4) : CGPointMake(rect.left, rect.top);
    CView* host = GetManager()->GetHostView();
    if (host && host->GetWindowRef())
        place = ConvertContentPointToScreen(host->GetWindowRef(), place);
    return Point{SInt16(std::lround(place.y)), SInt16(std::lround(place.x))};
}

void CStatusBarPopupItem::Click(Rect rect, FloatPoint, UInt32) {
    MenuRef made = nullptr;
    if (fMenuID != 0)
        made = GetMenu(fMenuID);
    else if (CreateNewMenu(0, 0, &made) != noErr)
        made = nullptr;
    if (!made)
        return;
    // Owns the menu until Click returns, so it outlives the broadcast and MenuDidClose. A listener
    // that wants the menu for longer must retain it.
    std::unique_ptr<OpaqueMenuRef, OSStatus (*)(MenuRef)> menu(made, ReleaseMenu);
    SInt16 popupItem = 0;
    // The callback runs before the manager's state is touched, so a failure can return with
    // nothing to restore. If it leaves popupItem at 0, the menu opens over the item.
    if (fPopulateMenu(this, menu.get(), &popupItem, fRefcon) != noErr)
        return;
    MStatusBarItemManager* bar = GetManager();
    CStatusBarItem* const savedItem = bar->GetTrackedItem();
    const bool savedPressed = bar->IsTrackedItemPressed();
    bar->SetTrackedItem(this, true);
    bar->RedrawItem(this);
    UInt32 selectionType = 0;
    MenuID menuID = 0;
    MenuItemIndex entry = 0;
    const OSStatus chosen = ContextualMenuSelect(menu.get(), MenuLocation(rect, popupItem), false, 0, nullptr,
                                                 nullptr, &selectionType, &menuID, &entry);
    bar->SetTrackedItem(nullptr, false);
    bar->RedrawItem(this);
    // Menu entries count from 1, so 0 means that nothing was chosen. MenuDidClose follows in
    // either case.
    if (chosen == noErr && entry > 0 && fChoiceMessage) {
        StatusBarPopupChoice choice = {this, menu.get(), SInt16(entry)};
        BroadcastMessage(fChoiceMessage, nullptr, &choice, sizeof choice, {});
    }
    MenuDidClose(menu.get());
    // No guard object does this here, so a return added after SetTrackedItem above must restore
    // the saved item itself.
    bar->SetTrackedItem(savedItem, savedPressed);
}
