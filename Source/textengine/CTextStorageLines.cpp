// The longest line of a text storage (the scan that finds it also names the
// very long lines, whose columns are then counted ahead for the panes), the
// update timer that measures it after the tab width changed, and the ctags
// reload timer.

#include "textengine/CTextStorage.h"

#include "foundation/BroadcastMessages.h"
#include "textengine/ParallelWork.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

constexpr uint64_t kLanes = 0x0001000100010001ULL;

// The first tab of the units, or null; four units a step.
const UniChar* FindTab(const UniChar* units, SInt32 count) {
    SInt32 i = 0;
    for (; i + 4 <= count; i += 4) {
        uint64_t word;
        std::memcpy(&word, units + i, sizeof word);
        const uint64_t tabs = word ^ (u'\t' * kLanes);  // a zero lane where a tab is
        if (((tabs - kLanes) & ~tabs & (0x8000 * kLanes)) != 0)
            break;
    }
    for (; i < count; ++i)
        if (units[i] == u'\t')
            return units + i;
    return nullptr;
}

// The column after the units, from `column`; tabs are counted into *tabs.
SInt32 ColumnsThrough(const UniChar* units, SInt32 count, SInt32 column, SInt32 tabWidth, SInt32* tabs) {
    const UniChar* end = units + count;
    while (units < end) {
        const UniChar* tab = FindTab(units, SInt32(end - units));
        if (!tab)
            return column + SInt32(end - units);
        column = ((column + SInt32(tab - units)) / tabWidth + 1) * tabWidth;
        ++*tabs;
        units = tab + 1;
    }
    return column;
}

// The longest line of a text, the first of equals.
struct LongestLine {
    SInt32 columns = 0;
    SInt32 start = 0;
    SInt32 length = 0;
    SInt32 tabs = 0;  // in the line
};

// A line [start, end) of at least PEColumnIndex::kLongLineLength units.
struct LongLine {
    SInt32 start = 0;
    SInt32 end = 0;
};

// Finds the longest line in one pass over the text's units, fed in order.
class LongestLineScan {
public:
    // A scan of the lines from lineStart on.
    LongestLineScan(SInt32 tabWidth, bool formFeedBreaks, SInt32 lineStart = 0)
        : fTabWidth(tabWidth), fFormFeedBreaks(formFeedBreaks), fLineStart(lineStart) {}

    // The next `count` units, the first at `offset` in the text.
    void Feed(const UniChar* units, SInt32 count, SInt32 offset) {
        SInt32 i = 0;
#if defined(__SSE2__)
        // Blocks of sixteen units: their tabs and breaks are found by their bits.
        const __m128i tabs = _mm_set1_epi16(u'\t'), lineFeeds = _mm_set1_epi16(0x0A),
                      formFeeds = _mm_set1_epi16(fFormFeedBreaks ? 0x0C : 0x0A);
        auto hits = [&](const UniChar* at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            return _mm_or_si128(_mm_cmpeq_epi16(block, tabs),
                                _mm_or_si128(_mm_cmpeq_epi16(block, lineFeeds), _mm_cmpeq_epi16(block, formFeeds)));
        };
        for (; i + 16 <= count; i += 16) {
            SInt32 counted = 0;
            for (auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(hits(units + i), hits(units + i + 8))));
                 found; found &= found - 1) {
                const SInt32 at = std::countr_zero(found);
                fColumn += at - counted;
                Take(units[i + at], offset + i + at);
                counted = at + 1;
            }
            fColumn += 16 - counted;
        }
#endif
        for (; i < count; ++i) {
            const UniChar c = units[i];
            if (c == u'\t' || PEIsLineBreak(c, fFormFeedBreaks))
                Take(c, offset + i);
            else
                ++fColumn;
        }
    }

    LongestLine Finish(SInt32 textLength) {
        EndLine(textLength);
        return fLongest;
    }

    // The lines of at least PEColumnIndex::kLongLineLength units met, in order.
    std::vector<LongLine>& LongLines() { return fLongLines; }

