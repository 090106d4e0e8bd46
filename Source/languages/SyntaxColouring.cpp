/*
 * Colours a segment of text as it is drawn. The drawing hook takes the storage, folds and
 * highlights from the layout and calls ColourTextSegment. That walks the segment run by run: a run
 * of a special kind is painted whole, while plain code, or text without a run, is cut into words
 * that are looked up one at a time. The highlighted ranges are painted last, over the result.
 * Colours go out through a painter callback in segment offsets, whereas runs, folds and highlights
 * use text offsets, so fStart is added or subtracted at each crossing.
 */
#include "languages/SyntaxColouring.h"

#include "languages/CPlugInLanguageModule.h"
#include "languages/RunArray.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CTextStorage.h"
#include "textengine/PERec.h"
#include "textengine/PERecViewState.h"
#include "textengine/PEViewGroup.h"
#include "textengine/VisibleTextIterator.h"

#include <algorithm>
#include <array>

namespace {

NSString* const kCodeRunKind = NSSTR("com.orvane.xqlm.code");
NSString* const kEmbeddedStartRunKind = NSSTR("com.orvane.xqlm.embedded-start");
NSString* const kIndexedSymbolRunKind = NSSTR("com.orvane.xqlm.indexed-symbol");
// In UTF-16 units. A word of exactly this length is still looked up; a longer one is left
// uncoloured.
constexpr SInt32 kLongestWord = 257;

// The word-character table of the language last coloured.
struct WordTable {
    // One entry for each possible UTF-16 unit, so a UniChar can index the table without a range
    // check.
    std::array<UInt8, 65536> entries{};
    OSType language = 0;
    bool filled = false;
};
WordTable& SharedWordTable() {
    static WordTable table;
    return table;
}

// 'a' marks an ordinary word unit. '<' marks one that can only begin a word, and '>' one that may
// stand anywhere in it.
bool IsWordEntry(UInt8 entry) { return entry == 'a' || entry == '<' || entry == '>'; }

// Serves one call of ColourTextSegment: it keeps a reference to the caller's painter and borrowed
// pointers, so it must not outlive that call. fModule is null when the storage's module is of
// another class, and Colour then paints nothing.
class SegmentColourer {
public:
    SegmentColourer(CTextStorage* storage, SInt32 segmentStart, SInt32 length, CFSetRef indexedSymbols,
                    const SegmentPainter& paint, const CFoldList* collapsedFolds)
        : fStorage(storage),
          fRecord(storage->GetRecord()),
          fStart(segmentStart),
          fLength(length),
          fSymbols(indexedSymbols),
          fPaint(paint),
          fFolds(collapsedFolds),
          fModule(dynamic_cast<CPlugInLanguageModule*>(storage->GetLanguageModule())) {}

    void Colour() {
        const OSType language = fStorage->GetLanguageCode();
        if (!fModule || language == 0 || language == 'null' || !(fModule->GetFeatures() & kXQLMColorsSyntax) ||
            fLength <= 0)
            return;
        RunArray** runs = fStorage->GetRunArraySlot();
        const SInt32 textLength = fStorage->GetTextLength();
        // v is an offset in the segment. Each pass colours up to the end of a run or of the
        // segment and moves v there.
        for (SInt32 v = 0; v < fLength;) {
            // Before any runs exist the index is -1, and the segment is treated as plain code of
            // the storage's language.
            SInt32 index = *runs ? RunArrayFindRunAtOffset(runs, fStart + v) : -1;
            XQLMRunRec found{};
            const XQLMRunRec* run = nullptr;
            if (index >= 0) {
                found = (*runs)->at(index);
                run = &found;
            }
            // An embedded-start run gives way to the run behind it. As run points at found,
            // overwriting found is enough to switch, and the test below then checks the new run's
            // bounds.
            if (run && run->kind && run->kind->isEqualToString(kEmbeddedStartRunKind) && index + 1 < (*runs)->count())
                found = (*runs)->at(index + 1);
            const bool inside = run && run->length >= 1 && run->start <= fStart + v && fStart + v < run->start + run->length;
            if (inside) {
                CPlugInLanguageModule* module = ModuleOf(run->language);
                // The run's end as a segment offset. For a segment of 20 units at 100 and a run
                // [90, 130), it is 30, cut to 20.
                const SInt32 end = std::min(fLength, run->start + run->length - fStart);
                if (run->kind && !run->kind->isEqualToString(kCodeRunKind)) {
                    fPaint(v, end - v, module->GetColorForRunKind(run->kind), false);
                } else {
                    // The bounds of the whole run are passed, not those of the segment, so a word
                    // broken by a segment edge can still be read in full.
                    ColourWords(v, end, run->language, module, run->start, run->start + run->length);
                }
                v = end;
            } else {
                const SInt32 end = std::min(fLength, textLength - fStart);
                ColourWords(v, end, language, fModule, 0, textLength);
                // When the segment starts at or behind the end of the text, end is not past v;
                // jumping to fLength is what ends the loop.
                v = end > v ? end : fLength;
            }
        }
    }

private:
    // A run may be in another language than its text. If no module is known for that language, the
    // storage's own module stands in.
    CPlugInLanguageModule* ModuleOf(OSType language) {
        if (language == fModule->GetLanguageCode())
            return fModule;
        CPlugInLanguageModule* other = XQLanguageMap::sharedLanguageMap()->moduleForCode(language);
        return other ? other : fModule;
    }

