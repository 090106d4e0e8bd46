/*
 * Widens the pair first and end by walking the runs the host already holds; no text is rescanned
 * here. StdAdjustRunRange steps first back off runs that depend on the run before them, then picks
 * an adjustment by the language of the run it landed on. The helpers fetch runs by index through
 * the callbacks in CurrentScanState, so a StStdMessage must be alive during the call. They only
 * lower first and only raise end, and both go back into the block at the very end.
 */
#include "languages/builtin/StdRunRange.h"

#include "languages/builtin/BuiltInRunKinds.h"
#include "languages/builtin/BuiltInScannerTable.h"
#include "languages/builtin/StdScanState.h"

#include "textengine/CTextStorage.h"
#include "textengine/PERec.h"
#include "textengine/PEViewGroup.h"

#include <algorithm>
#include <initializer_list>

namespace {

using namespace BuiltInRunKinds;

struct RunView {
    OSType language = 0;
    NSString* kind = nullptr;
    SInt32 start = 0, length = 0;
};

RunView RunAt(SInt32 index) {
    RunView run;
    CurrentScanState().callbacks->getRun(index, &run.language, &run.kind, &run.start, &run.length);
    return run;
}

bool KindIn(NSString* kind, std::initializer_list<NSString*> kinds) {
    for (NSString* k : kinds)
        if (IsRunKind(kind, k))
            return true;
    return false;
}

// True for a run that continues something an earlier run opened, so scanning cannot begin at it.
// The kinds are tested against the run's own language, which in mixed documents may differ from
// the block's.
bool IsContinuationKind(const RunView& run) {
    if (IsRunKind(run.kind, kRunPostpreprocessor))
        return true;
    if (IsMarkupLanguage(run.language) || run.language == 'CSS ' || run.language == 'SCSS')
        return KindIn(run.kind, {kRunHtmlScriptData, kRunHtmlScriptEnd, kRunHtmlStyleData, kRunHtmlStyleEnd});
    if (run.language == 'Perl')
        return KindIn(run.kind, {kRunPerlGenericString, kRunPerlGenericDoubleString, kRunPerlInnerPod, kRunPerlOuterPod});
    if (run.language == 'GrpS' || run.language == 'GrpR')
        return KindIn(run.kind, {kRunGrepClassChars, kRunGrepClassEscape, kRunGrepClassMetasequence, kRunGrepPosixName});
    return false;
}

// Returns offset itself when it already stands at a line start. In "ab\ncd", offset 4 goes back to
// 3, while offset 2, the newline, belongs to the first line and gives 0.
SInt32 LineStartBefore(const ScanText& text, SInt32 offset) {
    while (offset > 0 && text[offset - 1] != '\n')
        --offset;
    return offset;
}

// The start of the display line holding offset in the document's main pane
// (a soft-wrapped line starts inside its text line); the text line's start
// without a pane, or when the pane's lines do not place it in that text line
// (its layout may not have caught up with the edit being coloured).
SInt32 DisplayLineStartBefore(const XQLMParamBlock* block, const ScanText& text, SInt32 offset) {
    const SInt32 lineStart = LineStartBefore(text, offset);
    CTextStorage* storage = block->hostTextStorage;
    PERec* record = storage ? storage->GetRecord() : nullptr;
    PEView* pane = record ? PEGetMainView(record) : nullptr;
    if (!pane || !pane->group || record->textLength != text.Length())
        return lineStart;
    const SInt32 displayStart = PEGetLineStart(pane, offset);
    return displayStart >= lineStart && displayStart <= offset ? displayStart : lineStart;
}

// The backward walk omits the opening kinds, such as kRunSgmlOpenTag and kRunHtmlScript, so it
// stops on the opener and scanning restarts there. With script, script data and script end at runs
// 4, 5 and 6, a first of 5 becomes 4.
void AdjustMarkup(SInt32* first, SInt32* end, SInt32 givenFirst, SInt32 count) {
    while (*first > 0 &&
           KindIn(RunAt(*first).kind, {kRunSgmlCdataData, kRunSgmlCdataEnd, kRunSgmlEntity, kRunSgmlCloseTag,
                                       kRunHtmlAttributeName, kRunHtmlAttributeValue, kRunHtmlScriptData,
                                       kRunHtmlScriptEnd, kRunHtmlStyleData, kRunHtmlStyleEnd, kRunHtmlAnchorEnd,
                                       kRunHtmlImageEnd}))
        --*first;
    // The forward walk starts at the run the host named, not at the widened first, and its list
    // includes the openers. It stops on the first run outside the list or at count, so
    // neighbouring tags are taken in together.
    SInt32 i = givenFirst;
    while (i < count &&
           KindIn(RunAt(i).kind, {kRunSgmlCdata, kRunSgmlCdataData, kRunSgmlCdataEnd, kRunSgmlEntity,
                                  kRunSgmlOpenTag, kRunSgmlCloseTag, kRunHtmlAnchor, kRunHtmlImage,
                                  kRunHtmlAttributeName, kRunHtmlAttributeValue, kRunHtmlScript, kRunHtmlScriptData,
                                  kRunHtmlScriptEnd, kRunHtmlStyle, kRunHtmlStyleData, kRunHtmlStyleEnd,
                                  kRunHtmlRubyEnd, kRunHtmlJspEnd, kRunHtmlPhpEnd, kRunHtmlAnchorEnd,
                                  kRunHtmlImageEnd}))
        ++i;
    *end = std::max(*end, i);
}

void AdjustPHP(XQLMParamBlock* block, SInt32* first, SInt32* end, SInt32 count) {
    // PHP inside another language: the run just before the PHP region tells how the region was
    // opened, and so which end marker the scanner must look for. The value stays in the shared
    // state after this message, since ~StStdMessage does not reset it.
    if (block->language != 'PHP ') {
        SInt32 i = *first;
        while (i > 0 && RunAt(i).language == 'PHP ')
            --i;
        CurrentScanState().endMarker = IsRunKind(RunAt(i).kind, kRunHtmlPhp) ? EmbeddedEndMarker::kDelimiter
                                                                              : EmbeddedEndMarker::kClosingTag;
    }
    // Saved before first moves back, because the widening of end below depends on the kind the
    // range began with.
    NSString* kind0 = RunAt(*first).kind;
    while (*first > 0 && KindIn(RunAt(*first).kind, {kRunHeredocString, kRunPhpHeredocPostTag}))
        --*first;
    if (KindIn(kind0, {kRunPhpHeredocTag, kRunPhpHeredocPostTag})) {
        SInt32 i = *first;
        while (i < count && KindIn(RunAt(i).kind, {kRunPhpHeredocTag, kRunPhpHeredocPostTag}))
            ++i;
        *end = std::max(*end, i);
    }
}

void AdjustPerl(const ScanText& text, SInt32* first, SInt32* end, SInt32 givenFirst, NSString* kind0, SInt32 count) {
    const RunView run = RunAt(*first);
    // For a here-document body, p becomes the newline that ends the line above the body's line. In
    // "x <<A;\nbody" the body starts at 7, p becomes 6 and lineStart below becomes 0, so the
    // introducer's line is searched.
    SInt32 p = run.start;
    if (IsRunKind(run.kind, kRunHeredocString))
        p = std::max(SInt32(0), LineStartBefore(text, p) - 1);
    if (*first > 0) {
        const SInt32 lineStart = p > 0 ? LineStartBefore(text, p - 1) : p;
        // Goes on after a match, so first ends at the earliest introducer on the line when it
        // holds several.
        for (SInt32 i = *first - 1; i >= 0; --i) {
            const RunView earlier = RunAt(i);
            if (earlier.start < lineStart)
                break;
            if (KindIn(earlier.kind, {kRunPerlHeredocSingle, kRunPerlHeredocDouble, kRunPerlHeredocTagId}))
                *first = i;
        }
    }
    // The range now begins at an introducer, so end is raised to the index of the next
    // here-document body, or to count when none follows.
    if (!IsRunKind(kind0, kRunHeredocString) &&
        KindIn(RunAt(*first).kind, {kRunPerlHeredocSingle, kRunPerlHeredocDouble, kRunPerlHeredocTagId})) {
        SInt32 i = givenFirst;
        while (i < count && !IsRunKind(RunAt(i).kind, kRunHeredocString))
            ++i;
        *end = std::max(*end, i);
    }
}

}  // namespace

