// CTextView: line targets and line commands. Going to a line (and column),
// moving, deleting, inserting and duplicating the selected hard lines,
// adding a line to a multiple selection, placeholders, the lines typed
// into Go To Line and the jump stacks as navigation points.

#include "textview/CTextView.h"

#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "scripting/AEUtilities.h"
#include "HIToolbox/MacWindows.h"
#include "textview/GoToLineController.h"
#include "textview/TextViewCommands.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr UniChar kLineFeed = '\n';
const CFStringRef kMoveLineUndo = CFSTR("Move Line");
const CFStringRef kDeleteLineUndo = CFSTR("Delete Line");
const CFStringRef kInsertLineUndo = CFSTR("Insert Line");
const CFStringRef kDuplicateLineUndo = CFSTR("Duplicate Line");
const CFStringRef kClearUndo = CFSTR("Clear");

bool IsDecimalDigit(UniChar c) { return c >= '0' && c <= '9'; }

// A whole decimal number above 0 with nothing else in it.
bool ParsePositiveNumber(CFStringRef text, CFIndex from, CFIndex to, SInt32* out) {
    if (from >= to)
        return false;
    // The sum is 64 bits wide and checked after each digit, so it cannot overflow before the test:
    // 2147483647 passes, 2147483648 fails, and so does 0.
    SInt64 value = 0;
    for (CFIndex i = from; i < to; ++i) {
        const UniChar c = CFStringGetCharacterAtIndex(text, i);
        if (!IsDecimalDigit(c))
            return false;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            return false;
    }
    if (value <= 0)
        return false;
    *out = SInt32(value);
    return true;
}

bool IsSpaceOrBreak(UniChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x00A0; }

}  // namespace

// ---------------------------------------------------------------------------
// Line numbering

bool CTextView::UsesHardLineNumbers() {
    CPrefManager* prefs = CPrefManager::Shared();
    return !IsSoftWrapped() || (prefs && prefs->GetBoolean(CFSTR("UseHardLineNumbersInSoftWrappedViews")));
}

SInt32 CTextView::GetSelectionStartLineNumber() {
    SInt32 start = 0, end = 0;
    bool caretFlag = false;
    GetSelection(&start, &end, nullptr, &caretFlag);
    if (UsesHardLineNumbers())
        return GetHardLineIndex(start) + 1;
    return GetDisplayLineIndex(start, start != end || caretFlag) + 1;
}

// ---------------------------------------------------------------------------
// Go to line

OSErr CTextView::GoToLine(SInt32 line, UInt32 column) {
    const bool hard = UsesHardLineNumbers();
    const SInt32 count = hard ? GetHardLineCount() : GetLineCount();
    bool beep = false;
    // Line numbers out of range are brought to the nearest real one with a beep: in a text of 50
    // lines, 80 goes to 50 and 0 to 1. The caret moves all the same.
    if (line > count) {
        line = count;
        beep = true;
    } else if (line <= 0) {
        line = 1;
        beep = true;
    }
    const SInt32 lineStart = hard ? GetHardLineOffset(line - 1) : GetLineOffset(line - 1);
    SInt32 lineEnd = hard ? GetHardLineEnd(lineStart) : (line < count ? GetLineOffset(line) : TextLength());
    // A display line ends where the next begins, so a hard break at its end is inside that span.
    // The step back leaves it out; otherwise the largest column would land on the next line.
    if (!hard && lineEnd > lineStart && CharAt(lineEnd - 1) == kLineFeed)
        --lineEnd;
    SInt32 target = lineStart;
    if (column > 0) {
        // A column past the line's end puts the caret at its end.
        if (SInt64(column) > SInt64(lineEnd - lineStart)) {
            column = UInt32(lineEnd - lineStart);
            beep = true;
        }
        // The column counts the characters to the left of the caret: on a line from 100 to 110,
        // column 3 gives 103, and column 15, cut to 10, gives 110.
        target = lineStart + SInt32(column);
    }
    // A script recorder sees the move as a select of the insertion point;
    // the numbers are ours, so nothing from the text goes into the event.
    char object[400];
    const char* element = hard ? "clin" : "dspL";
    const char* document = "from:obj {form:indx, want:type(docu), seld:1, from:'null'()}";
    // The column has been limited by now. On an empty line it has become 0 and takes this form,
    // the insertion point before the line; the other form names the point after a character.
    if (column == 0)
        std::snprintf(object, sizeof object,
                      "'----':obj {form:rele, want:type(cins), seld:prev, from:obj {form:indx, want:type(%s), "
                      "seld:%ld, %s}}",
                      element, long(line), document);
    else
        std::snprintf(object, sizeof object,
                      "'----':obj {form:rele, want:type(cins), seld:next, from:obj {form:indx, want:type(cha ), "
                      "seld:%ld, from:obj {form:indx, want:type(%s), seld:%ld, %s}}}",
                      long(column), element, long(line), document);
    // kAEDontExecute has the event recorded but not carried out; the move itself is made by
    // SetSelection below.
    AESendToSelf('misc', 'slct', kAEDontExecute, nullptr, object);
    SetSelection(target, target, -1, true, true);
    if (!IsOffsetVisible(target))
        ScrollToOffset(target, ScrollPlacement::kMiddle, true);
    if (beep)
        PlayAlertSound();
    return noErr;
}