    UniChar UnitAt(SInt32 offset) const { return PEGetCharacter(fRecord, offset); }

    // The words of [v, e) of the segment, in a run [runStart, runEnd) of the text.
    void ColourWords(SInt32 v, SInt32 e, OSType language, CPlugInLanguageModule* module, SInt32 runStart,
                     SInt32 runEnd) {
        WordTable& table = SharedWordTable();
        // The table is refilled when the language changes, so a segment alternating between two
        // languages fills it again at each switch.
        if (!table.filled || table.language != language) {
            module->CopyWordCharacters(table.entries.data(), language);
            table.language = language;
            table.filled = true;
        }
        // The end of what has been dealt with in this stretch; no word is painted in front of it.
        SInt32 paintedTo = v;
        for (SInt32 p = v; p < e;) {
            if (!IsWordEntry(table.entries[UnitAt(fStart + p)])) {
                ++p;
                continue;
            }
            // Where the word begins: at a "<", else back over the word units
            // of the visible text (a collapsed fold ends the word).
            SInt32 begin = fStart + p;
            if (table.entries[UnitAt(begin)] != '<') {
                VisibleTextIterator back(fRecord, fFolds, begin);
                // Previous comes last in the condition, so the iterator moves only while the
                // limits allow. Going back 257 units and adding the unit at p makes 258, already
                // too long. Any part of an overlong word is therefore rejected as well, instead of
                // its tail being taken for a keyword.
                while (back.GetOffset() > runStart && fStart + p - back.GetOffset() < kLongestWord && back.Previous()) {
                    if (back.AtFoldStart() || back.GetOffset() < runStart ||
                        !IsWordEntry(table.entries[back.GetCharacter()]))
                        break;
                    begin = back.GetOffset();
                    // The "<" belongs to the word and begins it, so the search stops after taking
                    // it in.
                    if (table.entries[back.GetCharacter()] == '<')
                        break;
                }
            }
            // The word forwards through the visible text: word units and
            // ">", a "<" only at its start.
            std::u16string word;
            VisibleTextIterator forth(fRecord, fFolds, begin);
            SInt32 at = begin;
            // Collects up to 258 units, one more than allowed, so that the length test below can
            // tell an overlong word from one that just fits.
            while (at < runEnd && SInt32(word.size()) <= kLongestWord && !forth.AtFoldStart()) {
                const UniChar unit = forth.GetCharacter();
                const UInt8 entry = table.entries[unit];
                // A second "<" starts a new word: where "<" has the entry '<' and letters have
                // 'a', "a<b" is read as "a" and then "<b".
                if (!IsWordEntry(entry) || (entry == '<' && at != begin))
                    break;
                word += char16_t(unit);
                forth.Next();
                at = forth.GetOffset();
            }
            const SInt32 wordEnd = at - fStart;
            if (!word.empty() && SInt32(word.size()) <= kLongestWord) {
                NSString* text = NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(word.data()),
                                                                word.size());
                // Keywords win over indexed symbols: a word in both gets the keyword's kind.
                NSString* kind = module->LookUpKeyword(text);
                if (!kind && fSymbols && CFSetContainsValue(fSymbols, text))
                    kind = kIndexedSymbolRunKind;
                if (kind) {
                    // The word may begin before the segment or end behind it. If "return" starts
                    // two units before the segment, begin - fStart is -2, and painting starts at 0
                    // with the "t".
                    const SInt32 from = std::max(begin - fStart, paintedTo);
                    const SInt32 to = std::min(wordEnd, fLength);
                    if (to > from)
                        fPaint(from, to - from, module->GetColorForRunKind(kind), false);
                }
            }
            // Moves on by at least one unit even when the word came out empty or ended before p,
            // as at a collapsed fold; otherwise the loop would stand still.
            paintedTo = std::max(wordEnd, p + 1);
            p = paintedTo;
        }
    }

