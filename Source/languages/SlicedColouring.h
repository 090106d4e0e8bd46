#pragma once
// CSlicedColouring: the colouring still owed to texts whose runs were not
// all calculated at once. Colouring a large text from scratch stops after
// the first screens (CPlugInLanguageModule::CalculateAllRuns), and a
// recolouring after an edit stops after a bounded stretch when its new runs
// have not met the old ones; what is left is recorded here as a frontier (the
// runs before it are right, those behind it are absent or from before the
// edit) and coloured in slices from a main-loop timer, each slice a bounded
// run calculation from the frontier, until the module reaches the end of the
// text or its runs meet the old ones. The panes showing a slice's text are
// redrawn after it.
//
// Life: one object for the process, made on first use and never freed; an
// entry is keyed by the text storage's run array slot and lasts until its
// colouring is done or the module frees the runs (DisposeRuns: a storage
// going away or changing language). Main thread only, like every message.

#include "foundation/CTimer.h"
#include "languages/RunArray.h"

#include <memory>
#include <vector>

class CTextStorage;
class CPlugInLanguageModule;
struct PERec;
struct PEView;

// The end of the text a pane shows (the text's end when it shows the last line).
SInt32 PaneShownEnd(PEView* pane, const PERec* record);

class CSlicedColouring : public CTimerTarget {
public:
    static CSlicedColouring& Shared();

    // How much is coloured at once, in UTF-16 units.
    struct Sizes {
        // A text from scratch: at least this much, and on to the end of what
        // its panes show when that lies within firstSliceFarthest.
        SInt32 firstSlice = 262144;
        SInt32 firstSliceFarthest = 4194304;
        // After an edit, past the edit, while the new runs do not meet the old.
        SInt32 editRecolour = 131072;
        // A slice, past its frontier (doubled while restarts lie further back
        // than that, so that a long line costs a bounded multiple).
        SInt32 slice = 65536;
    };
    // The sizes in use; adjustable (tests colour small texts in many slices).
    static Sizes& SliceSizes();
    // How long one timer firing keeps colouring slices (seconds).
    static constexpr double kFiringBudget = 0.008;

    // Records (or moves) the frontier of the runs in slot.
    void Schedule(RunArray** slot, CTextStorage* storage, CPlugInLanguageModule* module, SInt32 frontier);
    void Cancel(RunArray** slot);
    // The frontier of slot's pending colouring, or -1 when its runs are whole.
    SInt32 FrontierOf(RunArray** slot) const;
    bool IsPending() const { return !fPending.empty(); }

    // Colours one slice of slot's pending colouring; false when nothing is
    // left afterwards (or nothing was pending).
    bool ColourSlice(RunArray** slot);
    // Colours what is left of the storage's runs now (tests, and whoever
    // needs every run at once).
    void Finish(CTextStorage* storage);
    // Colours slices of every pending text until all are done.
    void FinishAll();

    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

private:
    struct Pending {
        RunArray** slot;
        CTextStorage* storage;
        CPlugInLanguageModule* module;
        SInt32 frontier;
        SInt32 sliceUnits;
    };
    Pending* Find(RunArray** slot);
    const Pending* Find(RunArray** slot) const;
    void Remove(RunArray** slot);
    void StartTimer();
    // Redraws what panes of the storage show of [start, end).
    static void RedrawShown(CTextStorage* storage, SInt32 start, SInt32 end);

    std::vector<Pending> fPending;
    std::unique_ptr<CTimer> fTimer;
    size_t fNext = 0;  // round robin over the pending texts
};
