#pragma once
// The Open dialog: an open panel (several files and folders) with an
// accessory of options, whose choices become one open request to ourselves,
// so that opening from the dialog takes the Finder's road:
//   "Show hidden items"          the preference "OpenDialogShowsHiddenItems"
//                                (kept whenever it changes)
//   "Translate line breaks"      starts from "PerformLineFeedTranslation";
//                                sent as 'LFtx'
//   where to open: usual place, front window (only with a text window
//   open), new window, separate windows; sent as 'OpnI' ('FrtW', 'NewW',
//   'SepW'), nothing for the usual place.
// Items the panel does not let one choose: ".DS_Store" and the other Finder
// data files (also with hidden items shown).
//
// Life: RunOpenDialog makes the delegate for one run. Main thread only.

#include "AppKit/NSOpenPanel.h"
#include "CoreFoundation/CFBase.h"
#include "foundation/ObjectRef.h"

#include <string>
#include <vector>

class NSButton;
class NSView;

class XQOpenPanelDelegate : public NSObject {
public:
    // frontTextWindow: whether "front window" may be chosen.
    explicit XQOpenPanelDelegate(bool frontTextWindow);
    const char* className() const override { return "XQOpenPanelDelegate"; }

    NSView* accessoryView() const { return fAccessoryView; }
    bool showingInvisibles() const { return fShowingInvisibles; }
    bool translatingLineBreaks() const { return fTranslatingLineBreaks; }
    // 0 usual, 1 front window, 2 new window, 3 separate windows.
    int openInMode() const { return fOpenInMode; }
    void setShowingInvisibles(bool show);
    void setTranslatingLineBreaks(bool translate) { fTranslatingLineBreaks = translate; }
    void setOpenInMode(int mode);

    // The panel's item test: false for the Finder's own data files.
    static bool shouldEnablePath(const std::string& path);

protected:
    ~XQOpenPanelDelegate() override;

private:
    NSView* fAccessoryView = nullptr;
    NSButton* fModeButtons[4] = {};
    bool fFrontTextWindow;
    bool fShowingInvisibles = false;
    bool fTranslatingLineBreaks = true;
    int fOpenInMode = 0;
};

// Runs the dialog from the folder ("" the last one) and, on OK, sends the
// open request: noErr also when cancelled, else the send's status.
OSStatus RunOpenDialog(const std::string& startFolder);
// The request the dialog sends for the paths and options.
OSStatus SendOpenRequest(const std::vector<std::string>& paths, bool translateLineBreaks, int openInMode);
