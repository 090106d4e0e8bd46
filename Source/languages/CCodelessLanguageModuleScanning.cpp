// A codeless module's answers: the message switch, colouring runs in
// pattern and delimiter mode, the restart adjustments.

#include "languages/CCodelessLanguageModule.h"
#include "languages/CodelessCursor.h"
#include "languages/CommonRunKinds.h"
#include "languages/RunKinds.h"
#include "languages/XQLMCallbacks.h"
#include "textengine/CTextStorage.h"
#include "textengine/PERec.h"

#include <vector>

namespace {

using namespace runkinds;
constexpr UInt32 kSpellCheckRunFlag = 0x20;

// Hands runs to the host in ascending order until it answers that the old
// runs take over.
class RunSink {
public:
    explicit RunSink(OSType language) : fLanguage(language) {}
    // Empty runs are dropped here without asking the host, so callers can hand over the code
    // between two adjacent tokens without checking its length.
    bool Add(NSString* kind, SInt32 start, SInt32 end) {
        if (!fOpen || end <= start)
            return fOpen;
        fOpen = XQLMHostCallbacks()->addRun(fLanguage, kind, start, end - start, false);
        return fOpen;
    }
    bool Open() const { return fOpen; }

private:
    OSType fLanguage;
    bool fOpen = true;
};

}  // namespace

// Answers each message from the module's own tables instead of calling a plug-in entry point,
// which a codeless module does not have.
OSErr CCodelessLanguageModule::Dispatch(XQLMParamBlock* block) {
    if (OSErr err = XQLMCheckParamBlock(block))
        return err;
    switch (block->message) {
    case kXQLMMessageInit:
        return ParseLanguageFeatures();
    case kXQLMMessageDispose:
        DisposeLanguageFeatures();
        return noErr;
    case kXQLMMessageScanFunctions:
        return ScanFunctionList(*block);
    case kXQLMMessageAdjustRange:
        return AdjustRange(*block);
    case kXQLMMessageCalculateRuns:
        return CalculateRuns(*block);
    // Accepted without a change, so the end of the redrawn range stays as Recolour computed it.
    case kXQLMMessageAdjustEnd:
        return noErr;
    case kXQLMMessageWordCharacters:
    case kXQLMMessageWordCharactersAlt:
        // The host gets a pointer to the module's own table of 65536 bytes, one for each UTF-16
        // unit.
        XQLMHostCallbacks()->setWordCharacters(fWordTable.data());
        return noErr;
    case kXQLMMessageRunKindIsCompletable:
        block->data.runKindIsCompletable.completable =
            LegacyIndexForRunKind(GetLanguageCode(), block->data.runKindIsCompletable.run.kind) == 0 ? 1 : 0;
        return noErr;
    case kXQLMMessageCompletionContext: {
        const SInt32 legacy = LegacyIndexForRunKind(GetLanguageCode(), block->data.completionContext.run.kind);
        // For run kinds outside these four indexes the spell-check flag is cleared; for the four
        // it stays as the host set it.
        if (legacy != 4 && legacy != 5 && legacy != 7 && legacy != 8)
            block->data.completionContext.flags &= ~kSpellCheckRunFlag;
        return noErr;
    }
    // Messages without a case, such as the language guess and the separate fold scan, are refused,
    // and the callers in the base class treat that as no answer.
    default:
        return paramErr;
    }
}

// Prepares the storage for a pattern scan by moving the gap in front of the text to be read, far
// enough back for look-behind. It has to run before the block is filled, since the scan takes its
// subject from behind the gap. Delimiter mode reads through a cursor and needs no move.
void CCodelessLanguageModule::AdjustRescanStart(CTextStorage* storage, SInt32 start) {
    if (!fRunsPattern.IsReady() || !storage)
        return;
    SInt32 p = start;
    if (fLookBehindLines > 0) {
        const PERec* record = storage->GetRecord();
        p = PEFindLineStart(start, record);
        for (SInt32 i = 0; i < fLookBehindLines && p > 0; ++i)
            p = PEFindLineStart(p - 1, record);
        // One more unit brings the line feed before that line into the subject. With lines
        // starting at 0, 10, 20 and 30, a start of 34 and one look-behind line, p goes from 30 to
        // 20 and ends at 19.
        if (p > 0)
            p -= 1;
    }
    storage->MoveGapTo(p);
}

// Moves the restart back by one run when a number of this language stands right before it, so that
// the number is matched again together with the text that follows it. The end of the range is left
// alone.
OSErr CCodelessLanguageModule::AdjustRange(XQLMParamBlock& block) {
    const SInt32 first = block.data.adjustRange.firstRun;
    // The first run has no predecessor to go back to.
    if (first <= 0)
        return noErr;
    OSType language = 0, previousLanguage = 0;
    NSString* kind = nullptr;
    NSString* previousKind = nullptr;
    SInt32 start = 0, length = 0;
    const XQLMCallbackBlock* host = XQLMHostCallbacks();
    if (host->getRun(first, &language, &kind, &start, &length) &&
        host->getRun(first - 1, &previousLanguage, &previousKind, &start, &length) &&
        language == GetLanguageCode() && previousLanguage == GetLanguageCode() && previousKind &&
        previousKind->isEqualToString(kNumber))
        block.data.adjustRange.firstRun = first - 1;
    return noErr;
}

