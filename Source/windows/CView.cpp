/*
 * Supplies the default behaviour of views: focus, hit tests, geometry, visibility, active state
 * and background drawing. A view takes its view manager from its window at construction and sends
 * redraws, focus moves and control calls through it. State changes run in a fixed order of flag,
 * invalidation, buttons and virtual hooks, and subclasses react in the hooks. Visibility depends
 * on the whole chain of parents, so SetVisible also visits the descendants and moves the focus
 * away from a view that has become hidden. Frames are passed to the manager unconverted, so views,
 * their buttons and the manager share one coordinate system.
 */
#include "windows/CView.h"

#include "scripting/AEValue.h"

#include "Graphics/NSColor.h"
#include "AppKit/NSCursor.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIViewExtras.h"
#include "controls/NSColor-XQExtensions.h"
#include "documents/CDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEValue.h"
#include "scripting/CAEObjectSpecifier.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <mutex>
#include <typeinfo>

namespace {

bool DebugViewBackgrounds() {
    static bool value = false;
    static std::once_flag once;
    // The preference is read once, at the first background fill, so a later change has no effect
    // while the program runs.
    std::call_once(once, [] {
        if (CPrefManager* prefs = CPrefManager::Shared())
            value = prefs->GetBoolean(CFSTR("DebugViewBackgrounds"));
    });
    return value;
}

bool SameEdges(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

NSColor* CView::BaseBackgroundColor() {
    static NSColor* color = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        color = NSColorXQExtensions::colorByNormalizingToRGBColorSpace(NSColor::colorWithCalibratedWhite(0.92, 1));
        // Holds the shared colour for the life of the process. Callers borrow it and must not
        // release it.
        CFRetain(color);
    });
    return color;
}

// A view without a window has no manager. Redraw requests then do nothing and IsFocus answers
// false.
CView::CView(CWindow* window) : fWindow(window) { fViewManager = window ? window->GetViewManager() : nullptr; }

CView::~CView() { DeleteButtons(); }

// ---------------------------------------------------------------------------
// Focus

bool CView::FilterKey(UniChar charCode, UInt32, bool* outMovesFocus) {
    // Tab is refused as input and reported as a focus move; other characters are accepted for the
    // view.
    const bool isTab = charCode == '\t';
    *outMovesFocus = isTab;
    return !isTab;
}

bool CView::IsFocus() {
    if (!fViewManager)
        return false;
    // EnsureFocus runs before the focus is read, so this query is more than a plain getter, and
    // its callers, CopyDebugDescription among them, trigger it too.
    fViewManager->EnsureFocus();
    CFocus* focus = fViewManager->GetCurrentFocus();
    return focus && focus->GetView() == this;
}

// An empty frame cannot take the focus, even when the view and its parents are visible.
bool CView::CanTakeFocus() { return IsVisible() && fFrame.top < fFrame.bottom && fFrame.left < fFrame.right; }

void CView::LoseFocus() {
    InvalidateFocusRing(fFrame);
    SetActive(false);
}

void CView::TakeFocus() {
    // Taking the focus in an inactive window leaves the view inactive; the focus alone does not
    // activate it.
    SetActive(fWindow && fWindow->IsActive());
    InvalidateFocusRing(fFrame);
}

void CView::DrawFocusRing(CGContextRef context) {
    if (!IsVisible() || !fDrawsFocusRing)
        return;
    // Sets the fill colour without painting. It comes before the custom hook, so an override of
    // DrawCustomFocusRing starts with the background colour in place.
    FillBackground(context);
    const bool focused = fWindow && fWindow->IsKeyWindow() && fWindow->IsActive();
    if (!DrawCustomFocusRing(context, focused, fFrame)) {
        const HIRect rect = fFrame.ToCGRect();
        HIThemeDrawFocusRect(&rect, focused, context, kHIThemeOrientationNormal);
    }
}

bool CView::DrawCustomFocusRing(CGContextRef, bool, Rect) { return false; }

WindowRef CView::GetWindowRef() const { return fWindow ? fWindow->GetWindowRef() : nullptr; }

// ---------------------------------------------------------------------------
// Events and commands

bool CView::MouseDown(const FloatPoint*, UInt32, double) { return false; }

bool CView::HandleKeyDown(UniChar, UInt32, UInt32, double) { return false; }

