/*
 * Lets scripts read and change one window, whether it is held as a Carbon window or through a
 * Cocoa controller. Most window calls go through GetAnyWindowRef, which reduces both cases to one
 * Carbon reference, while Select and the title bar height try the Cocoa window first. Reads go
 * from GetPropertyData to virtual getters; writes go through SetProperty, which refuses fixed
 * capabilities, converts the value and hands it to a virtual setter. Several base setters do
 * nothing or answer false, so moving, zooming, showing and hiding take effect only where a derived
 * class overrides them. Index questions pass to one window list shared by the whole process, and
 * are harmless while none is installed.
 */
#include "scripting/MAEWindow.h"

#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/Processes.h"
#include "HIToolbox/WindowCollapse.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEResolveState.h"
#include "scripting/MAEDocument.h"
#include "scripting/TAEServerEvent.h"
#include "scripting/MAEWindowController.h"

#include <cmath>

namespace {
// A plain pointer with no ownership: whoever installs a list must set this back to null before the
// list dies, since GetIndex and SetIndex call through it whenever it is not null.
ScriptableWindowList* gWindowList = nullptr;

constexpr DescType kClassWindow = 'cwin';
constexpr DescType kClassFloatingWindow = 'FWin';
constexpr DescType kClassDocument = 'docu';

constexpr DescType kPropCloseBox = 'hclb';
constexpr DescType kPropFloating = 'isfl';
constexpr DescType kPropZoomable = 'iszm';
constexpr DescType kPropModal = 'pmod';
constexpr DescType kPropResizable = 'prsz';
constexpr DescType kPropTitled = 'ptit';
constexpr DescType kPropVisible = 'pvis';
constexpr DescType kPropCollapsed = 'wshd';
constexpr DescType kPropZoomed = 'pzum';
constexpr DescType kPropBounds = 'pbnd';
constexpr DescType kPropPosition = 'ppos';
constexpr DescType kPropIndex = 'pidx';
constexpr DescType kPropWindowName = 'pnam';
constexpr DescType kPropUserSelection = 'pusl';
constexpr DescType kPropSelection = 'sele';

constexpr short kDefaultTitleBarHeight = 22;
constexpr AEValueKind kKindObject = 17;

// Fills in whichever results the caller asked for, since either pointer may be null, and passes
// the kind through so that each case of GetPropertyInfo is a single return.
AEValueKind Answer(DescType* outType, int* outSize, DescType type, int size, AEValueKind kind) {
    if (outType)
        *outType = type;
    if (outSize)
        *outSize = size;
    return kind;
}

// SetProperty asks this before it looks at the value, so a property added here becomes read-only
// whatever a script sends.
bool IsFixedCapability(DescType prop) {
    switch (prop) {
        case kPropCloseBox:
        case kPropFloating:
        case kPropZoomable:
        case kPropModal:
        case kPropResizable:
        case kPropTitled:
            return true;
        default:
            return false;
    }
}

// The rectangle moved so that its top-left corner is (v, h), its size kept;
// a zero rectangle when the result is not finite.
Rect MovedTo(const Rect& bounds, float v, float h) {
    // The arguments run top, left, bottom, right. Bounds of (100, 50, 400, 650) moved to v 20, h
    // 30 become (20, 30, 320, 630): still 300 high and 600 wide.
    Rect moved(v, h, v + (bounds.bottom - bounds.top), h + (bounds.right - bounds.left));
    // All four edges are tested because an overflow can arise in the sums for bottom and right
    // even when the corner itself is finite.
    if (!std::isfinite(moved.top) || !std::isfinite(moved.left) || !std::isfinite(moved.bottom) ||
        !std::isfinite(moved.right))
        return Rect();
    return moved;
}
}  // namespace

void SetScriptableWindowList(ScriptableWindowList* list) { gWindowList = list; }

ScriptableWindowList* GetScriptableWindowList() { return gWindowList; }

MAEWindow::MAEWindow(NSObject* controller) {
    // Takes the serial number before anything else, so the object can be named by its unique ID
    // from then on.
    InitIdentity();
    windowController = controller;
}

MAEWindow::~MAEWindow() = default;

MAEWindowController* MAEWindow::GetWindowController() const {
    // The field holds a plain NSObject, so the type is checked at run time. A controller of
    // another class gives null here, and the window is then treated as having no Cocoa side.
    return dynamic_cast<MAEWindowController*>(windowController.Get());
}

