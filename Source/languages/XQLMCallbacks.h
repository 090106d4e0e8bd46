#pragma once
// The host side of the module callbacks: the one XQLMCallbackBlock of the
// process and the process-wide state that ties the callbacks to the message
// being answered. A sending operation sets the state it needs (StCallbackScope)
// right before a dispatch and the scope clears it afterwards; between
// messages the run and fold callbacks have nothing current and answer -1,
// false or 0 as the interface says.
//
// Main thread only: the state is one set without locks, and modules may call
// the callbacks only from inside their entry function. Callbacks never throw.

#include "languages/RunArray.h"
#include "languages/XQLMInterface.h"

class CFoldList;

// The block, filled on first use and never changed.
const XQLMCallbackBlock* XQLMHostCallbacks();

struct XQLMCallbackState {
    RunArray** currentRuns = nullptr;  // what callbacks 6 to 9 read and append to
    RunArray* oldRuns = nullptr;       // the runs behind an edit, starts shifted; owned by the sender
    SInt32 oldRunCursor = 0;           // first old run not yet passed
    // Recolouring in place: the document's runs stay as they were while the
    // new runs gather in freshRuns (the runs then read as the runs before
    // spliceAt followed by the new ones); the old runs from oldRunCursor on
    // are compared with their starts moved by spliceDelta. When a new run
    // meets an old one the new runs replace [spliceAt, oldRunCursor) and the
    // rest moves by spliceDelta (spliced true, metOffset where they met).
    RunArray* freshRuns = nullptr;
    SInt32 spliceAt = -1;
    SInt32 spliceDelta = 0;
    bool spliced = false;
    SInt32 metOffset = -1;
    bool keepGoing = true;             // false once the old runs were reused
    // Colouring in slices: the module is stopped at the first run of
    // stopLanguage that reaches stopAt (a run the module marks as no resync
    // point never stops it); stopped is then true and the run was kept.
    SInt32 stopAt = INT32_MAX;
    OSType stopLanguage = 0;
    bool stopped = false;
    CFoldList* currentFolds = nullptr;
    SInt32 foldTextLength = 0;
    UInt8 suppliedWordTable[65536] = {};
    bool tableSupplied = false;
};

XQLMCallbackState& XQLMCurrentCallbackState();

// Makes runs (and folds) current for one dispatch and clears them on exit.
class StCallbackScope {
public:
    StCallbackScope(RunArray** runs, RunArray* oldRuns, CFoldList* folds, SInt32 foldTextLength);
    // Recolouring in place (see XQLMCallbackState): the old runs from
    // oldFirst on are compared, new ones gather in fresh.
    StCallbackScope(RunArray** runs, RunArray* fresh, SInt32 spliceAt, SInt32 oldFirst, SInt32 delta);
    // Stops the module at the first run of language that reaches stopAt.
    void StopAt(SInt32 stopAt, OSType language);
    ~StCallbackScope();
    StCallbackScope(const StCallbackScope&) = delete;
    StCallbackScope& operator=(const StCallbackScope&) = delete;
};

// Callback 9 as modules call it (exposed for the built-in scanners).
bool XQLMCallbackAddRun(OSType language, NSString* kind, SInt32 start, SInt32 length, bool noResync);
