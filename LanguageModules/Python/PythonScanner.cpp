/*
 * Turns Python tokens into coloured runs and hands them to the host in text order. scan() pulls
 * tokens from fTokenizer and keeps fRunPosition at the end of what has been dealt with; the text
 * between two coloured tokens goes out as a code run just before the second one. A triple-quoted
 * string with an HTML body is split, and the host colours the body. A false from the host's addRun
 * clears fContinue, which ends the loop. The other two entry points work from the host's run list
 * and the raw text, without the tokenizer.
 */
#include "Python/PythonScanner.h"

#include "languages/CommonRunKinds.h"

extern "C" {
NSString* const kPythonTripleStringRunKind = NSSTR("com.orvane.xqlm.Pyth.triple-string");
NSString* const kPythonTripleStringStartRunKind = NSSTR("com.orvane.xqlm.Pyth.string-start");
NSString* const kPythonTripleStringEndRunKind = NSSTR("com.orvane.xqlm.Pyth.string-end");
NSString* const kPythonDecoratorRunKind = NSSTR("com.orvane.xqlm.Pyth.decorator");
}

namespace {

using namespace runkinds;
NSString* const kStringKind = kDoubleString;  // every quoted string, whichever quote

constexpr OSType kHTMLLanguageCode = 'HTML';

// Languages whose runs stand inside a Python text as an embedded region.
bool IsEmbeddedLanguage(OSType language) {
    switch (language) {
    case 'CSS ':
    case 'HTML':
    case 'JSP ':
    case 'JScr':
    case 'Java':
    case 'PHP ':
    case 'PHTM':
    case 'RHTM':
    case 'Ruby':
    case 'XML ':
        return true;
    default:
        return false;
    }
}

struct RunInfo {
    OSType language = 0;
    NSString* kind = nullptr;
    SInt32 start = 0;
    SInt32 length = 0;
};

bool GetRun(const XQLMCallbackBlock& callbacks, SInt32 index, RunInfo* run) {
    return callbacks.getRun(index, &run->language, &run->kind, &run->start, &run->length);
}

// The language is checked as well as the kind, since embedded runs may carry the same common
// kinds. A run without a kind matches nothing.
bool IsPythonRunOf(const RunInfo& run, NSString* kind) {
    return run.language == kPythonLanguageCode && run.kind && run.kind->isEqualToString(kind);
}
bool IsPythonComment(const RunInfo& run) {
    return IsPythonRunOf(run, kLineComment) || IsPythonRunOf(run, kBlockComment);
}

// The run to restart at instead of `first` when the runs before it may grow
// with the edit: a number (more digits), a comment (the comment lines an
// edit brings next to it join it), also across the code between such a
// comment and the edit.
SInt32 BehindGrowingRuns(const XQLMCallbackBlock& callbacks, SInt32 first) {
    RunInfo before, further;
    if (first < 1 || !GetRun(callbacks, first - 1, &before))
        return first;
    // With first = 7, a number in run 6 gives 6, so that a 3 typed after 12 is read again as the
    // single number 123.
    if (IsPythonRunOf(before, kNumber) || IsPythonComment(before))
        return first - 1;
    // The line break after a comment belongs to a code run. With a comment in run 5, code in run 6
    // and first = 7, the restart is 5, and the tokenizer can join a new comment line to the old
    // one as a block.
    if (first >= 2 && IsPythonRunOf(before, kCode) && GetRun(callbacks, first - 2, &further) &&
        IsPythonComment(further))
        return first - 2;
    return first;
}

}  // namespace

// Members are initialised in the order of their declaration, so fScanStart must stay ahead of
// fRunPosition and fTokenizer, and fIterator ahead of fUtils. The start offset is read just for
// the run message; the other messages work with 0.
PythonScanner::PythonScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block),
      fCallbacks(callbacks),
      fScanStart(block.message == kXQLMMessageCalculateRuns ? block.data.calculateRuns.start : 0),
      fRunPosition(fScanStart),
      fRunKind(kCode),
      fIterator(block),
      fUtils(block, callbacks, fIterator),
      fTokenizer(block, callbacks, fScanStart, SInt32(block.textLength)) {}

const PythonToken& PythonScanner::nextToken() { return fTokenizer.nextToken(); }

void PythonScanner::setBasicRunKind() { fRunKind = kCode; }

OSErr PythonScanner::scan() {
    setBasicRunKind();
    while (fContinue) {
        // Copied, because the tokenizer's reference is good only until its next call.
        const PythonToken token = nextToken();
        switch (token.type) {
        case kPythonTokenDecorator:
            addTokenRun(token, kPythonDecoratorRunKind);
            break;
        case kPythonTokenString:
        case kPythonTokenTripleString:
            scanString(token);
            break;
        case kPythonTokenNumber:
            addTokenRun(token, kNumber);
            break;
        case kPythonTokenBlockComment:
            addTokenRun(token, kBlockComment);
            break;
        case kPythonTokenLineComment:
        case kPythonTokenPragma:
            addTokenRun(token, kLineComment);
            break;
        case kPythonTokenEOF:
            // Hands over the code left after the last coloured token. When that token reaches the
            // end of the text the length is 0 and no run is added.
            addRunAt(fRunKind, fRunPosition, token.start - fRunPosition);
            return noErr;
        // Names, brackets, line ends and indentation leave fRunPosition alone, so their text stays
        // in the pending code run.
        default:
            break;
        }
    }
    return noErr;
}

