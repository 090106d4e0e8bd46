/*
 * Implements an HIView button that shows one image in three looks and either opens a menu or acts
 * as a push button. Create registers the class, lets the toolbox build the object and then hands
 * over frame and menu; Initialize runs during that build and loads the image. A track event enters
 * through HandleOtherControlEvent, which goes to PopUpMenu or TrackWithoutMenu. Both show their
 * progress through SetPressed, whose flag Draw reads to choose bevel, colour and image.
 */
#include "controls/CActionGearHIView.h"

#include "Graphics/NSColor.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSScreen.h"
#include "controls/NSImage-XQExtensions.h"
#include "foundation/DrawingUtilities.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/Menus.h"

#include <algorithm>
#include <cmath>

namespace {

// Menus are not measured by the toolbox here: a menu is this tall per item,
// plus its top and bottom margins.
constexpr float kMenuItemHeight = 18;
constexpr float kMenuMargins = 8;
constexpr float kMenuGap = 4;

// The grays of the bevel (frame, upper half, lower half) by state:
// 0 inactive, 1 active, 2 pressed.
constexpr CGFloat kBevelGrays[3][3] = {
    {0.7098, 0.9765, 0.9490}, {0.7020, 0.9804, 0.9373}, {0.4980, 0.6863, 0.6588}};

// The state must be 0 to 2, as it is used directly as the table index. The halves meet on a whole
// unit: a height of 21 gives 10 above and 11 below. The frame is inset by half a unit so that a
// line one unit wide fills whole pixels instead of straddling two.
void DrawGrayBevel(CGContextRef context, CGRect bounds, int state) {
    const CGFloat* grays = kBevelGrays[state];
    CGRect upper = bounds, lower = bounds;
    upper.size.height = std::floor(bounds.size.height / 2);
    lower.origin.y += upper.size.height;
    lower.size.height -= upper.size.height;
    CGContextSetGrayFillColor(context, grays[1], 1);
    CGContextFillRect(context, upper);
    CGContextSetGrayFillColor(context, grays[2], 1);
    CGContextFillRect(context, lower);
    CGContextSetRGBStrokeColor(context, grays[0], grays[0], grays[0], 1);
    CGContextStrokeRect(context, CGRectInset(bounds, 0.5, 0.5));
}

// The available area of the screen holding the point, in global (top-down)
// coordinates; the first screen's when none holds it.
CGRect AvailableAreaAt(CGPoint global) {
    NSArray* screens = NSScreen::screens();
    if (!screens || screens->count() == 0)
        return CGRectMake(0, 0, 1024, 768);
    // AppKit measures upward from the bottom of the first screen, so its height is needed to flip
    // the areas. With a first screen 900 high, a visible area at y 50 and 825 high starts at 900 -
    // 50 - 825 = 25 from the top.
    const CGFloat firstHeight = static_cast<NSScreen*>(screens->objectAtIndex(0))->frame().size.height;
    CGRect chosen = CGRectNull;
    for (NSUInteger i = 0; i < screens->count(); ++i) {
        auto* screen = static_cast<NSScreen*>(screens->objectAtIndex(i));
        const NSRect visible = screen->visibleFrame();
        const CGRect area =
            CGRectMake(visible.origin.x, firstHeight - visible.origin.y - visible.size.height, visible.size.width,
                       visible.size.height);
        // The first area is taken as the fallback and is replaced only when a later one holds the
        // point.
        if (i == 0 || CGRectContainsPoint(area, global))
            chosen = area;
        if (CGRectContainsPoint(area, global))
            break;
    }
    return chosen;
}

}  // namespace

CActionGearHIView::CActionGearHIView(HIViewRef view) : XTHIView(view) {}

CActionGearHIView::~CActionGearHIView() = default;

OSStatus CActionGearHIView::RegisterClass() {
    static const OSStatus registered =
        XTHIObject::RegisterViewSubclass(kCActionGearHIViewClassID, &MakeObject<CActionGearHIView>);
    return registered;
}

