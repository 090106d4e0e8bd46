#pragma once
// CView: a view inside a window, a rectangle of the window's content with a
// place in the window's view tree and in its keyboard-focus chain (or in the
// list of views that never take the focus). The window's view manager owns
// the tree and the chain, draws the views and hands them their events; a
// view asks it to invalidate, to render and to operate on system controls.

#include "AppleEvents/AEDataModel.h"
#include "Graphics/CGContext.h"
#include "Graphics/HIShape.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"
#include "foundation/Rect.h"
#include "foundation/SmartPtr.h"
#include "windows/CButtonManager.h"
#include "windows/ViewGeometry.h"

class AEValue;
class CView;
class CViewManager;
class CWindow;
class NSColor;
class NSCursor;
class NSString;

// Membership of the window's keyboard-focus chain.
class CFocus {
public:
    CFocus() = default;
    virtual ~CFocus() {}
    CFocus(const CFocus&) = delete;
    CFocus& operator=(const CFocus&) = delete;

    virtual bool FilterKey(UniChar charCode, UInt32 modifiers, bool* outMovesFocus) = 0;
    virtual void DrawFocusRing(CGContextRef context) = 0;
    virtual bool CanTakeFocus() = 0;
    virtual void LoseFocus() = 0;
    virtual void TakeFocus() = 0;
    virtual CView* GetView() = 0;

private:
    friend class CViewManager;
    CFocus* fPrevious = nullptr;
    CFocus* fNext = nullptr;
};

class CView : public CFocus, public CButtonManager {
public:
    explicit CView(CWindow* window);
    ~CView() override;

    bool FilterKey(UniChar charCode, UInt32 modifiers, bool* outMovesFocus) override;
    void DrawFocusRing(CGContextRef context) override;
    bool CanTakeFocus() override;
    void LoseFocus() override;
    void TakeFocus() override;
    CView* GetView() override { return this; }

