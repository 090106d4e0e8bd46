/*
 * Routes a pane's input and state changes through two groups: one holds the pane's widgets for
 * drawing, clicks, cursors and help, the other supplies the focus that gets keys and commands.
 * Focus moves go through MoveFocusTo, after FirstFocusable has skipped disabled and hidden
 * widgets. Control colours take a separate path: SetControlPaneColors stores the pane pointer and
 * the colour on the control, and ControlPaneColorProc reads them back, since that callback has no
 * argument for caller data.
 */
#include "windows/widgets/CWidgetPane.h"

#include "HIToolbox/ClassicToolboxCalls.h"
#include "windows/CWindow.h"
#include "windows/widgets/CControlWidget.h"

namespace {

constexpr UniChar kEnterChar = 3, kReturnChar = 13, kEscapeChar = 27;
constexpr OSType kPaneCreator = '!Qlt', kPaneTag = 'Pane', kTextColorTag = 'TClr';

// The first enabled, visible widget of the group from `from` on (null: none).
CWidget* FirstFocusable(const CEditGroup& group, CWidget* from) {
    // Tests from itself, so FocusNext must pass the widget after the focus. With A focused, B
    // disabled and C usable, from is B and the result is C.
    for (CWidget* each = from; each; each = group.GetWidgetAfter(each))
        if (each->IsEnabled() && each->IsVisible())
            return each;
    return nullptr;
}

}  // namespace

CWidgetPane::CWidgetPane(CWindow* owner, const QDRect* qdFrame, bool returnEndsEditing,
                         CWidgetInvalidator* paneInvalidator)
    : frame(qdFrame ? Rect(qdFrame->top, qdFrame->left, qdFrame->bottom, qdFrame->right) : Rect()),
      window(owner), invalidator(paneInvalidator), editGroup(returnEndsEditing) {
    // A null owner is accepted: the drag manager then gets a null window reference.
    SetWindow(owner ? owner->GetWindowRef() : nullptr);
}

CWidgetPane::~CWidgetPane() {
    DetachWindow();
    // The group holds plain pointers and its destructor only drops them, so the widgets have to be
    // deleted here.
    widgets.DeleteAll();
}

void CWidgetPane::InvalidateRect(const Rect& rect) {
    if (invalidator)
        invalidator->InvalidateRect(rect);
}

bool CWidgetPane::MoveFocusTo(CWidget* widget) {
    editGroup.SetFocus(widget);
    // Reads the focus back rather than testing widget, so the answer holds even if a widget moved
    // the focus while losing or taking it.
    return editGroup.GetFocus() != nullptr;
}

bool CWidgetPane::FocusFirst() { return MoveFocusTo(FirstFocusable(editGroup, editGroup.GetFirstWidget())); }

bool CWidgetPane::FocusNext() {
    CWidget* focus = editGroup.GetFocus();
    if (!focus)
        return false;
    // Past the last usable widget FirstFocusable gives null, so the old focus is cleared and the
    // result is false.
    return MoveFocusTo(FirstFocusable(editGroup, editGroup.GetWidgetAfter(focus)));
}

OSStatus CWidgetPane::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) {
    CWidget* focus = editGroup.GetFocus();
    // This is the Carbon status with which a handler lets an event travel on.
    return focus ? focus->GetCommandStatus(command, modifiers) : OSStatus(eventNotHandledErr);
}

bool CWidgetPane::ObeyCommand(UInt32 command, int* result) {
    if (CWidget* focus = editGroup.GetFocus())
        return focus->ObeyCommand(command, result);
    if (result)
        *result = 0;
    return false;
}

bool CWidgetPane::Click(const FloatPoint* point, UInt32 modifiers, double time) {
    // Disabled or non-clickable widgets are passed over, so a click on one can reach a usable
    // widget beneath it.
    CWidget* widget = point ? widgets.FindWidgetAt(*point, false) : nullptr;
    if (!widget)
        return false;
    widget->Click(point, modifiers, time);
    return true;
}

