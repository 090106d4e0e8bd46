#pragma once
// LineCommandProgress: how the line commands' engines report their progress
// and learn of a cancel. A background caller gives the progress queue of its
// task (TextCommandTask.h), which receives (kTextCommandProgressMaximum,
// count) for the length of a phase, (kTextCommandProgressPosition, position)
// within it and (kTextCommandProgressSubtitle, item) for the subtitle (an item
// of the string list 2006); a main-thread caller may give a progress sheet
// instead, which is then reset, advanced and asked whether the user
// cancelled. The cancel flag (may be null) is set by another thread.
//
// Life: a stack value over the caller's queue, sheet and flag, which outlive it.

#include "CoreServices/UnicodeUtilities.h"
#include "transforms/TextCommandTask.h"

#include "CoreFoundation/CFString.h"

#include <atomic>
#include <string>

class StProgressController;

constexpr intptr_t kTextCommandProgressSubtitle = 2;
constexpr SInt16 kLineCommandProgressStrings = 2006;
constexpr SInt16 kLineCommandReadingSubtitle = 12;
constexpr SInt16 kLineCommandSortingSubtitle = 13;
constexpr SInt16 kLineCommandWritingSubtitle = 14;

class LineCommandProgress {
public:
    LineCommandProgress(MPQueueID queue, StProgressController* sheet, const std::atomic<bool>* cancelFlag)
        : fQueue(queue), fSheet(sheet), fCancelFlag(cancelFlag) {}

    bool CancelRequested() const { return fCancelFlag && fCancelFlag->load(std::memory_order_relaxed); }
    const std::atomic<bool>* CancelFlag() const { return fCancelFlag; }
    StProgressController* Sheet() const { return fSheet; }

    // The phase's length: (0, count) on the queue, or the sheet reset to 0..count.
    OSErr Announce(SInt32 count);
    // (1, position) on the queue, or the sheet advanced; userCanceledErr when
    // the user cancelled the sheet.
    OSErr Advance(SInt32 position);
    // (2, item) on the queue, or the sheet's subtitle.
    void Subtitle(SInt16 item);
    // The sheet's title (item 1 of the string list titleList) over the
    // reading subtitle, as a keyed line command begins.
    void ShowTitle(SInt16 titleList);
    // Only the sheet, kept alive without a position: true once cancelled.
    bool SheetCancelled();
    // Inside a sort's comparison: throws LineSortCancelled when the flag is
    // set, or when the sheet (kept alive every 201st call) was cancelled.
    void CheckSortComparison();

private:
    MPQueueID fQueue;
    StProgressController* fSheet;
    const std::atomic<bool>* fCancelFlag;
    UInt32 fComparisons = 0;
};

// An engine's result as a new string (+1) that takes the units over.
inline CFStringRef CreateEngineString(std::u16string&& units) { return CFStringCreateWithU16(std::move(units)); }

// The cancel that ends a sort from inside its comparison.
struct LineSortCancelled {};

// A collator for one run of an engine, disposed at scope end.
class StCollator {
public:
    explicit StCollator(UCCollateOptions options) { fStatus = OSErr(UCCreateCollator(nullptr, 0, options, &fCollator)); }
    ~StCollator() {
        if (fCollator)
            UCDisposeCollator(&fCollator);
    }
    StCollator(const StCollator&) = delete;
    StCollator& operator=(const StCollator&) = delete;
    OSErr Status() const { return fStatus; }
    CollatorRef Get() const { return fCollator; }

private:
    CollatorRef fCollator = nullptr;
    OSErr fStatus = noErr;
};
