// Words of a text storage: counting and the word at a selection.

#include "textengine/CTextStorage.h"

#include "AppleEvents/AEDataModel.h"
#include "textengine/CountWordsInCharacters.h"
#include "textengine/WordCharacters.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

// How far from the gap a count looks for white space to split at.
constexpr SInt32 kSplitSearchLimit = 4096;

bool IsApostrophe(UniChar unit) { return unit == 0x27 || unit == 0x2019; }

bool IsSplitPoint(UniChar before) { return std::iswspace(static_cast<wint_t>(before)) != 0; }

}  // namespace

// The text lies in two parts around a gap. back is shifted by the gap length so that both parts
// are indexed by text offset: with the gap at 100 and 50 units long, offset 120 is text[170]. A
// range on one side of the gap is counted in place. A cancelled count answers 0.
SInt32 CTextStorage::CountWords(SInt32 start, SInt32 end, dispatch_semaphore_t cancel) {
    const PERec* record = fRecord;
    start = std::clamp(start, 0, record->textLength);
    end = std::clamp(end, start, record->textLength);
    const UniChar* front = record->text;
    const UniChar* back = record->text ? record->text + record->gapLength : nullptr;
    const SInt32 gap = record->gapStart;
    if (end <= gap)
        return static_cast<SInt32>(CountWordsInCharacters(front + start, static_cast<unsigned long>(end - start), cancel));
    if (start >= gap)
        return static_cast<SInt32>(CountWordsInCharacters(back + start, static_cast<unsigned long>(end - start), cancel));
    // The range spans the gap: split at white space on each side of it, so
    // that no word is cut, and count the piece around the gap from a copy.
    SInt32 left = gap;
    // In "hello world foo" with the gap at 9, left walks back to 6, just after a space, and right
    // goes on to 12. The pieces "hello ", "world " and "foo" are counted apart and give 3.
    while (left > start && gap - left < kSplitSearchLimit && !IsSplitPoint(front[left - 1]))
        --left;
    // No white space within the limit: the whole front part goes into the copy, which costs memory
    // but cuts no word.
    if (left > start && !IsSplitPoint(front[left - 1]))
        left = start;
    SInt32 right = gap;
    // While right equals gap, back[right - 1] would read a unit inside the gap, hence the test
    // before it.
    while (right < end && right - gap < kSplitSearchLimit && !(right > gap && IsSplitPoint(back[right - 1])))
        ++right;
    if (right < end && !(right > gap && IsSplitPoint(back[right - 1])))
        right = end;
    std::vector<UniChar> middle(static_cast<size_t>(right - left));
    PEGetText(record, left, right - left, middle.data(), right - left, nullptr);
    const struct {
        const UniChar* units;
        SInt32 length;
    } pieces[] = {{front + start, left - start}, {middle.data(), right - left}, {back + right, end - right}};
    UInt32 words = 0;
    for (const auto& piece : pieces) {
        bool cancelled = false;
        // Taking the signal uses it up, so a later piece would not see it. The count must end
        // here, and with 0 instead of a partial sum.
        words += CountWordsInCharacters(piece.units, static_cast<unsigned long>(piece.length), cancel, &cancelled);
        if (cancelled)
            return 0;
    }
    return static_cast<SInt32>(words);
}

// Gives the word as [start, end) and leaves both untouched on false. In "don't" at 0, offset 3 on
// the apostrophe gives [0, 5); the closing apostrophe of "dogs'" stays outside, having no word
// character after it.
bool CTextStorage::FindWordRange(SInt32 offset, SInt32* start, SInt32* end) const {
    const SInt32 length = fRecord->textLength;
    auto isWordAt = [&](SInt32 i) { return i >= 0 && i < length && IsWordCharacter(GetCharacter(i)); };
    // An apostrophe between two word characters belongs to the word.
    auto inWord = [&](SInt32 i) {
        return isWordAt(i) || (IsApostrophe(GetCharacter(i)) && isWordAt(i - 1) && isWordAt(i + 1));
    };
    offset = std::clamp(offset, 0, length);
    if (!inWord(offset))
        return false;
    SInt32 a = offset, b = offset;
    while (a > 0 && inWord(a - 1))
        --a;
    while (b < length && inWord(b))
        ++b;
    if (start)
        *start = a;
    if (end)
        *end = b;
    return true;
}

CFStringRef CTextStorage::CopyWordText(SInt32 mode, SInt32 selStart, SInt32 selEnd, SInt32* wordStart,
                                       SInt32* wordEnd, OSStatus* err) {
    const SInt32 length = fRecord->textLength;
    selStart = std::clamp(selStart, 0, length);
    selEnd = std::clamp(selEnd, selStart, length);
    SInt32 a = selStart, b = selEnd;
    bool found = false;
    // Only the ends are trimmed: selecting "(one, two)" gives "one, two".
    if (selEnd > selStart) {
        // A selection gives its word characters, without what surrounds them.
        while (a < b && !IsWordCharacter(GetCharacter(a)))
            ++a;
        while (b > a && !IsWordCharacter(GetCharacter(b - 1)))
            --b;
        found = b > a;
    } else {
        // With "word" at 0 and the insertion point at 4 before a space, nothing is found at 4;
        // mode 1 then tries 3 and gets [0, 4).
        found = FindWordRange(selStart, &a, &b);
        // At or around the insertion point: the word just before it too.
        if (!found && mode == 1 && selStart > 0)
            found = FindWordRange(selStart - 1, &a, &b);
    }
    if (!found) {
        if (err)
            *err = errAENoSuchObject;
        return nullptr;
    }
    if (wordStart)
        *wordStart = a;
    if (wordEnd)
        *wordEnd = b;
    return CopyTextRange(a, b - a, err);
}

// ---------------------------------------------------------------------------
// Spell checking

bool CTextStorage::MayCheckRunSpelling(OSType language, CFStringRef kind, SInt32 start, SInt32 length) const {
    // A language of 0 or 'null' means the run has none of its own, so the storage's module
    // decides.
    CLanguageModule* module = language != 0 && language != 'null' ? FindLanguageModule(language) : fModule;
    const UInt32 features = module->GetFeatures();
    // Such a module judges each run itself, and an error from it counts as a refusal. For other
    // modules only code runs need a feature flag; a null kind is not code.
    if (features & kXQLMFiltersRunsForSpellChecking) {
        OSErr err = noErr;
        return module->CanSpellCheckRun(language, kind, start, length, &err) && err == noErr;
    }
    const bool code = kind && CFStringCompare(kind, kXQLMCodeRunKind, 0) == kCFCompareEqualTo;
    return !code || (features & kXQLMCanSpellCheckCodeRuns) != 0;
}

// One refusing run is enough for false, even if the range touches just part of it; an empty range
// is allowed.
bool CTextStorage::MaySpellCheckRange(SInt32 start, SInt32 end) const {
    start = std::max<SInt32>(start, 0);
    end = std::min(end, fRecord->textLength);
    SInt32 offset = start;
    while (offset < end) {
        OSType language = 0;
        CFStringRef kind = nullptr;
        SInt32 runStart = 0, runLength = 0;
        if (!GetRunAtOffset(offset, &language, &kind, &runStart, &runLength) || runLength <= 0) {
            ++offset;  // text outside every run is prose
            continue;
        }
        if (!MayCheckRunSpelling(language, kind, runStart, runLength))
            return false;
        // Goes on at the end of the run, but by at least one unit, so the loop ends even if a run
        // reported lies before offset.
        offset = std::max(offset + 1, runStart + runLength);
    }
    return true;
}
