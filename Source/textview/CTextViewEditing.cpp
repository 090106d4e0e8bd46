// CTextView: the editing keys (Delete and Forward Delete with their
// variants, Return with auto-indent, Tab) and the editing operations every
// change of the text goes through (insertion, replacement, undo wrappers,
// typographer's quotes, visible-offset stepping).

#include "textview/CTextView.h"
#include "textview/TextViewCommands.h"

#include "CoreFoundation/CFString.h"
#include "CoreServices/Events.h"
#include "documents/CTextDocument.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "textengine/PEEditing.h"
#include "textview/CClipboardManager.h"
#include "windows/XQAquaStatusWindowController.h"

#include <algorithm>
#include <cwctype>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Typing, Delete, Forward Delete, Tab and OpenLine all give this one kind to their undo steps.
// CanExtendTypingUndo asks the storage about the same kind, which is how a run of keystrokes can
// continue one step.
const CFStringRef kTypingUndo = CFSTR("Typing");
const CFStringRef kShiftUndo = CFSTR("Shift");

// Counts blanks without the line feed before them. InsertLineBreak goes on copying while its
// buffer holds at most 255 units, so the buffer ends at 256: one line feed and 255 blanks.
constexpr SInt32 kMaxAutoIndent = 255;
// GetSpacesToNextTabStop caps its result at this length, because TabIndentSelection passes that
// count together with the SpaceBuffer pointer. A larger count would read past the buffer.
constexpr SInt32 kSpaceBufferLength = 256;
constexpr UniChar kLineFeed = 0x0A;
constexpr UniChar kFormFeed = 0x0C;

bool IsBlank(UniChar c) { return c == ' ' || c == '\t' || c == kFormFeed; }
bool IsSpaceOrTab(UniChar c) { return c == ' ' || c == '\t'; }
bool IsWhiteSpaceUnit(UniChar c) { return std::iswspace(wint_t(c)) != 0; }
bool IsHighSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Returns static storage that stays valid for the life of the program and is filled once, on first
// use. It has no terminator, so a count must travel with the pointer.
const UniChar* SpaceBuffer() {
    static UniChar buffer[kSpaceBufferLength];
    static std::once_flag filled;
    std::call_once(filled, [] { std::fill(std::begin(buffer), std::end(buffer), UniChar(' ')); });
    return buffer;
}

// Without a preference manager every setting reads as false.
bool Pref(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(key);
}

// The characters of a string, without copying when the string lends them.
class StStringCharacters {
public:
    // A null string leaves a null pointer and length 0. When the string lends its characters, the
    // pointer belongs to the string, so the string must outlive this object and stay unchanged
    // while the characters are in use.
    explicit StStringCharacters(CFStringRef text) {
        if (!text)
            return;
        fLength = CFStringGetLength(text);
        fChars = CFStringGetCharactersPtr(text);
        // CFStringGetCharactersPtr may return null for any string, depending on how it is stored,
        // so the copy is a normal path. An empty string may keep the null pointer, which the
        // insertion methods accept with length 0.
        if (!fChars && fLength > 0) {
            fCopy.resize(size_t(fLength));
            CFStringGetCharacters(text, CFRangeMake(0, fLength), fCopy.data());
            fChars = fCopy.data();
        }
    }
    const UniChar* Get() const { return fChars; }
    SInt32 Length() const { return SInt32(fLength); }

private:
    const UniChar* fChars = nullptr;
    CFIndex fLength = 0;
    std::vector<UniChar> fCopy;
};

}  // namespace

// ---------------------------------------------------------------------------
// Undo wrappers

bool CTextView::PrepareUndo(CFStringRef kind, SInt32 start, SInt32 end, SInt32 selStart, SInt32 selEnd) {
    return fTextStorage->PrepareUndo(kind, start, end, selStart, selEnd);
}

bool CTextView::PrepareUndoForSelection(CFStringRef kind) {
    return fTextStorage->PrepareUndoForSelection(kind, GetActivePEView());
}

bool CTextView::PrepareUndoForInsert(CFStringRef kind, const UniChar* chars, SInt32 length, bool column) {
    return fTextStorage->PrepareUndoForInsert(kind, chars, length, column, GetActivePEView());
}

void CTextView::ExtendUndoRange(SInt32 offset) { fTextStorage->ExtendUndoRange(offset); }

CTextView::CommandPerformer CTextView::sCommandPerformer = nullptr;

void CTextView::SetCommandPerformer(CommandPerformer performer) { sCommandPerformer = performer; }

