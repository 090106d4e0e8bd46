#pragma once
// ShellServerStatusItem ('Shel'): the status item of shell worksheets. It
// shows the name of the command the worksheet runs, with a busy indicator
// and a stop button while a child process of it runs; a click runs the
// worksheet's command. It learns and changes the state only by messages on
// its own broadcaster, which whoever runs the worksheet's commands answers:
//
//   "ShellStatusUpdateRequest"  every 0.1 s while shown; the parameter is
//       an NSDictionary** slot holding nil: the listener stores a dictionary
//       (not retained by the item) with "name" (NSString) and "isChild"
//       (NSNumber bool), or leaves nil when it has nothing to report;
//   "ShellStatusDoCommand"      a click outside the stop button;
//   "ShellStatusCancel"         a click released inside the stop button.
//
// With nobody answering the item stays empty and never redraws itself.
// Life: made by the bar (which owns it); its poll timer runs while it is
// shown. Main thread only.

#include "foundation/CBroadcaster.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "windows/CStatusBarItem.h"

class CTextView;

class ShellServerStatusItem : public CStatusBarItem, public CTimerTarget, public CBroadcaster {
public:
    ShellServerStatusItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    ~ShellServerStatusItem() override;

    void Draw(Rect rect, bool pressed, CGContextRef context) override;
    void Click(Rect rect, FloatPoint where, UInt32 modifiers) override;
    float GetWidth() override { return 32; }
    float GetContentWidth() override { return 150; }
    OSStatus PerformAction() override;
    void VisibilityChanged(bool visible) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    CFStringRef GetCommandName() const { return fCommandName; }
    bool IsChildRunning() const { return fChildRunning; }
    bool IsPolling() const { return fPollTimer != nullptr; }
    UInt32 GetRedrawCount() const { return fRedraws; }

    // The stop button's square in an item rectangle.
    static Rect StopButtonRect(Rect itemRect);

private:
    // Asks the listeners; true when what they report differs from before.
    bool UpdateStatus();
    void StartPolling();
    void StopPolling();
    void Redraw();

    CTextView* fView;  // not owned
    CTimer* fPollTimer = nullptr;  // owned
    ObjectRef<CFStringRef> fCommandName;
    bool fChildRunning = false;
    UInt32 fFrame = 0;
    bool fStopPressed = false;
    bool fStopHot = false;
    UInt32 fRedraws = 0;
};