private:
    // A tab or a break at `at`.
    void Take(UniChar c, SInt32 at) {
        if (c == u'\t') {
            fColumn = (fColumn / fTabWidth + 1) * fTabWidth;
            ++fTabs;
        } else {
            EndLine(at);
            fLineStart = at + 1;
        }
    }

    void EndLine(SInt32 end) {
        if (fColumn > fLongest.columns)
            fLongest = {fColumn, fLineStart, end - fLineStart, fTabs};
        if (end - fLineStart >= PEColumnIndex::kLongLineLength)
            fLongLines.push_back({fLineStart, end});
        fColumn = 0;
        fTabs = 0;
    }

    SInt32 fTabWidth;
    bool fFormFeedBreaks;
    SInt32 fLineStart;
    SInt32 fColumn = 0;
    SInt32 fTabs = 0;
    LongestLine fLongest;
    std::vector<LongLine> fLongLines;
};

// Feeds the scan the units [from, to) of the record's text, read in place
// on each side of the gap.
void FeedRange(LongestLineScan& scan, const PERec* record, SInt32 from, SInt32 to) {
    const SInt32 gap = std::clamp<SInt32>(record->gapStart, 0, record->textLength);
    if (from < gap)
        scan.Feed(record->text + from, std::min(to, gap) - from, from);
    if (to > gap) {
        const SInt32 start = std::max(from, gap);
        scan.Feed(record->text + start + record->gapLength, to - start, start);
    }
}

// A large text is measured in groups of whole lines of about this many units.
constexpr SInt32 kLongestLineGroup = SInt32(1) << 20;

// The longest line of the record's text, and its lines of at least
// PEColumnIndex::kLongLineLength units into *longLines. The lines are
// measured in groups, on every processor when there are several; the first
// group holding a line of the most columns names it, as one scan from the
// start would.
LongestLine FindLongestLine(const PERec* record, SInt32 tabWidth, std::vector<LongLine>* longLines) {
    const SInt32 length = record->text ? record->textLength : 0;
    std::vector<SInt32> bounds{0};
    for (SInt32 at = kLongestLineGroup; at < length; at += kLongestLineGroup)
        if (const SInt32 start = PEGetOffsetOfHardLine(record, PEGetHardLineOfOffset(record, at)); start > bounds.back())
            bounds.push_back(start);
    bounds.push_back(length);
    std::vector<LongestLine> found(bounds.size() - 1);
    std::vector<std::vector<LongLine>> groupLongLines(found.size());
    auto measureGroup = [&](size_t i) {
        LongestLineScan scan(tabWidth, record->formFeedBreaks, bounds[i]);
        FeedRange(scan, record, bounds[i], bounds[i + 1]);
        found[i] = scan.Finish(bounds[i + 1]);
        groupLongLines[i] = std::move(scan.LongLines());
    };
    ForEachPartInParallel(found.size(), measureGroup);
    LongestLine longest;
    for (const LongestLine& group : found)
        if (group.columns > longest.columns)
            longest = group;
    longLines->clear();
    for (const std::vector<LongLine>& group : groupLongLines)
        longLines->insert(longLines->end(), group.begin(), group.end());
    return longest;
}

// Counts the long lines' segments into the record's index of long lines,
// with tab stops every tabWidth columns: a pane that shows one later looks
// up what its segments do instead of reading it (segments already counted
// are kept).
void CountLongLinesAhead(PERec* record, SInt32 tabWidth, const std::vector<LongLine>& longLines) {
    const pe::ColumnMeasure measure = pe::ColumnMeasureFor(1, tabWidth);
    for (const LongLine& line : longLines)
        record->longLineColumns.Prepare(record, measure, line.start, line.end);
}

}  // namespace

SInt32 CTextStorage::MeasureColumns(SInt32 start, SInt32 end, SInt32* tabs) const {
    SInt32 ignored = 0;
    if (!tabs)
        tabs = &ignored;
    *tabs = 0;
    start = std::clamp<SInt32>(start, 0, fRecord->textLength);
    end = std::clamp<SInt32>(end, start, fRecord->textLength);
    // The units in front of the gap, then those behind it, in place.
    const SInt32 front = std::clamp<SInt32>(fRecord->gapStart - start, 0, end - start);
    SInt32 columns = ColumnsThrough(fRecord->text + start, front, 0, fTabWidth, tabs);
    if (end - start > front)
        columns = ColumnsThrough(fRecord->text + start + front + fRecord->gapLength, end - start - front, columns,
                                 fTabWidth, tabs);
    return columns;
}