    CTextStorage* fStorage;
    const PERec* fRecord;
    SInt32 fStart;
    SInt32 fLength;
    CFSetRef fSymbols;
    const SegmentPainter& fPaint;
    const CFoldList* fFolds;
    CPlugInLanguageModule* fModule;
};

// A range that crosses just one edge of the segment is left out: for a segment [100, 150), [90,
// 160) and [110, 120) are painted but [90, 120) is not. Painting is forced because the plain
// colour has to replace colours already set.
void PaintHighlights(SInt32 segmentStart, SInt32 length, const std::vector<SegmentHighlight>& highlights,
                     NSColor* plainColor, const SegmentPainter& paint) {
    const SInt32 segmentEnd = segmentStart + length;
    for (const SegmentHighlight& range : highlights) {
        if (range.end <= range.start)
            continue;
        // Stopping here relies on the ranges being sorted by start, as HighlightsOf delivers them.
        if (range.start >= segmentEnd)
            break;
        if (range.start <= segmentStart && range.end >= segmentEnd)
            paint(0, length, plainColor, true);
        else if (range.start >= segmentStart && range.end <= segmentEnd)
            paint(range.start - segmentStart, range.end - range.start, plainColor, true);
    }
}

// The ranges the layout keeps in the plain colour that reach into the
// segment, by start: the range list's up to the first behind the segment,
// then the view's highlighted ranges.
std::vector<SegmentHighlight> HighlightsOf(const PELineLayoutContext* layout, SInt32 length) {
    std::vector<SegmentHighlight> highlights;
    const SInt32 segmentEnd = layout->textOffset + length;
    if (const CRangeList* list = layout->highlightRanges) {
        SInt32 first = 0, count = 0;
        list->FindRanges(layout->textOffset, segmentEnd, &first, &count, false);
        // Starts one range before the first one found, so a neighbour reaching in from the left is
        // considered too. If it does not reach in, PaintHighlights passes over it.
        for (SInt32 i = std::max(first - 1, SInt32(0)), n = list->GetCount(); i < n; ++i) {
            SInt32 start = 0, end = 0;
            list->GetRange(i, &start, &end);
            if (start >= segmentEnd)
                break;
            highlights.push_back({start, end});
        }
    }
    for (const PEHighlightedRange& range : layout->highlighted)
        if (range.start != kPENoHighlightedRange && range.length > 0)
            highlights.push_back({range.start, range.start + range.length});
    // Two sources were joined, so they are sorted again for the early stop in PaintHighlights.
    std::stable_sort(highlights.begin(), highlights.end(),
                     [](const SegmentHighlight& a, const SegmentHighlight& b) { return a.start < b.start; });
    return highlights;
}

void DrawSegmentHook(const UniChar*, SInt32 length, PEView*, PELineLayoutContext* layout) {
    if (!layout || !layout->record)
        return;
    // The cast relies on the record's refCon holding its CTextStorage; any other pointer there
    // would be misread.
    auto* storage = static_cast<CTextStorage*>(layout->record->refCon);
    if (!storage)
        return;
    const CFoldList* folds = layout->pane && layout->pane->group ? &layout->pane->group->collapsedFolds : nullptr;
    // No indexed symbols are passed, so words drawn through this hook are coloured as keywords
    // alone.
    ColourTextSegment(
        storage, layout->textOffset, length, nullptr, HighlightsOf(layout, length), layout->plainTextColor,
        [layout](SInt32 start, SInt32 count, NSColor* color, bool force) {
            PEColorLayoutRange(layout, color, layout->textOffset + start, count, force);
        },
        folds);
}

}  // namespace

void ColourTextSegment(CTextStorage* storage, SInt32 segmentStart, SInt32 length, CFSetRef indexedSymbols,
                       const std::vector<SegmentHighlight>& highlights, NSColor* plainColor,
                       const SegmentPainter& paint, const CFoldList* collapsedFolds) {
    if (!storage)
        return;
    // The runs must be painted first, or keyword colours would cover the highlighted ranges again.
    SegmentColourer(storage, segmentStart, length, indexedSymbols, paint, collapsedFolds).Colour();
    PaintHighlights(segmentStart, length, highlights, plainColor, paint);
}

void InstallSyntaxColouringForNewStorages() { CTextStorage::SetDefaultSegmentDrawingHook(&DrawSegmentHook); }

// Sets the hook for one existing storage. No redraw is asked for, so text already on screen keeps
// its look until it is next drawn.
void InstallSyntaxColouring(CTextStorage* storage) {
    if (storage && storage->GetRecord())
        storage->GetRecord()->views.hooks.drawTextSegment = &DrawSegmentHook;
}