// The first call closes the pending code and leaves fRunPosition at the token's start, from which
// the second run is measured. With fRunPosition 4 and a number from 10 to 12, the runs are code 4
// to 10 and number 10 to 12.
void PythonScanner::addTokenRun(const PythonToken& token, NSString* kind) {
    addRunAt(fRunKind, fRunPosition, token.start - fRunPosition);
    if (fContinue)
        addRunAt(kind, fRunPosition, token.end() - fRunPosition);
}

// Clips a run to the requested start and moves fRunPosition to its end. With fScanStart 100, a run
// from 95 to 110 is handed over as 100 to 110, and one that ends at 100 or before just moves the
// position.
void PythonScanner::addRunAt(NSString* kind, SInt32 start, SInt32 length) {
    if (length < 1 || !fContinue)
        return;
    const SInt32 end = start + length;
    if (end <= fScanStart) {
        fRunPosition = end;
        return;
    }
    if (start < fScanStart)
        start = fScanStart;
    fRunPosition = end;
    fContinue = fCallbacks.addRun(fBlock.data.calculateRuns.runLanguage, kind, start, end - start, false);
}

void PythonScanner::scanString(const PythonToken& token) {
    if (token.type == kPythonTokenTripleString && fUtils.tripleStringIsHTML(token, token.extra)) {
        scanEmbeddedHTML(token);
        return;
    }
    addTokenRun(token, token.type == kPythonTokenTripleString ? kPythonTripleStringRunKind : kStringKind);
}

// Splits a string such as """<p>""" at offset 10 into string-start from 10 to 13, the HTML body
// from 13 to 16 and string-end from 16 to 19. Prefix letters belong to string-start.
void PythonScanner::scanEmbeddedHTML(const PythonToken& token) {
    addRunAt(fRunKind, fRunPosition, token.start - fRunPosition);
    SInt32 bodyStart = 0, bodyLength = 0;
    fUtils.tripleStringBody(token, token.extra, &bodyStart, &bodyLength);
    addRunAt(kPythonTripleStringStartRunKind, fRunPosition, bodyStart - fRunPosition);
    if (!fContinue)
        return;
    // Called directly, since addRunAt would drop a run of length 0 and would give it the request's
    // own language.
    fContinue = fCallbacks.addRun(kHTMLLanguageCode, kEmbeddedStart, fRunPosition, 0, false);
    if (!fContinue)
        return;
    const OSType language = fBlock.language;
    // The host gets the same block with its language changed for the call. It is set back before
    // the status is looked at, so that each way out leaves the block as it came.
    fBlock.language = kHTMLLanguageCode;
    bool keepGoing = true;
    const OSErr status =
        fCallbacks.calculateEmbeddedRuns(kHTMLLanguageCode, &fBlock, fRunPosition, bodyLength, &keepGoing);
    fBlock.language = language;
    if (status == noErr && !keepGoing) {
        fContinue = false;
        return;
    }
    if (status == noErr) {
        fRunPosition += bodyLength;
        // In an unclosed string the body ends with the token, so this length is 0 and no
        // string-end run is added.
        addRunAt(kPythonTripleStringEndRunKind, fRunPosition, token.end() - fRunPosition);
    } else {
        // After a failure fRunPosition still stands at the body's start, so the body and the
        // closing quotes become one plain triple-string run.
        addRunAt(kPythonTripleStringRunKind, fRunPosition, token.end() - fRunPosition);
    }
}

OSErr PythonScanner::adjustRescanRange() {
    SInt32 first = fBlock.data.adjustRange.firstRun;
    RunInfo run;
    if (GetRun(fCallbacks, first, &run)) {
        RunInfo before;
        if (IsEmbeddedLanguage(run.language) && first > 0) {
            // Walks back over the embedded runs to the Python run before them, because the
            // tokenizer has to meet the opening quotes to read the region as a string. The walk
            // also stops at run 0 or at a run the host can't give.
            SInt32 index = first - 1;
            while (index > 0 && GetRun(fCallbacks, index, &before) && before.language != kPythonLanguageCode)
                --index;
            first = index;
        } else if (run.kind == kPythonTripleStringEndRunKind) {
            first += 1;
        } else {
            first = BehindGrowingRuns(fCallbacks, first);
        }
    }
    fBlock.data.adjustRange.firstRun = first;
    return noErr;
}

OSErr PythonScanner::findEmbeddedEnd() {
    XQLMFindEmbeddedEndData& data = fBlock.data.findEmbeddedEnd;
    const SInt32 length = SInt32(fBlock.textLength);
    data.embeddedEnd = length;
    // A negative start counts as 0, and the bound keeps the reads at at + 1 and at + 2 inside the
    // text.
    for (SInt32 at = data.embeddedStart < 0 ? 0 : data.embeddedStart; at + 2 < length; ++at) {
        if (fIterator.UnitAtOffset(at) == '"' && fIterator.UnitAtOffset(at + 1) == '"' &&
            fIterator.UnitAtOffset(at + 2) == '"') {
            data.embeddedEnd = at - 1;
            break;
        }
    }
    return noErr;
}
