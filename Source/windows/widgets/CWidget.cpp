/*
 * Holds the frame and the visible, enabled and active flags that the controls of a pane share, and
 * turns changes of them into redraw requests. Construction registers the widget with its pane and
 * takes over the pane's active state; later requests go back through that pane, and without one
 * they are dropped. Moving and sizing go through the virtual Hide and Show, so overrides of those
 * run during a layout change too. Help texts are read from string lists as Pascal strings and
 * turned into CFStrings on request.
 */
#include "windows/widgets/CWidget.h"

#include "CoreServices/Resources.h"
#include "foundation/ObjectRef.h"
#include "windows/widgets/CWidgetPane.h"

#include <cmath>

namespace {

// A Pascal string (Mac Roman, the application's text encoding) as a CFString; null for an empty one.
ObjectRef<CFStringRef> StringFromPascal(const unsigned char* text) {
    if (text[0] == 0)
        return nullptr;
    return Adopt(CFStringCreateWithBytes(nullptr, text + 1, CFIndex(text[0]), kCFStringEncodingMacRoman, false));
}

// Hands a non-null string to the caller's out-parameter (+1); the parameter keeps its value otherwise.
void GiveString(ObjectRef<CFStringRef> text, CFStringRef* out) {
    // Detach passes ownership to the caller; with a null out the string stays with its ObjectRef.
    if (text && out)
        *out = text.Detach();
}

// The 'RECT' resource as a frame; empty without one.
Rect FrameFromResource(SInt16 id) {
    Handle resource = Get1Resource('RECT', id);
    if (!resource)
        return Rect();
    Rect frame;
    // A resource under 8 bytes cannot hold four edges and leaves the default frame.
    if (GetHandleSize(resource) >= 8) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(*resource);
        // Joined as unsigned, then read as signed so that negative edges survive: bytes FF F6 make
        // 65526, which becomes -10.
        auto edge = [&](int i) { return float(SInt16(UInt16(bytes[2 * i] << 8 | bytes[2 * i + 1]))); };
        frame = Rect(edge(0), edge(1), edge(2), edge(3));
    }
    ReleaseResource(resource);
    return frame;
}

}  // namespace

CWidget::CWidget(CWidgetPane* owner) : pane(owner) { Register(); }

CWidget::CWidget(CWidgetPane* owner, const Rect& rect) : pane(owner) {
    Register();
    frame = rect;
}

CWidget::CWidget(CWidgetPane* owner, SInt16 rectResourceID) : pane(owner) {
    Register();
    frame = FrameFromResource(rectResourceID);
}

CWidget::CWidget(CWidgetPane* owner, HIViewRef view, float dv, float dh) : pane(owner) {
    Register();
    HIRect viewFrame;
    if (view && HIViewGetFrame(view, &viewFrame) == noErr) {
        const Rect r(viewFrame);
        frame = Rect(r.top + dv, r.left + dh, r.bottom + dv, r.right + dh);
    }
}

void CWidget::Register() {
    if (!pane)
        return;
    active = pane->IsActive();
    // The pane receives a widget still under construction: the derived part does not exist yet,
    // and the constructors that take a frame set it only afterwards.
    pane->GetWidgets().AddWidget(this);
}

void CWidget::InvalidateThroughPane(const Rect& rect) const {
    if (pane)
        pane->InvalidateRect(rect);
}

void CWidget::Invalidate() {
    if (visible)
        InvalidateThroughPane(frame);
}

void CWidget::Show() {
    if (visible)
        return;
    visible = true;
    InvalidateThroughPane(frame);
}

// Requests no redraw, so code that wants the vacated area repainted must call Invalidate first,
// while visible is still true.
void CWidget::Hide() { visible = false; }

void CWidget::Enable() {
    if (enabled)
        return;
    enabled = true;
    Invalidate();
}

void CWidget::Disable() {
    if (!enabled)
        return;
    enabled = false;
    Invalidate();
}

void CWidget::Activate() {
    if (active)
        return;
    active = true;
    Invalidate();
}

void CWidget::Deactivate() {
    if (!active)
        return;
    active = false;
    Invalidate();
}