// Cuts the selection or, from a caret, the rest of the hard line. Returns false only when there is
// nothing to cut; a cut that fails shows an alert and still returns true.
bool CTextView::KillLine(bool wholeLine) {
    constexpr UInt32 kCutCommand = 'cut ';
    constexpr UInt32 kCutAndAppendCommand = 204;
    SInt32 start = 0, end = 0, top = 0;
    GetSelection(&start, &end, &top);
    const TextUndoStep* redo = fTextStorage->GetNewestRedoStep();
    // Must be worked out before the selection changes below, since the test compares the undo
    // state with the caret as the user left it. A redo step that has a kind rules out appending.
    const bool append = fTextStorage->CanExtendUndo(CFSTR("Cut"), start, end) && (!redo || !redo->kind);
    if (start == end) {
        SInt32 lineEnd = GetHardLineEnd(start);
        // A caret already at the line end would select nothing, so one more unit is taken. With
        // caret and line end both at 2, the range becomes 2 to 3, limited to the text length.
        if (lineEnd == start || wholeLine)
            lineEnd = std::min(lineEnd + 1, TextLength());
        SetSelection(start, lineEnd, top, false, true);
        GetSelection(&start, &end);
    }
    if (start == end)
        return false;
    const UInt32 command = append ? kCutAndAppendCommand : kCutCommand;
    OSStatus status = noErr;
    // The installed performer gets the command first. If there is none, or it returns false, the
    // view cuts directly and the status comes from Cut instead.
    if (!sCommandPerformer || !sCommandPerformer(command, &status, CView::GetWindow()))
        status = Cut(append, CClipboardManager::Shared());
    if (status != noErr)
        ShowErrorAlert(status);
    return true;
}

bool CTextView::CanExtendTypingUndo() {
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    return fTextStorage->CanExtendUndo(kTypingUndo, start, end);
}

// ---------------------------------------------------------------------------
// Typing

void CTextView::TypeChar(UniChar character) {
    fTextStorage->ConfirmInlineInput();
    PERec* record = fTextStorage->GetRecord();
    PEView* pane = GetActivePEView();
    // PEKey receives the record but no pane, so the focus pane has to be the active one before the
    // key is sent.
    if (record->views.focusPane != pane)
        PESetFocusPane(pane, record);
    PEKey(character, record);
}

// Returns false without a multiple selection, and the caller then goes on with its own
// single-range path. True means the key was dealt with here, even if the undo preparation or the
// insertion did not succeed.
bool CTextView::InsertIntoEachRange(const UniChar* chars, SInt32 count) {
    if (!HasMultipleSelection())
        return false;
    PerformWithSelectionHidden(true, [&]() -> void* {
        if (PrepareUndoForInsert(kTypingUndo, chars, count, false) &&
            PEInsert(chars, count, false, false, GetActivePEView()) == noErr)
            ExtendUndoRangeToSelection();
        return nullptr;
    });
    ScrollSelectionIntoView(false, false);
    return true;
}

// The quote is chosen first, so that the undo preparation, the multiple-range insertion and the
// typed key all work with the character that really goes in.
OSStatus CTextView::TypeCharacter(UniChar character, UInt32 modifiers) {
    bool quoteReplaced = false;
    character = GetTypedQuoteCharacter(modifiers, character, &quoteReplaced);
    if (!CanModifyText())
        return noErr;
    if (InsertIntoEachRange(&character, 1)) {
        MarkDirty();
        return noErr;
    }
    // A step is prepared only when the current typing step can't be extended. If the preparation
    // is refused, nothing has been typed yet and the caller gets userCanceledErr.
    if (!CanExtendTypingUndo() && !PrepareUndoForInsert(kTypingUndo, &character, 1, false))
        return userCanceledErr;
    TypeChar(character);
    ExtendUndoRangeToSelection();
    // Has to follow ExtendUndoRangeToSelection: the flash moves the selection to the opener for a
    // while, and the undo range must be taken from the caret after the typed character.
    FlashMatchingOpener(character, quoteReplaced);
    fArrowInfo = ArrowInfo();
    AdjustScrollBars(false);
    ScrollSelectionIntoView(false, false);
    MarkDirty();
    return noErr;
}

// Picks a curly quote from the character before the selection. After a space, '"' becomes 0x201C;
// after a letter it becomes 0x201D, and a single quote becomes 0x2019, as in an apostrophe. Other
// characters come back as typed, with changed left false.
UniChar CTextView::GetTypedQuoteCharacter(UInt32 modifiers, UniChar typed, bool* changed) {
    if (changed)
        *changed = false;
    SInt32 start = 0;
    GetSelection(&start, nullptr);
    // The storage has no run-kind test yet: the setting alone decides.
    bool curly = fUseTypographersQuotes;
    if (modifiers & controlKey) {
        curly = !curly;
        // This swap holds whichever way the Control key has turned the setting. With curly quotes
        // on, Control-Shift and a single quote turns them off for this key and returns a straight
        // '"'.
        if ((modifiers & shiftKey) && typed == '\'')
            typed = '"';
    }
    if (!curly || (typed != '\'' && typed != '"'))
        return typed;
    // At the start of the text an opening quote stands in for the missing character. It is among
    // the cases below, so the first quote of a document opens.
    const UniChar before = start > 0 ? CharAt(start - 1) : 0x201C;
    bool opens = false;
    switch (before) {
    case '\t':
    case kLineFeed:
    case ' ':
    case 0x00A0:
    case '(':
    case '{':
    case '[':
    case 0x2018:
    case 0x201C:
    case 0:
        opens = true;
        break;
    default:
        break;
    }
    if (changed)
        *changed = true;
    if (typed == '"')
        return opens ? 0x201C : 0x201D;
    return opens ? 0x2018 : 0x2019;
}

// ---------------------------------------------------------------------------
// Delete

