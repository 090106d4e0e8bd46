/*
 * Turns mouse presses, and the drags that follow, into selections in a pane. A press is matched to
 * a pane, given a click level from its time and distance to the previous press, and widened to a
 * caret, word or hard line. While the installed tracker reports movement, each new position
 * scrolls the pane if needed and the selection is rebuilt from a fixed anchor. Rectangular
 * tracking follows the same loop but builds one range per display line. The tracker and the last
 * counted click are shared by all records.
 */
#include "textengine/PEClickTracking.h"

#include "textengine/PELineLayout.h"
#include "textengine/WordCharacters.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

struct TrackerState {
    // Null means no drag: the selection made at the press then stands.
    PEMouseTracker tracker = nullptr;
    void* context = nullptr;
    double doubleClickInterval = 0.5;
    // The last click, for counting.
    PERec* record = nullptr;
    Point where{0, 0};
    std::chrono::steady_clock::time_point when;
};

TrackerState& State() {
    static TrackerState state;
    return state;
}

// Several panes may share a delegate, so the frame decides between them. A point outside them all
// falls back to the delegate's first pane; null means the delegate has none.
PEView* PaneAt(PEGraphicsDelegate* delegate, Point point, PERec* record) {
    PEView* first = nullptr;
    for (PEView* pane : record->views.panes) {
        if (pane->delegate != delegate)
            continue;
        if (!first)
            first = pane;
        if (point.v >= pane->frame.top && point.v < pane->frame.bottom && point.h >= pane->frame.left &&
            point.h < pane->frame.right)
            return pane;
    }
    return first;
}

// Answers 0 for a caret, 1 for a word and 2 for a line; a fourth quick click wraps round to 0. The
// level stepped from is the one the record's last tracked click stored, while time and distance
// are taken from the last counted press.
SInt32 CountClick(PERec* record, Point point) {
    TrackerState& state = State();
    auto now = std::chrono::steady_clock::now();
    std::chrono::duration<double> since = now - state.when;
    bool again = state.record == record && since.count() <= state.doubleClickInterval &&
                 std::abs(point.h - state.where.h) <= 4 && std::abs(point.v - state.where.v) <= 4;
    state.record = record;
    state.where = point;
    state.when = now;
    return again ? (record->views.click.clickLevel + 1) % 3 : 0;
}

struct Span {
    SInt32 start, end;
};

Span HardLineAt(PEView* pane, SInt32 offset) {
    SInt32 start = PEFindLineStart(offset, pane->record);
    SInt32 end = PEFindLineEnd(offset, pane->record);
    // Takes in the unit after the line's end, so that the line break is selected too; the last
    // line of the text has none.
    if (end < PEGetTextLength(pane->record))
        ++end;
    return {start, end};
}

Span UnitAt(PEView* pane, SInt32 offset, SInt32 level) {
    if (level == 1) {
        Span word{offset, offset};
        if (auto hook = pane->record->views.hooks.balanceForDoubleClick) {
            SInt32 s = offset, e = offset;
            // The hook may set its ends in either order. When it declines, the ordinary word
            // lookup follows.
            if (hook(1, offset, offset, &s, &e, pane, pane->record))
                return {std::min(s, e), std::max(s, e)};
        }
        PEGetWordAt(pane, offset, &word.start, &word.end);
        return word;
    }
    if (level == 2)
        return HardLineAt(pane, offset);
    return {offset, offset};
}

// The offset under the point, clamped to the pane's lines; fold placeholders answer their range.
Span HitAt(PEView* pane, Point point) {
    SInt32 offset = 0, end = 0;
    bool caret = false;
    if (PEPointToOffset(pane, point, &offset, &caret, &end))
        return {offset, end};
    return {offset, offset};
}

void AutoScroll(PEView* pane, Point where) {
    if (where.v >= pane->frame.top && where.v < pane->frame.bottom)
        return;
    if (auto hook = pane->record->views.hooks.autoScrollTo) {
        hook(where);
        return;
    }
    // Moves one line per reported position, so the scrolling speed follows how often the tracker
    // answers.
    PEScrollToLine(pane, pane->topLine + (where.v < pane->frame.top ? -1 : 1));
}

}  // namespace

void PESetMouseTracker(PEMouseTracker tracker, void* context) {
    State().tracker = tracker;
    State().context = context;
}

void PESetDoubleClickInterval(double seconds) { State().doubleClickInterval = std::max(seconds, 0.0); }

void PEGetWordAt(PEView* pane, SInt32 offset, SInt32* start, SInt32* end) {
    SInt32 length = PEGetTextLength(pane->record);
    offset = std::clamp<SInt32>(offset, 0, length);
    // Words are looked for within the hard line, read around the offset.
    constexpr SInt32 kReach = 4096;
    // Bounds the text copied from a very long line; a word reaching further than this from the
    // offset is cut there.
    SInt32 from = std::max(PEFindLineStart(offset, pane->record), offset - kReach);
    SInt32 to = std::min(PEFindLineEnd(offset, pane->record), offset + kReach);
    std::u16string text = pe::TextOf(pane->record, from, to);
    const auto* chars = reinterpret_cast<const UniChar*>(text.data());
    SInt32 count = static_cast<SInt32>(text.size());
    SInt32 at = offset - from;
    SInt32 s = at, e = at;
    if (at < count && IsWordCharacter(chars[at])) {
        s = SkipWordCharacters(chars, at, count, false);
        // An offset just past a word takes that word: in "foo bar", offset 3 is the space and
        // answers [0, 3).
        e = SkipWordCharacters(chars, at, count, true);
    } else if (at > 0 && IsWordCharacter(chars[at - 1])) {
        s = SkipWordCharacters(chars, at, count, false);
        e = at;
    } else if (at < count) {
        // Neither side is a word character, so the single unit is taken. At the line's end there
        // is none, and the span stays empty.
        e = at + 1;
    }
    if (start)
        *start = from + s;
    if (end)
        *end = from + e;
}