void CWidget::SetEnabled(bool flag) {
    if (flag)
        Enable();
    else
        Disable();
}

void CWidget::MoveTo(float h, float v) {
    if (frame.top == v && frame.left == h)
        return;
    const bool wasVisible = visible;
    // Hide leaves the area it vacates alone; it is redrawn here.
    Invalidate();
    if (wasVisible)
        Hide();
    // The arguments come as h, v but Rect takes top, left, bottom, right: a frame of 10, 20, 30,
    // 60 moved to h 5, v 40 becomes 40, 5, 60, 45.
    frame = Rect(v, h, v + (frame.bottom - frame.top), h + (frame.right - frame.left));
    if (wasVisible)
        Show();
}

void CWidget::SetSize(float width, float height) {
    if (frame.right - frame.left == width && frame.bottom - frame.top == height)
        return;
    const bool wasVisible = visible;
    Invalidate();
    if (wasVisible)
        Hide();
    frame.bottom = frame.top + height;
    frame.right = frame.left + width;
    if (wasVisible)
        Show();
}

void CWidget::SetFrame(float top, float left, float bottom, float right) {
    const bool wasVisible = visible;
    if (wasVisible)
        Hide();
    MoveTo(left, top);
    SetSize(right - left, bottom - top);
    if (wasVisible)
        Show();
}

OSStatus CWidget::GetCommandStatus(const HICommandExtended*, UInt32) { return eventNotHandledErr; }

bool CWidget::ObeyCommand(UInt32, int* result) {
    if (result)
        *result = 0;
    return false;
}

void CWidget::Hit() {
    if (command)
        command->Execute();
}

bool CWidget::ContainsPoint(float v, float h) const {
    // The bottom and right edges lie outside, so two widgets that merely share an edge never both
    // contain a point: with top 10 and bottom 30, v 10 is in and v 30 is not.
    return visible && v >= frame.top && v < frame.bottom && h >= frame.left && h < frame.right;
}

void CWidget::RemoveFromPane() {
    if (pane)
        pane->GetWidgets().RemoveWidget(this);
}

void CWidget::SetHelpStrings(SInt16 helpID, SInt16 helpIndex, SInt16 extendedID, SInt16 extendedIndex) {
    helpStrings[0] = helpID;
    helpStrings[1] = helpIndex;
    helpStrings[2] = extendedID;
    helpStrings[3] = extendedIndex;
}

bool CWidget::LookUpHelpStrings(SInt16 helpIndex, SInt16 extendedIndex, Str255 help, Str255 extendedHelp) const {
    help[0] = 0;
    extendedHelp[0] = 0;
    GetIndString(help, helpStrings[0], helpIndex);
    GetIndString(extendedHelp, helpStrings[2], extendedIndex);
    return help[0] != 0 || extendedHelp[0] != 0;
}

bool CWidget::GetHelpTagStrings(FloatPoint, Str255 help, Str255 extendedHelp, Rect* area, short*) {
    const bool found = LookUpHelpStrings(helpStrings[1], helpStrings[3], help, extendedHelp);
    if (area)
        *area = frame;
    return found;
}

bool CWidget::GetHelpTagContent(FloatPoint point, CFStringRef* help, CFStringRef* extendedHelp, Rect* area,
                                short* placement) {
    // Set before the lookup, so the caller has an area even when an override of GetHelpTagStrings
    // leaves it alone.
    if (area)
        *area = frame;
    Str255 helpText = {0}, extendedText = {0};
    if (!GetHelpTagStrings(point, helpText, extendedText, area, placement))
        return false;
    GiveString(StringFromPascal(helpText), help);
    GiveString(StringFromPascal(extendedText), extendedHelp);
    // Tests the parameters, not the texts: a value already there on entry counts as set, so the
    // caller must null both first for the result to mean that a text was found.
    return (help && *help) || (extendedHelp && *extendedHelp);
}

void PlaceWidget(CWidget* widget, const Rect& rect) {
    widget->MoveTo(rect.left, rect.top);
    widget->SetSize(rect.right - rect.left, rect.bottom - rect.top);
}