NSWindow* MAEWindow::GetCocoaWindow() const {
    MAEWindowController* controller = GetWindowController();
    return controller ? controller->window() : nullptr;
}

WindowRef MAEWindow::GetAnyWindowRef() const {
    // The object's own Carbon window wins; the controller is consulted only without one. Callers
    // must expect null, for example before the window has been opened.
    if (windowRef)
        return windowRef;
    NSWindow* window = GetCocoaWindow();
    return window ? window->windowRef() : nullptr;
}

// --- Geometry --------------------------------------------------------------------------------

OSStatus MAEWindow::GetRegionBounds(WindowRegionCode region, Rect& out) {
    // Zeroed before the call, so a caller that ignores the status still sees an empty rectangle
    // and not stale numbers.
    out = Rect();
    HIShapeRef shape = nullptr;
    OSStatus status = HIWindowCopyShape(GetAnyWindowRef(), region, kHICoordSpaceScreenPixel, &shape);
    if (status != noErr)
        return status;
    CGRect bounds;
    // The copied shape arrives with a reference this method owns. Adopt takes that reference over
    // and releases it once the bounds have been read; without it each call would leak a shape.
    HIShapeGetBounds(Adopt(shape), &bounds);
    out = Rect(bounds);
    return noErr;
}

short MAEWindow::GetTitleBarHeight() {
    float height = 0;
    if (NSWindow* window = GetCocoaWindow()) {
        // The frame's height less that of the content the window puts in it.
        const NSRect frame = window->frame();
        // A frame 322 high around content 300 high gives 22. A window without a title bar gives 0,
        // which falls through to the default at the end.
        height = float(frame.size.height - window->contentRectForFrameRect(frame).size.height);
    } else if (windowRef) {
        HIShapeRef shape = nullptr;
        // Window space is enough here because only the height is used, not the position.
        if (HIWindowCopyShape(windowRef, kWindowTitleBarRgn, kHICoordSpaceWindow, &shape) == noErr && shape) {
            CGRect bounds;
            HIShapeGetBounds(Adopt(shape), &bounds);
            height = float(bounds.size.height);
        }
    }
    // The fraction is dropped before the test, so 27.9 becomes 27, while 0.5 becomes 0 and takes
    // the default. The answer is therefore always positive.
    auto truncated = short(height);
    return truncated > 0 ? truncated : kDefaultTitleBarHeight;
}

Rect MAEWindow::GetBounds() {
    Rect bounds;
    // The content region leaves out the title bar, so the 'pbnd' and 'ppos' properties both
    // describe the content and not the outer frame.
    if (GetRegionBounds(kWindowContentRgn, bounds) != noErr)
        return Rect();
    return bounds;
}

// The base window cannot be moved or resized and says so with false; writes to 'pbnd' and 'ppos'
// both end here unless a derived class overrides this.
bool MAEWindow::SetBounds(const Rect&) { return false; }

long MAEWindow::GetIndex() {
    return gWindowList ? gWindowList->IndexOfWindow(GetAnyWindowRef(), kClassWindow) : 0;
}

long MAEWindow::SetIndex(long index) {
    // Opening comes first because the list needs a window reference to move, and a window that is
    // not open may have none yet.
    if (!IsOpen() && !Open(nullptr))
        return index;
    if (gWindowList)
        gWindowList->MoveWindowToIndex(GetAnyWindowRef(), index);
    return index;
}

bool MAEWindow::IsOnScreen() {
    WindowRef window = GetAnyWindowRef();
    return window && IsWindowVisible(window);
}

bool MAEWindow::IsVisible() {
    if (IsOnScreen())
        return true;
    // A window can be off screen only because its application is hidden or it is collapsed. Such
    // latent visibility still counts as visible here, which is how this answer differs from
    // IsOnScreen.
    WindowLatentVisibility flags = 0;
    WindowRef window = GetAnyWindowRef();
    return window && (IsWindowLatentVisible(window, &flags) || flags != 0);
}

long MAEWindow::CountDocumentsOfClass(OSType) { return 0; }

SmartPtr<MAEDocument> MAEWindow::GetDocument(OSType, long) { return {}; }

// --- Class and elements ----------------------------------------------------------------------