void StdAdjustRunRange(XQLMParamBlock* block) {
    StdScanState& state = CurrentScanState();
    XQLMAdjustRangeData& data = block->data.adjustRange;
    const BuiltInScannerRow* row = FindBuiltInScannerRow(block->language);
    if (!row || !row->calculator)
        return;
    // Without runs there is nothing to widen, and std::clamp below needs an upper bound that is
    // not under its lower one.
    const SInt32 count = state.callbacks->countRuns();
    if (count <= 0)
        return;
    SInt32 first = std::clamp(SInt32(data.firstRun), SInt32(0), count - 1);  // a packed field, by value
    SInt32 end = data.endRun;
    // The given first run and its kind are kept apart from first, which moves below; the forward
    // walks and AdjustPerl need the original values.
    const SInt32 givenFirst = first;
    NSString* kind0 = RunAt(first).kind;

    const XQLMRunRec& edited = data.editRunRecord;
    // Only an edit in a plain code run of markup or CSS is remembered. Otherwise the -1 and the
    // cleared record replace what an earlier edit left, so message 6 cannot pick up a stale run.
    const bool rememberable = data.editRun >= 0 &&
                              (IsMarkupLanguage(edited.language) || edited.language == 'CSS ' || edited.language == 'SCSS') &&
                              IsRunKind(edited.kind, kRunCode);
    state.rememberedRun = rememberable ? data.editRun : -1;
    state.rememberedRecord = rememberable ? edited : XQLMRunRec{};

    // Two separate steps of one run each: the first looks at the run before, the second at the run
    // landed on. Together they can take first from 6 to 4.
    if (first > 0) {
        const RunView before = RunAt(first - 1);
        if (((edited.language == 'CSS ' || edited.language == 'SCSS') && IsRunKind(before.kind, kRunCode)) ||
            (edited.language == 'Perl' && KindIn(before.kind, {kRunPerlGenericString, kRunPerlGenericDoubleString})))
            --first;
    }
    if (first > 0 && IsContinuationKind(RunAt(first)))
        --first;

    const ScanText text(block);
    const RunView at = RunAt(first);
    switch (at.language) {
    case 'C   ': case 'C++ ': case 'ObjC': case 'ObC+': case 'VBSc': {
        // Steps back until a run starts at or before the line start. With the line at 40 and runs
        // starting at 30, 44 and 52, first moves from the run at 52 to the one at 30.
        const SInt32 lineStart = DisplayLineStartBefore(block, text, at.start);
        while (first > 0 && lineStart < RunAt(first).start)
            --first;
        break;
    }
    case 'HTML': case 'JSP ': case 'PHTM': case 'RHTM': case 'XML ':
        AdjustMarkup(&first, &end, givenFirst, count);
        break;
    case 'PHP ':
        AdjustPHP(block, &first, &end, count);
        break;
    case 'Perl':
        AdjustPerl(text, &first, &end, givenFirst, kind0, count);
        break;
    default: break;
    }
    data.firstRun = first;
    data.endRun = end;
}