// Takes a line, optionally with a sign before it and a column after a colon: 12, +3, -3 or 12:5,
// with space around it allowed. The outputs may be null and are written on success alone.
bool CTextView::ParseLineSpec(SInt32 initialLine, CFStringRef spec, SInt32* line, SInt32* column) {
    if (!spec)
        return false;
    CFIndex from = 0, to = CFStringGetLength(spec);
    while (from < to && IsSpaceOrBreak(CFStringGetCharacterAtIndex(spec, from)))
        ++from;
    while (to > from && IsSpaceOrBreak(CFStringGetCharacterAtIndex(spec, to - 1)))
        --to;
    if (from == to)
        return false;
    int sign = 0;
    const UniChar first = CFStringGetCharacterAtIndex(spec, from);
    if (first == '+' || first == '-') {
        sign = first == '+' ? 1 : -1;
        if (++from == to)
            return false;
    }
    CFIndex colon = -1;
    for (CFIndex i = from; i < to; ++i) {
        if (CFStringGetCharacterAtIndex(spec, i) != ':')
            continue;
        if (colon >= 0)
            return false;  // more than one ':'
        colon = i;
    }
    SInt32 n = 0, c = 0;
    // An empty part fails in ParsePositiveNumber, so a colon with nothing before or after it is
    // rejected. Without a colon the column stays 0, which GoToLine takes as the line's start.
    if (!ParsePositiveNumber(spec, from, colon >= 0 ? colon : to, &n))
        return false;
    if (colon >= 0 && !ParsePositiveNumber(spec, colon + 1, to, &c))
        return false;
    const SInt64 target = sign == 0 ? SInt64(n) : SInt64(initialLine) + sign * SInt64(n);
    if (line)
        *line = SInt32(std::clamp<SInt64>(target, INT32_MIN, INT32_MAX));
    if (column)
        *column = c;
    return true;
}

OSStatus CTextView::GoToLineCommand(bool askUser) {
    if (askUser)
        return RunGoToLineSheet();
    OSErr err = noErr;
    ObjectRef<CFStringRef> selected = Adopt(CopySelectedText(&err));
    const CFIndex length = selected ? CFStringGetLength(selected.Get()) : 0;
    SInt64 line = 0;
    for (CFIndex i = 0; i < length; ++i) {
        const UniChar c = CFStringGetCharacterAtIndex(selected.Get(), i);
        if (!IsDecimalDigit(c)) {
            PlayAlertSound();
            return noErr;
        }
        // The value stops at INT32_MAX instead of overflowing, however many digits are selected;
        // GoToLine then brings it down to the last line. A single character that is no digit, even
        // a space, beeps and leaves the caret.
        line = std::min<SInt64>(line * 10 + (c - '0'), INT32_MAX);
    }
    if (length == 0) {
        PlayAlertSound();
        return noErr;
    }
    return GoToLine(SInt32(line), 0);
}

// The view that shows the storage when an answer comes (the view may have
// gone meanwhile; the storage is kept until then).
static GoToLineController::Completion GoToLineInViewOf(CTextStorage* storage) {
    return [kept = SmartPtr<CTextStorage>(storage)](SInt32 line, SInt32 column) {
        if (CTextView* view = CTextView::FindLiveViewOfStorage(kept.Get()))
            view->GoToLine(line, UInt32(std::max<SInt32>(column, 0)));
    };
}