bool MAEWindow::IsKindOfClass(DescType cls) {
    // The two classes exclude each other: a floating window is not a 'cwin', and an ordinary one
    // is not an 'FWin'. Both are settled here without asking the base class.
    if (cls == kClassFloatingWindow)
        return isFloating;
    if (cls == kClassWindow)
        return !isFloating;
    return MAEOpenableObject::IsKindOfClass(cls);
}

bool MAEWindow::HasElementsOfClass(DescType cls) {
    return cls == kClassDocument || MAEOpenableObject::HasElementsOfClass(cls);
}

DescType MAEWindow::GetClass() {
    // A Cocoa window takes its class from its controller, so the controller's answer has
    // precedence over the default.
    if (MAEWindowController* controller = GetWindowController())
        return controller->windowClass();
    return kClassWindow;
}

long MAEWindow::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    // Documents are counted by the virtual method that derived windows override; the base answer
    // is 0. It must agree with GetDocument, since scripts use the count as the range of indexes.
    if (cls == kClassDocument)
        return CountDocumentsOfClass(kClassDocument);
    return MAEOpenableObject::CountElements(cls, flags, containerClass);
}

int MAEWindow::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                               TAEServerEvent* event) {
    if (state.key.desiredClass == kClassDocument)
        return state.SetValue(GetDocument(kClassDocument, index).Get(), kKindObject);
    return MAEOpenableObject::ResolveIndexKey(index, state, flags, location, event);
}

// --- Properties ------------------------------------------------------------------------------

AEValueKind MAEWindow::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                       AEFlags flags, void* context) {
    switch (prop) {
        case kPropCloseBox:
        case kPropFloating:
        case kPropZoomable:
        case kPropModal:
        case kPropResizable:
        case kPropTitled:
        case kPropVisible:
        case kPropCollapsed:
            return Answer(outType, outSize, typeBoolean, 1, 7);
        case kPropZoomed:
            return Answer(outType, outSize, typeBoolean, 1, 23);
        case kPropBounds:
            return Answer(outType, outSize, typeQDRectangle, 8, 23);
        case kPropIndex:
            return Answer(outType, outSize, typeSInt32, 4, 7);
        case kPropWindowName:
            return Answer(outType, outSize, typeChar, -1, 7);
        case kPropUserSelection:
        case kPropSelection:
            return Answer(outType, outSize, 1, -1, 7);
        default: {
            AEValueKind kind = MAEOpenableObject::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
            // Only the kind comes from the base class; the type and size it wrote are replaced by
            // an object specifier and -1.
            return Answer(outType, outSize, typeObjectSpecifier, -1, kind);
        }
    }
}

DescType MAEWindow::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                    AETypeList* requested) {
    switch (prop) {
        case kPropCloseBox:
            return out.SetBoolean(HasCloseBox());
        case kPropFloating:
            return out.SetBoolean(isFloating);
        case kPropZoomable:
            return out.SetBoolean(IsZoomable());
        case kPropModal:
            return out.SetBoolean(IsModal());
        case kPropResizable:
            return out.SetBoolean(IsResizable());
        case kPropTitled:
            return out.SetBoolean(IsTitled());
        case kPropVisible:
            return out.SetBoolean(IsVisible());
        case kPropCollapsed: {
            WindowRef window = GetAnyWindowRef();
            // Whether the window can be collapsed is asked first, so one that cannot be is
            // reported as not collapsed.
            return out.SetBoolean(IsWindowCollapsable(window) && IsWindowCollapsed(window));
        }
        case kPropZoomed:
            return out.SetBoolean(IsZoomed());
        case kPropBounds: {
            Rect bounds = GetBounds();
            // Empty bounds mean there is nothing to report: the answer is type 0 and the
            // descriptor is left as it was.
            return bounds.IsEmpty() ? 0 : out.SetQDRect(bounds);
        }
        case kPropPosition: {
            Rect bounds = GetBounds();
            // Rounds down to whole coordinates, also below zero: 100.7 becomes 100 and -0.5
            // becomes -1.
            return bounds.IsEmpty() ? 0 : out.SetQDPoint(std::floor(bounds.top), std::floor(bounds.left));
        }
        case kPropIndex:
            return out.SetSInt32(SInt32(GetIndex()));
        default:
            return MAEOpenableObject::GetPropertyData(prop, out, desired, flags, context, requested);
    }
}

