/*
 * Stands in for the graphics and mouse sides of a list so that tests can check what the list asked
 * for. Control calls go through to real toolbox controls, while invalidations and immediate
 * renders are only logged for later comparison. Mouse positions come from a queue reached through
 * one static pointer, because the tracker consists of plain functions. Draw calls likewise go to a
 * vector the test supplies through a global pointer.
 */
#pragma once
// A host for list-engine tests: a real (hidden) document window, real scroll
// bars, and a graphics delegate that records every invalidation; plus a
// scripted mouse so that clicks can be tracked without a person.

#include "controls/BigListRec.h"
#include "controls/ListMouseTracking.h"

#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/StandardControls.h"

#include <cmath>
#include <deque>
#include <vector>

namespace listtest {

class RecordingDelegate : public BigListGraphicsDelegate {
public:
    explicit RecordingDelegate(WindowClass windowClass = kDocumentWindowClass) {
        // The order is top, left, bottom, right, so the window is 300 wide and 400 high.
        QDRect bounds = {100, 100, 500, 400};
        CreateNewWindow(windowClass, windowClass == kDocumentWindowClass ? WindowAttributes(kWindowStandardDocumentAttributes) : WindowAttributes(0),
                        &bounds, &window);
    }
    ~RecordingDelegate() override {
        if (window)
            ReleaseWindow(window);
    }

    WindowRef GetWindow() override { return window; }
    HIViewRef GetView() override { return nullptr; }
    void InvalidateShape(HIShapeRef shape, bool renderNow) override {
        // Only the bounding box is kept: an L-shaped region is logged as the full rectangle around
        // it.
        CGRect bounds;
        HIShapeGetBounds(shape, &bounds);
        invalidated.push_back(Rect(bounds));
        if (renderNow)
            ++renders;
    }
    bool SetControlActive(ControlRef control, bool active) override {
        // Read before the change, since the result tells whether the state really changed; a
        // repeated call returns false.
        const bool was = IsControlActive(control);
        active ? ActivateControl(control) : DeactivateControl(control);
        return was != active;
    }
    bool SetControlVisible(ControlRef control, bool visible) override {
        // The latent state is the control's own flag; plain visibility would be false for every
        // control, as the window is never shown.
        const bool was = HIViewIsLatentlyVisible(control);
        HIViewSetVisible(control, visible);
        return was != visible;
    }
    Rect GetControlBounds(ControlRef control) override {
        QDRect r;
        ::GetControlBounds(control, &r);
        return Rect(r.top, r.left, r.bottom, r.right);
    }
    void SetControlBounds(ControlRef control, const Rect& b) override {
        // Rounds outwards so that no fraction is cut off: edges 10.2 and 20.1 become 10 and 21.
        const QDRect r = {SInt16(std::floor(b.top)), SInt16(std::floor(b.left)), SInt16(std::ceil(b.bottom)),
                          SInt16(std::ceil(b.right))};
        ::SetControlBounds(control, &r);
    }
    void SetControlValue(ControlRef control, SInt32 value) override { SetControl32BitValue(control, value); }
    SInt32 GetControlValue(ControlRef control) override { return GetControl32BitValue(control); }
    void SetControlMaximum(ControlRef control, SInt32 maximum) override { SetControl32BitMaximum(control, maximum); }
    SInt32 GetControlMaximum(ControlRef control) override { return GetControl32BitMaximum(control); }
    void SetControlViewSize(ControlRef control, SInt32 size) override { ::SetControlViewSize(control, size); }
    void DisposeControl(ControlRef control) override { ::DisposeControl(control); }
    // Runs the block at once with a null context, so a drawing block used here must cope without
    // one.
    void DrawShapeWithBlock(HIShapeRef shape, const BigListDrawBlock& block) override { block(shape, nullptr); }

    WindowRef window = nullptr;
    std::vector<Rect> invalidated;
    int renders = 0;
};

// The mouse as a script: each call of the tracker takes the next point; the
// button is released after the last one.
class ScriptedMouse {
public:
    explicit ScriptedMouse(std::deque<FloatPoint> moves = {}) {
        // Set before the tracker is installed, because Track uses the pointer unchecked. Only one
        // script may live at a time.
        Current() = this;
        fMoves = std::move(moves);
        SetListMouseTracker({&Track, &WaitForDragStart});
    }
    ~ScriptedMouse() {
        SetListMouseTracker({});
        Current() = nullptr;
    }
    void Add(FloatPoint point) { fMoves.push_back(point); }
    int calls = 0;

private:
    static ScriptedMouse*& Current() {
        static ScriptedMouse* current = nullptr;
        return current;
    }
    static bool Track(EventTimeout, FloatPoint* point) {
        ScriptedMouse* self = Current();
        // Counts the releasing call too: two points give three calls, the last returning false.
        ++self->calls;
        if (self->fMoves.empty())
            return false;
        *point = self->fMoves.front();
        self->fMoves.pop_front();
        return true;
    }
    static bool WaitForDragStart(float, float) { return false; }
    std::deque<FloatPoint> fMoves;
};

// Draw-procedure calls as (row, part).
struct DrawCall {
    int row;
    short part;
    bool operator==(const DrawCall&) const = default;
};
// While null, draw calls are dropped. A test must reset it before its vector goes away.
inline std::vector<DrawCall>* gDrawCalls = nullptr;
inline void RecordingDrawProc(BigListRec*, int row, const Rect*, short part, HIShapeRef, CGContextRef, void*) {
    if (gDrawCalls)
        gDrawCalls->push_back({row, part});
}

}  // namespace listtest
