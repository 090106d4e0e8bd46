#pragma once
// CTextFactoryStatusWindow: the status window of a text factory run over
// files and folders. Its report lists the run's result entries (the files
// the factory could not change and why, the scripts' warnings) in a
// numbered results window "Text Factory Results" (the first run of the
// session is 1), answers the request and posts the "Text Factory Completed"
// notification, also after a stopped run.
//
// The request's 'Opts' record as for a multi-file search: 'Rrsl' puts the
// entries into the reply as 'MLst' (and a window opens anyway when one is
// an error), 'Orsl' opens the window (by default unless only 'Rrsl' is
// given). The reply's result is a record, with 'Fnd?' true when there were
// entries and 'MWnd' the window opened.
//
// Life: as CMPTaskStatusWindow. Main thread.

#include "pipeline/CMPTaskStatusWindow.h"

class CTextFactoryStatusWindow : public CMPTaskStatusWindow {
public:
    // A new window with the position key "TextFactory"; the caller opens it.
    static SmartPtr<CTextFactoryStatusWindow> Create(CFArrayRef entries, CFDictionaryRef parameters,
                                                     MPQueueID terminationQueue, TAEServerEvent* requestEvent);
    // Raises -4960 without a results array.
    void ReportResults(CFDictionaryRef parameters, TAEServerEvent* requestEvent, long* count) override;

    // The number the last results window was given (0 before the first).
    static long LastResultsWindowNumber();

protected:
    CTextFactoryStatusWindow(CFArrayRef entries, CFDictionaryRef parameters, MPQueueID terminationQueue,
                             TAEServerEvent* requestEvent);
};
