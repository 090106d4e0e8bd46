#pragma once
// CBigListHIView: a big list as an ordinary custom HIView ("com.orvane.
// CBigListHIView", kind 'Q*lt'/'BigL'), for nib windows without the
// program's view manager. It owns one CBigList, lays it out inside its
// bounds under an optional 15-point header band and a list-box frame, hands
// it clicks (triangle clicks of outlines expand and collapse), serves Select
// All and Select None, sends its command on Return, and is the list's
// graphics delegate. The list's coordinates are the view's own.
//
// Life: made by the toolbox when a nib or HIObjectCreate instantiates the
// registered class; the list is attached with SetList and belongs to the
// view from then on (deleted with it, or when the view leaves the window the
// list was made for).
//
// Failure: events it does not serve answer eventNotHandledErr so that the
// toolbox or the window takes them; click errors go to the error alert.

#include "controls/CBigList.h"
#include "controls/CBigListDragger.h"
#include "controls/XTHIView.h"

#define kCBigListHIViewClassID CFSTR("com.orvane.CBigListHIView")

enum : OSType { kBigListHeaderTextTag = 'HdrL' };

class CBigListHIView : public XTHIView, public CBigListDragger, public BigListGraphicsDelegate {
public:
    explicit CBigListHIView(HIViewRef view);
    ~CBigListHIView() override;

    static OSStatus RegisterClass();
    static CFStringRef GetClassID() { return kCBigListHIViewClassID; }
    static CBigListHIView* FromHIView(HIViewRef view);

    void SetList(CBigList* list);
    CBigList* GetList() override { return fList; }
    void SetHeaderText(CFStringRef text);
    CFStringRef GetHeaderText() const { return fHeaderText; }
    // Whether the title had to be cut at the last drawing.
    bool HeaderWasTruncated() const { return fHeaderTruncated; }
    void SetShowsHeader(bool shows);
    bool GetShowsHeader() const { return fShowsHeader; }
    void SetSendsCommandOnReturn(bool sends) { fSendsCommandOnReturn = sends; }
    void SetDrawsFrame(bool draws) { fDrawsFrame = draws; }
    bool GetDrawsFrame() const { return fDrawsFrame; }
    void SetFrameShowsFocus(bool shows) { fFrameShowsFocus = shows; }
    void Layout();

    // The graphics delegate.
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

    // The toolbox view.
    OSStatus Initialize(EventRef initEvent) override;
    ControlKind GetKind() override { return {'Q*lt', 'BigL'}; }
    UInt32 GetControlFeatures() override;
    void ActivateChanged() override;
    void BoundsChanged(UInt32 attributes, HIRect previous, HIRect current) override;
    void OwningWindowChanged(WindowRef previous, WindowRef current) override;
    void WindowFocusAcquired() override;
    void WindowFocusRelinquished() override;
    OSStatus GetData(OSType tag, ControlPartCode part, Size bufferSize, Size* outSize, void* buffer) override;
    OSStatus SetData(OSType tag, ControlPartCode part, Size size, void* buffer) override;
    void Draw(HIShapeRef shape, CGContextRef context) override;
    HIShapeRef CopyPartShape(ControlPartCode part, OSStatus* error) override;
    ControlPartCode HitTest(HIPoint) override { return 1; }
    OSStatus SetFocusPart(ControlPartCode part, bool focusEverything, ControlPartCode* actual) override;
    OSStatus HandleTextInput(EventRef event) override;
    OSStatus HandleOtherControlEvent(EventRef event, ControlPartCode* part) override;
    OSStatus ContextualMenuClick(EventRef) override { return eventNotHandledErr; }
    OSStatus GetClickActivation(EventRef event, ClickActivationResult* result) override;
    bool DragEnter(DragRef) override { return false; }
    void DragLeave(DragRef) override {}
    OSStatus DragReceive(DragRef) override { return dragNotAcceptedErr; }
    OSStatus ProcessCommand(const HICommand& command) override;
    OSStatus UpdateCommandStatus(const HICommand& command) override;
    bool CopyHelpTagContent(HIPoint where, CFStringRef* main, CFStringRef* extended, Rect* hotRect,
                            HMTagDisplaySide* side) override;
    bool WantsInstantHelpTag(Point where) override;

    // The view's origin in window content coordinates.
    FloatPoint OriginInContent() const;

private:
    void ActivateList(bool focused, bool enableBars);
    float HeaderHeight() const { return fShowsHeader && fHeaderText ? 15 : 0; }
    void DrawHeader(const HIRect& bounds, CGContextRef context);

    CBigList* fList = nullptr;
    WindowRef fListWindow = nullptr;
    bool fShowsHeader = false;
    CFStringRef fHeaderText = nullptr;
    bool fHeaderTruncated = false;
    bool fSendsCommandOnReturn = false;
    bool fDrawsFrame = true;
    bool fFrameShowsFocus = true;
    const BigListDrawBlock* fDrawBlock = nullptr;
};