    virtual bool IsFocus();
    virtual WindowRef GetWindowRef() const;
    virtual void Draw(CGContextRef context) = 0;
    virtual void Layout() {}
    virtual void LiveResizeStarted() {}
    virtual void LiveResizeCompleted() {}
    virtual bool MouseDown(const FloatPoint* where, UInt32 modifiers, double when);
    virtual bool HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when);
    virtual void WillChangeActiveState(bool) {}
    virtual void ActiveStateChanged(bool) {}
    virtual bool DrawCustomFocusRing(CGContextRef, bool focused, Rect frame);
    virtual void GetWidthLimits(short* outMin, short* outMax);
    virtual void GetHeightLimits(short* outMin, short* outMax);
    // The cursor over the point (+1), or nil: the base gives the arrow where
    // the view is visible and hit.
    virtual NSCursor* CopyCursorAt(FloatPoint where, UInt32 modifiers);
    virtual bool GetHelpTagContent(FloatPoint where, CFStringRef* mainText, CFStringRef* extendedText, Rect* area,
                                   short* placement);
    virtual bool HasHelpTagAt(FloatPoint) { return false; }
    virtual bool CanStartDragAt(FloatPoint) { return false; }
    virtual OSErr CopySelectionDesc(AEDesc* out);
    virtual OSStatus AddContextualMenuItems(MenuRef) { return noErr; }
    virtual void ContextualMenuClosed() {}
    virtual OSStatus HandleContextualMenuCommand(const AEDesc* selection, UInt32 selectionType, UInt32 command);
    virtual OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus);
    virtual bool ObeyCommand(UInt32 command, int* result);
    virtual bool DrawsOwnBackground() { return false; }
    virtual void SetFrame(const Rect& frame);
    virtual Rect GetClipRect(const Rect& area) { return area; }
    virtual NSColor* GetBackgroundColor(bool active);
    virtual NSColor* GetBorderColor(bool active);
    virtual bool HitTest(FloatPoint where);
    virtual bool SetSelectionData(const AEDesc&) { return false; }
    // An object specifier of the selection into *out (the caller disposes of
    // it); false when there is none or it cannot be made.
    virtual bool GetSelectionDesc(AEDesc* out);
    // The scripting object of the view's selection (counted), or null.
    virtual SmartPtr<AEValue> CopySelectionObject();
    virtual void VisibilityChanged();
    virtual void AncestorVisibilityChanged();
    virtual void AddedToViewManager() {}
    virtual void RemovingFromViewManager() {}
    virtual NSString* CopyDebugDescription();
    virtual void FrameChanged(const Rect*, const Rect*) {}

    // Geometry and invalidation, in window content coordinates.
    const Rect& GetFrame() const { return fFrame; }
    void SetBorderFlags(UInt32 flags);
    UInt32 GetBorderFlags() const { return fBorderFlags; }
    void Invalidate();
    void InvalidateRect(const Rect& rect);
    void InvalidateShape(HIShapeRef shape);
    void InvalidateFocusRing(const Rect& rect);
    void DrawImmediately();
    bool RectNeedsDrawing(CGRect rect) const;
    Rect GetWindowContentBounds() const;
    bool IsVisible() const;

    // State.
    // Marks the window's current document as changed.
    void MarkDocumentDirty();
    void SetVisible(bool visible);
    bool IsOwnVisible() const { return fVisible; }
    void SetActive(bool active);
    bool IsActive() const { return fActive; }
    void SetDrawsFocusRing(bool draws) { fDrawsFocusRing = draws; }
    bool DrawsFocusRingFlag() const { return fDrawsFocusRing; }
    bool IsInContextualClick() const { return fInContextualClick; }

    // Tree links (written only by the view manager).
    CView* GetParent() const { return fParent; }
    CView* GetNextSibling() const { return fNextSibling; }
    CView* GetFirstChild() const { return fFirstChild; }
    CViewManager* GetViewManager() const { return fViewManager; }
    CWindow* GetWindow() const { return fWindow; }

    // Drawing, called from Draw.
    bool FillBackground(CGContextRef context);
    static void EraseRect(CView* view, CGContextRef context, const Rect& rect);
    bool DrawBackground(const Rect& rect, UInt32 sides, CGContextRef context);
    bool DrawBackgroundEx(const Rect& rect, UInt32 sides, bool darken, CGContextRef context);
    bool IsBackgroundDark(bool active);

    // Contextual menus (through the view manager).
    OSStatus AddContextualMenuCommand(MenuRef menu, CFStringRef key, CFStringRef table, MenuItemAttributes attributes,
                                      UInt8 modifiers, UInt32 command, bool isApplicationCommand,
                                      MenuItemIndex* outItem);
    OSStatus AddContextualMenuDispatch(MenuID menuID, MenuItemIndex item, UInt32 command, bool isApplicationCommand);
    OSStatus AddContextualMenuSeparator(MenuRef menu);
    OSStatus AddContextualSubmenu(MenuRef menu, CFStringRef key, CFStringRef table, MenuRef* outSubmenu);

    // System controls embedded in the view.
    bool SetControlActive(ControlRef control, bool active);
    bool SetControlVisible(ControlRef control, bool visible);
    void SetControlFrame(ControlRef control, const Rect& frame);
    void DrawControl(ControlRef) {}
    void SetControlValue(ControlRef control, SInt32 value);
    SInt32 GetControlValue(ControlRef control);
    void SetControlMaximum(ControlRef control, SInt32 maximum);
    SInt32 GetControlMaximum(ControlRef control);
    void SetControlViewSize(ControlRef control, SInt32 size);
    Rect GetControlFrame(ControlRef control);
    void SetControlFocus(ControlRef control, HIViewPartCode part);
    void DisposeControl(ControlRef control);

    // The base background colour (white 0.92), shared by all views.
    static NSColor* BaseBackgroundColor();

private:
    friend class CViewManager;
    void MoveFocusOnIfHidden();

    bool fActive = false;
    bool fDrawsFocusRing = true;
    UInt32 fBorderFlags = 0;
    bool fInContextualClick = false;
    bool fVisible = true;
    Rect fFrame;
    CView* fParent = nullptr;
    CView* fNextSibling = nullptr;
    CView* fFirstChild = nullptr;
    CViewManager* fViewManager = nullptr;
    CWindow* fWindow = nullptr;
    CView* fNextNonFocusable = nullptr;
};
