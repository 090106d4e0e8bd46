#pragma once
// CBigListView: the view that shows one CBigList in a window of the program's
// view manager. It hands the list its clicks, keys, activation and layout,
// draws a border around it, answers Select All and Select None, takes the
// wheel for the list's area, and serves the list engine as its graphics
// delegate (GetGraphicsDelegate: made with the view, since CView's own
// GetView names the view object) by forwarding to the view's operations. CHierListView adds
// the outline triangles' clicks.
//
// Life: the view owns the list set with SetList (deleted with the view) and
// the list's printable part, which the windows' printing makes on first need
// (windows/WindowPrinting.h) and which goes after the list; the view manager
// owns the view.
//
// Failure: SetList answers the list's Create status.

#include "controls/CBigListDragger.h"
#include "controls/BigListRec.h"
#include "windows/CView.h"

#include <memory>

class CPrinter;

class CBigListView : public CView, public CBigListDragger {
public:
    enum BorderStyle : int { kThemeFrame = 0, kNoBorder = 1, kGrayLine = 2, kThemeFrameWithFocus = 3 };

    CBigListView(CWindow* window, int borderStyle);
    ~CBigListView() override;

    OSStatus SetList(CBigList* list, bool acceptsDrops);
    CBigList* GetList() override { return fList; }
    bool WasDoubleClick() const { return fDoubleClick; }
    virtual bool TakesContextClickAnywhere() { return false; }

    // CView
    void Draw(CGContextRef context) override;
    void Layout() override;
    bool MouseDown(const FloatPoint* where, UInt32 modifiers, double when) override;
    bool HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) override;
    void ActiveStateChanged(bool active) override;
    bool DrawCustomFocusRing(CGContextRef context, bool focused, Rect frame) override;
    bool GetHelpTagContent(FloatPoint where, CFStringRef* mainText, CFStringRef* extendedText, Rect* area,
                           short* placement) override;
    bool HasHelpTagAt(FloatPoint where) override;
    bool CanStartDragAt(FloatPoint where) override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    void AncestorVisibilityChanged() override;
    void FrameChanged(const Rect* oldFrame, const Rect* newFrame) override;

    // The part that prints the list, or null before the printing made it.
    CPrinter* GetListPrinter() const { return fListPrinter.get(); }
    void SetListPrinter(std::shared_ptr<CPrinter> printer) { fListPrinter = std::move(printer); }

    // The host the list is made with (its graphics delegate).
    BigListGraphicsDelegate* GetGraphicsDelegate() { return &fHost; }

protected:
    void DrawBorder(CGContextRef context, bool focused);
    void ClampScroll();

    int fBorderStyle;
    CBigList* fList = nullptr;
    bool fDoubleClick = false;

private:
    // Hands the wheel over the list's area to the list.
    class ListHost : public BigListGraphicsDelegate {
    public:
        explicit ListHost(CBigListView* owner) : fOwner(owner) {}
        WindowRef GetWindow() override;
        HIViewRef GetView() override;
        void InvalidateShape(HIShapeRef shape, bool renderNow) override;
        bool SetControlActive(ControlRef control, bool active) override;
        bool SetControlVisible(ControlRef control, bool visible) override;
        Rect GetControlBounds(ControlRef control) override;
        void SetControlBounds(ControlRef control, const Rect& bounds) override;
        void SetControlValue(ControlRef control, SInt32 value) override;
        SInt32 GetControlValue(ControlRef control) override;
        void SetControlMaximum(ControlRef control, SInt32 maximum) override;
        SInt32 GetControlMaximum(ControlRef control) override;
        void SetControlViewSize(ControlRef control, SInt32 viewSize) override;
        void DisposeControl(ControlRef control) override;
        void DrawShapeWithBlock(HIShapeRef shape, const BigListDrawBlock& block) override;


    private:
        CBigListView* fOwner;
    };
    ListHost fHost{this};
    std::shared_ptr<CPrinter> fListPrinter;  // shared: CPrinter is whole only to the printing
};

class CHierListView : public CBigListView {
public:
    using CBigListView::CBigListView;
    bool MouseDown(const FloatPoint* where, UInt32 modifiers, double when) override;
};
