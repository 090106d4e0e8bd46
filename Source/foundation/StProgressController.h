#pragma once
// StProgressController: the scope of one long main-thread operation's progress
// display. It makes the display when the operation starts (or wraps one made
// elsewhere), lets the operation report its position and learn whether the
// user cancelled, and ends the display when the scope ends (a wrapped display
// is left to its maker). The display comes from the maker the windows layer
// installs (ProgressDisplay.h); without one the scope has none, and does
// nothing.

#include "CoreFoundation/CFString.h"
#include "foundation/ProgressDisplay.h"

// Names the window description the controller is made from.
struct ProgressNib {
    NSString* name;
};

class StProgressController {
public:
    // Default window; the title is the string-list item.
    StProgressController(SInt16 listID, SInt16 index, SInt32 count);
    // The window of the nib; no title.
    StProgressController(const ProgressNib& nib, SInt32 count);
    // Default window; the title only when one is given.
    StProgressController(CFStringRef title, SInt32 count);
    StProgressController(NSString* title, SInt32 count);
    // Wraps a display made elsewhere (retained; never ended here).
    explicit StProgressController(ProgressDisplay* controller);
    ~StProgressController();
    StProgressController(const StProgressController&) = delete;
    StProgressController& operator=(const StProgressController&) = delete;

    void SetTitle(NSString* title);
    void SetTitle(SInt16 listID, SInt16 index);
    void SetSubtitle(CFStringRef subtitle);
    // Leaves the subtitle as it is for null.
    void SetSubtitleIfNotNull(CFStringRef subtitle);
    void SetSubtitle(SInt16 listID, SInt16 index);
    // Records the position, runs the main loop once, shows the window when it
    // is due; true once the user has cancelled.
    bool DoProgress(SInt32 position);
    void Reset(SInt32 count, SInt32 initialPosition);
    void AllowCancellation(bool allow);
    // The button reads Stop instead of Cancel.
    void SetCancelButtonToStop();

    // The display, or null when none could be made.
    ProgressDisplay* GetController() const { return fController; }
    bool OwnsProgress() const { return fOwnsProgress; }

private:
    ProgressDisplay* fController = nullptr;  // retained
    bool fOwnsProgress = false;
};
