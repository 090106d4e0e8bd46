#pragma once
// ProgressDisplay: what a StProgressController scope drives - the progress
// window of a long main-thread operation. The windows layer makes the real
// one (XQProgressController) and installs its maker here at start-up; until
// a maker is installed, no scope has a display and every scope does nothing
// (its progress calls answer "not cancelled").
//
// A display is reference-counted like every NSObject; the maker answers it
// +1. The calls and their threads are those of XQProgressController: the
// title, subtitle and reset may come from any thread, the rest from the main
// thread.

#include "CoreFoundation/CFString.h"

class ProgressDisplay : public NSObject {
public:
    virtual void setProgressTitle(NSString* title) = 0;
    virtual void setProgressSubtitle(NSString* subtitle) = 0;
    // Records the position and lets the main loop run once; true once the
    // user has stopped the operation.
    virtual bool doProgress(long position) = 0;
    virtual void allowCancellation(bool allow) = 0;
    // The button reads "Stop".
    virtual void setCancelButtonToStopString() = 0;
    virtual void resetProgress(long count, long initialPosition) = 0;
    // Closes the display (the operation is over).
    virtual void endProgress() = 0;
};

// Makes a display (+1) of the window the nib describes (nil: the default
// window) for count steps (below 1: indeterminate); nil when it cannot.
using ProgressDisplayMaker = ProgressDisplay* (*)(NSString* nibName, long count);

// Installs the maker (null removes it) and answers the previous one; any thread.
ProgressDisplayMaker SetProgressDisplayMaker(ProgressDisplayMaker maker);
// A new display (+1) from the installed maker; nil without one.
ProgressDisplay* MakeProgressDisplay(NSString* nibName, long count);