CActionGearHIView* CActionGearHIView::FromHIView(HIViewRef view) {
    return dynamic_cast<CActionGearHIView*>(XTHIView::FromHIView(view));
}

// On success the caller owns the reference in outView and must release it, while outObject is only
// borrowed from that view. Once the arguments pass, outView is null on every failure.
OSStatus CActionGearHIView::Create(const HIRect* frame, MenuRef menu, HIViewRef* outView,
                                   CActionGearHIView** outObject) {
    if (!frame || !outView)
        return paramErr;
    *outView = nullptr;
    if (OSStatus status = RegisterClass())
        return status;
    HIObjectRef object = nullptr;
    if (OSStatus status = HIObjectCreate(kCActionGearHIViewClassID, nullptr, &object))
        return status;
    auto* view = reinterpret_cast<HIViewRef>(object);
    CActionGearHIView* gear = FromHIView(view);
    // The view exists by now, so it is released here or it would leak.
    if (!gear) {
        CFRelease(object);
        return paramErr;
    }
    HIViewSetFrame(view, frame);
    if (menu)
        gear->SetMenu(menu);
    *outView = view;
    if (outObject)
        *outObject = gear;
    return noErr;
}

OSStatus CActionGearHIView::Initialize(EventRef initEvent) {
    if (OSStatus status = XTHIView::Initialize(initEvent))
        return status;
    CFStringRef name = nullptr;
    const OSStatus read =
        initEvent ? GetEventParameter(initEvent, kActionGearImageParam, typeCFStringRef, nullptr, sizeof name,
                                      nullptr, &name)
                  : OSStatus(eventParameterNotFoundErr);
    // Only an absent name falls back to the standard one; another read error stops the creation.
    if (read == eventParameterNotFoundErr)
        name = CFSTR("Action");
    else if (read != noErr)
        return read;
    if (!name)
        return coreFoundationUnknownErr;
    SetImageNamed(name);
    return noErr;
}

UInt32 CActionGearHIView::GetControlFeatures() { return XTHIView::GetControlFeatures() | 0x2000000; }

void CActionGearHIView::SetMenu(MenuRef menu) {
    // Retaining before the reset matters when the same menu is set again: reset releases the old
    // reference, which might have been the last. A null menu turns the gear into a plain push
    // button.
    if (menu)
        RetainMenu(menu);
    fMenu.reset(menu);
}

void CActionGearHIView::SetImage(NSImage* image) {
    // The two derived looks are made here once, so Draw has only to pick one.
    fImage = image;
    fDisabledImage = image ? NSImageXQExtensions::imageByApplyingTransform(image, 1) : nullptr;
    fPressedImage = image ? NSImageXQExtensions::imageByApplyingTransform(image, 2) : nullptr;
    Invalidate();
}

void CActionGearHIView::SetImageNamed(CFStringRef name) {
    if (NSImage* image = name ? NSImageXQExtensions::imageFromMainBundleResource(const_cast<NSString*>(name)) : nullptr)
        SetImage(image);
}

void CActionGearHIView::SetPressed(bool pressed) {
    if (fPressed == pressed)
        return;
    fPressed = pressed;
    Invalidate();
    // Tracking and the menu run inside the event handler, so the new look is drawn at once instead
    // of waiting for the next update.
    HIViewRender(GetView());
}

