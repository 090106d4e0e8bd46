/*
 * Shows the name of the current shell command in the status bar and, while a child runs, a busy
 * indicator and a stop button. While the item is visible, a repeating timer broadcasts a request
 * for the status; UpdateStatus stores the answer in fCommandName and fChildRunning, which Draw and
 * Click then use. The item does not run or stop commands itself: PerformAction and a click on the
 * stop button only broadcast messages. Draw and Click take the button's place from the same
 * StopButtonRect, so the picture and the clickable area agree.
 */
#include "editingwindow/ShellServerStatusItem.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "editingwindow/CTextStatusItemBar.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "textview/CTextView.h"
#include "windows/MStatusBarItemManager.h"
#include "windows/MouseTracking.h"

#include <cmath>

namespace {

constexpr double kPollInterval = 0.1;
constexpr float kTextMargin = 10;

// The left and top edges belong to the rectangle, the right and bottom edges do not.
bool Inside(const Rect& r, FloatPoint p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

Rect RoundedOut(Rect r) {
    return Rect(std::floor(r.top), std::floor(r.left), std::ceil(r.bottom), std::ceil(r.right));
}

// The busy box: as big as the stop button, 3 points left of it.
Rect BusyRect(const Rect& stop) {
    const float size = stop.right - stop.left;
    return Rect(stop.top, stop.left - 3 - size, stop.bottom, stop.left - 3);
}

void DrawStopButton(const Rect& r, bool hot, bool pressed, CGContextRef context) {
    CGContextSaveGState(context);
    const float gray = pressed ? 0.2f : hot ? 0.35f : 0.5f;
    CGContextSetRGBFillColor(context, gray, gray, gray, 1);
    CGContextFillEllipseInRect(context, CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top));
    CGContextSetRGBStrokeColor(context, 1, 1, 1, 1);
    CGContextSetLineWidth(context, 1.5f);
    const float inset = (r.right - r.left) * 0.3f;
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, r.left + inset, r.top + inset);
    CGContextAddLineToPoint(context, r.right - inset, r.bottom - inset);
    CGContextMoveToPoint(context, r.right - inset, r.top + inset);
    CGContextAddLineToPoint(context, r.left + inset, r.bottom - inset);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}

// Eight spokes, the one of the frame darkest.
void DrawBusyIndicator(const Rect& r, UInt32 frame, bool active, CGContextRef context) {
    CGContextSaveGState(context);
    const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const float outer = (r.right - r.left) / 2, inner = outer / 2;
    CGContextSetLineWidth(context, 1.5f);
    for (int spoke = 0; spoke < 8; ++spoke) {
        // The current spoke has alpha 1 and the others 0.35; in an inactive window these are
        // halved to 0.5 and 0.175.
        const float alpha = (spoke == int(frame % 8) ? 1.0f : 0.35f) * (active ? 1.0f : 0.5f);
        CGContextSetRGBStrokeColor(context, 0.2f, 0.2f, 0.2f, alpha);
        // Spokes are 45 degrees apart and run from half the radius to the full radius, which
        // leaves the middle open.
        const double angle = spoke * M_PI / 4;
        CGContextBeginPath(context);
        CGContextMoveToPoint(context, cx + inner * float(std::cos(angle)), cy + inner * float(std::sin(angle)));
        CGContextAddLineToPoint(context, cx + outer * float(std::cos(angle)), cy + outer * float(std::sin(angle)));
        CGContextStrokePath(context);
    }
    CGContextRestoreGState(context);
}

}  // namespace

ShellServerStatusItem::ShellServerStatusItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view)
    : CStatusBarItem(status, bar, 'Shel', nullptr, true, false, 0), fView(view) {
    if (fView)
        fView->AddListener(this);
    // An item that starts out visible begins polling here; later changes arrive through
    // VisibilityChanged.
    if (IsVisible())
        StartPolling();
    SetStatusItemHelpText(this, CFSTR("STATUSBAR_SHELLCMD"));
}

// The timer holds this item as its target, so it must be gone before the item is.
ShellServerStatusItem::~ShellServerStatusItem() { StopPolling(); }

void ShellServerStatusItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // A message that ForgetViewGoingAway reports as handled stops here and does not reach the base
    // class.
    if (!ForgetViewGoingAway(message, param, fView))
        CStatusBarItem::ListenToMessage(message, object, param);
}

Rect ShellServerStatusItem::StopButtonRect(Rect itemRect) {
    const Rect r = RoundedOut(itemRect);
    // Gives a square 2 points smaller than the item's height. For an item from 0 to 20 with its
    // right edge at 100, the button spans 80 to 98 across and 2 to 20 down; BusyRect then gives 59
    // to 77.
    return Rect(r.top + 2, r.right - (r.bottom - r.top), r.bottom, r.right - 2);
}