SInt32 CTextView::BackspaceStart(SInt32 start) {
    PEView* pane = GetActivePEView();
    SInt32 from = PreviousVisibleOffset(start);
    // Keeps a surrogate pair whole. With a pair at 4 and 5 and the caret at 6, the step back lands
    // on 5 and this moves it to 4.
    if (from > 0 && IsLowSurrogate(CharAt(from)) && IsHighSurrogate(CharAt(from - 1)))
        --from;
    // Zero-width characters go with the visible one before them.
    while (from > 0) {
        // Line feeds, blanks, control characters and surrogate halves end the search before
        // anything is measured; a half measured alone says nothing about the width of its pair.
        const UniChar c = CharAt(from);
        if (c == kLineFeed || c == '\t' || c == kFormFeed || c == ' ' || c < 0x20 || IsLowSurrogate(c) ||
            IsHighSurrogate(c))
            break;
        // A unit with some width is the visible one, and the deletion starts there. With "e" at 3
        // and a combining accent of width 0 at 4, Delete from 5 goes back to 3 and takes both.
        if (PEMeasureText(pane, &c, 1) != 0)
            break;
        from = PreviousVisibleOffset(from);
    }
    return std::max<SInt32>(from, 0);
}

// Moves *from back to the previous tab stop when only white space lies between the line start and
// the caret. In all other cases *from stays as it is, which tells DeleteBackward to delete an
// ordinary character.
void CTextView::DeleteIndentationToTabStop(SInt32 start, SInt32* from) {
    const SInt32 lineStart = GetLineStart(start);
    if (lineStart >= start)
        return;
    const SInt32 tab = std::max<SInt16>(GetTabWidth(), 1);
    SInt32 width = 0;
    bool allTabs = true;
    for (SInt32 i = lineStart; i < start; ++i) {
        const UniChar c = CharAt(i);
        if (!IsWhiteSpaceUnit(c) || c == kLineFeed)
            return;
        allTabs = allTabs && c == '\t';
        // A tab counts as a full tab width wherever it stands, here and in the loop that takes the
        // width off again; the two must agree for the comparison with the target.
        width += c == '\t' ? tab : 1;
    }
    if (allTabs)
        return;
    // Subtracting 1 makes a width that is already on a stop go back a whole one. With a tab width
    // of 4, 6 columns give target 4 and remove 2 spaces, and 8 columns also give 4 and remove 4.
    const SInt32 target = ((width - 1) / tab) * tab;
    SInt32 at = start;
    while (at > lineStart && width > target) {
        --at;
        width -= CharAt(at) == '\t' ? tab : 1;
    }
    // Removing a tab can overshoot the target. Two spaces and a tab at width 4 make 6 with target
    // 4, but dropping the tab leaves 2, so *from is not touched.
    if (width == target)
        *from = at;
}

// Deletes by sending a backspace to the engine, after selecting the range unless plainBackspace
// says that the caret alone will do. With newUndoStep false the deletion joins the newest step.
OSErr CTextView::DeleteRange(SInt32 from, SInt32 to, bool newUndoStep, bool plainBackspace) {
    OSErr result = noErr;
    PerformWithSelectionHidden(true, [&]() -> void* {
        PEView* pane = GetActivePEView();
        if (!plainBackspace)
            PESetSelection(pane, from, to, true, false);
        if (newUndoStep) {
            if (!PrepareUndoForSelection(kTypingUndo)) {
                result = userCanceledErr;
                return nullptr;
            }
        } else if (TextUndoStep* step = fTextStorage->GetNewestUndoStep(); step && step->rangeStart == to) {
            // The deletion reaches back from the very start of the step's range, into text that
            // the step has not saved. If the range starts at 10 and Delete takes 9 to 10, that
            // unit goes in front of the saved text. It must be read before the backspace removes
            // it.
            std::vector<UniChar> deleted(size_t(to - from));
            SInt32 copied = 0;
            PEGetText(fTextStorage->GetRecord(), from, to - from, deleted.data(), to - from, &copied);
            if (step->PrependSavedText(deleted.data(), copied) != noErr) {
                result = memFullErr;
                return nullptr;
            }
        }
        TypeChar(8);
        ExtendUndoRangeToSelection();
        return nullptr;
    });
    return result;
}