bool CView::HitTest(FloatPoint where) {
    return where.v >= fFrame.top && where.v < fFrame.bottom && where.h >= fFrame.left && where.h < fFrame.right &&
           IsVisible();
}

NSCursor* CView::CopyCursorAt(FloatPoint where, UInt32) {
    // The cursor is retained for the caller, who must release it. Null means that the point is
    // outside or the view is hidden.
    return IsVisible() && HitTest(where) ? static_cast<NSCursor*>(NSCursor::arrowCursor()->retain()) : nullptr;
}

bool CView::GetHelpTagContent(FloatPoint where, CFStringRef* mainText, CFStringRef* extendedText, Rect* area,
                              short*) {
    *mainText = nullptr;
    *extendedText = nullptr;
    *area = fFrame;
    // The view's defaults, no text and the whole frame, are set first, so they stand wherever the
    // buttons' lookup writes nothing.
    return ButtonsHelpTagContent(where, mainText, extendedText, area);
}

OSErr CView::CopySelectionDesc(AEDesc* out) {
    AEDesc specifier = {typeNull, nullptr};
    // No selection counts as success and leaves *out untouched, so the caller must set it to a
    // null descriptor beforehand to tell the cases apart.
    if (!GetSelectionDesc(&specifier))
        return noErr;
    const OSErr err = AEDuplicateDesc(&specifier, out);
    AEDisposeDesc(&specifier);
    return err;
}

bool CView::GetSelectionDesc(AEDesc* out) {
    // An Exception thrown while the selection is built becomes a plain false; other exception
    // types pass through.
    try {
        SmartPtr<AEValue> selection = CopySelectionObject();
        if (!selection || !out)
            return false;
        CAEObjectSpecifier specifier;
        if (!selection->MakeSpecifier(specifier, 0, nullptr, nullptr))
            return false;
        // The specifier object is local, so the caller gets a duplicate of its descriptor and has
        // to dispose of it.
        return AEDuplicateDesc(specifier.Ptr(), out) == noErr;
    } catch (const Exception&) {
        return false;
    }
}

SmartPtr<AEValue> CView::CopySelectionObject() { return {}; }

OSStatus CView::HandleContextualMenuCommand(const AEDesc*, UInt32, UInt32) { return noErr; }

OSStatus CView::GetCommandStatus(const HICommandExtended*, UInt32, bool) { return eventNotHandledErr; }

bool CView::ObeyCommand(UInt32, int* result) {
    *result = 0;
    return false;
}

void CView::GetWidthLimits(short* outMin, short* outMax) {
    // The query climbs until a view answers for itself. In a CTextContainerView the minimum is
    // therefore 320, and the 20 below applies to a view without a parent.
    if (fParent)
        return fParent->GetWidthLimits(outMin, outMax);
    *outMin = 20;
    *outMax = 32767;
}

void CView::GetHeightLimits(short* outMin, short* outMax) {
    if (fParent)
        return fParent->GetHeightLimits(outMin, outMax);
    *outMin = 20;
    *outMax = 32767;
}

NSColor* CView::GetBackgroundColor(bool) { return BaseBackgroundColor(); }

NSColor* CView::GetBorderColor(bool active) { return NSColor::colorWithCalibratedWhite(active ? 0.4 : 0.75, 1); }

NSString* CView::CopyDebugDescription() {
    // Printed as origin, then size: a frame with top 10, left 20, bottom 40 and right 100 gives
    // {{20, 10}, {80, 30}}. The caller owns the returned string.
    const CGRect r = fFrame.ToCGRect();
    const auto frame = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("{{%g, %g}, {%g, %g}}"),
                                                      double(r.origin.x), double(r.origin.y),
                                                      double(r.size.width), double(r.size.height)));
    const CFStringRef description = CFStringCreateWithFormat(
        nullptr, nullptr,
        CFSTR("%s @ %p\r\tbounds: %@\r\tvisible: %@\r\tfocused: %@\r\tborderFlags (t l b r): %d %d %d %d\r"),
        typeid(*this).name(), static_cast<void*>(this), frame.Get(), IsVisible() ? CFSTR("YES") : CFSTR("NO"),
        IsFocus() ? CFSTR("YES") : CFSTR("NO"), int((fBorderFlags & kRectSideTop) != 0),
        int((fBorderFlags & kRectSideLeft) != 0), int((fBorderFlags & kRectSideBottom) != 0),
        int((fBorderFlags & kRectSideRight) != 0));
    return const_cast<NSString*>(description);
}

