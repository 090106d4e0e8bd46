#pragma once
// MAEWindow: the scriptable side of every window. It holds the Carbon window
// (or the Cocoa controller of a Cocoa window), the floating and open flags,
// and answers the window's scripting class, its standard capabilities, its
// bounds, position, index and visibility, whether it is collapsed, its title;
// its documents are its 'docu' elements. 'misc'/'actv' selects the window and
// brings the application forward.
//
// Properties ('G' read, 'S' written): the fixed capabilities 'hclb', 'isfl',
// 'iszm', 'pmod', 'prsz', 'ptit' (G; writing raises errAENotModifiable), 'pvis' (GS),
// 'wshd' (GS where the window can be collapsed, else errAENotModifiable on writing),
// 'pzum' (GS), 'pbnd' (GS, a QuickDraw rectangle; an empty one is refused
// with errAECoercionFail), 'ppos' (GS, the top-left corner; a point with a zero
// coordinate is refused with errAECoercionFail), 'pidx' (GS), 'pnam' (GS).

#include "HIToolbox/MacWindows.h"
#include "foundation/ObjectRef.h"
#include "foundation/Rect.h"
#include "scripting/MAEOpenableObject.h"

class MAEDocument;
class NSObject;
class NSWindow;
class TAEServerEvent;
class MAEWindowController;

// What scriptable windows ask of the window list: the window manager installs
// itself here while it lives (as it does as the application's window
// directory). Without one a window has index 0, moving it does nothing and
// nothing is closed through it.
class ScriptableWindowList {
public:
    // 1-based position among the windows of the class; 0 when absent.
    virtual long IndexOfWindow(WindowRef window, OSType cls) = 0;
    // Index 1 selects the window, -1 sends it behind the last visible
    // document window, n behind the (n-1)-th; raises errAEIllegalIndex for an index it
    // cannot take.
    virtual void MoveWindowToIndex(WindowRef window, long index) = 0;
    // Asks the window about its documents and closes it (saving options as
    // for MAEOpenableObject::Close); false when the close was cancelled.
    virtual bool CloseWindow(WindowRef window, int savingOption, TAEServerEvent* event) = 0;

protected:
    ~ScriptableWindowList() = default;
};
// The list (null: none installed); not owned.
void SetScriptableWindowList(ScriptableWindowList* list);
ScriptableWindowList* GetScriptableWindowList();

class MAEWindow : public MAEOpenableObject {
public:
    virtual bool HasCloseBox() { return true; }
    virtual bool IsTitled() { return true; }
    virtual bool IsModal() { return false; }
    virtual bool IsResizable() { return true; }
    virtual bool IsZoomable() { return true; }
    // The content region in screen pixels; a zero rectangle without a window.
    virtual Rect GetBounds();
    virtual bool SetBounds(const Rect& bounds);
    // The window's position among the windows of class 'cwin' (1-based, 0 when absent).
    virtual long GetIndex();
    // Moves the window there (opening it first when it is not open); answers the index.
    virtual long SetIndex(long index);
    virtual bool IsZoomed() { return false; }
    virtual bool SetZoomed(bool) { return false; }
    virtual bool IsOnScreen();
    virtual bool IsVisible();
    virtual void Show() {}
    virtual void Hide() {}
    virtual long CountDocumentsOfClass(OSType docClass);
    virtual SmartPtr<MAEDocument> GetDocument(OSType docClass, long index);

    // The bounds of a region in screen pixels; out is zeroed first and the
    // error of the shape is answered when there is none.
    OSStatus GetRegionBounds(WindowRegionCode region, Rect& out);
    // The height of the title bar; 22 when it cannot be had.
    short GetTitleBarHeight();

    WindowRef GetWindowRef() const { return windowRef; }
    bool IsFloating() const { return isFloating; }

    // --- AEValue.
    bool IsKindOfClass(DescType cls) override;
    bool HasElementsOfClass(DescType cls) override;
    DescType GetClass() override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                        TAEServerEvent* event) override;
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;

    // --- MAEOpenableObject.
    // True; the window's own reference belongs to the class that took it when it opened.
    bool Close(int savingOption, TAEServerEvent* event) override;
    // Opens the window when it is not open, then shows it and brings it to the front.
    bool Select() override;
    bool IsOpen() override { return isOpen; }
    // The title; an empty string without window or title.
    CFStringRef CopyDisplayName() override;
    bool SetName(CFStringRef name) override;

protected:
    explicit MAEWindow(NSObject* controller = nullptr);
    ~MAEWindow() override;

    // The controller as a window controller, or null.
    MAEWindowController* GetWindowController() const;
    // The Cocoa window of the controller, or nil.
    NSWindow* GetCocoaWindow() const;
    // The Carbon window, or the one under the Cocoa window; null without any.
    WindowRef GetAnyWindowRef() const;

    WindowRef windowRef = nullptr;
    ObjectRef<NSObject*> windowController;  // null for a Carbon window
    bool isFloating = false;
    bool isOpen = false;
    bool isOpening = false;  // only while Open runs
};