OSErr CTextView::DeleteBackward(UInt32 modifiers, bool* changed) {
    if (changed)
        *changed = false;
    if (!CanModifyText())
        return noErr;
    const bool modified = (modifiers & (controlKey | optionKey | cmdKey)) != 0;
    // A Delete with Control, Option or Command starts its own undo step, even in the middle of a
    // run of typing.
    const bool newUndoStep = modified || !CanExtendTypingUndo();
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    const bool line = IsLineModifier(modifiers, false), word = IsWordModifier(modifiers, false);
    SInt32 from = start, to = end;
    if (start != end) {
        // A placeholder takes the white space before it, and an argument
        // separator (the comma and the white space before the comma).
        const SInt32 length = end - start;
        // The minimum of 4 stops "<#>" from matching, where the same "#" would count for both the
        // opening and the closing mark.
        if (length >= 4 && CharAt(start) == '<' && CharAt(start + 1) == '#' && CharAt(end - 2) == '#' &&
            CharAt(end - 1) == '>') {
            while (from > 0 && IsWhiteSpaceUnit(CharAt(from - 1)) && CharAt(from - 1) != kLineFeed)
                --from;
            // In "f(a, <#b#>" the space is skipped first, then the comma is taken, so deleting the
            // placeholder leaves "f(a". Line feeds stop both loops, so the deletion stays on the
            // placeholder's line.
            if (from > 0 && CharAt(from - 1) == ',') {
                --from;
                while (from > 0 && IsWhiteSpaceUnit(CharAt(from - 1)) && CharAt(from - 1) != kLineFeed)
                    --from;
            }
        }
    } else if (modifiers & controlKey) {
        from = FindWordStartBefore(start, true, true);
    } else if (word && line) {
        from = 0;
    } else if (word) {
        from = FindWordStartBefore(start, true, false);
    } else if (line) {
        const SInt32 lineStart = GetLineStart(start);
        // At a line start there is nothing left of the caret on the line, so the unit before it
        // goes instead. At offset 0 the range stays empty and the check below returns.
        from = lineStart < start ? lineStart : std::max<SInt32>(start - 1, 0);
    } else {
        from = start;
        // The indentation gets the first try. If it declines, from still equals start and
        // BackspaceStart decides.
        if (fDeleteIndentationToTabStop)
            DeleteIndentationToTabStop(start, &from);
        if (from == start)
            from = BackspaceStart(start);
    }
    if (from >= to)
        return noErr;
    // The engine's own backspace is enough only for one unit before a caret with no collapsed
    // folds. A surrogate pair, a run with zero-width characters or a fold makes the range longer
    // and has to be selected first.
    const bool plain = start == end && !modified && from == start - 1 && !ActiveGroup()->hasCollapsedFolds;
    const OSErr err = DeleteRange(from, to, newUndoStep, plain);
    if (err == noErr) {
        if (changed)
            *changed = true;
        fArrowInfo.anchor = -1;
    }
    return err;
}

OSErr CTextView::DeleteForward(UInt32 modifiers, bool* changed) {
    if (changed)
        *changed = false;
    if (!CanModifyText())
        return noErr;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    if (start != end) {
        ScrollSelectionIntoView(false, false);
        // Passing no modifiers makes both delete keys treat a selection alike, including the extra
        // white space and comma taken with a placeholder.
        return DeleteBackward(0, changed);
    }
    if (end >= TextLength())
        return noErr;
    // Control counts only when the setting is on. Otherwise it is masked out, so that the line and
    // word tests below see the key as if Control were not held.
    const bool camel = (modifiers & controlKey) && Pref(CFSTR("Editor_ControlArrowCamelCase"));
    const UInt32 effective = (modifiers & controlKey) && !camel ? modifiers & ~UInt32(controlKey) : modifiers;
    const bool line = IsLineModifier(effective, false), word = IsWordModifier(effective, false);
    SInt32 to = end;
    if (camel) {
        to = FindWordEndAfter(end, true, true);
    } else if (line && word) {
        to = TextLength();
    } else if (line) {
        const SInt32 lineEnd = GetLineEnd(end);
        // At the end of a line the next unit is taken, so the key still deletes something there.
        to = lineEnd > end ? lineEnd : std::min<SInt32>(end + 1, TextLength());
    } else if (word) {
        to = FindWordEndAfter(end, true, false);
    } else {
        to = NextCharacterOffset(end);
        // If the step landed between the halves of a pair, the low half is added. With a pair at 4
        // and 5 and the caret at 4, the end moves from 5 to 6.
        if (to < TextLength() && IsHighSurrogate(CharAt(end)) && IsLowSurrogate(CharAt(to)))
            ++to;
    }
    to = std::min(to, TextLength());
    if (to <= end)
        return noErr;
    // Unlike DeleteBackward, this prepares a step for each press and never extends the one before.
    // It comes before the range is selected, and passes the caret as the selection belonging to
    // the step.
    if (!PrepareUndo(kTypingUndo, end, to, start, end))
        return userCanceledErr;
    PerformWithSelectionHidden(true, [&]() -> void* {
        PESetSelection(GetActivePEView(), end, to, true, false);
        DeleteSelection();
        ExtendUndoRangeToSelection();
        return nullptr;
    });
    ScrollSelectionIntoView(false, false);
    if (changed)
        *changed = true;
    return noErr;
}

// ---------------------------------------------------------------------------
// Return and Tab

void CTextView::InsertLineBreak(bool invertAutoIndent) {
    // Prepares no undo of its own: the caller must have a step ready, as OpenLine does, and extend
    // its range afterwards.
    SInt32 p = 0;
    GetSelection(&p, nullptr);
    PERec* record = fTextStorage->GetRecord();
    const SInt32 l = PEFindLineStart(p, record);
    // Equal flags mean no indenting for this key: the setting is off and not inverted, or on and
    // inverted. At the line start there is no indentation before the caret to copy.
    if (fAutoIndent == invertAutoIndent || p == l) {
        TypeChar(kLineFeed);
        return;
    }
    std::vector<UniChar> chars{kLineFeed};
    // Stops at the caret as well as at the first other character. With the caret after 2 of 4
    // leading spaces, only 2 are copied.
    for (SInt32 i = l; i < p && SInt32(chars.size()) <= kMaxAutoIndent && IsSpaceOrTab(CharAt(i)); ++i)
        chars.push_back(CharAt(i));
    PEView* pane = GetActivePEView();
    PEInsert(chars.data(), SInt32(chars.size()), false, false, pane);
    if (!fTrimWhitespaceWhenAutoIndenting)
        return;
    SInt32 caret = 0;
    GetSelection(&caret, nullptr);
    SInt32 after = caret;
    // Blanks that followed the caret have moved to the new line and would add to the copied
    // indentation. Breaking "    a  b" after the "a" would leave 6 spaces before "b"; trimming the
    // 2 old ones leaves 4.
    while (after < TextLength() && IsSpaceOrTab(CharAt(after)))
        ++after;
    if (after == caret)
        return;
    std::vector<UniChar> trimmed(size_t(after - caret));
    SInt32 copied = 0;
    PEGetText(record, caret, after - caret, trimmed.data(), after - caret, &copied);
    // The blanks are deleted outside the range the step was prepared for, so they are added to its
    // saved text while they can still be read.
    if (TextUndoStep* step = fTextStorage->GetNewestUndoStep())
        step->AppendSavedText(trimmed.data(), copied);
    PESetSelection(pane, caret, after, true, false);
    PEDeleteSelection(pane);
}