// ---------------------------------------------------------------------------
// Geometry and invalidation

void CView::SetFrame(const Rect& frame) {
    // Without a window reference the new frame is dropped, not remembered, so it has to be set
    // again once there is one.
    if (!GetWindowRef())
        return;
    const Rect old = fFrame;
    if (SameEdges(old, frame))
        return;
    fFrame = frame;
    // The hook runs with fFrame already changed and gets the old frame beside it. Both pointers
    // lead to data that may end with this call, so an override must not keep them.
    FrameChanged(&old, &frame);
    if (IsFocus()) {
        // The old ring has to be cleared and the new one drawn. Both calls leave out the inside of
        // the new frame, since fFrame has already changed.
        InvalidateFocusRing(old);
        InvalidateFocusRing(frame);
    }
    const bool topLeftChanged = old.top != frame.top || old.left != frame.left;
    const bool bottomRightChanged = old.bottom != frame.bottom || old.right != frame.right;
    if (topLeftChanged && !bottomRightChanged) {
        // With one corner fixed, just the strip between the old and new edge is invalidated. A
        // left edge moving from 10 to 30 gives the strip from 10 to 30.
        if (old.left != frame.left)
            InvalidateRect(Rect(frame.top, std::min(old.left, frame.left), frame.bottom, std::max(old.left, frame.left)));
        if (old.top != frame.top)
            InvalidateRect(Rect(std::min(old.top, frame.top), frame.left, std::max(old.top, frame.top), frame.right));
    } else if (topLeftChanged) {
        // With both corners changed, the area covered by exactly one of the frames is invalidated.
        // Moving 0 to 100 sideways to 10 to 110 gives the strips 0 to 10 and 100 to 110. The
        // common part is left alone, so a view whose content shifts with its origin must
        // invalidate that itself.
        auto before = Adopt(CreateShapeWithRect(old));
        auto after = Adopt(CreateShapeWithRect(frame));
        auto both = Adopt(HIShapeCreateUnion(before, after));
        auto common = Adopt(HIShapeCreateIntersection(before, after));
        InvalidateShape(Adopt(HIShapeCreateDifference(both, common)));
    } else {
        if (old.right != frame.right)
            InvalidateRect(
                Rect(frame.top, std::min(old.right, frame.right), frame.bottom, std::max(old.right, frame.right)));
        if (old.bottom != frame.bottom)
            InvalidateRect(
                Rect(std::min(old.bottom, frame.bottom), frame.left, std::max(old.bottom, frame.bottom), frame.right));
    }
}

void CView::SetBorderFlags(UInt32 flags) {
    if (flags == fBorderFlags)
        return;
    fBorderFlags = flags;
    Invalidate();
}

void CView::Invalidate() {
    // Does nothing for a hidden view, so a caller about to hide one must invalidate before
    // changing the flag. InvalidateRect and InvalidateShape make no such test.
    if (IsVisible() && fViewManager)
        fViewManager->InvalidateRect(fFrame, false);
}

void CView::InvalidateRect(const Rect& rect) {
    if (fViewManager)
        fViewManager->InvalidateRect(rect, false);
}

void CView::InvalidateShape(HIShapeRef shape) {
    if (shape && !HIShapeIsEmpty(shape) && fViewManager)
        fViewManager->InvalidateShape(shape, false);
}

void CView::InvalidateFocusRing(const Rect& rect) {
    if (!IsVisible() || !fDrawsFocusRing)
        return;
    // The ring reaches 5 outside the given rectangle and 5 inside the current frame. For a frame
    // from 0 to 100 it is the area from -5 to 105 without 5 to 95.
    auto outer = Adopt(CreateShapeWithRect(OutsetRect(rect, 5)));
    auto inner = Adopt(CreateShapeWithRect(OutsetRect(fFrame, -5)));
    if (auto ring = Adopt(HIShapeCreateDifference(outer, inner)))
        InvalidateShape(ring);
}

void CView::DrawImmediately() {
    if (fViewManager)
        fViewManager->RenderNow();
}

