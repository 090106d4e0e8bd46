/*
 * Carries out typing, pasting and deleting at one or several selection ranges, and finds word
 * boundaries. PEKey and PEDeleteSelection end in PEInsert, which turns the selection into a list
 * of replacements and gives them to Apply. The replacements are all worked out against the text as
 * it stands before the first change, and Apply depends on that. It changes the text from back to
 * front and then sets the new carets.
 */
#include "textengine/PEEditing.h"

#include "textengine/PELineLayout.h"
#include "textengine/WordCharacters.h"

#include <algorithm>
#include <vector>

namespace {

// Replaces [start, end) with text; an empty range inserts and an empty text deletes.
struct Piece {
    SInt32 start, end;
    std::u16string text;
};

// Splits at line feeds, carriage returns and pairs of the two, which count as one break. A final
// break adds an empty line, so "a\r\nb\n" gives "a", "b" and "". There is at least one line even
// for empty input, which the modulo in PEInsert relies on.
std::vector<std::u16string> LinesOf(const UniChar* chars, SInt32 length) {
    std::vector<std::u16string> lines;
    SInt32 begin = 0;
    // The loop runs one step past the last unit to store the text after the last break.
    for (SInt32 i = 0; i <= length; ++i)
        if (i == length || chars[i] == '\n' || chars[i] == '\r') {
            lines.emplace_back(reinterpret_cast<const char16_t*>(chars) + begin, static_cast<size_t>(i - begin));
            if (i < length && chars[i] == '\r' && i + 1 < length && chars[i + 1] == '\n')
                ++i;
            begin = i + 1;
        }
    return lines;
}

// Applies the replacements back to front and puts a caret after each.
OSErr Apply(PEView* pane, std::vector<Piece>& pieces) {
    // Both loops below need ascending order: the first so that a change leaves the offsets still
    // to be used alone, the second so that the shift adds up.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
    OSErr err = noErr;
    for (auto it = pieces.rbegin(); it != pieces.rend() && err == noErr; ++it)
        err = PEReplaceRange(pane->record, it->start, it->end, reinterpret_cast<const UniChar*>(it->text.data()),
                             static_cast<SInt32>(it->text.size()));
    // Replacements made before the failure are not undone here, and the selection is not set.
    if (err != noErr)
        return err;
    CRangeList carets;
    // Merging is off because carets can meet: deleting [2, 4) and [4, 6) puts both at 2.
    carets.SetMerge(false);
    // The shift is the growth caused by earlier pieces. Replacing [2, 4) with "abc" puts a caret
    // at 5 and makes the shift 1; inserting "x" at 10 then puts one at 10 + 1 + 1 = 12.
    SInt32 shift = 0;
    for (const Piece& piece : pieces) {
        SInt32 at = piece.start + shift + static_cast<SInt32>(piece.text.size());
        carets.AddRange(at, at);
        shift += static_cast<SInt32>(piece.text.size()) - (piece.end - piece.start);
    }
    if (carets.GetCount() == 1) {
        SInt32 at = 0;
        carets.GetRange(0, &at, nullptr);
        PESetSelection(pane, at, at, false, false);
        return noErr;
    }
    return PESetSelectionRanges(pane, &carets);
}

// A rectangle of lines from the caret at offset.
std::vector<Piece> ColumnFromCaret(PEView* pane, SInt32 caret, SInt32 selEnd, const std::vector<std::u16string>& lines) {
    PERec* record = pane->record;
    SInt32 firstLine = PEGetHardLineOfOffset(record, caret);
    SInt32 column = PEGetColumnOfOffset(pane, caret);
    SInt32 count = PECountHardLines(record);
    std::vector<Piece> pieces;
    for (size_t k = 0; k < lines.size(); ++k) {
        SInt32 line = firstLine + static_cast<SInt32>(k);
        // The selected text is replaced by the first line; the lines after it are pure insertions.
        if (k == 0) {
            pieces.push_back({caret, selEnd, lines[0]});
            continue;
        }
        if (line >= count) {
            // Below the text: new lines, padded out to the column.
            SInt32 end = PEGetTextLength(record);
            // All remaining lines go into one piece at the end of the text. With column 4 and "ab"
            // and "cd" left over, it holds a break, four spaces, "ab", a break, four spaces and
            // "cd".
            Piece piece{end, end, u""};
            for (size_t j = k; j < lines.size(); ++j)
                piece.text += u"\n" + std::u16string(static_cast<size_t>(column), u' ') + lines[j];
            pieces.push_back(std::move(piece));
            break;
        }
        SInt32 at = PEGetOffsetOfColumn(pane, line, column);
        SInt32 reached = PEGetColumnOfOffset(pane, at);
        std::u16string text = lines[k];
        // A line that ends before the column is padded: reaching 5 of 8 adds three spaces. If the
        // position falls short elsewhere in the line, no spaces are added.
        if (reached < column && at == PEFindLineEnd(at, record))
            text.insert(0, static_cast<size_t>(column - reached), u' ');
        pieces.push_back({at, at, std::move(text)});
    }
    return pieces;
}

}  // namespace