void CActionGearHIView::Draw(HIShapeRef, CGContextRef context) {
    const HIRect bounds = GetBounds();
    const bool active = IsActive() && IsEnabled();
    if (fBackgroundColor) {
        FillRectWithColor(Rect(bounds), fBackgroundColor(active, fPressed), context);
        if (fDrawsFrame) {
            const CGFloat gray = fPressed ? 0.5 : 0.8;
            CGContextSetRGBStrokeColor(context, gray, gray, gray, 1);
            CGContextStrokeRect(context, CGRectMake(bounds.origin.x + 0.5, bounds.origin.y + 0.5,
                                                    bounds.size.width - 1, bounds.size.height - 1));
        }
    } else {
        DrawGrayBevel(context, bounds, fPressed ? 2 : active ? 1 : 0);
    }
    NSImage* image = fPressed ? fPressedImage.Get() : active ? fImage.Get() : fDisabledImage.Get();
    if (!image)
        return;
    const NSSize size = image->size();
    // Rounding keeps the image on whole units: 15 wide in a 28 wide gear gives 6.5, placed at 7.
    const CGRect place = CGRectMake(std::round(bounds.origin.x + (bounds.size.width - size.width) / 2),
                                    std::round(bounds.origin.y + (bounds.size.height - size.height) / 2),
                                    size.width, size.height);
    NSImageXQExtensions::drawInCGContext(image, context, &place);
}

Point CActionGearHIView::MenuLocation(float menuHeight) const {
    HIRect frame = GetBounds();
    HIViewRef content = nullptr;
    WindowRef window = GetOwnerWindow();
    HIPoint corner = CGPointMake(frame.origin.x, frame.origin.y + frame.size.height);
    if (window && HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content) == noErr && content)
        HIViewConvertPoint(&corner, GetView(), content);
    const HIPoint anchor = window ? ConvertContentPointToScreen(window, corner) : corner;
    const CGRect area = AvailableAreaAt(anchor);
    // With the gear's bottom at 700, its height 20 and a menu of 98, the menu would run from 704
    // to 802. If the area ends at 768, top becomes 700 - 20 - 98 - 4 = 578, which leaves the same
    // gap above the gear.
    float top = float(anchor.y) + kMenuGap;
    if (top + menuHeight > CGRectGetMaxY(area))
        top = float(anchor.y - frame.size.height) - menuHeight - kMenuGap;
    return Point{SInt16(std::lround(top)), SInt16(std::lround(anchor.x))};
}

void CActionGearHIView::PopUpMenu() {
    if (!fMenu)
        return;
    SetPressed(true);
    // An estimate for placing the menu: five items give 5 * 18 + 8 = 98.
    const float height = CountMenuItems(fMenu.get()) * kMenuItemHeight + kMenuMargins;
    UInt32 selectionType = 0;
    MenuID menuID = 0;
    MenuItemIndex item = 0;
    ContextualMenuSelect(fMenu.get(), MenuLocation(height), false, 0, nullptr, nullptr, &selectionType, &menuID, &item);
    SetPressed(false);
}

ControlPartCode CActionGearHIView::TrackWithoutMenu() {
    Point point = {};
    UInt32 modifiers = 0;
    MouseTrackingResult result = 0;
    bool inside = true;
    HIViewRef content = nullptr;
    WindowRef window = GetOwnerWindow();
    if (window)
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    while (TrackMouseLocationWithOptions(nullptr, 0, kEventDurationForever, &point, &modifiers, &result) == noErr) {
        HIPoint where = CGPointMake(point.h, point.v);
        if (content)
            HIViewConvertPoint(&where, content, GetView());
        inside = CGRectContainsPoint(GetBounds(), where);
        // Sliding off the gear shows it released and sliding back shows it pressed again; the last
        // position decides the answer after the loop.
        SetPressed(inside);
        if (result == kMouseTrackingMouseUp || result == kMouseTrackingUserCancelled)
            break;
    }
    return inside && result == kMouseTrackingMouseUp ? kControlButtonPart : kControlNoPart;
}

OSStatus CActionGearHIView::HandleOtherControlEvent(EventRef event, ControlPartCode* part) {
    if (GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlTrack)
        return eventNotHandledErr;
    SetPressed(true);
    if (fMenu) {
        PopUpMenu();
        *part = kControlMenuPart;
    } else {
        *part = TrackWithoutMenu();
    }
    // PopUpMenu has already released the gear, but TrackWithoutMenu leaves it pressed after a
    // release inside, so this call is needed.
    SetPressed(false);
    return noErr;
}
