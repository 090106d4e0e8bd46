// The longest line of a text storage, the update timer that measures it
// after the tab width changed, and the ctags reload timer.

#include "textengine/CTextStorage.h"

#include "foundation/BroadcastMessages.h"

#include <algorithm>

namespace {

enum : UInt32 {
    kUpdateTimerMessage = 'updt',
    kCtagsReloadTimerMessage = 'ctag',
};

constexpr double kUpdateInterval = 0.33;
constexpr double kCtagsReloadInterval = 0.5;
// Edited lines longer than this are measured by the update timer, not at once.
constexpr SInt32 kMeasureAtOnceLimit = 65536;

}  // namespace

SInt32 CTextStorage::MeasureColumns(SInt32 start, SInt32 end) const {
    SInt32 columns = 0;
    for (SInt32 i = start; i < end; ++i)
        columns = GetCharacter(i) == u'\t' ? (columns / fTabWidth + 1) * fTabWidth : columns + 1;
    return columns;
}

void CTextStorage::MeasureLongestLine() {
    SInt32 longest = 0, longestStart = 0, longestLength = 0;
    const SInt32 lines = fRecord->lineBreakCount + 1;
    for (SInt32 line = 0; line < lines; ++line) {
        const SInt32 start = PEGetOffsetOfHardLine(fRecord, line);
        const SInt32 end = line + 1 < lines ? PEGetOffsetOfHardLine(fRecord, line + 1) - 1 : fRecord->textLength;
        if (end - start <= longest && fTabWidth > 0 && (end - start) * fTabWidth <= longest)
            continue;  // cannot be longer, whatever its tabs
        const SInt32 columns = MeasureColumns(start, end);
        if (columns > longest) {
            longest = columns;
            longestStart = start;
            longestLength = end - start;
        }
    }
    const bool changed = longest != fLongestColumns;
    fLongestColumns = longest;
    fLongestStart = longestStart;
    fLongestLength = longestLength;
    fLongestStale = false;
    if (changed)
        BroadcastMessageWithObject(kMsgTextStorageLongestLineChanged, this);
}

void CTextStorage::FollowLongestLine(SInt32 start, SInt32 removed, SInt32 inserted) {
    if (fLongestStale)
        return;
    const SInt32 delta = inserted - removed;
    // The longest line itself was edited: it may have shrunk.
    if (start <= fLongestStart + fLongestLength && start + removed >= fLongestStart) {
        fLongestStale = true;
        ArmTimer(fUpdateTimer, kUpdateTimerMessage, kUpdateInterval);
    } else if (fLongestStart > start) {
        fLongestStart += delta;
    }
    // The edited lines may now be the longest.
    const SInt32 first = PEFindLineStart(start, fRecord);
    const SInt32 last = PEFindLineEnd(start + inserted, fRecord);
    if (last - first > kMeasureAtOnceLimit) {
        fLongestStale = true;
        ArmTimer(fUpdateTimer, kUpdateTimerMessage, kUpdateInterval);
        return;
    }
    for (SInt32 lineStart = first; lineStart <= last;) {
        const SInt32 lineEnd = PEFindLineEnd(lineStart, fRecord);
        const SInt32 columns = MeasureColumns(lineStart, lineEnd);
        if (columns > fLongestColumns && !fLongestStale) {
            fLongestColumns = columns;
            fLongestStart = lineStart;
            fLongestLength = lineEnd - lineStart;
            BroadcastMessageWithObject(kMsgTextStorageLongestLineChanged, this);
        }
        lineStart = lineEnd + 1;
    }
}

SInt32 CTextStorage::GetLongestLineColumns() {
    if (fLongestStale)
        MeasureLongestLine();
    return fLongestColumns;
}

void CTextStorage::GetLongestLine(SInt32* start, SInt32* length) {
    if (fLongestStale)
        MeasureLongestLine();
    if (start)
        *start = fLongestStart;
    if (length)
        *length = fLongestLength;
}

void CTextStorage::SetTabWidth(SInt16 characters) {
    fTabWidth = std::max<SInt16>(characters, 1);
    fLongestStale = true;
    ArmTimer(fUpdateTimer, kUpdateTimerMessage, kUpdateInterval);
}

void CTextStorage::ArmTimer(CTimer*& timer, UInt32 message, double interval) {
    if (timer) {
        if (message == kUpdateTimerMessage)
            timer->Restart();
        return;
    }
    timer = CTimer::NewTimer(this, message, nullptr, interval, false);
}

void CTextStorage::TimerFired(CTimer* timer, UInt32 message, void*) {
    if (message == kUpdateTimerMessage && timer == fUpdateTimer) {
        if (fLongestStale)
            MeasureLongestLine();
        return;
    }
    if (message == kCtagsReloadTimerMessage && timer == fCtagsReloadTimer) {
        // The reload is only armed; firing releases the timer.
        fCtagsReloadTimer = nullptr;
        delete timer;
    }
}

void CTextStorage::SetUnionTagSet(CFSetRef tags) { fUnionTagSet = tags; }

void CTextStorage::ListenToMessage(CFStringRef message, TObject*, void* param) {
    const bool knownTagsChanged = CFStringCompare(message, kMsgCtagsKnownTagsSetDidChange, 0) == kCFCompareEqualTo;
    const bool unionInvalidated = fUnionTagSet && param == fUnionTagSet &&
                                  CFStringCompare(message, kMsgCTagsUnifiedSetInvalidated, 0) == kCFCompareEqualTo;
    if (!knownTagsChanged && !unionInvalidated)
        return;
    if (!fCtagsQueue)
        fCtagsQueue = dispatch_queue_create("com.orvane.zendrel.ctagsReloader", nullptr);
    ArmTimer(fCtagsReloadTimer, kCtagsReloadTimerMessage, kCtagsReloadInterval);
}