SInt32 CTextView::GetSpacesToNextTabStop() {
    SInt32 p = 0;
    GetSelection(&p, nullptr);
    const SInt32 tab = std::max<SInt16>(GetTabWidth(), 1);
    // A tab jumps to the next multiple of the tab width. With width 4, "a", a tab and "b" give
    // columns 1, 4 and 5, and the result is 3. A caret already on a stop gets a full tab width.
    SInt32 column = 0;
    for (SInt32 i = GetLineStart(p); i < p; ++i)
        column = CharAt(i) == '\t' ? (column / tab + 1) * tab : column + 1;
    return std::min<SInt32>(tab - column % tab, kSpaceBufferLength);
}

// Shifts the selected lines one tab right, or left by one tab or one tab
// width of spaces, as one "Shift" step, and selects the lines.
static OSStatus ShiftLines(CTextView* view, bool right) {
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    PERec* record = view->GetTextStorage()->GetRecord();
    const SInt32 first = PEFindLineStart(start, record);
    // A selection that ends exactly at a line start does not include that next line. A caret, or
    // an end inside a line, takes the line up to its end.
    SInt32 last = end > start && PEFindLineStart(end, record) == end ? end : PEFindLineEnd(end, record);
    if (last < first)
        last = first;
    std::vector<UniChar> old(size_t(last - first));
    SInt32 copied = 0;
    PEGetText(record, first, last - first, old.data(), last - first, &copied);
    const SInt32 tab = std::max<SInt16>(view->GetTabWidth(), 1);
    std::vector<UniChar> shifted;
    bool atLineStart = true;
    for (SInt32 i = 0; i < copied; ++i) {
        // Empty lines are passed over, so shifting right adds no tab to them.
        if (atLineStart && old[size_t(i)] != kLineFeed) {
            if (right) {
                shifted.push_back('\t');
            } else if (old[size_t(i)] == '\t') {
                // Clearing the flag limits the removal to one tab per line: two leading tabs
                // become one.
                atLineStart = false;
                continue;
            } else {
                SInt32 removed = 0;
                // Leaves i on the first unit to keep, which may be the line feed of a line made
                // only of spaces. The line-start flag is therefore worked out again from that unit
                // below.
                while (i < copied && removed < tab && old[size_t(i)] == ' ') {
                    ++i;
                    ++removed;
                }
                if (i >= copied)
                    break;
            }
        }
        atLineStart = old[size_t(i)] == kLineFeed;
        shifted.push_back(old[size_t(i)]);
    }
    const OSStatus err =
        view->ReplaceRangeWithChars(shifted.data(), SInt32(shifted.size()), first, last, kShiftUndo, false);
    // The new end comes from the shifted text, since its length differs from the old range by what
    // was added or removed.
    if (err == noErr)
        view->SetSelection(first, first + SInt32(shifted.size()), -1, true, true);
    return err;
}

// Returns true on every path, so the key counts as handled even when the text can't be changed or
// the undo preparation is refused.
bool CTextView::TabIndentSelection(UInt32 modifiers) {
    if (!CanModifyText())
        return true;
    if (!(modifiers & optionKey) && Pref(CFSTR("AllowTabToIndentText")) &&
        SelectionFitsLines(kFitsSeveralHardLines | kFitsLineBreakCounts)) {
        // Shift Right, or Left with the Shift key, as the menu commands send it.
        const UInt32 shift = (modifiers & shiftKey) ? kCmdShiftLeft : kCmdShiftRight;
        // A status of -1, also used when no sender is installed, means the command was not taken
        // and the lines are shifted here. Any other status ends the key, with an alert if it is an
        // error.
        if (const int status = sTextCommandSender ? sTextCommandSender(this, shift) : -1; status != -1) {
            if (status != noErr)
                ShowErrorAlert(status);
            return true;
        }
        ShiftLines(this, !(modifiers & shiftKey));
        MarkDirty();
        return true;
    }
    bool expand = fAutoExpandTabs;
    if (modifiers & controlKey)
        expand = !expand;
    // Option as the only modifier forces a real tab, whatever the setting. Together with Control
    // this test fails and the inverted setting stands.
    if ((modifiers & (cmdKey | shiftKey | optionKey | controlKey)) == optionKey)
        expand = false;
    const UniChar tab = '\t';
    const UniChar* chars = expand ? SpaceBuffer() : &tab;
    const SInt32 count = expand ? GetSpacesToNextTabStop() : 1;
    if (InsertIntoEachRange(chars, count)) {
        MarkDirty();
        return true;
    }
    if (!CanExtendTypingUndo() && !PrepareUndoForInsert(kTypingUndo, chars, count, false))
        return true;
    PEInsert(chars, count, false, false, GetActivePEView());
    ExtendUndoRangeToSelection();
    AdjustScrollBars(false);
    ScrollSelectionIntoView(false, false);
    MarkDirty();
    return true;
}