void PETrackClick(PEGraphicsDelegate* delegate, Point point, bool extend, bool lineMargin, PERec* record) {
    if (!record)
        return;
    PEView* pane = PaneAt(delegate, point, record);
    if (!pane || !pane->group)
        return;
    PEClickState& click = record->views.click;
    SInt32 level = lineMargin ? 2 : CountClick(record, point);
    Span hit = HitAt(pane, point);
    // A single click on a fold placeholder selects its whole range instead of placing a caret.
    Span unit = hit.start != hit.end && level == 0 ? hit : UnitAt(pane, hit.start, level);

    Span anchor = unit;
    if (extend) {
        SInt32 selStart = 0, selEnd = 0;
        PEGetSelection(pane, &selStart, &selEnd, nullptr);
        // The end of the selection away from the click stays put: with [10, 20) selected, a click
        // at 25 keeps 10 and gives [10, 25), and one at 5 keeps 20 and gives [5, 20).
        SInt32 fixed = hit.start >= selStart ? selStart : selEnd;
        anchor = UnitAt(pane, fixed, level == 0 ? 0 : level);
        if (level == 0)
            anchor = {fixed, fixed};
    }
    click.clickLevel = level;
    click.wordExtension = level == 1;
    click.urlClick = false;
    click.anchor = anchor.start;

    // The anchor unit stays selected whichever way the drag goes: from the word [10, 15), reaching
    // [2, 6) gives [2, 15), and reaching [20, 24) gives [10, 24).
    auto select = [&](Span current) {
        SInt32 start = std::min(anchor.start, current.start);
        SInt32 end = std::max(anchor.end, current.end);
        PESetSelection(pane, start, end, false, false);
    };
    select(unit);

    TrackerState& state = State();
    if (!state.tracker)
        return;
    Point where = point;
    // Bounded: a tracker reports the release after at most this many moves.
    for (int step = 0; step < 1000000 && state.tracker(delegate, &where, state.context); ++step) {
        // Scrolling comes before the hit test, so that the offset is looked up among the lines now
        // showing.
        AutoScroll(pane, where);
        Span current = HitAt(pane, where);
        select(current.start != current.end && level == 0 ? current : UnitAt(pane, current.start, level));
    }
    // The loop ends without handling the release position, so it is selected here.
    Span last = HitAt(pane, where);
    select(last.start != last.end && level == 0 ? last : UnitAt(pane, last.start, level));
}

void PETrackRectangularClick(PEGraphicsDelegate* delegate, Point point, bool extend, PERec* record) {
    if (!record)
        return;
    PEView* pane = PaneAt(delegate, point, record);
    // The line height divides below, so it must be positive.
    if (!pane || !pane->group || pane->group->lineHeight <= 0)
        return;
    auto lineOf = [&](Point where) {
        SInt32 line = pane->topLine + static_cast<SInt32>((where.v - pane->frame.top) / pane->group->lineHeight);
        return std::clamp<SInt32>(line, 0, std::max<SInt32>(pane->group->displayLineCount - 1, 0));
    };
    auto xOf = [&](Point where) { return static_cast<SInt32>(where.h - pe::TextOriginX(pane)); };
    Point anchor = point;
    if (extend) {
        SInt32 selStart = 0;
        PEGetSelection(pane, &selStart, nullptr, nullptr);
        Point start;
        if (PEOffsetToPoint(pane, selStart, false, &start))
            anchor = start;
    }
    // A later click that counts as a repeat steps from this level, so it selects a word.
    record->views.click.clickLevel = 0;
    record->views.click.wordExtension = false;
    auto select = [&](Point where) {
        SInt32 firstLine = std::min(lineOf(anchor), lineOf(where));
        SInt32 lastLine = std::max(lineOf(anchor), lineOf(where));
        SInt32 left = std::min(xOf(anchor), xOf(where)), right = std::max(xOf(anchor), xOf(where));
        CRangeList ranges;
        // Keeps each line's range separate, even where two of them touch.
        ranges.SetMerge(false);
        for (SInt32 line = firstLine; line <= lastLine; ++line) {
            SInt32 a = 0, b = 0;
            PEPixelToOffset(pane, line, left, &a, nullptr);
            PEPixelToOffset(pane, line, right, &b, nullptr);
            ranges.AddRange(a, b);
        }
        PESetSelectionRanges(pane, &ranges);
    };
    select(point);
    TrackerState& state = State();
    if (!state.tracker)
        return;
    Point where = point;
    for (int step = 0; step < 1000000 && state.tracker(delegate, &where, state.context); ++step) {
        AutoScroll(pane, where);
        select(where);
    }
    select(where);
}
