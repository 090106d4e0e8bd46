// The subs of Perl, found in the code runs of the built-in Perl colouring so
// that strings, patterns, comments, here-documents and POD never disturb
// the scan; here-documents and POD blocks are folded. The colouring goes
// into a run array of this scan's own (not the host's runs of the document).

#include "languages/RunArray.h"
#include "languages/builtin/BuiltInRunKinds.h"
#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/ScannerState.h"
#include "languages/builtin/StdLanguageModuleEntry.h"
#include "languages/builtin/StdScanState.h"

#include <vector>

namespace {

using namespace BuiltInRunKinds;

// Colours the text first and then looks for subs in the code and variable runs alone. Colour fills
// fRuns through the callbacks below, which reach it by gRuns because they get no context argument;
// the pointer is set just for that call, so two scans must not colour at once. Scan tests the
// first word of a line and Sub reads on from there, both moving by Advance, which jumps over the
// other runs. When the runs are used up, NextCodeStretch throws ScanEndOfText, the normal finish.
std::vector<XQLMRunRec>* gRuns = nullptr;

bool CollectRun(OSType language, NSString* kind, SInt32 start, SInt32 length, bool) {
    gRuns->push_back({language, kind, start, length});
    return true;
}
SInt32 CountCollected() { return SInt32(gRuns->size()); }
bool GetCollected(SInt32 index, OSType* language, NSString** kind, SInt32* start, SInt32* length) {
    if (index < 0 || index >= SInt32(gRuns->size()))
        return false;
    const XQLMRunRec& run = (*gRuns)[size_t(index)];
    if (language)
        *language = run.language;
    if (kind)
        *kind = run.kind;
    if (start)
        *start = run.start;
    if (length)
        *length = run.length;
    return true;
}

class PerlFunctionScanner {
public:
    PerlFunctionScanner() : s(CurrentScanner()) {}
    OSErr Colour();
    void Scan();

private:
    UniChar C() const { return ScanChar(); }
    void NextCodeStretch();
    // Steps in Scan and Sub must go through here, since a bare ScanAdvance would walk on into a
    // string or comment.
    void Advance() {
        ScanAdvance();
        if (s.offset >= fStretchEnd)
            NextCodeStretch();
    }
    void SkipWhite() {
        while (ScanIsWhite(C()))
            Advance();
    }
    void Sub();

