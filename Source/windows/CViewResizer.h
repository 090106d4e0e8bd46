#pragma once
// CViewResizer: the splitter bar between two groups of views of a window.
// The user drags it to share the window between the groups and (when its
// collapse flags allow) double-clicks it to collapse or restore the second
// group; when the window is resized it keeps its place by the rule of its
// strategy (CViewResizerHelper): a proportion of the content, a fixed size
// of the first group or a fixed size of the second.
//
// A splitter taller than wide is vertical (first group left, second right,
// it moves horizontally); otherwise horizontal (first group above). Every
// frame change re-lays out both groups and is broadcast
// ("ViewResizerDidChangeBounds"); pushing the splitter to the trailing edge
// hides the second group and marks the splitter collapsed.
//
// Life: a view of its window's view tree (the view manager owns it); the
// splitter owns its strategy unless told otherwise (SetStrategy). The views
// of the groups are not owned; they must stay in the window while the
// splitter lives. Main thread only.

#include "foundation/CBroadcaster.h"
#include "windows/CView.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CViewResizer;

// The rule that places a splitter. Triggers: placement from the recorded
// position, a user drag, a double-click, a toggle request from the window.
class CViewResizerHelper {
public:
    enum Mode { kProportional = 0, kFixedFirst = 1, kFixedSecond = 2 };
    enum Trigger { kTriggerRecorded = 0, kTriggerDrag = 1, kTriggerDoubleClick = 2, kTriggerToggle = 3 };

    virtual ~CViewResizerHelper() = default;
    // Adjusts a proposed frame: glued to the trailing edge within 20 points
    // of it, or collapsed / held at the second group's minimum.
    virtual void ComputeFrameForContainer(CViewResizer* splitter, int trigger, Rect* frame);
    virtual bool ToggleSecondSide(CViewResizer* splitter);
    virtual bool ToggleThirdMode(CViewResizer* splitter);
    // Collapses an open second group or restores a collapsed one; false when
    // the trigger's collapse flag is clear.
    virtual bool MoveToEdge(CViewResizer* splitter, int trigger);
    // Places the splitter by the mode from the recorded fraction or size.
    virtual void RestorePosition(CViewResizer* splitter);

    void RecordPosition(CViewResizer* splitter, float* fraction, short* fixedSize);

    int mode = kProportional;
    float fraction = 1.0f / 3;
    short fixedSize = 0;
    float restoreFraction = 1.0f / 3;
};

class CViewResizer : public CView, public CBroadcaster {
public:
    // Bits of the collapse flags: the trigger that may collapse the second group.
    enum : UInt32 { kCollapseOnDrag = 1 << 1, kCollapseOnDoubleClick = 1 << 2, kCollapseOnToggle = 1 << 4 };
    // Bit of the flags: the thick knob bar of style 0.
    enum : UInt32 { kThickKnobBar = 1 << 2 };

    explicit CViewResizer(CWindow* window);
    ~CViewResizer() override;

    static float ThicknessForStyle(int style, UInt32 flags);
    float GetThickness() const { return ThicknessForStyle(fStyle, fFlags); }
    bool IsVertical() const;

    void SetStrategy(CViewResizerHelper* strategy, bool owned);
    CViewResizerHelper* GetStrategy() const { return fStrategy; }
    void SetStyle(int style) { fStyle = style; }
    int GetStyle() const { return fStyle; }
    void SetFlags(UInt32 flags) { fFlags = flags; }
    void SetCollapseFlags(UInt32 flags) { fCollapseFlags = flags; }
    UInt32 GetCollapseFlags() const { return fCollapseFlags; }
    bool IsCollapsed() const { return fCollapsed; }
    void SetEdgeMargin(short margin) { fEdgeMargin = margin; }
    short GetEdgeMargin() const { return fEdgeMargin; }
    void SetResizeMode(int mode);
    void AddFirstSideView(CView* view);
    void AddSecondSideView(CView* view);
    void SetHotRect(const std::string& key, Rect rect);
    bool ToggleThirdMode();
    void SetFrameAndLayout(Rect frame, bool relayout);
    // Moves the splitter along its direction (the drag step).
    void MoveBy(float dh, float dv);

    // The limits the groups put on the splitter (see the strategy).
    void GetFirstSideLimits(float* lowest, float* highest) const;
    void GetSecondSideLimits(float* bound, float* highest) const;
    void GetCollapseThresholds(int trigger, short* full, short* half) const;

    // The content's leading and trailing coordinates along the moving direction.
    float ContentLeading() const;
    float ContentTrailing() const;
    float Leading(const Rect& r) const { return IsVertical() ? r.left : r.top; }
    float Trailing(const Rect& r) const { return IsVertical() ? r.right : r.bottom; }
    // Sets the leading and trailing coordinates of a frame along the moving direction.
    void SetSpan(Rect* frame, float leading, float trailing) const;

    // CView.
    void Draw(CGContextRef context) override;
    void Layout() override;
    bool MouseDown(const FloatPoint* where, UInt32 modifiers, double when) override;
    NSCursor* CopyCursorAt(FloatPoint where, UInt32 modifiers) override;
    void SetFrame(const Rect& frame) override;
    bool HitTest(FloatPoint where) override;
    void FrameChanged(const Rect* oldFrame, const Rect* newFrame) override;

private:
    Rect DragLimits() const;
    void TrackDrag(FloatPoint where);

    std::set<CView*> fHiddenViews;
    int fStyle = 0;
    UInt32 fFlags = 0;
    UInt32 fCollapseFlags = 0;
    bool fCollapsed = false;
    std::map<std::string, Rect> fHotRects;
    CViewResizerHelper* fStrategy;
    bool fOwnsStrategy = true;
    std::vector<CView*> fFirstSide;
    std::vector<CView*> fSecondSide;
    FloatPoint fLastClickPoint = {-1e6f, -1e6f};
    double fLastClickTime = -1e9;
    short fEdgeMargin = 0;
};