// ---------------------------------------------------------------------------
// Insertion and replacement

OSStatus CTextView::InsertCharsWithColumn(const UniChar* chars, SInt32 length, CFStringRef undoKind, bool select,
                                          bool column) {
    // A null pointer is accepted with length 0, which is what an empty string may hand over.
    if (!chars && length > 0)
        return paramErr;
    OSStatus result = noErr;
    PerformWithSelectionHidden(true, [&]() -> void* {
        PEView* pane = GetActivePEView();
        std::vector<std::pair<SInt32, SInt32>> carets;
        bool caretsUsable = false;
        if (select && column) {
            CRangeList* copy = nullptr;
            if (OSErr err = PECopySelectionRanges(pane, &copy); err != noErr || !copy) {
                result = err;
                return nullptr;
            }
            // The copied range list belongs to the caller; the smart pointer frees it on every way
            // out.
            std::unique_ptr<CRangeList> ranges(copy);
            caretsUsable = true;
            SInt32 firstLength = -1;
            for (SInt32 i = 0; i < ranges->GetCount(); ++i) {
                SInt32 s = 0, e = 0;
                ranges->GetRange(i, &s, &e);
                if (firstLength < 0)
                    firstLength = e - s;
                else if (e - s != firstLength) {
                    // The caret arithmetic needs ranges of one length. With mixed lengths no
                    // carets are set afterwards, and the selection stays as the insertion leaves
                    // it.
                    caretsUsable = false;
                    break;
                }
                // Each caret is worked out in advance for the text after insertion. Replacing 0 to
                // 1 and 10 to 11 with 3 units gives d = 2, so the carets are 1 + 2 = 3 and 11 + 4
                // = 15: each range also shifts by the growth of those before it.
                const SInt32 d = length - firstLength;
                const SInt32 caret = e + (i + 1) * d;
                carets.emplace_back(caret, caret);
            }
        }
        // A view that isn't modifiable still accepts the insertion when the caller gives an undo
        // kind and there is a document.
        if (!fModifiable && (!undoKind || !fDocument)) {
            result = errAENotModifiable;
            return nullptr;
        }
        if (undoKind && !PrepareUndoForInsert(undoKind, chars, length, column)) {
            result = userCanceledErr;
            return nullptr;
        }
        // Read before the insertion moves the selection; the inserted text is selected from this
        // offset afterwards.
        SInt32 selStart = 0, top = 0;
        GetSelection(&selStart, nullptr, &top);
        result = PEInsert(chars, length, false, column, pane);
        if (undoKind) {
            // The step was prepared before the insertion, so a failure has to take it away again
            // or Undo would offer a change that never happened.
            if (result != noErr)
                fTextStorage->DiscardLastUndo();
            else
                ExtendUndoRangeToSelection();
        } else if (result == noErr) {
            MarkDirty();
        }
        if (result != noErr)
            return nullptr;
        AdjustScrollBars(false);
        if (select && !column) {
            SetSelection(selStart, selStart + length, top, true, true);
        } else if (select && caretsUsable && !carets.empty()) {
            CRangeList ranges;
            for (const auto& [s, e] : carets)
                ranges.AddRange(s, e);
            PESetSelectionRanges(pane, &ranges);
        }
        return nullptr;
    });
    return result;
}

OSStatus CTextView::InsertChars(const UniChar* chars, SInt32 length, CFStringRef undoKind, bool select) {
    return InsertCharsWithColumn(chars, length, undoKind, select, false);
}

OSStatus CTextView::InsertText(CFStringRef text, CFStringRef undoKind, bool select) {
    if (!text)
        return paramErr;
    StStringCharacters chars(text);
    return InsertCharsWithColumn(chars.Get(), chars.Length(), undoKind, select, false);
}

OSStatus CTextView::InsertTextAsColumn(CFStringRef text, CFStringRef undoKind, bool select) {
    if (!text)
        return paramErr;
    StStringCharacters chars(text);
    return InsertCharsWithColumn(chars.Get(), chars.Length(), undoKind, select, true);
}

OSStatus CTextView::PasteText(CFStringRef text, bool select) {
    if (!text)
        return noErr;
    // The null kind means no undo step is prepared here, and InsertCharsWithColumn marks the
    // document dirty itself.
    const OSStatus err = InsertText(text, nullptr, select);
    if (err == noErr)
        ScrollSelectionIntoView(true, false);
    return err;
}