bool MAEWindow::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    // Checked before the value is converted, so a script gets the "not modifiable" error even when
    // the value it sent is of the wrong type.
    if (IsFixedCapability(prop))
        RaiseOSErr(CODE_LOCATION, errAENotModifiable);
    CAETempDesc given(&value);
    switch (prop) {
        case kPropVisible:
            if (given.GetBoolean())
                Show();
            else
                Hide();
            return true;
        case kPropCollapsed: {
            WindowRef window = GetAnyWindowRef();
            // Raised as not modifiable, and not as a failed call, because this window can never
            // take the setting; errors from the collapse itself are raised with their own code
            // below.
            if (!IsWindowCollapsable(window))
                RaiseOSErr(CODE_LOCATION, errAENotModifiable);
            if (OSStatus err = CollapseWindow(window, given.GetBoolean()); err != noErr)
                RaiseOSErr(CODE_LOCATION, err);
            return true;
        }
        case kPropZoomed:
            return SetZoomed(given.GetBoolean());
        case kPropBounds: {
            Rect bounds = given.GetQDRect(flags);
            if (bounds.IsEmpty())
                RaiseOSErr(CODE_LOCATION, errAECoercionFail);
            return SetBounds(bounds);
        }
        case kPropPosition: {
            AEQDPoint corner = given.GetQDPoint(kAEFlagCoercionQuiet);
            if (corner.v == 0 || corner.h == 0)
                RaiseOSErr(CODE_LOCATION, errAECoercionFail);
            // A position carries no size, so the current bounds supply it. Without them there is
            // nothing to move and the write fails quietly with false.
            Rect bounds = GetBounds();
            if (bounds.IsEmpty())
                return false;
            return SetBounds(MovedTo(bounds, float(corner.v), float(corner.h)));
        }
        case kPropIndex:
            // SetIndex hands back the index it was given, so -1, the request to go behind the
            // other windows, also counts as success.
            return SetIndex(given.GetSInt32(typeSInt32, flags)) != 0;
        case kPropWindowName:
            return SetNameFromDesc(value);
        case kPropUserSelection:
        case kPropSelection:
            return SetSelection(value);
        default:
            return MAEOpenableObject::SetProperty(prop, value, flags, context);
    }
}

// --- Events, selection and naming ------------------------------------------------------------

int MAEWindow::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) {
    // Select runs last in the condition because it acts: it may open the window and bring it
    // forward. If it fails, the event goes on to the base class.
    if (event.GetEventClass() == 'misc' && event.GetEventID() == 'actv' && Select()) {
        ProcessSerialNumber process;
        OSErr err = GetCurrentProcess(&process);
        if (err == noErr)
            err = isFloating ? SetFrontProcess(&process)
                             : SetFrontProcessWithOptions(&process, kSetFrontProcessFrontWindowOnly);
        if (err != noErr)
            RaiseOSErr(CODE_LOCATION, err);
        return kAEValueStatusDone;
    }
    return MAEOpenableObject::HandleEvent(event, target, flags, location);
}

bool MAEWindow::Close(int, TAEServerEvent*) {
    // Nothing to give up here: the derived window holds its own reference
    // from opening and lets it go once the close has gone through.
    return true;
}

bool MAEWindow::Select() {
    // Must come before the windows are looked up, because opening may be what creates them.
    if (!IsOpen() && !Open(nullptr))
        return false;
    if (NSWindow* window = GetCocoaWindow()) {
        // A floating Cocoa window is shown and selected through its Carbon window, so it is not
        // made the key window; an ordinary one is.
        if (isFloating) {
            ShowWindow(window->windowRef());
            SelectWindow(window->windowRef());
        } else {
            window->makeKeyAndOrderFront();
        }
    } else if (windowRef) {
        ShowWindow(windowRef);
        SelectWindow(windowRef);
    }
    return true;
}

CFStringRef MAEWindow::CopyDisplayName() {
    CFStringRef title = nullptr;
    WindowRef window = GetAnyWindowRef();
    // The title comes back with a reference that passes straight to the caller. The fallback is
    // created as a copy for the same reason: the caller releases the result in either case.
    if (window && CopyWindowTitleAsCFString(window, &title) == noErr && title)
        return title;
    return CFStringCreateCopy(nullptr, CFSTR(""));
}

bool MAEWindow::SetName(CFStringRef name) {
    // A null name is refused before it reaches the system; an empty string is a valid title and
    // goes through.
    if (!name)
        return false;
    WindowRef window = GetAnyWindowRef();
    return window && SetWindowTitleWithCFString(window, name) == noErr;
}
