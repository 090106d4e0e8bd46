#pragma once
// XQProgressController: the progress display of a long main-thread
// operation: a title, a subtitle, a bar and a Cancel (or Stop) button, shown
// only once the operation has lasted two seconds and only while the
// application is in front. The operation calls doProgress regularly; the
// answer says whether the user has stopped it. The bar follows the reported
// position at most ten times a second, however often doProgress is called.
//
// setProgressTitle, setProgressSubtitle and resetProgress may be called from
// any thread (they are carried out on the main queue); everything else runs
// on the main thread.
//
// It is the display of the foundation's progress scopes (StProgressController)
// once installAsProgressDisplayMaker has run (the application does it at
// start-up).

#include "CoreFoundation/CFRunLoop.h"
#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"
#include "foundation/ProgressDisplay.h"

#include <memory>

class ProgressPanel;

class XQProgressController : public ProgressDisplay {
public:
    // A new controller (+1) of the window described by the nib ("ProgressDialog"
    // when nil; "ProgressDialogWithResults" has the same window here); count
    // below 1 makes the bar indeterminate. Nil for a nib that does not exist.
    static XQProgressController* createProgressControllerFromNib(NSString* nibName, long count);
    // Makes the progress scopes' displays with createProgressControllerFromNib.
    static void installAsProgressDisplayMaker();

    // Seconds from the controller's creation until its window may be shown (2).
    static void setDisplayDelay(CFTimeInterval seconds);
    static CFTimeInterval displayDelay();

    const char* className() const override { return "XQProgressController"; }

    void setProgressTitle(NSString* title) override;
    void setProgressSubtitle(NSString* subtitle) override;
    // Records the position, lets the main run loop run once, shows the window
    // the first time it is due; true once the user has stopped the operation.
    bool doProgress(long position) override;
    void allowCancellation(bool allow) override;
    // The button reads "Stop".
    void setCancelButtonToStopString() override;
    // resetProgress:initialPosition:
    void resetProgress(long count, long initialPosition) override;
    // Closes the display (the operation is over).
    void endProgress() override;
    // The button's action.
    void cancelButtonWasClicked();

    bool progressIsVisible() const { return fIsVisible; }
    bool hasBeenCancelled() const { return fDidCancel; }
    NSString* taskTitle() const { return fTaskTitle; }
    NSString* subTitle() const { return fSubTitle; }
    bool canCancel() const { return fCanCancel; }
    bool isIndeterminate() const { return fIsIndeterminate; }
    long progressBarMaxValue() const { return fMaxValue; }
    long progressBarCurrentValue() const { return fCurrentValue; }
    // The window.
    ProgressPanel& progressPanel() const { return *fPanel; }

protected:
    XQProgressController(NSString* nibName, long count);
    // Whether the nib names a progress window (one that does not is logged).
    static bool IsKnownProgressNib(NSString* nibName);
    ~XQProgressController() override;

private:
    void windowDidLoad();
    void applyReset(long count, long position);
    void eventCheckTimerDidFire();
    void valueUpdateTimerDidFire();
    void cancelProgress(bool userStopped);
    void invalidateTimers();
    // Runs the block on the main queue with the controller kept alive.
    void performOnMainQueue(std::function<void(XQProgressController*)> block);

    std::unique_ptr<ProgressPanel> fPanel;
    ObjectRef<NSString*> fTaskTitle;
    ObjectRef<NSString*> fSubTitle;
    bool fIsVisible = false;
    bool fDidCancel = false;
    bool fCanCancel = true;
    bool fIsIndeterminate = false;
    long fMaxValue = 0;
    long fCurrentValue = 0;
    bool fReadyToStartProgress = false;
    long fNextControlValue = -1;
    ObjectRef<NSTimer*> fReadyTimer;
    ObjectRef<NSTimer*> fEventCheckTimer;
    ObjectRef<NSTimer*> fValueUpdateTimer;
    bool fModalSession = false;
    bool fEnded = false;  // the display was closed for good
};
