// CTextView: the cursor movements behind the arrow keys (by character, word,
// sub-word, display line, page and document), with and without extending
// the selection, and the word boundaries the delete keys share.
//
// Every movement computes the new start, end and caret flag from the current
// ones and updates the anchor and the desired column; the key handler sets
// the selection.

#include "textview/CTextView.h"

#include "CoreServices/Events.h"
#include "foundation/CPrefManager.h"
#include "textengine/WordCharacters.h"

#include <algorithm>
#include <vector>

namespace {

// Works out where the caret or selection goes for an arrow key. The Move methods rewrite the
// caller's start, end and caret flag, while fArrowInfo carries the fixed end (anchor) and the
// desired column from one key press to the next; -1 in either means not set. In soft-wrapped text
// one offset can be drawn in two places: a false caret flag means the end of the upper line, true
// the start of the lower one. The word finders return offsets without touching the selection and
// stay within a single display line per call.
constexpr UniChar kLineFeed = 0x0A;
constexpr UniChar kFormFeed = 0x0C;
constexpr UniChar kFoldPlaceholder = 0x2026;

bool IsBlank(UniChar c) { return c == ' ' || c == '\t' || c == kFormFeed; }
bool IsBlankOrBreak(UniChar c) { return IsBlank(c) || c == kLineFeed; }
bool IsDigit(UniChar c) { return c >= '0' && c <= '9'; }
// Falls back to A to Z when the system's uppercase set can't be had.
bool IsUpper(UniChar c) {
    InitWordCharacterSets();
    CFCharacterSetRef upper = GetUppercaseLetterSet();
    return upper ? CFCharacterSetIsCharacterMember(upper, c) : (c >= 'A' && c <= 'Z');
}
// The fold placeholder is never part of a word, so a word scan stops at it.
bool IsWord(UniChar c) { return c != kFoldPlaceholder && IsWordCharacter(c); }
// Defined by exclusion: a word character that is no capital, digit or underscore. Letters without
// case therefore count as lower case, and the sub-word scans don't get stuck on them.
bool IsLower(UniChar c) { return IsWord(c) && !IsUpper(c) && !IsDigit(c) && c != '_'; }
bool IsHighSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// Steps over a collapsed fold or a surrogate pair as if it were one character. With a fold from 5
// to 20, offset 5 leads to 20. At the end of the text it returns the length.
SInt32 CTextView::NextCharacterOffset(SInt32 offset) {
    PEView* pane = GetActivePEView();
    SInt32 next = std::min(offset + 1, TextLength());
    if (pane->group->hasCollapsedFolds) {
        SInt32 foldStart = 0, foldEnd = 0;
        if (PEGetCollapsedFoldAt(pane, offset, &foldStart, &foldEnd))
            next = std::max(next, foldEnd);
    }
    // The step would land between the two halves of a pair, so it takes one unit more.
    if (next < TextLength() && IsLowSurrogate(CharAt(next)) && IsHighSurrogate(CharAt(next - 1)))
        ++next;
    return next;
}

// ---------------------------------------------------------------------------
// Word boundaries

CTextView::WordPatternSearch CTextView::sWordPatternSearch = nullptr;

// The search function is static, so one setting serves all views; null turns language-defined
// words off.
void CTextView::SetWordPatternSearch(WordPatternSearch search) { sWordPatternSearch = search; }

// A language that defines its own words: backwards, the start of the last
// match in [from, to), forwards the end of the first, or the offset the
// movement started from without a match. False when the language at the
// selection start has no pattern (or nothing can search one).
bool CTextView::FindLanguageWord(SInt32 from, SInt32 to, bool backwards, bool forDeletion, SInt32* found) {
    if (!sWordPatternSearch || to < from)
        return false;
    SInt32 selectionStart = 0, selectionEnd = 0;
    GetSelection(&selectionStart, &selectionEnd);
    // The language comes from the selection start and not from the searched range, which matters
    // in a document that mixes languages.
    const OSType language = fTextStorage->GetLanguageCodeAtOffset(selectionStart);
    constexpr SInt32 kBackwardWordPattern = 10, kForwardWordPattern = 11;
    NSString* pattern = FindLanguageModule(language)->CopyLinePattern(
        backwards ? kBackwardWordPattern : kForwardWordPattern, language, forDeletion);
    if (!pattern)
        return false;
    std::vector<UniChar> text(static_cast<size_t>(to - from));
    SInt32 copied = 0;
    PEGetText(fTextStorage->GetRecord(), from, to - from, text.data(), to - from, &copied);
    SInt32 matchStart = 0, matchEnd = 0;
    // Matches are relative to the copied text, so from is added back. For the range 100 to 120, a
    // backward match at 12 to 18 gives 112 and a forward match at 3 to 8 gives 108.
    const bool matched = sWordPatternSearch(reinterpret_cast<CFStringRef>(pattern), text.data(), copied, backwards,
                                            &matchStart, &matchEnd);
    *found = !matched ? (backwards ? to : from) : from + (backwards ? matchStart : matchEnd);
    return true;
}

// Returns the offset where a move or deletion to the left ends. Offsets outside the text are
// clamped first, and 0 stays 0.
SInt32 CTextView::FindWordStartBefore(SInt32 offset, bool forDeletion, bool subWord) {
    offset = std::clamp<SInt32>(offset, 0, TextLength());
    if (offset == 0)
        return 0;
    SInt32 boundary = GetLineStart(offset);
    // At a line start the search range is the previous line; otherwise there would be nothing to
    // scan.
    if (boundary == offset)
        boundary = GetLineStart(offset - 1);
    // Sub-word movement bypasses the language's own pattern and uses the character rules below.
    if (SInt32 found = 0; !subWord && FindLanguageWord(boundary, offset, true, forDeletion, &found))
        return found;
    SInt32 i = offset;
    if (IsBlankOrBreak(CharAt(i - 1))) {
        SInt32 j = i;
        while (j > boundary && IsBlankOrBreak(CharAt(j - 1)))
            --j;
        // One space between words is passed together with the word before it, except when
        // deleting. In "foo bar" offset 4 moves to 0 but deletes back to 3. With two spaces,
        // offset 5 stops at 3 in both cases.
        const bool singleSpace = i - j == 1 && j > boundary && CharAt(j) == ' ';
        if (!singleSpace || forDeletion)
            return j;
        i = j;
    }
    const UniChar c = CharAt(i - 1);
    if (IsWord(c)) {
        if (!subWord) {
            while (i > boundary && IsWord(CharAt(i - 1)))
                --i;
            return i;
        }
        // A run of digits is a sub-word of its own.
        if (IsDigit(c)) {
            while (i > boundary && IsDigit(CharAt(i - 1)))
                --i;
            return i;
        }
        // Trailing underscores belong to the sub-word before them. Then comes a lower-case run
        // with at most one capital in front, or else a run of capitals: in "fooBar_" offset 7 goes
        // past the underscore to 6, past "ar" to 4, and takes the B to end at 3.
        while (i > boundary && CharAt(i - 1) == '_')
            --i;
        const SInt32 lowerEnd = i;
        while (i > boundary && IsLower(CharAt(i - 1)))
            --i;
        if (i < lowerEnd) {
            if (i > boundary && IsUpper(CharAt(i - 1)))
                --i;
        } else {
            while (i > boundary && IsUpper(CharAt(i - 1)))
                --i;
        }
        return i == offset ? std::max<SInt32>(offset - 1, boundary) : i;
    }
    if (IsBlankOrBreak(c))
        return i;
    // Other characters form a run of their own: in "a += b" offset 4 goes back to 2.
    while (i > boundary && !IsWord(CharAt(i - 1)) && !IsBlankOrBreak(CharAt(i - 1)))
        --i;
    return i;
}

// The counterpart of FindWordStartBefore, looking to the right. At or beyond the end of the text
// it returns the length.
SInt32 CTextView::FindWordEndAfter(SInt32 offset, bool forDeletion, bool subWord) {
    const SInt32 length = TextLength();
    offset = std::clamp<SInt32>(offset, 0, length);
    if (offset >= length)
        return length;
    PEView* pane = GetActivePEView();
    SInt32 boundary = GetLineEnd(offset);
    // At a line's end the range runs to the next line's start, or to the end of the text on the
    // last line. It covers at least one character, so the scans below can move on.
    if (boundary == offset) {
        const SInt32 next = PEGetLineIndex(pane, offset, true) + 1;
        boundary = next < PEGetLineCount(pane) ? PEGetLineOffset(pane, next) : length;
        boundary = std::max(boundary, std::min(offset + 1, length));
    }
    if (SInt32 found = 0; !subWord && FindLanguageWord(offset, boundary, false, forDeletion, &found))
        return found;
    SInt32 i = offset;
    if (IsBlankOrBreak(CharAt(i))) {
        SInt32 j = i;
        while (j < boundary && IsBlankOrBreak(CharAt(j)))
            ++j;
        // Going right, the single space must be followed by a word character. In "foo bar" offset
        // 3 moves to 7, through the word, but deletes just to 4.
        const bool singleSpace = j - i == 1 && CharAt(i) == ' ' && j < boundary && IsWord(CharAt(j));
        if (!singleSpace || forDeletion)
            return j;
        i = j;
    }
    const UniChar c = CharAt(i);
    if (IsWord(c)) {
        if (!subWord) {
            while (i < boundary && IsWord(CharAt(i)))
                ++i;
            return i;
        }
        if (IsDigit(c)) {
            while (i < boundary && IsDigit(CharAt(i)))
                ++i;
            return i;
        }
        const SInt32 upperStart = i;
        while (i < boundary && IsUpper(CharAt(i)))
            ++i;
        // The last capital of a longer run starts the next sub-word if a lower-case letter
        // follows. In "HTMLView" the run ends at 5, and the result is 4, before the V.
        if (i - upperStart >= 2 && i < boundary && IsLower(CharAt(i)))
            return i - 1;
        // A single capital is joined by the lower-case letters after it, and then by trailing
        // underscores: "foo_bar" from 0 gives 4.
        while (i < boundary && IsLower(CharAt(i)))
            ++i;
        while (i < boundary && CharAt(i) == '_')
            ++i;
        return i == offset ? std::min(offset + 1, boundary) : i;
    }
    while (i < boundary && !IsWord(CharAt(i)) && !IsBlankOrBreak(CharAt(i)))
        ++i;
    return i == offset ? std::min(offset + 1, length) : i;
}

// ---------------------------------------------------------------------------
// Left and right

void CTextView::MoveLeft(UInt32 modifiers, SInt32* start, SInt32* end, bool* caretFlag) {
    // Shift moves the free end and keeps the anchor; without it both ends go to the target, and a
    // plain press on a range collapses it to its start.
    const bool line = IsLineModifier(modifiers, false), word = IsWordModifier(modifiers, false);
    const bool shift = (modifiers & shiftKey) != 0;
    const bool caret = *start == *end;
    const SInt32 b = GetLineStart(*start);
    SInt32 lineProbe = -1;
    if (caret && IsSoftWrapped() && *start == b && b > 0) {
        // The first press at a wrap inside a word just redraws the caret at the end of the upper
        // line. The offset stays the same, so nothing else needs updating.
        if (*caretFlag && !(modifiers & (cmdKey | optionKey | shiftKey)) && !IsBlankOrBreak(CharAt(b - 1))) {
            *caretFlag = false;
            return;
        }
        // The caret is drawn at the upper line's end although its offset belongs to the lower
        // line. Probing one character back finds the line the user sees: at a wrap at 80, offset
        // 79 leads to the upper line's start.
        if (!*caretFlag && line)
            lineProbe = b - 1;
    }
    *caretFlag = false;
    // A sideways move forgets the desired column, so the next up or down measures it afresh.
    fArrowInfo.desiredH = -1;
    const SInt32 anchor = fArrowInfo.anchor;
    const bool startIsAnchor = *start == anchor;
    // If the start is the anchor the end moves, otherwise the start does. This lets a selection
    // shrink as well as grow.
    SInt32* moving = shift && startIsAnchor ? end : start;
    auto moveEnds = [&](SInt32 target) {
        if (shift) {
            *moving = target;
        } else {
            *start = *end = target;
        }
    };
    if (modifiers & controlKey) {
        if (shift)
            *moving = FindWordStartBefore(*moving, false, true);
        else
            *start = *end = FindWordStartBefore(*start, false, true);
    } else if (line || word) {
        const SInt32 from = lineProbe >= 0 ? lineProbe : *moving;
        moveEnds(line ? GetLineStart(from) : FindWordStartBefore(from, false, false));
    } else if (shift) {
        SInt32 target = std::max<SInt32>(PreviousVisibleOffset(*moving), 0);
        // Steps off the second half of a surrogate pair, so a character is never split.
        if (target > 0 && IsLowSurrogate(CharAt(target)) && IsHighSurrogate(CharAt(target - 1)))
            --target;
        *moving = target;
    } else if (caret) {
        SInt32 target = std::max<SInt32>(PreviousVisibleOffset(*start), 0);
        if (target > 0 && IsLowSurrogate(CharAt(target)) && IsHighSurrogate(CharAt(target - 1)))
            --target;
        *start = *end = target;
    } else {
        *end = *start;
    }
    // The moving end may have passed the anchor. Selecting from anchor 10 to 14 and moving to 6
    // gives 10 and 6, which are swapped to 6 and 10, and the anchor stays 10.
    if (*start > *end)
        std::swap(*start, *end);
    if (*start == *end)
        fArrowInfo.anchor = -1;
    else if (*start != anchor)
        fArrowInfo.anchor = *end;
    *caretFlag = true;
}

// Mirrors MoveLeft, with extra work at soft wraps, where the end of one line and the start of the
// next share an offset.
void CTextView::MoveRight(UInt32 modifiers, SInt32* start, SInt32* end, bool* caretFlag) {
    const bool line = IsLineModifier(modifiers, false), word = IsWordModifier(modifiers, false);
    const bool shift = (modifiers & shiftKey) != 0;
    const bool caret = *start == *end;
    const SInt32 length = TextLength();
    if (IsSoftWrapped() && *end == GetLineStart(*end) && *end > 0) {
        if (caret) {
            const bool atHardEnd = *end == length || CharAt(*end) == kLineFeed;
            // The caret already stands at the end of its line, so a move to the line's end has
            // nothing to do.
            if (line && (atHardEnd || !*caretFlag))
                return;
            // The reverse of the first step in MoveLeft: the caret goes from the upper line's end
            // to the lower line's start without changing its offset.
            if (!(modifiers & (cmdKey | optionKey | shiftKey | controlKey)) && !*caretFlag) {
                *caretFlag = true;
                return;
            }
        } else if (line && *end != fArrowInfo.anchor) {
            // The free end is already at the wrap that closes its line; going on would take in the
            // next line.
            return;
        }
    }
    *caretFlag = false;
    fArrowInfo.desiredH = -1;
    const SInt32 anchor = fArrowInfo.anchor;
    const bool endIsAnchor = *end == anchor;
    SInt32* moving = shift && endIsAnchor ? start : end;
    SInt32* other = moving == start ? end : start;
    bool otherMoved = false;
    auto moveTo = [&](SInt32 target) {
        if (!shift) {
            *start = *end = target;
            return;
        }
        // Keeps start before end when the moving start reaches the anchor. With 10 to 14 selected,
        // anchor 14 and target 20, the result is 14 to 20.
        if (moving == start && target >= *other) {
            // The moving start met the anchor: the other end moves instead.
            *start = *other;
            *end = target;
            otherMoved = true;
        } else {
            *moving = target;
        }
    };
    if (modifiers & controlKey) {
        moveTo(FindWordEndAfter(shift ? *moving : *end, false, true));
    } else if (line || word) {
        const SInt32 from = shift ? *moving : *end;
        // A range that ends on a line start covers text of the line above, so the lookup goes one
        // character back: 0 to 80, with a line starting at 80, asks for the end of the line
        // holding 79.
        if (line)
            moveTo(GetLineEnd(!caret && from > *start ? from - 1 : from));
        else
            moveTo(FindWordEndAfter(from, false, false));
    } else if (shift) {
        *moving = std::min(NextCharacterOffset(*moving), length);
    } else if (caret) {
        // Remembers the character being passed, because its matching opener is what gets flashed
        // after the move.
        const SInt32 passed = *end;
        *start = *end = std::min(NextCharacterOffset(*end), length);
        CPrefManager* prefs = CPrefManager::Shared();
        if (passed < length && prefs && prefs->GetBoolean(CFSTR("FlashBalancePointsWhenNavigating"))) {
            const SInt32 opener = FindMatchingOpener(passed);
            if (opener >= 0)
                FlashOpener(opener, *end);
        }
    } else {
        *start = *end;
    }
    // A single step can jump a whole fold and overshoot the anchor. Both ends then meet at the
    // larger offset.
    if (*end < *start)
        *start = *end = std::max(*start, *end);
    if (*start == *end)
        fArrowInfo.anchor = -1;
    else if (*end != anchor)
        fArrowInfo.anchor = *start;
    *caretFlag = true;
    // Extending to the end of a wrapped line leaves out the blanks before the wrap: an end of 80
    // with a space at 79 becomes 79. The loop doesn't go back beyond the selection start.
    if (line && !otherMoved && IsSoftWrapped() && *end < length && CharAt(*end) != kLineFeed &&
        *end == GetLineStart(*end)) {
        const SInt32 lineStart = GetLineStart(*end - 1);
        while (*end > lineStart && *end > *start && IsBlank(CharAt(*end - 1)))
            --*end;
        if (caret || !shift)
            *start = std::min(*start, *end);
    }
    // At a wrap inside a word the caret is drawn at the upper line's end, and the next plain press
    // to the right turns the flag. After a blank or a break it goes on the lower line at once.
    if (*start == *end)
        *caretFlag = *end == 0 || *end == length || IsBlankOrBreak(CharAt(*end - 1));
}

// ---------------------------------------------------------------------------
// Up and down

void CTextView::MoveUp(UInt32 modifiers, SInt32* start, SInt32* end, bool* caretFlag) {
    PEView* pane = GetActivePEView();
    const bool page = IsWordModifier(modifiers, true), document = IsLineModifier(modifiers, true);
    const bool shift = (modifiers & shiftKey) != 0;
    const SInt32 anchor = fArrowInfo.anchor;
    const bool caret = *start == *end;
    // With a caret both ends are equal, so moving and fixed come out the same.
    const SInt32 moving = *start == anchor ? *end : *start;
    const SInt32 fixed = moving == *start ? *end : *start;
    const SInt32 L = PEGetLineIndex(pane, moving, caret ? *caretFlag : true);
    // Measured on the first vertical move and then kept, so that passing through a short line
    // doesn't lose the original column.
    if (fArrowInfo.desiredH < 0)
        fArrowInfo.desiredH = PEOffsetToPixel(pane, moving, caret ? *caretFlag : true);
    SInt32 target = 0;
    bool flag = true;
    if (document) {
        target = 0;
        fArrowInfo.desiredH = 0;
    } else {
        SInt32 targetLine = 0;
        if (page) {
            const SInt32 top = pane->topLine;
            targetLine = L == top ? std::max<SInt32>(L - (GetVisibleLineCount(fActivePEView) - 1), 0) : top;
        } else {
            targetLine = L - 1;
        }
        // From the first line there is no line above, so the caret goes to the start of the text.
        if (targetLine < 0 || (!page && (L == 0 || PEGetLineCount(pane) <= 1))) {
            target = 0;
        } else {
            PEPixelToOffset(pane, targetLine, fArrowInfo.desiredH, &target, &flag);
        }
    }
    // Sorting by minimum and maximum lets the selection turn over at its fixed end: 30 to 50 with
    // anchor 30 and target 20 becomes 20 to 30.
    if (shift && !caret) {
        *start = std::min(fixed, target);
        *end = std::max(fixed, target);
    } else if (shift) {
        *start = std::min(*start, target);
        *end = std::max(fixed, target);
    } else {
        *start = *end = target;
    }
    // The end that isn't the target becomes the anchor for the next extension.
    fArrowInfo.anchor = *start == *end ? -1 : (target == *start ? *end : *start);
    *caretFlag = flag;
}

// Mirrors MoveUp towards the end of the text.
void CTextView::MoveDown(UInt32 modifiers, SInt32* start, SInt32* end, bool* caretFlag) {
    PEView* pane = GetActivePEView();
    const bool page = IsWordModifier(modifiers, true), document = IsLineModifier(modifiers, true);
    const bool shift = (modifiers & shiftKey) != 0;
    const SInt32 anchor = fArrowInfo.anchor;
    const bool caret = *start == *end;
    const SInt32 moving = caret ? *end : (*end == anchor ? *start : *end);
    const SInt32 fixed = moving == *end ? *start : *end;
    const SInt32 length = TextLength();
    const SInt32 L = PEGetLineIndex(pane, moving, caret ? *caretFlag : true);
    const SInt32 count = PEGetLineCount(pane);
    if (fArrowInfo.desiredH < 0)
        fArrowInfo.desiredH = PEOffsetToPixel(pane, moving, caret ? *caretFlag : true);
    SInt32 target = length;
    bool flag = true;
    if (document) {
        fArrowInfo.desiredH = 0;
        flag = false;
    } else {
        SInt32 targetLine = L + 1;
        if (page) {
            const SInt32 v = GetVisibleLineCount(fActivePEView);
            const SInt32 last = pane->topLine + v - 1;
            targetLine = L == last ? L + (v - 1) : last;
        } else if (!caret && !shift && moving == PEGetLineOffset(pane, L) && moving > 0) {
            targetLine = L;  // a range that ends at a line start moves down to that line
        }
        // On the last line the caret goes to the end of the text, whatever the desired column.
        if (!page && L >= count - 1) {
            target = length;
            flag = false;
        } else {
            // A page move can aim past the last line, so the index is limited before the engine is
            // asked for an offset.
            targetLine = std::min(targetLine, count - 1);
            PEPixelToOffset(pane, targetLine, fArrowInfo.desiredH, &target, &flag);
        }
    }
    if (shift) {
        *start = std::min(fixed, target);
        *end = std::max(fixed, target);
    } else {
        *start = *end = target;
    }
    fArrowInfo.anchor = *start == *end ? -1 : (target == *end ? *start : *end);
    *caretFlag = flag;
}