OSErr CCodelessLanguageModule::CalculateRuns(XQLMParamBlock& block) {
    if (!(GetFeatures() & kXQLMColorsSyntax))
        return noErr;
    if (fRunsPattern.IsReady())
        CalculateRunsWithPattern(block);
    else
        CalculateRunsWithDelimiters(block);
    return noErr;
}

// Searches the subject from token to token and turns each match into a run, with the text between
// matches as code. Offsets in here count from the start of the subject; adding `from` makes them
// document offsets. With the gap at 19, a start of 34 and a length of 100, the search begins at
// 15, ends at 81, and a match of 20 to 24 becomes the run 39 to 43.
void CCodelessLanguageModule::CalculateRunsWithPattern(XQLMParamBlock& block) {
    const SInt32 length = SInt32(block.textLength);
    const SInt32 start = block.data.calculateRuns.start;
    // The text from `from` on lies in one piece: behind the gap, which the
    // restart moved in front of it, or copied when the gap is elsewhere.
    SInt32 from = SInt32(block.gapStart) <= start ? SInt32(block.gapStart) : start;
    std::vector<UniChar> copy;
    const UniChar* subject = block.text + block.gapStart + block.gapLength;
    if (SInt32(block.gapStart) > start) {
        // The cursor serves just to read units across the gap, so its case setting does not matter
        // here.
        CodelessCursor reader(block, true, fWordTable.data());
        copy.resize(size_t(length - start));
        for (SInt32 i = start; i < length; ++i)
            copy[size_t(i - start)] = reader.UnitAt(i);
        subject = copy.data();
        from = start;
    }
    const SInt32 end = length - from;
    const int keywordGroup = fRunsPattern.GroupNumber("keyword");
    const int stringGroup = fRunsPattern.GroupNumber("string");
    const int numberGroup = fRunsPattern.GroupNumber("number");
    RunSink runs(block.data.calculateRuns.runLanguage);
    SInt32 current = start - from;
    SInt32 codeStart = current;  // an empty match leaves its unit in the code run
    BoundedPattern::Match match;
    while (current < end && runs.Open()) {
        const int found = fRunsPattern.Search(subject, end, current, &match);
        // A failed or timed-out search ends the colouring; the runs already handed over stay.
        if (found < 0) {
            LogPatternError(found, BoundedPatternErrorText(found));
            return;
        }
        // No further match is treated as an empty match at the end, which makes the remaining text
        // one code run below.
        if (found == 0)
            match.start = match.end = end;
        if (match.start == match.end) {
            if (match.start >= end)
                runs.Add(kCode, from + codeStart, from + end);
            current = match.start + 1;
            continue;
        }
        // A match in which none of the three named groups took part is a comment.
        NSString* kind = kBlockComment;
        if (match.GroupTookPart(numberGroup)) {
            kind = kNumber;
        } else if (match.GroupTookPart(stringGroup)) {
            kind = kSingleString;
        } else if (match.GroupTookPart(keywordGroup)) {
            // The keyword table may give the word a more specific run kind; a word it does not
            // know gets the general keyword kind.
            NSString* word = NSString::stringWithCharacters(subject + match.start, NSUInteger(match.end - match.start));
            NSString* known = LookUpKeyword(word);
            kind = known ? known : kKeyword;
        }
        runs.Add(kCode, from + codeStart, from + match.start);
        runs.Add(kind, from + match.start, from + match.end);
        current = codeStart = match.end;
    }
}

namespace {

// The colouring state machine of delimiter mode.
class DelimiterColourer {
public:
    DelimiterColourer(const CCodelessLanguageModule& module, const XQLMParamBlock& block, const UInt8* wordTable)
        : fModule(module),
          fCursor(block, module.CaseSensitive(), wordTable, block.data.calculateRuns.start),
          fRuns(block.data.calculateRuns.runLanguage),
          fRunStart(fCursor.position) {}

