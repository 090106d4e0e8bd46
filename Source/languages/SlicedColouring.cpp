/*
 * Keeps a list of texts whose colouring is unfinished and works it off in slices. Schedule records
 * a frontier and starts a repeating timer; each firing takes the pending texts in turn and calls
 * ColourSlice until its time is used up. ColourSlice has the language module calculate runs from
 * the frontier, redraws the panes showing them, and either moves the frontier on or removes the
 * entry. Finish and FinishAll run the same step in a loop without waiting for the timer.
 */
#include "languages/SlicedColouring.h"

#include "languages/CPlugInLanguageModule.h"
#include "textengine/CTextStorage.h"
#include "textengine/PERec.h"
#include "textengine/PERecViewState.h"
#include "textengine/PEViewGroup.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr double kTimerInterval = 0.002;  // seconds between firings

}  // namespace

SInt32 PaneShownEnd(PEView* pane, const PERec* record) {
    const SInt32 lineAfter = pane->topLine + pane->visibleLineCount + 1;
    return lineAfter >= PEGetLineCount(pane) ? record->textLength : PEGetLineOffset(pane, lineAfter);
}

CSlicedColouring::Sizes& CSlicedColouring::SliceSizes() {
    static Sizes sizes;
    return sizes;
}

CSlicedColouring& CSlicedColouring::Shared() {
    static CSlicedColouring* shared = new CSlicedColouring;  // lives as long as the process
    return *shared;
}

// The result points into fPending, so it must not be used after an entry has been added or erased.
CSlicedColouring::Pending* CSlicedColouring::Find(RunArray** slot) {
    for (Pending& each : fPending)
        if (each.slot == slot)
            return &each;
    return nullptr;
}

const CSlicedColouring::Pending* CSlicedColouring::Find(RunArray** slot) const {
    return const_cast<CSlicedColouring*>(this)->Find(slot);
}

void CSlicedColouring::Schedule(RunArray** slot, CTextStorage* storage, CPlugInLanguageModule* module,
                                SInt32 frontier) {
    if (!slot || !storage || !module)
        return;
    // A text already pending keeps its slice size, including any doubling, and its place in the
    // round.
    if (Pending* pending = Find(slot)) {
        pending->frontier = frontier;
        pending->module = module;
    } else {
        fPending.push_back(Pending{slot, storage, module, frontier, SliceSizes().slice});
    }
    StartTimer();
}

void CSlicedColouring::Remove(RunArray** slot) {
    auto at = std::find_if(fPending.begin(), fPending.end(), [slot](const Pending& each) { return each.slot == slot; });
    if (at == fPending.end())
        return;
    // fNext is left as it is, possibly past the end now; TimerFired wraps it before use.
    fPending.erase(at);
    if (fPending.empty() && fTimer)
        fTimer->Stop();
}

void CSlicedColouring::Cancel(RunArray** slot) { Remove(slot); }

SInt32 CSlicedColouring::FrontierOf(RunArray** slot) const {
    const Pending* pending = Find(slot);
    return pending ? pending->frontier : -1;
}

bool CSlicedColouring::ColourSlice(RunArray** slot) {
    Pending* pending = Find(slot);
    if (!pending)
        return false;
    // Without a run array there is nothing to continue from, so the entry is dropped.
    if (!*slot) {
        Remove(slot);
        return false;
    }
    // Copied out because the entry may be moved or erased during the call to the module.
    CTextStorage* storage = pending->storage;
    const SInt32 frontier = pending->frontier;
    CPlugInLanguageModule::ColouringReach reach;
    const OSErr err = pending->module->ColourSlice(storage, slot, frontier, pending->sliceUnits, &reach);
    // The module may have been told of the text going meanwhile; look again.
    pending = Find(slot);
    if (!pending)
        return false;
    // Once the new runs have met the old ones, the text behind that point is already right.
    // Otherwise the redraw goes at least as far as the old frontier.
    RedrawShown(storage, reach.restart, reach.met ? reach.reached : std::max(reach.reached, frontier));
    // A slice that did not get past its frontier also ends the colouring; without that test the
    // loops in Finish and FinishAll could run for ever.
    if (err != noErr || !reach.stopped || reach.reached <= frontier) {
        Remove(slot);
        return false;
    }
    // A restart far behind the frontier (a module that restarts at the start
    // of a long line) is paid for by longer slices.
    if (frontier - reach.restart > pending->sliceUnits)
        pending->sliceUnits = std::min<SInt64>(SInt64(pending->sliceUnits) * 2, INT32_MAX / 2);
    // An example of the doubling above: with slices of 65536, a frontier at 200000 and a restart
    // at 100000, the gap of 100000 makes the next slice 131072.
    pending->frontier = reach.reached;
    return true;
}

void CSlicedColouring::Finish(CTextStorage* storage) {
    if (!storage)
        return;
    RunArray** slot = storage->GetRunArraySlot();
    while (ColourSlice(slot)) {
    }
}

void CSlicedColouring::FinishAll() {
    // ColourSlice returns false once the entry is gone, so each round of this loop removes at
    // least the front entry.
    while (!fPending.empty()) {
        RunArray** slot = fPending.front().slot;
        while (ColourSlice(slot)) {
        }
    }
}

void CSlicedColouring::TimerFired(CTimer*, UInt32, void*) {
    using Clock = std::chrono::steady_clock;
    // The deadline is tested between slices, so a slice that has begun is completed even if it
    // overruns.
    const auto deadline = Clock::now() + std::chrono::duration<double>(kFiringBudget);
    while (!fPending.empty() && Clock::now() < deadline) {
        fNext %= fPending.size();
        RunArray** slot = fPending[fNext].slot;
        // When the entry was removed, the next one has moved into its position, so fNext must stay
        // put or that text would lose its turn.
        if (ColourSlice(slot))
            ++fNext;
    }
    if (fPending.empty() && fTimer)
        fTimer->Stop();
}

void CSlicedColouring::StartTimer() {
    if (!fTimer)
        fTimer.reset(CTimer::CreateTimer(this, 0, nullptr, kTimerInterval, true));
    if (fTimer && !fTimer->IsInstalled())
        fTimer->InstallOnCurrentLoop();
}

void CSlicedColouring::RedrawShown(CTextStorage* storage, SInt32 start, SInt32 end) {
    PERec* record = storage ? storage->GetRecord() : nullptr;
    if (!record || end <= start)
        return;
    for (PEView* pane : record->views.panes) {
        if (!pane || !pane->group)
            continue;
        // Cuts the range to what this pane shows: for a slice [1000, 5000) and a pane showing
        // [4000, 9000), [4000, 5000) is redrawn.
        const SInt32 from = std::max(start, PEGetLineOffset(pane, pane->topLine));
        const SInt32 to = std::min(end, PaneShownEnd(pane, record));
        if (from < to)
            PEInvalidateRange(pane, from, to);
    }
}