OSErr PEInsert(const UniChar* chars, SInt32 length, bool, bool column, PEView* pane) {
    if (!pane || !pane->group || length < 0 || (!chars && length > 0))
        return paramErr;
    const CSelRanges& selection = pane->group->selection;
    SInt32 selStart = 0, selEnd = 0;
    PEGetSelection(pane, &selStart, &selEnd, nullptr);
    bool single = selection.GetCount() <= 1;
    if (length == 0 && single && selStart == selEnd)
        return noErr;
    // The pieces are complete before Apply runs, because the edits can change the selection they
    // are read from.
    void* result = PEPerformWithSelectionHidden(pane, true, [&]() -> void* {
        std::vector<Piece> pieces;
        std::u16string all(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
        if (single && !column) {
            pieces.push_back({selStart, selEnd, all});
        } else if (single) {
            pieces = ColumnFromCaret(pane, selStart, selEnd, LinesOf(chars, length));
        } else {
            std::vector<std::u16string> lines = LinesOf(chars, length);
            for (SInt32 i = 0; i < selection.GetCount(); ++i) {
                SInt32 s = 0, e = 0;
                selection.GetRange(i, &s, &e);
                pieces.push_back({s, e, column ? lines[static_cast<size_t>(i) % lines.size()] : all});
            }
        }
        return reinterpret_cast<void*>(static_cast<intptr_t>(Apply(pane, pieces)));
    });
    // The error code travels through the callback's pointer result; going by intptr_t keeps
    // negative codes intact.
    return static_cast<OSErr>(reinterpret_cast<intptr_t>(result));
}

OSErr PEDeleteSelection(PEView* pane) {
    if (!pane || !pane->group)
        return paramErr;
    SInt32 s = 0, e = 0;
    PEGetSelection(pane, &s, &e, nullptr);
    if (s == e && pane->group->selection.GetCount() <= 1)
        return noErr;
    // Replacing the selection with empty text is the deletion, so several ranges are handled as
    // well.
    return PEInsert(nullptr, 0, false, false, pane);
}

void PEKey(UniChar key, PERec* record) {
    if (!record)
        return;
    PEView* pane = record->views.focusPane ? record->views.focusPane : record->views.mainView;
    if (!pane || !pane->group)
        return;
    if (key == 8) {
        SInt32 s = 0, e = 0;
        PEGetSelection(pane, &s, &e, nullptr);
        // With a lone caret, the text before it is first selected and then deleted. Any other
        // selection goes directly to PEDeleteSelection.
        if (s == e && pane->group->selection.GetCount() <= 1) {
            if (s == 0)
                return;
            SInt32 from = s - 1;
            // A surrogate pair is removed as a whole: with the caret at 5 and a pair at 3 and 4,
            // from moves from 4 back to 3. Deleting one half would leave invalid UTF-16.
            UniChar low = PEGetCharacter(record, from), high = PEGetCharacter(record, from - 1);
            if (from > 0 && low >= 0xDC00 && low <= 0xDFFF && high >= 0xD800 && high <= 0xDBFF)
                --from;
            // Moves the start so that a fold is not cut through.
            PEExtendRangeOverFolds(pane, &from, nullptr);
            PESetSelection(pane, from, s, false, false);
        }
        PEDeleteSelection(pane);
        return;
    }
    UniChar typed = key == 10 ? UniChar('\n') : key;
    PEInsert(&typed, 1, false, false, pane);
}

// Returns the offset itself when the neighboring character is not part of a word. In "foo bar",
// offset 1 gives 3 forward and 0 backward, while 3 forward stays at 3.
SInt32 PEFindWordBoundary(SInt32 offset, bool forward, bool whiteSpaceOnly, PEView* pane) {
    if (!pane || !pane->record)
        return 0;
    PERec* record = pane->record;
    SInt32 length = PEGetTextLength(record);
    offset = std::clamp<SInt32>(offset, 0, length);
    // With whiteSpaceOnly, everything except the listed blanks and breaks counts as part of a
    // word, punctuation included.
    auto isWord = [&](UniChar c) {
        if (whiteSpaceOnly)
            return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0C || c == 0xA0 || c == 0x3000);
        return IsWordCharacter(c);
    };
    // Bounded by the line and a reach either side.
    constexpr SInt32 kReach = 65536;
    // Forward looks at the character at i, backward at the one before it. A run longer than the
    // reach ends at the limit, which bounds the work on very long words.
    SInt32 i = offset;
    if (forward) {
        SInt32 limit = std::min(length, offset + kReach);
        while (i < limit && isWord(PEGetCharacter(record, i)))
            ++i;
    } else {
        SInt32 limit = std::max<SInt32>(0, offset - kReach);
        while (i > limit && isWord(PEGetCharacter(record, i - 1)))
            --i;
    }
    return i;
}