    // Walks the text as code until an opening delimiter matches, lets the reader for that
    // delimiter consume the token, and goes on as code behind it. Runs therefore follow each other
    // without holes, each one starting where the last ended.
    void Colour() {
        using D = CCodelessLanguageModule;
        while (fRuns.Open()) {
            if (fCursor.AtEnd()) {
                fRuns.Add(kCode, fRunStart, fCursor.Length());
                return;
            }
            const UniChar unit = fCursor.Current();
            // The end was tested above, so this is a marker unit inside the text; the code run is
            // closed behind it.
            if (unit == CodelessCursor::kEndMarker) {
                fCursor.position += 1;
                EndRun(kCode);
                continue;
            }
            // A single table look-up spares most units the comparison with four opening
            // delimiters.
            if (!MayStartDelimiter(unit)) {
                fCursor.position += 1;
                continue;
            }
            // The first opener that matches wins. Strings come before comments, and block comments
            // before line comments, so that "--[[" is not read as "--".
            if (Open(D::kOpenString1))
                ReadString(D::kCloseString1, D::kEscapeString1, fModule.StringsSpanLines(1), kSingleString);
            else if (Open(D::kOpenString2))
                ReadString(D::kCloseString2, D::kEscapeString2, fModule.StringsSpanLines(2), kDoubleString);
            else if (Open(D::kOpenBlockComment))
                ReadBlockComment();
            else if (Open(D::kOpenLineComment))
                ReadLineComment();
            else
                fCursor.position += 1;
        }
    }

private:
    // The table holds delimiters as the list spells them, so without case sensitivity an ASCII
    // letter is looked up in its other case too: for "REM", a typed "r" (114) is found as "R"
    // (82).
    bool MayStartDelimiter(UniChar unit) const {
        if (fModule.CanStartDelimiter(unit))
            return true;
        if (fModule.CaseSensitive() || unit >= 128)
            return false;
        if (unit >= 'a' && unit <= 'z')
            return fModule.CanStartDelimiter(UniChar(unit - 32));
        if (unit >= 'A' && unit <= 'Z')
            return fModule.CanStartDelimiter(UniChar(unit + 32));
        return false;
    }
    // The code before an opening delimiter that stands here, then behind it.
    bool Open(CCodelessLanguageModule::Delimiter opener) {
        // The run that starts here includes the opener, because the cursor moves behind it while
        // the run start stays in front.
        const std::u16string& text = fModule.DelimiterText(opener);
        if (!fCursor.TextMatches(text))
            return false;
        fRuns.Add(kCode, fRunStart, fCursor.position);
        fRunStart = fCursor.position;
        fCursor.position += SInt32(text.size());
        return true;
    }
    void EndRun(NSString* kind) {
        // An escape at the very end can leave the cursor one unit past the text, so the run is cut
        // at the text length.
        const SInt32 end = fCursor.position < fCursor.Length() ? fCursor.position : fCursor.Length();
        fRuns.Add(kind, fRunStart, end);
        fRunStart = end;
    }
    // An end-of-text marker unit in the text ends the run it stands in.
    bool StopsAtMarker() {
        if (fCursor.Current() != CodelessCursor::kEndMarker)
            return false;
        fCursor.position += 1;
        return true;
    }
    void ReadLineComment() {
        // The order of the two tests matters: the marker test reads the current unit and, when it
        // is a marker, consumes it as well.
        while (!fCursor.AtEnd() && !StopsAtMarker()) {
            const UniChar unit = fCursor.Current();
            fCursor.position += 1;
            if (unit == '\n')
                break;
        }
        EndRun(kLineComment);
    }
    void ReadBlockComment() {
        const std::u16string& close = fModule.DelimiterText(CCodelessLanguageModule::kCloseBlockComment);
        // An unclosed comment colours everything up to the text end or the next marker unit.
        while (!fCursor.AtEnd() && !StopsAtMarker()) {
            if (fCursor.TextMatches(close)) {
                fCursor.position += SInt32(close.size());
                break;
            }
            fCursor.position += 1;
        }
        EndRun(kBlockComment);
    }
    void ReadString(CCodelessLanguageModule::Delimiter closer, CCodelessLanguageModule::Delimiter escape,
                    bool spansLines, NSString* kind) {
        const std::u16string& close = fModule.DelimiterText(closer);
        const std::u16string& escapeText = fModule.DelimiterText(escape);
        while (!fCursor.AtEnd() && !StopsAtMarker()) {
            // The order is that of SkipString in the function scanner: escape, line feed, closing
            // delimiter. The unit behind an escape is passed over unseen, so an escaped line feed
            // does not end a string limited to one line.
            if (fCursor.TextMatches(escapeText)) {
                fCursor.position += SInt32(escapeText.size()) + 1;
                continue;
            }
            if (fCursor.Current() == '\n' && !spansLines) {
                fCursor.position += 1;
                break;
            }
            if (fCursor.TextMatches(close)) {
                fCursor.position += SInt32(close.size());
                break;
            }
            fCursor.position += 1;
        }
        EndRun(kind);
    }

    const CCodelessLanguageModule& fModule;
    CodelessCursor fCursor;
    RunSink fRuns;
    // Must stay declared after fCursor, from whose position the constructor initialises it.
    SInt32 fRunStart;
};

}  // namespace

void CCodelessLanguageModule::CalculateRunsWithDelimiters(XQLMParamBlock& block) {
    DelimiterColourer(*this, block, fWordTable.data()).Colour();
}