OSStatus CTextView::RunGoToLineSheet() {
    return GoToLineController::RunSheet(CView::GetWindow(), GetSelectionStartLineNumber(),
                                        GoToLineInViewOf(fTextStorage.Get()));
}

OSStatus CTextView::ShowGoToLinePanel(HIPoint where) {
    // The point goes from the view to the window's content and on to the screen by adding two
    // origins: 10 across in a view at 100, with the content at 300, gives 410. Without a window
    // the second step is left out.
    const Rect& frame = GetFrame();
    HIPoint global = where;
    global.x += frame.left;
    global.y += frame.top;
    if (WindowRef window = GetWindow()) {
        QDRect content = {};
        if (GetWindowBounds(window, kWindowContentRgn, &content) == noErr) {
            global.x += content.left;
            global.y += content.top;
        }
    }
    return GoToLineController::RunPanel(global, GetSelectionStartLineNumber(), GoToLineInViewOf(fTextStorage.Get()));
}

// ---------------------------------------------------------------------------
// Moving and deleting lines

OSErr CTextView::MoveLines(int direction) {
    OSErr result = noErr;
    PerformWithSelectionHidden(true, [&]() -> void* {
        result = MoveOrDeleteLines(direction);
        return nullptr;
    });
    return result;
}

OSErr CTextView::MoveOrDeleteLines(int direction) {
    if (direction < -1 || direction > 1)
        return paramErr;
    const bool plainArrowScrolling = fPlainArrowScrolling;
    // Raised for the whole operation; Restore's destructor puts the old value back at whichever
    // return is taken.
    fPlainArrowScrolling = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{fPlainArrowScrolling, plainArrowScrolling};

    SInt32 start = 0, end = 0, top = 0;
    bool caretFlag = false;
    GetSelection(&start, &end, &top, &caretFlag);
    const SInt32 firstLine = GetHardLineIndex(start);
    SInt32 lastLine = GetHardLineIndex(end);
    if (end > start && lastLine > firstLine && CharAt(end - 1) == kLineFeed)
        --lastLine;
    const SInt32 blockStart = GetHardLineOffset(firstLine);
    const SInt32 blockEnd = GetHardLineEnd(GetHardLineOffset(lastLine));  // before its line break
    const SInt32 length = TextLength();
    PEView* pane = GetActivePEView();

    if (direction == 0) {
        SInt32 from = blockStart, to = std::min(blockEnd + 1, length);
        // With the line a and an empty line after it, the length is 2 and the range from 2 to 2
        // holds nothing; from goes back to 1 and the break is removed.
        if (blockStart == length && blockEnd == length && blockStart > 0)
            from = blockStart - 1;  // the empty last line: its preceding line break
        // Undo is prepared with the old range before the text changes. If Replace then fails, the
        // record is discarded, or Undo would offer a change that never happened. Moving, inserting
        // and duplicating lines follow the same order.
        if (!PrepareUndo(kDeleteLineUndo, from, to, start, end))
            return userCanceledErr;
        if (OSErr err = fTextStorage->Replace(nullptr, 0, from, to, nullptr, pane)) {
            fTextStorage->DiscardLastUndo();
            return err;
        }
        ExtendUndoRange(from);
        SetSelection(from, from, top, false, true);
        ScrollToOffset(from, ScrollPlacement::kVisible, true);
        AdjustScrollBars(false);
        return noErr;
    }

    SInt32 upperStart = 0, upperEnd = 0, lowerStart = 0, lowerEnd = 0;
    if (direction < 0) {
        if (firstLine == 0)
            return userCanceledErr;
        upperStart = GetHardLineOffset(firstLine - 1);
        // The offset blockStart - 1 is that of the break between the two blocks. Neither side
        // includes it; it is written anew between them in the swapped text.
        upperEnd = blockStart - 1;
        lowerStart = blockStart;
        lowerEnd = blockEnd;
    } else {
        if (lastLine >= fTextStorage->GetLineBreakCount() || blockEnd >= length)
            return userCanceledErr;
        upperStart = blockStart;
        upperEnd = blockEnd;
        lowerStart = blockEnd + 1;
        lowerEnd = GetHardLineEnd(lowerStart);
    }
    std::u16string upper, lower;
    for (SInt32 i = upperStart; i < upperEnd; ++i)
        upper.push_back(char16_t(CharAt(i)));
    for (SInt32 i = lowerStart; i < lowerEnd; ++i)
        lower.push_back(char16_t(CharAt(i)));
    // The final break, if there is one, stays outside the replaced range, so a last line without a
    // break can take part. The length does not change, which is why the undo range can end at the
    // old lowerEnd.
    const std::u16string swapped = lower + u'\n' + upper;
    if (!PrepareUndo(kMoveLineUndo, upperStart, lowerEnd, start, end))
        return userCanceledErr;
    if (OSErr err = fTextStorage->Replace(reinterpret_cast<const UniChar*>(swapped.data()), SInt32(swapped.size()),
                                          upperStart, lowerEnd, nullptr, pane)) {
        fTextStorage->DiscardLastUndo();
        return err;
    }
    ExtendUndoRange(lowerEnd);
    // The selected lines now start at the upper block's start (moved up) or
    // after the line that moved above them (moved down).
    const SInt32 movedStart = direction < 0 ? upperStart : upperStart + SInt32(lower.size()) + 1;
    // The selection keeps its place within the moved lines. Moving the line one from offset 0
    // below the line two gives a start of 0 + 3 + 1 = 4, so a selection from 1 to 2 becomes 5 to
    // 6.
    const SInt32 newStart = movedStart + (start - blockStart);
    const SInt32 newEnd = newStart + (end - start);
    SetSelection(newStart, newEnd, top, false, caretFlag);
    ScrollToOffset(direction < 0 ? newStart : newEnd, ScrollPlacement::kVisible, caretFlag);
    AdjustScrollBars(false);
    return noErr;
}