bool CView::RectNeedsDrawing(CGRect rect) const {
    HIShapeRef drawing = fViewManager ? fViewManager->GetDrawingShape() : nullptr;
    // Without a drawing shape to test against, the answer is yes, so nothing is left out by
    // mistake.
    return !drawing || HIShapeIntersectsRect(drawing, &rect);
}

Rect CView::GetWindowContentBounds() const { return fWindow ? fWindow->GetContentBounds() : Rect(); }

bool CView::IsVisible() const {
    // One hidden ancestor is enough to hide the view, whatever its own flag says.
    for (const CView* view = this; view; view = view->fParent)
        if (!view->fVisible)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// State

void CView::MoveFocusOnIfHidden() {
    if (!IsVisible() && IsFocus())
        fViewManager->FocusNextAvailable();
}

void CView::MarkDocumentDirty() {
    if (!fWindow)
        return;
    CDocument* retained = fWindow->GetCurrentDocument();
    // The smart pointer takes its hold before the reference from GetCurrentDocument is released.
    // In the reverse order the document could be gone before SetDirty.
    SmartPtr<CDocument> document(retained);
    if (retained)
        retained->Release();
    if (document)
        document->SetDirty(true);
}

void CView::SetVisible(bool visible) {
    if (visible != fVisible) {
        // Invalidate skips hidden views, so this call serves hiding and the one after the flag
        // change serves showing. Under a hidden parent neither does anything.
        Invalidate();
        fVisible = visible;
        if (visible) {
            // The flag is already set, so SetActive finds the view visible and passes the state to
            // its buttons, which it does not do for a hidden view.
            SetActive(fWindow && fWindow->IsActive());
            Layout();
        }
        Invalidate();
        // Every descendant, level by level.
        std::vector<CView*> level;
        // Going level by level lays out parents before their children. Hidden children are visited
        // too. The lists hold plain pointers, so the hooks must not delete a view that is still
        // waiting in them.
        for (CView* child = fFirstChild; child; child = child->fNextSibling)
            level.push_back(child);
        while (!level.empty()) {
            std::vector<CView*> next;
            for (CView* view : level) {
                view->Layout();
                view->ButtonsFollowOwnerVisibility();
                view->AncestorVisibilityChanged();
                for (CView* child = view->fFirstChild; child; child = child->fNextSibling)
                    next.push_back(child);
            }
            level.swap(next);
        }
        // The view's own buttons and hook come after all descendants, so VisibilityChanged can
        // rely on their layout having been run.
        ButtonsFollowOwnerVisibility();
        VisibilityChanged();
    }
    // Stands outside the change test, so hiding an already hidden view still moves the focus off
    // it.
    if (!visible && IsFocus())
        fViewManager->FocusNextAvailable();
}

void CView::VisibilityChanged() { MoveFocusOnIfHidden(); }

// SetVisible checks the focus of the view it was called on, not of its descendants. An override
// must therefore keep this call, or the focus can stay on a view hidden with its parent.
void CView::AncestorVisibilityChanged() { MoveFocusOnIfHidden(); }

void CView::SetActive(bool active) {
    // Both hooks run on each call, even when the state stays the same. This one still sees the old
    // fActive, ActiveStateChanged the new one.
    WillChangeActiveState(active);
    const bool changed = active != fActive;
    fActive = active;
    if (IsVisible()) {
        if (changed)
            Invalidate();
        ButtonsSetActive(active);
    }
    ActiveStateChanged(active);
}

// ---------------------------------------------------------------------------
// Drawing

bool CView::FillBackground(CGContextRef context) {
    // False tells the caller to paint nothing, because the view covers its own background. True
    // means that the fill colour is set, while the painting is left to the caller.
    if (DrawsOwnBackground())
        return false;
    if (DebugViewBackgrounds())
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    else
        SetFillColor(context, GetBackgroundColor(fWindow && fWindow->IsActive()));
    return true;
}

void CView::EraseRect(CView* view, CGContextRef context, const Rect& rect) {
    // The order of the tests matters: the colour is set even for an empty rectangle, but a null
    // context never reaches FillBackground.
    if (context && view->FillBackground(context) && !rect.IsEmpty())
        CGContextFillRect(context, rect.ToCGRect());
}

bool CView::DrawBackground(const Rect& rect, UInt32 sides, CGContextRef context) {
    return DrawBackgroundEx(rect, sides, false, context);
}

bool CView::DrawBackgroundEx(const Rect& rect, UInt32 sides, bool darken, CGContextRef context) {
    NSColor* color = GetBackgroundColor(fWindow && fWindow->IsActive());
    if (darken) {
        CGFloat r, g, b, a;
        // Darkening scales each colour part by 0.8 and keeps the alpha: 0.92 becomes 0.736.
        // Reading the parts needs an RGB colour, and the base colour has been normalized to one.
        color->getRed(&r, &g, &b, &a);
        color = NSColor::colorWithCalibratedRed(r * 0.8, g * 0.8, b * 0.8, a);
    }
    FillRectWithColor(context, rect, color);
    if (sides != 0) {
        // The edge shade follows the colour really painted, after darkening. A luminance under
        // 0.65 gets gray 0.4, others 0.8.
        const CGFloat gray = NSColorXQExtensions::relativeLuminance(color) < 0.65f ? 0.4 : 0.8;
        // Saving and restoring the state keeps the stroke colour from leaking into later drawing.
        CGContextSaveGState(context);
        CGContextSetRGBStrokeColor(context, gray, gray, gray, 1);
        StrokeRectSides(context, rect, sides);
        CGContextRestoreGState(context);
    }
    return true;
}

bool CView::IsBackgroundDark(bool active) {
    // Uses the same limit as DrawBackgroundEx but judges the undarkened colour, so the two can
    // differ when darken is set.
    return NSColorXQExtensions::relativeLuminance(GetBackgroundColor(active)) < 0.65f;
}

// ---------------------------------------------------------------------------
// Contextual menus and controls, through the view manager

OSStatus CView::AddContextualMenuCommand(MenuRef menu, CFStringRef key, CFStringRef table,
                                         MenuItemAttributes attributes, UInt8 modifiers, UInt32 command,
                                         bool isApplicationCommand, MenuItemIndex* outItem) {
    // The menu and control calls from here to the end use the manager without a test, so they need
    // a view that was built with a window.
    return fViewManager->AddContextualMenuCommand(menu, key, table, attributes, modifiers, command,
                                                  isApplicationCommand, outItem);
}

OSStatus CView::AddContextualMenuDispatch(MenuID menuID, MenuItemIndex item, UInt32 command,
                                          bool isApplicationCommand) {
    return fViewManager->AddContextualMenuDispatch(menuID, item, command, isApplicationCommand);
}

OSStatus CView::AddContextualMenuSeparator(MenuRef menu) { return fViewManager->AddContextualMenuSeparator(menu); }

OSStatus CView::AddContextualSubmenu(MenuRef menu, CFStringRef key, CFStringRef table, MenuRef* outSubmenu) {
    return fViewManager->AddContextualSubmenu(menu, key, table, outSubmenu);
}

bool CView::SetControlActive(ControlRef control, bool active) { return fViewManager->SetControlActive(control, active); }
bool CView::SetControlVisible(ControlRef control, bool visible) {
    return fViewManager->SetControlVisible(control, visible);
}
// The frame goes on unchanged, in the same coordinates as the view's own, not relative to the
// view's corner.
void CView::SetControlFrame(ControlRef control, const Rect& frame) { fViewManager->SetControlFrame(control, frame); }
void CView::SetControlValue(ControlRef control, SInt32 value) { fViewManager->SetControlValue(control, value); }
SInt32 CView::GetControlValue(ControlRef control) { return fViewManager->GetControlValue(control); }
void CView::SetControlMaximum(ControlRef control, SInt32 maximum) { fViewManager->SetControlMaximum(control, maximum); }
SInt32 CView::GetControlMaximum(ControlRef control) { return fViewManager->GetControlMaximum(control); }
void CView::SetControlViewSize(ControlRef control, SInt32 size) { fViewManager->SetControlViewSize(control, size); }
Rect CView::GetControlFrame(ControlRef control) { return fViewManager->GetControlFrame(control); }
void CView::SetControlFocus(ControlRef control, HIViewPartCode part) { fViewManager->SetControlFocus(control, part); }
void CView::DisposeControl(ControlRef control) { fViewManager->DisposeControl(control); }
