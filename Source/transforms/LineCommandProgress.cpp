/*
 * Routes progress calls to the task's queue or, when there is no queue, to the sheet; with
 * neither, they do nothing and report success. Posting to the queue brings no cancel back, so an
 * engine that reports through it has to watch the cancel flag itself.
 */
#include "transforms/LineCommandProgress.h"

#include "foundation/StProgressController.h"

namespace {

constexpr UInt32 kComparisonsBetweenSheetUpdates = 200;

}  // namespace

OSErr LineCommandProgress::Announce(SInt32 count) {
    if (fQueue)
        PostTextCommandProgress(fQueue, kTextCommandProgressMaximum, count);
    else if (fSheet)
        fSheet->Reset(count, 0);
    return noErr;
}

OSErr LineCommandProgress::Advance(SInt32 position) {
    if (fQueue)
        PostTextCommandProgress(fQueue, kTextCommandProgressPosition, position);
    else if (fSheet && fSheet->DoProgress(position))
        return userCanceledErr;
    return noErr;
}

void LineCommandProgress::Subtitle(SInt16 item) {
    if (fQueue)
        PostTextCommandProgress(fQueue, kTextCommandProgressSubtitle, item);
    else if (fSheet)
        fSheet->SetSubtitle(kLineCommandProgressStrings, item);
}

void LineCommandProgress::ShowTitle(SInt16 titleList) {
    if (!fSheet)
        return;
    fSheet->SetTitle(titleList, 1);
    fSheet->SetSubtitle(kLineCommandProgressStrings, kLineCommandReadingSubtitle);
}

// With a queue the answer is false and the sheet is left untouched, so CheckSortComparison can
// then end a sort only through the flag.
bool LineCommandProgress::SheetCancelled() { return !fQueue && fSheet && fSheet->DoProgress(-1); }

void LineCommandProgress::CheckSortComparison() {
    if (CancelRequested())
        throw LineSortCancelled{};
    if (fSheet && ++fComparisons > kComparisonsBetweenSheetUpdates) {
        fComparisons = 0;
        if (SheetCancelled())
            throw LineSortCancelled{};
    }
}