bool CWidgetPane::HandleKey(UniChar charCode, UInt32 keyCode, UInt32 modifiers, double time) {
    CWidget* focus = editGroup.GetFocus();
    const bool endsEditing = charCode == kEnterChar || charCode == kEscapeChar ||
                             (charCode == kReturnChar && editGroup.ReturnEndsEditing());
    // Without a focus even Enter and Escape are left to the caller.
    if (!focus)
        return false;
    // The ending key is used up here and not sent to the widget. The virtual ClearFocus is called,
    // so a subclass's override runs too.
    if (endsEditing)
        ClearFocus();
    else
        focus->KeyDown(charCode, keyCode, modifiers, time);
    return true;
}

void CWidgetPane::Show() {
    widgets.ShowAll();
    Invalidate();
}

void CWidgetPane::Hide() {
    widgets.HideAll();
    Invalidate();
}

void CWidgetPane::Activate() {
    // The flag keeps a repeated call from reaching the widgets again, while the frame is marked
    // for redrawing either way.
    if (!active) {
        active = true;
        widgets.ActivateAll();
    }
    Invalidate();
}

void CWidgetPane::Deactivate() {
    if (active) {
        active = false;
        widgets.DeactivateAll();
    }
    Invalidate();
}

void CWidgetPane::Draw(HIShapeRef update, CGContextRef context) { widgets.DrawAll(update, context); }

NSCursor* CWidgetPane::CopyCursorAt(FloatPoint point, UInt32 modifiers) {
    if (NSCursor* cursor = widgets.CopyCursorAt(point, modifiers))
        return cursor;
    // Top and left belong to the frame, bottom and right do not: with left 10 and right 20, h 10
    // is inside and h 20 outside.
    const bool inside =
        point.v >= frame.top && point.v < frame.bottom && point.h >= frame.left && point.h < frame.right;
    return inside ? NSCursor::arrowCursor() : nullptr;
}

bool CWidgetPane::GetHelpTagContent(FloatPoint point, CFStringRef* help, CFStringRef* extendedHelp, Rect* area,
                                    short* placement) {
    // Set before the lookup, so the caller has the pane's frame even when no widget is found.
    if (area)
        *area = frame;
    CWidget* widget = widgets.FindWidgetAt(point, true);
    return widget && widget->GetHelpTagContent(point, help, extendedHelp, area, placement);
}

void CWidgetPane::SetControlColors(CControlWidget* widget, ThemeTextColor color) {
    if (widget)
        SetControlPaneColors(this, widget->GetControl(), color);
}

// ---------------------------------------------------------------------------

bool CWidgetDragger::ContainsDropPoint(Point where) {
    return widget && widget->ContainsPoint(float(where.v), float(where.h));
}

// ---------------------------------------------------------------------------

OSStatus ControlPaneColorProc(ControlRef control, SInt16 message, SInt16, Boolean) {
    switch (message) {
    case kControlMsgApplyTextColor: {
        ThemeTextColor color = 0;
        ByteCount size = 0;
        const OSStatus status =
            GetControlProperty(control, kPaneCreator, kTextColorTag, sizeof color, &size, &color);
        // A property of another size is ignored. With 10 stored, an active control uses 10 and an
        // inactive one 11.
        if (status == noErr && size == sizeof color)
            SetThemeTextColor(ThemeTextColor(IsControlActive(control) ? color : color + 1), 0, false);
        return status;
    }
    case kControlMsgSetUpBackground: {
        CWidgetPane* pane = nullptr;
        ByteCount size = 0;
        // The property holds the pointer, not the pane, so the pane must still exist whenever the
        // control asks for its background.
        const OSStatus status = GetControlProperty(control, kPaneCreator, kPaneTag, sizeof pane, &size, &pane);
        if (status == noErr && size == sizeof pane && pane)
            pane->DrawBackground();
        return status;
    }
    default:
        return errMessageNotSupported;
    }
}

OSStatus SetControlPaneColors(CWidgetPane* pane, ControlRef control, ThemeTextColor color) {
    // The procedure goes in first; until the properties follow, its reads fail and it sets
    // nothing. A later error does not undo the earlier steps.
    OSStatus status = SetControlColorProc(control, ControlPaneColorProc);
    if (status == noErr)
        status = SetControlProperty(control, kPaneCreator, kPaneTag, sizeof pane, &pane);
    if (status == noErr)
        status = SetControlProperty(control, kPaneCreator, kTextColorTag, sizeof color, &color);
    return status;
}