OSStatus CTextView::ReplaceRangeWithChars(const UniChar* chars, SInt32 length, SInt32 start, SInt32 end,
                                          CFStringRef undoKind, bool select) {
    if (!chars && length > 0)
        return paramErr;
    OSStatus result = noErr;
    PerformWithSelectionHidden(false, [&]() -> void* {
        // The storage receives the undo kind along with the replacement, so no step is prepared or
        // extended in this method.
        result = fTextStorage->Replace(chars, length, start, end, undoKind, GetActivePEView());
        return nullptr;
    });
    if (result == noErr && select)
        SetSelection(start, start + length, -1, false, false);
    if (result == noErr)
        AdjustScrollBars(false);
    return result;
}

OSStatus CTextView::ReplaceRange(CFStringRef text, SInt32 start, SInt32 end, CFStringRef undoKind, bool select) {
    if (!text)
        return paramErr;
    StStringCharacters chars(text);
    return ReplaceRangeWithChars(chars.Get(), chars.Length(), start, end, undoKind, select);
}

OSErr CTextView::Undo() { return ShowUndoneOrRedone(fTextStorage->Undo(GetActivePEView())); }

OSErr CTextView::Redo() { return ShowUndoneOrRedone(fTextStorage->Redo(GetActivePEView())); }

// After an undo or a redo that took place, the selection comes into view.
OSErr CTextView::ShowUndoneOrRedone(OSErr err) {
    // When nothing was undone or redone the view stays where it is, and the error goes back to the
    // caller unchanged.
    if (err == noErr) {
        SInt32 start = 0;
        GetSelection(&start, nullptr);
        ScrollSelectionIntoView(false, !IsOffsetVisible(start));
        AdjustScrollBars(false);
    }
    return err;
}

// ---------------------------------------------------------------------------
// Visible offsets and lines

SInt32 CTextView::PreviousVisibleOffset(SInt32 offset) {
    PEView* pane = GetActivePEView();
    SInt32 previous = std::max<SInt32>(offset - 1, 0);
    if (pane->group->hasCollapsedFolds) {
        // The range of the one unit before the offset is widened over any fold it touches, so a
        // step back goes to the start of a collapsed fold instead of into it.
        SInt32 foldStart = previous, foldEnd = offset;
        PEExtendRangeOverFolds(pane, &foldStart, &foldEnd);
        previous = foldStart;
    }
    return previous;
}

SInt32 CTextView::NextVisibleOffset(SInt32 offset) {
    PEView* pane = GetActivePEView();
    // Without folds the offset itself comes back, not the one after it. The method only moves an
    // offset out of a fold; a caller that wants to advance has to do so first.
    if (!pane->group->hasCollapsedFolds)
        return offset;
    SInt32 start = offset, end = offset;
    PEExtendRangeOverFolds(pane, &start, &end);
    return end;
}

SInt32 CTextView::SkipWhitespaceBackward(SInt32 offset) {
    if (offset <= 0 || offset >= TextLength())
        return offset;
    const UniChar here = CharAt(offset);
    if (here == kLineFeed || (here == kFormFeed && fTextStorage->GetRecord()->formFeedBreaks))
        return offset;
    // From a line start the search may go on into the line before, as happens where a long line
    // wraps. A line feed is not a blank, so the loop below still stops at one.
    SInt32 limit = GetLineStart(offset);
    if (limit == offset && offset > 0)
        limit = GetLineStart(offset - 1);
    while (offset > limit && IsBlank(CharAt(offset - 1)))
        offset = PreviousVisibleOffset(offset);
    return offset;
}

SInt32 CTextView::GetHardLineEnd(SInt32 offset) { return PEFindLineEnd(offset, fTextStorage->GetRecord()); }

// Works from the start of the selection, while MoveToHardLineEnd works from its end; both leave a
// caret.
void CTextView::MoveToHardLineStart() {
    SInt32 start = 0;
    GetSelection(&start, nullptr);
    const SInt32 p = PEFindLineStart(start, fTextStorage->GetRecord());
    SetSelection(p, p, -1, false, true);
    ScrollSelectionIntoView(false, false);
}

void CTextView::MoveToHardLineEnd() {
    SInt32 end = 0;
    GetSelection(nullptr, &end);
    const SInt32 p = GetHardLineEnd(end);
    SetSelection(p, p, -1, false, true);
    ScrollSelectionIntoView(false, false);
}

// ---------------------------------------------------------------------------
// Balancing

namespace {

// How far back the opener of a typed closing delimiter is looked for.
constexpr SInt32 kBalanceSearchLimit = 1 << 20;
// The pause while the opener shows: half the key-repeat delay, at most 0.375 s.
constexpr auto kFlashPause = std::chrono::milliseconds(250);

// Returns 0 for anything that is not a closer. FlashMatchingOpener and FindMatchingOpener use that
// as their test for whether there is anything to balance.
UniChar OpenerOf(UniChar closer) {
    switch (closer) {
    case ')':
        return '(';
    case '}':
        return '{';
    case ']':
        return '[';
    case 0x2019:
        return 0x2018;
    case 0x201D:
        return 0x201C;
    default:
        return 0;
    }
}

}  // namespace