    ScannerState& s;
    std::vector<XQLMRunRec> fRuns;
    size_t fRunIndex = 0;
    SInt32 fStretchEnd = 0;
};

OSErr PerlFunctionScanner::Colour() {
    XQLMParamBlock copy = *s.block;
    copy.message = kXQLMMessageCalculateRuns;
    // Colouring starts at 0 because a string or here-document opened earlier changes how later
    // text reads.
    copy.data.calculateRuns.start = 0;
    copy.data.calculateRuns.runLanguage = copy.language;
    // Only this copy gets the collecting callbacks; the host's block stays as it was.
    XQLMCallbackBlock callbacks = *s.callbacks;
    callbacks.addRun = CollectRun;
    callbacks.countRuns = CountCollected;
    callbacks.getRun = GetCollected;
    gRuns = &fRuns;
    const OSErr err = StdLanguageModuleEntry(&copy, &callbacks, nullptr);
    gRuns = nullptr;
    return err;
}

void PerlFunctionScanner::NextCodeStretch() {
    for (; fRunIndex < fRuns.size(); ++fRunIndex) {
        const XQLMRunRec& run = fRuns[fRunIndex];
        const SInt32 end = run.start + run.length;
        if (IsRunKind(run.kind, kRunHeredocString) && run.length > 0) {
            // A final newline stays outside the fold.
            const SInt32 foldEnd = ScanCharAt(end - 1) == '\n' ? end - 1 : end;
            if (foldEnd > run.start)
                ScanAddFold(run.start, foldEnd, kFoldHereDocument);
        } else if (IsRunKind(run.kind, kRunPerlInnerPod) || IsRunKind(run.kind, kRunPerlOuterPod)) {
            // The fold begins at the end of the block's first line, which stays in view.
            const SInt32 from = LineEndFrom(run.start, true);
            const SInt32 to = ScanCharAt(end - 1) == '\n' ? end - 1 : end;
            if (to > from)
                ScanAddFold(from, to, kFoldComment);
        } else if (IsRunKind(run.kind, kRunCode) || IsRunKind(run.kind, kRunVariable)) {
            s.offset = run.start;
            // The cursor was set directly and not stepped, so the start of its line is found by
            // walking back.
            SInt32 line = run.start;
            while (line > 0 && ScanCharAt(line - 1) != '\n')
                --line;
            s.lineStart = line;
            fStretchEnd = end;
            // Code runs next in the array are joined to the stretch, and fRunIndex is left on the
            // first run after them for the next call.
            for (++fRunIndex; fRunIndex < fRuns.size() && IsRunKind(fRuns[fRunIndex].kind, kRunCode); ++fRunIndex)
                fStretchEnd = fRuns[fRunIndex].start + fRuns[fRunIndex].length;
            if (s.offset >= s.scanEnd)
                throw ScanEndOfText{};
            return;
        }
    }
    throw ScanEndOfText{};
}

void PerlFunctionScanner::Sub() {
    for (int i = 0; i < 3; ++i)
        Advance();
    // Turns away longer words such as "subtract".
    if (!ScanIsWhite(C()))
        return;
    SkipWhite();
    ScanBeginName();
    while (C() == '\'' || C() == ':' || IsIdentifierChar(C()))
        Advance();
    const bool named = s.offset > s.nameStart;
    if (named) {
        ScanSetNameLength(s.offset - s.nameStart);
        // The entry is only staged until the closing brace is found, so "sub name;" or a body cut
        // off by the text's end leaves no entry.
        ScanStageEntry(0, 0);
    }
    SkipWhite();
    if (C() == '(') {
        while (C() != ')')
            Advance();
        Advance();
        SkipWhite();
    }
    // Attributes such as ":lvalue" may follow one another before the body.
    while (C() == ':') {
        Advance();
        SkipWhite();
        while (IsScanAlnum(C()))
            Advance();
        SkipWhite();
    }
    if (C() != '{')
        return;
    const SInt32 body = s.offset;
    int depth = 0;
    for (;;) {
        const UniChar c = C();
        if (c == '\\') {
            // Together with the Advance below this passes the character after the backslash, so
            // "\{" is not counted.
            Advance();
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            break;
        }
        Advance();
    }
    // A sub without a name is walked to its closing brace but gets no entry and no fold.
    if (named) {
        ScanCommitEntry();
        ScanSetEntryEnd(ScanLastEntry(), s.offset);
        ScanAddFold(body + 1, s.offset, kFoldFunctionBody);
    }
    // This may throw at the end of the text, so it must come after the commit.
    Advance();
}

void PerlFunctionScanner::Scan() {
    if (Colour() != noErr)
        return;
    NextCodeStretch();
    for (;;) {
        const UniChar c = C();
        if (ScanIsWhite(c) && c != '\n') {
            Advance();
            continue;
        }
        // The 0x20 bit makes the test accept capitals as well as small letters.
        if ((c == 's' || c == 'S') && ScanRemaining() > 2 && (ScanCharAt(s.offset + 1) | 0x20) == 'u' &&
            (ScanCharAt(s.offset + 2) | 0x20) == 'b') {
            Sub();
        }
        while (C() != '\n')
            Advance();
        Advance();
    }
}

}  // namespace

void ScanPerlFunctions() {
    // This stands outside the try block, so an empty range does reach the caller as an exception.
    if (CurrentScanner().scanEnd <= CurrentScanner().offset)
        throw ScanEndOfText{};
    try {
        // Unlike the Pascal scan, this one returns normally at the end of the text, and the
        // entries committed so far are kept.
        PerlFunctionScanner().Scan();
    } catch (const ScanEndOfText&) {
    } catch (const ScanFailure&) {
    }
}