// ---------------------------------------------------------------------------
// Inserting and duplicating lines

OSErr CTextView::InsertLine(int direction) {
    if (direction != -1 && direction != 1)
        return paramErr;
    SInt32 start = 0, end = 0, top = 0;
    GetSelection(&start, &end, &top);
    const SInt32 length = TextLength();
    // Above, the break goes in at the start of the line that holds the selection's start; below,
    // just past the break of the line that holds its end, or at the text's end if there is none.
    SInt32 at = direction < 0 ? GetHardLineStart(start) : GetHardLineEnd(end);
    const bool atTextEnd = direction > 0 && at >= length;  // the last line, without a line break
    if (direction > 0 && !atTextEnd)
        ++at;
    if (!PrepareUndo(kInsertLineUndo, at, at, start, end))
        return noErr;
    const UniChar lineFeed = kLineFeed;
    if (OSErr err = fTextStorage->Replace(&lineFeed, 1, at, at, nullptr, GetActivePEView())) {
        fTextStorage->DiscardLastUndo();
        return err;
    }
    ExtendUndoRange(at + 1);
    // The caret lands on the new empty line. With the lines ab and cd, a line below ab goes in at
    // 3 and the caret stays at 3; in a text of just ab the break goes in at 2 and the empty line
    // begins at 3.
    const SInt32 caret = atTextEnd ? at + 1 : at;
    SetSelection(caret, caret, top, true, true);
    AdjustScrollBars(false);
    return noErr;
}

OSErr CTextView::DuplicateLines() {
    SInt32 start = 0, end = 0, top = 0;
    GetSelection(&start, &end, &top);
    const SInt32 length = TextLength();
    const SInt32 blockStart = GetHardLineStart(start);
    // The last selected character decides, so a selection ending just after a break does not bring
    // in the next line.
    const SInt32 last = end > start ? end - 1 : start;
    const SInt32 blockEnd = std::min(GetHardLineEnd(last) + 1, length);
    std::u16string copy;
    for (SInt32 i = blockStart; i < blockEnd; ++i)
        copy.push_back(char16_t(CharAt(i)));
    const bool endsWithBreak = !copy.empty() && copy.back() == u'\n';
    // A last line without a break needs one in front of its copy. The text ab becomes two lines ab
    // with a closing break, and the caret goes one further than blockEnd, to 3, to stand at the
    // copy's start.
    if (!endsWithBreak)
        copy = u'\n' + copy + u'\n';
    if (!PrepareUndo(kDuplicateLineUndo, blockEnd, blockEnd, start, end))
        return noErr;
    if (OSErr err = fTextStorage->Replace(reinterpret_cast<const UniChar*>(copy.data()), SInt32(copy.size()),
                                          blockEnd, blockEnd, nullptr, GetActivePEView())) {
        fTextStorage->DiscardLastUndo();
        return err;
    }
    ExtendUndoRange(blockEnd + SInt32(copy.size()));
    const SInt32 caret = blockEnd + (endsWithBreak ? 0 : 1);
    SetSelection(caret, caret, top, true, true);
    AdjustScrollBars(false);
    return noErr;
}