// Walks back counting closers of the same kind. In "(a(b))" from offset 5, the closer at 4 raises
// the depth to 1, the opener at 2 lowers it to 0, and the opener at 0 matches. Other kinds of
// bracket are ignored. The result is -1 if nothing matches within the search limit.
SInt32 CTextView::FindMatchingOpener(SInt32 closer) {
    const UniChar close = CharAt(closer);
    const UniChar open = OpenerOf(close);
    if (!open)
        return -1;
    SInt32 depth = 0;
    const SInt32 limit = std::max<SInt32>(0, closer - kBalanceSearchLimit);
    for (SInt32 i = closer - 1; i >= limit; --i) {
        const UniChar c = CharAt(i);
        if (c == close) {
            ++depth;
        } else if (c == open) {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return -1;
}

void CTextView::FlashOpener(SInt32 opener, SInt32 caret) {
    PEView* pane = GetActivePEView();
    SInt32 top = 0;
    GetSelection(nullptr, nullptr, &top);
    SInt32 start = opener, end = opener + 1;
    // An opener hidden in a collapsed fold can't be shown by itself, so the selection widens to
    // the fold.
    PEExtendRangeOverFolds(pane, &start, &end);
    fFlashingBalance = true;
    SetSelection(start, end, -1, false, true);
    // The sleep below blocks this thread, so the highlight must be drawn now or it would not
    // appear during the pause.
    if (GetViewManager())
        DrawImmediately();
    std::this_thread::sleep_for(kFlashPause);
    fFlashingBalance = false;
    // Puts back both the caret and the top position read at the beginning, since showing the
    // opener may have scrolled the view. The flag is already cleared by then.
    SetSelection(caret, caret, top, true, true);
}

void CTextView::FlashMatchingOpener(UniChar typed, bool quoteReplaced) {
    // A 0x2019 made from a typed straight quote is often an apostrophe with no opener, so it is
    // neither flashed nor reported. One typed directly is still checked.
    if (!fBalanceWhileTyping || (typed == 0x2019 && quoteReplaced) || !OpenerOf(typed))
        return;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    if (start <= 0)
        return;
    const SInt32 opener = FindMatchingOpener(start - 1);
    if (opener >= 0)
        FlashOpener(opener, end);
    else
        ReportMissingOpener(CharAt(end - 1));
}

namespace {

// The marks around a character in a message, never of its own kind.
std::pair<UniChar, UniChar> MarksAround(UniChar c) {
    if (c == 0x2018 || c == 0x2019)
        return {u'"', u'"'};
    if (c == 0x201C || c == 0x201D)
        return {u'\'', u'\''};
    return {0x201C, 0x201D};
}

}  // namespace

void CTextView::ReportMissingOpener(UniChar closer) {
    if (closer == 0)
        return;
    constexpr SInt16 kMessageList = 205;
    constexpr SInt16 kNoOpenerItem = 3;
    // The format takes three strings in this order: opening mark, character, closing mark. If the
    // resource is absent no message appears.
    ObjectRef<CFStringRef> format = Adopt(CFStringCreateFromStringListResource(nullptr, kMessageList, kNoOpenerItem));
    if (format.IsNull())
        return;
    const auto [open, close] = MarksAround(closer);
    auto single = [](UniChar c) { return Adopt(CFStringCreateWithCharacters(nullptr, &c, 1)); };
    ObjectRef<CFStringRef> before = single(open), character = single(closer), after = single(close);
    ObjectRef<CFStringRef> message = Adopt(
        CFStringCreateWithFormat(nullptr, nullptr, format.Get(), before.Get(), character.Get(), after.Get()));
    ShowStatusBezelForMessage(message.Get(), CView::GetWindow());
}

// ---------------------------------------------------------------------------
// Line commands

void CTextView::OpenLine() {
    SInt32 p = 0, end = 0;
    GetSelection(&p, &end);
    // Collapses the selection to its start so that the line break is inserted there and does not
    // replace the selected text.
    SetSelection(p, p, -1, false, true);
    // The caret is already collapsed, so the former selection, p to end, is passed for the step to
    // keep.
    if (!PrepareUndo(kTypingUndo, p, p, p, end))
        return;
    InsertLineBreak(false);
    ExtendUndoRangeToSelection();
    // The caret returns to before the new break only after the undo range has been extended,
    // because that call reads the selection.
    SetSelection(p, p, -1, false, true);
}

// Pages by sending the page-up (11) or page-down (12) key code through HandleKeyDown, then moves
// the caret if needed. Returns false, with the caret untouched, when the top line did not change.
bool CTextView::PageMovesCaret(bool up) {
    PEView* pane = GetActivePEView();
    const SInt32 before = pane->topLine;
    OSStatus status = noErr;
    HandleKeyDown(UInt16(up ? 11 : 12), 0, &status);
    const SInt32 after = pane->topLine;
    if (after == before)
        return false;
    const SInt32 n = GetVisibleLineCount(fActivePEView);
    // Paging up aims at the last visible line, paging down at the first. With 40 visible lines, a
    // page up that brings the top to 61 aims at 61 + 39 = 100. A line past the end gives -1 and
    // the caret stays.
    const SInt32 targetLine = up ? after + n - 1 : after;
    const SInt32 target = targetLine < GetLineCount() ? GetLineOffset(targetLine) : -1;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    // After a scroll of less than a full page the caret may still be in view, and then it keeps
    // its place.
    const bool stays = std::abs(after - before) < n && IsOffsetVisible(up ? start : end);
    if (!stays && target >= 0)
        SetSelection(target, target, -1, false, true);
    return true;
}