void ShellServerStatusItem::StartPolling() {
    // The test keeps a repeated call from replacing, and so losing, a timer that is already
    // running.
    if (!fPollTimer)
        fPollTimer = CTimer::NewTimer(this, 0, nullptr, kPollInterval, true);
}

void ShellServerStatusItem::StopPolling() {
    delete fPollTimer;
    // Cleared so that StartPolling can make a new timer and a second stop deletes nothing.
    fPollTimer = nullptr;
}

void ShellServerStatusItem::VisibilityChanged(bool visible) {
    if (visible)
        StartPolling();
    else
        StopPolling();
}

void ShellServerStatusItem::Redraw() {
    ++fRedraws;
    GetManager()->RedrawItem(this);
}

void ShellServerStatusItem::TimerFired(CTimer* timer, UInt32, void*) {
    if (timer != fPollTimer)
        return;
    // At one step each 0.1 seconds the eight spokes make a full turn in 0.8 seconds. A running
    // child needs a redraw on every tick for this movement, even when the status is unchanged.
    ++fFrame;
    if (UpdateStatus() || fChildRunning)
        Redraw();
}

bool ShellServerStatusItem::UpdateStatus() {
    NSDictionary* report = nullptr;
    // The answer is read as soon as the broadcast returns, so a listener has to fill in report
    // during the call. With no answer the last known name and child flag stay in place.
    BroadcastMessageWithTransientData(kMsgShellStatusUpdateRequest, nullptr, &report);
    if (!report)
        return false;
    auto name = NSDynamicCast<NSString>(report->objectForKey(NSSTR("name")));
    auto child = NSDynamicCast<NSNumber>(report->objectForKey(NSSTR("isChild")));
    const bool childRunning = child && child->boolValue();
    // With the same name, compared with letter case, only the child flag can have changed, so the
    // stored string is kept.
    if (name && fCommandName && CFStringCompare(name, fCommandName, 0) == kCFCompareEqualTo) {
        const bool changed = childRunning != fChildRunning;
        fChildRunning = childRunning;
        return changed;
    }
    // An immutable copy is stored, so later changes to the reporter's string cannot alter what is
    // drawn.
    fCommandName = Adopt(name ? CFStringCreateCopy(nullptr, name) : nullptr);
    fChildRunning = childRunning;
    return true;
}

void ShellServerStatusItem::Draw(Rect rect, bool pressed, CGContextRef context) {
    const bool active = GetManager()->GetActiveState() != 0;
    // The text ends 10 points inside the item, or 10 points left of the busy box while a child
    // runs, so a long name does not run under the indicators.
    float textRight = rect.right - kTextMargin;
    if (fChildRunning) {
        const Rect stop = StopButtonRect(rect);
        // The button darkens only while it is held with the mouse over it; dragging off it brings
        // back the idle gray.
        DrawStopButton(stop, fStopPressed ? fStopHot : false, fStopPressed && fStopHot, context);
        const Rect busy = BusyRect(stop);
        DrawBusyIndicator(busy, fFrame, active, context);
        textRight = busy.left - kTextMargin;
    }
    (void)pressed;
    DrawStatusItemText(fCommandName, rect.left + kTextMargin, textRight, rect.top + 12, active, context);
}

void ShellServerStatusItem::Click(Rect rect, FloatPoint where, UInt32 modifiers) {
    const Rect stop = StopButtonRect(rect);
    // The stop button reacts only while a child runs; otherwise its area behaves like the rest of
    // the item.
    if (!fChildRunning || !Inside(stop, where)) {
        CStatusBarItem::Click(rect, where, modifiers);
        return;
    }
    const bool wasPressed = fStopPressed;
    fStopPressed = fStopHot = true;
    Redraw();
    FloatPoint point = where;
    UInt32 heldModifiers = 0;
    MouseTrackingResult result = 0;
    // The loop stays here until tracking ends and redraws only when the mouse crosses the button's
    // edge.
    while (TrackMouseLocationEx(0, kEventDurationForever, &point, &heldModifiers, &result)) {
        if (Inside(stop, point) != fStopHot) {
            fStopHot = !fStopHot;
            Redraw();
        }
    }
    // The cancel message needs a real mouse-up over the button, so the user can back out by
    // dragging away before letting go.
    if (result == kMouseTrackingMouseUp && Inside(stop, point))
        BroadcastSimpleMessage(kMsgShellStatusCancel);
    fStopPressed = wasPressed;
    fStopHot = false;
    Redraw();
}

OSStatus ShellServerStatusItem::PerformAction() {
    // Without a view there is no multiple selection to object to, and the command is broadcast.
    // The refusal is only an alert sound; the status returned is noErr either way.
    if (fView && fView->HasMultipleSelection())
        PlayAlertSound();
    else
        BroadcastSimpleMessage(kMsgShellStatusDoCommand);
    return noErr;
}