// The offset of the visual column on the hard line starting at lineStart
// (its end when the line is shorter).
static SInt32 OffsetAtColumn(CTextView* view, SInt32 lineStart, SInt32 column) {
    const SInt32 lineEnd = view->GetHardLineEnd(lineStart);
    SInt32 offset = lineStart;
    // The step is taken while the next character still ends within the column, so a tab that
    // reaches across it is not entered.
    while (offset < lineEnd && view->GetColumn(offset + 1, true) <= column)
        ++offset;
    return offset;
}

OSErr CTextView::AddLineToSelection(int direction) {
    if (direction == 0)
        return paramErr;
    OSErr err = noErr;
    std::unique_ptr<CRangeList> ranges(CopySelectionRanges(&err));
    if (!ranges || ranges->GetCount() == 0) {
        PlayAlertSound();
        return err;
    }
    SInt32 rangeStart = 0, rangeEnd = 0;
    ranges->GetRange(direction < 0 ? 0 : ranges->GetCount() - 1, &rangeStart, &rangeEnd);
    const SInt32 column = GetColumn(rangeStart, true);
    SInt32 widest = column;
    for (SInt32 i = 0; i < ranges->GetCount(); ++i) {
        SInt32 s = 0, e = 0;
        ranges->GetRange(i, &s, &e);
        // The new range runs from the neighbour's start column to the greatest start column of all
        // the ranges. Where these are equal it is a bare caret; on a line too short for both, the
        // two ends meet at the line's end.
        widest = std::max(widest, GetColumn(s, true));
    }
    const SInt32 line = GetHardLineIndex(rangeStart) + (direction < 0 ? -1 : 1);
    if (line < 0 || line >= GetHardLineCount()) {
        PlayAlertSound();
        return noErr;
    }
    const SInt32 lineStart = GetHardLineOffset(line);
    if (OSErr added = ranges->AddRange(OffsetAtColumn(this, lineStart, column), OffsetAtColumn(this, lineStart, widest)))
        return added;
    return SetSelectionRanges(ranges.get());
}

// ---------------------------------------------------------------------------
// Placeholders

bool CTextView::SelectPlaceholder(bool previous, bool wrap) {
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    const SInt32 length = TextLength();
    auto pairAt = [&](SInt32 i, UniChar a, UniChar b) { return i >= 0 && i + 1 < length && CharAt(i) == a && CharAt(i + 1) == b; };
    // The first "<#" in [from, limit) and the first "#>" after it: the
    // placeholder's start and end, or false.
    auto findForward = [&](SInt32 from, SInt32 limit, SInt32* open, SInt32* close) {
        // The limit bounds where a placeholder may begin, not where it ends. The search for its
        // end starts two characters on, so that the # of the opening pair cannot serve in the
        // closing pair as well.
        for (SInt32 i = from; i + 1 < length && i < limit; ++i) {
            if (!pairAt(i, '<', '#'))
                continue;
            for (SInt32 j = i + 2; j + 1 < length; ++j)
                if (pairAt(j, '#', '>')) {
                    *open = i;
                    *close = j + 2;
                    return true;
                }
            // With no closing pair behind this opening there is none behind a later one either, so
            // the search can stop.
            return false;
        }
        return false;
    };
    // The last "#>" ending at or before from, and the last "<#" before it.
    auto findBackward = [&](SInt32 from, SInt32* open, SInt32* close) {
        for (SInt32 j = from - 2; j >= 0; --j) {
            if (!pairAt(j, '#', '>'))
                continue;
            for (SInt32 i = j - 2; i >= 0; --i)
                if (pairAt(i, '<', '#')) {
                    *open = i;
                    *close = j + 2;
                    return true;
                }
            return false;
        }
        return false;
    };
    SInt32 open = 0, close = 0;
    bool found = previous ? findBackward(start, &open, &close) : findForward(end, length, &open, &close);
    // The wrapped search does cover the placeholder that is selected now: if it is the sole one,
    // say from 1 to 6, the search from 0 finds it again and it is selected anew.
    if (!found && wrap)
        found = previous ? findBackward(length, &open, &close) : findForward(0, end, &open, &close);
    if (!found)
        return false;
    SetSelection(open, close, -1, true, false);
    // A placeholder whose text begins with a question mark is removed when reached, and the caret
    // takes its place. If the removal fails it stays selected.
    if (open + 2 < length && CharAt(open + 2) == '?' &&
        ReplaceRange(CFSTR(""), open, close, kClearUndo, false) == noErr)
        SetSelection(open, open, -1, true, true);
    return true;
}