void CTextStorage::MeasureLongestLine() {
    std::vector<LongLine> longLines;
    const LongestLine found = FindLongestLine(fRecord, fTabWidth, &longLines);
    CountLongLinesAhead(fRecord, fTabWidth, longLines);
    const SInt32 longest = found.columns, longestStart = found.start, longestLength = found.length,
                 longestTabs = found.tabs;
    const bool changed = longest != fLongestColumns;
    fLongestColumns = longest;
    fLongestStart = longestStart;
    fLongestLength = longestLength;
    fLongestTabs = longestTabs;
    fLongestStale = false;
    if (changed)
        BroadcastMessageWithObject(kMsgTextStorageLongestLineChanged, this);
}

SInt32 CTextStorage::ColumnModuloTabBefore(SInt32 offset) const {
    for (SInt32 i = offset; i > fLongestStart; --i)
        if (GetCharacter(i - 1) == u'\t')
            return offset - i;
    return offset - fLongestStart;
}

SInt32 CTextStorage::DistanceToTabAfter(SInt32 offset, SInt32 end) const {
    for (SInt32 i = offset; i < end; ++i)
        if (GetCharacter(i) == u'\t')
            return i - offset;
    return -1;
}

bool CTextStorage::FollowInsertionIntoLongestLine(SInt32 start, SInt32 inserted) {
    // Text without breaks put into the longest line keeps it the longest (no
    // unit takes columns away); only its width changes. The column at the
    // insertion matters only modulo the tab width: after a tab every column
    // is a tab stop.
    SInt32 insertedTabs = 0;
    for (SInt32 i = start; i < start + inserted; ++i) {
        const UniChar unit = GetCharacter(i);
        if (unit == u'\n')
            return false;
        insertedTabs += unit == u'\t';
    }
    const SInt32 lineEnd = fLongestStart + fLongestLength + inserted;
    const SInt32 before = fLongestTabs > 0 ? ColumnModuloTabBefore(start) : start - fLongestStart;
    const SInt32 after = MeasureColumnsFrom(start, start + inserted, before);
    const SInt32 toTab = fLongestTabs > 0 ? DistanceToTabAfter(start + inserted, lineEnd) : -1;
    SInt32 delta = after - before;
    if (toTab >= 0)
        delta = ((after + toTab) / fTabWidth - (before + toTab) / fTabWidth) * fTabWidth;
    fLongestLength += inserted;
    fLongestTabs += insertedTabs;
    if (delta != 0) {
        fLongestColumns += delta;
        BroadcastMessageWithObject(kMsgTextStorageLongestLineChanged, this);
    }
    return true;
}

SInt32 CTextStorage::MeasureColumnsFrom(SInt32 start, SInt32 end, SInt32 column) const {
    for (SInt32 i = start; i < end; ++i)
        column = GetCharacter(i) == u'\t' ? (column / fTabWidth + 1) * fTabWidth : column + 1;
    return column;
}

void CTextStorage::FollowLongestLine(SInt32 start, SInt32 removed, SInt32 inserted) {
    if (fLongestStale)
        return;
    const SInt32 delta = inserted - removed;
    const bool inLongest = start <= fLongestStart + fLongestLength && start + removed >= fLongestStart;
    if (inLongest && removed == 0 && start >= fLongestStart && FollowInsertionIntoLongestLine(start, inserted))
        return;
    // The longest line itself was edited: it may have shrunk.
    if (inLongest) {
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
        SInt32 tabs = 0;
        const SInt32 columns = MeasureColumns(lineStart, lineEnd, &tabs);
        if (columns > fLongestColumns && !fLongestStale) {
            fLongestColumns = columns;
            fLongestStart = lineStart;
            fLongestLength = lineEnd - lineStart;
            fLongestTabs = tabs;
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
    ScanFunctionsWhenDue(timer);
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