// ---------------------------------------------------------------------------
// Line references and navigation points

CFStringRef CTextView::ExtendSelectionOverLineReference(OSErr* err) {
    if (err)
        *err = noErr;
    if (!SelectionFitsLines(kFitsVisibleStart | kFitsOneHardLine | kFitsSomeNonWhiteSpace | kFitsSomeNonPunctuation |
                            kFitsNameLike))
        return nullptr;
    SInt32 start = 0, end = 0, top = 0;
    GetSelection(&start, &end, &top);
    const SInt32 length = TextLength();
    while (end + 1 < length) {
        const UniChar c = CharAt(end);
        const UniChar next = CharAt(end + 1);
        // The selection can grow over a dot and the word after it, or over a colon before a digit:
        // from main in main.cpp:12 it may take .cpp and then :12. A colon before anything else, as
        // in a::b, ends the loop.
        if (next > 255 || !((c == ':' && IsDecimalDigit(next)) || c == '.'))
            break;
        const SInt32 wordEnd = FindWordEndAfter(end + 1, false, false);
        if (wordEnd <= end + 1)
            break;
        end = wordEnd;
    }
    SetSelection(start, end, top, false, true);
    return CopySelectedText(err);
}

std::vector<CTextView::NavigationPoint> CTextView::CopyNavigationPoints(int* currentIndex) {
    std::vector<NavigationPoint> points;
    for (const JumpStack* stack : {&fJumpBackStack, &fJumpForwardStack})
        for (const JumpBackState& entry : *stack) {
            SInt32 first = 0, last = 0;
            if (entry.ranges)
                entry.ranges->GetBounds(&first, &last);
            points.push_back({GetHardLineIndex(first) + 1, first, last - first});
        }
    // The back stack comes first in the list, so its last entry is the current point: 3 entries
    // back and 2 forward give index 2. With an empty back stack the index is -1.
    if (currentIndex)
        *currentIndex = int(fJumpBackStack.size()) - 1;
    return points;
}

// ---------------------------------------------------------------------------
// Commands

bool CTextView::ObeyLineCommand(UInt32 command, int* result) {
    *result = LineCommandStatus(command);
    // A command that failed still counts as obeyed, with its error in result; the sentinel alone
    // means that the command is not one of these.
    return *result != kNotALineCommand;
}

int CTextView::LineCommandStatus(UInt32 command) {
    switch (command) {
    case kCmdMoveLineUp:
    case kCmdMoveLineDown: return MoveLines(command == kCmdMoveLineUp ? -1 : 1);
    case kCmdDeleteLine: return MoveLines(0);
    case kCmdAddLineAbove:
    case kCmdAddLineBelow: return AddLineToSelection(command == kCmdAddLineAbove ? -1 : 1);
    case kCmdInsertLineAbove:
    case kCmdInsertLineBelow: return InsertLine(command == kCmdInsertLineAbove ? -1 : 1);
    case kCmdDuplicateLine: return DuplicateLines();
    case kCmdGoToLine:
    case kCmdGoToSelectedLine: return GoToLineCommand(command == kCmdGoToLine);
    case kCmdPreviousPlaceholder:
    case kCmdNextPlaceholder:
        if (!SelectPlaceholder(command == kCmdPreviousPlaceholder, true))
            PlayAlertSound();
        return noErr;
    case kCmdSpeak:
        // While speech is running, the same command waits for it to stop and starts nothing new.
        if (IsSpeaking()) {
            WaitForSpeechToStop();
            return noErr;
        }
        return SpeakText();
    case kCmdSaveSelection: return SaveSelectionToNewFile();
    case kCmdResetDisplaySettings: return ConfirmResetDisplaySettings();
    case kCmdInsertEmacsBlock: return InsertEmacsBlock();
    case kCmdApplyLastFilter:
        if (!fLastAppliedFileURL) {
            PlayAlertSound();
            return noErr;
        }
        return ApplyFilterFile(fLastAppliedFileURL.Get());
    default: return kNotALineCommand;
    }
}
